// The caller's line on Linux: the door's standard input and output, an
// inherited telnet socket, or a serial or pty device by path, behind one set
// of byte operations with carrier, buffered output and hang-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line_choice.h"
#include "platform/line_telnet.h"

namespace platform {

struct LinePortState {
  LineKind Kind = LineKind::None;
  int InFd = -1;
  int OutFd = -1;
  bool OwnsFd = false;         // opened by path, closed with the line
  bool HasModemLines = false;  // the device reports DCD and takes DTR
  bool HungUp = false;         // DTR dropped or the other end closed
  bool SavedModes = false;     // termios changed on InFd; put back at close
  int SavedOutFlags = -1;      // OutFd made non-blocking for the call: its flags before
  std::string Received;        // bytes from the caller not yet taken
  size_t ReceivedPos = 0;
  std::string Out;              // bytes of the current chunks
  size_t OutSent = 0;           // how many of them are written
  bool Corked = false;          // the last write told the socket more follows
  int64_t StalledSinceMs = -1;  // when a write last found no room (NowMs), -1: it moves
  int64_t PeerCheckedNs = 0;    // when the other end's closing was last looked for
  TelnetLink Telnet;
  uint64_t WriteCalls = 0;    // system calls that wrote to the line
  uint64_t BytesWritten = 0;  // the bytes they wrote
  // A caller whose terminal takes no byte for this long (on the NowMs
  // clock) is gone.
  int64_t StalledWriteNs = 60'000'000'000;
  int DrainQueued = -1;      // bytes the kernel held when a drain last saw them move
  int64_t DrainSinceMs = 0;  // when that was (NowMs)
};

extern LinePortState LinePort;

// Opens the line; false when it is unusable.
[[nodiscard]] bool OpenLinePort(const LineSetting& setting);
// Writes what is pending, puts terminal modes back and forgets the line;
// inherited descriptors stay open for the programs that come after.
void CloseLinePort();
bool LinePortOpen();
// On a telnet socket, asks the caller's client for character mode (single
// keys, no local echo) as a BBS does before it starts a door; the request
// leaves with the next output.
void LineAskCharacterMode();

// True when a byte from the caller is waiting (reads what has arrived).
bool LineByteWaiting();
// The same for the bytes read so far, reading nothing: after a wait or a
// look at the standing sources, which read the line.
bool LineByteTaken();
// The next byte, 0 when none is waiting.
uint8_t LineReceiveByte();

// Queues bytes for the caller; LineFlushOutput writes them together.
void LineQueueOutput(std::string_view bytes);
void LineFlushOutput();
// The end of an output chunk: the queued chunks are written together once
// enough has gathered (every wait writes them at once).
void LineEndOfChunk();
// Nothing queued and nothing left in the kernel's output queue.
bool LineOutputEmpty();
// Waits a little for the output to move on (never spins); a caller who
// takes nothing for StalledWriteNs is gone, and so is one whose output is
// still not through when an end after a termination signal gives it up.
void LineAwaitOutput();
// Drops queued output that has not reached the caller yet.
void LinePurgeOutput();

bool LineCarrier();
// True when LineCarrier, asked again before the shared clock reading moves,
// can only say what it said: it looks for a closed peer at most once per
// reading, and a failed write or a poll sets the hang-up it reports. A
// modem's carrier is asked of the port every time, so it may always change.
bool LineCarrierHeld();
// DTR: lowering it hangs up (on every kind of line the call is gone after).
void LineSetDtr(bool on);
// A break on the line (serial devices only).
bool LineCanSendBreak();
void LineSetBreak(bool on);

// The descriptor to wait on for the caller's bytes, -1 without a line.
int LineInputFd();
// The same while every byte read is taken: what a standing wait watches.
int LineReadFd();
// Reads what the caller has sent so far (a poll found the line's
// descriptor readable).
void LineReadAvailable();
// What a poll for input and the other end's closing found on the line's
// descriptor: a closing is the carrier's loss (what came before it is not
// read), and none stands for the carrier's own look.
void LineLookedAt(short revents);

void ResetLinePort();

}  // namespace platform
