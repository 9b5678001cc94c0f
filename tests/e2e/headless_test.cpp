// The door without a sysop terminal, as most Linux BBSes start it: why a
// call did not start goes to standard error; --help and --version answer
// without starting a call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"

namespace e2e {
namespace {

// Code stays -1 if the pipes can't be made or a signal ended the process; a normal exit gives 0 to
// 255.
struct Ended {
  int Code = -1;
  std::string Out, Err;
};

// Reads until the last write end of the pipe is closed, or until an error, and closes fd itself,
// so the caller must not use it again.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// plebisc with standard input from /dev/null and its output in pipes.
Ended RunHeadless(const std::string& dir, std::vector<std::string> args) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves the buffers and exit handlers inherited from the test process alone. 126 and
    // 127 mark a failed chdir and a failed exec.
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    // Set after the fork, so the test process keeps its own environment.
    setenv("PLEBS", dir.c_str(), 1);
    setenv("RA", dir.c_str(), 1);
    setenv("PLEBISCAN_VIRTUAL_CLOCK", "2026-12-22T10:00:00", 1);
    setenv("PLEBISCAN_LINE", "stdio", 1);
    std::string binary = DoorBinary();
    // The pointers lead into binary and args, which must stay unchanged until execv; the list has
    // to end with a null pointer.
    std::vector<char*> argv{binary.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held these write ends open, ReadAll would never see the end of the output.
  close(out[1]);
  close(err[1]);
  Ended ended;
  ended.Out = ReadAll(out[0]);
  ended.Err = ReadAll(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ended.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

TEST(HeadlessE2e, WhyACallDidNotStartGoesToStandardError) {
  const struct {
    const char* name;
    bool config, dropFile;
    const char* says;
  } cases[] = {
      {"no drop file", true, false, "plebisc: Kann EXITINFO.BBS nicht im Verzeichnis finden\n"},
      {"no CONFIG.RA", false, true, "plebisc: \u25A0 No BBS system detected, halting !\n"},
  };
  // Each case leaves out one of the two files, so the message must name that one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir.PathOf("Plebisc.df"), SettingsBytes().Bytes());
    WriteFileBytes(dir.PathOf("Plebisc.vb"), "");
    if (c.config) {
      std::string config(6331, '\0');
      config[1] = 2;  // version 0x0200
      WriteFileBytes(dir.PathOf("CONFIG.RA"), config);
    }
    if (c.dropFile) WriteFileBytes(dir.PathOf("EXITINFO.BBS"), std::string(2363, '\0'));
    Ended ended = RunHeadless(dir.Path(), {});
    // The exit code is 0 even here, so only the text on standard error tells that no call started.
    EXPECT_EQ(ended.Code, 0);
    EXPECT_EQ(ended.Err, c.says);
  }
}

TEST(HeadlessE2e, HelpAndVersionAnswerWithoutACall) {
  TempDir dir;
  Ended help = RunHeadless(dir.Path(), {"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_TRUE(help.Out.starts_with(
      "Usage: plebisc [DROP-FILE-PLACE] [/CONFIG | /WORK | /LOCAL | /FORCE]\n"))
      << help.Out;
  EXPECT_NE(help.Out.find("PLEBISCAN_LINE"), std::string::npos);
  EXPECT_NE(help.Out.find("PLEBISCAN_CHARSET"), std::string::npos);
  EXPECT_NE(help.Out.find("Exit codes:"), std::string::npos);
  Ended version = RunHeadless(dir.Path(), {"--version"});
  EXPECT_EQ(version.Code, 0);
  EXPECT_EQ(version.Out, "Plebiscan v1.0b3\n");
  EXPECT_EQ(version.Err, "");
  EXPECT_FALSE(PathExists(dir.PathOf("Plebisc.df")));  // no configuration started
}

}  // namespace
}  // namespace e2e
