#pragma once

class Fl_Window;

// Position of the window among the root's children, bottom first; -1 when
// it is not mapped there.
int StackIndex(Fl_Window *win);

// Number of 32-bit items in the window's _NET_WM_ICON property (width,
// height and the pixels of each picture); 0 when it has none.
int IconPropertyLength(Fl_Window *win);
