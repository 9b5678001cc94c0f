// What "pollfile show" and "pollfile export" print: the settings and every
// question for the sysop, and one row per answer for spreadsheets and web
// pages. Texts are UTF-8.
#pragma once

#include <string>

#include "tools/pollfile/poll_snapshot.h"

namespace pollfile {

std::string ShowText(const PollSnapshot& poll);
std::string ShowJson(const PollSnapshot& poll);

// Columns: question number, question text, answer number, answer text,
// votes and the share in percent as the results screen computes it.
std::string ExportCsv(const PollSnapshot& poll);
std::string ExportJson(const PollSnapshot& poll);

// The lines of a question and of its answers that the results screen
// shows: further question lines only where the settings allow them,
// further answer lines only on a multi-line question.
std::vector<std::string> ShownQuestionLines(const door::QuestionRecord& question,
                                            const door::SettingsRecord& settings);
std::vector<std::string> ShownAnswerLines(const door::QuestionRecord& question, int answer);

// How many answers a record's count stands for, at most 15.
int AnswerSlots(const door::QuestionRecord& question);

}  // namespace pollfile
