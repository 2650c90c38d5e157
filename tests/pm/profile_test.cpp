// The user profile: raw values under application and key, in the file that
// USER_INI or XDG_CONFIG_HOME names, written atomically and safely from two
// processes at once.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pm.h"
#include "pmtest.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder with USER_INI pointing into it, so no test sees the profile of
// another or of the person running it. The file does not exist at the start; the first successful
// Write makes it, with a lock file beside it. Write and Read work on the application TAVIX, while
// Put and Get go round the profile calls to the bytes on disk.
class Profile : public testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X characters in this array, so it cannot be a string constant.
    char pattern[] = "/tmp/tavix-profile-XXXXXX";
    dir = mkdtemp(pattern);
    file = dir / "user.ini";
    setenv("USER_INI", file.c_str(), 1);
  }
  void TearDown() override
  {
    // Also undoes the tests that point USER_INI elsewhere. Removing the folder needs write
    // permission on it, so a test that takes that away has to give it back first.
    unsetenv("USER_INI");
    fs::remove_all(dir);
  }
  static BOOL Write(const char *key, std::uint32_t value)
  {
    // Stores the integer's bytes as they lie in memory. On a little-endian machine 500, which is
    // 0x1F4, appears in the file as F4010000, and the texts expected below rely on that.
    return PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", key, &value, sizeof value);
  }
  static BOOL Read(const char *key, std::uint32_t &value, ULONG &length)
  {
    // The length goes in as the room in the buffer and comes back as the number of bytes copied.
    // It is set here, so what callers leave in their variable does not matter.
    length = sizeof value;
    return PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", key, &value, &length);
  }
  static void Put(const fs::path &path, const std::string &bytes)
  {
    // Opens the path itself and empties it, so unlike a profile write it keeps an existing file's
    // inode and mode and follows a link.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string Get(const fs::path &path)
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The three writes of the window's close (position, options, refresh
  // interval), each expected to fail; what they wrote to stderr.
  static std::string FailedCloseWarnings()
  {
    // The checks in here are EXPECT, not ASSERT: ASSERT needs a function returning void, and
    // leaving early would also leave stderr captured.
    testing::internal::CaptureStderr();
    std::uint32_t pos[4] = {1, 2, 3, 4};
    EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", "WindowPos", pos, sizeof pos));
    EXPECT_FALSE(Write("Options", 6));
    EXPECT_FALSE(Write("Refresh", 500));
    return testing::internal::GetCapturedStderr();
  }
  static int Lines(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // A directory iterator promises no order, and the tests compare against whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir, file;
};

TEST_F(Profile, FourByteValuesRoundTrip)
{
  const std::uint32_t values[] = {5, 0, 0xFFFFFFFF, 0xFFFFFFFB, 2000, 0x80000000};
  for (std::uint32_t v : values) {
    ASSERT_TRUE(Write("Options", v));
    // The complement gives the second key a different value each round, so mixing up the two
    // entries shows: for 5, Refresh holds 0xFFFFFFFA.
    ASSERT_TRUE(Write("Refresh", ~v));
    // Not one of the values written, so a call that reports success without filling the buffer is
    // noticed.
    std::uint32_t got = 0x55555555, got2 = 0;
    ULONG length = 0;
    ASSERT_TRUE(Read("Options", got, length));
    EXPECT_EQ(got, v);
    EXPECT_EQ(length, 4u);
    ASSERT_TRUE(Read("Refresh", got2, length));
    EXPECT_EQ(got2, ~v);
  }
}

TEST_F(Profile, MissingEntriesAndOtherApplications)
{
  std::uint32_t v = 7;
  ULONG length = 0;
  EXPECT_FALSE(Read("Options", v, length)) << "no file yet";
  // A failed query leaves the caller's buffer alone, so a default put there beforehand survives.
  EXPECT_EQ(v, 7u);
  ASSERT_TRUE(Write("Options", 1));
  EXPECT_FALSE(Read("Refresh", v, length));
  // The next query does not go through Read, so the room in the buffer has to be stated here.
  length = 4;
  EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "OTHER", "Options", &v, &length));
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "OTHER", "Options", "\x09\x00\x00\x00", 4));
  ASSERT_TRUE(Read("Options", v, length));
  EXPECT_EQ(v, 1u) << "applications keep their own keys";
}

TEST_F(Profile, ShortEntryReportsFewerBytes)
{
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", "Refresh", "\xF4\x01", 2));
  std::uint32_t v = 0xAAAAAAAA;
  ULONG length = 0;
  ASSERT_TRUE(Read("Refresh", v, length));
  EXPECT_EQ(length, 2u);
  // The stored bytes F4 01 replace the two low bytes of 0xAAAAAAAA in little-endian order; the two
  // high bytes keep their filler.
  EXPECT_EQ(v, 0xAAAA01F4u) << "only the stored bytes are copied";
  // A buffer shorter than the value gets what fits.
  ASSERT_TRUE(Write("Options", 0x11223344));
  unsigned char one = 0;
  length = 1;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", "Options", &one, &length));
  EXPECT_EQ(length, 1u);
  // The lowest byte of 0x11223344 lies first in memory, so it is the one that fits. The query
  // succeeds and reports the shortened length.
  EXPECT_EQ(one, 0x44);
}

TEST_F(Profile, NamesWithOddCharactersAndBinaryValues)
{
  // The explicit length is needed because the value begins with a NUL, at which a plain C string
  // would end.
  const std::string value("\0\n=[]%\xFF", 7);
  // The names contain the brackets, equals sign, percent sign and line feed that shape the file
  // itself, so they come back only if writing encodes them and reading decodes them the same way.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "app [x]=", "key=%\n", value.data(), value.size()));
  char buf[16];
  ULONG length = sizeof buf;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "app [x]=", "key=%\n", buf, &length));
  EXPECT_EQ(std::string(buf, length), value);
}

TEST_F(Profile, DamagedFileReadsAsEmptyAndIsReplacedOnWrite)
{
  const char *damaged[] = {
      "[TAVIX]\nOptions=0500000",       // odd number of digits, no final line feed
      "[TAVIX]\nOptions=zz000000\n",    // not hexadecimal
      "Options=05000000\n",             // entry outside any application
      "\x7F" "ELF\x02\x01\x01\0\0\0",  // not text at all
  };
  // Only the failed read and the working write are checked here, not what becomes of the old
  // lines. The last text goes through a char pointer and so ends at its first NUL: seven bytes
  // reach the file, and its control characters are what make it unreadable.
  for (const char *text : damaged) {
    { std::ofstream(file, std::ios::binary) << text; }
    std::uint32_t v = 9;
    ULONG length = 0;
    EXPECT_FALSE(Read("Options", v, length)) << text;
    ASSERT_TRUE(Write("Refresh", 500));
    ASSERT_TRUE(Read("Refresh", v, length));
    EXPECT_EQ(v, 500u);
  }
}

TEST_F(Profile, WritesReplaceTheFileWholeAndLeaveNothingBehind)
{
  ASSERT_TRUE(Write("Options", 5));
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  ASSERT_TRUE(Write("Refresh", 2000));
  struct stat after;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // Old and new file exist side by side until the rename, so their inode numbers cannot be equal.
  // Rewriting in place would keep the number.
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed over the old one";
  for (const auto &entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
    // The lock file may stay after a write; a leftover temporary file fails here.
    EXPECT_TRUE(name == "user.ini" || name == "user.ini.lock") << name;
  }
}

TEST_F(Profile, TwoProcessesWritingAtOnceLoseNothing)
{
  const int perWriter = 60;
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    // The children leave through _exit, so they never run the fixture's TearDown, which would
    // delete the folder under the other writer and the parent.
    if (children[w] == 0) {
      for (int i = 0; i < perWriter; ++i) {
        // Every key is written once, by one process. Each write replaces the whole file, so a
        // writer working from a copy read before the other's rename would drop the other's key,
        // and the final loop would miss it.
        std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
        // Values tell the writers apart as long as perWriter stays under 1000: writer 1 at step 59
        // stores 1059.
        std::uint32_t value = w * 1000 + i;
        if (!PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", key.c_str(), &value, 4)) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < perWriter; ++i) {
      std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
      std::uint32_t v = 0;
      ULONG length = 0;
      ASSERT_TRUE(Read(key.c_str(), v, length)) << key;
      EXPECT_EQ(v, static_cast<std::uint32_t>(w * 1000 + i));
    }
  }
}

TEST_F(Profile, UnwritableLocationFailsWithOneWarning)
{
  // Below a regular file no folder can be made, whoever runs the test.
  { std::ofstream(dir / "plain") << "x"; }
  const fs::path places[] = {dir / "plain" / "user.ini", dir / "plain" / "sub" / "user.ini"};
  for (const fs::path &p : places) {
    // The same process fails at two paths, and each gets its own warning line: having warned about
    // one profile does not silence the next.
    setenv("USER_INI", p.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Write("Options", 5));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(p.string()), std::string::npos) << err;
  }
}

TEST_F(Profile, ReadOnlyFolderFailsWithOneWarningAndKeepsTheOldFile)
{
  ASSERT_TRUE(Write("Options", 5));
  // Permission bits do not stop root: then the writing is done by a child
  // that has become an ordinary user owning the folder.
  bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  }
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  // The capture redirects the stderr descriptor itself, so a child forked after this point writes
  // its warning into the same place.
  testing::internal::CaptureStderr();
  BOOL written = TRUE;
  if (asRoot) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group has to change first: once the user is no longer root, the process may not change
      // its group. Exit code 2 keeps a failure here apart from the result of the write, which is 1
      // for written and 0 for refused.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      _exit(Write("Options", 6) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become an ordinary user";
    written = WEXITSTATUS(status) == 1;
  } else {
    written = Write("Options", 6);
  }
  std::string err = testing::internal::GetCapturedStderr();
  // Done ahead of the ASSERTs below, since these can end the test, and without write permission an
  // ordinary user's TearDown could not empty the folder.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_FALSE(written);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  std::uint32_t v = 0;
  ULONG length = 0;
  ASSERT_TRUE(Read("Options", v, length));
  EXPECT_EQ(v, 5u);
}

TEST_F(Profile, UserIniOrTheConfigFolder)
{
  ASSERT_TRUE(Write("Options", 5));
  EXPECT_TRUE(fs::exists(file)) << "USER_INI names the file";

  unsetenv("USER_INI");
  fs::path config = dir / "config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::uint32_t v = 0;
  ULONG length = 0;
  // With USER_INI gone the config folder decides, and the value 5 stored in the first file must
  // not show through.
  EXPECT_FALSE(Read("Options", v, length)) << "another profile";
  ASSERT_TRUE(Write("Options", 4));
  EXPECT_TRUE(fs::exists(config / "tavix" / "profile.ini")) << "folder made as needed";

  unsetenv("XDG_CONFIG_HOME");
  // Copied into a string before setenv, which may invalidate the pointer that getenv returned. A
  // missing HOME becomes an empty string and is unset again at the end.
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", dir.c_str(), 1);
  ASSERT_TRUE(Write("Options", 3));
  EXPECT_TRUE(fs::exists(dir / ".config" / "tavix" / "profile.ini"));
  if (home.empty()) {
    unsetenv("HOME");
  } else {
    setenv("HOME", home.c_str(), 1);
  }
}

// What a close does: the settings written one after another.
TEST_F(Profile, LinesOfOtherProgramsAndPeopleStayAsTheyAre)
{
  struct Case {
    const char *name;
    const char *before;
    // 64 bits wide so that -1 cannot collide with any 32-bit value an entry may hold.
    std::int64_t options;  // what the query reads before the write, -1 none
    const char *after;     // after Options=6 and Refresh=500 are written
  };
  // The expected texts fix where edits land. An existing entry is rewritten in place, in plain
  // form without blanks; a new one follows the last entry of its section, ahead of junk or blank
  // lines, and takes over CR LF. A last line without an end gets one. In "the section twice" the
  // query finds the first value, 5; the write changes that entry to 6 and removes the later
  // Options=07000000, but leaves the second header.
  const Case cases[] = {
      {"CR LF line ends", "# mine\r\n[OTHER]\r\nImportant=0102\r\n[TAVIX]\r\nOptions=05000000\r\n", 5,
       "# mine\r\n[OTHER]\r\nImportant=0102\r\n[TAVIX]\r\nOptions=06000000\r\nRefresh=F4010000\r\n"},
      {"no final line end", "[OTHER]\nImportant=0102\n[TAVIX]\nOptions=05000000", 5,
       "[OTHER]\nImportant=0102\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n"},
      {"indented comments", "[TAVIX]\n   # keep me\n\t; and me\nOptions=05000000\n[OTHER]\nImportant=0102\n", 5,
       "[TAVIX]\n   # keep me\n\t; and me\nOptions=06000000\nRefresh=F4010000\n[OTHER]\nImportant=0102\n"},
      {"blanks around names, = and values", "[TAVIX]\n  Options = 05000000 \n[OTHER]\n Important = 0102 \n", 5,
       "[TAVIX]\nOptions=06000000\nRefresh=F4010000\n[OTHER]\n Important = 0102 \n"},
      {"lower-case digits", "[OTHER]\nImportant=0a0b\n[TAVIX]\nOptions=0a000000\n", 10,
       "[OTHER]\nImportant=0a0b\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n"},
      {"odd number of digits in another entry", "[TAVIX]\nOptions=05000000\nWindowPos=123\n[OTHER]\nImportant=0102\n", 5,
       "[TAVIX]\nOptions=06000000\nWindowPos=123\nRefresh=F4010000\n[OTHER]\nImportant=0102\n"},
      {"odd number of digits in our entry", "[TAVIX]\nOptions=0500000\n[OTHER]\nImportant=0102\n", -1,
       "[TAVIX]\nOptions=06000000\nRefresh=F4010000\n[OTHER]\nImportant=0102\n"},
      {"a line without =", "[TAVIX]\nOptions=05000000\njunk line\n\n[OTHER]\nImportant=0102\n", 5,
       "[TAVIX]\nOptions=06000000\nRefresh=F4010000\njunk line\n\n[OTHER]\nImportant=0102\n"},
      {"a section of a name we cannot read", "[My App]\nOptions=zz\n[TAVIX]\nOptions=05000000\n", 5,
       "[My App]\nOptions=zz\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n"},
      {"lines before any section", "Stray=01\n[TAVIX]\nOptions=05000000\n", 5,
       "Stray=01\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n"},
      {"byte order mark and blanks in the header", "\xEF\xBB\xBF[ TAVIX ]\nOptions=05000000\n", 5,
       "\xEF\xBB\xBF[ TAVIX ]\nOptions=06000000\nRefresh=F4010000\n"},
      {"no section of ours yet", "# hand-made\n[OTHER]\nImportant=0102", -1,
       "# hand-made\n[OTHER]\nImportant=0102\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n"},
      {"the section twice", "[TAVIX]\nOptions=05000000\n[OTHER]\nImportant=0102\n[TAVIX]\nOptions=07000000\n", 5,
       "[TAVIX]\nOptions=06000000\nRefresh=F4010000\n[OTHER]\nImportant=0102\n[TAVIX]\n"},
      {"an empty file", "", -1, "# tavix user profile\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Put(file, c.before);
    std::uint32_t v = 0;
    ULONG length = 0;
    EXPECT_EQ(Read("Options", v, length), c.options >= 0);
    if (c.options >= 0) {
      EXPECT_EQ(v, c.options);
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Write("Options", 6));
    ASSERT_TRUE(Write("Refresh", 500));
    // Odd lines in a readable file are no reason for a warning, and neither is an empty file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Get(file), c.after);
    ASSERT_TRUE(Read("Options", v, length));
    EXPECT_EQ(v, 6u);
    char other[8];
    length = sizeof other;
    if (std::string(c.after).find("Important") != std::string::npos) {
      ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "OTHER", "Important", other, &length));
      ASSERT_EQ(length, 2u);
      // The cases hold either 0102 or 0a0b here, so the first byte is 1 or 10, the latter showing
      // that lower-case digits are understood.
      EXPECT_TRUE(other[0] == 1 || other[0] == 10);
    }
  }
}

TEST_F(Profile, ErasingKeepsTheLinesAround)
{
  Put(file, "# top\n[TAVIX]\n# about Options\nOptions=05000000\nRefresh=F4010000\n[OTHER]\nImportant=0102\n");
  // A null value erases one entry. The comment just above it stays, even though it speaks of that
  // entry.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", "Options", nullptr, 0));
  EXPECT_EQ(Get(file), "# top\n[TAVIX]\n# about Options\nRefresh=F4010000\n[OTHER]\nImportant=0102\n");
  // A null key erases the application: its header and remaining entry go, while the comment that
  // stood inside the section now follows the top one.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", nullptr, nullptr, 0));
  EXPECT_EQ(Get(file), "# top\n# about Options\n[OTHER]\nImportant=0102\n");
}

// A file that is no profile is kept under another name, never replaced.
TEST_F(Profile, UnreadableFileIsKeptAsideWithOneWarning)
{
  // Well-formed text whose comment alone fills 1 MiB, so the lines before it push the file over
  // the limit. Options would be found if size were not checked.
  std::string big = "[TAVIX]\nOptions=05000000\n# " + std::string(1 << 20, 'x') + "\n";
  struct Case {
    const char *name;
    std::string bytes;
    const char *why;
  };
  // Byte strings holding NULs need their lengths spelled out: 8 for the header line, 17 for the
  // entry, then the NUL and a line feed make 27.
  const Case cases[] = {
      {"a NUL byte", std::string("[TAVIX]\nOptions=05000000\n\0\n", 27), "not a text file"},
      {"a program", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "not a text file"},
      {"control characters", "[TAVIX]\nOptions=05\x01\x02\n", "not a text file"},
      {"over 1 MiB", big, "larger than 1 MiB"},
  };
  std::vector<std::string> backups;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Put(file, c.bytes);
    std::uint32_t v = 0;
    ULONG length = 0;
    EXPECT_FALSE(Read("Options", v, length));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Write("Options", 6));
    // The first write has already put a good file in place, so this one must add no second warning
    // to the text compared below.
    ASSERT_TRUE(Write("Refresh", 500));
    std::string err = testing::internal::GetCapturedStderr();
    // Backups pile up in the same folder across the cases: the first is named .damaged, the
    // following ones .damaged.1, .damaged.2 and .damaged.3.
    std::string backup = file.string() + ".damaged" + (backups.empty() ? "" : "." + std::to_string(backups.size()));
    EXPECT_EQ(err, "profile_test: warning: cannot read the user profile " + file.string() + ": " + c.why + "; kept as " +
                       backup + ", writing a new one\n");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, more than
    // a megabyte each in the last case.
    EXPECT_TRUE(Get(backup) == c.bytes) << "the file as it was";
    EXPECT_EQ(Get(file), "# tavix user profile\n[TAVIX]\nOptions=06000000\nRefresh=F4010000\n");
    backups.push_back(backup);
  }
  // Looked at again after all the cases, since a later one could have replaced an earlier backup
  // that was right when first checked.
  for (size_t i = 0; i < backups.size(); ++i) EXPECT_TRUE(Get(backups[i]) == cases[i].bytes) << "never overwritten";
}

// Another user's links in a folder both may write.
TEST_F(Profile, PlantedLinksAreNotFollowed)
{
  fs::path victim = dir / "victim";
  Put(victim, "precious\n");
  ASSERT_TRUE(Write("Options", 5));
  std::string before = Get(file);
  // The name the old writer used for its temporary file.
  fs::path planted = dir / ("user.ini.new." + std::to_string(getpid()));
  fs::create_symlink(victim, planted);
  ASSERT_TRUE(Write("Refresh", 500));
  EXPECT_EQ(Get(victim), "precious\n");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(Get(file), before + "Refresh=F4010000\n");
  // The planted link has gone as a leftover temporary, but its target is still listed and
  // unchanged: removal acts on the link.
  EXPECT_EQ(Names(), (std::vector<std::string>{"user.ini", "user.ini.lock", "victim"}));

  // The lock file.
  fs::remove(dir / "user.ini.lock");
  // The target does not exist, so an open that followed the link and created the file would leave
  // made-by-us behind. The write has to fail instead, with the profile as it was.
  fs::create_symlink(dir / "made-by-us", dir / "user.ini.lock");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Write("Options", 6));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Lines(err), 1) << err;
  EXPECT_NE(err.find("symbolic links"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "made-by-us"));
  EXPECT_EQ(Get(file), before + "Refresh=F4010000\n");
}

TEST_F(Profile, TemporariesOfAKilledWriterAreRemoved)
{
  ASSERT_TRUE(Write("Options", 5));
  // Left by writers killed before their rename, old style and new.
  for (const char *name : {"user.ini.new.12345", "user.ini.new.aB3xYz"}) Put(dir / name, "[TAVIX]\n");
  // Not ours.
  for (const char *name : {"user.ini.newer", "user.ini.new.", "user.ini.new.a-b", "other.ini.new.12345"})
    Put(dir / name, "keep\n");
  ASSERT_TRUE(Write("Refresh", 500));
  // What follows "user.ini.new." decides: digits or letters mark a temporary file, while an empty
  // rest or one with a hyphen does not. A different file name in front, as in other.ini, is left
  // alone too.
  EXPECT_EQ(Names(), (std::vector<std::string>{"other.ini.new.12345", "user.ini", "user.ini.lock", "user.ini.new.",
                                               "user.ini.new.a-b", "user.ini.newer"}));
  // A writer killed in the middle of its write, for real.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Never returns, so the kill below is the only way this child ends.
    for (std::uint32_t i = 0;; ++i) Write("Options", i);
  }
  // Let it get going, then kill it wherever it is.
  for (int i = 0; i < 50; ++i) {
    std::uint32_t v;
    ULONG length;
    // The result is ignored: these reads just pass the time while the child is writing.
    Read("Options", v, length);
  }
  kill(child, SIGKILL);
  int status;
  // Once the child is reaped its descriptors are closed, along with any flock lock held through
  // them, so the next write is not competing with it. That write must also clear away whatever
  // temporary file the child left.
  waitpid(child, &status, 0);
  ASSERT_TRUE(Write("Refresh", 600));
  EXPECT_EQ(Names(), (std::vector<std::string>{"other.ini.new.12345", "user.ini", "user.ini.lock", "user.ini.new.",
                                               "user.ini.new.a-b", "user.ini.newer"}));
}

TEST_F(Profile, OnlyARegularFileIsReadOrWritten)
{
  struct Case {
    const char *name;
    fs::path path;
    // A plain function pointer, which the lambdas below can convert to because they capture
    // nothing. It returns void, so ASSERT may be used inside.
    void (*make)(const fs::path &);
  };
  const Case cases[] = {
      {"a FIFO", dir / "fifo", [](const fs::path &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", dir / "folder", [](const fs::path &p) { fs::create_directory(p); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.make(c.path);
    setenv("USER_INI", c.path.c_str(), 1);
    // In a child, so that an open that waits for a writer shows as a
    // failure instead of stopping the whole test.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // If the open blocks, SIGALRM ends the child. It then counts as killed rather than exited,
      // which is what the WIFEXITED check reports as a hang.
      alarm(60);
      dup2(out[1], 2);
      std::uint32_t v = 0;
      ULONG length = 0;
      // The write is tried only when the read finds nothing, so 0 means both were refused.
      _exit(Read("Options", v, length) ? 1 : Write("Options", 5) ? 2 : 0);
    }
    // The parent's copy of the write end has to be closed, or the loop below would never see the
    // end of the pipe.
    close(out[1]);
    std::string err;
    char buf[256];
    // Drained before waitpid, so the child cannot get stuck on a full pipe while the parent waits
    // for it.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung in the open";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read something, 2: wrote";
    // One line for both calls: the failed read says nothing, only the write warns.
    EXPECT_EQ(err, "profile_test: warning: cannot write the user profile " + c.path.string() + ": not a regular file\n");
    struct stat st;
    ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "left as it was";
    EXPECT_FALSE(fs::exists(c.path.string() + ".lock")) << "nothing made beside it";
  }
  // A device reads as no profile, at once and without growing.
  for (const char *device : {"/dev/zero", "/dev/null"}) {
    setenv("USER_INI", device, 1);
    std::uint32_t v = 0;
    ULONG length = 0;
    EXPECT_FALSE(Read("Options", v, length)) << device;
  }
}

TEST_F(Profile, LockHeldByAnotherProgramGivesUpWithOneWarning)
{
  ASSERT_TRUE(Write("Options", 5));
  std::string before = Get(file);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // a writer that waits for the lock for ever fails instead of hanging
    // Opened without O_CREAT, because the first Write has already made the lock file. The child
    // opens it itself, since a flock lock belongs to the open file and not to the name.
    int fd = open((file.string() + ".lock").c_str(), O_RDWR);
    char c = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // The child still has its own copy of the write end of done, so it would see no end of file if
    // the parent went away; the alarm is what ends it then.
    if (read(done[0], &c, 1) < 0) _exit(1);  // holds the lock until told
    _exit(0);
  }
  char c = 0;
  // Waits until the child reports the lock as taken. Without this the writes could run first and
  // succeed.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // A close: all three entries fail, with one line.
  EXPECT_EQ(FailedCloseWarnings(),
            "profile_test: warning: cannot write the user profile " + file.string() + ": locked by another program\n");
  EXPECT_EQ(Get(file), before);
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status;
  // Only after the child has ended is the lock certain to be free, so the wait must come before
  // the next write.
  waitpid(child, &status, 0);
  EXPECT_TRUE(Write("Options", 7)) << "free again";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(Profile, LinkedProfileIsWrittenThroughToItsTarget)
{
  fs::create_directory(dir / "real");
  Put(dir / "real" / "profile.ini", "# mine\n[TAVIX]\nOptions=05000000\n");
  // The target is relative to the folder the link is in, not to the working directory of the
  // process, so the writer has to resolve it from there.
  fs::create_symlink("real/profile.ini", file);  // relative, as people make them
  ASSERT_TRUE(Write("Refresh", 500));
  // Renaming a new file onto the link's own name would turn the link into a regular file and leave
  // the real profile stale.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(fs::read_symlink(file), "real/profile.ini");
  EXPECT_EQ(Get(dir / "real" / "profile.ini"), "# mine\n[TAVIX]\nOptions=05000000\nRefresh=F4010000\n");
  std::uint32_t v = 0;
  ULONG length = 0;
  ASSERT_TRUE(Read("Refresh", v, length));
  EXPECT_EQ(v, 500u);
}

TEST_F(Profile, FileModeIsKept)
{
  for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0644), fs::perms(0660), fs::perms(0604)}) {
    Put(file, "[TAVIX]\nOptions=05000000\n");
    fs::permissions(file, mode);
    ASSERT_TRUE(Write("Refresh", 500));
    // A write puts a new file in place, and creation modes pass through the umask: under 022 a
    // file created with 0660 would come out as 0640. The old mode therefore has to be carried over
    // explicitly.
    EXPECT_EQ(fs::status(file).permissions(), mode) << std::oct << static_cast<int>(mode);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Get(file), "[TAVIX]\nOptions=05000000\nRefresh=F4010000\n");
  }
  ASSERT_TRUE(Write("Options", 5));
}

TEST_F(Profile, ReadOnlyProfileIsRefusedWithOneWarning)
{
  // Root may write any file, but a file nobody may write is left alone by
  // root as well.
  Put(file, "[TAVIX]\nOptions=05000000\n");
  // Replacing a file by rename asks for permission on the folder, not on the file, so the system
  // would let it through. The refusal has to come from a check of the file's own mode.
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(FailedCloseWarnings(),
            "profile_test: warning: cannot write the user profile " + file.string() + ": Permission denied\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Get(file), "[TAVIX]\nOptions=05000000\n");
}

TEST_F(Profile, ChangesByOtherProgramsAreSeenAtOnce)
{
  // Rewritten in place, same size, within one clock tick of our own write.
  for (std::uint32_t v = 0; v < 20; ++v) {
    ASSERT_TRUE(Write("Options", v));
    std::string text = Get(file);
    size_t at = text.find("Options=") + 8;
    // Changes the first hex digit, the high half of the lowest byte. For v = 18 the digits
    // 12000000 become F2000000, so the read must give 0xF2, which the expression below computes.
    text[at] = 'F';
    { std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).seekp(0) << text; }
    std::uint32_t got = 0;
    ULONG length = 0;
    ASSERT_TRUE(Read("Options", got, length));
    EXPECT_EQ(got, (v & ~0xF0u) | 0xF0u);
    ASSERT_TRUE(Write("Refresh", v));
    // The 16 characters are "Options=" and its eight digits. A writer that reused its own earlier
    // copy would put the old digit back while adding Refresh.
    EXPECT_NE(Get(file).find(text.substr(at - 8, 16)), std::string::npos) << "the other program's value kept";
  }
}

}  // namespace
