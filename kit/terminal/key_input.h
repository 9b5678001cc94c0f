// The kit's input: the poll that runs the watchdogs and fills the two key
// queues from the sysop's keyboard and the caller's line, the waits for a
// key or for input, and the abort keys that stop an output.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

// A queue this full takes no more keys from its source.
inline constexpr size_t kKeyQueueLimit = 250;

// Waits for a key; an extended key is 0, then its scan code on the next call.
uint8_t GetKey();
// A key has been typed ahead (of the caller or the sysop); polls once.
bool KeyWaiting();
// GetKey until the key is one of accepted; an extended key counts as 0.
uint8_t WaitForKeyFrom(std::string_view accepted);

// Runs the watchdogs and the input sources once; true when a key is queued.
bool PollInput();
// The poll after an output chunk of so many bytes: the watchdogs always,
// the key sources after every few chunks (each chunk while abort keys are
// watched).
void PollAfterOutput(size_t chunkBytes);
uint8_t DeviceGetKey();
// Blocks until input may have arrived on the keyboard or the line, or ms
// passes; writes pending output and draws the local screen first.
void WaitForKitInput(int ms);
// Called on every turn of a wait. There is no multitasker (DESQview) to
// find or tell on Linux: the waits block in the event loop.
void GiveUpTimeSlice();

void DiscardPendingKeys();
void SetAbortKeys(std::string_view keys);
// A key of the abort keys was typed (polls); any key while none are set.
bool AbortRequested();
uint8_t WaitForAbortKey();

// Forgets a caller's key sequence under way and the output counted towards
// the next poll (tests).
void ResetKeyInput();

}  // namespace kit
