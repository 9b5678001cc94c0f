// Packing the question file: questions marked Deleted are dropped for good,
// the others move up in their old order and take their voter files along.
// A kill at any step leaves a poll that starts and votes and still holds
// every question that was not marked.
#pragma once

#include <string>

namespace door {

struct PackResult {
  int Kept = 0;
  int Dropped = 0;
};

// Tests only: AfterStep, when set, is called after each step that changed
// something on disk (a test kills the process there, as a power cut would);
// StepsDone counts those steps.
struct PackingState {
  void (*AfterStep)(int step) = nullptr;
  int StepsDone = 0;
};

extern PackingState Packing;

void ResetPacking();

// DataDir + "PL1UTBD.$$$", the copy the new question file is built in.
std::string PackFileName();

// Packs the open data files under exclusive locks on both. The settings are
// read again first, as another node may have changed them; on return they
// hold the new QuestionCount. With nothing marked only the copy is written;
// the poll is not touched.
PackResult PackMarkedQuestions();

}  // namespace door
