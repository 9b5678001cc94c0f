// Results: the main menu's " Ergebnisse anzeigen " and a question's counts,
// percentages and bars.
#pragma once

#include <cstdint>

namespace door {

inline constexpr int kBarCells = 10;

// The share of an answer in whole percent, the remainder dropped; 0 when
// nobody has voted.
int SharePercent(uint16_t votes, uint16_t totalVotes);
// Filled cells of the ten-cell bar for a share: one per full ten percent,
// never more than the bar holds.
int FilledCells(int percent);

// The results screen of Question (number QuestionNo); waits for RETURN.
// A question without votes gets a one-line note instead.
void ShowResults();

// Loops between its prompts; returns to the main menu.
void RunResultsView();

}  // namespace door
