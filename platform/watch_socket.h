// The sysop's window on a running door: the door offers its local screen
// and keyboard on a Unix stream socket named after its node, in a private
// run directory, to watch clients of the same user (or root). Watchers get
// every frame the local terminal would get and type the sysop's keys; a
// watcher that does not read has its frames dropped and is never waited
// for.
#pragma once

#include <string>
#include <string_view>

#include "platform/watch_wire.h"

namespace platform {

// The private run directory: PLEBISCAN_RUN, else $XDG_RUNTIME_DIR/plebiscan,
// else /tmp/plebiscan-UID.
std::string WatchRunDirectory();
// Makes the directory (mode 0700) when missing and create is set. Empty
// when it may be used, else why not: it is no directory, another user owns
// it, or others may write into it.
std::string CheckRunDirectory(const std::string& dir, bool create);
// The socket of a node ("1", "local") in the run directory.
std::string WatchSocketPath(const std::string& dir, std::string_view node);
// The node a socket file name stands for; empty for a file that is none.
std::string NodeOfSocketName(std::string_view name);

// What a listing shows of this door, asked for each time.
using WatchDescription = WatchInfo (*)();
// Where the watchers' keys (whole PC key codes) go: the local keyboard.
using WatchKeySink = void (*)(std::string_view keys);

// Offers the local screen and keyboard on the node's socket (a stale socket
// of a killed door is replaced). Empty on success; otherwise the reason,
// and the door runs on without a socket. From then on every wait serves
// the socket, and the screen drawn before a wait sleeps goes to the
// watchers too (offer it after the local terminal is opened).
std::string OfferWatchSocket(std::string_view node, WatchDescription describe, WatchKeySink keys);
// Tells the watchers the door has ended with exitCode, and removes the
// socket. Also runs at every end of the program.
void CloseWatchSocket(int exitCode);
bool WatchSocketOpen();
// True while a watcher is attached: its keys may still come.
bool WatchersAttached();

// The wait's share: one descriptor (an epoll set of the socket and its
// watchers) readable whenever there is work, -1 without a socket; and the
// work, done without waiting. True when keys came for the keyboard.
int WatchEventFd();
bool ServeWatchEvents();

// Before each wait: the screen to every attached watcher that has changed
// since its last frame, and a bell when the speaker sounded.
void PublishScreen();

// The descriptor of the watcher whose keys came last, while it is
// attached; -1 otherwise. A program started by its keys runs on a pty
// shown to it.
int KeyWatcherFd();
// Forgets that watcher: the local terminal's keys came after its.
void ForgetKeyWatcher();
// The watcher's window size as it said last.
void WatcherWindowSize(int watcherFd, int& columns, int& rows);
// While such a program runs: its output to the watcher, the watcher's
// bytes to it.
void StartWatcherProgram(int watcherFd);
void SendProgramOutput(int watcherFd, std::string_view bytes);
bool WatcherHasUnsent(int watcherFd);
// Sends what it can, reads the watcher's messages: its bytes for the
// program are appended to input; false when the watcher has gone.
bool ReadWatcherProgramInput(int watcherFd, std::string& input, int& columns, int& rows);
void EndWatcherProgram(int watcherFd);

}  // namespace platform
