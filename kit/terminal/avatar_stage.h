// The avatar stage of the output pipeline: AVATAR/0+ codes in the door's
// text are collected, carried out on the local screen and sent to the
// caller.
#pragma once

#include <cstdint>
#include <string>

#include "kit/terminal/avatar_parser.h"

namespace kit {

// One byte of an output chunk; returns what goes on down the pipeline (the
// byte itself, nothing while a sequence is held, or two bytes of a ^V that
// was no command).
std::string AvatarStage(uint8_t b);

// No sequence is being collected.
bool AvatarIdle();

}  // namespace kit
