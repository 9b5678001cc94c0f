// Results: the main menu's " Ergebnisse anzeigen " and a question's counts,
// percentages and bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/poll_files.h"
#include "door/screen_sink.h"
#include "door/texts.h"

namespace door {

inline constexpr int kBarCells = 10;

// The share of an answer in whole percent, the remainder dropped; 0 when
// nobody has voted.
int SharePercent(uint16_t votes, uint16_t totalVotes);
// Filled cells of the ten-cell bar for a share: one per full ten percent,
// never more than the bar holds.
int FilledCells(int percent);

// How many answers a record's count stands for, at most 15.
int AnswerSlots(const QuestionRecord& question);
// The lines of a question and of its answers that the results show:
// further question lines only where the settings allow them, further
// answer lines (1-based answer) only on a multi-line question.
std::vector<std::string> ShownQuestionLines(const QuestionRecord& question, bool multiLineAllowed);
std::vector<std::string> ShownAnswerLines(const QuestionRecord& question, int answer);

// The results of question number n, from the heading to the red rule under
// the answers, drawn on the sink from column 1 of its current row in the
// texts' language. The creator's name is drawn only for a question that
// shows it.
void DrawResults(ScreenSink& sink, const QuestionRecord& question, int n, bool multiLineAllowed,
                 const DoorTexts& texts);

// The results screen of Question (number QuestionNo); waits for RETURN.
// A question without votes gets a one-line note instead.
void ShowResults();

// Loops between its prompts; returns to the main menu.
void RunResultsView();

}  // namespace door
