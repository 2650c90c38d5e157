// Resources of a program on the window layer: dialog templates, menus,
// accelerator tables and icons, held as constant tables that the program
// registers with PmRegisterResources() at start-up.
#pragma once

#include <cstddef>
#include <span>

#include "pm.h"

// ------------------------------------------------------------ window styles

const ULONG WS_VISIBLE = 0x80000000;
const ULONG WS_DISABLED = 0x40000000;
const ULONG WS_GROUP = 0x00010000;   // first control of a group
const ULONG WS_TABSTOP = 0x00020000; // reached with the Tab key

// Frame styles: every dialog of this layer has the raised dialog border.
// FS_TASKLIST puts the frame in the task list (the task bar); a frame
// without it stays out, a dialog as a transient of its owner.
const ULONG FS_DLGBORDER = 0x00000080;
const ULONG FS_TASKLIST = 0x00000008;

// Frame controls a dialog asks for.
const ULONG FCF_TITLEBAR = 0x00000001;
const ULONG FCF_SYSMENU = 0x00000002;
const ULONG FCF_MINBUTTON = 0x00000010;

// Static controls: the kind in the low byte, text alignment above it.
const ULONG SS_TEXT = 0x0001;
const ULONG SS_GROUPBOX = 0x0005;
const ULONG SS_ICON = 0x0003;
const ULONG SS_KINDMASK = 0x00FF;
const ULONG DT_LEFT = 0x0000;
const ULONG DT_CENTER = 0x0100;
const ULONG DT_RIGHT = 0x0200;
const ULONG DT_VCENTER = 0x0400;

// Buttons: the kind in the low nibble. An automatic radio button clears the
// others of its group when it is clicked.
const ULONG BS_PUSHBUTTON = 0x0000;
const ULONG BS_RADIOBUTTON = 0x0003;
const ULONG BS_AUTORADIOBUTTON = 0x0004;
const ULONG BS_KINDMASK = 0x000F;
const ULONG BS_DEFAULT = 0x0400;  // Enter presses it

// Sliders: horizontal, arm at the left for 0, one scale (what the zero bits
// name); the arm snaps to the nearest increment when let go if asked.
const ULONG SLS_HORIZONTAL = 0x0000;
const ULONG SLS_CENTER = 0x0000;
const ULONG SLS_HOMELEFT = 0x0000;
const ULONG SLS_PRIMARYSCALE1 = 0x0000;
const ULONG SLS_SNAPTOINCREMENT = 0x0100;

// Menu item styles.
const USHORT MIS_TEXT = 0x0001;
const USHORT MIS_SEPARATOR = 0x0004;

// Accelerator flags and the virtual keys the tables use.
const USHORT AF_CHAR = 0x0001;
const USHORT AF_VIRTUALKEY = 0x0002;
const USHORT AF_SHIFT = 0x0008;
const USHORT AF_CONTROL = 0x0010;
const USHORT AF_ALT = 0x0020;
const USHORT VK_F1 = 0x0020;  // VK_F1 .. VK_F12 follow one another
const USHORT VK_F3 = VK_F1 + 2;

// Presentation parameter "no colour given".
const ULONG PP_NOCOLOR = 0xFFFFFFFF;

// --------------------------------------------------------------- templates

enum class PmClass { Static, Button, Slider };

struct PmControlTemplate {
  PmClass cls;
  ULONG style;
  ULONG id;
  const char *text;  // code page 850
  SHORT x, y, cx, cy;  // dialog units, lower left origin
  ULONG foreground = PP_NOCOLOR;  // PP_FOREGROUNDCOLOR, 0xRRGGBB
  USHORT increments = 0;  // slider: increments of the primary scale
};

struct PmDialogTemplate {
  ULONG id;
  const char *title;  // code page 850
  SHORT x, y, cx, cy;  // dialog units, relative to the parent
  ULONG frameControls;  // FCF_*
  ULONG style;  // WS_*, FS_*
  const char *font;  // PP_FONTNAMESIZE, "points.face"
  std::span<const PmControlTemplate> controls;  // in tab and group order
};

struct PmMenuItemTemplate {
  USHORT style;  // MIS_*
  USHORT attributes;  // MIA_*
  ULONG id;
  const char *text;  // code page 850; "~" mnemonic, "\t" key text
};

struct PmMenuTemplate {
  ULONG id;
  std::span<const PmMenuItemTemplate> items;
};

struct PmAccelTemplate {
  USHORT flags;  // AF_*
  USHORT key;  // a character (AF_CHAR) or VK_* (AF_VIRTUALKEY)
  USHORT command;
};

struct PmAccelTableTemplate {
  ULONG id;
  std::span<const PmAccelTemplate> keys;
};

struct PmIconTemplate {
  ULONG id;
  const char *const *xpm;  // the picture in XPM form, with its mask
};

struct PmResources {
  std::span<const PmDialogTemplate> dialogs;
  std::span<const PmMenuTemplate> menus;
  std::span<const PmAccelTableTemplate> accelTables;
  std::span<const PmIconTemplate> icons;
};

// The resources found under hmod NULLHANDLE from now on: the program calls
// this in main, before WinInitialize. The tables must outlive their use;
// until the call there are none.
void PmRegisterResources(const PmResources &resources);
