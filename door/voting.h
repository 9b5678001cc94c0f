// Voting: the main menu's " Stimme abgeben ", and the forced run of "/FORCE"
// that asks every open question.
#pragma once

namespace door {

// Loops between its prompts; returns to the main menu.
void RunVoting();
// Asks every open question in turn; ends the program.
[[noreturn]] void RunForcedVoting();

}  // namespace door
