// What a window shows, read back from the X server; kept apart from the
// test sources because Xlib's macros clash with GoogleTest.
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include "x_pixels.h"

void SyncWithServer()
{
  XSync(fl_display, False);
}

std::vector<unsigned long> WindowPixels(Fl_Window *win, int x, int y, int w, int h)
{
  std::vector<unsigned long> out;
  XSync(fl_display, False);
  XImage *image = XGetImage(fl_display, fl_xid(win), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return out;
  for (int row = 0; row < image->height; ++row)
    for (int col = 0; col < image->width; ++col) out.push_back(XGetPixel(image, col, row));
  XDestroyImage(image);
  return out;
}
