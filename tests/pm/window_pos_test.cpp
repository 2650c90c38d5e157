// Window position and size kept in the user profile, and brought back onto
// the screen when the stored place is on no screen any more.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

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
  // The height of the dialog's title bar.
  LONG TitleBarHeight() const
  {
    SWP bar;
    WinQueryWindowPos(WinWindowFromID(dlg, FID_TITLEBAR), &bar);
    return bar.cy;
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

// Position and title-bar state go and come back; so does the size, which
// is the layout's for that state.
TEST_F(WindowPos, StoredAndRestored)
{
  EXPECT_FALSE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg)) << "nothing stored yet";
  SWP original;
  WinQueryWindowPos(dlg, &original);
  HWND bar = WinWindowFromID(dlg, FID_TITLEBAR);
  for (BOOL shown : {FALSE, TRUE}) {
    SCOPED_TRACE(shown ? "title bar shown" : "title bar hidden");
    LONG cy = shown ? original.cy : original.cy - TitleBarHeight();
    WinShowWindow(bar, shown);
    WinSetWindowPos(dlg, NULLHANDLE, 321, 123, original.cx, cy, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinStoreWindowPos("TAVIX", "WindowPos", dlg));
    WinShowWindow(bar, !shown);
    WinSetWindowPos(dlg, NULLHANDLE, 0, 0, original.cx, original.cy - 30, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
    SWP pos;
    WinQueryWindowPos(dlg, &pos);
    EXPECT_EQ(pos.x, 321);
    EXPECT_EQ(pos.y, 123);
    EXPECT_EQ(pos.cx, original.cx);
    EXPECT_EQ(pos.cy, cy);
  }
}

// A stored size that is not what the layout gives now (saved at another
// resolution, with another font, or damaged) gives way to the layout's.
TEST_F(WindowPos, OnlyTheLayoutsSizeIsRestored)
{
  SWP layout;
  WinQueryWindowPos(dlg, &layout);
  const LONG W = layout.cx, H = layout.cy, bar = TitleBarHeight();
  struct Case {
    const char *name;
    std::vector<std::int32_t> stored;  // x, y, cx, cy [, title bar shown]
    LONG cy;
  } cases[] = {
      {"the layout's size", {100, 200, W, H}, H},
      {"the layout's size without the title bar", {100, 200, W, H - bar}, H - bar},
      {"saved at a lower resolution", {100, 200, W * 2 / 3, H * 2 / 3}, H},
      {"saved at a higher resolution", {100, 200, W * 3 / 2, H * 3 / 2}, H},
      {"ten pixels square", {100, 200, 10, 10}, H},
      {"one pixel short", {100, 200, W, H - 1}, H},
      {"title bar shown, other size", {100, 200, W + 40, H + 30, 1}, H},
      {"title bar hidden, other size", {100, 200, W + 40, H + 30, 0}, H - bar},
      {"title bar hidden, ten pixels square", {100, 200, 10, 10, 0}, H - bar},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", "WindowPos", c.stored.data(),
                                    static_cast<ULONG>(c.stored.size() * sizeof(std::int32_t))));
    ASSERT_TRUE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
    SWP pos;
    WinQueryWindowPos(dlg, &pos);
    EXPECT_EQ(pos.x, 100);
    EXPECT_EQ(pos.y, 200);  // the lower left corner stays
    EXPECT_EQ(pos.cx, W);
    EXPECT_EQ(pos.cy, c.cy);
  }
}

// A window dragged above the top of the screen and then given its title bar
// is stored with its top edge above the screen; it comes back with the top
// edge at the top of the screen, the title bar within reach.
TEST_F(WindowPos, TheTitleBarStaysReachable)
{
  SWP layout;
  WinQueryWindowPos(dlg, &layout);
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  struct Case {
    LONG above;  // pixels of the window above the top of the screen
    LONG y;      // the lower left corner restored
  } cases[] = {{39, sh - layout.cy}, {1, sh - layout.cy}, {0, sh - layout.cy}, {-20, sh - layout.cy - 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.above);
    Store(150, sh - layout.cy + c.above, layout.cx, layout.cy);
    ASSERT_TRUE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
    SWP pos;
    WinQueryWindowPos(dlg, &pos);
    EXPECT_EQ(pos.x, 150);
    EXPECT_EQ(pos.y, c.y);
    EXPECT_EQ(pos.cy, layout.cy);
  }
}

TEST_F(WindowPos, OffEveryScreenComesBackOntoThePrimaryOne)
{
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  SWP layout;
  WinQueryWindowPos(dlg, &layout);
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
    Store(c.x, c.y, layout.cx, layout.cy);
    ASSERT_TRUE(WinRestoreWindowPos("TAVIX", "WindowPos", dlg));
    SWP pos;
    WinQueryWindowPos(dlg, &pos);
    EXPECT_EQ(pos.cx, layout.cx);
    EXPECT_EQ(pos.cy, layout.cy);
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
