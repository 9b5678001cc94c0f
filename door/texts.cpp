// Which table speaks, and the dates and settings that depend on it.
#include "door/texts.h"

#include "door/door_session.h"
#include "kit/terminal/services.h"

namespace door {

// Picks the text table for the screen or the logs from the language held in Session, and turns
// setting texts and language names into enum values. Whatever is not recognised falls back to
// German.
const DoorTexts& TextsOf(Language language) {
  return language == Language::English ? kEnglishTexts : kGermanTexts;
}

const DoorTexts& Texts() {
  return TextsOf(Session.ScreenLanguage);
}

const DoorTexts& LogTexts() {
  return TextsOf(Session.LogLanguage);
}

std::string ShownDate(std::string_view stored, const DoorTexts& texts) {
  std::string shown(stored);
  // "24 Dez 95" has 9 characters with blanks at 2 and 6, so the month is the three characters from
  // 3. Its index in the German table picks the name in the other one.
  if (stored.size() != 9 || stored[2] != ' ' || stored[6] != ' ') return shown;
  const auto& stock = kGermanTexts.MonthNames;
  for (size_t i = 0; i < stock.size(); ++i) {
    if (stored.substr(3, 3) == stock[i]) return shown.replace(3, 3, texts.MonthNames[i]);
  }
  return shown;
}

std::string UpperCopy(std::string_view text) {
  return kit::UpCaseAsciiText(text.substr(0, 80));
}

LanguageSetting LanguageSettingFromText(std::string_view value) {
  std::string upper = kit::UpCaseAsciiText(value);
  if (upper == "EN") return LanguageSetting::English;
  if (upper == "CALLER") return LanguageSetting::Caller;
  return LanguageSetting::German;
}

Language LanguageOfName(std::string_view name) {
  std::string upper = kit::UpCaseAsciiText(name);
  size_t start = upper.find_first_not_of(' ');
  if (start == std::string::npos) return Language::German;
  size_t end = upper.find_first_of(" ()-_/,.", start);
  // "English (US)" gives ENGLISH, from 0 to the blank at 7. Without a separator end is npos, and
  // substr stops at the end of the text.
  std::string_view word = std::string_view(upper).substr(start, end - start);
  for (std::string_view english :
       {"ENGLISH", "ENGLISCH", "EN", "ENG", "US", "UK", "AMERICAN", "BRITISH"}) {
    if (word == english) return Language::English;
  }
  return Language::German;
}

}  // namespace door
