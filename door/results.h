// Results: the main menu's " Ergebnisse anzeigen " and a question's counts,
// percentages and bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace door {

inline constexpr int kBarCells = 10;
// The blue field of an answer's first line on its results row.
inline constexpr int kAnswerFieldColumn = 37;
inline constexpr int kAnswerFieldWidth = 43;

// The share of an answer in whole percent, the remainder dropped; 0 when
// nobody has voted.
int SharePercent(uint16_t votes, uint16_t totalVotes);
// Filled cells of the ten-cell bar for a share: one per full ten percent,
// never more than the bar holds.
int FilledCells(int percent);

// A stretch of a results row in one colour.
struct ColouredText {
  uint8_t Colour = 7;
  std::string Text;
};
// How an answer's row begins, columns 1 to 24: " (", the count, " Stimme(n)  ",
// the share and "%)  ", each in its colour; the bar follows in column 25.
std::vector<ColouredText> AnswerFigures(uint16_t votes, uint16_t totalVotes);
// The same, then the bar in column 25: ten empty cells in light grey, back
// to the first, and the filled cells of the share in light green.
std::vector<ColouredText> AnswerFiguresAndBar(uint16_t votes, uint16_t totalVotes);

// The results screen of Question (number QuestionNo); waits for RETURN.
// A question without votes gets a one-line note instead.
void ShowResults();

// Loops between its prompts; returns to the main menu.
void RunResultsView();

}  // namespace door
