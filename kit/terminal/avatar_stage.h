// The avatar stage of the output pipeline: AVATAR/0+ codes in the door's
// text are collected, executed on the local screen and sent to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

enum class AvatarParse { Incomplete, Complete, NotACommand };

// Whether the bytes collected so far (starting with FF, ^V or ^Y) make a
// whole AVATAR sequence.
AvatarParse ParseAvatar(std::string_view pending);

// The write statement of the pipeline the stage is part of.
using PipelineWrite = void (*)(std::string_view text);

// One byte of an output chunk; returns what goes on down the pipeline (the
// byte itself, nothing while a sequence is held, or two bytes of a ^V that
// was no command). The copies of a ^V ^Y pattern are written with `write`,
// through the whole pipeline.
std::string AvatarStage(uint8_t b, PipelineWrite write);

// No sequence is being collected.
bool AvatarIdle();
// A byte that starts an AVATAR sequence.
bool StartsAvatarCode(uint8_t b);

}  // namespace kit
