// The libFuzzer entry of one target, named by FUZZ_TARGET when it is built.
#include <cstdlib>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::FuzzTarget* target = fuzz::FindFuzzTarget(FUZZ_TARGET);
  if (target == nullptr) std::abort();
  target->Run(std::span(data, size));
  return 0;
}
