// The fuzz targets: every byte interpreter of the kit and the platform and
// every record reader, each a function of one input. libFuzzer runs them
// (fuzz_main.cpp) and the test suite replays their seed corpus.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

// The byte interpreters (terminal_fuzz.cpp).
void OutputPipeline(std::span<const uint8_t> input);
void AvatarStage(std::span<const uint8_t> input);
void TextCodes(std::span<const uint8_t> input);
void LocalAnsi(std::span<const uint8_t> input);
void CallerKeys(std::span<const uint8_t> input);
void CallerCharset(std::span<const uint8_t> input);
void Telnet(std::span<const uint8_t> input);
void KeyDecoder(std::span<const uint8_t> input);
// The record readers (record_fuzz.cpp).
void PollRecords(std::span<const uint8_t> input);
void KitRecords(std::span<const uint8_t> input);
void LanguageTexts(std::span<const uint8_t> input);
void TextDropFiles(std::span<const uint8_t> input);

struct FuzzTarget {
  std::string_view Name;  // also the directory of its seed corpus
  void (*Run)(std::span<const uint8_t> input);
};

std::span<const FuzzTarget> FuzzTargets();
const FuzzTarget* FindFuzzTarget(std::string_view name);

// Ends the process as a crash when a property of a target does not hold.
void Require(bool holds);

}  // namespace fuzz
