// The program's exit chain: how every end of the program runs the installed
// exit procedures exactly once, whatever called it, and how a run-time error
// ends the program with its DOS error number and a source location.
#pragma once

#include <cstdint>
#include <source_location>

namespace platform {

struct ProgramExitState {
  int ExitCode = 0;
  bool HasErrorLocation = false;  // set by RunError
  uint16_t ErrorSegment = 0;
  uint16_t ErrorOffset = 0;
  bool Ending = false;  // the exit procedures are running
  // After a termination signal the caller's output is given up at this
  // time (RealNs), so that the end fits the signal's grace time; 0: never.
  int64_t GiveUpOutputNs = 0;
  int Signal = 0;  // the termination signal that ended the program, 0: none
};

extern ProgramExitState ProgramExit;

using ExitProc = void (*)();

// Exit procedures run last-installed first when the program ends.
void AddExitProc(ExitProc proc);

// Restore hooks run after the exit procedures, also when an exit procedure
// itself ends the program, and from fatal signals: terminal modes live here.
void AddRestoreHook(ExitProc hook);
void RunRestoreHooks();

// Ends the program with the exit code. Called again from inside an exit
// procedure, it skips the remaining exit procedures and ends at once.
[[noreturn]] void EndProgram(int code);

// Ends the program through the run-time error trap: the exit code is the
// error number and the location names the failing place as SSSS:OOOO
// (segment: a hash of the source file name, offset: its line).
[[noreturn]] void RunError(uint16_t code,
                           std::source_location where = std::source_location::current());

// The run-time I/O check: a DOS error number other than 0 from a file
// operation ends the program through RunError, reporting the caller's place.
void CheckIo(uint16_t error, std::source_location where = std::source_location::current());

// The segment and offset RunError reports for a source location.
uint16_t ErrorSegmentOf(const std::source_location& where);

// Forget installed procedures and state (tests only).
void ResetProgramExit();

}  // namespace platform
