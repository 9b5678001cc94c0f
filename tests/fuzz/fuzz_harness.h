// What every fuzz target shares: a started kit on the local screen alone,
// with the sysop pressing Enter whenever the door waits for a key, and a
// program end (a run-time error on damaged input) that returns to the
// target instead of leaving the process.
#pragma once

#include <cstdint>
#include <span>

namespace fuzz {

enum class Caller { Plain, Ansi, Avatar };

// Resets all process state and starts the kit for a local call, on the
// virtual clock so that pauses take no time.
void StartLocalKit(Caller caller);

// Runs f; an end of the program inside it returns here.
void UntilProgramEnds(void (*f)(std::span<const uint8_t>), std::span<const uint8_t> input);

// The first byte of an input as a choice among count, and the rest.
unsigned Choice(std::span<const uint8_t>& input, unsigned count);

}  // namespace fuzz
