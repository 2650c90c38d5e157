// The dialog templates of pmtavix as the window layer builds them: every
// control with its identifier, text, order, style and pixel geometry.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
// After GoogleTest: FLTK's drawing header brings Xlib and its macros.
#include <FL/fl_draw.H>

#include <cmath>
#include <string>
#include <vector>

#include "layer_env.h"
#include "pm.h"
#include "pmfltk.h"
#include "pmres.h"
#include "pmtest.h"
#include "tavix_res.h"

namespace {

// Hands every message to the default procedure, so the texts and states the tests read are not
// altered by a dialog procedure of the program.
MRESULT Quiet(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// What the dialogs must hold, copied from the layout the program was
// designed with (dialog units, lower left origin).
enum What { GROUP, LABEL, VALUE, CENTRED, RADIO, SLIDER, BUTTON, DEFBUTTON, ICON };
// One row for each control. Positions count from the dialog's client area, with y upward. A null
// label means the text is not compared, while "" demands an empty text.
struct Expected {
  ULONG id;
  What what;
  const char *label;  // as FLTK shows it (UTF-8, FLTK escapes)
  int x, y, cx, cy;
};

// The order of the rows is part of what is tested: row i is compared with the control PmControlAt
// finds at position i. The -12V reading is the odd one, starting at 92 and 23 wide, yet 92 + 23 =
// 115 = 95 + 20.
const Expected MAIN[] = {
    {IDC_STATIC, GROUP, "Fans", 1, 33, 68, 32},
    {IDC_STATIC, LABEL, "Chassis", 5, 51, 25, 8},
    {IDC_STATIC, LABEL, "CPU", 5, 43, 25, 8},
    {IDC_STATIC, LABEL, "Power", 5, 35, 25, 8},
    {201, VALUE, "", 29, 51, 36, 8},
    {202, VALUE, "", 29, 43, 36, 8},
    {203, VALUE, "", 29, 35, 36, 8},
    {IDC_STATIC, GROUP, "Temperatures", 1, 1, 68, 32},
    {IDC_STATIC, LABEL, "Mainboard", 5, 19, 38, 8},
    {IDC_STATIC, LABEL, "CPU1", 5, 11, 38, 8},
    {IDC_STATIC, LABEL, "CPU2", 5, 3, 38, 8},
    {211, VALUE, "", 45, 19, 20, 8},
    {212, VALUE, "", 45, 11, 20, 8},
    {213, VALUE, "", 45, 3, 20, 8},
    {IDC_STATIC, GROUP, "Voltages", 71, 1, 48, 65},
    {IDC_STATIC, LABEL, "Vcore", 75, 51, 18, 8},
    {IDC_STATIC, LABEL, "+3.3V", 75, 43, 18, 8},
    {IDC_STATIC, LABEL, "+5V", 75, 35, 18, 8},
    {IDC_STATIC, LABEL, "+12V", 75, 27, 18, 8},
    {IDC_STATIC, LABEL, "-12V", 75, 19, 15, 8},
    {IDC_STATIC, LABEL, "-5V", 75, 11, 18, 8},
    {221, VALUE, "", 95, 51, 20, 8},
    {222, VALUE, "", 95, 43, 20, 8},
    {223, VALUE, "", 95, 35, 20, 8},
    {224, VALUE, "", 95, 27, 20, 8},
    {225, VALUE, "", 92, 19, 23, 8},
    {226, VALUE, "", 95, 11, 20, 8},
};

const Expected SETUP[] = {
    {IDC_STATIC, GROUP, "Degrees", 1, 25, 45, 24},
    {201, RADIO, "Celsius", 4, 35, 40, 8},
    {202, RADIO, "Fahrenheit", 4, 27, 40, 8},
    {IDC_STATIC, GROUP, "Refresh interval", 48, 25, 82, 24},
    {211, SLIDER, nullptr, 51, 34, 76, 9},
    {212, CENTRED, "500 ms", 51, 27, 76, 7},
    {DID_OK, DEFBUTTON, "&Ok", 25, 4, 36, 15},
    {DID_CANCEL, BUTTON, "&Cancel", 70, 4, 36, 15},
};

// Rows 1, 4 and 5 are also fetched by position in AboutBoxShowsTheProgramIcon and
// AboutCreditLines, so a row inserted before them means changing the numbers there too.
const Expected ABOUT[] = {
    {IDC_STATIC, GROUP, nullptr, 5, 25, 142, 45},
    {IDC_STATIC, ICON, nullptr, 15, 40, 30, 30},
    {IDC_STATIC, LABEL, "LM78/Winbond monitor", 40, 54, 95, 8},
    {IDC_STATIC, LABEL, "Version 0.05 (\"Apr 18 2004\")", 40, 46, 95, 8},
    {IDC_STATIC, LABEL, nullptr, 40, 38, 90, 8},
    {IDC_STATIC, LABEL, nullptr, 10, 30, 132, 8},
    {DID_OK, DEFBUTTON, "&Ok", 57, 4, 36, 15},
};

// The geometry is that of the client area in dialog units; frame border and title bar come on top.
// The count travels with the pointer because the pointer no longer knows the length of its array.
struct DialogCase {
  const char *name;
  ULONG id;
  const char *title;
  int x, y, cx, cy;
  bool minButton;
  const Expected *controls;
  size_t count;
};

// The name becomes the last part of the GoogleTest name, so it must be unique and may hold no
// spaces or punctuation.
const DialogCase DIALOGS[] = {
    {"main", IDD_MAIN, "LM78 monitor", 60, 101, 120, 67, true, MAIN, std::size(MAIN)},
    {"setup", IDD_SETUP, "Setup", 89, 106, 131, 50, false, SETUP, std::size(SETUP)},
    {"about", IDD_ABOUT, "About", 40, 70, 150, 75, false, ABOUT, std::size(ABOUT)},
};

// The dialog metrics worked out here on its own: texts in Helvetica at 8
// points at the screen's resolution; a horizontal unit is a quarter of the
// average character width, a vertical unit an eighth of the character height
// of the 10-point system font.
struct Units {
  // Pixels for one dialog unit; kept unrounded, so that rounding happens once, in Px.
  double x, y;
  int size;
};
// At 96 dpi the text size is 8 * 96 / 72 = 10.67, so 11 pixels, and the system font 10 * 96 / 72 =
// 13.33, so 13.
Units ExpectedUnits()
{
  float h = 0, v = 0;
  Fl::screen_dpi(h, v);
  // A resolution outside 30 to 1000, including the 0 set above, counts as unknown and gives way to
  // 96.
  double dpi = v >= 30 && v <= 1000 ? v : 96;
  Units u;
  u.size = static_cast<int>(std::lround(8 * dpi / 72));
  // The units come from the 10-point system font, the texts are 8 points.
  fl_font(FL_HELVETICA, static_cast<int>(std::lround(10 * dpi / 72)));
  // Both measurements use the font set last by fl_font, so that call has to come first. The 52
  // letters give the average width.
  u.x = fl_width("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52 / 4;
  u.y = fl_height() / 8.0;
  return u;
}

// Rounds to the nearest pixel, halves away from zero: 5 units of 1.5 pixels are 7.5, so 8.
int Px(int du, double unit)
{
  return static_cast<int>(std::lround(du * unit));
}

// Only the TEST_P below uses this fixture and runs as Dialogs/Templates; the plain TESTs share
// just the name and take no parameter.
class Templates : public testing::TestWithParam<DialogCase> {};

TEST_P(Templates, EveryControlInOrderWithItsTextStyleAndGeometry)
{
  const DialogCase &d = GetParam();
  Units u = ExpectedUnits();
  PmFontMetrics m = PmDialogFont("8.Helv");
  // Stops here if the metrics differ, since all the geometry below is computed from these units
  // and would fail with them.
  ASSERT_EQ(m.size, u.size);
  ASSERT_DOUBLE_EQ(m.unitX, u.x);
  ASSERT_DOUBLE_EQ(m.unitY, u.y);

  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, d.id, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  Fl_Window *win = PmWidget(dlg)->as_window();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(win->label(), d.title);
  EXPECT_FALSE(WinIsWindowVisible(dlg)) << "a loaded dialog stays hidden until it runs";

  // The frame: client area of the template's size below the title bar,
  // placed at the template's position above the screen's lower left.
  SWP frame, bar;
  ASSERT_TRUE(WinQueryWindowPos(dlg, &frame));
  HWND titlebar = WinWindowFromID(dlg, FID_TITLEBAR);
  ASSERT_TRUE(WinQueryWindowPos(titlebar, &bar));
  int border = PmFrameBorder();
  EXPECT_EQ(frame.x, Px(d.x, u.x));
  EXPECT_EQ(frame.y, Px(d.y, u.y));
  EXPECT_EQ(frame.cx, Px(d.cx, u.x) + 2 * border);
  EXPECT_EQ(frame.cy, Px(d.cy, u.y) + bar.cy + 2 * border);
  EXPECT_GT(bar.cy, m.size);
  // Window coordinates run upward, so the bar's upper edge is y + cy, one border below the frame's
  // upper edge.
  EXPECT_EQ(bar.y + bar.cy, frame.cy - border) << "the title bar sits at the top";
  EXPECT_STREQ(PmWidget(titlebar)->label(), d.title);
  EXPECT_NE(WinWindowFromID(dlg, FID_SYSMENU), NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(dlg, FID_MINMAX) != NULLHANDLE, d.minButton);

  std::vector<std::string> tabOrder;
  for (size_t i = 0; i < d.count; ++i) {
    const Expected &e = d.controls[i];
    SCOPED_TRACE(std::string(d.name) + " control " + std::to_string(i));
    // Fetched by position because the statics share one identifier and could not be told apart by
    // it.
    HWND c = PmControlAt(dlg, static_cast<unsigned>(i));
    ASSERT_NE(c, NULLHANDLE);
    Fl_Widget *w = PmWidget(c);
    if (e.id != IDC_STATIC) {
      // The lookup by identifier must reach the very same window, so an identifier used twice in a
      // dialog would show here.
      EXPECT_EQ(WinWindowFromID(dlg, e.id), c);
    }
    if (e.label) {
      // FLTK may hold a null label for an empty text, and EXPECT_STREQ does not treat null and ""
      // as equal.
      EXPECT_STREQ(w->label() ? w->label() : "", e.label);
    }

    SWP pos;
    ASSERT_TRUE(WinQueryWindowPos(c, &pos));
    EXPECT_EQ(pos.x, border + Px(e.x, u.x));
    EXPECT_EQ(pos.y, border + Px(e.y, u.y));
    // The far edge is rounded, not the width. With 1.5 pixels a unit, x 5 and width 25 give edges
    // 8 and 45, so 37 pixels, where rounding the width alone would give 38.
    EXPECT_EQ(pos.x + pos.cx, border + Px(e.x + e.cx, u.x));
    EXPECT_EQ(pos.y + pos.cy, border + Px(e.y + e.cy, u.y));
    // On screen: FLTK's y runs down from the top of the frame.
    EXPECT_EQ(w->x(), pos.x);
    // In a frame 200 high, a control at y 30 and 10 high starts 200 - 30 - 10 = 160 pixels from
    // the top.
    EXPECT_EQ(w->y(), frame.cy - pos.y - pos.cy);
    EXPECT_EQ(w->w(), pos.cx);
    EXPECT_EQ(w->h(), pos.cy);

    // FLTK centres a label when neither side's bit is set, so CENTRED expects 0 here.
    Fl_Align horizontal = w->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT);
    switch (e.what) {
    case LABEL:
      EXPECT_EQ(horizontal, FL_ALIGN_LEFT);
      EXPECT_FALSE(w->align() & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) << "vertically centred";
      EXPECT_EQ(w->labelcolor(), FL_FOREGROUND_COLOR);
      break;
    case VALUE:
      EXPECT_EQ(horizontal, FL_ALIGN_RIGHT);
      EXPECT_FALSE(w->align() & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) << "vertically centred";
      EXPECT_EQ(w->labelcolor(), fl_rgb_color(0, 0, 255)) << "readings are blue";
      break;
    case CENTRED:
      EXPECT_EQ(horizontal, 0);
      break;
    case RADIO:
      // Quiet selects no radio button, so both must come out of the template unchecked.
      EXPECT_EQ(WinSendMsg(c, BM_QUERYCHECK, 0, 0), 0u);
      break;
    // The other kinds get only the checks common to all controls.
    default:
      break;
    }
    EXPECT_EQ(w->labelsize(), u.size);
    if (w->visible_focus()) tabOrder.push_back(w->label() ? w->label() : "slider");
  }
  EXPECT_EQ(PmControlAt(dlg, static_cast<unsigned>(d.count)), NULLHANDLE) << "no control beyond the list";
  if (d.id == IDD_SETUP) {
    // The radio buttons are absent: they must not show focus.
    EXPECT_EQ(tabOrder, (std::vector<std::string>{"slider", "&Ok", "&Cancel"}));
  }
  if (d.id == IDD_MAIN) {
    EXPECT_TRUE(tabOrder.empty());
  }
  WinDestroyWindow(dlg);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Templates, testing::ValuesIn(DIALOGS),
                         [](const testing::TestParamInfo<DialogCase> &i) { return std::string(i.param.name); });

TEST(Templates, RailFieldsShareTheirRightEdge)
{
  // The -12V field starts further left and is wider, so all six readings
  // still end at the same pixel column.
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_MAIN, nullptr);
  SWP first;
  WinQueryWindowPos(WinWindowFromID(dlg, IDC_VCORE), &first);
  for (ULONG id : {IDC_V3_3, IDC_V5, IDC_V12, IDC_VNEG12, IDC_VNEG5}) {
    SWP p;
    WinQueryWindowPos(WinWindowFromID(dlg, id), &p);
    // Holds at any resolution only while right edges are rounded as a whole. At 1.55 pixels a unit
    // 115 gives 178, but -12V's start and width rounded apart would give 143 + 36 = 179.
    EXPECT_EQ(p.x + p.cx, first.x + first.cx) << id;
  }
  WinDestroyWindow(dlg);
}

// Looks controls up by identifier alone, whatever their order or place, with the numbers written
// out for the readings and settings.
TEST(Templates, EveryIdentifierTheProgramUsesExists)
{
  struct Need {
    ULONG dialog;
    std::vector<ULONG> ids;
  };
  const Need needs[] = {
      {IDD_MAIN, {201, 202, 203, 211, 212, 213, 221, 222, 223, 224, 225, 226}},
      {IDD_SETUP, {201, 202, 211, 212, DID_OK, DID_CANCEL}},
      {IDD_ABOUT, {DID_OK}},
  };
  for (const Need &n : needs) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, n.dialog, nullptr);
    // A dialog that fails to load ends the test, while a missing identifier is reported and the
    // rest are still tried.
    ASSERT_NE(dlg, NULLHANDLE);
    for (ULONG id : n.ids) EXPECT_NE(WinWindowFromID(dlg, id), NULLHANDLE) << "dialog " << n.dialog << " id " << id;
    WinDestroyWindow(dlg);
  }
}

TEST(Templates, AboutBoxShowsTheProgramIcon)
{
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_ABOUT, nullptr);
  Fl_Widget *icon = PmWidget(PmControlAt(dlg, 1));
  ASSERT_NE(icon->image(), nullptr);
  // The picture's size is in pixels and fixed, unlike the control's box, which is 30 by 30 dialog
  // units and grows with the font.
  EXPECT_EQ(icon->image()->w(), 40);
  EXPECT_EQ(icon->image()->h(), 40);
  WinDestroyWindow(dlg);
}

TEST(Templates, AboutCreditLines)
{
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_ABOUT, nullptr);
  // These two lines have a null label in ABOUT, so their text is checked here, in parts.
  std::string credit = PmWidget(PmControlAt(dlg, 4))->label();
  std::string amended = PmWidget(PmControlAt(dlg, 5))->label();
  EXPECT_NE(credit.find("the tavix developers <"), std::string::npos) << credit;
  EXPECT_NE(credit.find("@example.org>"), std::string::npos) << credit;
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(amended.rfind("Amended: <", 0), 0u) << amended;
  EXPECT_NE(amended.find("@example.org>"), std::string::npos) << amended;
  WinDestroyWindow(dlg);
}

TEST(Templates, PopupMenuHasSixEntriesWithKeyTextsInTheSecondColumn)
{
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_MAIN, nullptr);
  HWND menu = WinLoadMenu(dlg, NULLHANDLE, IDR_MAIN);
  ASSERT_NE(menu, NULLHANDLE);
  struct Item {
    const char *label;
    const char *keys;
    bool active;
    ULONG id;
  };
  // The fourth entry is the separator: its label is not compared, and it must be inactive with no
  // key.
  const Item items[] = {
      {"&Always on top", "Ctrl+A", true, IDM_ONTOP}, {"&Titlebar", "Ctrl+B", true, IDM_TITLEBAR},
      {"&Setup...", "", true, IDM_SETUP},           {nullptr, "", false, 0},
      {"About...", "", true, IDM_ABOUT},             {"E&xit", "F3", true, IDM_EXIT},
  };
  const Fl_Menu_Item *m = PmMenuItems(menu);
  ASSERT_NE(m, nullptr);
  for (size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE(i);
    // A null label ends an FLTK menu array, so the loop must stop there rather than read past the
    // end.
    ASSERT_NE(m[i].label(), nullptr) << "six entries";
    if (items[i].label) {
      EXPECT_STREQ(m[i].label(), items[i].label);
    }
    // The key is compared as FLTK spells it from the shortcut code, so it has to be a real
    // shortcut and not text inside the label.
    EXPECT_STREQ(m[i].shortcut() ? fl_shortcut_label(m[i].shortcut()) : "", items[i].keys);
    EXPECT_EQ(m[i].active() != 0, items[i].active);
    EXPECT_FALSE(m[i].value()) << "no item starts checked";
  }
  EXPECT_EQ(m[std::size(items)].label(), nullptr) << "and no more";
  WinDestroyWindow(menu);
  WinDestroyWindow(dlg);
}

}  // namespace
