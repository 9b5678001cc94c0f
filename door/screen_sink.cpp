// The live screen: what the door draws goes to the kit's services, and so
// to the caller and the sysop's screen alike.
#include "door/screen_sink.h"

#include "kit/terminal/services.h"

namespace door {

void LiveScreen::SetForeground(uint8_t colour) {
  kit::SetForeground(colour);
}

void LiveScreen::SetBackground(uint8_t colour) {
  kit::SetBackground(colour);
}

void LiveScreen::Write(std::string_view text) {
  kit::Write(text);
}

void LiveScreen::WriteTyped(std::string_view text) {
  kit::WriteCallerText(text);
}

void LiveScreen::ToColumn(int column) {
  kit::MoveCursor(column, kit::WhereRow());
}

}  // namespace door
