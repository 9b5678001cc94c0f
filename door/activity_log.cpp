// The activity log. Every line goes to the file in one append, so it is
// complete there however the program ends afterwards.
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

void AppendLine(platform::File& file, std::string_view text) {
  platform::CheckIo(file.Append(kit::LineText(text) + "\r\n"));
}

}  // namespace

void OpenActivityLog() {
  // Created by opening for appending and introduced under a lock, so two
  // nodes starting on an empty directory at once neither truncate the new
  // log nor introduce it twice.
  const DoorTexts& texts = LogTexts();
  std::string today = ShownDate(DateText(Today()), texts);
  platform::CheckIo(Session.LogFile.OpenAppend(LogFileName()));
  {
    PollLock lock(Session.LogFile, platform::LockKind::Exclusive);
    uint64_t size = 0;
    platform::CheckIo(Session.LogFile.Size(size));
    if (size == 0) {
      AppendLine(Session.LogFile, today + " / " + TimeText() + std::string(texts.LogCreated));
      AppendLine(Session.LogFile, "");
    }
  }
  AppendLine(Session.LogFile,
             std::string(texts.LogHeader) + today + std::string(texts.LogHeaderEnd));
}

void LogLine(std::string_view text) {
  if (Session.LogFile.IsOpen()) AppendLine(Session.LogFile, text);
}

void LogTimed(std::string_view text) {
  LogLine("> " + TimeText() + std::string(text));
}

void CloseActivityLog() {
  LogTimed(LogTexts().LogEnded);
  LogLine("");
  if (Session.LogFile.IsOpen()) platform::CheckIo(Session.LogFile.Close());
}

}  // namespace door
