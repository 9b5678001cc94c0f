// Small text, time and sound services the whole kit shares. Texts are
// CP437 byte strings; a result longer than its capacity is cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

std::string NumberText(int32_t n);
std::string FillText(char ch, int count);
std::string PadLeft(std::string_view s, int width, char fill);
std::string PadLeftBlank(std::string_view s, int width);
std::string PadRight(std::string_view s, int width, char fill);
std::string PadRightBlank(std::string_view s, int width);
std::string TodayText();  // MM-DD-YY
std::string ClockText(bool withSeconds, bool withHundredths);
std::string FormatDate(std::string_view date, int format);
std::string FlagsText(uint8_t flags);
char LastChar(std::string_view s);
bool IsBlankChar(char c);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string Trim(std::string_view s);
// Trim, then append the directory separator unless empty or ending in ":",
// "\" or "/".
std::string AddBackslash(std::string_view s);
char UpCaseChar(char c);
std::string UpCaseText(std::string_view s);
int32_t TextToNumber(std::string_view s);
std::string HexByte(uint8_t b);
uint8_t HexToByte(std::string_view s);
// Straight into the local screen at column x (0-79), row y (0-24) in the
// current local colour; the cursor does not move.
void PutScreenText(int x, int y, std::string_view text);

void KitDelay(unsigned ms);
void KitSound(unsigned hz);
void KitNoSound();

void DetectMultitasker();
void GiveUpTimeSlice();

}  // namespace kit
