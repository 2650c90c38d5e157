// The code page 850 table of the display-text converter, byte by byte
// against the C library's own CP850 converter, and the room it needs.
#include "display_text.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace {

// Returns an empty string when the library has no CP850 converter or rejects the byte; the
// caller's ASSERT_FALSE relies on that to tell failure from a result.
std::string ByIconv(unsigned char byte)
{
  iconv_t cd = iconv_open("UTF-8", "CP850");
  if (cd == (iconv_t)-1)
    return "";
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char *src = in, *dst = out;
  size_t inLeft = 1, outLeft = sizeof out;
  size_t rc = iconv(cd, &src, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  // iconv moves dst past what it wrote, so the range from out to dst is the result; byte 0 gives a
  // string of one NUL, not an empty one.
  return rc == (size_t)-1 ? "" : std::string(out, dst);
}

// Cuts the buffer to the count the converter returns, so a wrong count shows up as a wrong length.
std::string Convert(const std::string &text, size_t room)
{
  std::string out(room, '\0');
  out.resize(Cp850ToUtf8(text.data(), text.size(), out.data(), room));
  return out;
}

TEST(DisplayText, EveryByteAsTheCLibraryConvertsIt)
{
  for (unsigned b = 0; b < 256; b++) {
    std::string expected = ByIconv(static_cast<unsigned char>(b));
    ASSERT_FALSE(expected.empty()) << "the C library has no CP850 converter";
    std::string text(1, static_cast<char>(b));
    EXPECT_EQ(Convert(text, CP850_UTF8_MAX), expected) << "byte " << b;
  }
}

TEST(DisplayText, TextsOfThePrograms)
{
  struct Case {
    std::string cp850, utf8;
  };
  // The literals are split after \xF8 because C and F are hex digits and would extend the escape.
  const Case cases[] = {
      {"\tMB temperature\t: 40\xF8" "C/104\xF8" "F\n", "\tMB temperature\t: 40\xC2\xB0" "C/104\xC2\xB0" "F\n"},
      {"\xB8 the tavix developers", "\xC2\xA9 the tavix developers"},
      {"", ""},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Convert(c.cp850, c.cp850.size() * CP850_UTF8_MAX), c.utf8);
}

TEST(DisplayText, StopsBeforeACharacterThatDoesNotFit)
{
  struct Case {
    std::string cp850;
    size_t room;
    std::string utf8;
  };
  // With room 3, "40" leaves one byte and the two-byte sign is dropped whole; with room 4 it fits
  // and C is left out.
  const Case cases[] = {
      {"40\xF8" "C", 3, "40"},        // the degree sign needs two
      {"40\xF8" "C", 4, "40\xC2\xB0"},
      {"\xB0x", 2, ""},                // a shade block needs three
      {"ab", 0, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Convert(c.cp850, c.room), c.utf8) << c.room;
}

} // namespace
