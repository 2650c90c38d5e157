// Opens each dialog of pmtavix with sample readings and saves a picture of
// it (through ImageMagick's import) into the folder given as argument.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pm.h"
#include "pmfltk.h"
#include "pmtest.h"
#include "tavix_res.h"

namespace {

// Swallows WM_CLOSE so that it does not reach the default procedure, and leaves the rest to it.
MRESULT Quiet(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  if (msg == WM_CLOSE) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

struct Sample {
  ULONG id;
  const char *text;
};

// In code page 850 the byte F8 is the degree sign. The literal is split before the C because a hex
// escape takes in every hex digit that follows, and C is one.
const Sample MAIN_SAMPLE[] = {
    {IDC_FAN1, "2636 rpm"}, {IDC_FAN2, "4560 rpm"},  {IDC_FAN3, "n/a"},       {IDC_TEMP1, "38 \xF8" "C"},
    {IDC_TEMP2, "45 \xF8" "C"}, {IDC_TEMP3, "n/a"},  {IDC_VCORE, "  1.74V"},  {IDC_V3_3, "  3.34V"},
    {IDC_V5, "  4.98V"},    {IDC_V12, " 12.16V"},     {IDC_VNEG12, "-12.28V"}, {IDC_VNEG5, " -5.12V"},
};

// Lets events run first so that the window is mapped and painted before import reads it by its X
// id; true means the command ended with status 0.
bool Save(HWND dlg, const std::string &file)
{
  PmTestPump(300);
  auto *win = PmWidget(dlg)->as_window();
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "import -window 0x%lx '%s'", static_cast<unsigned long>(fl_xid(win)), file.c_str());
  return std::system(cmd) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
  std::string dir = argc > 1 ? argv[1] : ".";
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  bool ok = true;

  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_MAIN, nullptr);
  for (const Sample &s : MAIN_SAMPLE) WinSetDlgItemText(dlg, s.id, s.text);
  WinShowWindow(dlg, TRUE);
  // With &= a failed picture is remembered while the later ones are still taken.
  ok &= Save(dlg, dir + "/main-window.png");

  // The pop-up menu, pictured from a timer while it is open, then closed
  // with Escape as a user would.
  HWND menu = WinLoadMenu(dlg, NULLHANDLE, IDR_MAIN);
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_TITLEBAR, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  // Static because the timer's lambda captures nothing, as FLTK takes a plain function pointer.
  static std::string menuShot;
  static Fl_Window *mainWin;
  menuShot = dir + "/popup-menu.png";
  mainWin = PmWidget(dlg)->as_window();
  // Set before the pop-up call, which holds control while the menu is open. A failure here prints
  // a message and leaves the exit status alone.
  Fl::add_timeout(0.5, [](void *) {
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "import -window root -crop 300x220+%d+%d '%s'; xdotool key Escape", mainWin->x(),
                  mainWin->y(), menuShot.c_str());
    if (std::system(cmd) != 0) std::fprintf(stderr, "dlgshow: no picture of the menu\n");
  });
  WinPopupMenu(dlg, dlg, menu, 30, 60, 0, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD);
  WinDestroyWindow(menu);
  WinDestroyWindow(dlg);

  dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_SETUP, nullptr);
  WinSendDlgItemMsg(dlg, IDC_CELSIUS, BM_SETCHECK, 1, 0);
  // Quiet does not tie the slider to its text, so each is set by hand.
  WinSetDlgItemText(dlg, IDC_INTERVALTEXT, "2.0 seconds");
  WinSendDlgItemMsg(dlg, IDC_INTERVAL, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 3);
  WinShowWindow(dlg, TRUE);
  ok &= Save(dlg, dir + "/setup-dialog.png");
  WinDestroyWindow(dlg);

  dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, Quiet, NULLHANDLE, IDD_ABOUT, nullptr);
  WinShowWindow(dlg, TRUE);
  ok &= Save(dlg, dir + "/about-box.png");
  WinDestroyWindow(dlg);

  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return ok ? 0 : 1;
}
