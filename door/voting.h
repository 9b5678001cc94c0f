// Voting: the main menu's " Stimme abgeben ", the forced run of "/FORCE"
// that asks every open question, and the question and answer prompts that
// question creation shares.
#pragma once

#include <string>

#include "door/poll_files.h"

namespace door {

// Loops between its prompts; returns to the main menu.
void RunVoting();
// Asks every open question in turn; ends the program.
[[noreturn]] void RunForcedVoting();

// Question and its numbered answers.
void ShowQuestion();
// The answer prompt "Ihre Wahl?": sets InputText and AnswerChoice.
void PromptAnswer();
// Entry of answer NewAnswerNo into Question, one to three lines.
void EnterAnswerText();
// Records the vote (or the own answer) of AnswerChoice on QuestionNo and
// resets AnswerChoice to 0; keeps it when the vote was refused. A question
// packed away or changed since it was shown gets a notice instead, and
// AnswerChoice 0 leads back to the question prompt.
void CastVote();

// 80 "─" in red, then a line break in light grey.
void WriteRedRule();

// The question's date in yellow; light grey again after it.
void WriteCreationDate();

// Whether the question in Question takes an own answer (offered as 99).
bool OwnAnswerOffered();

// Question QuestionNo read afresh, shown and asked until an answer is
// stored (the forced run and the creator's vote, where leaving is no
// choice; "Auf die Frage muss geantwortet werden" for 0). Ends early when
// the voter file names the caller already or the question is gone.
VoteOutcome VoteOnDueQuestion(Voter voter);

}  // namespace door
