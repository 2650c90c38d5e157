// The main window and the Setup dialog driven in process as a user would:
// settings from and to the profile, the commands from every source, and the
// Setup dialog's arithmetic and roll-back.
#include "desktop_fixture.h"

#include "chip.h"

#include <FL/Enumerations.H>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

using chipmodel::ChipType;

namespace {

BOOL Visible(HWND frame, ULONG fid) { return WinIsWindowVisible(WinWindowFromID(frame, fid)); }

// The ways a user reaches a command of the main window.
struct CommandSource {
  const char *name;
  void (*send)(HWND dlg, USHORT command);
};

USHORT popupChoice = 0;

void ByMessage(HWND dlg, USHORT command)
{
  WinSendMsg(dlg, WM_COMMAND, MPFROM2SHORT(command, 0), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}
// The default procedure ends a dialog on a push button's OK or Cancel;
// commands 1 and 2 must not reach it whoever sends them.
void ByPushButtonMessage(HWND dlg, USHORT command)
{
  WinSendMsg(dlg, WM_COMMAND, MPFROM2SHORT(command, 0), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}
void ByKey(HWND dlg, USHORT command)
{
  // Ctrl+A always on top, Ctrl+B title bar, F3 exit.
  if (command == IDM_EXIT)
    PmTestPressKey(dlg, FL_F + 3, FALSE);
  else
    PmTestPressKey(dlg, command == IDM_ONTOP ? 'a' : 'b', TRUE);
  PmTestPump(20);
}
void ByMenu(HWND dlg, USHORT command)
{
  popupChoice = command;
  PmTestMouse(dlg, 2, TRUE, 30, 20);
  PmTestMouse(dlg, 2, FALSE, 30, 20);
  PmTestPump(20);
}

const CommandSource kSources[] = {{"WM_COMMAND", ByMessage},
                                  {"WM_COMMAND from a push button", ByPushButtonMessage},
                                  {"accelerator key", ByKey},
                                  {"pop-up menu", ByMenu}};

class MainWindowTest : public DesktopTest {
protected:
  void SetUp() override
  {
    DesktopTest::SetUp();
    chip.setReg(0, 0x27, 40);
    popupChoice = 0;
    onPopup = [](HWND, LONG, LONG) { return (ULONG)popupChoice; };
  }
  // The position a dialog from the template alone gets.
  SWP TemplatePos()
  {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_MAIN, NULL);
    SWP swp = WindowPos(dlg);
    WinDestroyWindow(dlg);
    return swp;
  }
  // Opens Setup from the main window; `user` acts in it and ends it.
  void Setup(HWND main, std::function<void(HWND)> user)
  {
    onDialog[IDD_SETUP] = std::move(user);
    Command(main, IDM_SETUP);
  }
};

// ------------------------------------------------------------------ profile

TEST_F(MainWindowTest, FirstRunUsesDefaultsAndTheTemplatePosition)
{
  SWP templ = TemplatePos();
  ULONG result = RunMain([&](HWND dlg) {
    EXPECT_EQ(Options, 5u);
    EXPECT_EQ(RefreshMs, 2000);
    EXPECT_EQ(PmTestTimerInterval(dlg, 1), 2000u);
    EXPECT_TRUE(Visible(dlg, FID_TITLEBAR));
    EXPECT_TRUE(Visible(dlg, FID_SYSMENU));
    EXPECT_TRUE(Visible(dlg, FID_MINMAX));
    EXPECT_EQ(MenuItemAttr(IDM_ONTOP, MIA_CHECKED), 0u);
    EXPECT_EQ(MenuItemAttr(IDM_TITLEBAR, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), "40 \xF8" "C");
    SWP pos = WindowPos(dlg);
    EXPECT_EQ(pos.x, templ.x);
    EXPECT_EQ(pos.y, templ.y);
    EXPECT_EQ(pos.cx, templ.cx);
    EXPECT_EQ(pos.cy, templ.cy);
    Exit(dlg);
  });
  EXPECT_EQ(result, 0u);
  ULONG stored;
  ASSERT_TRUE(StoredWord("Options", &stored));
  EXPECT_EQ(stored, 5u);
  ASSERT_TRUE(StoredWord("Refresh", &stored));
  EXPECT_EQ(stored, 2000u);
}

// Bits 3-31 mean nothing and go back as they came; a title-bar toggle
// touches bit 2 only.
TEST_F(MainWindowTest, StoredOptionsApplyAndSurviveATitlebarToggle)
{
  struct {
    ULONG stored;
    BOOL titlebar;
    ULONG ontopCheck;
    const char *mainboard;
    ULONG savedAfterToggle;
  } cases[] = {
      {0, FALSE, 0, "104 \xF8" "F", 4},
      {0xFFFFFFFF, TRUE, MIA_CHECKED, "40 \xF8" "C", 0xFFFFFFFB},
      {0xFFFFFFF8, FALSE, 0, "104 \xF8" "F", 0xFFFFFFFC},
      {OPT_CELSIUS | OPT_ONTOP, FALSE, MIA_CHECKED, "40 \xF8" "C", 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "Options 0x" << std::hex << c.stored);
    FreshStart();
    StoreWord("Options", c.stored);
    RunMain([&](HWND dlg) {
      EXPECT_EQ(Options, c.stored);
      EXPECT_EQ(Visible(dlg, FID_TITLEBAR), c.titlebar);
      EXPECT_EQ(Visible(dlg, FID_SYSMENU), c.titlebar);
      EXPECT_EQ(Visible(dlg, FID_MINMAX), c.titlebar);
      EXPECT_EQ(MenuItemAttr(IDM_TITLEBAR, MIA_CHECKED), c.titlebar ? MIA_CHECKED : 0u);
      EXPECT_EQ(MenuItemAttr(IDM_ONTOP, MIA_CHECKED), c.ontopCheck);
      EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), c.mainboard);
      Command(dlg, IDM_TITLEBAR);
      Exit(dlg);
    });
    ULONG saved;
    ASSERT_TRUE(StoredWord("Options", &saved));
    EXPECT_EQ(saved, c.savedAfterToggle);
  }
}

// No bound is put on a stored interval; the timer gets it as it is.
TEST_F(MainWindowTest, StoredRefreshIsTheTimerInterval)
{
  for (ULONG stored : {500u, 2500u, 7000u}) {
    FreshStart();
    StoreWord("Refresh", stored);
    RunMain([&](HWND dlg) {
      EXPECT_EQ(PmTestTimerInterval(dlg, 1), stored);
      Exit(dlg);
    });
    ULONG saved;
    ASSERT_TRUE(StoredWord("Refresh", &saved));
    EXPECT_EQ(saved, stored);
  }
}

// An entry of fewer than four bytes is ignored. Filling only part of the
// word would mix in the bytes of whatever the other entry left behind.
TEST_F(MainWindowTest, ShortEntriesLeaveTheDefaults)
{
  struct {
    const char *name;
    std::vector<unsigned char> options;  // empty: no entry
    std::vector<unsigned char> refresh;
    ULONG expectOptions;
    LONG expectRefresh;
  } cases[] = {
      {"short Options", {0x00, 0x00}, {}, 5, 2000},
      {"short Refresh after a full Options", {0x00, 0x00, 0x00, 0x00}, {0xF4, 0x01}, 0, 2000},
      {"one-byte Options, full Refresh", {0x02}, {0xE8, 0x03, 0x00, 0x00}, 5, 1000},
      {"empty entries", {0xAA, 0xBB, 0xCC}, {0x11}, 5, 2000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshStart();
    if (!c.options.empty())
      StoreEntry("Options", c.options);
    if (!c.refresh.empty())
      StoreEntry("Refresh", c.refresh);
    RunMain([&](HWND dlg) {
      EXPECT_EQ(Options, c.expectOptions);
      EXPECT_EQ(RefreshMs, c.expectRefresh);
      EXPECT_EQ(PmTestTimerInterval(dlg, 1), (ULONG)c.expectRefresh);
      WinDismissDlg(dlg, 0);
    });
  }
}

TEST_F(MainWindowTest, WithoutAChipOneMessageBoxAndNoProfileAccess)
{
  chip.reset(ChipType::Absent);
  ULONG result = RunMain([](HWND dlg) {
    ADD_FAILURE() << "the main window was shown";
    WinDismissDlg(dlg, 0);
  });
  EXPECT_EQ(result, 0xFFFFFFFFu);
  ASSERT_EQ(messageBoxes, std::vector<std::string>{"Cannot find an LM78"});
  EXPECT_EQ(messageBoxCaptions[0], nullptr);
  EXPECT_EQ(messageBoxStyles[0], MB_OK | MB_ERROR);
  EXPECT_TRUE(shownDialogs.empty());
  EXPECT_FALSE(ProfileExists());
  // The presence test and nothing after it.
  EXPECT_EQ(chip.trace().size(), 3u);
}

// Refused ports: the box says why under its first line, with the way out
// that fits: the administrator's grant, or none when the kernel refuses.
TEST_F(MainWindowTest, RefusedPortsTellWhyInTheMessageBox)
{
  struct {
    const char *name;
    int error;
    bool kernel;
    const char *box;
  } cases[] = {
      {"no privilege", EPERM, false,
       "Cannot find an LM78\nNo access to the I/O ports 0x290-0x296: Operation not permitted.\nAsk your "
       "administrator to grant CAP_SYS_RAWIO (see the manual page)."},
      {"refused by the kernel", ENOSYS, true,
       "Cannot find an LM78\nNo access to the I/O ports 0x290-0x296: Function not implemented.\nThe kernel does "
       "not allow port access (see the manual page)."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshStart();
    messageBoxes.clear();
    EmulatedPortRefusal() = EmulatedRefusal{c.error, c.kernel, "no access to I/O ports 0x290-0x296: ..."};
    RequestPortAccess();  // as main does first thing
    ULONG result = RunMain([](HWND dlg) {
      ADD_FAILURE() << "the main window was shown";
      WinDismissDlg(dlg, 0);
    });
    EmulatedPortRefusal() = EmulatedRefusal{};
    RequestPortAccess();
    EXPECT_EQ(result, 0xFFFFFFFFu);
    EXPECT_EQ(messageBoxes, std::vector<std::string>{c.box});
    EXPECT_FALSE(ProfileExists());
  }
}

TEST_F(MainWindowTest, PositionIsRestoredOnTheNextRun)
{
  SWP moved{};
  RunMain([&](HWND dlg) {
    WinSetWindowPos(dlg, NULLHANDLE, 210, 330, 0, 0, SWP_MOVE);
    moved = WindowPos(dlg);
    Exit(dlg);
  });
  RunMain([&](HWND dlg) {
    SWP pos = WindowPos(dlg);
    EXPECT_EQ(pos.x, moved.x);
    EXPECT_EQ(pos.y, moved.y);
    Exit(dlg);
  });
  EXPECT_EQ(moved.x, 210);
  EXPECT_EQ(moved.y, 330);
}

// Closed without its title bar, the window comes back without it and with
// the layout's size for that state.
TEST_F(MainWindowTest, TitlebarStateAndSizeComeBackOnTheNextRun)
{
  SWP full = TemplatePos();
  LONG bar = 0;
  RunMain([&](HWND dlg) {
    bar = WindowPos(WinWindowFromID(dlg, FID_TITLEBAR)).cy;
    Command(dlg, IDM_TITLEBAR);
    WinSetWindowPos(dlg, NULLHANDLE, 210, 330, 0, 0, SWP_MOVE);
    Exit(dlg);
  });
  RunMain([&](HWND dlg) {
    SWP pos = WindowPos(dlg);
    EXPECT_EQ(pos.x, 210);
    EXPECT_EQ(pos.y, 330);
    EXPECT_EQ(pos.cx, full.cx);
    EXPECT_EQ(pos.cy, full.cy - bar);
    EXPECT_FALSE(Visible(dlg, FID_TITLEBAR));
    Command(dlg, IDM_TITLEBAR);
    EXPECT_EQ(WindowPos(dlg).cy, full.cy);
    Exit(dlg);
  });
}

// ----------------------------------------------------------------- commands

// Commands 1 and 2 have the numbers of OK and Cancel; a dialog that handed
// them on would end with that result instead of the 0 of a close.
TEST_F(MainWindowTest, TwoTitlebarCommandsRestoreTheFrame)
{
  for (const CommandSource &source : kSources) {
    SCOPED_TRACE(source.name);
    FreshStart();
    ULONG result = RunMain([&](HWND dlg) {
      SWP before = WindowPos(dlg);
      LONG bar = WindowPos(WinWindowFromID(dlg, FID_TITLEBAR)).cy;
      EXPECT_GT(bar, 0);

      source.send(dlg, IDM_TITLEBAR);
      SWP hidden = WindowPos(dlg);
      EXPECT_EQ(Options & OPT_TITLEBAR, 0u);
      EXPECT_EQ(hidden.cy, before.cy - bar);
      EXPECT_EQ(hidden.cx, before.cx);
      EXPECT_EQ(hidden.x, before.x);
      EXPECT_EQ(hidden.y, before.y);  // the lower left corner stays
      EXPECT_FALSE(Visible(dlg, FID_TITLEBAR));
      EXPECT_FALSE(Visible(dlg, FID_SYSMENU));
      EXPECT_FALSE(Visible(dlg, FID_MINMAX));
      EXPECT_EQ(MenuItemAttr(IDM_TITLEBAR, MIA_CHECKED), 0u);

      source.send(dlg, IDM_TITLEBAR);
      SWP shown = WindowPos(dlg);
      EXPECT_EQ(Options & OPT_TITLEBAR, OPT_TITLEBAR);
      EXPECT_EQ(shown.cy, before.cy);
      EXPECT_EQ(shown.cx, before.cx);
      EXPECT_EQ(shown.x, before.x);
      EXPECT_EQ(shown.y, before.y);
      EXPECT_TRUE(Visible(dlg, FID_TITLEBAR));
      EXPECT_TRUE(Visible(dlg, FID_SYSMENU));
      EXPECT_TRUE(Visible(dlg, FID_MINMAX));
      EXPECT_EQ(MenuItemAttr(IDM_TITLEBAR, MIA_CHECKED), MIA_CHECKED);
      Exit(dlg);
    });
    EXPECT_EQ(result, 0u);
  }
}

TEST_F(MainWindowTest, OnTopCommandFlipsTheOptionAndItsCheckMark)
{
  for (const CommandSource &source : kSources) {
    SCOPED_TRACE(source.name);
    FreshStart();
    ULONG result = RunMain([&](HWND dlg) {
      source.send(dlg, IDM_ONTOP);
      EXPECT_EQ(Options, OPTIONS_DEFAULT | OPT_ONTOP);
      EXPECT_EQ(MenuItemAttr(IDM_ONTOP, MIA_CHECKED), MIA_CHECKED);
      // The title bar is left alone.
      EXPECT_TRUE(Visible(dlg, FID_TITLEBAR));
      source.send(dlg, IDM_ONTOP);
      EXPECT_EQ(Options, OPTIONS_DEFAULT);
      EXPECT_EQ(MenuItemAttr(IDM_ONTOP, MIA_CHECKED), 0u);
      Exit(dlg);
    });
    EXPECT_EQ(result, 0u);
  }
}

TEST_F(MainWindowTest, MenuOpensAtThePointerWithTheCurrentCheckMarks)
{
  std::vector<std::pair<LONG, LONG>> at;
  std::vector<std::pair<ULONG, ULONG>> marks;
  onPopup = [&](HWND, LONG x, LONG y) {
    at.emplace_back(x, y);
    marks.emplace_back(MenuItemAttr(IDM_ONTOP, MIA_CHECKED), MenuItemAttr(IDM_TITLEBAR, MIA_CHECKED));
    return (ULONG)0;
  };
  RunMain([&](HWND dlg) {
    PmTestMouse(dlg, 2, TRUE, 30, 20);
    PmTestMouse(dlg, 2, FALSE, 30, 20);
    Command(dlg, IDM_ONTOP);
    Command(dlg, IDM_TITLEBAR);
    PmTestMouse(dlg, 2, TRUE, 57, 12);
    PmTestMouse(dlg, 2, FALSE, 57, 12);
    Exit(dlg);
  });
  EXPECT_EQ(at, (std::vector<std::pair<LONG, LONG>>{{30, 20}, {57, 12}}));
  EXPECT_EQ(marks, (std::vector<std::pair<ULONG, ULONG>>{{0, MIA_CHECKED}, {MIA_CHECKED, 0}}));
}

TEST_F(MainWindowTest, EveryWayOfClosingSavesTheSettings)
{
  struct {
    const char *name;
    void (*close)(HWND dlg);
  } ways[] = {
      {"Exit command", [](HWND dlg) { ByMessage(dlg, IDM_EXIT); }},
      {"F3", [](HWND dlg) { ByKey(dlg, IDM_EXIT); }},
      {"Exit from the menu", [](HWND dlg) { ByMenu(dlg, IDM_EXIT); }},
      {"close from the system menu", [](HWND dlg) { WinSendMsg(dlg, WM_CLOSE, MPVOID, MPVOID); }},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.name);
    FreshStart();
    ULONG result = RunMain([&](HWND dlg) {
      Command(dlg, IDM_ONTOP);
      way.close(dlg);
    });
    EXPECT_EQ(result, 0u);
    ULONG saved;
    ASSERT_TRUE(StoredWord("Options", &saved));
    EXPECT_EQ(saved, OPTIONS_DEFAULT | OPT_ONTOP);
    ASSERT_TRUE(StoredWord("Refresh", &saved));
    EXPECT_EQ(saved, 2000u);
    char pos[256];
    ULONG length = sizeof pos;
    EXPECT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", "WindowPos", pos, &length));
  }
}

TEST_F(MainWindowTest, ACloseThatCannotWriteTheProfileWarnsOnce)
{
  struct {
    const char *name;
    std::string (*place)(const std::string &dir);  // makes it, returns USER_INI
  } places[] = {
      {"no folder can be made",
       [](const std::string &dir) {
         std::FILE *f = std::fopen((dir + "/plain").c_str(), "w");
         std::fclose(f);
         return dir + "/plain/profile.ini";
       }},
      {"a read-only profile",
       [](const std::string &dir) {
         std::string path = dir + "/read-only.ini";
         std::FILE *f = std::fopen(path.c_str(), "w");
         std::fclose(f);
         chmod(path.c_str(), 0400);
         return path;
       }},
  };
  for (const auto &place : places) {
    SCOPED_TRACE(place.name);
    FreshStart();
    std::string path = place.place(profileDir);
    setenv("USER_INI", path.c_str(), 1);
    testing::internal::CaptureStderr();
    RunMain([&](HWND dlg) { Exit(dlg); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("window_test: warning: cannot write the user profile " + path + ": ", 0), 0u) << err;
  }
}

TEST_F(MainWindowTest, AboutBoxEndsWithItsOkButtonAndTheWindowRunsOn)
{
  onDialog[IDD_ABOUT] = [](HWND about) { PmTestClickButton(about, DID_OK); };
  ULONG result = RunMain([&](HWND dlg) {
    Command(dlg, IDM_ABOUT);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    Exit(dlg);
  });
  EXPECT_EQ(shownDialogs, (std::vector<ULONG>{IDD_MAIN, IDD_ABOUT}));
  EXPECT_EQ(result, 0u);
}

TEST_F(MainWindowTest, TimerMessageRefreshesTheFields)
{
  RunMain([&](HWND dlg) {
    EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), "40 \xF8" "C");
    chip.setReg(0, 0x27, 55);
    chip.setReg(0, 0x23, 190);
    WinSendMsg(dlg, WM_TIMER, MPFROMSHORT(1), MPVOID);
    EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), "55 \xF8" "C");
    EXPECT_EQ(DlgItemText(dlg, IDC_V5), "  5.04V");
    Exit(dlg);
  });
}

// -------------------------------------------------------------- Setup dialog

TEST_F(MainWindowTest, SetupOkRestartsTheTimerWithTheNewInterval)
{
  struct {
    const char *name;
    int pixel;  // -1: the arm is not touched; INT_MAX: the end of the slider
    LONG interval;
  } cases[] = {{"untouched", -1, 2000}, {"arm to the start", 0, 500}, {"arm to the end", 1 << 30, 5500}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshStart();
    RunMain([&](HWND dlg) {
      Setup(dlg, [&](HWND setup) {
        if (c.pixel >= 0)
          PmTestMoveSlider(setup, IDC_INTERVAL, c.pixel == 0 ? 0 : SliderRange, TRUE);
        // Not yet: the running timer keeps its interval until OK.
        EXPECT_EQ(PmTestTimerInterval(dlg, 1), 2000u);
        PmTestClickButton(setup, DID_OK);
      });
      EXPECT_EQ(RefreshMs, c.interval);
      EXPECT_EQ(PmTestTimerInterval(dlg, 1), (ULONG)c.interval);
      EXPECT_EQ(Options, OPTIONS_DEFAULT);
      Exit(dlg);
    });
  }
}

TEST_F(MainWindowTest, SetupEndedOtherwiseRollsBackUnitAndInterval)
{
  struct {
    const char *name;
    void (*end)(HWND setup);
  } ends[] = {
      {"Cancel", [](HWND setup) { PmTestClickButton(setup, DID_CANCEL); }},
      {"close", [](HWND setup) { WinSendMsg(setup, WM_CLOSE, MPVOID, MPVOID); }},
  };
  for (const auto &e : ends) {
    SCOPED_TRACE(e.name);
    FreshStart();
    StoreWord("Options", 0xFFFFFFFF);
    RunMain([&](HWND dlg) {
      Setup(dlg, [&](HWND setup) {
        PmTestClickButton(setup, IDC_FAHRENHEIT);
        PmTestMoveSlider(setup, IDC_INTERVAL, 0, TRUE);
        EXPECT_EQ(RefreshMs, 500);
        e.end(setup);
      });
      EXPECT_EQ(Options, 0xFFFFFFFFu);
      EXPECT_EQ(RefreshMs, 2000);
      EXPECT_EQ(PmTestTimerInterval(dlg, 1), 2000u);
      WinSendMsg(dlg, WM_TIMER, MPFROMSHORT(1), MPVOID);
      EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), "40 \xF8" "C");
      Exit(dlg);
    });
  }
}

// The unit is taken from the radio buttons when the dialog goes away and
// shows with the next tick, not at once.
TEST_F(MainWindowTest, SetupOkChangesOnlyTheUnitBitAndShowsItAtTheNextTick)
{
  StoreWord("Options", 0xFFFFFFFF);
  RunMain([&](HWND dlg) {
    Setup(dlg, [&](HWND setup) {
      EXPECT_EQ(WinSendDlgItemMsg(setup, IDC_CELSIUS, BM_QUERYCHECK, MPVOID, MPVOID), 1u);
      EXPECT_EQ(WinSendDlgItemMsg(setup, IDC_FAHRENHEIT, BM_QUERYCHECK, MPVOID, MPVOID), 0u);
      PmTestClickButton(setup, IDC_FAHRENHEIT);
      PmTestClickButton(setup, DID_OK);
    });
    EXPECT_EQ(Options, 0xFFFFFFFEu);
    EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), "40 \xF8" "C");
    WinSendMsg(dlg, WM_TIMER, MPFROMSHORT(1), MPVOID);
    EXPECT_EQ(DlgItemText(dlg, IDC_TEMP1), "104 \xF8" "F");

    Setup(dlg, [&](HWND setup) {
      EXPECT_EQ(WinSendDlgItemMsg(setup, IDC_CELSIUS, BM_QUERYCHECK, MPVOID, MPVOID), 0u);
      EXPECT_EQ(WinSendDlgItemMsg(setup, IDC_FAHRENHEIT, BM_QUERYCHECK, MPVOID, MPVOID), 1u);
      PmTestClickButton(setup, DID_OK);
    });
    EXPECT_EQ(Options, 0xFFFFFFFEu);
    Exit(dlg);
  });
}

// What the dialog shows when it opens, for intervals on, between and off
// the slider's increments (500 ms apart from 500 to 5000 ms).
TEST_F(MainWindowTest, SetupOpensWithTheLabelAndArmOfTheCurrentInterval)
{
  struct {
    ULONG refresh;
    const char *label;
  } cases[] = {{300, "0.3 seconds"},  {500, "0.5 seconds"},  {2000, "2.0 seconds"},
               {2166, "2.1 seconds"}, {5000, "5.0 seconds"}, {5500, "5.5 seconds"},
               {7000, "7.0 seconds"}};
  std::map<ULONG, int> arm;
  int range = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.refresh);
    FreshStart();
    StoreWord("Refresh", c.refresh);
    RunMain([&](HWND dlg) {
      Setup(dlg, [&](HWND setup) {
        EXPECT_EQ(DlgItemText(setup, IDC_INTERVALTEXT), c.label);
        MRESULT info = WinSendDlgItemMsg(setup, IDC_INTERVAL, SLM_QUERYSLIDERINFO,
                                         MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID);
        EXPECT_EQ(SliderRange, SHORT2FROMMR(info));
        range = SliderRange;
        arm[c.refresh] = SHORT1FROMMR(info);
        PmTestClickButton(setup, DID_CANCEL);
      });
      // Opening the dialog changes nothing by itself.
      EXPECT_EQ(RefreshMs, (LONG)c.refresh);
      Exit(dlg);
    });
  }
  EXPECT_GT(range, 0);
  EXPECT_EQ(arm[500], 0);
  EXPECT_EQ(arm[5000], range);
  EXPECT_GT(arm[2000], 0);
  EXPECT_LT(arm[2000], range);
  EXPECT_EQ(arm[2166], arm[2000]);  // placed on the increment below
  // Off the scale the arm goes to the nearest end: 300 ms (increment -1) to
  // the first increment; 5500 ms, the far right end of the slider, and
  // 7000 ms (increments 10 and 13) to the last, not back to the start.
  EXPECT_EQ(arm[300], 0);
  EXPECT_EQ(arm[5500], range);
  EXPECT_EQ(arm[7000], range);
}

TEST_F(MainWindowTest, SliderPositionToInterval)
{
  struct {
    int range;
    USHORT control;
    USHORT code;
    MPARAM mp2;
    LONG refresh;
    const char *label;
  } cases[] = {
      {90, IDC_INTERVAL, SLN_SLIDERTRACK, 45, 3000, "3.0 seconds"},
      {90, IDC_INTERVAL, SLN_CHANGE, 0, 500, "0.5 seconds"},
      {90, IDC_INTERVAL, SLN_CHANGE, 90, 5500, "5.5 seconds"},
      {76, IDC_INTERVAL, SLN_SLIDERTRACK, 19, 1750, "1.7 seconds"},  // division truncates
      {90, IDC_INTERVAL, SLN_SLIDERTRACK, 0xFFFF002D, 3000, "3.0 seconds"},  // only the low half counts
      {90, IDC_INTERVAL, 3, 45, 2000, nullptr},           // other notifications change nothing
      {90, IDC_INTERVALTEXT, SLN_CHANGE, 45, 2000, nullptr},  // nor other controls
      {0, IDC_INTERVAL, SLN_CHANGE, 45, 2000, "2.0 seconds"},  // a slider of no length
  };
  RunMain([&](HWND dlg) {
    Setup(dlg, [&](HWND setup) {
      for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " control " << c.control << " code "
                                        << c.code << " mp2 " << c.mp2);
        RefreshMs = 2000;
        WinSetDlgItemText(setup, IDC_INTERVALTEXT, "unchanged");
        SliderRange = c.range;
        WinSendMsg(setup, WM_CONTROL, MPFROM2SHORT(c.control, c.code), c.mp2);
        EXPECT_EQ(RefreshMs, c.refresh);
        EXPECT_EQ(DlgItemText(setup, IDC_INTERVALTEXT), c.label ? c.label : "unchanged");
      }
      PmTestClickButton(setup, DID_CANCEL);
    });
    Exit(dlg);
  });
}

} // namespace
