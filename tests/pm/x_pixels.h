#pragma once

#include <vector>

class Fl_Window;

// Waits until the X server has handled every request sent so far, so the
// events they cause are queued.
void SyncWithServer();

// The pixels of a rectangle of the window as the X server shows them, row
// by row; empty when they cannot be read.
std::vector<unsigned long> WindowPixels(Fl_Window *win, int x, int y, int w, int h);
