// The user profile's text, parsed once into lines and edited line by line.
#include "pm_profile_text.h"

#include <algorithm>
#include <cstring>

namespace {

// Parses a profile into lines that each keep their exact text and line end beside the decoded
// names and value. Lookups compare the decoded parts, while writing the text back only joins the
// kept parts, so lines that were not edited come out byte for byte. Edits build new lines with
// text and decoded parts in step, and place them so that a fresh parse would assign them to the
// same section. The helpers before the class translate between raw bytes and the escaped or
// hexadecimal forms.
const char HEX[] = "0123456789ABCDEF";

// Characters a name may hold unescaped when read. Written names escape ';'
// as well, so that none starts like a comment.
bool Plain(unsigned char c)
{
  // The lower bound comes first: strchr would also find the terminating NUL. Bytes from 0x80 up
  // fail the upper bound, so they must be escaped.
  return c > ' ' && c <= '~' && !std::strchr("%[]=#", c);
}

std::string EscapeName(std::string_view name)
{
  std::string out;
  for (unsigned char c : name) {
    if (Plain(c) && c != ';') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool HexByte(std::string_view s, size_t at, char &byte)
{
  if (at + 1 >= s.size()) return false;
  int hi = HexDigit(s[at]), lo = HexDigit(s[at + 1]);
  if (hi < 0 || lo < 0) return false;
  byte = static_cast<char>(hi * 16 + lo);
  return true;
}

bool UnescapeName(std::string_view s, std::string &out)
{
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      char byte;
      if (!HexByte(s, i + 1, byte)) return false;
      out += byte;
      // With the loop's own increment this passes the whole escape: "%3B" yields ';' and moves on
      // three characters.
      i += 2;
    } else if (Plain(static_cast<unsigned char>(s[i]))) {
      out += s[i];
    } else {
      return false;
    }
  }
  // An empty name is refused, so "[]" is no readable header and "=00" no entry.
  return !out.empty();
}

bool DecodeValue(std::string_view s, std::string &out)
{
  out.clear();
  // Half a byte is an error, but no digits at all decode to a valid empty value.
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    char byte;
    if (!HexByte(s, i, byte)) return false;
    out += byte;
  }
  return true;
}

std::string_view Trim(std::string_view s)
{
  const char *blanks = " \t\r\v\f";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

}  // namespace

bool PmProfileText::Readable(std::string_view text)
{
  for (unsigned char c : text) {
    // NUL is tested first because strchr would match it as the end of its list. Bytes from 0x80 up
    // pass.
    if (c == 0 || c == 0x7F || (c < 0x20 && !std::strchr("\t\n\v\f\r", c))) return false;
  }
  return true;
}

PmProfileText::PmProfileText(std::string_view text)
{
  size_t crlf = text.find('\n');
  // The first line end decides what added lines use; existing lines keep their own, even in a
  // mixed file.
  if (crlf != std::string_view::npos && crlf > 0 && text[crlf - 1] == '\r') newline = "\r\n";
  bool inSection = false;  // under a header we can read
  std::string app;
  size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      // The last line, without a line end; a CR there is half of one.
      size_t stop = text.back() == '\r' ? text.size() - 1 : text.size();
      line.text = text.substr(pos, stop - pos);
      line.end = text.substr(stop);
      pos = text.size();
    } else {
      // For "A\r\n" the text is "A" and the end "\r\n", so the CR never reaches the parsing below.
      size_t stop = end > pos && text[end - 1] == '\r' ? end - 1 : end;
      line.text = text.substr(pos, stop - pos);
      line.end = text.substr(stop, end + 1 - stop);
      pos = end + 1;
    }
    // A byte order mark counts as a blank, at the start of the file or of a
    // file appended to it.
    std::string_view t = line.text;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    t = Trim(t);
    if (!t.empty() && t[0] == '[') {
      line.kind = Kind::Header;
      line.valid = t.back() == ']' && t.size() >= 2 && UnescapeName(Trim(t.substr(1, t.size() - 2)), line.app);
      if (!line.valid) line.app.clear();
      // Under an unreadable header nothing counts as an entry until the next readable one;
      // otherwise its lines would be credited to the section before it.
      inSection = line.valid;
      if (inSection) app = line.app;
    } else if (inSection && !t.empty() && t[0] != '#' && t[0] != ';') {
      size_t eq = t.find('=');
      if (eq != std::string_view::npos && UnescapeName(Trim(t.substr(0, eq)), line.key)) {
        line.kind = Kind::Entry;
        line.app = app;
        // A value that does not decode still makes an entry, so that it can be replaced or erased
        // by name.
        line.valid = DecodeValue(Trim(t.substr(eq + 1)), line.value);
        if (!line.valid) line.value.clear();
      } else {
        // A failed unescape may have left part of the name behind.
        line.key.clear();
      }
    }
    lines.push_back(std::move(line));
  }
}

std::optional<std::string> PmProfileText::Find(std::string_view app, std::string_view key) const
{
  // The first copy decides: if its value is damaged, a later good copy is not consulted.
  for (const Line &l : lines) {
    if (l.kind == Kind::Entry && l.app == app && l.key == key) {
      if (!l.valid) return std::nullopt;
      return l.value;
    }
  }
  return std::nullopt;
}

PmProfileText::Line PmProfileText::EntryLine(std::string_view key, std::string_view value, std::string end) const
{
  Line l;
  l.kind = Kind::Entry;
  l.key = key;
  l.valid = true;
  l.value = value;
  // Key "A;B" with the single byte 0x05 becomes "A%3BB=05". The application is left for the caller
  // to fill in.
  l.text = EscapeName(key) + '=';
  for (unsigned char c : value) {
    l.text += HEX[c >> 4];
    l.text += HEX[c & 15];
  }
  l.end = std::move(end);
  return l;
}

void PmProfileText::Add(size_t at, Line line)
{
  // A last line without a line end must get one first, or the new line would run on from its text.
  if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = newline;
  // A lone CR at the end of the file is completed to CR LF, whatever the file otherwise uses.
  if (at > 0 && lines[at - 1].end == "\r") lines[at - 1].end = "\r\n";
  line.end = newline;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void PmProfileText::Set(std::string_view app, std::string_view key, std::string_view value)
{
  if (app.empty() || key.empty()) return;  // no line could name them
  auto isEntry = [&](const Line &l) { return l.kind == Kind::Entry && l.app == app && l.key == key; };
  auto first = std::find_if(lines.begin(), lines.end(), isEntry);
  if (first != lines.end()) {
    // Taking over the old line end keeps a file without a final one that way.
    Line entry = EntryLine(key, value, first->end);
    entry.app = app;
    *first = std::move(entry);
    // Later copies would come back once this one is erased.
    lines.erase(std::remove_if(first + 1, lines.end(), isEntry), lines.end());
    return;
  }
  Line entry = EntryLine(key, value, newline);
  entry.app = app;
  for (size_t h = 0; h < lines.size(); ++h) {
    if (lines[h].kind != Kind::Header || !lines[h].valid || lines[h].app != app) continue;
    // After the section's last entry, before the blank lines and comments
    // that lead into the next section.
    size_t last = h;
    // Any header ends the section, even an unreadable one. With the header at 0, entries at 1 and
    // 2 and a blank at 3, the new line goes in at 3; without entries it follows the header
    // directly.
    for (size_t i = h + 1; i < lines.size() && lines[i].kind != Kind::Header; ++i) {
      if (lines[i].kind == Kind::Entry) last = i;
    }
    Add(last + 1, std::move(entry));
    return;
  }
  if (lines.empty()) {
    Line comment;
    comment.text = "# tavix user profile";
    Add(0, std::move(comment));
  }
  Line header;
  header.kind = Kind::Header;
  header.valid = true;
  header.app = app;
  header.text = '[' + EscapeName(app) + ']';
  // The header has to go in before the entry, which belongs to whichever header stands above it.
  Add(lines.size(), std::move(header));
  Add(lines.size(), std::move(entry));
}

void PmProfileText::Erase(std::string_view app, std::string_view key)
{
  // Every copy goes, since a remaining one would be found next. The header stays, even over an
  // empty section.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const Line &l) { return l.kind == Kind::Entry && l.app == app && l.key == key; }),
              lines.end());
}

void PmProfileText::EraseApp(std::string_view app)
{
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const Line &l) {
                               // Unreadable headers carry an empty application name, so the check
                               // on valid keeps them when the name passed is empty. Headers and
                               // entries must go together: entries left behind would fall to the
                               // section above when the text is parsed again.
                               return (l.kind == Kind::Entry || (l.kind == Kind::Header && l.valid)) && l.app == app;
                             }),
              lines.end());
}

std::string PmProfileText::Text() const
{
  std::string out;
  for (const Line &l : lines) {
    out += l.text;
    out += l.end;
  }
  return out;
}
