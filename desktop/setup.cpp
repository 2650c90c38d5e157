// The Setup dialog: temperature unit and refresh interval. It works on the
// settings directly; RunSetup takes everything back unless it ends with OK.
#include "pmtavix.h"

#include <cstddef>
#include <cstdio>

int SliderRange = 0;

// The slider has ten increments, 500 ms apart, the first at 500 ms.
const LONG INCREMENT_MS = 500;
const LONG SLIDER_SPAN_MS = 5000;
const LONG SLIDER_INCREMENTS = 10;

static void ShowInterval(HWND hwnd)
{
  char text[32];
  snprintf(text, sizeof text, "%d.%d seconds", (int)(RefreshMs / 1000), (int)((RefreshMs % 1000) / 100));
  WinSetDlgItemText(hwnd, IDC_INTERVALTEXT, text);
}

MRESULT SetupDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
  case WM_INITDLG: {
    WinSendDlgItemMsg(hwnd, (Options & OPT_CELSIUS) ? IDC_CELSIUS : IDC_FAHRENHEIT, BM_SETCHECK,
                      MPFROMSHORT(1), MPVOID);
    ShowInterval(hwnd);
    // The range is measured before the arm is placed.
    MRESULT info = WinSendDlgItemMsg(hwnd, IDC_INTERVAL, SLM_QUERYSLIDERINFO,
                                     MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID);
    SliderRange = SHORT2FROMMR(info);
    // An interval between two increments places the arm on the lower; one
    // off the scale on the nearest end: below 500 ms on the first increment,
    // 5500 ms (the far right end of the slider) and more on the last.
    LONG increment = RefreshMs / INCREMENT_MS - 1;
    if (increment < 0)
      increment = 0;
    if (increment > SLIDER_INCREMENTS - 1)
      increment = SLIDER_INCREMENTS - 1;
    WinSendDlgItemMsg(hwnd, IDC_INTERVAL, SLM_SETSLIDERINFO,
                      MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                      MPFROMSHORT((USHORT)increment));
    return FALSE;
  }

  case WM_CONTROL:
    if (SHORT1FROMMP(mp1) == IDC_INTERVAL &&
        (SHORT2FROMMP(mp1) == SLN_CHANGE || SHORT2FROMMP(mp1) == SLN_SLIDERTRACK)) {
      // The interval follows the arm while it is dragged. A slider that
      // reported no length leaves the interval as it was.
      LONG pos = SHORT1FROMMP(mp2);
      if (SliderRange != 0)
        RefreshMs = pos * SLIDER_SPAN_MS / SliderRange + INCREMENT_MS;
      ShowInterval(hwnd);
    }
    break;

  case WM_DESTROY:
    // Whichever button ended the dialog; RunSetup undoes it unless it was OK.
    if (WinSendDlgItemMsg(hwnd, IDC_CELSIUS, BM_QUERYCHECK, MPVOID, MPVOID))
      Options |= OPT_CELSIUS;
    else
      Options &= ~OPT_CELSIUS;
    break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void RunSetup(HWND hwnd)
{
  LONG oldRefreshMs = RefreshMs;
  ULONG oldOptions = Options;
  if (WinDlgBox(HWND_DESKTOP, hwnd, SetupDlgProc, NULLHANDLE, IDD_SETUP, NULL) == DID_OK) {
    // The new unit shows with the next tick; only the timer is restarted.
    WinStartTimer(AnchorBlock, hwnd, REFRESH_TIMER, (ULONG)RefreshMs);
  } else {
    RefreshMs = oldRefreshMs;
    Options = oldOptions;
  }
}
