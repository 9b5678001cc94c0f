// Where a door screen is drawn: the caller's and the sysop's screen, a
// display file's cells, a web page or a test's record. The screen is drawn
// once, against this interface; each sink shows it in its own way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// What the text drawn next stands for. Sinks that draw cells ignore it; a
// web page lays the results out by it.
enum class ScreenPart : uint8_t {
  Decoration,   // rules, blanks and the figures' words: no content of their own
  Heading,      // "Ergebnisse von Frage # 7"
  Question,     // the question's lines in double quotes
  Attribution,  // who asked and when
  Votes,        // an answer's count, the first thing of its row
  Share,        // its share in percent
  Bar,          // its bar, the share once more as a picture
  Answer,       // its text
};

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;

  // PC colour numbers.
  virtual void SetForeground(uint8_t colour) = 0;
  virtual void SetBackground(uint8_t colour) = 0;
  // The door's own CP437 text: "\r\n" ends a line, "\b" steps back a cell.
  virtual void Write(std::string_view text) = 0;
  // Text a caller typed (a question, an answer, a name), shown as typed:
  // each sink keeps its bytes from acting on what shows it.
  virtual void WriteTyped(std::string_view text) = 0;
  // The cursor to the column of its row.
  virtual void ToColumn(int column) = 0;
  virtual void Begin(ScreenPart part) { (void)part; }

  // The text and a line end, in one write.
  void WriteLine(std::string_view text = {}) { Write(std::string(text) + "\r\n"); }
};

// The caller's and the sysop's screen, through the kit's services.
class LiveScreen final : public ScreenSink {
 public:
  void SetForeground(uint8_t colour) override;
  void SetBackground(uint8_t colour) override;
  void Write(std::string_view text) override;
  void WriteTyped(std::string_view text) override;
  void ToColumn(int column) override;
};

}  // namespace door
