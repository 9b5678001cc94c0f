// The door's own process-wide start-up state: where its files live, which
// mode it runs in, and the line editor's keys.
#pragma once

#include <string>

namespace door {

struct DoorSessionState {
  std::string DataDir;  // every door file is DataDir + file name
  std::string RaDir;
  std::string CommandParam;  // the last command-line parameter, upper-cased
  bool LocalMode = false;
  bool FirstRunSetup = false;
  bool UseAnsScreen = false;
  char KeyEnter = 13;
  char KeyBackspace = 8;
  char KeyDelete = 127;
  char KeyKillLine = '|';
  char KeyTab = 9;
};

extern DoorSessionState Session;

void ResetDoorSession();

}  // namespace door
