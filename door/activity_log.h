// The door's own activity log "Plebisc.log" in the data directory: who
// started the door, questions created, votes, own answers, the message left
// and the end of the session. Each line is in the file once written.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace door {

// Creates the log (with its first line) when it is missing, opens it for
// appending and writes the session's header line, followed in the same
// append by timedLines as LogTimed writes them.
void OpenActivityLog(std::span<const std::string> timedLines = {});
// One line as given, ended by CR LF; nothing while the log is not open
// (the forced voting and the browser write no log).
void LogLine(std::string_view text);
// "> " + the time + text; text begins with its own blank.
void LogTimed(std::string_view text);
// The closing lines, then the log is closed.
void CloseActivityLog();

}  // namespace door
