// The text of the user profile, line by line: the entries it understands,
// and every other line (comments, other programs' lines, lines it cannot
// read) kept exactly as it stands, in its place.
//
//   # tavix user profile
//   [TAVIX]
//   Options=05000000
//
// Names escape every byte outside '!'..'~' and the characters "%[]=#;" as
// %XX; values are hexadecimal, two digits a byte. Read leniently: CR LF line
// ends, no final line end, blanks around names, "=" and values, indented
// comments ("#" or ";"), lower-case digits, byte order marks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PmProfileText {
public:
  // False for text that is no profile at all: a NUL byte or another control
  // character that no text file holds.
  static bool Readable(std::string_view text);

  PmProfileText() = default;
  explicit PmProfileText(std::string_view text);

  // The value of the entry; none when it is missing or not hexadecimal.
  std::optional<std::string> Find(std::string_view app, std::string_view key) const;
  // Replaces the entry's line in place, else adds one to the application's
  // section, else adds the section at the end. Empty names are not stored.
  void Set(std::string_view app, std::string_view key, std::string_view value);
  // Removes the entry's lines; other lines stay.
  void Erase(std::string_view app, std::string_view key);
  // Removes the application's section headers and entries; other lines stay.
  void EraseApp(std::string_view app);

  std::string Text() const;

  enum class Kind { Other, Header, Entry };
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n" or "\r\n"; for a last line without one "\r" or empty
    Kind kind = Kind::Other;
    std::string app;    // Header, Entry: the application
    std::string key;    // Entry
    bool valid = false;  // Entry: the value is hexadecimal
    std::string value;   // Entry, when valid
  };
  const std::vector<Line> &Lines() const { return lines; }

private:
  void Add(size_t at, Line line);
  Line EntryLine(std::string_view key, std::string_view value, std::string end) const;
  std::vector<Line> lines;
  std::string newline = "\n";  // the line end the file uses
};
