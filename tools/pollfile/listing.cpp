// The poll as text, JSON and CSV. Show lists every line the records hold;
// export gives what callers see on the results screen.
#include "tools/pollfile/listing.h"

#include "door/results.h"
#include "kit/bbs/text_format.h"
#include "tools/tool_io/cp437_text.h"
#include "tools/tool_io/json_text.h"

namespace pollfile {

namespace {

using door::AnswerSlots;
using door::ShownAnswerLines;
using door::ShownQuestionLines;
using tools::Cp437ToUtf8;
using tools::JsonString;

// The record keeps flags as bytes; any value but 0 counts as true.
std::string Bool(uint8_t flag) {
  return flag != 0 ? "true" : "false";
}

// The non-empty lines of a stored text of up to three lines (a question's
// or an answer's).
std::vector<std::string> StoredLines(const std::array<std::string, 3>& lines) {
  // Blank lines are left out wherever they stand: "A", "", "B" gives two lines. The result is
  // still CP437; Joined and JsonLines convert it.
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Converts each line to UTF-8 but adds the separator unchanged. No lines give an empty string.
std::string Joined(const std::vector<std::string>& lines, std::string_view between) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += between;
    text += Cp437ToUtf8(lines[i]);
  }
  return text;
}

// One JSON string per line, so the line structure survives; no lines give "[]".
std::string JsonLines(const std::vector<std::string>& lines) {
  std::string out = "[";
  for (size_t i = 0; i < lines.size(); ++i)
    out += (i > 0 ? ", " : "") + JsonString(Cp437ToUtf8(lines[i]));
  return out + "]";
}

// The names of the flags that are set, in this fixed order: Deleted and Named give "Deleted
// Named".
std::string Flags(const door::QuestionRecord& q) {
  std::string flags;
  for (auto [set, name] : {std::pair{q.OneVoteOnly, "OneVoteOnly"},
                           {q.Deleted, "Deleted"},
                           {q.UserAnswers, "UserAnswers"},
                           {q.Named, "Named"},
                           {q.MultiLine, "MultiLine"}}) {
    if (set != 0) flags += (flags.empty() ? "" : " ") + std::string(name);
  }
  return flags.empty() ? "none" : flags;
}

// Keeps a missing file apart from an empty one: "no voter file" against "0 voters recorded".
std::string VotersText(const VoterFile& voters) {
  if (!voters.Exists) return "no voter file";
  return std::to_string(voters.Names) + (voters.Names == 1 ? " voter" : " voters") + " recorded";
}

// Quotes only where a comma, quote or line end would break the row, and doubles inner quotes: say
// "hi" becomes "say ""hi""". Other text is returned unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string ShowText(const PollSnapshot& poll) {
  const door::SettingsRecord& s = poll.Settings;
  std::string out;
  out += "MinSecurity: " + std::to_string(s.MinSecurity) + "\n";
  out += "OneVoteAllowed: " + Bool(s.OneVoteAllowed) + "\n";
  out += "UserAnswersAllowed: " + Bool(s.UserAnswersAllowed) + "\n";
  out += "MultiLineAllowed: " + Bool(s.MultiLineAllowed) + "\n";
  out += "QuestionCount: " + std::to_string(s.QuestionCount) + "\n";
  out += "LastMessage: " + Cp437ToUtf8(s.LastMessage) + "\n";
  out += "DaysToKeep: " + std::to_string(s.DaysToKeep) + "\n";
  out += "LocalSysopName: " + Cp437ToUtf8(s.LocalSysopName) + "\n";
  // QuestionCount is never more than the records read, which keeps Records[n - 1] in range here
  // and in the functions below. Deleted questions are listed too, marked by their flag.
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    const door::QuestionRecord& q = poll.Records[n - 1];
    std::string head = "Question " + std::to_string(n) + ": ";
    std::vector<std::string> text = StoredLines(q.QuestionText);
    // Further lines are indented by the head's length: "Question 3: " has 12 characters, so they
    // start under the first line's text, and with "Question 12: " one column further right.
    out += "\n" + head + Joined(text, "\n" + std::string(head.size(), ' ')) + "\n";
    // The creator is printed even when the question is not Named; the note tells the sysop that
    // callers do not see the name.
    out += "  Creator: " + Cp437ToUtf8(q.Creator) + (q.Named ? "" : " (shown as anonymous)") + "\n";
    out += "  Date: " + Cp437ToUtf8(q.CreationDate) + "\n";
    out += "  Flags: " + Flags(q) + "\n";
    for (int a = 1; a <= AnswerSlots(q); ++a) {
      std::vector<std::string> lines = StoredLines(q.Answers[a - 1]);
      // A blank answer still gets its numbered row, so its votes stay visible and lines[0] below
      // exists.
      if (lines.empty()) lines.push_back("");
      // Padded before the conversion, while one byte is one column. In UTF-8 an umlaut takes two
      // bytes, and padding by bytes would shift the votes column.
      out += "  " + kit::NumberText(a, 2) + ". " + Cp437ToUtf8(kit::PadRightBlank(lines[0], 43)) +
             kit::NumberText(q.Votes[a - 1], 6) + "\n";
      // Six blanks match the two blanks, two-character number and ". " in front of the first line.
      for (size_t j = 1; j < lines.size(); ++j) out += "      " + Cp437ToUtf8(lines[j]) + "\n";
    }
    // TotalVotes is the record's stored total, not a sum made here, so it can differ from the
    // votes listed above it. Voters is indexed by the question number itself, Records by one less.
    out += "  Votes: " + std::to_string(q.TotalVotes) + ", " + VotersText(poll.Voters[n]) + "\n";
  }
  return out;
}

// Holds the same settings and questions as ShowText, with raw values instead of remarks: flags as
// true or false, texts as arrays of lines.
std::string ShowJson(const PollSnapshot& poll) {
  const door::SettingsRecord& s = poll.Settings;
  std::string out = "{\n  \"Settings\": {\n";
  out += "    \"MinSecurity\": " + std::to_string(s.MinSecurity) + ",\n";
  out += "    \"OneVoteAllowed\": " + Bool(s.OneVoteAllowed) + ",\n";
  out += "    \"UserAnswersAllowed\": " + Bool(s.UserAnswersAllowed) + ",\n";
  out += "    \"MultiLineAllowed\": " + Bool(s.MultiLineAllowed) + ",\n";
  out += "    \"QuestionCount\": " + std::to_string(s.QuestionCount) + ",\n";
  out += "    \"LastMessage\": " + JsonString(Cp437ToUtf8(s.LastMessage)) + ",\n";
  out += "    \"DaysToKeep\": " + std::to_string(s.DaysToKeep) + ",\n";
  out += "    \"LocalSysopName\": " + JsonString(Cp437ToUtf8(s.LocalSysopName)) + "\n";
  out += "  },\n  \"Questions\": [";
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    const door::QuestionRecord& q = poll.Records[n - 1];
    const VoterFile& voters = poll.Voters[n];
    // The comma goes before each question but the first, so none trails after the last.
    out += std::string(n > 1 ? "," : "") + "\n    {\n";
    out += "      \"Number\": " + std::to_string(n) + ",\n";
    out += "      \"Text\": " + JsonLines(StoredLines(q.QuestionText)) + ",\n";
    out += "      \"Creator\": " + JsonString(Cp437ToUtf8(q.Creator)) + ",\n";
    out += "      \"CreationDate\": " + JsonString(Cp437ToUtf8(q.CreationDate)) + ",\n";
    out += "      \"CreationDay\": " + std::to_string(q.CreationDay) + ",\n";
    out += "      \"OneVoteOnly\": " + Bool(q.OneVoteOnly) + ",\n";
    out += "      \"Deleted\": " + Bool(q.Deleted) + ",\n";
    out += "      \"UserAnswers\": " + Bool(q.UserAnswers) + ",\n";
    out += "      \"Named\": " + Bool(q.Named) + ",\n";
    out += "      \"MultiLine\": " + Bool(q.MultiLine) + ",\n";
    out += "      \"Answers\": [";
    for (int a = 1; a <= AnswerSlots(q); ++a) {
      out += std::string(a > 1 ? "," : "") + "\n        {\"Number\": " + std::to_string(a) +
             ", \"Text\": " + JsonLines(StoredLines(q.Answers[a - 1])) +
             ", \"Votes\": " + std::to_string(q.Votes[a - 1]) + "}";
    }
    out += "\n      ],\n";
    out += "      \"TotalVotes\": " + std::to_string(q.TotalVotes) + ",\n";
    // null means there is no voter file; 0 means there is one without names.
    out += "      \"Voters\": " + (voters.Exists ? std::to_string(voters.Names) : "null") + "\n";
    out += "    }";
  }
  // Without questions the bracket closes at once, as "[]".
  out += std::string(poll.QuestionCount() > 0 ? "\n  " : "") + "]\n}\n";
  return out;
}

// One row per answer slot, each ended by CRLF, the header included. A question without answer
// slots gives no row.
std::string ExportCsv(const PollSnapshot& poll, bool germanHeader) {
  std::string out = germanHeader ? "Frage,Fragetext,Antwort,Antworttext,Stimmen,Prozent\r\n"
                                 : "Question,QuestionText,Answer,AnswerText,Votes,Percent\r\n";
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    const door::QuestionRecord& q = poll.Records[n - 1];
    // Lines are joined with a blank, so a text of several lines stays one field on one row. Built
    // and quoted once, then repeated on each of the question's rows.
    std::string question =
        CsvField(Joined(ShownQuestionLines(q, poll.Settings.MultiLineAllowed), " "));
    for (int a = 1; a <= AnswerSlots(q); ++a) {
      uint16_t votes = q.Votes[a - 1];
      out += std::to_string(n) + "," + question + "," + std::to_string(a) + "," +
             CsvField(Joined(ShownAnswerLines(q, a), " ")) + "," + std::to_string(votes) + "," +
             std::to_string(door::SharePercent(votes, q.TotalVotes)) + "\r\n";
    }
  }
  return out;
}

std::string ExportJson(const PollSnapshot& poll) {
  std::string out = "[";
  // Tells across all questions whether a row has been written. The numbers n and a cannot decide
  // on the comma: if question 1 had no answer slots, the first row would belong to question 2 and
  // still must have no comma before it.
  bool first = true;
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    const door::QuestionRecord& q = poll.Records[n - 1];
    std::string question =
        JsonString(Joined(ShownQuestionLines(q, poll.Settings.MultiLineAllowed), " "));
    for (int a = 1; a <= AnswerSlots(q); ++a) {
      uint16_t votes = q.Votes[a - 1];
      out += std::string(first ? "" : ",") + "\n  {\"Question\": " + std::to_string(n) +
             ", \"QuestionText\": " + question + ", \"Answer\": " + std::to_string(a) +
             ", \"AnswerText\": " + JsonString(Joined(ShownAnswerLines(q, a), " ")) +
             ", \"Votes\": " + std::to_string(votes) +
             ", \"Percent\": " + std::to_string(door::SharePercent(votes, q.TotalVotes)) + "}";
      first = false;
    }
  }
  // Without any row the result is "[]" and a line end.
  return out + (first ? "" : "\n") + "]\n";
}

}  // namespace pollfile
