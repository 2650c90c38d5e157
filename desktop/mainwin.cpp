// The main window: a modal dialog that tests for the chip, refreshes its
// readouts on a timer and answers its pop-up menu and accelerator keys.
#include "pmtavix.h"

#include "chip.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

HAB AnchorBlock = NULLHANDLE;
HPOINTER FileIcon = NULLHANDLE;
HWND PopupMenu = NULLHANDLE;

static void SetMenuCheck(ULONG item, BOOL checked)
{
  // Addresses no menu once the window has closed and the menu is gone.
  if (PopupMenu == NULLHANDLE)
    return;
  WinSendMsg(PopupMenu, MM_SETITEMATTR, MPFROM2SHORT((USHORT)item, TRUE),
             MPFROM2SHORT(MIA_CHECKED, checked ? MIA_CHECKED : 0));
}

void SetTitlebar(HWND hwnd, BOOL show, BOOL resize)
{
  SetMenuCheck(IDM_TITLEBAR, show);
  HWND titlebar = WinWindowFromID(hwnd, FID_TITLEBAR);

  if (resize) {
    // Only the size changes: the lower left corner stays, so the top edge
    // moves by the height of the title bar.
    SWP bar;
    SWP frame;
    WinQueryWindowPos(titlebar, &bar);
    WinQueryWindowPos(hwnd, &frame);
    LONG cy = show ? frame.cy + bar.cy : frame.cy - bar.cy;
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, frame.cx, cy, SWP_SIZE);
  }

  WinShowWindow(titlebar, show);
  WinShowWindow(WinWindowFromID(hwnd, FID_SYSMENU), show);
  WinShowWindow(WinWindowFromID(hwnd, FID_MINMAX), show);
}

// No chip: the box says so first; when the ports were refused, why and what
// to do under it, since the line on stderr reaches no terminal from a
// desktop start.
static void ShowNoChip(void)
{
  char text[256];
  bool kernel = false;
  int error = PortRefusalError(&kernel);
  if (error == 0) {
    snprintf(text, sizeof text, "Cannot find an LM78");
  } else {
    const char *wayOut = kernel ? "The kernel does not allow port access"
                                : "Ask your administrator to grant CAP_SYS_RAWIO";
    snprintf(text, sizeof text,
             "Cannot find an LM78\nNo access to the I/O ports %#x-%#x: %s.\n%s (see the manual page).",
             LM_BASE_PORT, LM_LAST_PORT, strerror(error), wayOut);
  }
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, NULL, 0, MB_OK | MB_ERROR);
}

void InitMainWindow(HWND hwnd)
{
  LoadSettings(hwnd);
  WinSetAccelTable(AnchorBlock, WinLoadAccelTable(AnchorBlock, NULLHANDLE, IDR_MAIN), hwnd);
  PopupMenu = WinLoadMenu(hwnd, NULLHANDLE, IDR_MAIN);
  SetMenuCheck(IDM_ONTOP, (Options & OPT_ONTOP) != 0);
  // The fields are filled before the first tick.
  RefreshReadouts(hwnd);
  WinStartTimer(AnchorBlock, hwnd, REFRESH_TIMER, (ULONG)RefreshMs);
  WinSendMsg(hwnd, WM_SETICON, MPFROMLONG(FileIcon), MPVOID);
  SetTitlebar(hwnd, (Options & OPT_TITLEBAR) != 0, FALSE);
}

static void DoCommand(HWND hwnd, USHORT command)
{
  switch (command) {
  case IDM_ONTOP:
    // The window rises with the next refresh, not now.
    Options ^= OPT_ONTOP;
    SetMenuCheck(IDM_ONTOP, (Options & OPT_ONTOP) != 0);
    break;
  case IDM_TITLEBAR:
    Options ^= OPT_TITLEBAR;
    SetTitlebar(hwnd, (Options & OPT_TITLEBAR) != 0, TRUE);
    break;
  case IDM_SETUP:
    RunSetup(hwnd);
    break;
  case IDM_ABOUT:
    WinDlgBox(HWND_DESKTOP, hwnd, WinDefDlgProc, NULLHANDLE, IDD_ABOUT, NULL);
    break;
  case IDM_EXIT:
    WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
    break;
  }
}

MRESULT MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
  case WM_INITDLG:
    // The port request was made at the very start of main.
    if (!ProbeChipLocked()) {
      ShowNoChip();
      WinDismissDlg(hwnd, 0xFFFFFFFF);
    } else {
      InitMainWindow(hwnd);
    }
    return FALSE;

  case WM_TIMER:
    RefreshReadouts(hwnd);
    // Always on top is no window attribute: the window raises itself after
    // each refresh.
    if (Options & OPT_ONTOP)
      WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    break;

  case WM_ACTIVATE:
    SetTitlebar(hwnd, (Options & OPT_TITLEBAR) != 0, FALSE);
    break;

  case WM_COMMAND: {
    // Commands 1 and 2 share their numbers with DID_OK and DID_CANCEL; the
    // default procedure would end the dialog on them, so none of the five
    // goes there.
    USHORT command = SHORT1FROMMP(mp1);
    if (command >= IDM_ONTOP && command <= IDM_EXIT) {
      DoCommand(hwnd, command);
      return 0;
    }
    break;
  }

  case WM_BUTTON1DOWN:
    // The window has no client area to speak of: a drag anywhere on the
    // body moves it.
    WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMLONG(TF_MOVE), MPVOID);
    break;

  case WM_BUTTON1UP:
    WinSendMsg(hwnd, WM_TRACKFRAME, MPVOID, MPVOID);
    break;

  case WM_BUTTON2DOWN:
  case WM_CONTEXTMENU:
    // At the pointer; from the keyboard (Shift+F10, the Menu key) at the
    // window's upper left corner.
    WinPopupMenu(hwnd, hwnd, PopupMenu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
    return 0;

  case WM_CLOSE:
    WinDestroyWindow(PopupMenu);
    PopupMenu = NULLHANDLE;
    SaveSettings(hwnd);
    break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
