// A caller's own question: the main menu's " Eigene Frage eingeben ".
#pragma once

namespace door {

// Runs the whole dialogue; returns to the main menu.
void CreateQuestion();

}  // namespace door
