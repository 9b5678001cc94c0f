// The shared set-up of the fuzz targets.
#include "tests/fuzz/fuzz_harness.h"

#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/clock.h"
#include "platform/program_exit.h"

namespace fuzz {

namespace {

struct ProgramEnded {};

[[noreturn]] void ThrowProgramEnded() {
  throw ProgramEnded{};
}

// More Enters than any input waits for: a key wait always ends.
constexpr size_t kEnters = 1 << 16;

}  // namespace

void StartLocalKit(Caller caller) {
  kit::ResetKitState();
  platform::UseVirtualClock(platform::DateTime{2026, 12, 22, 2, 10, 0, 0, 0});
  kit::DoorState.KitActive = true;
  kit::DoorState.LocalCall = true;
  // An Avatar caller gets both flags, an Ansi caller only AnsiOn and a Plain caller neither.
  kit::DoorState.AnsiOn = caller != Caller::Plain;
  kit::DoorState.AvatarOn = caller == Caller::Avatar;
  kit::DoorState.LocalKeyQueue = std::string(kEnters, '\r');
}

void UntilProgramEnds(void (*f)(std::span<const uint8_t>), std::span<const uint8_t> input) {
  // The hook throws from inside the program's end, which unwinds f to the catch below; any other
  // exception passes through and skips the reset.
  platform::AddRestoreHook(ThrowProgramEnded);
  try {
    f(input);
  } catch (const ProgramEnded&) {
  }
  platform::ResetProgramExit();
}

unsigned Choice(std::span<const uint8_t>& input, unsigned count) {
  // Empty input gives 0 and stays empty; otherwise byte 200 with count 3 gives 2 and is consumed.
  // count must not be 0.
  if (input.empty()) return 0;
  unsigned choice = input[0] % count;
  input = input.subspan(1);
  return choice;
}

}  // namespace fuzz
