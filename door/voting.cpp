// Voting (to be written).
#include "door/voting.h"

#include "kit/terminal/services.h"

namespace door {

void RunVoting() {
  kit::WriteLine("Stimme abgeben: noch nicht verfuegbar");
}

void RunForcedVoting() {
  kit::WriteLine("Zwangsabstimmung: noch nicht verfuegbar");
  kit::EndProgram(0);
}

}  // namespace door
