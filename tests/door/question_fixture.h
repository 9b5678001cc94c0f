// The one way the door's tests make a question record: its text and
// answers, asked by a named creator on a fixed day; tests set the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/poll_files.h"

namespace door {

inline QuestionRecord MakeQuestion(std::string_view text, const std::vector<std::string>& answers) {
  QuestionRecord q;
  q.QuestionText[0] = text;
  for (size_t i = 0; i < answers.size() && i < kMaxAnswers; ++i) q.Answers[i][0] = answers[i];
  q.AnswerCount = static_cast<uint8_t>(answers.size());
  q.Creator = "Hans Meier";
  q.CreationDate = "24 Dez 95";
  q.CreationDay = 24;
  q.Named = 1;
  return q;
}

// "Antwort 1" to "Antwort n".
inline std::vector<std::string> NumberedAnswers(int n) {
  std::vector<std::string> answers;
  for (int i = 1; i <= n; ++i) answers.push_back("Antwort " + std::to_string(i));
  return answers;
}

}  // namespace door
