// The line editor in a call: what the caller types comes back as typed.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "door/door_session.h"
#include "door/screen_helpers.h"
#include "kit/terminal/caller_line.h"
#include "platform/speaker.h"

namespace door {
namespace {

class LineEditorCallTest : public kit::CallerLine {
 protected:
  // The line is set up first and the door's session is reset on top of it.
  void SetUp() override {
    kit::CallerLine::SetUp();
    ResetDoorSession();
  }
};

TEST_F(LineEditorCallTest, TypedBackticksAreEchoedAsTyped) {
  // The eight characters include backtick sequences, which must stay plain text in the returned
  // entry, on the local screen and in what the caller receives. The field starts at column 2,
  // hence the leading blank in the row.
  CallerTypes("`C:ab`E:\r");
  EXPECT_EQ(EditLine(2, 20, 20), "`C:ab`E:");
  EXPECT_EQ(Row(20), " `C:ab`E:");
  EXPECT_NE(Received().find("`C:ab`E:"), std::string::npos);
}

TEST_F(LineEditorCallTest, ACallersPastePastAFullFieldBeepsOnceAndGoesAtOnce) {
  std::string paste(100 * 1024, 'p');
  // A second thread types, so the editor can read while the paste is still arriving. It refers to
  // the local paste string and so must be joined before the test ends.
  std::thread caller([&] { CallerTypes(paste + "\r"); });
  int64_t start = platform::NowMs();
  EXPECT_EQ(EditLine(2, 20, 20), std::string(20, 'p'));
  caller.join();
  EXPECT_EQ(platform::Speaker.Tones, 1u);
  EXPECT_LT(platform::NowMs() - start, 100);
}

}  // namespace
}  // namespace door
