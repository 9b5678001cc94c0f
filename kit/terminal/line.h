// The caller's line as the kit sees it: eight operations and three status
// bits over the Linux line backends. In a call without the line (LineInUse
// false, a local call) every operation does nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

// Bits of the status word.
inline constexpr uint16_t kByteWaitingBit = 0x0100;
inline constexpr uint16_t kOutputEmptyBit = 0x4000;
inline constexpr uint16_t kCarrierBit = 0x0080;

// The call goes over the line, the one of port DoorState.ComPort (COM1 is
// port 0 to the line layer); false in a local call. Set where the line is
// opened for a remote caller.
extern bool LineInUse;

// Opens the line chosen by the PLEBISCAN_LINE setting, or where that is
// unset by the drop file (DoorState.DropFileLine); without a usable line
// the program ends after "Unable to initialize fossil driver!!".
void OpenLine();
void CloseLine();
// Opens the line when the call is remote and has a caller.
void OpenLineIfRemote();
uint16_t LineStatus();
// Queued with the rest of the current chunk; nothing is sent without
// carrier or in a local call. A UTF-8 caller gets each byte's glyph in
// UTF-8, and what the caller types arrives as CP437 bytes.
void SendByte(uint8_t b);
uint8_t ReceiveByte();
void SetDtr(bool on);
void PurgeOutput();

bool ByteWaiting();
// The same for the bytes the line has read so far, reading nothing: after a
// wait or a look at the standing sources, which read the line.
bool ByteTaken();
bool CarrierPresent();
void SendString(std::string_view s);
// Output still on its way to a caller who is there: what a drain waits
// for (reads nothing from the line; the drain's waits do).
bool OutputUnderWay();
void WaitOutputDrained();

// Writes the bytes queued so far with one system call (before every wait).
void FlushLine();
// The end of an output chunk: its bytes go out with the chunks around it,
// never split, within a few milliseconds.
void EndOfChunk();
// The descriptor that shows the caller's bytes arriving, -1 for none.
int LineWaitFd();

}  // namespace kit
