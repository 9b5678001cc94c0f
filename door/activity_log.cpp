// The activity log. Every line goes to the file in one append, lines
// written together in the same one, so they are complete there however the
// program ends afterwards and no other node's line comes between them.
#include "door/activity_log.h"

#include <string>

#include "door/date_and_time.h"
#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/texts.h"
#include "kit/terminal/services.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace door {

namespace {

std::string LogFileName() {
  return DataDirectory() + "Plebisc.log";
}

// One line of the log, ended by CR LF.
std::string Line(std::string_view text) {
  return kit::LineText(text) + "\r\n";
}

std::string TimedText(std::string_view text) {
  return "> " + TimeText() + std::string(text);
}

}  // namespace

void OpenActivityLog(std::span<const std::string> timedLines) {
  // Created by opening for appending and introduced under a lock, so two
  // nodes starting on an empty directory at once neither truncate the new
  // log nor introduce it twice.
  const DoorTexts& texts = LogTexts();
  std::string today = ShownDate(DateText(Today()), texts);
  platform::CheckIo(Session.LogFile.OpenAppend(LogFileName()));
  {
    PollLock lock(Session.LogFile, platform::LockKind::Exclusive);
    if (lock.Size() == 0) {
      platform::CheckIo(Session.LogFile.Append(
          Line(today + " / " + TimeText() + std::string(texts.LogCreated)) + Line("")));
    }
  }
  std::string lines = Line(std::string(texts.LogHeader) + today + std::string(texts.LogHeaderEnd));
  for (const std::string& text : timedLines) lines += Line(TimedText(text));
  platform::CheckIo(Session.LogFile.Append(lines));
}

void LogLine(std::string_view text) {
  if (Session.LogFile.IsOpen()) platform::CheckIo(Session.LogFile.Append(Line(text)));
}

void LogTimed(std::string_view text) {
  LogLine(TimedText(text));
}

void CloseActivityLog() {
  LogTimed(LogTexts().LogEnded);
  LogLine("");
  if (Session.LogFile.IsOpen()) platform::CheckIo(Session.LogFile.Close());
}

}  // namespace door
