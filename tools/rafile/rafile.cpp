// rafile: shows, makes and changes the RemoteAccess files the door kit
// reads (EXITINFO.BBS, CONFIG.RA, MODEM.RA, LIMITS.RA, LANGUAGE.RA,
// USERON.BBS, .RAL), field by field under the names the kit uses.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "tools/rafile/changes.h"
#include "tools/rafile/file_types.h"
#include "tools/rafile/ral_texts.h"
#include "tools/rafile/show.h"
#include "tools/tool_io/replace_file.h"

namespace rafile {
namespace {

constexpr int kFailure = 2;

constexpr std::string_view kUsage =
    "usage: rafile show [--json] [--type TYPE] FILE\n"
    "       rafile make [--force] TYPE FILE [Field=value ...]\n"
    "       rafile set [--type TYPE] FILE Field=value ...\n"
    "Fields of files of many records (and .RAL texts) take their number: Security[2]=20.\n";

// Returns the exit status, so that each command can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "rafile: %s\n", message.c_str());
  return kFailure;
}

// The file as a whole.

bool ReadFile(platform::File& file, std::string& data, std::string& error) {
  uint64_t size = 0;
  if (uint16_t err = file.Size(size); err != platform::kNoError) {
    error = "cannot read " + file.Path() + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  // The string must have its full size before the read, since ReadAt fills the span laid over it.
  // An empty file gives an empty string.
  data.assign(size, '\0');
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(data.data()), data.size());
  if (uint16_t err = file.ReadAt(0, bytes); err != platform::kNoError) {
    error = "cannot read " + file.Path() + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  return true;
}

// How many records the file holds; false when its size does not fit.
bool CountRecords(const FileType& type, const std::string& path, size_t size, size_t& count,
                  std::string& error) {
  // A file of one record may be longer than the record; the extra bytes stay in data and are
  // written back by set.
  if (type.Shape == Layout::OneRecord) {
    count = 1;
    if (size >= type.RecordSize) return true;
    error = path + ": " + std::to_string(size) + " bytes, but " + std::string(type.Name) +
            " needs at least " + std::to_string(type.RecordSize);
    return false;
  }
  // With 100-byte records, 300 bytes make 3 records, while 250 are refused for the 50 left over.
  // An empty file passes with count 0. RecordSize must not be 0, so Show and Set turn .RAL files
  // aside before they call this.
  count = size / type.RecordSize;
  if (size % type.RecordSize == 0) return true;
  error = path + ": " + std::to_string(size) + " bytes is not a whole number of " +
          std::to_string(type.RecordSize) + "-byte " + std::string(type.Name) + " records";
  return false;
}

// The three commands.

// Options before the positional arguments: --json, --force, --type TYPE.
struct Options {
  bool Json = false;
  bool Force = false;
  // Points into the table of types and is not owned; null leaves the choice to the file's name.
  const FileType* Type = nullptr;
  // Points at the arguments of main, which outlive the options.
  std::vector<char*> Rest;
};

bool ParseOptions(std::span<char*> args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // The first positional argument ends the options, and whatever follows goes to Rest as it is.
    // So "show --json FILE" asks for JSON, while "show FILE --json" has two positional arguments
    // and is refused by Show.
    if (!options.Rest.empty() || !arg.starts_with("--")) {
      options.Rest.push_back(args[i]);
    } else if (arg == "--json") {
      options.Json = true;
    } else if (arg == "--force") {
      options.Force = true;
    } else if (arg == "--type" && i + 1 < args.size()) {
      // Takes the next argument as the value. A --type at the very end has none and falls through
      // to the unknown option message.
      options.Type = TypeNamed(args[++i]);
      if (options.Type == nullptr) {
        error = "unknown type " + std::string(args[i]) + " (" + TypeNames() + ")";
        return false;
      }
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  return true;
}

const FileType* TypeFor(const Options& options, const std::string& path, std::string& error) {
  // A type given with --type wins over the file's name, so a renamed or copied file can still be
  // read.
  const FileType* type = options.Type != nullptr ? options.Type : TypeOfFile(path);
  if (type == nullptr)
    error = path + ": type unknown from the name; give --type (" + TypeNames() + ")";
  return type;
}

int Show(const Options& options) {
  if (options.Rest.size() != 1) return Fail("show takes one file (rafile --help)");
  std::string path = options.Rest[0], error, data;
  const FileType* type = TypeFor(options, path, error);
  if (type == nullptr) return Fail(error);
  platform::File file;
  // Other writers are shut out while the file is open, so its size and its contents belong to the
  // same state.
  if (uint16_t err = file.Open(path, platform::Access::Read, platform::Share::DenyWrite);
      err != platform::kNoError) {
    return Fail("cannot open " + path + " (DOS error " + std::to_string(err) + ")");
  }
  // A .RAL file has no fixed records, so it is read through its index and never reaches
  // CountRecords.
  if (type->Shape == Layout::LanguageText) {
    std::vector<RalText> texts;
    if (!ParseRal(file, texts, error)) return Fail(path + ": " + error);
    ShowRal(texts, options.Json);
    return 0;
  }
  if (!ReadFile(file, data, error)) return Fail(error);
  size_t count = 0;
  if (!CountRecords(*type, path, data.size(), count, error)) return Fail(error);
  ShowRecords(*type, data, count, options.Json);
  return 0;
}

int Make(const Options& options) {
  if (options.Rest.size() < 2) return Fail("make takes a type and a file (rafile --help)");
  const FileType* type = TypeNamed(options.Rest[0]);
  if (type == nullptr) {
    return Fail("unknown type " + std::string(options.Rest[0]) + " (" + TypeNames() + ")");
  }
  std::string path = options.Rest[1], error, data;
  std::vector<Assignment> changes;
  // The changes are parsed before the file is looked at. Rest holds the type and the file first,
  // so they start at the third entry; there may be none, which makes a file of default contents.
  if (!ParseAssignments(std::span(options.Rest).subspan(2), changes, error)) return Fail(error);
  // Only this check keeps an existing file from being replaced, and --force skips it.
  if (!options.Force && platform::FileExists(path)) {
    return Fail(path + " exists; change it with set, or give --force");
  }
  if (type->Shape == Layout::LanguageText) {
    std::vector<RalText> texts;
    // Starts from no texts with grow set, so Text[3]=Hello alone makes three texts.
    if (!ApplyToRal(texts, true, changes, error) || !BuildRal(texts, data, error)) {
      return Fail(error);
    }
  } else {
    // Starts with one record of zero bytes, which the changes fill in and, for a file of many
    // records, extend. LIMITS.RA with Security[2]=20 comes out with two records, the first all
    // zero.
    size_t count = 1;
    data.assign(type->RecordSize, '\0');
    if (type->Name == "CONFIG.RA") {
      // The version the kit requires, unless the fields say otherwise.
      data[1] = 0x02;
    }
    if (!ApplyToRecords(*type, data, count, true, changes, error)) return Fail(error);
  }
  // The file is written only after the changes have been applied in memory, so a wrong field name
  // leaves an existing file as it was.
  return tools::ReplaceFile(path, data, error) ? 0 : Fail(error);
}

int Set(const Options& options) {
  // Two arguments at least: the file and one change, so a set that changes nothing is refused.
  if (options.Rest.size() < 2) return Fail("set takes a file and Field=value (rafile --help)");
  std::string path = options.Rest[0], error, data;
  const FileType* type = TypeFor(options, path, error);
  if (type == nullptr) return Fail(error);
  std::vector<Assignment> changes;
  if (!ParseAssignments(std::span(options.Rest).subspan(1), changes, error)) return Fail(error);
  platform::File file;
  // Opened before the contents are read and shared with nobody, so no other program's change can
  // fall between reading and replacing and be lost.
  if (uint16_t err = file.Open(path, platform::Access::ReadWrite, platform::Share::DenyAll);
      err != platform::kNoError) {
    return Fail("cannot open " + path + " (DOS error " + std::to_string(err) + ")");
  }
  if (type->Shape == Layout::LanguageText) {
    std::vector<RalText> texts;
    if (!ParseRal(file, texts, error)) return Fail(path + ": " + error);
    // Here grow is off: a text beyond the end is refused unless TextCount raises the number in the
    // same call.
    if (!ApplyToRal(texts, false, changes, error) || !BuildRal(texts, data, error)) {
      return Fail(error);
    }
  } else {
    size_t count = 0;
    // The order counts: the size is known only after reading, and the changes need the number of
    // records. Grow is off, so a record that does not exist is an error.
    if (!ReadFile(file, data, error) || !CountRecords(*type, path, data.size(), count, error) ||
        !ApplyToRecords(*type, data, count, false, changes, error)) {
      return Fail(error);
    }
  }
  // The file stays open, and locked against other writers, until it has
  // been replaced.
  return tools::ReplaceFile(path, data, error) ? 0 : Fail(error);
}

}  // namespace
}  // namespace rafile

int main(int argc, char** argv) {
  using namespace rafile;
  if (argc < 2) return Fail("no command (rafile --help)");
  std::string_view command = argv[1];
  Options options;
  std::string error;
  // Parsed before the command is looked at, so a wrong option is reported first, even after an
  // unknown command.
  if (!ParseOptions(std::span(argv + 2, static_cast<size_t>(argc - 2)), options, error)) {
    return Fail(error);
  }
  if (command == "show") return Show(options);
  if (command == "make") return Make(options);
  if (command == "set") return Set(options);
  if (command == "--help" || command == "help") {
    // The usage is a string literal and so ends in a null byte, which fputs needs; a string_view
    // does not promise one in general.
    std::fputs(kUsage.data(), stdout);
    return 0;
  }
  return Fail("unknown command " + std::string(command) + " (rafile --help)");
}
