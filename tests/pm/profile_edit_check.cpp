/*
 * Applies one edit to a parsed profile, writes the result out and parses that output again, then
 * compares the lines before the edit, the edited object's own lines and the lines read back.
 * CheckProfileEdit returns at the first difference, with a message built by the two Show
 * functions. Own decides which lines the edit may touch; the rest must match through SameLine,
 * apart from a few allowed differences at the end of the file. ProfileEditFromBytes supplies edits
 * by mapping raw bytes to a kind, names from two fixed tables and a short value.
 */
#include "profile_edit_check.h"

#include <algorithm>
#include <vector>

#include "pm_profile_text.h"

namespace {

using Line = PmProfileText::Line;
using Kind = PmProfileText::Kind;

// The lines the edit may change, add or remove.
bool Own(const Line &l, const ProfileEdit &e)
{
  // An invalid header is not owned even when its app matches, so EraseApp has to leave it
  // standing. Set and Erase own no header at all, which is why a header added by Set is excused
  // separately further down.
  if (e.kind == ProfileEdit::EraseApp) return l.app == e.app && (l.kind == Kind::Entry || (l.kind == Kind::Header && l.valid));
  if (l.kind == Kind::Entry) return l.app == e.app && l.key == e.key;
  return false;
}

bool SameLine(const Line &a, const Line &b)
{
  return a.text == b.text && a.end == b.end && a.kind == b.kind && a.app == b.app && a.key == b.key &&
         a.valid == b.valid && a.value == b.value;
}

std::string Show(std::string_view s)
{
  static const char HEX[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= ' ' && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out + "\"";
}

std::string Show(const Line &l)
{
  // Indexed by the value of Kind, so the names must stand in the order of its enumerators.
  const char *kinds[] = {"other", "header", "entry"};
  return std::string(kinds[static_cast<int>(l.kind)]) + " " + Show(l.text) + Show(l.end) + " app " + Show(l.app) +
         " key " + Show(l.key) + (l.valid ? " valid " : " invalid ") + Show(l.value);
}

}  // namespace

std::string CheckProfileEdit(std::string_view text, const ProfileEdit &edit)
{
  PmProfileText before(text);
  if (before.Text() != text) return "parsing " + Show(text) + " gives back " + Show(before.Text());
  PmProfileText after = before;
  switch (edit.kind) {
  case ProfileEdit::Set: after.Set(edit.app, edit.key, edit.value); break;
  case ProfileEdit::Erase: after.Erase(edit.app, edit.key); break;
  case ProfileEdit::EraseApp: after.EraseApp(edit.app); break;
  }
  std::string out = after.Text();
  PmProfileText again(out);
  std::string what = Show(text) + " edited to " + Show(out) + ": ";

  // What the editor believes it wrote is what a fresh reading finds.
  const auto &edited = after.Lines(), &reread = again.Lines();
  if (edited.size() != reread.size()) return what + "read again, the line count differs";
  for (size_t i = 0; i < edited.size(); ++i) {
    if (!SameLine(edited[i], reread[i])) return what + "line " + Show(edited[i]) + " reads as " + Show(reread[i]);
  }

  // The edit took effect.
  std::optional<std::string> found = again.Find(edit.app, edit.key);
  bool empty = edit.app.empty() || edit.key.empty();
  switch (edit.kind) {
  case ProfileEdit::Set:
    // A Set with an empty name must leave the text byte for byte as it was; otherwise Find has to
    // return exactly the value given.
    if (empty ? out != text : (!found || *found != edit.value)) return what + "the value did not come back";
    break;
  case ProfileEdit::Erase:
    if (found) return what + "the erased entry is still found";
    break;
  case ProfileEdit::EraseApp:
    for (const Line &l : reread) {
      if (Own(l, edit)) return what + "the erased application keeps " + Show(l);
    }
    break;
  }

  // Every other line as it stood, in its order. A line that was last
  // without a line end may have got one; a Set may add the application's
  // header, and to an empty file our title comment.
  std::vector<Line> kept, now;
  for (const Line &l : before.Lines()) {
    if (!Own(l, edit)) kept.push_back(l);
  }
  bool added = false;
  if (edit.kind == ProfileEdit::Set && !empty) {
    added = std::none_of(before.Lines().begin(), before.Lines().end(), [&](const Line &l) {
      return l.kind == Kind::Header && l.valid && l.app == edit.app;
    });
  }
  for (size_t i = 0; i < reread.size(); ++i) {
    const Line &l = reread[i];
    if (Own(l, edit)) continue;
    // A new section goes at the end as header plus one entry, so its header is second to last:
    // with 5 lines reread, i is 3.
    if (added && l.kind == Kind::Header && l.app == edit.app && i + 2 == reread.size()) continue;
    if (added && text.empty() && i == 0) continue;
    now.push_back(l);
  }
  if (kept.size() != now.size()) return what + "lines not ours were added or lost";
  // The leeway on line ends below applies only if the file's last line is also the last kept one.
  // If the edit owned the last line, the kept lines must match exactly.
  bool lastKept = !before.Lines().empty() && !Own(before.Lines().back(), edit);
  for (size_t i = 0; i < kept.size(); ++i) {
    Line was = kept[i];
    if (i + 1 == kept.size() && lastKept) {
      if (was.end.empty() && (now[i].end == "\n" || now[i].end == "\r\n")) was.end = now[i].end;
      if (was.end == "\r" && now[i].end == "\r\n") was.end = now[i].end;
    }
    if (!SameLine(was, now[i])) return what + "line " + Show(kept[i]) + " became " + Show(now[i]);
  }
  return {};
}

ProfileEdit ProfileEditFromBytes(const std::uint8_t *data, std::size_t size, std::string_view &text)
{
  static const char *const apps[] = {"TAVIX", "OTHER", "My App", "a=b", "%", ";x", "", "[x]"};
  static const char *const keys[] = {"Options", "Refresh", "WindowPos", "Important", "", "k;", "#k", " k"};
  ProfileEdit edit;
  std::size_t at = 0;
  // Yields 0 once the input is used up and never moves past size, so short or empty input still
  // gives an edit and size - at cannot wrap.
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  std::uint8_t choice = next();
  // Byte 36 gives 36 % 3 = 0 (Set), app 9 % 8 = 1 (OTHER) and key 1 (Refresh). The two low bits
  // affect the kind alone, and their four consecutive values reach all three kinds for each pair
  // of names.
  edit.kind = static_cast<ProfileEdit::Kind>(choice % 3);
  edit.app = apps[(choice >> 2) % 8];
  edit.key = keys[(choice >> 5) % 8];
  std::size_t length = next() % 9;
  for (std::size_t i = 0; i < length; ++i) edit.value += static_cast<char>(next());
  // A view into data, not a copy: the caller must keep the input alive while it uses text.
  text = std::string_view(reinterpret_cast<const char *>(data) + at, size - at);
  return edit;
}
