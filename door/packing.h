// Packing the question file: questions marked Deleted are dropped for good,
// the others move up in their old order and take their voter files along,
// all or nothing.
#pragma once

#include <string>

namespace door {

struct PackResult {
  int Kept = 0;
  int Dropped = 0;
};

// DataDir + "PL1UTBD.$$$", the copy the new question file is built in.
std::string PackFileName();

// Packs the open data files under exclusive locks on both. The settings are
// read again first, as another node may have changed them; on return they
// hold the new QuestionCount. With nothing marked only the copy is written;
// the poll is not touched.
PackResult PackMarkedQuestions();

}  // namespace door
