// Fuzz targets of the record readers: the poll's settings and question
// records, the kit's field tables of the BBS's records (with the field
// values rafile shows and parses), the .RAL language file and the text
// drop files of other BBS packages.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/poll_files.h"
#include "kit/bbs/caller_drop_file.h"
#include "kit/bbs/config_ra.h"
#include "kit/bbs/door32_sys.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/door_sys.h"
#include "kit/bbs/dor_info.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/language.h"
#include "kit/bbs/language_choice.h"
#include "kit/bbs/limits.h"
#include "kit/bbs/modem_ra.h"
#include "kit/bbs/record_fields.h"
#include "kit/bbs/text_drop_file.h"
#include "kit/bbs/user_on.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_targets.h"

namespace fuzz {

namespace {

// Decoded, encoded and decoded again, a record comes back the same.
void PollRecordsOnce(std::span<const uint8_t> input) {
  door::SettingsRecord settings = door::DecodeSettings(input);
  Require(door::DecodeSettings(door::EncodeSettings(settings)) == settings);
  door::QuestionRecord question = door::DecodeQuestion(input);
  Require(door::DecodeQuestion(door::EncodeQuestion(question)) == question);
}

// Every field shown, and the input's text typed as every field's value.
template <typename Record>
void FieldsOf(std::span<const uint8_t> input, std::string_view typed) {
  Record record = kit::DecodeRecord<Record>(input);
  auto raw = kit::EncodeRecord(record);
  for (const kit::FieldLayout& field : kit::FieldList<Record>()) {
    kit::FieldValueText(field, raw);
    auto changed = raw;
    kit::SetFieldValue(field, changed, typed);
  }
}

// A directory of the process's own for the files a reader opens, removed
// when the process ends.
struct ScratchDirectory {
  std::string Path;
  ScratchDirectory() {
    char name[] = "/tmp/plebiscan-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    Path = std::string(name) + "/";
  }
  ~ScratchDirectory() { std::filesystem::remove_all(Path); }
};

const std::string& ScratchDir() {
  static const ScratchDirectory dir;
  return dir.Path;
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void ReadLanguageTexts(std::span<const uint8_t>) {
  kit::SelectLanguage();
  uint16_t count = kit::DoorState.RalTextCount;
  // The first texts, and those at the end where the last one ends the file.
  for (uint32_t n = 0; n <= count; ++n) {
    if (n > 300 && n + 3 < count) n = count - 3;
    Require(kit::GetText(static_cast<uint16_t>(n)).size() <= 255);
  }
  kit::CloseLanguage();
}

// The input as each kind of text drop file, and the call it describes.
void ReadTextDropFiles(std::span<const uint8_t> input) {
  const std::string path = ScratchDir() + "DROP.TXT";
  WriteFile(path, input);
  for (auto read : {kit::ReadDoor32Sys, kit::ReadDoorSys, kit::ReadDorInfoCall}) {
    kit::DropFileCall call;
    kit::DropFileText text;
    if (read(path, call, text)) kit::DropFileLineSetting(call);
  }
}

}  // namespace

void TextDropFiles(std::span<const uint8_t> input) {
  StartLocalKit(Caller::Plain);
  UntilProgramEnds(ReadTextDropFiles, input);
}

void PollRecords(std::span<const uint8_t> input) {
  StartLocalKit(Caller::Plain);
  UntilProgramEnds(PollRecordsOnce, input);
}

void KitRecords(std::span<const uint8_t> input) {
  std::string_view typed(reinterpret_cast<const char*>(input.data()),
                         std::min<size_t>(input.size(), 300));
  FieldsOf<kit::ExitInfoRecord>(input, typed);
  FieldsOf<kit::ConfigRecord>(input, typed);
  FieldsOf<kit::ModemRecord>(input, typed);
  FieldsOf<kit::LimitsRecord>(input, typed);
  FieldsOf<kit::LanguageRecord>(input, typed);
  FieldsOf<kit::UserOnRecord>(input, typed);
}

void LanguageTexts(std::span<const uint8_t> input) {
  StartLocalKit(Caller::Plain);
  const std::string& dir = ScratchDir();
  kit::LanguageRecord language;
  language.Name = "Fuzz";
  language.TextFile = dir + "FUZZ.RAL";
  WriteFile(dir + "Language.Ra", kit::EncodeRecord(language));
  WriteFile(language.TextFile, input);
  kit::DoorState.StartDir = dir;
  kit::DoorState.SystemDir = dir;
  UntilProgramEnds(ReadLanguageTexts, input);
}

}  // namespace fuzz
