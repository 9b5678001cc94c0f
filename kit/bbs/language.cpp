// The numbered texts from the open .RAL file, with the built-in English
// texts as fallback.
#include "kit/bbs/language.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "kit/bbs/door_state.h"
#include "kit/bbs/ral_file.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace kit {

// Turns a text number into the words shown to the caller. GetText takes the text from the open
// .RAL file when the number lies within RalTextCount, trims it and puts in its colour code;
// otherwise, or when the result is empty, it asks BuiltInText, which searches a sorted table of
// English texts. The language must have been selected first for the file's texts to appear; with
// RalTextCount at 0 the table alone answers.
std::string GetText(uint16_t number) {
  std::string text;
  bool failed = false;
  if (number != 0 && number <= DoorState.RalTextCount) {
    platform::File& ral = DoorState.RalFile;
    RalTextPlace place;
    RalText record;
    failed = ReadRalPlace(ral, number, DoorState.RalTextCount, place) != platform::kNoError;
    // The kit reads the last text up to the file's size plus one, and a
    // text's length as one byte.
    if (number == DoorState.RalTextCount) ++place.End;
    // The cast keeps only the low byte: places 1000 and 1021 give 20, while a span that works out
    // at 300 gives 44.
    auto length = static_cast<uint8_t>(place.End - place.Position - 1);
    // The short circuit skips this read when the place could not be read, so a bad position is not
    // used.
    failed = failed || ReadRalText(ral, place.Position, length, record) != platform::kNoError;
    if (!failed) {
      uint8_t colour = record.Colour;
      text = std::move(record.Text);
      // Looked up before the trimming below, which strips trailing \xFF characters; a text whose
      // only mark is at its end still counts as marked.
      bool marked = text.find('\xFF') != std::string::npos;
      while (!text.empty() && (text.back() == '\0' || text.back() == '\xFF')) text.pop_back();
      if (colour != 0) {
        std::string code = "`A" + std::to_string(colour) + ":";
        size_t at = 0;
        // In a marked text the colour code goes behind the first blank, leaving the first word in
        // front: with colour 14, "Y Yes" becomes "Y `A14:Yes". Unmarked, or without a blank, the
        // code comes first.
        if (marked) {
          size_t blank = text.find(' ');
          at = blank == std::string::npos ? 0 : blank + 1;
        }
        text.insert(at, code);
      }
    }
  }
  // Reached with no text for number 0, for a number above RalTextCount, and for an empty record
  // without a colour.
  if (text.empty()) text = BuiltInText(number);
  // A failed read gives an empty string even where a built-in text exists.
  if (failed) return {};
  // The colour code counts towards the 255: a 253-character text with the 5 characters of `A14:
  // loses its last 3.
  return text.substr(0, 255);
}

namespace {

// Text views a string literal, so a view handed out by BuiltInText stays valid for the whole run.
struct BuiltIn {
  uint16_t Number;
  std::string_view Text;
};

// The English texts the kit uses when no .RAL file has them, by number.
constexpr BuiltIn kBuiltInTexts[] = {
    {1, "Y Yes"},
    {2, "N No"},
    {37, "Sorry, but your access to this system has been suspended by the sysop."},
    {40, "minutes"},
    {64, "Sorry, daily time limit exceeded -- call back tomorrow."},
    {65, "WARNING -- Time remaining:"},
    {66, "* User Inactivity Timeout, Disconnecting *"},
    {67, "You are about to be disconnected for inactivity!"},
    {68, "YN= Continue? [Yes/no/=]"},
    {69, "Sysop breaking in for a chat:"},
    {71, "Sysop chat mode ended"},
    {98, "Choose a user (enter the line number): "},
    {99, "Sorry, there isn't anyone on that line"},
    {100, "doesn't wish to be disturbed."},
    {102, "Message to"},
    {104, "Aborted."},
    {105, "Processing..."},
    {106, "Message sent"},
    {117, "ON "},
    {118, "OFF"},
    {168, "Callers On-Line to"},
    {169, "Name                         Line   BaudRate   Status     Location"},
    {170, "Browsing"},
    {171, "File Xfer"},
    {172, "Messages"},
    {173, "Door"},
    {174, "Sysop Chat"},
    {175, "Quest'naire"},
    {251, "Sunday"},
    {252, "Monday"},
    {253, "Tuesday"},
    {254, "Wednesday"},
    {255, "Thursday"},
    {256, "Friday"},
    {257, "Saturday"},
    {258, "Press (Enter) to continue:"},
    {272, "There is no message text!"},
    {273, "Delete starting at line #"},
    {274, "Delete ending   at line #"},
    {275, "Enter line # to edit"},
    {276, "Maximum length exceeded!"},
    {283, "Begin your message now. Words are wrapped automaticaly."},
    {284, "Maximum of"},
    {285, "lines"},
    {286, "characters per line"},
    {287, "Functions available:"},
    {288, "lines in text"},
    {289, "D Delete"},
    {290, "E Edit line"},
    {291, "R Replace"},
    {292, "I Insert"},
    {293, "H Help"},
    {294, "C Continue"},
    {295, "L List text"},
    {296, "S Save"},
    {297, "Q Quit"},
    {298, "Select:"},
    {299, "Are you sure"},
    {301, "Saving message to disk ..."},
    {302, "Subject :"},
    {303, "Enter the name to use :"},
    {304, "Verifying user ..."},
    {305, "You can't use another user's name!"},
    {306, "You can't use that name, try another"},
    {307, "To      :"},
    {322, "From    :"},
    {332, "Private"},
    {384, "Jan"},
    {385, "Feb"},
    {386, "Mar"},
    {387, "Apr"},
    {388, "May"},
    {389, "Jun"},
    {390, "Jul"},
    {391, "Aug"},
    {392, "Sep"},
    {393, "Oct"},
    {394, "Nov"},
    {395, "Dec"},
    {477, "DD-MM-YY"},
    {478, "MM-DD-YY"},
    {479, "YY-MM-DD"},
    {480, "DD-Mmm-YY"},
    {489, "Nobody"},
    {651, "Unknown"},
    {652, "Male"},
    {653, "Female"},
};

// The binary search in BuiltInText relies on ascending numbers; an entry added out of order stops
// the build here.
static_assert(std::is_sorted(std::begin(kBuiltInTexts), std::end(kBuiltInTexts),
                             [](const BuiltIn& a, const BuiltIn& b) {
                               return a.Number < b.Number;
                             }));

}  // namespace

std::string_view BuiltInText(uint16_t number) {
  const BuiltIn* end = std::end(kBuiltInTexts);
  const BuiltIn* found =
      std::lower_bound(std::begin(kBuiltInTexts), end, number,
                       [](const BuiltIn& b, uint16_t n) { return b.Number < n; });
  // The search stops at the first number not below the one asked for, so 3 lands on 37 and must be
  // rejected; past 653 it gives the end, which must not be dereferenced.
  return found != end && found->Number == number ? found->Text : std::string_view{};
}

}  // namespace kit
