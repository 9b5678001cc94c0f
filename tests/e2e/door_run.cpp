// Runs plebisc on a pseudo-terminal and feeds its output to the emulator.
#include "tests/e2e/door_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// Timeouts are measured on the steady clock in real milliseconds, independent of the virtual clock
// the door runs on and of changes to the system time.
int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "plebiscan-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and pattern
  // then holds the finished path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// CP437 128-255 as Unicode.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

std::string FromCp437(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    // char may be signed; without the cast a byte such as 0x81 could be negative and miss the
    // table.
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    // The byte's code point is written as UTF-8: 0x81 gives U+00FC and so C3 BC, 0xC4 gives U+2500
    // and so E2 94 80. Three bytes are the longest case, as the table's 16-bit entries stay below
    // 0x10000. No state is kept between bytes, so output may be converted in pieces of whatever
    // size.
    unsigned c = kCp437High[b - 0x80];
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that does not exist reads as an empty string, just like an empty one; PathExists tells
// them apart.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string MaskTimes(std::string_view text) {
  // Only the digit pattern counts, not the range: 10:00:07 and 99:99:99 are both masked.
  static const std::regex kTime("[0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_replace(std::string(text), kTime, "hh:mm:ss");
}

bool PathExists(const std::string& path) {
  return std::filesystem::exists(path);
}

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
  if (std::getenv("PLEBISCAN_E2E_KEEP") != nullptr) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

DoorRun::DoorRun(std::vector<std::string> args, RunOptions options)
    : args_(std::move(args)), options_(std::move(options)), terminal_(options_.CallerOnPty) {
  if (options_.DataDir.empty()) {
    dataDir_ = MakeTempDir();
    // Only a directory made here is ever removed, and not when it is to be kept; one given in the
    // options belongs to the caller.
    ownsDir_ = std::getenv("PLEBISCAN_E2E_KEEP") == nullptr;
  } else {
    dataDir_ = options_.DataDir;
  }
  // What the emulator answers goes into the pty as if it had been typed. The callback holds this,
  // so the object must stay where it is, and it can run only while the master is open.
  terminal_.OnReply([this](std::string_view reply) {
    if (master_ >= 0) (void)!write(master_, reply.data(), reply.size());
  });
}

DoorRun::~DoorRun() {
  // The child is killed and reaped before the directory is removed, so it can no longer write
  // there and leaves no zombie.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (ownsDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }
}

std::string DoorBinary() {
  if (const char* binary = std::getenv("PLEBISC_BINARY")) return binary;
  return PLEBISC_BINARY_DEFAULT;
}

namespace {

// The environment the door starts with: the test's own with the options'
// settings on top.
std::vector<std::string> DoorEnvironment(const RunOptions& options, const std::string& dataDir) {
  std::vector<std::pair<std::string, std::string>> set = {{"TERM", "xterm-256color"},
                                                          {"LANG", "C.UTF-8"}};
  std::vector<std::string> unset;
  if (options.WithoutPlebs) {
    unset.push_back("PLEBS");
  } else {
    set.push_back({"PLEBS", dataDir});
  }
  if (options.Clock.empty()) {
    unset.push_back("PLEBISCAN_VIRTUAL_CLOCK");
  } else {
    set.push_back({"PLEBISCAN_VIRTUAL_CLOCK", options.Clock});
  }
  if (options.CallerOnPty) set.push_back({"PLEBISCAN_LINE", "stdio"});
  // Added last so that the test's own entries win: the loop below drops an earlier value of the
  // same name before adding the next, even one listed in unset.
  set.insert(set.end(), options.Env.begin(), options.Env.end());
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.push_back(*entry);
  auto drop = [&env](const std::string& name) {
    // The "=" belongs to the comparison, so dropping PLEBS leaves a longer name that begins with
    // it alone.
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
  };
  for (const std::string& name : unset) drop(name);
  for (const auto& [name, value] : set) {
    drop(name);
    env.push_back(name + "=" + value);
  }
  return env;
}

}  // namespace

void DoorRun::Start() {
  std::vector<std::string> argv = {options_.Program.empty() ? DoorBinary() : options_.Program};
  argv.insert(argv.end(), args_.begin(), args_.end());
  std::string workDir = options_.WorkDir.empty() ? dataDir_ : options_.WorkDir;
  // Everything the child needs is made before the fork: the test may run
  // doors from several threads, and a child forked while another thread
  // held the allocator's lock would wait for it for ever.
  std::vector<std::string> env = DoorEnvironment(options_, dataDir_);
  // These arrays point into argv and env, so the strings must not change before execve, which also
  // needs the closing null pointers.
  std::vector<char*> args, envp;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  gid_t group = static_cast<gid_t>(options_.Group);

  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  // The child gets the pty as standard input, output and error and as its controlling terminal;
  // the parent keeps the master.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // Failures in the child leave through _exit, so the test's exit handlers and buffered output
    // do not run twice. WaitForExit then reports 126 for a failed setup step and 127 for a failed
    // execve. As the directory changes first, a relative program path counts from workDir.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    if (options_.InheritFd >= 0 && options_.InheritOnStandardIo) {
      // Descriptor 2 stays on the pty, so error output still reaches the transcript.
      if (dup2(options_.InheritFd, 0) != 0 || dup2(options_.InheritFd, 1) != 1) _exit(126);
    } else if (options_.InheritFd >= 0 && dup2(options_.InheritFd, 3) != 3) {
      _exit(126);
    }
    if (options_.Umask >= 0) umask(static_cast<mode_t>(options_.Umask));
    // The group has to change before the user: once setuid has given up root, setgroups and setgid
    // would be refused.
    if (options_.Group >= 0 && (setgroups(1, &group) != 0 || setgid(group) != 0)) _exit(126);
    if (options_.User >= 0 && setuid(static_cast<uid_t>(options_.User)) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // Non-blocking, so that a read in Pump cannot hang when there is nothing left to fetch.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

bool DoorRun::Pump(int ms) {
  if (master_ < 0) return false;
  int64_t until = RealMs() + ms;
  while (true) {
    int left = static_cast<int>(until - RealMs());
    pollfd pfd{master_, POLLIN, 0};
    // Clamped to 0 because a negative timeout would make poll wait for ever. Past the deadline the
    // loop still takes in what is ready, so Pump(0) drains waiting output without pausing.
    int ready = poll(&pfd, 1, left > 0 ? left : 0);
    if (ready <= 0) return true;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      // The transcript keeps the raw bytes; only the emulator gets the converted ones.
      transcript_.append(buffer, static_cast<size_t>(got));
      std::string_view bytes(buffer, static_cast<size_t>(got));
      // The caller's line carries CP437, the sysop's terminal UTF-8.
      terminal_.Feed(options_.CallerOnPty ? FromCp437(bytes) : std::string(bytes));
      continue;
    }
    if (got < 0 && errno == EAGAIN) continue;
    // EOF or EIO: the door closed its terminal.
    close(master_);
    // Marks the pty as gone: later writes are skipped, Pump returns false at once and the
    // descriptor is not closed twice.
    master_ = -1;
    return false;
  }
}

void DoorRun::Type(std::string_view keys) {
  Pump(0);
  size_t i = 0;
  while (i < keys.size()) {
    size_t n = KeyLength(keys, i);
    if (master_ >= 0) (void)!write(master_, keys.data() + i, n);
    i += n;
    // A lone Escape gets 150 ms of quiet, so the door can tell it from the start of a sequence
    // such as ESC [ A; other keys get 5 ms. i has already moved on, so the key began at i - n.
    Pump(keys[i - n] == '\x1B' && n == 1 ? 150 : 5);
  }
}

void DoorRun::Press(std::string_view sequence) {
  Pump(0);
  if (master_ >= 0) (void)!write(master_, sequence.data(), sequence.size());
  Pump(5);
}

bool DoorRun::WaitForText(std::string_view text, int timeoutMs) {
  return WaitForScreenText(
      terminal_, [this](int ms) { return Pump(ms); }, text, timeoutMs);
}

bool DoorRun::WaitForTextAt(int column, int row, std::string_view text, int timeoutMs) {
  return WaitForScreenTextAt(
      terminal_, [this](int ms) { return Pump(ms); }, column, row, text, timeoutMs);
}

void DoorRun::Settle(int quietMs) {
  SettleScreen(
      terminal_, [this](int ms) { return Pump(ms); }, quietMs);
}

void DoorRun::HangUpTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void DoorRun::Reap(bool wait) {
  // A child can be waited for only once, so nothing happens after the first success. With WNOHANG
  // a door still running gives 0, which differs from pid_ and leaves the state as it was.
  if (pid_ <= 0 || exited_) return;
  int status = 0;
  rusage usage{};
  pid_t done = wait4(pid_, &status, wait ? 0 : WNOHANG, &usage);
  if (done != pid_) return;
  exited_ = true;
  // 1 s and 250000 us make 1250 ms; user and system time are added up.
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  cpuMs_ = ms(usage.ru_utime) + ms(usage.ru_stime);
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DoorRun::WaitForExit(int timeoutMs) {
  int64_t until = RealMs() + timeoutMs;
  while (!exited_) {
    // Reading goes on while waiting, as a door writing to a full pty would block and never exit.
    Pump(20);
    Reap(false);
    if (!exited_ && RealMs() >= until) return -1;
  }
  // Fetches what the door wrote between the last read and its end, so LastScreen and Transcript
  // are complete.
  Pump(0);
  return exitCode_;
}

}  // namespace e2e
