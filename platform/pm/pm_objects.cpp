// The object table, WinSendMsg and the operations every window has: its
// text, visibility, position and size, and its end.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "pm_layer.h"

namespace pm {

namespace {

std::map<LHANDLE, std::unique_ptr<Object>> objects;
LHANDLE nextHandle = 0x100;

}  // namespace

std::vector<HWND> Frames()
{
  std::vector<HWND> frames;
  for (auto &[h, o] : objects)
    if (o->kind == Kind::Frame) frames.push_back(h);
  return frames;
}

StandIns standIns;
void (*staticPainted)(HWND control) = nullptr;

Object *NewObject(Kind kind)
{
  auto o = std::make_unique<Object>();
  o->h = nextHandle++;
  o->kind = kind;
  Object *p = o.get();
  objects[p->h] = std::move(o);
  return p;
}

Object *Find(LHANDLE h, Kind kind)
{
  auto it = objects.find(h);
  if (it == objects.end() || it->second->kind != kind) return nullptr;
  return it->second.get();
}

Object *FindWindow(HWND h)
{
  auto it = objects.find(h);
  if (it == objects.end()) return nullptr;
  Kind k = it->second->kind;
  if (k != Kind::Frame && k != Kind::Control && k != Kind::FrameControl) return nullptr;
  return it->second.get();
}

void EraseObject(LHANDLE h)
{
  objects.erase(h);
}

MRESULT Answer(std::span<const MessageHandler> table, Object *o, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  for (const MessageHandler &row : table)
    if (row.msg == msg) return row.handle(o, msg, mp1, mp2);
  return 0;
}

int RootHeight()
{
  fl_open_display();
  return DisplayHeight(fl_display, fl_screen);
}

}  // namespace pm

using namespace pm;

// ================================================================ the thread

HAB WinInitialize(ULONG)
{
  // FLTK reads no arguments: the program's command line is never handed on.
  static bool installed = false;
  if (!installed) {
    FixToolkitOptions();
    // No window of the layer takes typed text, so Xlib need not read the
    // locale's compose table when FLTK opens its input method: in a UTF-8
    // locale that parse alone is some 20 ms of every start. A compose file
    // the user names is left alone.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    OpenToolkitDisplay();
    // FLTK's Helvetica is fontconfig's generic "sans", often a much wider
    // face. The dialogs were laid out for Helvetica's narrow metrics, so ask
    // fontconfig for Helvetica itself; it picks the installed face that
    // matches it (Liberation Sans on Debian).
    Fl::set_font(FL_HELVETICA, " Helvetica");
    Fl::set_font(FL_HELVETICA_BOLD, "BHelvetica");
    // The windows' class is the program's name, as its desktop entry
    // expects (StartupWMClass), not the toolkit's.
    Fl_Window::default_xclass(program_invocation_short_name);
    InstallEventRouting();
    installed = true;
  }
  return NewObject(Kind::Anchor)->h;
}

BOOL WinTerminate(HAB hab)
{
  if (!Find(hab, Kind::Anchor)) return FALSE;
  for (HWND h : Frames())
    if (Object *f = Find(h, Kind::Frame)) DestroyFrame(f);
  StopAllTimers();
  objects.clear();
  InstallEventRouting();
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG)
{
  if (!Find(hab, Kind::Anchor)) return NULLHANDLE;
  return NewObject(Kind::Queue)->h;
}

BOOL WinDestroyMsgQueue(HMQ hmq)
{
  if (!Find(hmq, Kind::Queue)) return FALSE;
  EraseObject(hmq);
  return TRUE;
}

// ================================================================= messages

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  auto it = objects.find(hwnd);
  if (it == objects.end()) return 0;
  Object *o = it->second.get();
  for (const KindHandler &k : KIND_HANDLERS)
    if (k.kind == o->kind) return k.handle(o, msg, mp1, mp2);
  return 0;
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

// ================================================================== windows

HWND WinWindowFromID(HWND parent, ULONG id)
{
  Object *f = Find(parent, Kind::Frame);
  if (!f) return NULLHANDLE;
  switch (id) {
  case FID_TITLEBAR:
    return f->titlebar;
  case FID_SYSMENU:
    return f->sysmenu;
  case FID_MINMAX:
    return f->minmax;
  default:
    break;
  }
  for (HWND h : f->controls)
    if (Object *c = Find(h, Kind::Control); c && c->id == id) return h;
  return NULLHANDLE;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, const char *text)
{
  Object *c = FindWindow(WinWindowFromID(hwndDlg, idItem));
  if (!c) return FALSE;
  std::string t = text ? text : "";
  if (t == c->text) return TRUE;  // nothing to redraw
  c->text = std::move(t);
  ApplyText(c);
  return TRUE;
}

LONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG size, char *buffer)
{
  Object *c = FindWindow(WinWindowFromID(hwndDlg, idItem));
  if (!c || size <= 0 || !buffer) return 0;
  size_t n = std::min(c->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, c->text.data(), n);
  buffer[n] = '\0';
  return static_cast<LONG>(n);
}

BOOL WinShowWindow(HWND hwnd, BOOL show)
{
  Object *o = FindWindow(hwnd);
  if (!o) return FALSE;
  if (show) {
    if (!o->w->visible()) o->w->show();
  } else if (o->w->visible()) {
    o->w->hide();
    // A hidden control leaves the dialog's background behind it.
    if (o->kind != Kind::Frame) o->w->window()->damage(FL_DAMAGE_ALL, o->w->x(), o->w->y(), o->w->w(), o->w->h());
  }
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd)
{
  Object *o = FindWindow(hwnd);
  if (!o) return FALSE;
  if (o->kind == Kind::Frame) return o->w->visible() ? TRUE : FALSE;
  return o->w->visible_r() ? TRUE : FALSE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP *swp)
{
  Object *o = FindWindow(hwnd);
  if (!o || !swp) return FALSE;
  *swp = SWP{};
  swp->hwnd = hwnd;
  swp->hwndInsertBehind = HWND_TOP;
  if (o->kind == Kind::Frame) {
    swp->x = o->w->x();
    swp->y = FlipY(RootHeight(), o->w->y(), o->w->h());
    swp->cx = o->w->w();
    swp->cy = o->w->h();
  } else {
    swp->x = o->x;
    swp->y = o->y;
    swp->cx = o->cx;
    swp->cy = o->cy;
  }
  swp->fl = o->w->visible() ? SWP_SHOW : SWP_HIDE;
  return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
  Object *o = FindWindow(hwnd);
  if (!o) return FALSE;
  if (o->kind == Kind::Frame) {
    auto *win = static_cast<Fl_Window *>(o->w);
    int W = win->w(), H = win->h();
    int left = win->x(), bottom = FlipY(RootHeight(), win->y(), H);  // the lower left corner, y up
    if (fl & SWP_SIZE) {
      W = std::max<LONG>(1, cx);
      H = std::max<LONG>(1, cy);
    }
    if (fl & SWP_MOVE) {
      left = x;
      bottom = y;
    }
    if (fl & (SWP_SIZE | SWP_MOVE)) win->resize(left, FlipY(RootHeight(), bottom, H), W, H);
    if ((fl & SWP_ZORDER) && insertBehind == HWND_TOP && win->shown()) {
      // A window owned by another stays above its owner.
      RaiseFrame(o);
      RaiseMenus();
    }
    if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
    if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
    return TRUE;
  }
  if (fl & SWP_MOVE) {
    o->x = x;
    o->y = y;
  }
  if (fl & SWP_SIZE) {
    o->cx = std::max<LONG>(1, cx);
    o->cy = std::max<LONG>(1, cy);
  }
  if (fl & (SWP_MOVE | SWP_SIZE)) {
    if (Object *f = Find(o->frame, Kind::Frame)) Layout(f);
  }
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  return TRUE;
}

BOOL WinDestroyWindow(HWND hwnd)
{
  auto it = objects.find(hwnd);
  if (it == objects.end()) return FALSE;
  Object *o = it->second.get();
  switch (o->kind) {
  case Kind::Frame:
    DestroyFrame(o);
    return TRUE;
  case Kind::Menu:
    objects.erase(it);
    return TRUE;
  case Kind::Control:
  case Kind::FrameControl: {
    if (Object *f = Find(o->frame, Kind::Frame)) {
      std::erase(f->controls, hwnd);
      for (HWND *slot : {&f->titlebar, &f->sysmenu, &f->minmax})
        if (*slot == hwnd) *slot = 0;
      WinShowWindow(hwnd, FALSE);
      f->w->as_window()->remove(o->w);
      Fl::delete_widget(o->w);
    }
    objects.erase(hwnd);
    return TRUE;
  }
  default:
    return FALSE;
  }
}
