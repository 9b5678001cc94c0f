// The line editor in a call: what the caller types comes back as typed.
#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/screen_helpers.h"
#include "kit/terminal/caller_line.h"

namespace door {
namespace {

class LineEditorCallTest : public kit::CallerLine {
 protected:
  void SetUp() override {
    kit::CallerLine::SetUp();
    ResetDoorSession();
  }
};

TEST_F(LineEditorCallTest, TypedBackticksAreEchoedAsTyped) {
  CallerTypes("`C:ab`E:\r");
  EXPECT_EQ(EditLine(2, 20, 20), "`C:ab`E:");
  EXPECT_EQ(Row(20), " `C:ab`E:");
  EXPECT_NE(Received().find("`C:ab`E:"), std::string::npos);
}

}  // namespace
}  // namespace door
