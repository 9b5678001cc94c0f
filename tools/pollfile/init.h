// "pollfile init": a new, empty poll made from the command line with the
// six settings configuration mode asks for, for set-up scripts.
#pragma once

#include <span>
#include <string>

#include "door/poll_files.h"
#include "tools/tool_io/assignments.h"

namespace pollfile {

// The settings from Setting=value changes to an all-zero record, by the
// settings record's field names: MinSecurity, DaysToKeep (numbers),
// OneVoteAllowed, UserAnswersAllowed, MultiLineAllowed (true or false)
// and LocalSysopName (UTF-8). False with a one-line error for any other
// name or a bad value.
[[nodiscard]] bool ParseSettings(std::span<const tools::Assignment> changes,
                                 door::SettingsRecord& settings, std::string& error);

// Makes the poll in the data directory in use: the settings, an empty
// question file and no voter files. An existing poll (either record file,
// or a change's journal) is refused unless replace is set; it is then
// replaced under the door's exclusive locks, so that no node is half-way
// through a change meanwhile.
[[nodiscard]] bool InitPoll(const door::SettingsRecord& settings, bool replace, std::string& error);

}  // namespace pollfile
