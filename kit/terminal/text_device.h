// The door text device: standard input and output of the door once the kit
// is started, the two key queues and the input poll that fills them.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

// One write statement of the door.
void DeviceWrite(std::string_view text);
// Runs the watchdogs and the input sources once; true when a key is queued.
bool PollInput();
uint8_t DeviceGetKey();
// Blocks until input may have arrived on the keyboard or the line, or ms
// passes; never spins.
void WaitForKitInput(int ms);

}  // namespace kit
