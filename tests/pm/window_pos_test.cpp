// Window position and size kept in the user profile, and brought back onto
// the screen when the stored place is on no screen any more.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "pm.h"
#include "pmtest.h"
#include "tavix_res.h"

namespace fs = std::filesystem;

namespace {

class WindowPos : public testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/tavix-winpos-XXXXXX";
    dir = mkdtemp(pattern);
    setenv("USER_INI", (dir / "user.ini").c_str(), 1);
    hab = WinInitialize(0);
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
    WinShowWindow(dlg, TRUE);
    PmTestPump(30);
  }
  void TearDown() override
  {
    WinDestroyWindow(dlg);
    WinTerminate(hab);
    unsetenv("USER_INI");
    fs::remove_all(dir);
  }
  static void Store(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy)
  {
    std::int32_t v[4] = {x, y, cx, cy};  // the layer's own format
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", "WindowPos", v, sizeof v));
  }
  fs::path dir;
  HAB hab = 0;
  HWND dlg = 0;
};

TEST_F(WindowPos, StoredAndRestored)
{
  EXPECT_FALSE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg)) << "nothing stored yet";
  SWP original;
  WinQueryWindowPos(dlg, &original);
  WinSetWindowPos(dlg, NULLHANDLE, 321, 123, original.cx, original.cy - 10, SWP_MOVE | SWP_SIZE);
  ASSERT_TRUE(WinStoreWindowPos("TAVIX", "WindowPos", dlg));
  WinSetWindowPos(dlg, NULLHANDLE, 0, 0, original.cx, original.cy, SWP_MOVE | SWP_SIZE);
  ASSERT_TRUE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
  SWP pos;
  WinQueryWindowPos(dlg, &pos);
  EXPECT_EQ(pos.x, 321);
  EXPECT_EQ(pos.y, 123);
  EXPECT_EQ(pos.cx, original.cx);
  EXPECT_EQ(pos.cy, original.cy - 10);
}

TEST_F(WindowPos, OffEveryScreenComesBackOntoThePrimaryOne)
{
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  struct Case {
    std::int32_t x, y;
    bool moved;
  };
  const Case cases[] = {
      {-5000, 100, true}, {100, -5000, true}, {sw + 10, 100, true}, {100, sh + 10, true},
      {-50, 100, false},  // partly visible: left alone
      {-32768, 100, true}, {32767, 100, true}, {100, -32768, true}, {100, 32767, true},  // the last X positions
  };
  for (const Case &c : cases) {
    Store(c.x, c.y, 200, 150);
    ASSERT_TRUE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
    SWP pos;
    WinQueryWindowPos(dlg, &pos);
    EXPECT_EQ(pos.cx, 200);
    EXPECT_EQ(pos.cy, 150);
    if (c.moved) {
      EXPECT_GE(pos.x, sx) << c.x << "," << c.y;
      EXPECT_LE(pos.x + pos.cx, sx + sw);
      EXPECT_GE(pos.y, 0);
      EXPECT_LE(pos.y + pos.cy, sh);
    } else {
      EXPECT_EQ(pos.x, c.x);
      EXPECT_EQ(pos.y, c.y);
    }
  }
}

TEST_F(WindowPos, DamagedEntryIsIgnored)
{
  SWP before, after;
  WinQueryWindowPos(dlg, &before);
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", "WindowPos", "\1\2\3", 3));
  EXPECT_FALSE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
  Store(10, 10, 0, -4);
  EXPECT_FALSE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
  // Corners no X window can have; near the integer limits the old
  // arithmetic overflowed (7FFFFFFF + 100).
  const std::int32_t corners[][2] = {{0x7FFFFFFF, 0x7FFFFFFF}, {INT32_MIN, INT32_MIN}, {0x7FFFFFFF, 10},
                                     {10, 0x7FFFFFFF},         {10, INT32_MIN},         {32768, 10},
                                     {-32769, 10},             {10, 32768},             {10, -32769}};
  for (const auto &corner : corners) {
    Store(corner[0], corner[1], 100, 100);
    EXPECT_FALSE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg)) << corner[0] << "," << corner[1];
  }
  WinQueryWindowPos(dlg, &after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.cy, before.cy);
}

}  // namespace
