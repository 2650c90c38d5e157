#pragma once

class Fl_Window;

// Position of the window among the root's children, bottom first; -1 when
// it is not mapped there.
int StackIndex(Fl_Window *win);
