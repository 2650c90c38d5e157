// What the window manager and the X server see of a frame: whether it
// belongs in the task list or is a transient of its owner, and the stacking
// of a frame with the windows it owns.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "pm_layer.h"

namespace pm {

namespace {

// _NET_WM_STATE's client message actions.
const long NET_WM_STATE_REMOVE = 0;
// The source of a request: a normal program.
const long SOURCE_APPLICATION = 1;

// FLTK marks every window without a border of the window manager's as
// _NET_WM_STATE_SKIP_TASKBAR; a frame of the task list takes that back:
// in the property, which a window manager reads when it takes the window
// on, and by a request, for one that already has.
void KeepInTaskList(Window xid)
{
  Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
  Atom skip = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(fl_display, xid, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    std::vector<Atom> keep;
    auto *atoms = reinterpret_cast<Atom *>(data);  // format 32 comes as longs
    for (unsigned long i = 0; i < count; ++i)
      if (atoms[i] != skip) keep.push_back(atoms[i]);
    XFree(data);
    XChangeProperty(fl_display, xid, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(keep.data()), static_cast<int>(keep.size()));
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = NET_WM_STATE_REMOVE;
  e.xclient.data.l[1] = static_cast<long>(skip);
  e.xclient.data.l[3] = SOURCE_APPLICATION;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
}

Fl_Window *ShownWindow(HWND frame)
{
  Object *f = Find(frame, Kind::Frame);
  auto *win = f ? static_cast<Fl_Window *>(f->w) : nullptr;
  return win && win->shown() ? win : nullptr;
}

}  // namespace

void FrameMapped(Object *f)
{
  Window xid = fl_xid(static_cast<Fl_Window *>(f->w));
  if (f->style & FS_TASKLIST) {
    KeepInTaskList(xid);
  } else if (Fl_Window *owner = ShownWindow(f->owner)) {
    // FLTK makes a modal window a transient of whichever window it made
    // before; it is the owner's.
    XSetTransientForHint(fl_display, xid, fl_xid(owner));
  }
}

void RaiseFrame(Object *f)
{
  Fl_Window *win = ShownWindow(f->h);
  if (!win) return;
  // A plain raise: no focus change, no remapping. The frames it owns go
  // above it again, in the order they were made, and so on down the line.
  XRaiseWindow(fl_display, fl_xid(win));
  for (HWND h : Frames())
    if (Object *o = Find(h, Kind::Frame); o && o != f && o->owner == f->h) RaiseFrame(o);
}

void RaiseMenus()
{
  // An open pop-up menu belongs to a window of the program and stays above
  // all of them.
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (dynamic_cast<Fl_Menu_Window *>(w)) XRaiseWindow(fl_display, fl_xid(w));
}

}  // namespace pm
