// The avatar stage of the output pipeline: AVATAR/0+ codes in the door's
// text are collected, carried out on the local screen and sent to the
// caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/terminal/avatar_parser.h"

namespace kit {

// The write statement of the pipeline the stage is part of.
using PipelineWrite = void (*)(std::string_view text);

// One byte of an output chunk; returns what goes on down the pipeline (the
// byte itself, nothing while a sequence is held, or two bytes of a ^V that
// was no command). The copies of a ^V ^Y pattern are written with `write`,
// through the whole pipeline.
std::string AvatarStage(uint8_t b, PipelineWrite write);

// No sequence is being collected.
bool AvatarIdle();

// The sequence being collected, spanning writes, and whether a ^V ^Y
// pattern's copies are being written out; written only here.
struct AvatarStageState {
  std::string Pending;
  bool Repeating = false;
};
extern AvatarStageState AvatarState;

}  // namespace kit
