// Hooks for tests of programs built on the window layer: they act as the
// user would (through the same code paths as real input) and replace the
// boxes and menus that would otherwise wait for a person.
#pragma once

#include "pm.h"
#include "pmres.h"

// The resources of a test program. A test's main is GoogleTest's, so the
// test (or a library it links) defines this function and the test driver
// registers what it returns before main, as a program registers its own
// resources in main.
const PmResources &PmProgramResources();

// Called by WinProcessDlg each time a modal dialog has been shown, before its
// loop runs. The hook may send messages, use the functions below and end the
// dialog with WinDismissDlg. Null removes the hook.
typedef void (*PmDialogHook)(HWND dlg, ULONG id, void *context);
void PmTestOnDialog(PmDialogHook hook, void *context);

// Replaces WinMessageBox: the hook sees the box and returns its result.
typedef ULONG (*PmMessageBoxHook)(const char *text, const char *caption, ULONG style, void *context);
void PmTestOnMessageBox(PmMessageBoxHook hook, void *context);

// Replaces the pop-up of WinPopupMenu: the hook returns the item the user
// chose (0 for none), which then arrives at the owner as usual.
typedef ULONG (*PmPopupHook)(HWND menu, LONG x, LONG y, void *context);
void PmTestOnPopup(PmPopupHook hook, void *context);

// Runs the event loop (timers, input, redraws) for about `ms` milliseconds.
void PmTestPump(ULONG ms);

// A click on a push button or radio button of a dialog.
void PmTestClickButton(HWND dlg, ULONG id);
// Drags the slider's arm to `pixel` (SLN_SLIDERTRACK); with `release` the
// arm is let go there (SLN_CHANGE).
void PmTestMoveSlider(HWND dlg, ULONG id, LONG pixel, BOOL release);
// A key pressed while the frame is active; `key` is an FLTK key code or a
// character, `ctrl` TRUE with the Control key held.
void PmTestPressKey(HWND frame, int key, BOOL ctrl);
// A press (down TRUE) or release of mouse button 1 or 2 at (x, y) in window
// coordinates (origin lower left).
void PmTestMouse(HWND frame, int button, BOOL down, LONG x, LONG y);
// A choice of a menu item, as if picked from the open menu.
void PmTestChooseMenuItem(HWND menu, ULONG id);

// The interval of a running timer, 0 when it does not run.
ULONG PmTestTimerInterval(HWND hwnd, ULONG id);

// How often a static text control has painted since the program started.
ULONG PmTestPaints(HWND control);
