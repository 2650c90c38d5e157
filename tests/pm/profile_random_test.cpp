// Profiles of random lines and random bytes, each edited once: the text is
// read back byte for byte, the edit changes only its own lines, and through
// the file store the file ends as the edit says (or, when it was no profile,
// is kept aside unchanged). Seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "pm.h"
#include "pm_profile_text.h"
#include "profile_edit_check.h"

namespace fs = std::filesystem;

namespace {

// Lines of the kinds that people, editors and other programs leave.
const char *const kLines[] = {
    "[TAVIX]", "[OTHER]", "[ TAVIX ]", "[My App]", "[", "[]", "]", "[%54AVIX]", "[a%zz]", "\xEF\xBB\xBF[TAVIX]",
    "Options=05000000", "Refresh=F4010000", "WindowPos=0A000000140000006400000064000000", "Important=0102",
    " Options = 0a000000 ", "Options=0500000", "Options=zz", "Options=", "=01", "k;=01", "%23k=01", "key==01",
    "Options=05000000 ; note", "junk", "# comment", "  # indented", "; semicolon", "\t;tab", "", "   ", "\xC3\xA9t\xC3\xA9=01",
};
// RandomText draws from this leading part of kLines when it wants a header, so a header-like line
// added there must go among the first lines and raise this count.
const size_t kHeaders = 10;  // the first lines above
// Repeats act as weights: three in seven ends are LF, two CR LF, one a lone CR. The empty one
// glues a line to the next, or leaves the last line open.
const char *const kEnds[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r", ""};

std::string RandomText(std::mt19937 &random)
{
  std::string text;
  if (random() % 8 == 0) {
    // Bytes of every value, some of them not text at all.
    for (int n = random() % 40; n > 0; --n) text += static_cast<char>(random() % 256);
    return text;
  }
  for (int n = random() % 12; n > 0; --n) {
    if (random() % 6 == 0) {
      // 95 values from the blank up give 0x20 to 0x7E, the printable ASCII characters.
      for (int m = random() % 8; m > 0; --m) text += static_cast<char>(' ' + random() % 95);
    } else if (random() % 3 == 0) {
      text += kLines[random() % kHeaders];  // sections begin and end often
    } else {
      text += kLines[random() % std::size(kLines)];
    }
    text += kEnds[random() % std::size(kEnds)];
  }
  return text;
}

std::string RandomEditBytes(std::mt19937 &random)
{
  std::string bytes;
  // Gives 2 to 10 bytes, while ProfileEditFromBytes takes two plus up to eight for the value. The
  // split therefore floats: surplus bytes become the start of the file's text, and a long value
  // eats into the random text.
  for (int n = 2 + random() % 9; n > 0; --n) bytes += static_cast<char>(random() % 256);
  return bytes;
}

std::string Escaped(const std::string &s)
{
  std::ostringstream out;
  for (unsigned char c : s) {
    if (c >= ' ' && c < 0x7F && c != '\\') {
      out << c;
    } else {
      // Shifting and masking promote to int, so the stream prints hex digits; c by itself, above,
      // goes out as a character. Decimal is restored for whatever follows.
      out << "\\x" << std::hex << (c >> 4) << (c & 15) << std::dec;
    }
  }
  return out.str();
}

TEST(ProfileRandom, EditsChangeOnlyTheirOwnLines)
{
  std::mt19937 random(20261223);
  for (int n = 0; n < 50000; ++n) {
    std::string input = RandomEditBytes(random) + RandomText(random);
    std::string_view text;
    ProfileEdit edit =
        ProfileEditFromBytes(reinterpret_cast<const std::uint8_t *>(input.data()), input.size(), text);
    std::string broken = CheckProfileEdit(text, edit);
    ASSERT_EQ(broken, "") << "case " << n << ", input " << Escaped(input);
  }
}

TEST(ProfileRandom, TheFileStoreWritesWhatTheEditSays)
{
  char pattern[] = "/tmp/tavix-random-XXXXXX";
  // mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
  fs::path dir = mkdtemp(pattern);
  fs::path file = dir / "user.ini";
  setenv("USER_INI", file.c_str(), 1);
  std::mt19937 random(1223);
  for (int n = 0; n < 300; ++n) {
    std::string input = RandomEditBytes(random) + RandomText(random);
    std::string_view text;
    ProfileEdit edit =
        ProfileEditFromBytes(reinterpret_cast<const std::uint8_t *>(input.data()), input.size(), text);
    if (edit.app.empty() || edit.key.empty()) continue;  // refused before the file is touched
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    bool readable = PmProfileText::Readable(text);
    // Text that is not readable is put aside by the store, which then starts afresh; the expected
    // result is therefore the same edit made on an empty profile.
    PmProfileText expected(readable ? text : std::string_view());
    testing::internal::CaptureStderr();
    BOOL written = FALSE;
    switch (edit.kind) {
    case ProfileEdit::Set:
      // data() of an empty string is still not null, so a Set with an empty value stays a Set. A
      // null value pointer asks for erasing the entry, and a null key, as in the EraseApp case,
      // for erasing the whole application.
      written = PrfWriteProfileData(HINI_USERPROFILE, edit.app.c_str(), edit.key.c_str(), edit.value.data(),
                                    static_cast<ULONG>(edit.value.size()));
      expected.Set(edit.app, edit.key, edit.value);
      break;
    case ProfileEdit::Erase:
      written = PrfWriteProfileData(HINI_USERPROFILE, edit.app.c_str(), edit.key.c_str(), nullptr, 0);
      expected.Erase(edit.app, edit.key);
      break;
    case ProfileEdit::EraseApp:
      written = PrfWriteProfileData(HINI_USERPROFILE, edit.app.c_str(), nullptr, nullptr, 0);
      expected.EraseApp(edit.app);
      break;
    }
    std::string err = testing::internal::GetCapturedStderr();
    SCOPED_TRACE("case " + std::to_string(n) + ", input " + Escaped(input));
    ASSERT_TRUE(written) << err;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream got;
    got << in.rdbuf();
    // Both sides go through the same editor, so this checks the store around it: reading, choosing
    // the operation and writing every byte. The editor itself is checked by the test above.
    EXPECT_EQ(got.str(), expected.Text());
    if (readable) {
      EXPECT_EQ(err, "");
    } else {
      fs::path backup = file.string() + ".damaged";
      std::ifstream kept(backup, std::ios::binary);
      std::ostringstream was;
      was << kept.rdbuf();
      EXPECT_EQ(was.str(), text) << "kept aside unchanged";
      EXPECT_NE(err.find("cannot read the user profile"), std::string::npos) << err;
      // Makes room for the next unreadable case: with a backup still there, the store would pick a
      // numbered name and the path looked at here would hold old bytes.
      fs::remove(backup);
    }
  }
  unsetenv("USER_INI");
  fs::remove_all(dir);
}

}  // namespace
