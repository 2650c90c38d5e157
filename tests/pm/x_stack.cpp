// Stacking order of top-level windows as the X server keeps it, kept apart
// from the test sources because Xlib's macros clash with GoogleTest.
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "x_stack.h"

int StackIndex(Fl_Window *win)
{
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  XSync(fl_display, False);
  XQueryTree(fl_display, RootWindow(fl_display, fl_screen), &root, &parent, &children, &n);
  Window want = fl_xid(win);
  int at = -1;
  for (unsigned i = 0; i < n; ++i)
    if (children[i] == want) at = static_cast<int>(i);
  if (children) XFree(children);
  return at;
}

int IconPropertyLength(Fl_Window *win)
{
  XSync(fl_display, False);
  Atom icon = XInternAtom(fl_display, "_NET_WM_ICON", False);
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(fl_display, fl_xid(win), icon, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items,
                         &after, &data) != Success)
    return -1;
  if (data) XFree(data);
  return static_cast<int>(items);
}
