// Shared by the desktop tests: the window layer started once per process,
// a profile of its own for every test, the emulated chip, and the test hooks
// that stand in for the user at modal dialogs and message boxes.
#pragma once

#include "emulated_ports.h"
#include "pmtavix.h"
#include "pmtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The twelve value fields of the main dialog, in their reading order.
extern const ULONG kReadoutFields[12];

std::string DlgItemText(HWND dlg, ULONG id);
SWP WindowPos(HWND hwnd);
ULONG MenuItemAttr(ULONG item, USHORT mask);

class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the main dialog the way pmtavix does. `body` runs once the dialog
  // is shown; it ends the dialog itself (Exit below, or WinDismissDlg).
  // Returns the dialog result.
  ULONG RunMain(std::function<void(HWND)> body);
  // Handlers for the modal dialogs that open while the main one runs.
  std::map<ULONG, std::function<void(HWND)>> onDialog;

  // The user picks Exit from the menu.
  void Exit(HWND dlg) { WinSendMsg(dlg, WM_COMMAND, MPFROM2SHORT(IDM_EXIT, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE)); }
  void Command(HWND dlg, USHORT id) { WinSendMsg(dlg, WM_COMMAND, MPFROM2SHORT(id, 0), MPFROM2SHORT(CMDSRC_OTHER, FALSE)); }

  // An empty profile and the settings of a fresh process, for the next case
  // of a table.
  void FreshStart();

  // Raw profile entries of the program.
  void StoreEntry(const char *key, const std::vector<unsigned char> &bytes);
  void StoreWord(const char *key, ULONG value);
  bool StoredWord(const char *key, ULONG *value);
  bool ProfileExists() const;

  chipmodel::ChipModel &chip = EmulatedChip();
  std::string profileDir;
  std::string profilePath;
  std::vector<std::string> messageBoxes;
  std::vector<const char *> messageBoxCaptions;
  std::vector<ULONG> messageBoxStyles;
  std::vector<ULONG> shownDialogs;
  std::function<ULONG(HWND, LONG, LONG)> onPopup;

private:
  static void DialogHook(HWND dlg, ULONG id, void *context);
  static ULONG MessageBoxHook(const char *text, const char *caption, ULONG style, void *context);
  static ULONG PopupHook(HWND menu, LONG x, LONG y, void *context);
};
