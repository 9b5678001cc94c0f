// Results: the main menu's " Ergebnisse anzeigen " and a question's counts,
// percentages and bars.
#pragma once

namespace door {

// Loops between its prompts; returns to the main menu.
void RunResultsView();

}  // namespace door
