// The table of fuzz targets by name.
#include "tests/fuzz/fuzz_targets.h"

#include <cstdlib>

namespace fuzz {

std::span<const FuzzTarget> FuzzTargets() {
  // Static, because the returned span only points at the table and must stay valid after the
  // return.
  static const FuzzTarget targets[] = {
      {"output_pipeline", OutputPipeline},
      {"avatar_stage", AvatarStage},
      {"text_codes", TextCodes},
      {"local_ansi", LocalAnsi},
      {"caller_keys", CallerKeys},
      {"caller_charset", CallerCharset},
      {"telnet", Telnet},
      {"key_decoder", KeyDecoder},
      {"poll_records", PollRecords},
      {"kit_records", KitRecords},
      {"language_texts", LanguageTexts},
      {"text_drop_files", TextDropFiles},
  };
  return targets;
}

// Compares whole names in table order; an unknown name gives null, which callers must check before
// Run.
const FuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : FuzzTargets()) {
    if (target.Name == name) return &target;
  }
  return nullptr;
}

void Require(bool holds) {
  // Unlike assert, this check stays active when NDEBUG is defined.
  if (!holds) std::abort();
}

}  // namespace fuzz
