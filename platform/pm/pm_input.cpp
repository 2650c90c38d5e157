// Input: FLTK's events routed to the frames, accelerator tables, the keys
// a dialog answers, mouse buttons on a frame's body, and the pointer tracker
// that moves a frame.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cctype>

#include "pm_layer.h"

namespace pm {

namespace {

// -------------------------------------------------------------- accelerators

bool MatchAccel(const PmAccelTemplate &k)
{
  int state = Fl::event_state();
  bool ctrl = state & FL_CTRL, alt = state & FL_ALT, shift = state & FL_SHIFT;
  if (ctrl != bool(k.flags & AF_CONTROL) || alt != bool(k.flags & AF_ALT)) return false;
  int key = Fl::event_key();
  if (k.flags & AF_VIRTUALKEY) {
    if (shift != bool(k.flags & AF_SHIFT)) return false;
    if (k.key >= VK_F1 && k.key < VK_F1 + 12) return key == FL_F + 1 + (k.key - VK_F1);
    return false;
  }
  if (k.flags & AF_CHAR) {
    int want = k.key < 0x80 ? std::tolower(k.key) : k.key;
    int got = key < 0x80 ? std::tolower(key) : key;
    return want == got;
  }
  return false;
}

// Accelerators go first, before the focused control sees the key.
bool TranslateAccel(Object *f)
{
  Object *table = Find(f->accel, Kind::Accel);
  if (!table) return false;
  for (const PmAccelTemplate &k : table->keys) {
    if (MatchAccel(k)) {
      WinSendMsg(f->h, WM_COMMAND, MPFROM2SHORT(k.command, 0), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      return true;
    }
  }
  return false;
}

// Every FLTK event passes here first: a frame's activation and its
// accelerators, then FLTK's own handling.
int Dispatch(int event, Fl_Window *w)
{
  if (Object *f = w ? FrameOfWindow(w) : nullptr) {
    HWND h = f->h;
    if (event == FL_FOCUS) FrameFocus(f, true);
    if (event == FL_UNFOCUS) FrameFocus(f, false);
    if (event == FL_KEYBOARD && TranslateAccel(f)) return 1;
    if (!Find(h, Kind::Frame)) return 1;  // the frame went away meanwhile
  }
  return Fl::handle_(event, w);
}

// A visible, enabled button of the frame.
Object *FindButton(Object *f, bool (*wanted)(const Object *c))
{
  for (HWND h : f->controls) {
    Object *c = Find(h, Kind::Control);
    if (c && c->cls == PmClass::Button && (c->style & BS_KINDMASK) == BS_PUSHBUTTON && wanted(c) &&
        c->w->visible() && c->w->active())
      return c;
  }
  return nullptr;
}

}  // namespace

void InstallEventRouting()
{
  Fl::event_dispatch(Dispatch);
}

// ----------------------------------------------------------------------- keys

namespace {

// The push button of the frame that has the keyboard focus; null when the
// focus is elsewhere.
Object *FocusedButton(Object *f)
{
  if (!Fl::focus()) return nullptr;
  return FindButton(f, [](const Object *c) { return Fl::focus() == c->w; });
}

bool IsContextMenuKey(int key, int state)
{
  return key == FL_Menu || (key == FL_F + 10 && (state & (FL_SHIFT | FL_CTRL | FL_ALT)) == FL_SHIFT);
}

}  // namespace

// The keys every dialog answers, before FLTK's own keyboard navigation
// (which would take an unclaimed Enter for "next field"):
//   Enter, keypad Enter  the focused push button, else the default one
//                        (BS_DEFAULT); nothing without either.
//   Escape               the Cancel button; a dialog owned by another frame
//                        and without one ends as if it had one (DID_CANCEL).
//                        A window owned by the desktop ignores Escape.
//   Shift+F10, Menu      WM_CONTEXTMENU at the frame's upper left corner.
//   Alt+F4               WM_CLOSE, also while the system menu is hidden.
bool FrameKey(HWND frame)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return false;
  int key = Fl::event_key(), state = Fl::event_state();
  if (key == FL_Enter || key == FL_KP_Enter) {
    Object *c = FocusedButton(f);
    if (!c) c = FindButton(f, [](const Object *c) { return (c->style & BS_DEFAULT) != 0; });
    if (c) ButtonPressed(c->h);
    return true;
  }
  if (key == FL_Escape) {
    if (Object *c = FindButton(f, [](const Object *c) { return c->id == DID_CANCEL; })) {
      ButtonPressed(c->h);
    } else if (Find(f->owner, Kind::Frame)) {
      WinSendMsg(f->h, WM_COMMAND, MPFROM2SHORT(DID_CANCEL, 0), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
    return true;
  }
  if (IsContextMenuKey(key, state)) {
    WinSendMsg(f->h, WM_CONTEXTMENU, MPFROM2SHORT(0, static_cast<USHORT>(FlipY(f->w->h(), 0))),
               MPFROM2SHORT(FALSE, 0));
    return true;
  }
  if (key == FL_F + 4 && (state & (FL_SHIFT | FL_CTRL | FL_ALT)) == FL_ALT) {
    WinSendMsg(f->h, WM_CLOSE, MPVOID, MPVOID);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------- mouse

void FrameMouse(HWND frame, int button, bool down, int fx, int fy)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return;
  if (!down && f->track.on) {
    TrackFollow(f);
    TrackEnd(f);
  }
  MPARAM pos = MPFROM2SHORT(static_cast<USHORT>(fx), static_cast<USHORT>(FlipY(f->w->h(), fy)));
  if (button == FL_LEFT_MOUSE) {
    WinSendMsg(frame, down ? WM_BUTTON1DOWN : WM_BUTTON1UP, pos, MPVOID);
  } else if (button == FL_RIGHT_MOUSE && down) {
    WinSendMsg(frame, WM_BUTTON2DOWN, pos, MPVOID);
  }
}

// ------------------------------------------------------------ pointer tracker

void TrackStart(Object *f)
{
  f->track.on = true;
  f->track.rootX = Fl::event_x_root();
  f->track.rootY = Fl::event_y_root();
  f->track.winX = f->w->x();
  f->track.winY = f->w->y();
}

void TrackFollow(Object *f)
{
  if (!f->track.on) return;
  f->w->position(f->track.winX + Fl::event_x_root() - f->track.rootX,
                 f->track.winY + Fl::event_y_root() - f->track.rootY);
}

void TrackEnd(Object *f)
{
  f->track.on = false;
}

}  // namespace pm

using namespace pm;

HACCEL WinLoadAccelTable(HAB, HMODULE, ULONG id)
{
  const PmAccelTableTemplate *t = FindAccelTemplate(id);
  if (!t) return NULLHANDLE;
  Object *a = NewObject(Kind::Accel);
  a->keys.assign(t->keys.begin(), t->keys.end());
  return a->h;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame)
{
  Object *f = Find(hwndFrame, Kind::Frame);
  if (!f || (haccel && !Find(haccel, Kind::Accel))) return FALSE;
  f->accel = haccel;
  return TRUE;
}
