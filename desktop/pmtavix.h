// The desktop monitor: a small dialog window whose readout fields are
// refreshed from the LM78 / W83782D by a timer.
#pragma once

#include "pm.h"
#include "tavix_res.h"

// ------------------------------------------------------------- settings

// Bits of Options. Bits 3-31 mean nothing; whatever the profile holds there
// is written back unchanged.
const ULONG OPT_CELSIUS = 1;   // temperatures in Celsius, else Fahrenheit
const ULONG OPT_ONTOP = 2;     // re-raise the window after every refresh
const ULONG OPT_TITLEBAR = 4;  // title bar, system menu and minimise button

const ULONG OPTIONS_DEFAULT = OPT_CELSIUS | OPT_TITLEBAR;
const LONG REFRESH_DEFAULT = 2000;

extern ULONG Options;    // OPT_* flags
extern LONG RefreshMs;   // interval of the refresh timer

// Window position, Options and RefreshMs from the user profile.
void LoadSettings(HWND hwnd);
// The same three back to the user profile.
void SaveSettings(HWND hwnd);

// ------------------------------------------------------------- readouts

// "n/a" for a fan without a reading, else "%d rpm".
void FormatFan(char *text, int size, unsigned count, int divisor);
// One pass over the chip into the twelve value fields of the main dialog.
void UpdateReadouts(HWND hwnd);

// The presence test and UpdateReadouts under the chip lock; a pass that
// cannot have the lock at once is skipped and the fields keep their texts.
bool ProbeChipLocked();
void RefreshReadouts(HWND hwnd);

// ---------------------------------------------------------- main window

const ULONG REFRESH_TIMER = 1;

extern HAB AnchorBlock;    // from WinInitialize
extern HPOINTER FileIcon;  // icon of the program file
extern HWND PopupMenu;     // menu of the second mouse button

MRESULT MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void InitMainWindow(HWND hwnd);
void SetTitlebar(HWND hwnd, BOOL show, BOOL resize);

// ---------------------------------------------------------- Setup dialog

extern int SliderRange;  // the slider's length in pixels, as it reports it

void RunSetup(HWND hwnd);
MRESULT SetupDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
