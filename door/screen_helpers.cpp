// The door's screen and input helpers, on top of the kit's services.
#include "door/screen_helpers.h"

#include <algorithm>

#include "door/poll_files.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// Runs the door's dialogues key by key and draws the page frames around them. RunMenuBar, AskYesNo
// and EditLine each loop on kit::GetKey until an ending key arrives, and all three read a second
// time after a 0, which announces an extended key. They share Session: FillYesNoBar builds its bar
// there, AskYesNo and PulseText leave the last key there, and EditLine takes its key codes and
// preview flags from it, so RunDoor sets those codes before a prompt appears.
uint8_t UpperAscii(uint8_t key) {
  return static_cast<uint8_t>(kit::UpCaseAscii(static_cast<char>(key)));
}

// --- Selector bar -------------------------------------------------------

void DrawItem(const MenuBarRecord& bar, int item, uint8_t background) {
  SetColours(background, kWhite);
  kit::MoveCursor(bar.ItemX[item - 1], bar.ItemY[item - 1]);
  kit::Write(bar.Items[item - 1]);
}

void DrawNormal(const MenuBarRecord& bar, int item) {
  DrawItem(bar, item, kBlack);
}

// Writing leaves the cursor behind the text, so it is put back on the item's first cell.
void Highlight(const MenuBarRecord& bar, int item) {
  DrawItem(bar, item, kBlue);
  kit::MoveCursor(bar.ItemX[item - 1], bar.ItemY[item - 1]);
}

// Only takes the highlight off the old item; the caller has to call Highlight afterwards, as
// RunMenuBar does.
void MoveTo(const MenuBarRecord& bar, int& current, int item) {
  if (item == current) return;
  DrawNormal(bar, current);
  current = item;
}

// Only the item's side is upper-cased here, so key must arrive in upper case. An empty item
// matches nothing.
bool Matches(const MenuBarRecord& bar, int item, uint8_t key) {
  const std::string& text = bar.Items[item - 1];
  return !text.empty() && UpperAscii(static_cast<uint8_t>(text[0])) == key;
}

// Searches the items after the current one, wrapping to item 1 once.
bool HotkeySearch(const MenuBarRecord& bar, int& current, uint8_t key) {
  int count = bar.ItemCount;
  // From the last item, item 1 is next in turn. Without this test the restart below would look at
  // items 2 onwards first and prefer a later item with the same key.
  if (current == count && Matches(bar, 1, key)) {
    DrawNormal(bar, current);
    current = 1;
    Highlight(bar, current);
    return true;
  }
  // Starting behind the current item lets a repeated key step through items that share it: with 2
  // and 4 matching, 2 leads to 4.
  for (int item = current + 1; item <= count; ++item) {
    if (Matches(bar, item, key)) {
      DrawNormal(bar, current);
      current = item;
      Highlight(bar, current);
      return true;
    }
  }
  // Ends the recursion: a search that started on item 1 has now seen the whole bar.
  if (current == 1) return Matches(bar, 1, key);
  // Starts over from item 1, at most once. A key that matches nothing therefore leaves the bar on
  // item 1 and returns false.
  DrawNormal(bar, current);
  current = 1;
  bool found = HotkeySearch(bar, current, key);
  Highlight(bar, current);
  return found;
}

void MoveByScanCode(const MenuBarRecord& bar, int& current, uint8_t scan) {
  int count = bar.ItemCount;
  switch (scan) {
    case kScanUp:
    case kScanLeft:
      MoveTo(bar, current, current == 1 ? count : current - 1);
      break;
    case kScanDown:
    case kScanRight:
      MoveTo(bar, current, current == count ? 1 : current + 1);
      break;
    case kScanHome:
      MoveTo(bar, current, 1);
      break;
    case kScanEnd:
      MoveTo(bar, current, count);
      break;
    default:
      break;
  }
}

// --- Line editor ----------------------------------------------------------

bool IsUmlaut(uint8_t key) {
  // These CP437 codes lie above 126, outside the range that EditLine takes as plain text.
  switch (key) {
    case 132:  // ä
    case 148:  // ö
    case 129:  // ü
    case 142:  // Ä
    case 153:  // Ö
    case 154:  // Ü
    case 225:  // ß
      return true;
    default:
      return false;
  }
}

void BlankField(int column, int row, int maxLength) {
  kit::MoveCursor(column, row);
  kit::Write(std::string(static_cast<size_t>(maxLength), ' '));
  kit::MoveCursor(column, row);
}

void RubOut(std::string& entry) {
  // The entry must not be empty, since pop_back on an empty string is undefined; EditLine checks
  // first.
  entry.pop_back();
  kit::Write("\b \b");
}

// The echo shows the key as typed: a typed backtick starts no code.
void AppendShown(std::string& entry, char c) {
  entry += c;
  kit::WriteCallerText(std::string_view(&c, 1));
}

// Keys the editor refuses beep once for each burst: a paste past the
// field's end costs one beep, and what was typed ahead of it goes at once.
struct Refusal {
  bool InBurst = false;
  void Refuse() {
    if (!InBurst) Beep();
    InBurst = true;
  }
  // Called before each key is read: a burst ends when no key is waiting.
  void NextKey() {
    // Tested before the key is read. Ten keys pasted into a two-character field cost one beep for
    // the eight refused, as long as the next key is already waiting each time.
    if (InBurst && !kit::KeyWaiting()) InBurst = false;
  }
};

void AppendTab(std::string& entry, int maxLength, Refusal& refusal) {
  // Fills with blanks to the next multiple of 5, one to five of them: 12 characters become 15. The
  // limit leaves room for the full five, so a field of 35 refuses a tab from 30 characters on, and
  // a field of 5 or less refuses every tab.
  if (static_cast<int>(entry.size()) >= maxLength - 5) {
    refusal.Refuse();
    return;
  }
  do {
    AppendShown(entry, ' ');
  } while (entry.size() % 5 != 0);
}

}  // namespace

void HideCursor() {
  kit::HideLocalCursor();
}

void ShowCursor() {
  kit::ShowLocalCursor();
}

void SetColours(uint8_t background, uint8_t foreground) {
  kit::SetForeground(foreground);
  kit::SetBackground(background);
}

void Beep() {
  kit::KitSound(1500);
  kit::KitDelay(20);
  kit::KitNoSound();
}

void DrawTitleRows(ScreenSink& sink, bool colour, const DoorTexts& texts) {
  // 80 characters fill the row and the cursor wraps, so the lines need no line end of their own
  // and the banner lands on row 2.
  const std::string line(80, kLineChar);
  if (colour) sink.SetForeground(kBlue);
  sink.Write(line);
  if (colour) sink.SetForeground(kLightGreen);
  sink.WriteLine(texts.TitleBanner);
  if (colour) sink.SetForeground(kBlue);
  sink.Write(line);
  sink.SetForeground(kLightGrey);
}

void DrawTitleBar(bool colour) {
  kit::SetBackground(kBlack);
  kit::ClearScreen();
  LiveScreen screen;
  DrawTitleRows(screen, colour, Texts());
}

void DrawSystemLine() {
  kit::MoveCursor(1, 4);
  // Blanks rows 4 to 7 up to column 75. The text then goes on row 5, and its two line ends leave
  // the cursor on row 7.
  for (int i = 0; i < 4; ++i) kit::WriteLine(std::string(75, ' '));
  kit::MoveCursor(1, 5);
  kit::SetForeground(kLightGrey);
  kit::Write(std::string(Texts().RunningOn) + kit::BbsName());
  kit::WriteLine();
  kit::WriteLine();
}

void NewPage() {
  SetColours(kBlack, kLightGrey);
  DrawTitleBar(true);
  kit::MoveCursor(1, 4);
}

void NoticePage() {
  kit::ClearScreen();
  HideCursor();
  DrawTitleBar(true);
  Beep();
}

void BackToMenu() {
  SetColours(kBlack, kLightGrey);
}

uint8_t RunMenuBar(const MenuBarRecord& bar, uint8_t& choice) {
  int current = choice == 0 || choice > bar.ItemCount ? 1 : choice;
  for (int item = 1; item <= bar.ItemCount; ++item) DrawNormal(bar, item);
  Highlight(bar, current);
  while (true) {
    uint8_t key = kit::GetKey();
    // The second read fetches the scan code. Left unread, the code for Up, 72, would come next as
    // the letter H.
    if (key == 0) {
      MoveByScanCode(bar, current, kit::GetKey());
      Highlight(bar, current);
      continue;
    }
    if (key == kKeyEscape) {
      choice = 0;
      ShowCursor();
      return choice;
    }
    if (key == kKeyEnterCode) break;
    if (HotkeySearch(bar, current, UpperAscii(key)) && bar.HotkeyEnds) break;
  }
  choice = static_cast<uint8_t>(current);
  return choice;
}

MenuBarRecord& FillYesNoBar(int column, int row) {
  const YesNoText& yesNo = Texts().YesNo;
  MenuBarRecord& bar = Session.MenuBar;
  // Clears what an earlier bar left in the shared record. The returned reference is that record,
  // so the next fill changes it for whoever still holds it.
  bar = MenuBarRecord{};
  bar.Items[0] = yesNo.YesItem;
  bar.Items[1] = yesNo.NoItem;
  bar.ItemX[0] = static_cast<uint8_t>(column);
  bar.ItemX[1] = static_cast<uint8_t>(column + yesNo.NoOffset);
  bar.ItemY[0] = bar.ItemY[1] = static_cast<uint8_t>(row);
  bar.ItemCount = 2;
  bar.HotkeyEnds = true;
  return bar;
}

void PulseText(std::string_view text, int x, int y, bool endProgram, bool wait) {
  for (uint8_t colour : {kDarkGrey, kLightGrey, kWhite}) {
    kit::MoveCursor(x, y);
    kit::SetForeground(colour);
    if (wait) {
      kit::Write(text);
    } else {
      kit::WriteLine(text);
    }
    kit::KitDelay(100);
  }
  if (wait) {
    Session.LastKey = static_cast<char>(kit::WaitForKeyFrom("\r"));
  }
  // Comes after the wait, so a final message can be confirmed first. The local cursor is shown
  // again because earlier screens may have hidden it.
  if (endProgram) {
    ShowCursor();
    kit::EraseUserDoes();
    kit::EndProgram(0);
  }
  // On return the local cursor is off and the foreground still white; the caller resets what it
  // needs.
  HideCursor();
}

void FadeOutAndEnd(std::string_view text, int x, int y) {
  for (uint8_t colour : {kWhite, kLightGrey, kDarkGrey, kBlack}) {
    kit::MoveCursor(x, y);
    kit::SetForeground(colour);
    kit::WriteLine(text);
    kit::KitDelay(90);
  }
  kit::WriteLine();
  kit::WriteLine();
  ShowCursor();
  kit::EraseUserDoes();
  kit::EndProgram(0);
}

bool AskYesNo(bool defaultYes) {
  const YesNoText& yesNo = Texts().YesNo;
  char defaultLetter = defaultYes ? yesNo.YesKey : yesNo.NoKey;
  // The backspace puts the cursor on the letter, so the answer's word overwrites it.
  kit::Write(std::string{defaultLetter, '\b'});
  while (true) {
    uint8_t key = kit::GetKey();
    if (key == 0) {
      kit::GetKey();  // an extended key is no answer; drop its scan code
      continue;
    }
    key = UpperAscii(key);
    // Enter becomes the default's letter before the test, so LastKey holds a yes or no key at the
    // end, not a carriage return.
    if (key == static_cast<uint8_t>(Session.KeyEnter)) key = static_cast<uint8_t>(defaultLetter);
    Session.LastKey = static_cast<char>(key);
    if (key == yesNo.YesKey || key == yesNo.NoKey) break;
  }
  bool yes = Session.LastKey == yesNo.YesKey;
  kit::WriteLine(yes ? yesNo.YesWord : yesNo.NoWord);
  return yes;
}

std::string EditAtCursor(int maxLength) {
  return EditLine(kit::WhereColumn(), kit::WhereRow(), maxLength);
}

std::string EditLine(int column, int row, int maxLength) {
  ShowCursor();
  std::string entry;
  SetColours(kBlue, kWhite);
  BlankField(column, row, maxLength);
  // The old text is only a preview and never enters entry: the first key wipes it, and Enter alone
  // returns an empty string.
  if (Session.EditShowQuestion) kit::WriteCallerText(Question.QuestionText[0]);
  if (Session.EditShowCreator) kit::WriteCallerText(Question.Creator);
  kit::MoveCursor(column, row);
  Refusal refusal;
  while (true) {
    refusal.NextKey();
    uint8_t key = kit::GetKey();
    if (Session.EditShowQuestion || Session.EditShowCreator) {
      BlankField(column, row, maxLength);
      Session.EditShowQuestion = false;
      Session.EditShowCreator = false;
    }
    char c = static_cast<char>(key);
    if (c == Session.KeyEnter) {
      kit::SetBackground(kBlack);
      kit::WriteLine();
      break;
    }
    // Editing keys are tested before plain text: the kill-line key RunDoor sets, '|', is code 124
    // and would otherwise be entered as a character.
    if (c == Session.KeyBackspace || c == Session.KeyDelete) {
      if (entry.empty()) {
        refusal.Refuse();
      } else {
        RubOut(entry);
      }
    } else if (c == Session.KeyKillLine) {
      while (!entry.empty()) RubOut(entry);
    } else if (c == Session.KeyTab) {
      AppendTab(entry, maxLength, refusal);
    } else if ((key >= 32 && key <= 126) || IsUmlaut(key)) {
      if (static_cast<int>(entry.size()) < maxLength) {
        AppendShown(entry, c);
      } else {
        refusal.Refuse();
      }
    } else {
      refusal.Refuse();
      // An extended key is refused as a whole: its scan code is no text.
      if (key == 0) kit::GetKey();
    }
  }
  SetColours(kBlack, kLightGrey);
  HideCursor();
  return entry;
}

}  // namespace door
