// Exit chain and run-time error trap.
#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {

// Ends the program in two stages, each running its list newest first. EndProgram empties the exit
// procedures, then Finish empties the restore hooks, prints the location RunError recorded, and
// exits. The Ending flag sends a nested call straight to the second stage.
ProgramExitState ProgramExit;

namespace {

// Built on first use, so registering during static initialisation works too.
std::vector<ExitProc>& ExitProcs() {
  static std::vector<ExitProc> procs;
  return procs;
}

std::vector<ExitProc>& RestoreHooks() {
  static std::vector<ExitProc> hooks;
  return hooks;
}

[[noreturn]] void Finish() {
  // Hooks go first so that the message below is written to a restored terminal.
  RunRestoreHooks();
  if (ProgramExit.HasErrorLocation) {
    std::fprintf(stderr, "Runtime error %d at %04X:%04X.\n", ProgramExit.ExitCode,
                 ProgramExit.ErrorSegment, ProgramExit.ErrorOffset);
  }
  std::fflush(nullptr);
  std::exit(ProgramExit.ExitCode);
}

}  // namespace

void AddExitProc(ExitProc proc) {
  ExitProcs().push_back(proc);
}

void AddRestoreHook(ExitProc hook) {
  RestoreHooks().push_back(hook);
}

void RunRestoreHooks() {
  // Each hook runs once even if a hook ends the program again.
  auto& hooks = RestoreHooks();
  while (!hooks.empty()) {
    ExitProc hook = hooks.back();
    hooks.pop_back();
    hook();
  }
}

void EndProgram(int code) {
  // A nested call replaces the earlier exit code.
  ProgramExit.ExitCode = code;
  if (ProgramExit.Ending) Finish();
  ProgramExit.Ending = true;
  auto& procs = ExitProcs();
  while (!procs.empty()) {
    ExitProc proc = procs.back();
    // Removed before the call, so a procedure that ends the program is not run twice.
    procs.pop_back();
    proc();
  }
  Finish();
}

uint16_t ErrorSegmentOf(const std::source_location& where) {
  std::string_view file = where.file_name();
  // Only the base name counts, so the build directory does not alter the segment.
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
  for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
  // 0x12345678 folds to 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

void RunError(uint16_t code, std::source_location where) {
  ProgramExit.HasErrorLocation = true;
  ProgramExit.ErrorSegment = ErrorSegmentOf(where);
  ProgramExit.ErrorOffset = static_cast<uint16_t>(where.line());
  EndProgram(code);
}

void CheckIo(uint16_t error, std::source_location where) {
  if (error != 0) RunError(error, where);
}

void ResetProgramExit() {
  ProgramExit = ProgramExitState{};
  ExitProcs().clear();
  RestoreHooks().clear();
}

}  // namespace platform
