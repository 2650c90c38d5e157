// The frame window and its frame controls: title bar, system menu and
// minimize button, laid out along the top edge.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "pm_layer.h"
#include "pm_look.h"

namespace pm {

namespace {

class FrameWindow : public Fl_Double_Window {
public:
  FrameWindow(int w, int h, HWND frame) : Fl_Double_Window(w, h), frame_(frame) {}
  HWND frame() const { return frame_; }

  int handle(int event) override
  {
    switch (event) {
    case FL_PUSH:
      if (Object *f = Find(frame_, Kind::Frame); f && f->track.on) {
        TrackEnd(f);  // a click ends a move begun from the system menu
        return 1;
      }
      if (Fl_Double_Window::handle(event)) return 1;
      FrameMouse(frame_, Fl::event_button(), true, Fl::event_x(), Fl::event_y());
      return 1;
    case FL_DRAG:
      if (Fl::pushed() == this) {
        if (Object *f = Find(frame_, Kind::Frame)) TrackFollow(f);
        return 1;
      }
      break;
    case FL_MOVE:
      // A move started from the system menu follows the pointer without a
      // button held.
      if (Object *f = Find(frame_, Kind::Frame)) TrackFollow(f);
      break;
    case FL_RELEASE:
      // Only a press the window took itself ends here.
      FrameMouse(frame_, Fl::event_button(), false, Fl::event_x(), Fl::event_y());
      return 1;
    case FL_KEYBOARD:
      // A key the focused control did not take: the dialog's own keys
      // before FLTK's group moves the focus on Enter or an arrow.
      if (FrameKey(frame_)) return 1;
      break;
    case FL_SHORTCUT:
      if (Fl_Double_Window::handle(event)) return 1;
      return FrameKey(frame_) ? 1 : 0;
    default:
      break;
    }
    return Fl_Double_Window::handle(event);
  }

  void show() override
  {
    bool first = !shown();
    Fl_Double_Window::show();
    if (first && shown()) {
      if (Object *f = Find(frame_, Kind::Frame)) FrameMapped(f);
    }
  }

  void resize(int x, int y, int w, int h) override
  {
    bool sized = w != this->w() || h != this->h();
    Fl_Double_Window::resize(x, y, w, h);
    if (sized) {
      if (Object *f = Find(frame_, Kind::Frame)) Layout(f);
    }
  }

private:
  HWND frame_;
};

// The title bar: the dialog's title; dragging it moves the frame.
class TitleBar : public Fl_Box {
public:
  explicit TitleBar(HWND frame) : Fl_Box(0, 0, 1, 1), frame_(frame)
  {
    box(FL_FLAT_BOX);
    align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    labelfont(FL_HELVETICA_BOLD);
    SetActive(false);
  }
  void SetActive(bool active)
  {
    Fl_Color c = look::Rgb(active ? look::TITLE_ACTIVE_RGB : look::TITLE_INACTIVE_RGB);
    if (c != color()) {
      color(c);
      labelcolor(look::TITLE_TEXT_COLOR);
      redraw();
    }
  }
  int handle(int event) override
  {
    Object *f = Find(frame_, Kind::Frame);
    switch (event) {
    case FL_PUSH:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      if (f) TrackStart(f);
      return 1;
    case FL_DRAG:
      if (f) TrackFollow(f);
      return 1;
    case FL_RELEASE:
      if (f) {
        TrackFollow(f);
        TrackEnd(f);
      }
      return 1;
    default:
      return Fl_Box::handle(event);
    }
  }

private:
  HWND frame_;
};

// The commands of the system menu.
enum SystemCommand : long { MOVE = 1, MINIMIZE, CLOSE };

const Fl_Menu_Item SYSTEM_MENU[] = {
    // text        shortcut          callback  command                                  flags
    {"&Move",      0,                nullptr,  reinterpret_cast<void *>(MOVE),          0,               0, 0, 0, 0},
    {"Mi&nimize",  0,                nullptr,  reinterpret_cast<void *>(MINIMIZE),      FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Close",     FL_ALT + FL_F + 4, nullptr, reinterpret_cast<void *>(CLOSE),         0,               0, 0, 0, 0},
    {nullptr,      0,                nullptr,  nullptr,                                 0,               0, 0, 0, 0},
};

void Minimize(HWND frame)
{
  if (Object *f = Find(frame, Kind::Frame)) static_cast<Fl_Window *>(f->w)->iconize();
}

// The small black bar on a frame-control button: centred across it, and
// either centred up and down or ending a third of the height above the
// bottom (the minimize button's).
void DrawBar(const Fl_Widget *b, int minW, int wDivisor, bool low)
{
  int bw = std::max(minW, b->w() / wDivisor), bh = std::max(look::BAR_MIN_H, b->h() / look::BAR_H_DIVISOR);
  int top = low ? b->y() + b->h() - b->h() / 3 - bh : b->y() + (b->h() - bh) / 2;
  fl_color(FL_BLACK);
  fl_rectf(b->x() + (b->w() - bw) / 2, top, bw, bh);
}

// The system menu button, drawn as a small bar in a raised square.
class SysMenuButton : public Fl_Menu_Button {
public:
  explicit SysMenuButton(HWND frame) : Fl_Menu_Button(0, 0, 1, 1), frame_(frame)
  {
    box(FL_THIN_UP_BOX);
    menu(SYSTEM_MENU);
    // The items in the font of the pop-up menus.
    PmFontMetrics m = DialogFont(look::MENU_FONT);
    textfont(m.face);
    textsize(m.size);
    clear_visible_focus();
    callback(Picked, this);
  }
  void draw() override
  {
    draw_box();
    DrawBar(this, look::SYSMENU_BAR_MIN_W, look::SYSMENU_BAR_W_DIVISOR, false);
  }

private:
  static void Picked(Fl_Widget *, void *data)
  {
    auto *self = static_cast<SysMenuButton *>(data);
    const Fl_Menu_Item *item = self->mvalue();
    if (!item) return;
    HWND frame = self->frame_;
    switch (reinterpret_cast<long>(item->user_data())) {
    case MOVE:
      // The frame follows the pointer until the next click.
      WinDefDlgProc(frame, WM_TRACKFRAME, MPFROMLONG(TF_MOVE), MPVOID);
      break;
    case MINIMIZE:
      Minimize(frame);
      break;
    case CLOSE:
      WinSendMsg(frame, WM_CLOSE, MPVOID, MPVOID);
      break;
    }
  }
  HWND frame_;
};

class MinButton : public Fl_Button {
public:
  explicit MinButton(HWND frame) : Fl_Button(0, 0, 1, 1), frame_(frame)
  {
    box(FL_THIN_UP_BOX);
    clear_visible_focus();
    callback(Pressed, this);
  }
  void draw() override
  {
    draw_box(value() ? FL_THIN_DOWN_BOX : FL_THIN_UP_BOX, color());
    DrawBar(this, look::MIN_BAR_MIN_W, look::MIN_BAR_W_DIVISOR, true);
  }

private:
  static void Pressed(Fl_Widget *, void *data) { Minimize(static_cast<MinButton *>(data)->frame_); }
  HWND frame_;
};

void WindowClosed(Fl_Widget *w, void *)
{
  // FLTK calls this for the window manager's close and for an unused
  // Escape; only the close is a WM_CLOSE.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  WinSendMsg(static_cast<FrameWindow *>(w)->frame(), WM_CLOSE, MPVOID, MPVOID);
}

}  // namespace

Fl_Window *NewFrameWindow(int w, int h, HWND frame)
{
  auto *win = new FrameWindow(w, h, frame);
  win->end();
  win->border(0);  // the layer draws the frame controls itself
  win->box(FL_UP_BOX);
  win->resizable(nullptr);
  win->callback(WindowClosed);
  return win;
}

Object *FrameOfWindow(Fl_Window *w)
{
  auto *fw = dynamic_cast<FrameWindow *>(w);
  return fw ? Find(fw->frame(), Kind::Frame) : nullptr;
}

int TitleBarHeight(const PmFontMetrics &m)
{
  fl_font(m.face, m.size);
  return fl_height() + look::TITLE_BAR_PADDING;
}

void AddFrameControls(Object *f, ULONG frameControls, const char *title, const PmFontMetrics &m)
{
  if (!(frameControls & FCF_TITLEBAR)) return;
  int th = TitleBarHeight(m);
  auto add = [&](ULONG id, Fl_Widget *w) {
    Object *o = NewObject(Kind::FrameControl);
    o->id = id;
    o->frame = f->h;
    o->w = w;
    o->cy = th;
    w->labelfont(m.face);
    w->labelsize(m.size);
    w->clear_visible_focus();
    f->w->as_window()->add(w);
    return o->h;
  };
  if (frameControls & FCF_SYSMENU) f->sysmenu = add(FID_SYSMENU, new SysMenuButton(f->h));
  if (frameControls & FCF_MINBUTTON) f->minmax = add(FID_MINMAX, new MinButton(f->h));
  f->titlebar = add(FID_TITLEBAR, new TitleBar(f->h));
  Object *bar = Find(f->titlebar, Kind::FrameControl);
  bar->text = title ? title : "";
  ApplyText(bar);
}

void Layout(Object *f)
{
  Fl_Window *win = static_cast<Fl_Window *>(f->w);
  int W = win->w(), H = win->h();
  const int border = look::FRAME_BORDER;
  // Frame controls along the top edge.
  Object *bar = Find(f->titlebar, Kind::FrameControl);
  int th = bar ? bar->cy : 0;
  int top = FlipY(H, border, th);  // y of the row, y up
  int left = border, right = W - border;
  if (Object *s = Find(f->sysmenu, Kind::FrameControl)) {
    s->x = left;
    s->y = top;
    s->cx = th;
    s->cy = th;
    left += th;
  }
  if (Object *mm = Find(f->minmax, Kind::FrameControl)) {
    mm->x = right - th;
    mm->y = top;
    mm->cx = th;
    mm->cy = th;
    right -= th;
  }
  if (bar) {
    bar->x = left;
    bar->y = top;
    bar->cx = std::max(1, right - left);
  }
  for (HWND h : {f->sysmenu, f->minmax, f->titlebar})
    if (Object *o = Find(h, Kind::FrameControl)) o->w->resize(o->x, FlipY(H, o->y, o->cy), o->cx, o->cy);
  // Controls keep their distance from the lower left corner.
  for (HWND h : f->controls)
    if (Object *c = Find(h, Kind::Control)) c->w->resize(c->x, FlipY(H, c->y, c->cy), c->cx, c->cy);
  win->redraw();
}

namespace {

void SetActive(Object *f, bool active)
{
  if (f->active == active) return;
  f->active = active;
  if (Object *bar = Find(f->titlebar, Kind::FrameControl)) static_cast<TitleBar *>(bar->w)->SetActive(active);
  WinSendMsg(f->h, WM_ACTIVATE, MPFROMLONG(active ? TRUE : FALSE), MPFROMHWND(f->h));
}

HWND focusFrame = 0;  // the frame whose X window has the keyboard focus

}  // namespace

void FrameFocus(Object *f, bool focused)
{
  if (focused)
    focusFrame = f->h;
  else if (focusFrame == f->h)
    focusFrame = 0;
  UpdateActivation();
}

void UpdateActivation()
{
  // FLTK hands the keys of a program's windows to its topmost modal window
  // wherever the X focus is; that one is active. A modal box that is no
  // frame of the layer leaves every frame inactive.
  Object *active = Find(focusFrame, Kind::Frame);
  if (active && Fl::modal()) active = FrameOfWindow(Fl::modal());
  if (active && (active->dismissed || !active->w->visible())) active = nullptr;
  for (HWND h : Frames())
    if (Object *f = Find(h, Kind::Frame); f && f != active) SetActive(f, false);
  if (active && Find(active->h, Kind::Frame)) SetActive(active, true);
}

}  // namespace pm
