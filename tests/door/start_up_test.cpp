// Start-up's screens in a call: the message the last caller left.
#include "door/start_up.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "kit/terminal/caller_line.h"

namespace door {
namespace {

class StartUpCallTest : public kit::CallerLine {
 protected:
  void SetUp() override {
    kit::CallerLine::SetUp();
    ResetDoorSession();
    Settings = SettingsRecord{};
  }
};

TEST_F(StartUpCallTest, TheLastMessageIsShownAsTheCallerTypedIt) {
  // Text codes in a message would clear or recolour the next caller's
  // screen; the message is shown as typed instead.
  Settings.LastMessage = "`F12:rot`C: ``x";
  CallerTypes("\r");
  ShowLastMessage();
  EXPECT_EQ(Row(12), "Der letzte Waehler sagte: \"`F12:rot`C: ``x\"");
  EXPECT_EQ(CellAt(28, 12).Attr, 0x1F);
  EXPECT_NE(Received().find("\"`F12:rot`C: ``x\""), std::string::npos);
  EXPECT_EQ(Session.LastKey, '\r');  // it waited for the caller's Enter
}

}  // namespace
}  // namespace door
