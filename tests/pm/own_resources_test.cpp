// The layer with resources of the test's own: a frame without title bar,
// two radio groups in one dialog, a dialog placed relative to its parent,
// dragging by the title bar.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cmath>

#include "layer_env.h"
#include "pm.h"
#include "pmfltk.h"
#include "pmres.h"
#include "pmtest.h"

namespace {

const ULONG RADIO = BS_AUTORADIOBUTTON | WS_VISIBLE;
const ULONG GROUP = SS_GROUPBOX | WS_VISIBLE | WS_GROUP;

const PmControlTemplate BARE_CONTROLS[] = {
    {PmClass::Static, SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE | WS_GROUP, 10, "bare", 2, 2, 30, 8},
};
// A control with WS_GROUP opens a group that runs up to the next one that has it. That makes three
// groups here: a1 and a2, b1 and b2, and c1 alone, although c1 stands in the same column as the
// buttons of B.
const PmControlTemplate RADIO_CONTROLS[] = {
    {PmClass::Static, GROUP, 0xFFFF, "A", 1, 1, 40, 40},
    {PmClass::Button, RADIO, 11, "a1", 2, 30, 30, 8},
    {PmClass::Button, RADIO, 12, "a2", 2, 20, 30, 8},
    {PmClass::Static, GROUP, 0xFFFF, "B", 45, 1, 40, 40},
    {PmClass::Button, RADIO, 21, "b1", 46, 30, 30, 8},
    {PmClass::Button, RADIO, 22, "b2", 46, 20, 30, 8},
    {PmClass::Button, RADIO | WS_GROUP, 31, "c1", 46, 10, 30, 8},
};
const PmDialogTemplate DIALOGS[] = {
    {100, "Bare", 10, 10, 50, 20, 0, WS_VISIBLE | FS_DLGBORDER, "8.Helv", BARE_CONTROLS},
    {101, "Radios", 20, 30, 90, 45, FCF_TITLEBAR | FCF_SYSMENU, WS_VISIBLE | FS_DLGBORDER, "8.Helv", RADIO_CONTROLS},
};
// Just dialogs are supplied; the other three tables stay empty.
const PmResources RESOURCES = {DIALOGS, {}, {}, {}};

}  // namespace

// Stands outside the unnamed namespaces because it needs external linkage to be found by other
// units. The data is static, so the reference stays valid.
const PmResources &PmProgramResources()
{
  return RESOURCES;
}

namespace {

TEST(OwnResources, FrameWithoutTitleBarHasNoFrameControls)
{
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 100, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(dlg, FID_TITLEBAR), NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(dlg, FID_SYSMENU), NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(dlg, FID_MINMAX), NULLHANDLE);
  PmFontMetrics m = PmDialogFont("8.Helv");
  SWP frame;
  WinQueryWindowPos(dlg, &frame);
  // The template's height of 20 dialog units plus the border above and below: with 2 pixels to a
  // unit and a border of 4, that is 40 + 8 = 48. A height reserved for a title bar would show up
  // here.
  EXPECT_EQ(frame.cy, std::lround(20 * m.unitY) + 2 * PmFrameBorder()) << "just the client area";
  WinDestroyWindow(dlg);
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 999, nullptr), NULLHANDLE)
      << "no such template";
}

TEST(OwnResources, RadioGroupsAreSeparatedByGroupControls)
{
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 101, nullptr);
  WinShowWindow(dlg, TRUE);
  PmTestPump(30);
  auto checked = [&](ULONG id) { return WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, 0, 0); };
  PmTestClickButton(dlg, 11);
  PmTestClickButton(dlg, 21);
  PmTestClickButton(dlg, 31);
  EXPECT_EQ(checked(11), 1u);
  EXPECT_EQ(checked(21), 1u) << "c1 opens a group of its own";
  EXPECT_EQ(checked(31), 1u);
  PmTestClickButton(dlg, 12);
  EXPECT_EQ(checked(11), 0u);
  EXPECT_EQ(checked(12), 1u);
  EXPECT_EQ(checked(21), 1u) << "group B untouched";
  PmTestClickButton(dlg, 22);
  EXPECT_EQ(checked(21), 0u);
  EXPECT_EQ(checked(31), 1u) << "group C untouched";
  WinDestroyWindow(dlg);
}

TEST(OwnResources, PositionIsRelativeToTheParentAndTheTitleBarDrags)
{
  HWND parent = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 100, nullptr);
  WinSetWindowPos(parent, NULLHANDLE, 200, 300, 0, 0, SWP_MOVE);
  HWND child = WinLoadDlg(parent, parent, WinDefDlgProc, NULLHANDLE, 101, nullptr);
  PmFontMetrics m = PmDialogFont("8.Helv");
  SWP pos;
  WinQueryWindowPos(child, &pos);
  // The template's 20 and 30 are dialog units counted from the parent's lower left corner. At 1.5
  // pixels to a unit, x would be 200 + 30 = 230.
  EXPECT_EQ(pos.x, 200 + std::lround(20 * m.unitX));
  EXPECT_EQ(pos.y, 300 + std::lround(30 * m.unitY));

  WinShowWindow(child, TRUE);
  PmTestPump(30);
  Fl_Widget *bar = PmWidget(WinWindowFromID(child, FID_TITLEBAR));
  Fl_Window *win = PmWidget(child)->as_window();
  int bx = bar->x() + bar->w() / 2, by = bar->y() + bar->h() / 2;
  // Fills in FLTK's event state by hand, with positions inside the window and on the screen. On a
  // release no button counts as held any more.
  auto send = [&](int event, int dx, int dy) {
    Fl::e_x = bx + dx;
    Fl::e_y = by + dy;
    Fl::e_x_root = win->x() + bx + dx;  // where the window was at the press
    Fl::e_y_root = win->y() + by + dy;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
    Fl::handle(event, win);
  };
  // Kept from before the press: the window moves during the drag, so screen positions worked out
  // from its current place would shift with it.
  const int x0 = win->x(), y0 = win->y();
  send(FL_PUSH, 0, 0);
  Fl::e_x_root = x0 + bx + 15;
  Fl::e_y_root = y0 + by + 7;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_DRAG, win);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, win);
  PmTestPump(20);
  SWP moved;
  WinQueryWindowPos(child, &moved);
  EXPECT_EQ(moved.x, pos.x + 15);
  // Screen y grows downwards and PM's y upwards, hence the minus sign.
  EXPECT_EQ(moved.y, pos.y - 7) << "7 pixels down on the screen";
  WinDestroyWindow(child);
  WinDestroyWindow(parent);
}

}  // namespace
