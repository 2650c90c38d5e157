// A small window system in the style the desktop program was written for,
// built on FLTK.
//
// Windows are named by 32-bit handles, messages carry two 32-bit parameters,
// and every dialog is driven by a procedure (hwnd, msg, mp1, mp2) that
// switches on the message number and hands what it does not handle to
// WinDefDlgProc. Coordinates have their origin at the lower left, y up, both
// on the screen and inside a window. Texts handed to the layer are code page
// 850 and are shown converted to Unicode.
//
// Everything runs on the one thread that called WinInitialize. The layer's
// inside: start reading at pm_layer.h.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- basic types

typedef std::uint32_t ULONG;
typedef std::int32_t LONG;
typedef std::uint16_t USHORT;
typedef std::int16_t SHORT;
typedef std::uint32_t BOOL;
typedef void *PVOID;

const BOOL FALSE = 0;
const BOOL TRUE = 1;

typedef ULONG LHANDLE;
typedef LHANDLE HWND;      // window: frame, control, frame control or menu
typedef LHANDLE HAB;       // anchor block of the thread
typedef LHANDLE HMQ;       // message queue of the thread
typedef LHANDLE HMODULE;   // NULLHANDLE: the program itself
typedef LHANDLE HPOINTER;  // icon
typedef LHANDLE HACCEL;    // accelerator table
typedef LHANDLE HINI;      // profile

const LHANDLE NULLHANDLE = 0;
const HWND HWND_DESKTOP = 1;
const HWND HWND_TOP = 3;        // WinSetWindowPos: in front of all others
const HINI HINI_USERPROFILE = 0xFFFFFFFF;

// Message parameters and results: 32 bits, often two 16-bit halves
// (first = low half, second = high half).
typedef ULONG MPARAM;
typedef ULONG MRESULT;

inline MPARAM MPFROMLONG(ULONG l) { return l; }
inline MPARAM MPFROMSHORT(USHORT s) { return s; }
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) { return (ULONG)lo | ((ULONG)hi << 16); }
inline MPARAM MPFROMHWND(HWND h) { return h; }
inline USHORT SHORT1FROMMP(MPARAM mp) { return (USHORT)(mp & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return (USHORT)(mp >> 16); }
inline ULONG LONGFROMMP(MPARAM mp) { return mp; }
inline MRESULT MRFROMLONG(ULONG l) { return l; }
inline MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) { return (ULONG)lo | ((ULONG)hi << 16); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return (USHORT)(mr & 0xFFFF); }
inline USHORT SHORT2FROMMR(MRESULT mr) { return (USHORT)(mr >> 16); }
inline ULONG LONGFROMMR(MRESULT mr) { return mr; }
const MPARAM MPVOID = 0;

typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ------------------------------------------------------------------ messages
//
// What the procedures receive:
//   WM_INITDLG      sent once after the dialog and its controls exist, before
//                   it is shown. mp1 focus window (0), mp2 create parameters.
//                   Result TRUE if the procedure set the focus itself.
//   WM_TIMER        mp1 timer identifier.
//   WM_ACTIVATE     the frame gains (mp1 TRUE) or loses (FALSE) activation;
//                   mp2 the frame.
//   WM_COMMAND      mp1 MPFROM2SHORT(command, 0); mp2 MPFROM2SHORT(source
//                   CMDSRC_*, TRUE if a pointer caused it).
//   WM_CONTROL      mp1 MPFROM2SHORT(control id, notification code); mp2
//                   notification data (slider: arm position in pixels from
//                   the start of the slider, low 16 bits).
//   WM_DESTROY      the window is being destroyed; its controls still exist.
//   WM_CLOSE        a close was asked for (system menu, window manager,
//                   WinSendMsg). Default processing ends the dialog.
//   WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON2DOWN
//                   mp1 MPFROM2SHORT(x, y): pointer in window coordinates,
//                   origin at the lower left of the frame, y up. Sent for
//                   presses on the dialog's body and on its static controls.
//   WM_CONTEXTMENU  a context menu was asked for from the keyboard (Shift+F10
//                   or the Menu key). mp1 MPFROM2SHORT(x, y): the frame's
//                   upper left corner in window coordinates; mp2 low 16 bits
//                   FALSE (no pointer caused it). Default processing: none.
// Requests to windows (WinSendMsg / WinSendDlgItemMsg):
//   WM_SETICON      mp1 HPOINTER: the frame's icon, for the task list.
//   WM_TRACKFRAME   mp1 TF_MOVE: the window follows the pointer (screen
//                   coordinates) until the first button is released.
//                   mp1 0: nothing to do.
//   BM_SETCHECK     mp1 check state 0/1; result the previous state.
//   BM_QUERYCHECK   result the check state.
//   SLM_QUERYSLIDERINFO  mp1 MPFROM2SHORT(SMA_SLIDERARMPOSITION,
//                   SMA_RANGEVALUE): result MRFROM2SHORT(arm position in
//                   pixels, length of the arm's travel in pixels).
//   SLM_SETSLIDERINFO    mp1 MPFROM2SHORT(SMA_SLIDERARMPOSITION,
//                   SMA_INCREMENTVALUE), mp2 low 16 bits: increment number.
//                   An increment outside the scale is refused (FALSE) and the
//                   arm stays. Placing the arm this way sends no WM_CONTROL.
//   MM_SETITEMATTR  to a menu: mp1 MPFROM2SHORT(item id, TRUE to search
//                   submenus), mp2 MPFROM2SHORT(attribute mask, attributes).
//   MM_QUERYITEMATTR mp1 as above, mp2 MPFROMSHORT(mask): result the item's
//                   attributes under the mask.

const ULONG WM_INITDLG = 0x0010;
const ULONG WM_TIMER = 0x0011;
const ULONG WM_ACTIVATE = 0x0012;
const ULONG WM_COMMAND = 0x0013;
const ULONG WM_CONTROL = 0x0014;
const ULONG WM_DESTROY = 0x0015;
const ULONG WM_CLOSE = 0x0016;
const ULONG WM_BUTTON1DOWN = 0x0020;
const ULONG WM_BUTTON1UP = 0x0021;
const ULONG WM_BUTTON2DOWN = 0x0022;
const ULONG WM_CONTEXTMENU = 0x0023;
const ULONG WM_SETICON = 0x0030;
const ULONG WM_TRACKFRAME = 0x0031;
const ULONG BM_SETCHECK = 0x0040;
const ULONG BM_QUERYCHECK = 0x0041;
const ULONG SLM_QUERYSLIDERINFO = 0x0050;
const ULONG SLM_SETSLIDERINFO = 0x0051;
const ULONG MM_SETITEMATTR = 0x0060;
const ULONG MM_QUERYITEMATTR = 0x0061;

// WM_COMMAND sources.
const USHORT CMDSRC_PUSHBUTTON = 1;
const USHORT CMDSRC_MENU = 2;
const USHORT CMDSRC_ACCELERATOR = 3;
const USHORT CMDSRC_OTHER = 0;

// Dialog results and the push buttons that give them.
const ULONG DID_OK = 1;
const ULONG DID_CANCEL = 2;
const ULONG DID_ERROR = 0xFFFF;

// Slider.
const USHORT SLN_CHANGE = 1;       // arm released at a new position
const USHORT SLN_SLIDERTRACK = 2;  // arm being dragged
const USHORT SMA_SLIDERARMPOSITION = 1;
const USHORT SMA_RANGEVALUE = 0;
const USHORT SMA_INCREMENTVALUE = 1;

// Menu item attributes.
const USHORT MIA_CHECKED = 0x2000;
const USHORT MIA_DISABLED = 0x4000;

// WM_TRACKFRAME.
const ULONG TF_MOVE = 0x000F;

// Frame controls, found with WinWindowFromID(frame, FID_*).
const ULONG FID_SYSMENU = 0x8002;
const ULONG FID_TITLEBAR = 0x8003;
const ULONG FID_MINMAX = 0x8004;

// WinSetWindowPos / SWP.fl.
const ULONG SWP_SIZE = 0x0001;
const ULONG SWP_MOVE = 0x0002;
const ULONG SWP_ZORDER = 0x0004;
const ULONG SWP_SHOW = 0x0008;
const ULONG SWP_HIDE = 0x0010;

struct SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;  // lower left corner; for a frame in screen coordinates (y up),
  LONG x;  // for a control relative to its frame
  HWND hwndInsertBehind;
  HWND hwnd;
};

// WinPopupMenu flags. FLTK keeps every pop-up on the screen and lets either
// mouse button and the keyboard choose, so all of them are always in effect.
const ULONG PU_HCONSTRAIN = 0x0001;
const ULONG PU_VCONSTRAIN = 0x0002;
const ULONG PU_MOUSEBUTTON1 = 0x0004;
const ULONG PU_MOUSEBUTTON2 = 0x0008;
const ULONG PU_KEYBOARD = 0x0010;

// WinMessageBox styles and result.
const ULONG MB_OK = 0x0000;
const ULONG MB_ERROR = 0x0100;
const ULONG MBID_OK = 1;

// --------------------------------------------------------------- operations

HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Builds the dialog `id` from the resources of the program (hmod NULLHANDLE),
// sends WM_INITDLG, shows it unless it was dismissed during WM_INITDLG, runs
// it modally until WinDismissDlg and returns the dismissal result. The dialog
// is destroyed (WM_DESTROY) before the call returns.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE hmod, ULONG id, PVOID createParams);
// The two halves of WinDlgBox: WinLoadDlg builds the dialog and sends
// WM_INITDLG (it stays hidden); WinProcessDlg shows it and runs it until it
// is dismissed. The caller destroys it with WinDestroyWindow.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE hmod, ULONG id, PVOID createParams);
ULONG WinProcessDlg(HWND hwndDlg);
BOOL WinDismissDlg(HWND hwndDlg, ULONG result);

// Keys every dialog answers: Enter presses the focused push button, else the
// default one (BS_DEFAULT); Escape the Cancel button (DID_CANCEL), and in a
// dialog owned by another frame that has none it arrives as that button's
// WM_COMMAND all the same (pointer FALSE); a window owned by the desktop
// ignores Escape. Shift+F10 and the Menu key send WM_CONTEXTMENU; Alt+F4
// sends WM_CLOSE.
//
// Default processing: a WM_COMMAND from the push button DID_OK or DID_CANCEL
// ends the dialog with that identifier; WM_CLOSE ends it with result 0 (never
// by way of a command); WM_TRACKFRAME moves the frame; everything else
// returns 0.
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, const char *text);
// Copies at most size-1 bytes of the control's text (code page 850) and a
// terminating zero; returns the length copied.
LONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG size, char *buffer);
HWND WinWindowFromID(HWND parent, ULONG id);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinQueryWindowPos(HWND hwnd, SWP *swp);
// SWP_SIZE keeps the lower left corner where it is; SWP_MOVE places the lower
// left corner; SWP_ZORDER with HWND_TOP raises the window above all others.
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinDestroyWindow(HWND hwnd);

// WM_TIMER to hwnd every `timeout` ms; a second start of the same identifier
// sets the new interval. Returns the identifier, or 0 on failure.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG timeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id);

HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG id);
// The table's keys, pressed while the frame is active, arrive at it as
// WM_COMMAND with source CMDSRC_ACCELERATOR.
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);

// A menu from the program's resources, owned by `owner`; shown only by
// WinPopupMenu. A chosen item arrives at the owner as WM_COMMAND with source
// CMDSRC_MENU, after the menu has closed.
HWND WinLoadMenu(HWND owner, HMODULE hmod, ULONG id);
// Shows the menu at (x, y) in the coordinates of `parent` (origin lower
// left); returns once the menu is up or, in this layer, once it has closed.
BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG idItem, ULONG flags);

// A modal box with the text (code page 850), the caption (NULL: "Error" for
// MB_ERROR, else the program's name) and an OK button.
ULONG WinMessageBox(HWND parent, HWND owner, const char *text, const char *caption, ULONG idWindow,
                    ULONG style);

// ----------------------------------------------------------- workplace shell

// The icon of a program file: for the program's own executable its built-in
// icon resource 1.
HPOINTER WinLoadFileIcon(const char *fileName, BOOL privateCopy);
BOOL WinFreeFileIcon(HPOINTER icon);

// Position and size of a frame, kept in the user profile under app and key.
// The restore brings back the position and whether the title bar was shown;
// the size is the one the dialog's layout gives now for that state (a size
// from another resolution or font would break the layout), and the title
// bar is kept on the screen.
BOOL WinStoreWindowPos(const char *app, const char *key, HWND hwnd);
BOOL WinRestoreWindowPos(const char *app, const char *key, HWND hwnd);

// ------------------------------------------------------------------ profile
//
// The user profile is $USER_INI if set, else $XDG_CONFIG_HOME/tavix/profile.ini
// (XDG_CONFIG_HOME defaults to ~/.config). Values are raw bytes.

// Copies at most *length bytes of the value into buffer and sets *length to
// the number copied. FALSE when there is no such entry.
BOOL PrfQueryProfileData(HINI hini, const char *app, const char *key, PVOID buffer, ULONG *length);
// Stores the value (replacing an old one). FALSE, with one warning line on
// standard error, when the profile cannot be written; the writes that follow
// and fail the same way (the other entries of one close) add no line.
BOOL PrfWriteProfileData(HINI hini, const char *app, const char *key, const void *data, ULONG length);
