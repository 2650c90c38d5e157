// The user profile: raw values under application and key, in the file that
// USER_INI or XDG_CONFIG_HOME names, written atomically and safely from two
// processes at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pm.h"
#include "pmtest.h"

namespace fs = std::filesystem;

namespace {

class Profile : public testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/tavix-profile-XXXXXX";
    dir = mkdtemp(pattern);
    file = dir / "user.ini";
    setenv("USER_INI", file.c_str(), 1);
  }
  void TearDown() override
  {
    unsetenv("USER_INI");
    fs::remove_all(dir);
  }
  static BOOL Write(const char *key, std::uint32_t value)
  {
    return PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", key, &value, sizeof value);
  }
  static BOOL Read(const char *key, std::uint32_t &value, ULONG &length)
  {
    length = sizeof value;
    return PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", key, &value, &length);
  }
  fs::path dir, file;
};

TEST_F(Profile, FourByteValuesRoundTrip)
{
  const std::uint32_t values[] = {5, 0, 0xFFFFFFFF, 0xFFFFFFFB, 2000, 0x80000000};
  for (std::uint32_t v : values) {
    ASSERT_TRUE(Write("Options", v));
    ASSERT_TRUE(Write("Refresh", ~v));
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
  EXPECT_EQ(v, 7u);
  ASSERT_TRUE(Write("Options", 1));
  EXPECT_FALSE(Read("Refresh", v, length));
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
  EXPECT_EQ(v, 0xAAAA01F4u) << "only the stored bytes are copied";
  // A buffer shorter than the value gets what fits.
  ASSERT_TRUE(Write("Options", 0x11223344));
  unsigned char one = 0;
  length = 1;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", "Options", &one, &length));
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(one, 0x44);
}

TEST_F(Profile, NamesWithOddCharactersAndBinaryValues)
{
  const std::string value("\0\n=[]%\xFF", 7);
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
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed over the old one";
  for (const auto &entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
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
    if (children[w] == 0) {
      for (int i = 0; i < perWriter; ++i) {
        std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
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
  testing::internal::CaptureStderr();
  BOOL written = TRUE;
  if (asRoot) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
  EXPECT_FALSE(Read("Options", v, length)) << "another profile";
  ASSERT_TRUE(Write("Options", 4));
  EXPECT_TRUE(fs::exists(config / "tavix" / "profile.ini")) << "folder made as needed";

  unsetenv("XDG_CONFIG_HOME");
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

}  // namespace
