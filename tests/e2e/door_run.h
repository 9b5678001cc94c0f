// One run of the real plebisc binary with a pseudo-terminal as its local
// terminal (or as the caller's line): keys are typed into the pty and the
// screen is read back as cells through a terminal emulator. The poll lives in a fresh temporary
// data directory (PLEBS) and the door runs on the virtual clock.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/pc_terminal.h"

namespace e2e {

// Keys as the sysop's terminal sends them.
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1B";
inline constexpr std::string_view kBackspace = "\x7F";
inline constexpr std::string_view kUp = "\x1B[A";
inline constexpr std::string_view kDown = "\x1B[B";
inline constexpr std::string_view kRight = "\x1B[C";
inline constexpr std::string_view kLeft = "\x1B[D";
inline constexpr std::string_view kHome = "\x1B[H";
inline constexpr std::string_view kEnd = "\x1B[F";

struct RunOptions {
  // Empty: a fresh temporary directory, removed afterwards.
  std::string DataDir;
  // Unset PLEBS instead of pointing it at DataDir.
  bool WithoutPlebs = false;
  // PLEBISCAN_VIRTUAL_CLOCK.
  std::string Clock = "2026-12-22T10:00:00";
  // The working directory of the door; empty: DataDir.
  std::string WorkDir;
  std::vector<std::pair<std::string, std::string>> Env;
  // The pty is the caller's line (PLEBISCAN_LINE=stdio) instead of the
  // sysop's terminal; the screen is then what the caller's BBS terminal
  // shows, with the PC's wrap at column 80.
  bool CallerOnPty = false;
  // Another program to run on the pty instead of plebisc (a script, a
  // telnet client).
  std::string Program;
  // A descriptor the door inherits as descriptor 3 (a caller's socket);
  // -1 for none.
  int InheritFd = -1;
  // The inherited descriptor is the door's standard input and output
  // instead (the caller on standard input/output).
  bool InheritOnStandardIo = false;
  // The door runs as this user and group (its only group), under this
  // umask; -1 keeps the test's own. Another user needs the test to run as
  // root.
  int User = -1;
  int Group = -1;
  int Umask = -1;
};

class DoorRun {
 public:
  explicit DoorRun(std::vector<std::string> args = {}, RunOptions options = RunOptions());
  ~DoorRun();
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  // The data directory (without a trailing "/") and a file in it.
  const std::string& Dir() const { return dataDir_; }
  std::string PathOf(std::string_view name) const { return dataDir_ + "/" + std::string(name); }

  // Starts the program of the options, else the door (DoorBinary).
  void Start();
  void Type(std::string_view keys);
  // One key press whose bytes the terminal sends together (ESC h for
  // ALT-H, ESC [1;3P for ALT-F1), in one write.
  void Press(std::string_view sequence);
  // Waits until the screen shows the text (UTF-8) anywhere, or at (column,
  // row); false after the timeout (real milliseconds).
  bool WaitForText(std::string_view text, int timeoutMs = 5000);
  bool WaitForTextAt(int column, int row, std::string_view text, int timeoutMs = 5000);
  // Reads whatever the door wrote so far, waiting up to ms for quiet.
  void Settle(int quietMs = 150);
  // The exit code; -1 after the timeout or when killed by a signal.
  int WaitForExit(int timeoutMs = 5000);
  bool Running() const { return pid_ > 0 && !exited_; }
  // The user and system CPU time the door used, once it has exited.
  double CpuMs() const { return cpuMs_; }
  pid_t Pid() const { return pid_; }
  // Closes the pty's master side: the door's terminal hangs up.
  void HangUpTerminal();

  const PcTerminal& Screen() const { return terminal_; }
  std::string Row(int row) const { return terminal_.Row(row); }
  ScreenCell Cell(int column, int row) const { return terminal_.Cell(column, row); }
  // The screen as the door left it, before it blanked its terminal at the
  // end of the program.
  const ScreenSnapshot& LastScreen() const { return terminal_.BeforeLastClear(); }
  // Every byte the door wrote to its terminal so far.
  const std::string& Transcript() const { return transcript_; }
  // What the screen shows, for failure messages.
  std::string ScreenText() const { return terminal_.Text(); }

 private:
  // Reads from the pty into the emulator for up to ms; false when the pty
  // is closed.
  bool Pump(int ms);
  void Reap(bool wait);

  std::vector<std::string> args_;
  RunOptions options_;
  std::string dataDir_;
  bool ownsDir_ = false;
  pid_t pid_ = -1;
  int master_ = -1;
  int exitCode_ = -1;
  bool exited_ = false;
  double cpuMs_ = 0;
  PcTerminal terminal_;
  std::string transcript_;
};

// The door the runs start: PLEBISC_BINARY, else the one this build made.
std::string DoorBinary();

// A fresh temporary directory, removed with everything in it at the end
// (kept when PLEBISCAN_E2E_KEEP is set).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Writes or reads a whole file as bytes.
void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);

// Every HH:MM:SS in the text as "hh:mm:ss".
std::string MaskTimes(std::string_view text);

// CP437 bytes as the UTF-8 the terminal shows.
std::string FromCp437(std::string_view bytes);

}  // namespace e2e
