// The FLTK side of the window layer, for tests and tools that look at what
// the layer built (widgets, menu items, dialog-unit metrics).
#pragma once

#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Widget.H>

#include "pm.h"

// The widget behind a frame, control or frame control; null when none. A
// static text's label is the text it shows: a new one arrives just before
// the next paint.
Fl_Widget *PmWidget(HWND hwnd);

// The items of a menu as the pop-up shows them, ended by an empty item;
// valid until the next call or until the menu changes.
const Fl_Menu_Item *PmMenuItems(HWND menu);

// How a dialog font ("points.face") turns into pixels.
struct PmFontMetrics {
  int face;        // FLTK font
  int size;        // pixels
  double unitX;    // one horizontal dialog unit, pixels
  double unitY;    // one vertical dialog unit, pixels
};
PmFontMetrics PmDialogFont(const char *font);

// The frame's border width in pixels (the client area starts this far in
// from the left and bottom edges).
int PmFrameBorder();

// The controls of a dialog in template order; 0 past the last.
HWND PmControlAt(HWND frame, unsigned index);
