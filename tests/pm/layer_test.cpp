// Behaviour of the window layer: message routing through dialog
// procedures, the default dialog procedure, keys, mouse, menus, slider,
// timers, frame controls and handles, driven through the test hooks that
// feed FLTK the same events the X server would.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Menu_.H>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layer_env.h"
#include "pm.h"
#include "pmfltk.h"
#include "pmres.h"
#include "pmtest.h"
#include "tavix_res.h"
#include "x_pixels.h"
#include "x_stack.h"

namespace {

// Whole logs are compared with ==, so a test can demand exact messages in exact order. The window
// is not part of the record: with two dialogs open, their messages mix in one log.
struct Msg {
  ULONG msg;
  MPARAM mp1, mp2;
  bool operator==(const Msg &) const = default;
};

// One recording procedure for all tests: it logs what arrives (timers
// counted apart) and hands everything to the default procedure, or to
// `handler` first when a test sets one.
std::vector<Msg> seen;
int timerCount = 0;
// Returning true swallows the message; returning false lets the default procedure have it as well.
std::function<bool(HWND, ULONG, MPARAM, MPARAM)> handler;

// Logging comes before the handler, so a swallowed message is still in the log. WM_ACTIVATE is
// kept out of the log but still reaches the handler, which is how the activation test sees it.
MRESULT Recorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  if (msg == WM_TIMER) {
    ++timerCount;
  } else if (msg != WM_ACTIVATE) {
    seen.push_back({msg, mp1, mp2});
  }
  if (handler && handler(hwnd, msg, mp1, mp2)) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Picks the command ids out of the log in order of arrival; the id is the low half of mp1.
std::vector<ULONG> Commands()
{
  std::vector<ULONG> out;
  for (const Msg &m : seen)
    if (m.msg == WM_COMMAND) out.push_back(SHORT1FROMMP(m.mp1));
  return out;
}

// The log, the counter and the handler are globals shared by the tests, so each test starts by
// resetting them. The hooks are taken out again afterwards, because one left in place would act on
// the dialogs of the next test.
class LayerTest : public testing::Test {
protected:
  void SetUp() override
  {
    seen.clear();
    timerCount = 0;
    handler = nullptr;
  }
  void TearDown() override
  {
    handler = nullptr;
    PmTestOnDialog(nullptr, nullptr);
    PmTestOnPopup(nullptr, nullptr);
    PmTestOnMessageBox(nullptr, nullptr);
  }
  // A dialog loaded and shown but not run modally.
  HWND Open(ULONG id)
  {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Recorder, NULLHANDLE, id, nullptr);
    WinShowWindow(dlg, TRUE);
    PmTestPump(50);
    // Drops what creation and showing have logged, so a test sees just the messages it causes
    // itself. A handler set before this call does get those early messages, and timerCount is not
    // reset here.
    seen.clear();
    return dlg;
  }
};

// ------------------------------------------------------------- dialog ends

using Action = void (*)(HWND dlg);
// A result of 0 stands for a dialog that was closed rather than ended by a button; the test
// derives from it which messages to expect.
struct EndCase {
  const char *name;
  ULONG dialog;
  Action act;
  ULONG result;
};

void ClickOk(HWND d) { PmTestClickButton(d, DID_OK); }
void ClickCancel(HWND d) { PmTestClickButton(d, DID_CANCEL); }
void PressEnter(HWND d) { PmTestPressKey(d, FL_Enter, FALSE); }
void PressEscape(HWND d) { PmTestPressKey(d, FL_Escape, FALSE); }
void SendClose(HWND d) { WinSendMsg(d, WM_CLOSE, 0, 0); }
// Hands FLTK the close event a window manager's close button causes, so the path from FL_CLOSE to
// WM_CLOSE is tested too.
void WindowManagerClose(HWND d) { Fl::handle(FL_CLOSE, PmWidget(d)->as_window()); }
void SystemMenuClose(HWND d)
{
  // The system menu's Close item, as picked from the open menu.
  auto *button = static_cast<Fl_Menu_ *>(PmWidget(WinWindowFromID(d, FID_SYSMENU)));
  const Fl_Menu_Item *close = button->find_item("&Close");
  ASSERT_NE(close, nullptr);
  button->picked(close);
}

// In the case with Escape and then Enter, the dialog has no Cancel button and the desktop as
// owner, so Escape must do nothing. Had it ended the dialog, the result would be DID_CANCEL
// instead of DID_OK.
const EndCase ENDS[] = {
    {"OkButton", IDD_SETUP, ClickOk, DID_OK},
    {"CancelButton", IDD_SETUP, ClickCancel, DID_CANCEL},
    {"EnterPressesTheDefaultButton", IDD_SETUP, PressEnter, DID_OK},
    {"EscapePressesCancel", IDD_SETUP, PressEscape, DID_CANCEL},
    {"AboutOk", IDD_ABOUT, ClickOk, DID_OK},
    {"AboutEscapeWithoutCancelThenEnter", IDD_ABOUT, [](HWND d) { PressEscape(d); PressEnter(d); }, DID_OK},
    {"CloseMessage", IDD_SETUP, SendClose, 0},
    {"WindowManagerClose", IDD_SETUP, WindowManagerClose, 0},
    {"SystemMenuClose", IDD_SETUP, SystemMenuClose, 0},
    {"MainCloses", IDD_MAIN, WindowManagerClose, 0},
};

class DialogEnds : public LayerTest, public testing::WithParamInterface<EndCase> {};

// WinDlgBox runs the dialog modally, and the hook performs the case's action inside that loop.
// What came back and what was logged is checked afterwards, from WM_INITDLG as the first message
// to WM_DESTROY as the last.
TEST_P(DialogEnds, WithTheRightResultAndMessagesInOrder)
{
  const EndCase &c = GetParam();
  // The hook is a lambda without captures, so the action has to reach it through a static.
  static Action act;
  act = c.act;
  PmTestOnDialog([](HWND dlg, ULONG, void *) { act(dlg); }, nullptr);
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, Recorder, NULLHANDLE, c.dialog, nullptr);
  EXPECT_EQ(result, c.result);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().msg, WM_INITDLG);
  EXPECT_EQ(seen.back().msg, WM_DESTROY);
  std::vector<ULONG> expected;
  if (c.result) expected.push_back(c.result);  // the button's own command
  EXPECT_EQ(Commands(), expected) << "a close must not arrive as command 1 or 2";
  bool closed = false;
  for (const Msg &m : seen) closed |= m.msg == WM_CLOSE;
  // WM_CLOSE must be there when the result is 0 and must be absent when a button ended the dialog.
  EXPECT_EQ(closed, c.result == 0);
  for (const Msg &m : seen) {
    if (m.msg == WM_COMMAND) {
      // Enter and Escape are held to this as well: a key that stands for a button has to look like
      // a press of that button.
      EXPECT_EQ(m.mp2, MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layer, DialogEnds, testing::ValuesIn(ENDS),
                         [](const testing::TestParamInfo<EndCase> &i) { return std::string(i.param.name); });

// The handler dismisses the dialog while WM_INITDLG is still being handled. The modal loop must
// notice this before it shows anything, so the hook does not run and the log holds just the first
// and the last message. The value 0xFFFFFFFF also proves that a result keeps all its 32 bits.
TEST_F(LayerTest, DismissDuringInitNeverShowsAndReturnsTheResult)
{
  handler = [](HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg == WM_INITDLG) WinDismissDlg(hwnd, 0xFFFFFFFF);
    return false;
  };
  static bool shown;
  shown = false;
  PmTestOnDialog([](HWND, ULONG, void *) { shown = true; }, nullptr);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, Recorder, NULLHANDLE, IDD_MAIN, nullptr), 0xFFFFFFFFu);
  EXPECT_FALSE(shown);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].msg, WM_DESTROY);
}

// With the desktop as owner neither key has anything to act on here. The empty log rules out a
// WM_CLOSE as well as a command.
TEST_F(LayerTest, MainDialogIgnoresEscapeAndEnter)
{
  HWND dlg = Open(IDD_MAIN);
  PmTestPressKey(dlg, FL_Escape, FALSE);
  PmTestPressKey(dlg, FL_Enter, FALSE);
  PmTestPump(20);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(WinIsWindowVisible(dlg));
  WinDestroyWindow(dlg);
}

// Escape ends a dialog owned by another frame as its Cancel button would,
// whether it has one or not; the Menu key asks for the context menu at the
// upper left corner.
TEST_F(LayerTest, EscapeInAnOwnedDialogAndTheMenuKey)
{
  HWND main = Open(IDD_MAIN);
  for (ULONG id : {IDD_ABOUT, IDD_SETUP}) {
    // The second argument makes the main window the owner. That is the difference from the About
    // case in ENDS, where the owner is the desktop and Escape does nothing.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main, Recorder, NULLHANDLE, id, nullptr);
    PmTestOnDialog([](HWND d, ULONG, void *) { PmTestPressKey(d, FL_Escape, FALSE); }, nullptr);
    EXPECT_EQ(WinProcessDlg(dlg), DID_CANCEL) << id;
    // WinProcessDlg leaves the dialog in existence after it has ended, so the caller destroys it.
    WinDestroyWindow(dlg);
  }
  PmTestOnDialog(nullptr, nullptr);
  seen.clear();
  PmTestPressKey(main, FL_Menu, FALSE);
  SWP pos;
  WinQueryWindowPos(main, &pos);
  // Window coordinates count upwards from the lower edge, so the top row is the height less one:
  // 199 in a window 200 high. The FALSE in mp2 says that the request came from the keyboard, not
  // the pointer.
  EXPECT_EQ(seen, (std::vector<Msg>{{WM_CONTEXTMENU, MPFROM2SHORT(0, pos.cy - 1), MPFROM2SHORT(FALSE, 0)}}));
  WinDestroyWindow(main);
}

// The command goes straight to the default procedure before the dialog is run. If that ended the
// dialog, WinProcessDlg returns the command; if not, the hook gets its turn and dismisses it with
// 77, a number no case uses as a command. So DID_OK from a push button gives DID_OK, and DID_OK
// from a menu gives 77.
TEST_F(LayerTest, DefaultProcedureEndsOnlyOnPushButtonsOkAndCancel)
{
  struct Case {
    USHORT command, source;
    bool ends;
  };
  const Case cases[] = {
      {DID_OK, CMDSRC_MENU, false},       {DID_CANCEL, CMDSRC_ACCELERATOR, false}, {3, CMDSRC_PUSHBUTTON, false},
      {DID_OK, CMDSRC_PUSHBUTTON, true},  {DID_CANCEL, CMDSRC_PUSHBUTTON, true},
  };
  for (const Case &c : cases) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Recorder, NULLHANDLE, IDD_MAIN, nullptr);
    WinDefDlgProc(dlg, WM_COMMAND, MPFROM2SHORT(c.command, 0), MPFROM2SHORT(c.source, FALSE));
    PmTestOnDialog([](HWND d, ULONG, void *) { WinDismissDlg(d, 77); }, nullptr);
    ULONG expected = c.ends ? c.command : 77;
    EXPECT_EQ(WinProcessDlg(dlg), expected) << c.command << " from " << c.source;
    WinDestroyWindow(dlg);
  }
}

// ----------------------------------------------------------- keys and menu

TEST_F(LayerTest, AcceleratorKeysArriveAsCommands)
{
  HWND dlg = Open(IDD_MAIN);
  ASSERT_TRUE(WinSetAccelTable(hab, WinLoadAccelTable(hab, NULLHANDLE, IDR_MAIN), dlg));
  struct Key {
    int key;
    BOOL ctrl;
    std::vector<ULONG> commands;
  };
  // The Ctrl state has to match exactly: plain a and Ctrl+F3 give nothing, although Ctrl+a and F3
  // are in the table. Ctrl+c is a key the table does not have.
  const Key keys[] = {
      {'a', TRUE, {IDM_ONTOP}}, {'b', TRUE, {IDM_TITLEBAR}}, {FL_F + 3, FALSE, {IDM_EXIT}},
      {'a', FALSE, {}},         {'c', TRUE, {}},             {FL_F + 3, TRUE, {}},
  };
  for (const Key &k : keys) {
    seen.clear();
    PmTestPressKey(dlg, k.key, k.ctrl);
    EXPECT_EQ(Commands(), k.commands) << "key " << k.key << " ctrl " << k.ctrl;
    // Runs over the whole log, not just the commands, so a stray message with another source fails
    // here too.
    for (const Msg &m : seen) EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_ACCELERATOR);
  }
  EXPECT_TRUE(WinIsWindowVisible(dlg)) << "commands 1 and 2 from keys never end the dialog";
  WinDestroyWindow(dlg);
}

TEST_F(LayerTest, MenuChoicesArriveAtTheOwnerAndCheckMarksStick)
{
  HWND dlg = Open(IDD_MAIN);
  HWND menu = WinLoadMenu(dlg, NULLHANDLE, IDR_MAIN);
  static LONG popX, popY;
  // The hook takes the place of the user: the id it returns counts as the item chosen from the
  // open menu.
  PmTestOnPopup(
      [](HWND, LONG x, LONG y, void *) -> ULONG {
        popX = x;
        popY = y;
        return IDM_SETUP;
      },
      nullptr);
  EXPECT_TRUE(WinPopupMenu(dlg, dlg, menu, 12, 34, 0, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD));
  EXPECT_EQ(popX, 12);
  EXPECT_EQ(popY, 34);
  PmTestChooseMenuItem(menu, IDM_EXIT);
  PmTestChooseMenuItem(menu, 0);  // the separator / nothing chosen
  // Three choices were made but two commands arrive, as the choice of 0 sends none.
  EXPECT_EQ(Commands(), (std::vector<ULONG>{IDM_SETUP, IDM_EXIT}));
  for (const Msg &m : seen) EXPECT_EQ(m.mp2, MPFROM2SHORT(CMDSRC_MENU, TRUE));

  // The low half of mp2 is the mask of attributes to change and the high half their new values.
  // Mask and value both MIA_CHECKED set the mark; the same mask with value 0, further down,
  // removes it.
  EXPECT_EQ(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_ONTOP, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)),
            TRUE);
  EXPECT_EQ(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_ONTOP, TRUE), MPFROMSHORT(MIA_CHECKED)), MIA_CHECKED);
  EXPECT_EQ(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_TITLEBAR, TRUE), MPFROMSHORT(MIA_CHECKED)), 0u);
  // The FLTK items are looked at as well, since they are what is drawn: entry 0 is IDM_ONTOP and
  // entry 1 is IDM_TITLEBAR.
  const Fl_Menu_Item *items = PmMenuItems(menu);
  EXPECT_TRUE(items[0].value());
  EXPECT_FALSE(items[1].value());
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_ONTOP, TRUE), MPFROM2SHORT(MIA_CHECKED, 0));
  EXPECT_FALSE(PmMenuItems(menu)[0].value());

  // The main window destroys its menu while closing and may still address
  // it afterwards: nothing happens.
  ASSERT_TRUE(WinDestroyWindow(menu));
  seen.clear();
  EXPECT_EQ(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_TITLEBAR, TRUE), MPFROM2SHORT(MIA_CHECKED, 0)), 0u);
  EXPECT_FALSE(WinPopupMenu(dlg, dlg, menu, 0, 0, 0, 0));
  PmTestChooseMenuItem(menu, IDM_EXIT);
  EXPECT_TRUE(seen.empty());
  WinDestroyWindow(dlg);
}

TEST_F(LayerTest, SystemMenuHasThePopupMenusFont)
{
  HWND dlg = Open(IDD_MAIN);
  HWND menu = WinLoadMenu(dlg, NULLHANDLE, IDR_MAIN);
  // This refers into the menu's own item array, so the comparisons have to be done before the menu
  // is destroyed.
  const Fl_Menu_Item &item = PmMenuItems(menu)[0];
  auto *sysmenu = static_cast<Fl_Menu_ *>(PmWidget(WinWindowFromID(dlg, FID_SYSMENU)));
  ASSERT_NE(sysmenu, nullptr);
  EXPECT_EQ(sysmenu->textfont(), item.labelfont_);
  EXPECT_EQ(sysmenu->textsize(), item.labelsize_);
  WinDestroyWindow(menu);
  WinDestroyWindow(dlg);
}

// ------------------------------------------------------------------- mouse

TEST_F(LayerTest, PressesOnBodyAndStaticsReachTheProcedureInWindowCoordinates)
{
  HWND dlg = Open(IDD_MAIN);
  SWP field;
  // The field's position is relative to the lower left corner of the dialog, the same corner the
  // mouse messages count from. Two pixels further in is therefore on the field and can be expected
  // unchanged in mp1.
  WinQueryWindowPos(WinWindowFromID(dlg, IDC_FAN1), &field);
  const int fx = field.x + 2, fy = field.y + 2;  // on a value field
  PmTestMouse(dlg, 1, TRUE, fx, fy);
  PmTestMouse(dlg, 1, FALSE, fx, fy);
  PmTestMouse(dlg, 2, TRUE, 5, 4);  // on the border, lower left
  PmTestMouse(dlg, 2, FALSE, 5, 4);
  // Button 1 reports press and release, button 2 just the press. Comparing the complete log also
  // shows that a press on a static does not arrive twice, once for the control and once for the
  // dialog.
  std::vector<Msg> expected = {
      {WM_BUTTON1DOWN, MPFROM2SHORT(fx, fy), 0},
      {WM_BUTTON1UP, MPFROM2SHORT(fx, fy), 0},
      {WM_BUTTON2DOWN, MPFROM2SHORT(5, 4), 0},
  };
  EXPECT_EQ(seen, expected);
  WinDestroyWindow(dlg);
}

TEST_F(LayerTest, TrackFrameMovesTheWindowWithThePointer)
{
  // Plays the part of a program that lets its window be dragged by the body: TF_MOVE on the press
  // starts the tracking, and flags of 0 on the release end it.
  handler = [](HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg == WM_BUTTON1DOWN) WinSendMsg(hwnd, WM_TRACKFRAME, TF_MOVE, 0);
    if (msg == WM_BUTTON1UP) WinSendMsg(hwnd, WM_TRACKFRAME, 0, 0);
    return false;
  };
  HWND dlg = Open(IDD_MAIN);
  SWP before, after;
  WinQueryWindowPos(dlg, &before);
  PmTestMouse(dlg, 1, TRUE, 20, 20);
  PmTestMouse(dlg, 1, FALSE, 50, 30);  // 30 right, 10 up
  PmTestPump(20);
  WinQueryWindowPos(dlg, &after);
  EXPECT_EQ(after.x, before.x + 30);
  EXPECT_EQ(after.y, before.y + 10);
  // A move must leave the size as it was.
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.cy, before.cy);
  WinDestroyWindow(dlg);
}

// ----------------------------------------------------------------- slider

TEST_F(LayerTest, SliderReportsPixelsAndPlacingTheArmSendsNothing)
{
  HWND dlg = Open(IDD_SETUP);
  const MPARAM range = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
  const MPARAM increment = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
  MRESULT r = WinSendDlgItemMsg(dlg, IDC_INTERVAL, SLM_QUERYSLIDERINFO, range, 0);
  // A range query answers with the arm's position in the low half and the length of its travel in
  // the high half, both in pixels. The travel depends on the font and the layout, so it is checked
  // for plausibility against the control's width and then used to derive the other numbers.
  const int travel = SHORT2FROMMR(r);
  EXPECT_EQ(SHORT1FROMMR(r), 0);
  SWP pos;
  WinQueryWindowPos(WinWindowFromID(dlg, IDC_INTERVAL), &pos);
  EXPECT_GT(travel, pos.cx / 2);
  EXPECT_LT(travel, pos.cx);

  struct Place {
    USHORT increment;
    MRESULT ok;
    int arm;
  };
  // Ten increments, 0 to 9, leave nine gaps, so with a travel of 180 increment 3 lies at 3 * 180 /
  // 9 = 60 and increment 9 at 180. The order of the rows matters: 10 and 65535 are refused and
  // must leave the arm where the row before put it, at 0.
  const Place places[] = {{3, TRUE, 3 * travel / 9}, {9, TRUE, travel}, {0, TRUE, 0}, {10, FALSE, 0}, {65535, FALSE, 0}};
  for (const Place &p : places) {
    EXPECT_EQ(WinSendDlgItemMsg(dlg, IDC_INTERVAL, SLM_SETSLIDERINFO, increment, p.increment), p.ok) << p.increment;
    r = WinSendDlgItemMsg(dlg, IDC_INTERVAL, SLM_QUERYSLIDERINFO, range, 0);
    EXPECT_EQ(SHORT1FROMMR(r), p.arm) << p.increment;
    EXPECT_EQ(SHORT2FROMMR(r), travel);
  }
  EXPECT_TRUE(seen.empty()) << "placing the arm notifies nobody";

  // Dragging reports every pixel; letting go snaps to the nearest of the
  // ten increments and reports that.
  const int drag = travel / 2 + 1;
  PmTestMoveSlider(dlg, IDC_INTERVAL, drag, FALSE);
  PmTestMoveSlider(dlg, IDC_INTERVAL, drag + 3, TRUE);
  // With a travel of 180, drag is 91 and the arm is let go at 94. Then 94 * 18 / 180 is 9 in whole
  // numbers, and (9 + 1) / 2 gives increment 5, which lies at 5 * 180 / 9 = 100. This rounds 4.7
  // up without floating point.
  int nearest = (drag + 3) * 9 * 2 / travel;  // twice the increment, for rounding
  nearest = (nearest + 1) / 2;
  std::vector<Msg> expected = {
      {WM_CONTROL, MPFROM2SHORT(IDC_INTERVAL, SLN_SLIDERTRACK), MPFROM2SHORT(drag, 0)},
      {WM_CONTROL, MPFROM2SHORT(IDC_INTERVAL, SLN_SLIDERTRACK), MPFROM2SHORT(drag + 3, 0)},
      {WM_CONTROL, MPFROM2SHORT(IDC_INTERVAL, SLN_CHANGE), MPFROM2SHORT(nearest * travel / 9, 0)},
  };
  EXPECT_EQ(seen, expected);
  seen.clear();
  PmTestMoveSlider(dlg, IDC_INTERVAL, travel + 50, TRUE);  // beyond the end
  ASSERT_FALSE(seen.empty());
  // The last message is the one sent on letting go; it must name the end of the travel, not the 50
  // pixels beyond it.
  EXPECT_EQ(SHORT1FROMMP(seen.back().mp2), travel);
  WinDestroyWindow(dlg);
}

// After the first check mark, all changes come from clicks. The test itself unchecks nothing, so a
// button that goes off has been switched off by its neighbour in the group.
TEST_F(LayerTest, RadioButtonsOfOneGroupCheckExclusively)
{
  HWND dlg = Open(IDD_SETUP);
  auto checked = [&](ULONG id) { return WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, 0, 0); };
  EXPECT_EQ(WinSendDlgItemMsg(dlg, IDC_CELSIUS, BM_SETCHECK, 1, 0), 0u);
  EXPECT_EQ(WinSendDlgItemMsg(dlg, IDC_CELSIUS, BM_SETCHECK, 1, 0), 1u) << "the previous state";
  PmTestClickButton(dlg, IDC_FAHRENHEIT);
  EXPECT_EQ(checked(IDC_CELSIUS), 0u);
  EXPECT_EQ(checked(IDC_FAHRENHEIT), 1u);
  PmTestClickButton(dlg, IDC_FAHRENHEIT);  // again: stays checked
  EXPECT_EQ(checked(IDC_FAHRENHEIT), 1u);
  PmTestClickButton(dlg, IDC_CELSIUS);
  EXPECT_EQ(checked(IDC_CELSIUS), 1u);
  EXPECT_EQ(checked(IDC_FAHRENHEIT), 0u);
  EXPECT_TRUE(Commands().empty()) << "radio buttons send no commands";
  WinDestroyWindow(dlg);
}

TEST_F(LayerTest, TabVisitsTheTabStopsInTemplateOrder)
{
  HWND dlg = Open(IDD_SETUP);
  Fl_Widget *slider = PmWidget(WinWindowFromID(dlg, IDC_INTERVAL));
  Fl_Widget *ok = PmWidget(WinWindowFromID(dlg, DID_OK));
  Fl_Widget *cancel = PmWidget(WinWindowFromID(dlg, DID_CANCEL));
  // Gives the round a known start. Three steps must lead to OK, to Cancel and back to the slider,
  // which shows both that Tab wraps around and that it passes over the radio buttons.
  slider->take_focus();
  std::vector<Fl_Widget *> visited;
  for (int i = 0; i < 3; ++i) {
    PmTestPressKey(dlg, FL_Tab, FALSE);
    visited.push_back(Fl::focus());
  }
  EXPECT_EQ(visited, (std::vector<Fl_Widget *>{ok, cancel, slider}));
  WinDestroyWindow(dlg);
}

// ------------------------------------------------------------------- text

TEST_F(LayerTest, TextsAreCodePage850AndComeBackAsSet)
{
  HWND dlg = Open(IDD_MAIN);
  struct Case {
    const char *cp850;
    const char *shown;
  };
  // Each text is given as the program writes it and as FLTK must hold it. Byte F8 becomes the two
  // UTF-8 bytes C2 B0. An @ is doubled because FLTK would otherwise read it as the start of a
  // symbol, while the & stays single.
  const Case cases[] = {
      {"38 \xF8" "C", "38 \xC2\xB0" "C"},
      {"-10 \xF8" "F", "-10 \xC2\xB0" "F"},
      {"  4.98V", "  4.98V"},
      {"@x & y", "@@x & y"},
      {"", ""},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(WinSetDlgItemText(dlg, IDC_TEMP1, c.cp850));
    PmTestPump(0);  // a static shows its new text from the next paint on
    const char *label = PmWidget(WinWindowFromID(dlg, IDC_TEMP1))->label();
    // A label may be null for an empty text, and EXPECT_STREQ would tell null from an empty
    // string.
    EXPECT_STREQ(label ? label : "", c.shown);
    char back[32];
    // The length counts the bytes that were set, not those of the label: the first text has 5
    // bytes in code page 850 and 6 in UTF-8.
    EXPECT_EQ(WinQueryDlgItemText(dlg, IDC_TEMP1, sizeof back, back), static_cast<LONG>(strlen(c.cp850)));
    EXPECT_STREQ(back, c.cp850);
  }
  WinSetDlgItemText(dlg, IDC_TEMP1, "123456");
  char small[4];
  // Four bytes hold three characters and the closing zero, and the zero is not counted in the
  // result.
  EXPECT_EQ(WinQueryDlgItemText(dlg, IDC_TEMP1, sizeof small, small), 3);
  EXPECT_STREQ(small, "123");
  WinDestroyWindow(dlg);
}

// Runs the loop until the field has painted everything it is going to: the
// X server has answered every request so far and a pump painted nothing.
void Settle(HWND field)
{
  ULONG before;
  do {
    before = PmTestPaints(field);
    // The sync comes before the pump so that exposures the server still owes are in the queue when
    // the pump handles them. One quiet round ends the loop.
    SyncWithServer();
    PmTestPump(30);
  } while (PmTestPaints(field) != before);
}

// One refresh pass writes a field several times; the field paints again only
// when the text at the end of the pass is not the one it shows.
struct PassCase {
  const char *name;
  std::vector<const char *> writes;  // within one pass, the field showing "2636 rpm"
  ULONG paints;
};
// The number of writes does not matter, just the last one: n/a followed by 2636 rpm ends where it
// began and costs no paint, while n/a followed by 2637 rpm costs one, not two.
const PassCase PASSES[] = {
    {"SameTextAgain", {"2636 rpm"}, 0},
    {"ResetAndTheSameReading", {"n/a", "2636 rpm"}, 0},
    {"ResetTwiceAndTheSameReading", {"n/a", "2636 rpm", "n/a", "2636 rpm"}, 0},
    {"NewReading", {"2637 rpm"}, 1},
    {"ResetAndANewReading", {"n/a", "2637 rpm"}, 1},
    {"ResetAlone", {"n/a"}, 1},
    {"LongerText", {"n/a", "12345 rpm and more"}, 1},
    {"Emptied", {""}, 1},
};

class TextPasses : public LayerTest, public testing::WithParamInterface<PassCase> {};

TEST_P(TextPasses, PaintOnlyWhatChanged)
{
  const PassCase &c = GetParam();
  HWND dlg = Open(IDD_MAIN);
  HWND field = WinWindowFromID(dlg, IDC_FAN1), neighbour = WinWindowFromID(dlg, IDC_FAN3);
  WinSetDlgItemText(dlg, IDC_FAN1, "2636 rpm");
  // Without this, a late exposure from the opening of the dialog would be counted as a paint
  // caused by the writes.
  Settle(field);
  ULONG before = PmTestPaints(field);
  // No events run between these writes, which is what makes them one pass; a pump in the loop
  // would let the field paint the texts in between.
  for (const char *text : c.writes) WinSetDlgItemText(dlg, IDC_FAN1, text);
  // A field two rows down (its damage never reaches the first) gets the
  // final text in one write: both must look alike.
  WinSetDlgItemText(dlg, IDC_FAN3, c.writes.back());
  PmTestPump(30);
  EXPECT_EQ(PmTestPaints(field) - before, c.paints);
  EXPECT_STREQ(PmWidget(field)->label(), c.writes.back());
  char back[32];
  WinQueryDlgItemText(dlg, IDC_FAN1, sizeof back, back);
  EXPECT_STREQ(back, c.writes.back());

  // What is on the screen: the field as the neighbour, which was written once.
  Fl_Window *win = PmWidget(dlg)->as_window();
  auto Pixels = [&](HWND h) {
    Fl_Widget *w = PmWidget(h);
    return WindowPixels(win, w->x(), w->y(), w->w(), w->h());
  };
  // Fields of different width would give pictures that cannot be compared.
  ASSERT_EQ(PmWidget(field)->w(), PmWidget(neighbour)->w());
  std::vector<unsigned long> shown = Pixels(field);
  // Two failed readings would both be empty and compare as equal, so an empty one is ruled out
  // first.
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown, Pixels(neighbour));
  WinDestroyWindow(dlg);
}

INSTANTIATE_TEST_SUITE_P(Layer, TextPasses, testing::ValuesIn(PASSES),
                         [](const testing::TestParamInfo<PassCase> &i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ timers

TEST_F(LayerTest, TimersRestartWithTheNewIntervalAndNeverSpin)
{
  HWND dlg = Open(IDD_MAIN);
  EXPECT_EQ(WinStartTimer(hab, dlg, 1, 2000), 1u);
  EXPECT_EQ(PmTestTimerInterval(dlg, 1), 2000u);
  EXPECT_EQ(WinStartTimer(hab, dlg, 1, 100), 1u);
  EXPECT_EQ(PmTestTimerInterval(dlg, 1), 100u) << "a second start sets the new interval";
  timerCount = 0;
  PmTestPump(550);
  // About five ticks of 100 ms fit into 550 ms, and the lower bound leaves room for a slow
  // machine. Had the first interval of 2000 ms stayed in force, there would be none.
  EXPECT_GE(timerCount, 3);
  EXPECT_LE(timerCount, 6) << "one timer, not two";

  // Interval 0 would spin; the layer holds it to 32 ms.
  WinStartTimer(hab, dlg, 1, 0);
  timerCount = 0;
  PmTestPump(500);
  EXPECT_GE(timerCount, 1);
  // The limit is 500 / 32 + 1 = 16 ticks; a timer that really ran with interval 0 would go far
  // beyond it.
  EXPECT_LE(timerCount, 500 / 32 + 1);

  // The largest interval must stay a long one. If it overflowed on the way to FLTK, ticks would
  // turn up within the 100 ms.
  WinStartTimer(hab, dlg, 1, 0xFFFFFFFF);
  timerCount = 0;
  PmTestPump(100);
  EXPECT_EQ(timerCount, 0);
  EXPECT_EQ(PmTestTimerInterval(dlg, 1), 0xFFFFFFFFu);

  EXPECT_TRUE(WinStopTimer(hab, dlg, 1));
  // An interval of 0 is the answer for a timer that does not exist. It cannot be mistaken for a
  // running one, as a start with 0 is raised to 32.
  EXPECT_EQ(PmTestTimerInterval(dlg, 1), 0u);
  EXPECT_FALSE(WinStopTimer(hab, dlg, 1));
  // Left running on purpose when the window goes, so that the destruction has to end it.
  WinStartTimer(hab, dlg, 2, 40);
  WinDestroyWindow(dlg);
  EXPECT_EQ(PmTestTimerInterval(dlg, 2), 0u) << "timers end with their window";
  timerCount = 0;
  PmTestPump(100);
  EXPECT_EQ(timerCount, 0);
}

TEST_F(LayerTest, TimersKeepTickingWhileANestedDialogRuns)
{
  HWND main = Open(IDD_MAIN);
  WinStartTimer(hab, main, 1, 40);
  timerCount = 0;
  // The hook pumps while the About box is open, so these ticks arrive inside the nested modal
  // loop. The box uses the default procedure instead of Recorder, so timerCount holds ticks of the
  // main window alone.
  PmTestOnDialog(
      [](HWND about, ULONG, void *) {
        PmTestPump(300);
        PmTestClickButton(about, DID_OK);
      },
      nullptr);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, main, WinDefDlgProc, NULLHANDLE, IDD_ABOUT, nullptr), DID_OK);
  EXPECT_GE(timerCount, 3);
  WinDestroyWindow(main);
}

// --------------------------------------------------------- frame controls

TEST_F(LayerTest, HidingTheTitleBarAndShrinkingKeepsTheLowerLeftCorner)
{
  HWND dlg = Open(IDD_MAIN);
  HWND bar = WinWindowFromID(dlg, FID_TITLEBAR);
  const HWND frameControls[] = {bar, WinWindowFromID(dlg, FID_SYSMENU), WinWindowFromID(dlg, FID_MINMAX)};
  SWP frame, barPos, field, after, fieldAfter;
  WinQueryWindowPos(dlg, &frame);
  WinQueryWindowPos(bar, &barPos);
  WinQueryWindowPos(WinWindowFromID(dlg, IDC_FAN1), &field);
  Fl_Widget *fieldWidget = PmWidget(WinWindowFromID(dlg, IDC_FAN1));
  const int fieldTop = fieldWidget->y();
  const int windowTop = PmWidget(dlg)->y();

  for (HWND h : frameControls) {
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(h));
    WinShowWindow(h, FALSE);
    EXPECT_FALSE(WinIsWindowVisible(h));
    EXPECT_FALSE(PmWidget(h)->visible());
  }
  // With SWP_SIZE alone the two zeros for the position are ignored; the height loses exactly what
  // the title bar took up.
  WinSetWindowPos(dlg, NULLHANDLE, 0, 0, frame.cx, frame.cy - barPos.cy, SWP_SIZE);
  PmTestPump(30);
  WinQueryWindowPos(dlg, &after);
  EXPECT_EQ(after.x, frame.x);
  EXPECT_EQ(after.y, frame.y) << "lower left corner stays";
  EXPECT_EQ(after.cy, frame.cy - barPos.cy);
  EXPECT_EQ(PmWidget(dlg)->y(), windowTop + barPos.cy) << "the top edge moves down";
  WinQueryWindowPos(WinWindowFromID(dlg, IDC_FAN1), &fieldAfter);
  EXPECT_EQ(fieldAfter.y, field.y) << "controls keep their place above the lower edge";
  EXPECT_EQ(fieldWidget->y(), fieldTop - barPos.cy);

  // The same steps backwards must restore the first layout exactly, so that switching the title
  // bar off and on does not make the window creep.
  for (HWND h : frameControls) WinShowWindow(h, TRUE);
  WinSetWindowPos(dlg, NULLHANDLE, 0, 0, after.cx, after.cy + barPos.cy, SWP_SIZE);
  WinQueryWindowPos(dlg, &after);
  EXPECT_EQ(after.y, frame.y);
  EXPECT_EQ(after.cy, frame.cy);
  EXPECT_TRUE(WinIsWindowVisible(bar));
  EXPECT_EQ(fieldWidget->y(), fieldTop);
  WinDestroyWindow(dlg);
}

TEST_F(LayerTest, MoveAndRaise)
{
  HWND a = Open(IDD_MAIN);
  HWND b = Open(IDD_ABOUT);
  ASSERT_TRUE(WinSetWindowPos(a, NULLHANDLE, 10, 20, 0, 0, SWP_MOVE));
  SWP pos;
  WinQueryWindowPos(a, &pos);
  EXPECT_EQ(pos.x, 10);
  EXPECT_EQ(pos.y, 20);

  // X keeps its top-level windows in stacking order, bottom first.
  auto stackIndex = [](HWND h) { return StackIndex(PmWidget(h)->as_window()); };
  // The window opened last starts on top, so raising the first one has to reverse the order.
  EXPECT_LT(stackIndex(a), stackIndex(b));
  WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_GT(stackIndex(a), stackIndex(b));
  WinDestroyWindow(b);
  WinDestroyWindow(a);
}

// ---------------------------------------------------------------- handles

TEST_F(LayerTest, HandlesAreNeverReusedAndDeadOnesDoNothing)
{
  HWND first = Open(IDD_SETUP);
  HWND control = WinWindowFromID(first, IDC_CELSIUS);
  HWND bar = WinWindowFromID(first, FID_TITLEBAR);
  ASSERT_TRUE(WinDestroyWindow(first));
  HWND second = Open(IDD_SETUP);
  // New handles being greater than the old ones is what shows that numbers are not handed out
  // again; a stale handle can then not hit a newer window.
  EXPECT_GT(second, first);
  EXPECT_GT(WinWindowFromID(second, IDC_CELSIUS), control);
  // A dialog, one of its controls and one of its frame controls: all three handles die with the
  // dialog. Each call must report failure in its own way, whether 0, FALSE or DID_ERROR.
  for (HWND dead : {first, control, bar}) {
    SWP swp;
    char text[8];
    EXPECT_EQ(WinSendMsg(dead, WM_CLOSE, 0, 0), 0u);
    EXPECT_EQ(WinSendMsg(dead, BM_SETCHECK, 1, 0), 0u);
    EXPECT_FALSE(WinQueryWindowPos(dead, &swp));
    EXPECT_FALSE(WinSetWindowPos(dead, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SIZE));
    EXPECT_FALSE(WinShowWindow(dead, TRUE));
    EXPECT_FALSE(WinIsWindowVisible(dead));
    EXPECT_FALSE(WinDestroyWindow(dead));
    EXPECT_FALSE(WinDismissDlg(dead, 1));
    EXPECT_FALSE(WinSetDlgItemText(dead, IDC_CELSIUS, "x"));
    EXPECT_EQ(WinQueryDlgItemText(dead, IDC_CELSIUS, sizeof text, text), 0);
    EXPECT_EQ(WinStartTimer(hab, dead, 1, 100), 0u);
    EXPECT_EQ(WinProcessDlg(dead), DID_ERROR);
  }
  // The dead control had the same id as this one, and BM_SETCHECK was sent to it above. A check
  // mark here would mean that the message had found the new control.
  EXPECT_EQ(WinSendMsg(WinWindowFromID(second, IDC_CELSIUS), BM_QUERYCHECK, 0, 0), 0u) << "the new dialog is untouched";
  WinDestroyWindow(second);
}

// ------------------------------------------------------ boxes and icons

TEST_F(LayerTest, MessageBoxHookSeesTheBox)
{
  static std::string text;
  static const char *caption;
  static ULONG style;
  PmTestOnMessageBox(
      [](const char *t, const char *c, ULONG s, void *) -> ULONG {
        text = t;
        caption = c;
        style = s;
        return MBID_OK;
      },
      nullptr);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find an LM78", nullptr, 0, MB_OK | MB_ERROR), MBID_OK);
  EXPECT_EQ(text, "Cannot find an LM78");
  // The hook gets the missing caption as null, exactly as passed in; the title Error in the next
  // test appears when the real window is made.
  EXPECT_EQ(caption, nullptr);
  EXPECT_EQ(style, MB_OK | MB_ERROR);
}

TEST_F(LayerTest, MessageBoxIsARealModalWindowTitledError)
{
  // Close the box from a timer once it is up, as a user would.
  static std::string title;
  title.clear();
  // Has to be set before the call below, which does not return until the box is gone. Hiding the
  // window ends the box, and the result is still MBID_OK although no button was pressed.
  Fl::add_timeout(0.3, [](void *) {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
      if (w->modal() && w->label()) {
        title = w->label();
        w->hide();
        break;
      }
    }
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find an LM78", nullptr, 0, MB_OK | MB_ERROR), MBID_OK);
  EXPECT_EQ(title, "Error");
}

TEST_F(LayerTest, OwnProgramFileCarriesIconOne)
{
  // This path leads to the running test program, so the icon has to be linked into it.
  HPOINTER icon = WinLoadFileIcon("/proc/self/exe", FALSE);
  ASSERT_NE(icon, NULLHANDLE);
  EXPECT_EQ(WinLoadFileIcon("/bin/sh", FALSE), NULLHANDLE) << "other files carry no icon";
  EXPECT_EQ(WinLoadFileIcon("/no/such/file", FALSE), NULLHANDLE);
  HWND dlg = Open(IDD_MAIN);
  Fl_Window *win = PmWidget(dlg)->as_window();
  EXPECT_EQ(IconPropertyLength(win), 0);
  EXPECT_EQ(WinSendMsg(dlg, WM_SETICON, icon, 0), TRUE);
  PmTestPump(20);
  // The property holds the width and the height followed by one element for each pixel, so 2 +
  // 1600 = 1602 elements.
  EXPECT_EQ(IconPropertyLength(win), 2 + 40 * 40) << "the window manager sees the 40x40 picture";
  EXPECT_TRUE(WinFreeFileIcon(icon));
  EXPECT_FALSE(WinFreeFileIcon(icon));
  EXPECT_EQ(WinSendMsg(dlg, WM_SETICON, icon, 0), 0u) << "a freed icon is gone";
  WinDestroyWindow(dlg);
}

TEST_F(LayerTest, ActivationArrivesAsWmActivate)
{
  static std::vector<MPARAM> activations;
  activations.clear();
  handler = [](HWND, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg == WM_ACTIVATE) activations.push_back(mp1);
    return false;
  };
  HWND dlg = Open(IDD_MAIN);
  Fl_Window *win = PmWidget(dlg)->as_window();
  // Showing the dialog may already have activated it, so the list is emptied again before the two
  // events are sent by hand.
  activations.clear();
  Fl::handle(FL_FOCUS, win);
  Fl::handle(FL_UNFOCUS, win);
  EXPECT_EQ(activations, (std::vector<MPARAM>{TRUE, FALSE}));
  WinDestroyWindow(dlg);
}

}  // namespace
