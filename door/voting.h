// Voting: the main menu's " Stimme abgeben ", the forced run of "/FORCE"
// that asks every open question, and the question and answer prompts that
// question creation shares.
#pragma once

#include <string>

namespace door {

// Loops between its prompts; returns to the main menu.
void RunVoting();
// Asks every open question in turn; ends the program.
[[noreturn]] void RunForcedVoting();

// The question prompt "Welche ?": sets QuestionNo, or returns false when the
// caller goes back to the main menu.
bool SelectQuestion();
// Question and its numbered answers.
void ShowQuestion();
// The answer prompt "Ihre Wahl?": sets InputText and AnswerChoice.
void PromptAnswer();
// Entry of answer NewAnswerNo into Question, one to three lines.
void EnterAnswerText();
// The own answer typed into the next free slot of Question; false, with
// "Antwort verworfen !", when its first line was left empty.
bool EnterOwnAnswer();
// That own answer stored on QuestionNo and the caller recorded as its voter,
// under the voter file's lock when the caller may vote once. False, with the
// refusal or "Antwort verworfen !", when the caller has voted meanwhile or
// the question has filled up; AnswerChoice is kept.
bool StoreOwnAnswer(bool oneVoteOnly);
// Records the vote (or the own answer) of AnswerChoice on QuestionNo and
// resets AnswerChoice to 0; keeps it when the vote was refused.
void CastVote();

// The line editor right at the cursor, for at most maxLength characters.
std::string EditAtCursor(int maxLength);
// 80 "─" in red, then a line break in light grey.
void WriteRedRule();

// The question's date in yellow; light grey again after it.
void WriteCreationDate();

// Whether the question in Question takes an own answer (offered as 99).
bool OwnAnswerOffered();

// A stored vote: "Danke fuer Ihre Stimme !", the offer to see the results,
// and AnswerChoice back to 0.
void FinishVote();

// The question prompt, asked again for a negative number: the number
// chosen, or 0 when the caller goes back to the main menu.
int PromptQuestionNo();
// Question QuestionNo read afresh, shown, and its answer prompt where an
// answer is due: false, after "Auf die Frage muss geantwortet werden", when
// the entry was 0 or no number.
bool PromptDueAnswer();

}  // namespace door
