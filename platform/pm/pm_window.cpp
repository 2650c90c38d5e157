// The window layer on FLTK: handles, dialogs built from templates, their
// controls and frame controls, message routing, timers, menus, accelerators,
// message boxes and icons.
//
// Every object the program sees is a handle into one table. Handles are
// issued in rising order and never reused, so a handle kept after its object
// went away finds nothing and every operation on it is a harmless no-op.
// Widgets remember only handles, never pointers into the table.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pm.h"
#include "pm_internal.h"
#include "pmfltk.h"
#include "pmres.h"
#include "pmtest.h"

namespace {

// ------------------------------------------------------------------ objects

enum class Kind { Anchor, Queue, Frame, Control, FrameControl, Menu, Accel, Icon };

// One menu item as the program sees it. BuildMenuItems translates the entries into FLTK items for
// each pop-up, so a change made here shows the next time the menu opens.
struct MenuEntry {
  USHORT style;
  USHORT attributes;
  ULONG id;
  std::string text;  // code page 850
  bool checkable;  // has had a check mark set, so it shows a check box
};

// One record serves every kind of handle, and only the fields of its kind are in use. The widget w
// is not owned here: a control's widget belongs to its FLTK window, and is deleted with it or
// through Fl::delete_widget.
struct Object {
  HWND h = 0;
  Kind kind = Kind::Anchor;
  ULONG id = 0;  // window identifier
  HWND frame = 0;  // controls and frame controls: their frame
  Fl_Widget *w = nullptr;

  // Controls.
  PmClass cls = PmClass::Static;
  ULONG style = 0;
  std::string text;  // code page 850, as set
  LONG x = 0, y = 0, cx = 0, cy = 0;  // pixels in frame coordinates, y up
  int group = 0;  // radio group: WS_GROUP controls open a new one
  // Held here because Fl_Box::image keeps just the pointer; the picture has to last as long as the
  // box draws it.
  std::unique_ptr<Fl_Image> image;

  // Frames.
  PFNWP proc = nullptr;
  HWND owner = 0;
  const PmDialogTemplate *tpl = nullptr;
  std::vector<HWND> controls;  // template order
  // Each stays 0 when the template does not ask for it. Handle 0 is never issued, so Find returns
  // null for it and no separate test is needed.
  HWND titlebar = 0, sysmenu = 0, minmax = 0;
  // Set by WinDismissDlg and never cleared again. It ends the loop in ProcessDialog, and a dialog
  // dismissed before that loop starts is not shown at all.
  bool dismissed = false;
  ULONG result = 0;
  HACCEL accel = 0;
  bool active = false;
  // Stops a second DestroyFrame when the WM_DESTROY handler destroys the same window again.
  bool destroying = false;
  // True while the frame follows the pointer. WM_TRACKFRAME sets it; the next press on the window
  // or the release of the button clears it.
  bool tracking = false;
  // Pointer and window position when the move began, both in root coordinates; FrameDrag adds the
  // pointer's way since then to the window's start.
  int trackRootX = 0, trackRootY = 0, trackWinX = 0, trackWinY = 0;

  // Menus.
  std::vector<MenuEntry> entries;
  // The items' text pointers lead into fltkLabels, so the two vectors have to be rebuilt together.
  std::vector<Fl_Menu_Item> fltkItems;
  std::vector<std::string> fltkLabels;

  // Accelerator tables.
  std::vector<PmAccelTemplate> keys;

  // Icons.
  std::unique_ptr<Fl_Pixmap> pixmap;
  std::unique_ptr<Fl_RGB_Image> rgb;
};

// The objects are held by pointer, so an Object keeps its address while others are added or
// erased. It dies when its own entry is erased.
std::map<LHANDLE, std::unique_ptr<Object>> objects;
LHANDLE nextHandle = 0x100;

// A handle of another kind counts as missing, so a menu handle passed where a frame is wanted
// gives null. The pointer must not be kept across a sent message, since the receiver may destroy
// the object; look the handle up again instead.
Object *Find(LHANDLE h, Kind kind)
{
  auto it = objects.find(h);
  if (it == objects.end() || it->second->kind != kind) return nullptr;
  return it->second.get();
}

// Accepts just the three kinds that have a widget, which is why callers use the w of the result
// without testing it.
Object *FindWindow(HWND h)
{
  auto it = objects.find(h);
  if (it == objects.end()) return nullptr;
  Kind k = it->second->kind;
  if (k != Kind::Frame && k != Kind::Control && k != Kind::FrameControl) return nullptr;
  return it->second.get();
}

Object *NewObject(Kind kind)
{
  auto o = std::make_unique<Object>();
  o->h = nextHandle++;
  o->kind = kind;
  Object *p = o.get();
  objects[p->h] = std::move(o);
  return p;
}

// Test hooks.
PmDialogHook dialogHook = nullptr;
// Each hook has a context pointer that is handed back unchanged. The message box and pop-up hooks
// replace the real window, while the dialog hook runs in addition, right after the dialog is
// shown.
void *dialogHookContext = nullptr;
PmMessageBoxHook messageBoxHook = nullptr;
void *messageBoxHookContext = nullptr;
PmPopupHook popupHook = nullptr;
void *popupHookContext = nullptr;

// ------------------------------------------------------------------ metrics

const int BORDER = 3;  // FS_DLGBORDER, drawn as a raised frame
const double SYSTEM_FONT_POINTS = 10;

// Height used to turn X's downward y into the upward y of the program and back. The display has to
// be open before its size can be asked for; opening it again does nothing.
int RootHeight()
{
  fl_open_display();
  return DisplayHeight(fl_display, fl_screen);
}

// Works out the font size and the dialog units together. For "8.Helv" at 96 dpi the text size is 8
// * 96 / 72 = 10.67, rounded to 11 pixels, while the units are measured with the 10-point font at
// 13 pixels.
PmFontMetrics Metrics(const char *font)
{
  // "8.Helv": points, a dot, the face. Helv, the only face the templates
  // use, is FLTK's Helvetica; any other name falls back to it too.
  double points = 8;
  if (font) {
    char *end = nullptr;
    double p = std::strtod(font, &end);
    if (end != font && p > 0) points = p;
  }
  fl_open_display();
  float dpiH = 0, dpiV = 0;
  Fl::screen_dpi(dpiH, dpiV, 0);
  // A resolution that is not finite or lies outside 30 to 1000 is not believed, and 96 is used
  // instead.
  double dpi = (std::isfinite(dpiV) && dpiV >= 30 && dpiV <= 1000) ? dpiV : 96.0;
  PmFontMetrics m;
  m.face = FL_HELVETICA;
  m.size = std::max(6, static_cast<int>(std::lround(points * dpi / 72.0)));
  // Dialog units come from the desktop's 10-point system font, as on the
  // platform the templates were laid out for; the dialog's own font only
  // sets the size of its texts. Units taken from the 8-point font would make
  // the value fields too narrow for the readings they were sized for.
  fl_font(m.face, std::max(6, static_cast<int>(std::lround(SYSTEM_FONT_POINTS * dpi / 72.0))));
  static const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  double average = fl_width(ALPHABET) / 52.0;
  // A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the
  // line height. Both stay fractional, and Edge rounds at the end.
  m.unitX = average / 4.0;
  m.unitY = fl_height() / 8.0;
  fl_font(m.face, m.size);
  return m;
}

int TitleBarHeight(const PmFontMetrics &m)
{
  fl_font(m.face, m.size);
  return fl_height() + 6;
}

// --------------------------------------------------------------- forwarding

MRESULT SendToFrame(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return WinSendMsg(frame, msg, mp1, mp2);
}

// The widgets call these with a handle. Each function looks its object up first and does nothing
// if it is gone, so a late event from a widget awaiting deletion has no effect.
void ButtonPressed(HWND control);
void RadioClicked(HWND control);
void SliderNotify(HWND control, USHORT code, int pixel);
void FrameMouse(HWND frame, int button, bool down, int fx, int fy);
void FrameDrag(HWND frame);
bool FrameKey(HWND frame);
void Layout(Object *frame);

// ------------------------------------------------------------------ widgets

class FrameWindow : public Fl_Double_Window {
public:
  FrameWindow(int w, int h, HWND frame) : Fl_Double_Window(w, h), frame_(frame) {}
  HWND frame() const { return frame_; }

  int handle(int event) override
  {
    switch (event) {
    case FL_PUSH:
      if (Object *f = Find(frame_, Kind::Frame); f && f->tracking) {
        f->tracking = false;  // a click ends a move begun from the system menu
        return 1;
      }
      // The children get the press first. Only a press that none of them takes becomes a button
      // message of the frame, and returning 1 for it makes FLTK send the following drag and
      // release to this window.
      if (Fl_Double_Window::handle(event)) return 1;
      FrameMouse(frame_, Fl::event_button(), true, Fl::event_x(), Fl::event_y());
      return 1;
    case FL_DRAG:
      // Drags that belong to a pressed child, such as a slider, have to go on through the base
      // class.
      if (Fl::pushed() == this) {
        FrameDrag(frame_);
        return 1;
      }
      break;
    case FL_MOVE:
      // A move started from the system menu follows the pointer without a
      // button held.
      FrameDrag(frame_);
      break;
    case FL_RELEASE:
      // Only a press the window took itself ends here.
      FrameMouse(frame_, Fl::event_button(), false, Fl::event_x(), Fl::event_y());
      return 1;
    case FL_SHORTCUT:
      // A child's own shortcut wins over the dialog's handling of Enter and Escape.
      if (Fl_Double_Window::handle(event)) return 1;
      return FrameKey(frame_) ? 1 : 0;
    default:
      break;
    }
    return Fl_Double_Window::handle(event);
  }

  void resize(int x, int y, int w, int h) override
  {
    // A plain move leaves the children's places within the window as they are. After a change of
    // size they are laid out again, because their stored y counts from the lower edge.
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
  TitleBar() : Fl_Box(0, 0, 1, 1)
  {
    box(FL_FLAT_BOX);
    align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    labelfont(FL_HELVETICA_BOLD);
    SetActive(false);
  }
  void SetActive(bool active)
  {
    Fl_Color c = active ? fl_rgb_color(0x00, 0x30, 0x90) : fl_rgb_color(0x90, 0x90, 0x90);
    // The constructor's call finds FLTK's default colour here, which differs from both title
    // colours, so the white label is set from the start.
    if (c != color()) {
      color(c);
      labelcolor(FL_WHITE);
      redraw();
    }
  }
  int handle(int event) override
  {
    Fl_Window *win = window();
    switch (event) {
    case FL_PUSH:
      // Other buttons are declined, so the press goes on to the frame window, which reports it to
      // the dialog procedure.
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      rootX_ = Fl::event_x_root();
      rootY_ = Fl::event_y_root();
      winX_ = win->x();
      winY_ = win->y();
      return 1;
    case FL_DRAG:
    case FL_RELEASE:
      // Reckoned from the start of the drag in root coordinates, because window coordinates shift
      // as the window itself moves. With the press at 500, the window at 100 and the pointer now
      // at 530, the window goes to 130.
      win->position(winX_ + Fl::event_x_root() - rootX_, winY_ + Fl::event_y_root() - rootY_);
      return 1;
    default:
      return Fl_Box::handle(event);
    }
  }

private:
  int rootX_ = 0, rootY_ = 0, winX_ = 0, winY_ = 0;
};

// The user data 1, 2 and 3 are the cases of SysMenuButton::Picked; change both together.
const Fl_Menu_Item SYSTEM_MENU[] = {
    {"&Move", 0, nullptr, reinterpret_cast<void *>(1), 0, 0, 0, 0, 0},
    {"Mi&nimize", 0, nullptr, reinterpret_cast<void *>(2), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Close", FL_ALT + FL_F + 4, nullptr, reinterpret_cast<void *>(3), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// The system menu button, drawn as a small bar in a raised square.
class SysMenuButton : public Fl_Menu_Button {
public:
  SysMenuButton(HWND frame) : Fl_Menu_Button(0, 0, 1, 1), frame_(frame)
  {
    box(FL_THIN_UP_BOX);
    menu(SYSTEM_MENU);
    clear_visible_focus();
    callback(Picked, this);
  }
  void draw() override
  {
    draw_box();
    int bw = std::max(4, w() / 2), bh = std::max(2, h() / 8);
    fl_color(FL_BLACK);
    fl_rectf(x() + (w() - bw) / 2, y() + (h() - bh) / 2, bw, bh);
  }

private:
  static void Picked(Fl_Widget *, void *data)
  {
    auto *self = static_cast<SysMenuButton *>(data);
    const Fl_Menu_Item *item = self->mvalue();
    if (!item) return;
    HWND frame = self->frame_;
    switch (reinterpret_cast<long>(item->user_data())) {
    case 1:
      // Move: the frame follows the pointer until the next click.
      WinDefDlgProc(frame, WM_TRACKFRAME, MPFROMLONG(TF_MOVE), MPVOID);
      break;
    case 2:
      if (Object *f = Find(frame, Kind::Frame)) static_cast<Fl_Window *>(f->w)->iconize();
      break;
    case 3:
      // Sent through the dialog procedure, which may decline to close; the default handling
      // dismisses the dialog with result 0.
      SendToFrame(frame, WM_CLOSE, MPVOID, MPVOID);
      break;
    }
  }
  HWND frame_;
};

class MinButton : public Fl_Button {
public:
  MinButton(HWND frame) : Fl_Button(0, 0, 1, 1), frame_(frame)
  {
    box(FL_THIN_UP_BOX);
    clear_visible_focus();
    callback(Pressed, this);
  }
  void draw() override
  {
    draw_box(value() ? FL_THIN_DOWN_BOX : FL_THIN_UP_BOX, color());
    int bw = std::max(4, w() / 3), bh = std::max(2, h() / 8);
    fl_color(FL_BLACK);
    fl_rectf(x() + (w() - bw) / 2, y() + h() - h() / 3 - bh, bw, bh);
  }

private:
  static void Pressed(Fl_Widget *, void *data)
  {
    auto *self = static_cast<MinButton *>(data);
    if (Object *f = Find(self->frame_, Kind::Frame)) static_cast<Fl_Window *>(f->w)->iconize();
  }
  HWND frame_;
};

// Static text. It paints no background of its own, so a text a little
// wider than its field (a reading next to its label) is not cut off by the
// neighbour's background; a new text repaints the dialog under the old and
// the new text only. Presses fall through to the frame.
class StaticText : public Fl_Box {
public:
  StaticText() : Fl_Box(0, 0, 1, 1) { box(FL_NO_BOX); }
  // The horizontal span the text covers, at least the field itself.
  void Extent(int &left, int &right)
  {
    int lw = 0, lh = 0;
    measure_label(lw, lh);
    left = x();
    right = x() + w();
    // A text that fits covers no more than its field. Otherwise it sticks out on the side away
    // from its alignment: for a field at 10, 40 wide, and a text of 60, right alignment gives -10
    // to 50, left alignment 10 to 70 and centring 0 to 60.
    if (lw <= w()) return;
    if (align() & FL_ALIGN_RIGHT) {
      left = x() + w() - lw;
    } else if (align() & FL_ALIGN_LEFT) {
      right = x() + lw;
    } else {
      left = x() + (w() - lw) / 2;
      right = left + lw;
    }
  }
  void SetText(const std::string &label)
  {
    int l0, r0, l1, r1;
    // The old span has to be measured before the label is replaced, because afterwards the old
    // width is lost.
    Extent(l0, r0);
    copy_label(label.c_str());
    Extent(l1, r1);
    if (Fl_Window *win = window()) {
      int l = std::min(l0, l1), r = std::max(r0, r1);
      // The damage goes to the window, not to this widget: without a background of its own, the
      // widget would draw the new text over the old one.
      win->damage(FL_DAMAGE_ALL, l, y(), r - l, h());
    }
  }
};

// A group box: a sunken frame with its title set into the top line.
class GroupBox : public Fl_Widget {
public:
  GroupBox() : Fl_Widget(0, 0, 1, 1) {}
  void draw() override
  {
    fl_font(labelfont(), labelsize());
    int th = fl_height();
    // The frame's top line runs through the middle of the title's height; the background patch
    // drawn below then interrupts the line behind the title.
    int top = y() + th / 2;
    int hh = h() - th / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), std::max(2, hh), FL_BACKGROUND_COLOR);
    if (label() && *label()) {
      int lw = 0, lh = 0;
      measure_label(lw, lh);
      int lx = x() + std::max(4, th / 2);
      // Limits the title to the box, less the indent and 4 pixels at the right. A box too narrow
      // for any title keeps its frame alone.
      lw = std::min(lw, w() - (lx - x()) - 4);
      if (lw <= 0) return;
      fl_color(FL_BACKGROUND_COLOR);
      fl_rectf(lx - 1, y(), lw + 2, th);
      draw_label(lx, y(), lw, th, FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    }
  }
};

class IconBox : public Fl_Box {
public:
  IconBox() : Fl_Box(0, 0, 1, 1) { box(FL_NO_BOX); }
};

class PushButton : public Fl_Button {
public:
  PushButton(HWND control, bool isDefault) : Fl_Button(0, 0, 1, 1), default_(isDefault)
  {
    // The callback's pointer argument carries the handle's number, not an address, so it must be
    // turned back into an HWND and never dereferenced.
    callback([](Fl_Widget *, void *c) { ButtonPressed(static_cast<HWND>(reinterpret_cast<uintptr_t>(c))); },
             reinterpret_cast<void *>(static_cast<uintptr_t>(control)));
  }
  void draw() override
  {
    Fl_Button::draw();
    // Outlines the button that FrameKey presses on Enter.
    if (default_) {
      fl_color(FL_FOREGROUND_COLOR);
      fl_rect(x(), y(), w(), h());
    }
  }

private:
  bool default_;
};

class RadioButton : public Fl_Round_Button {
public:
  explicit RadioButton(HWND control) : Fl_Round_Button(0, 0, 1, 1)
  {
    // FLTK's radio type would clear every other radio button in the window. All groups of a dialog
    // share one window, so the button is a plain toggle and RadioClicked clears the others of its
    // own group.
    type(FL_TOGGLE_BUTTON);
    callback([](Fl_Widget *, void *c) { RadioClicked(static_cast<HWND>(reinterpret_cast<uintptr_t>(c))); },
             reinterpret_cast<void *>(static_cast<uintptr_t>(control)));
  }
};

// A horizontal slider whose arm position is kept in pixels from the start
// of its travel, as the dialogs expect.
class Slider : public Fl_Widget {
public:
  Slider(HWND control, int increments, bool snap)
      : Fl_Widget(0, 0, 1, 1), control_(control), increments_(std::max(2, increments)), snap_(snap)
  {
    box(FL_FLAT_BOX);
  }
  int ArmWidth() const { return std::max(6, h() * 2 / 3); }
  // The arm's range, leaving one pixel free at each end. A slider 200 wide and 24 high has an arm
  // of 16 and a travel of 182.
  int Travel() const { return std::max(1, w() - ArmWidth() - 2); }
  int Arm() const { return arm_; }
  int Increments() const { return increments_; }
  // Spreads the increments evenly over the travel, the first at 0 and the last at its end. With a
  // travel of 182 and 10 increments, number 3 lies at 3 * 182 / 9 = 60, and NearestIncrement(60)
  // rounds 2.97 back to 3.
  int PixelOf(int increment) const { return increment * Travel() / (increments_ - 1); }
  int NearestIncrement(int pixel) const
  {
    return std::clamp(static_cast<int>(std::lround(double(pixel) * (increments_ - 1) / Travel())), 0,
                      increments_ - 1);
  }
  // Places the arm; true when it moved.
  bool SetArm(int pixel)
  {
    pixel = std::clamp(pixel, 0, Travel());
    // Callers rely on this result to send no notification for an arm that stayed where it was, for
    // instance when a drag runs on past the end.
    if (pixel == arm_) return false;
    arm_ = pixel;
    redraw();
    return true;
  }
  void draw() override
  {
    draw_box(FL_FLAT_BOX, color());
    int aw = ArmWidth();
    // The groove starts where the arm's middle lies at position 0, so each tick stands under the
    // arm's middle at that increment.
    int left = x() + 1 + aw / 2;
    int mid = y() + h() / 2;
    fl_draw_box(FL_DOWN_BOX, left, mid - 2, Travel() + 1, 5, FL_BACKGROUND2_COLOR);
    fl_color(FL_DARK3);
    for (int i = 0; i < increments_; ++i) {
      int tx = left + PixelOf(i);
      fl_yxline(tx, y() + h() - 3, y() + h() - 1);
    }
    int ax = x() + 1 + arm_;
    fl_draw_box(FL_UP_BOX, ax, y() + 1, aw, h() - 5, FL_BACKGROUND_COLOR);
    if (Fl::focus() == this) draw_focus(FL_UP_BOX, ax, y() + 1, aw, h() - 5);
  }
  int handle(int event) override
  {
    switch (event) {
    case FL_PUSH: {
      if (Fl::visible_focus()) Fl::focus(this);
      int ax = x() + 1 + arm_;
      int ex = Fl::event_x();
      // A press beside the arm brings the arm's middle under the pointer.
      grab_ = (ex >= ax && ex < ax + ArmWidth()) ? ex - ax : ArmWidth() / 2;
      Drag();
      return 1;
    }
    case FL_DRAG:
      Drag();
      return 1;
    case FL_RELEASE: {
      Drag();
      // Snapping comes before the notification, so SLN_CHANGE reports the final position. It is
      // sent on every release, even if the arm has not moved.
      if (snap_) SetArm(PixelOf(NearestIncrement(arm_)));
      SliderNotify(control_, SLN_CHANGE, arm_);
      return 1;
    }
    case FL_KEYBOARD: {
      int step = Fl::event_key() == FL_Left ? -1 : Fl::event_key() == FL_Right ? 1 : 0;
      if (!step) return 0;
      // Steps from the nearest increment, so an arm resting between two marks lands on a mark. At
      // either end the arm stays put and nothing is sent, but the key is still used up.
      int inc = std::clamp(NearestIncrement(arm_) + step, 0, increments_ - 1);
      if (SetArm(PixelOf(inc))) SliderNotify(control_, SLN_CHANGE, arm_);
      return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
      redraw();
      return 1;
    default:
      return 0;
    }
  }

private:
  void Drag()
  {
    // Subtracts the slider's left edge, its one-pixel margin and the grab distance, which gives
    // the position of the arm's left edge; SetArm limits it to the travel.
    if (SetArm(Fl::event_x() - x() - 1 - grab_)) SliderNotify(control_, SLN_SLIDERTRACK, arm_);
  }
  HWND control_;
  int increments_;
  bool snap_;
  int arm_ = 0;
  int grab_ = 0;
};

// ---------------------------------------------------------------- templates

const PmDialogTemplate *FindDialog(ULONG id)
{
  for (const PmDialogTemplate &d : PmProgramResources().dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

const PmIconTemplate *FindIcon(ULONG id)
{
  for (const PmIconTemplate &i : PmProgramResources().icons)
    if (i.id == id) return &i;
  return nullptr;
}

// Pixel edges of a span in dialog units: the two edges are converted, not
// the length, so that controls which share an edge in units share it in
// pixels too.
int Edge(int du, double unit)
{
  // With a unit of 1.5, a control at 1 with length 1 has its edges at 2 and 3 and so is 1 pixel
  // wide; rounding the length alone would give 2 and overlap a neighbour that starts at 3.
  return static_cast<int>(std::lround(du * unit));
}

Fl_Color RgbColor(ULONG rgb)
{
  return fl_rgb_color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string ControlLabel(const Object *c)
{
  // Only button texts use the tilde as a mnemonic mark; in other texts it is shown as it stands.
  bool mnemonics = c->cls == PmClass::Button;
  return PmFltkLabel(PmCp850ToUtf8(c->text), mnemonics);
}

// Brings the widget in line with the stored text. What happens depends on the control: some show
// no text, and static text needs its own way of repainting.
void ApplyText(Object *c)
{
  if (!c->w) return;
  if (c->kind == Kind::FrameControl) {
    std::string utf8 = PmCp850ToUtf8(c->text);
    c->w->copy_label(PmFltkLabel(utf8, false).c_str());
    // The window's label goes to the window manager, which knows nothing of FLTK's @ symbols, so
    // it gets the unescaped text.
    if (Object *f = Find(c->frame, Kind::Frame)) f->w->copy_label(utf8.c_str());
    c->w->redraw();
    return;
  }
  if (c->cls == PmClass::Slider) return;
  // The text of an icon control names a resource and must not appear as a label.
  if (c->cls == PmClass::Static && (c->style & SS_KINDMASK) == SS_ICON) return;
  if (auto *st = dynamic_cast<StaticText *>(c->w)) {
    st->SetText(ControlLabel(c));
    return;
  }
  c->w->copy_label(ControlLabel(c).c_str());
  c->w->redraw();
}

Fl_Widget *MakeControl(Object *c, const PmControlTemplate &t, const PmFontMetrics &m)
{
  Fl_Widget *w = nullptr;
  // In FLTK an alignment without a side means centred, hence the 0 here and for the vertical part
  // below.
  Fl_Align horizontal = (t.style & DT_RIGHT) ? FL_ALIGN_RIGHT : (t.style & DT_CENTER) ? 0 : FL_ALIGN_LEFT;
  Fl_Align vertical = (t.style & DT_VCENTER) ? 0 : FL_ALIGN_TOP;
  switch (t.cls) {
  case PmClass::Static:
    switch (t.style & SS_KINDMASK) {
    case SS_GROUPBOX:
      w = new GroupBox();
      break;
    case SS_ICON: {
      auto *box = new IconBox();
      // The text names the icon resource: "#1".
      const PmIconTemplate *icon = (t.text && t.text[0] == '#') ? FindIcon(std::strtoul(t.text + 1, nullptr, 10)) : nullptr;
      if (icon) {
        // The control's record owns the picture and the box just refers to it. If no such icon
        // exists, the box stays empty.
        c->image = std::make_unique<Fl_Pixmap>(icon->xpm);
        box->image(c->image.get());
      }
      w = box;
      break;
    }
    default:
      w = new StaticText();
      w->align(horizontal | vertical | FL_ALIGN_INSIDE);
      break;
    }
    break;
  case PmClass::Button:
    switch (t.style & BS_KINDMASK) {
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      w = new RadioButton(c->h);
      break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      // Has no callback into the layer: FLTK flips the mark itself and the program asks for it
      // with BM_QUERYCHECK.
      w = new Fl_Check_Button(0, 0, 1, 1);
      break;
    default:
      w = new PushButton(c->h, (t.style & BS_DEFAULT) != 0);
      break;
    }
    break;
  case PmClass::Slider:
    // A template without a number of increments gets 10.
    w = new Slider(c->h, t.increments ? t.increments : 10, (t.style & SLS_SNAPTOINCREMENT) != 0);
    break;
  }
  w->labelfont(m.face);
  w->labelsize(m.size);
  if (t.foreground != PP_NOCOLOR) w->labelcolor(RgbColor(t.foreground));
  // Keeps controls without WS_TABSTOP out of keyboard navigation.
  if (!(t.style & WS_TABSTOP)) w->clear_visible_focus();
  if (!(t.style & WS_VISIBLE)) w->hide();
  if (t.style & WS_DISABLED) w->deactivate();
  return w;
}

// Places everything in the frame from its present size. Stored places are in pixels with y upwards
// from the lower edge, and FLTK wants the upper edge from the top, hence H - (y + cy). The system
// menu and the minimize button are squares of the title bar's height, and the title bar fills the
// space between them.
void Layout(Object *f)
{
  Fl_Window *win = static_cast<Fl_Window *>(f->w);
  int W = win->w(), H = win->h();
  // Frame controls along the top edge.
  Object *bar = Find(f->titlebar, Kind::FrameControl);
  int th = bar ? bar->cy : 0;
  int left = BORDER, right = W - BORDER;
  if (Object *s = Find(f->sysmenu, Kind::FrameControl)) {
    s->x = left;
    s->y = H - BORDER - th;
    s->cx = th;
    s->cy = th;
    left += th;
  }
  if (Object *mm = Find(f->minmax, Kind::FrameControl)) {
    mm->x = right - th;
    mm->y = H - BORDER - th;
    mm->cx = th;
    mm->cy = th;
    right -= th;
  }
  if (bar) {
    // In a window 300 wide with a bar 20 high and both buttons, the bar starts at 3 + 20 = 23,
    // ends at 297 - 20 = 277 and is 254 wide.
    bar->x = left;
    bar->y = H - BORDER - th;
    bar->cx = std::max(1, right - left);
  }
  for (HWND h : {f->sysmenu, f->minmax, f->titlebar})
    if (Object *o = Find(h, Kind::FrameControl)) o->w->resize(o->x, H - (o->y + o->cy), o->cx, o->cy);
  // Controls keep their distance from the lower left corner.
  for (HWND h : f->controls)
    if (Object *c = Find(h, Kind::Control)) c->w->resize(c->x, H - (c->y + c->cy), c->cx, c->cy);
  win->redraw();
}

void WindowClosed(Fl_Widget *w, void *)
{
  // FLTK calls this for the window manager's close and for an unused
  // Escape; only the close is a WM_CLOSE.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  SendToFrame(static_cast<FrameWindow *>(w)->frame(), WM_CLOSE, MPVOID, MPVOID);
}

Object *FrameOfWidget(Fl_Window *w)
{
  // Events also arrive for FLTK's own windows, such as menus and message boxes. Those are not
  // FrameWindow objects and give null.
  auto *fw = dynamic_cast<FrameWindow *>(w);
  return fw ? Find(fw->frame(), Kind::Frame) : nullptr;
}

void SetActive(Object *f, bool active)
{
  // FLTK may report the same focus state repeatedly; WM_ACTIVATE is sent on a change only.
  if (f->active == active) return;
  f->active = active;
  if (Object *bar = Find(f->titlebar, Kind::FrameControl)) static_cast<TitleBar *>(bar->w)->SetActive(active);
  // Has to stay last: the procedure may destroy the frame, and f would then be dangling.
  SendToFrame(f->h, WM_ACTIVATE, MPFROMLONG(active ? TRUE : FALSE), MPFROMHWND(f->h));
}

bool MatchAccel(const PmAccelTemplate &k)
{
  int state = Fl::event_state();
  bool ctrl = state & FL_CTRL, alt = state & FL_ALT, shift = state & FL_SHIFT;
  // Ctrl and Alt must match exactly, both held and not held. Shift counts for virtual keys alone,
  // so a character key matches with or without it.
  if (ctrl != bool(k.flags & AF_CONTROL) || alt != bool(k.flags & AF_ALT)) return false;
  int key = Fl::event_key();
  if (k.flags & AF_VIRTUALKEY) {
    if (shift != bool(k.flags & AF_SHIFT)) return false;
    // The platform's and FLTK's function keys both run in sequence, so the offset carries over:
    // VK_F1 + 2 is matched by FL_F + 3, which is F3.
    if (k.key >= VK_F1 && k.key < VK_F1 + 12) return key == FL_F + 1 + (k.key - VK_F1);
    return false;
  }
  if (k.flags & AF_CHAR) {
    int want = k.key < 0x80 ? std::tolower(k.key) : k.key;
    // Only ASCII is folded to lower case; FLTK's codes for special keys are beyond the range
    // tolower accepts.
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
      SendToFrame(f->h, WM_COMMAND, MPFROM2SHORT(k.command, 0), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      // Leaves the loop at once, because the command may have destroyed the frame, the table or
      // both.
      return true;
    }
  }
  return false;
}

// Every event passes through here before FLTK delivers it. This is where activation is tracked and
// accelerators are tried.
int Dispatch(int event, Fl_Window *w)
{
  if (Object *f = w ? FrameOfWidget(w) : nullptr) {
    HWND h = f->h;
    if (event == FL_FOCUS) SetActive(f, true);
    if (event == FL_UNFOCUS) SetActive(f, false);
    if (event == FL_KEYBOARD && TranslateAccel(f)) return 1;
    // The WM_ACTIVATE handler may have destroyed the frame. The event then ends here and does not
    // reach a window that awaits deletion.
    if (!Find(h, Kind::Frame)) return 1;  // the frame went away meanwhile
  }
  // The variant with the underscore delivers the event. Fl::handle would call this dispatcher
  // again without end.
  return Fl::handle_(event, w);
}

Object *FindControl(Object *f, ULONG id, PmClass cls, ULONG kind, ULONG mask)
{
  for (HWND h : f->controls) {
    Object *c = Find(h, Kind::Control);
    // Hidden and disabled controls are passed over, so Escape cannot press a Cancel button the
    // user could not click.
    if (c && c->id == id && c->cls == cls && (c->style & mask) == kind && c->w->visible() && c->w->active())
      return c;
  }
  return nullptr;
}

// Enter presses the default push button, Escape the Cancel button. A
// dialog without them ignores both keys: Escape never closes a window.
bool FrameKey(HWND frame)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return false;
  int key = Fl::event_key();
  if (key == FL_Enter || key == FL_KP_Enter) {
    for (HWND h : f->controls) {
      Object *c = Find(h, Kind::Control);
      if (c && c->cls == PmClass::Button && (c->style & BS_KINDMASK) == BS_PUSHBUTTON && (c->style & BS_DEFAULT) &&
          c->w->visible() && c->w->active()) {
        ButtonPressed(c->h);
        // Returns without looking at f or its list again, since the button's command may have
        // destroyed the dialog.
        return true;
      }
    }
    return true;
  }
  if (key == FL_Escape) {
    if (Object *c = FindControl(f, DID_CANCEL, PmClass::Button, BS_PUSHBUTTON, BS_KINDMASK)) ButtonPressed(c->h);
    return true;
  }
  return false;
}

void ButtonPressed(HWND control)
{
  Object *c = Find(control, Kind::Control);
  if (!c) return;
  // The first half of mp2 tells the source. WinDefDlgProc closes the dialog for DID_OK and
  // DID_CANCEL only when this says push button, and Enter and Escape come through here as well.
  SendToFrame(c->frame, WM_COMMAND, MPFROM2SHORT(static_cast<USHORT>(c->id), 0),
              MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

void RadioClicked(HWND control)
{
  Object *c = Find(control, Kind::Control);
  Object *f = c ? Find(c->frame, Kind::Frame) : nullptr;
  if (!f) return;
  auto *b = static_cast<Fl_Button *>(c->w);
  // The toggle has already flipped the button, so a click on the selected one would have cleared
  // it; this sets it again.
  b->value(1);
  for (HWND h : f->controls) {
    Object *o = Find(h, Kind::Control);
    // Only automatic radio buttons with the same group number are cleared. The click sends no
    // message to the dialog; it reads the state with BM_QUERYCHECK.
    if (o && o != c && o->group == c->group && o->cls == PmClass::Button &&
        ((o->style & BS_KINDMASK) == BS_AUTORADIOBUTTON)) {
      auto *ob = static_cast<Fl_Button *>(o->w);
      if (ob->value()) ob->value(0);
    }
  }
}

void SliderNotify(HWND control, USHORT code, int pixel)
{
  Object *c = Find(control, Kind::Control);
  if (!c) return;
  // mp1 carries the control's id and the notification code, mp2 the arm position in pixels.
  SendToFrame(c->frame, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(c->id), code),
              MPFROM2SHORT(static_cast<USHORT>(pixel), 0));
}

void FrameMouse(HWND frame, int button, bool down, int fx, int fy)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return;
  // The release that ends a move first takes the window to the pointer's last position. The
  // procedure then gets its button message with tracking already off.
  if (!down && f->tracking) {
    FrameDrag(frame);
    f->tracking = false;
  }
  int H = f->w->h();
  // Counts y upwards from the bottom pixel row: fy = 0 gives H - 1, and fy = H - 1 gives 0.
  MPARAM pos = MPFROM2SHORT(static_cast<USHORT>(fx), static_cast<USHORT>(H - 1 - fy));
  if (button == FL_LEFT_MOUSE) {
    SendToFrame(frame, down ? WM_BUTTON1DOWN : WM_BUTTON1UP, pos, MPVOID);
  } else if (button == FL_RIGHT_MOUSE && down) {
    SendToFrame(frame, WM_BUTTON2DOWN, pos, MPVOID);
  }
}

void FrameDrag(HWND frame)
{
  Object *f = Find(frame, Kind::Frame);
  // Called for every pointer movement over the window, so it does nothing unless a move is under
  // way.
  if (!f || !f->tracking) return;
  f->w->position(f->trackWinX + Fl::event_x_root() - f->trackRootX, f->trackWinY + Fl::event_y_root() - f->trackRootY);
}

void StopTimersOf(HWND h);

void DestroyFrame(Object *f)
{
  if (f->destroying) return;
  f->destroying = true;
  HWND h = f->h;
  // Sent while the controls and their texts still exist, so the procedure can read them one last
  // time.
  SendToFrame(h, WM_DESTROY, MPVOID, MPVOID);
  // Looked up again because the procedure may have called WinTerminate, which empties the whole
  // table.
  f = Find(h, Kind::Frame);
  if (!f) return;
  StopTimersOf(h);
  // Only the records go here. The widgets are children of the window and are deleted with it.
  for (HWND c : f->controls) objects.erase(c);
  for (HWND c : {f->titlebar, f->sysmenu, f->minmax}) objects.erase(c);
  Fl_Window *win = static_cast<Fl_Window *>(f->w);
  win->hide();
  Fl::delete_widget(win);  // deferred: it may be inside its own handler
  // Frees the object that f points to, so nothing may use f after this.
  objects.erase(h);
}

// ------------------------------------------------------------------- timers

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG interval;  // as asked for
  double seconds;  // as run
};
// FLTK holds the raw address of each Timer as the timeout's argument. Whoever erases an entry must
// first call Fl::remove_timeout, or TimerFired would run on freed memory.
std::map<std::pair<HWND, ULONG>, std::unique_ptr<Timer>> timers;

// An interval of 0 would make FLTK fire continuously and burn a processor:
// no timer runs faster than this.
const ULONG MIN_INTERVAL_MS = 32;
// FLTK's X event wait takes its timeout as whole milliseconds in an int;
// a longer interval is clamped to that.
const ULONG MAX_INTERVAL_MS = INT_MAX;

void TimerFired(void *data)
{
  auto *t = static_cast<Timer *>(data);
  // Set up again before the message is sent: the handler may stop this timer or destroy its
  // window, which deletes t. In the other order t would be used after that and a stopped timer
  // would come back. repeat_timeout counts from the moment the last one was due, so delays do not
  // add up.
  Fl::repeat_timeout(t->seconds, TimerFired, t);
  WinSendMsg(t->hwnd, WM_TIMER, MPFROMLONG(t->id), MPVOID);
}

// Removes every timer of one window. The iterator moves on through the result of erase, since the
// erased one is no longer valid.
void StopTimersOf(HWND h)
{
  for (auto it = timers.begin(); it != timers.end();) {
    if (it->first.first == h) {
      Fl::remove_timeout(TimerFired, it->second.get());
      it = timers.erase(it);
    } else {
      ++it;
    }
  }
}

// -------------------------------------------------------------------- menus

int SEPARATOR_LABEL = 0;  // FLTK label type of a separator, set up once

void DrawSeparator(const Fl_Label *, int x, int y, int w, int h, Fl_Align)
{
  int mid = y + h / 2;
  fl_color(FL_DARK3);
  // Drawn 4 pixels beyond the label area on both sides, a dark line with a light one below it, for
  // an engraved look.
  fl_xyline(x - 4, mid, x + w + 4);
  fl_color(FL_LIGHT3);
  fl_xyline(x - 4, mid + 1, x + w + 4);
}

void MeasureSeparator(const Fl_Label *label, int &w, int &h)
{
  // No width of its own, so a separator never widens the menu.
  w = 0;
  h = label->size;
}

// Menu texts: drawn as plain labels, but measured one text height wider, so
// that the key column of the menu stands clear of the longest text (FLTK
// leaves only a few pixels there, fewer still next to a check box).
int MENU_TEXT_LABEL = 0;

void DrawMenuText(const Fl_Label *label, int x, int y, int w, int h, Fl_Align align)
{
  // A copy with the normal label type; drawing the original would lead back into this function.
  Fl_Label plain = *label;
  plain.type = FL_NORMAL_LABEL;
  plain.draw(x, y, w, h, align);
}

void MeasureMenuText(const Fl_Label *label, int &w, int &h)
{
  Fl_Label plain = *label;
  plain.type = FL_NORMAL_LABEL;
  plain.measure(w, h);
  w += label->size;
}

// "Ctrl+A", "F3": the key text of a menu item as an FLTK shortcut, which
// the menu shows in its second column.
int ParseShortcut(const std::string &text)
{
  // Takes the modifier names off the front in whatever order they stand, then reads the key:
  // Ctrl+A gives FL_CTRL with a, and Shift+F3 gives FL_SHIFT with FL_F + 3. Any other key name
  // gives 0, and the item then has no shortcut.
  int mods = 0;
  std::string rest = text;
  for (;;) {
    if (rest.rfind("Ctrl+", 0) == 0) {
      mods |= FL_CTRL;
      rest.erase(0, 5);
    } else if (rest.rfind("Alt+", 0) == 0) {
      mods |= FL_ALT;
      rest.erase(0, 4);
    } else if (rest.rfind("Shift+", 0) == 0) {
      mods |= FL_SHIFT;
      rest.erase(0, 6);
    } else {
      break;
    }
  }
  if (rest.size() == 1) return mods | std::tolower(static_cast<unsigned char>(rest[0]));
  if (rest.size() >= 2 && rest[0] == 'F') {
    int n = std::atoi(rest.c_str() + 1);
    if (n >= 1 && n <= 24) return mods | (FL_F + n);
  }
  return 0;
}

void BuildMenuItems(Object *menu)
{
  // The label types are registered with FLTK once per process; a nonzero SEPARATOR_LABEL shows
  // that this is done.
  if (!SEPARATOR_LABEL) {
    SEPARATOR_LABEL = FL_FREE_LABELTYPE;
    Fl::set_labeltype(static_cast<Fl_Labeltype>(SEPARATOR_LABEL), DrawSeparator, MeasureSeparator);
    MENU_TEXT_LABEL = FL_FREE_LABELTYPE + 1;
    Fl::set_labeltype(static_cast<Fl_Labeltype>(MENU_TEXT_LABEL), DrawMenuText, MeasureMenuText);
  }
  PmFontMetrics m = Metrics("8.Helv");
  menu->fltkLabels.clear();
  menu->fltkLabels.reserve(menu->entries.size());
  menu->fltkItems.clear();
  for (const MenuEntry &e : menu->entries) {
    Fl_Menu_Item item{};
    item.labelfont_ = m.face;
    item.labelsize_ = static_cast<Fl_Fontsize>(m.size);
    item.labelcolor_ = FL_FOREGROUND_COLOR;
    // The command id travels in the user data, where WinPopupMenu reads it from the picked item.
    item.user_data_ = reinterpret_cast<void *>(static_cast<uintptr_t>(e.id));
    if (e.style & MIS_SEPARATOR) {
      // A null text would end the menu for FLTK, so the separator carries a blank.
      menu->fltkLabels.emplace_back(" ");
      item.labeltype_ = static_cast<uchar>(SEPARATOR_LABEL);
      item.flags = FL_MENU_INACTIVE;
    } else {
      std::string utf8 = PmCp850ToUtf8(e.text);
      size_t tab = utf8.find('\t');
      std::string keys = tab == std::string::npos ? "" : utf8.substr(tab + 1);
      // The text before a tab is the label and the rest the key: ~Open, a tab and Ctrl+O give the
      // label &Open and the shortcut FL_CTRL with o. Without a tab the whole text is the label.
      menu->fltkLabels.push_back(PmFltkLabel(utf8.substr(0, tab), true));
      item.shortcut_ = ParseShortcut(keys);
      item.labeltype_ = static_cast<uchar>(MENU_TEXT_LABEL);
      if (e.checkable) item.flags |= FL_MENU_TOGGLE;
      if (e.attributes & MIA_CHECKED) item.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
      if (e.attributes & MIA_DISABLED) item.flags |= FL_MENU_INACTIVE;
    }
    menu->fltkItems.push_back(item);
  }
  // Done once all labels are in, because pointers taken earlier would be lost if the vector moved
  // its strings.
  for (size_t i = 0; i < menu->fltkItems.size(); ++i) menu->fltkItems[i].text = menu->fltkLabels[i].c_str();
  // FLTK finds the end of a menu by an item without text.
  menu->fltkItems.push_back(Fl_Menu_Item{});
}

void MenuChosen(HWND menu, ULONG id)
{
  Object *m = Find(menu, Kind::Menu);
  // Id 0 stands for a pop-up closed without a choice.
  if (!m || id == 0) return;
  for (const MenuEntry &e : m->entries) {
    // Tested against the entries as they are now, because the menu may have been changed while it
    // was up.
    if (e.id == id && !(e.style & MIS_SEPARATOR) && !(e.attributes & MIA_DISABLED)) {
      WinSendMsg(m->owner, WM_COMMAND, MPFROM2SHORT(static_cast<USHORT>(id), 0), MPFROM2SHORT(CMDSRC_MENU, TRUE));
      // Leaves the loop at once, since the command's handler may destroy the menu being walked.
      return;
    }
  }
}

MRESULT MenuMessage(Object *m, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  ULONG id = SHORT1FROMMP(mp1);
  for (MenuEntry &e : m->entries) {
    if (e.id != id || (e.style & MIS_SEPARATOR)) continue;
    USHORT mask = SHORT1FROMMP(mp2);
    if (msg == MM_SETITEMATTR) {
      // The first half of mp2 selects the bits and the second gives their new values; other bits
      // stay. With mask MIA_CHECKED and value 0 the check mark goes and MIA_DISABLED is untouched.
      e.attributes = static_cast<USHORT>((e.attributes & ~mask) | (SHORT2FROMMP(mp2) & mask));
      // The mask alone decides, so even clearing the mark gives the item a check box from then on.
      if (mask & MIA_CHECKED) e.checkable = true;
      return TRUE;
    }
    if (msg == MM_QUERYITEMATTR) return e.attributes & mask;
  }
  return 0;
}

// ------------------------------------------------------------------ sliders

MRESULT SliderMessage(Object *c, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  auto *s = static_cast<Slider *>(c->w);
  USHORT what = SHORT1FROMMP(mp1), how = SHORT2FROMMP(mp1);
  if (what != SMA_SLIDERARMPOSITION) return 0;
  if (msg == SLM_QUERYSLIDERINFO) {
    // Returns the arm position together with the travel, so the caller can work out a proportion.
    if (how == SMA_RANGEVALUE) return MRFROM2SHORT(static_cast<USHORT>(s->Arm()), static_cast<USHORT>(s->Travel()));
    if (how == SMA_INCREMENTVALUE) return MRFROM2SHORT(static_cast<USHORT>(s->NearestIncrement(s->Arm())), 0);
    return 0;
  }
  // SLM_SETSLIDERINFO places the arm without any notification.
  USHORT value = SHORT1FROMMP(mp2);
  if (how == SMA_INCREMENTVALUE) {
    // A value out of range is refused, not limited: 10 increments accept 0 to 9. In pixels, the
    // end of the travel itself is still allowed.
    if (value >= s->Increments()) return FALSE;
    s->SetArm(s->PixelOf(value));
    return TRUE;
  }
  if (how == SMA_RANGEVALUE) {
    if (value > s->Travel()) return FALSE;
    s->SetArm(value);
    return TRUE;
  }
  return FALSE;
}

MRESULT ControlMessage(Object *c, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
  case BM_SETCHECK:
  case BM_QUERYCHECK: {
    // Push buttons and other classes hold no check state.
    if (c->cls != PmClass::Button || (c->style & BS_KINDMASK) == BS_PUSHBUTTON) return 0;
    auto *b = static_cast<Fl_Button *>(c->w);
    MRESULT old = b->value() ? 1 : 0;
    // Setting the value in this way runs no callback, so the other radio buttons of the group keep
    // theirs; the program clears them itself if it wants to. The earlier state is returned.
    if (msg == BM_SETCHECK) b->value(SHORT1FROMMP(mp1) ? 1 : 0);
    return old;
  }
  case SLM_QUERYSLIDERINFO:
  case SLM_SETSLIDERINFO:
    return c->cls == PmClass::Slider ? SliderMessage(c, msg, mp1, mp2) : 0;
  default:
    return 0;
  }
}

// -------------------------------------------------------------------- icons

HPOINTER MakeIcon(const PmIconTemplate &t)
{
  Object *icon = NewObject(Kind::Icon);
  icon->pixmap = std::make_unique<Fl_Pixmap>(t.xpm);
  icon->rgb = std::make_unique<Fl_RGB_Image>(icon->pixmap.get(), FL_GRAY);
  return icon->h;
}

std::string ResolveProgram(const char *name)
{
  char resolved[PATH_MAX];
  // A name with a slash is taken as a path and not searched for in PATH.
  if (std::strchr(name, '/')) return realpath(name, resolved) ? resolved : "";
  const char *path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // The limit includes the size itself, so an empty last entry counts too: for "/usr/bin:" the
  // loop tries /usr/bin and then the current directory, which is what an empty entry means.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    // The full path without symbolic links is returned, because WinLoadFileIcon compares it with
    // the path of the running program.
    if (access(candidate.c_str(), X_OK) == 0 && realpath(candidate.c_str(), resolved)) return resolved;
    start = end + 1;
  }
  return "";
}

// ----------------------------------------------------------------- dialogs

HWND BuildDialog(HWND parent, HWND owner, PFNWP proc, const PmDialogTemplate &t)
{
  PmFontMetrics m = Metrics(t.font);
  int clientW = Edge(t.cx, m.unitX), clientH = Edge(t.cy, m.unitY);
  int th = (t.frameControls & FCF_TITLEBAR) ? TitleBarHeight(m) : 0;
  // The template gives the size of the client area; the title bar and the border on both sides
  // come on top.
  int W = clientW + 2 * BORDER, H = clientH + th + 2 * BORDER;

  // The pointer f stays good while the controls are added below, because the table holds each
  // object separately.
  Object *f = NewObject(Kind::Frame);
  f->id = t.id;
  f->proc = proc;
  f->owner = owner;
  f->tpl = &t;

  // Without this, FLTK would put the new window into whatever group happens to be open.
  Fl_Group::current(nullptr);
  auto *win = new FrameWindow(W, H, f->h);
  f->w = win;
  // Closes the group, so the widgets made below are not added by their constructors but by the
  // explicit add.
  win->end();
  win->border(0);  // the layer draws the frame controls itself
  win->box(FL_UP_BOX);
  win->resizable(nullptr);
  win->callback(WindowClosed);
  win->copy_label(PmCp850ToUtf8(t.title ? t.title : "").c_str());
  win->labelfont(m.face);
  win->labelsize(m.size);
  // Modal only when the owner is a living frame; otherwise the dialog stands on its own.
  if (Find(owner, Kind::Frame)) win->set_modal();

  // Position relative to the parent's lower left corner.
  int px = 0, pyBottom = RootHeight();
  if (Object *p = Find(parent, Kind::Frame)) {
    px = p->w->x();
    pyBottom = p->w->y() + p->w->h();
  }
  // Vertical places are reckoned from the lower edges. With the parent's lower edge at 500, an
  // offset of 20 pixels and H = 200, the window's top comes to 280.
  win->position(px + Edge(t.x, m.unitX), pyBottom - Edge(t.y, m.unitY) - H);

  auto frameControl = [&](ULONG id, Fl_Widget *w) {
    Object *o = NewObject(Kind::FrameControl);
    o->id = id;
    o->frame = f->h;
    o->w = w;
    // Only the height is fixed here; Layout derives the rest from it.
    o->cy = th;
    w->labelfont(m.face);
    w->labelsize(m.size);
    w->clear_visible_focus();
    win->add(w);
    return o->h;
  };
  if (t.frameControls & FCF_TITLEBAR) {
    if (t.frameControls & FCF_SYSMENU) f->sysmenu = frameControl(FID_SYSMENU, new SysMenuButton(f->h));
    if (t.frameControls & FCF_MINBUTTON) f->minmax = frameControl(FID_MINMAX, new MinButton(f->h));
    f->titlebar = frameControl(FID_TITLEBAR, new TitleBar());
    Object *bar = Find(f->titlebar, Kind::FrameControl);
    bar->text = t.title ? t.title : "";
    ApplyText(bar);
  }

  int group = 0;
  for (const PmControlTemplate &ct : t.controls) {
    Object *c = NewObject(Kind::Control);
    c->frame = f->h;
    c->id = ct.id;
    c->cls = ct.cls;
    c->style = ct.style;
    c->text = ct.text ? ct.text : "";
    // Controls before the first WS_GROUP share group 0. If the first and third of three controls
    // carry the flag, the numbers are 1, 1 and 2.
    if (ct.style & WS_GROUP) ++group;
    c->group = group;
    int left = Edge(ct.x, m.unitX), bottom = Edge(ct.y, m.unitY);
    c->x = BORDER + left;
    c->y = BORDER + bottom;
    c->cx = Edge(ct.x + ct.cx, m.unitX) - left;
    c->cy = Edge(ct.y + ct.cy, m.unitY) - bottom;
    c->w = MakeControl(c, ct, m);
    win->add(c->w);
    ApplyText(c);
    f->controls.push_back(c->h);
  }
  // All widgets were made one pixel in size at the origin; this gives them their real places.
  Layout(f);
  return f->h;
}

ULONG ProcessDialog(HWND hwnd)
{
  Object *f = Find(hwnd, Kind::Frame);
  if (!f) return DID_ERROR;
  // A dialog dismissed during WM_INITDLG returns its result without ever appearing.
  if (!f->dismissed) {
    f->w->show();
    if (dialogHook) dialogHook(hwnd, f->id, dialogHookContext);
    while ((f = Find(hwnd, Kind::Frame)) && !f->dismissed) Fl::wait();
    // The frame was destroyed while the loop ran, so there is no result left to read.
    if (!f) return DID_ERROR;
  }
  // Hidden, not destroyed: the caller can still read the controls and has to call
  // WinDestroyWindow, as WinDlgBox does.
  f->w->hide();
  return f->result;
}

HWND CreateAnchorOnce()
{
  // The setup runs once per process, but each call gives a new anchor handle.
  static bool installed = false;
  if (!installed) {
    // No window of the layer takes typed text, so Xlib need not read the
    // locale's compose table when FLTK opens its input method: in a UTF-8
    // locale that parse alone is some 20 ms of every start. A compose file
    // the user names is left alone.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    fl_open_display();
    // FLTK's Helvetica is fontconfig's generic "sans", often a much wider
    // face. The dialogs were laid out for Helvetica's narrow metrics, so ask
    // fontconfig for Helvetica itself; it picks the installed face that
    // matches it (Liberation Sans on Debian).
    Fl::set_font(FL_HELVETICA, " Helvetica");
    // The first character is FLTK's style mark: B for bold, a blank for plain.
    Fl::set_font(FL_HELVETICA_BOLD, "BHelvetica");
    Fl::event_dispatch(Dispatch);
    installed = true;
  }
  return NewObject(Kind::Anchor)->h;
}

// Test input: FLTK's own event entry, as the X event loop would call it.
void SendEvent(Fl_Window *win, int event, int fx, int fy)
{
  Fl::e_x = fx;
  Fl::e_y = fy;
  // The root position has to agree with the window position, since moving a frame works with root
  // coordinates.
  Fl::e_x_root = win->x() + fx;
  Fl::e_y_root = win->y() + fy;
  Fl::handle(event, win);
}

}  // namespace

// ============================================================== operations

HAB WinInitialize(ULONG)
{
  // FLTK reads no arguments: the program's command line is never handed on.
  return CreateAnchorOnce();
}

BOOL WinTerminate(HAB hab)
{
  if (!Find(hab, Kind::Anchor)) return FALSE;
  // The handles are collected first because DestroyFrame erases from the table, and a WM_DESTROY
  // handler may take further frames with it.
  std::vector<HWND> frames;
  for (auto &[h, o] : objects)
    if (o->kind == Kind::Frame) frames.push_back(h);
  for (HWND h : frames)
    if (Object *f = Find(h, Kind::Frame)) DestroyFrame(f);
  // Timers can remain when this is called from a WM_DESTROY handler: DestroyFrame returns at once
  // for a frame already being destroyed.
  for (auto &[key, t] : timers) Fl::remove_timeout(TimerFired, t.get());
  timers.clear();
  // Empties the table for all anchors, not just for hab; every handle is void after this.
  objects.clear();
  // The dispatcher stays installed, because CreateAnchorOnce would not install it again for a
  // later WinInitialize.
  Fl::event_dispatch(Dispatch);
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG)
{
  if (!Find(hab, Kind::Anchor)) return NULLHANDLE;
  // The queue is no more than a handle: messages go directly to their receiver in WinSendMsg and
  // are never stored.
  return NewObject(Kind::Queue)->h;
}

BOOL WinDestroyMsgQueue(HMQ hmq)
{
  if (!Find(hmq, Kind::Queue)) return FALSE;
  objects.erase(hmq);
  return TRUE;
}

// Builds the dialog and sends WM_INITDLG when all controls exist, but does not show it; that is
// left to ProcessDialog or WinShowWindow.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE, ULONG id, PVOID createParams)
{
  const PmDialogTemplate *t = FindDialog(id);
  if (!t || !dlgProc) return NULLHANDLE;
  HWND h = BuildDialog(parent, owner, dlgProc, *t);
  // MPARAM has 32 bits; a pointer to create parameters fits only on a
  // 32-bit build. The programs here pass none.
  WinSendMsg(h, WM_INITDLG, MPVOID, static_cast<MPARAM>(reinterpret_cast<uintptr_t>(createParams)));
  // The procedure may have destroyed the dialog while initializing it.
  return Find(h, Kind::Frame) ? h : NULLHANDLE;
}

ULONG WinProcessDlg(HWND hwndDlg)
{
  return ProcessDialog(hwndDlg);
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE hmod, ULONG id, PVOID createParams)
{
  HWND h = WinLoadDlg(parent, owner, dlgProc, hmod, id, createParams);
  if (!h) return DID_ERROR;
  ULONG result = ProcessDialog(h);
  // Does nothing if the dialog was destroyed during its loop.
  WinDestroyWindow(h);
  return result;
}

// Hides the dialog and notes the result. The object lives on, so the running ProcessDialog can
// still fetch the result once its wait returns.
BOOL WinDismissDlg(HWND hwndDlg, ULONG result)
{
  Object *f = Find(hwndDlg, Kind::Frame);
  if (!f) return FALSE;
  f->dismissed = true;
  f->result = result;
  f->w->hide();
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  Object *f = Find(hwnd, Kind::Frame);
  if (!f) return 0;
  switch (msg) {
  case WM_COMMAND: {
    USHORT cmd = SHORT1FROMMP(mp1);
    // A menu item or accelerator with the same id does not close the dialog.
    if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON && (cmd == DID_OK || cmd == DID_CANCEL)) WinDismissDlg(hwnd, cmd);
    return 0;
  }
  case WM_CLOSE:
    WinDismissDlg(hwnd, 0);
    return 0;
  case WM_TRACKFRAME:
    // All bits of TF_MOVE have to be set; a request for another kind of tracking is declined.
    if ((LONGFROMMP(mp1) & TF_MOVE) == TF_MOVE) {
      // Serves a move begun from the system menu as well as one begun in a press handler. The
      // first follows FL_MOVE until the next click, the second FL_DRAG until the release.
      f->tracking = true;
      f->trackRootX = Fl::event_x_root();
      f->trackRootY = Fl::event_y_root();
      f->trackWinX = f->w->x();
      f->trackWinY = f->w->y();
      return TRUE;
    }
    return 0;
  case WM_SETICON:
    if (Object *icon = Find(LONGFROMMP(mp1), Kind::Icon)) {
      // FLTK copies the picture, so the icon handle may be freed later.
      static_cast<Fl_Window *>(f->w)->icon(icon->rgb.get());
      return TRUE;
    }
    return 0;
  default:
    return 0;
  }
}

// Calls the receiver directly and returns its answer. An unknown handle, or a kind that takes no
// messages, gives 0.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  auto it = objects.find(hwnd);
  if (it == objects.end()) return 0;
  Object *o = it->second.get();
  switch (o->kind) {
  case Kind::Frame:
    // The procedure may destroy the window, so o must not be used after this call.
    return o->proc ? o->proc(hwnd, msg, mp1, mp2) : WinDefDlgProc(hwnd, msg, mp1, mp2);
  case Kind::Control:
    return ControlMessage(o, msg, mp1, mp2);
  case Kind::Menu:
    return MenuMessage(o, msg, mp1, mp2);
  default:
    return 0;
  }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

HWND WinWindowFromID(HWND parent, ULONG id)
{
  Object *f = Find(parent, Kind::Frame);
  if (!f) return NULLHANDLE;
  // The ids of the frame controls are tested first, so a dialog control with the same id could not
  // be reached. Among controls with equal ids the first in the template wins.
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

// With FID_TITLEBAR as the item this changes the dialog's title, in the drawn bar as well as for
// the window manager.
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
  // The size includes the closing zero: with size 5, Volume is returned as Volu and the result is
  // 4. The text is in code page 850, one byte per character, so the cut never splits one.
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
    // Calling show on a window that is already up would make FLTK raise it.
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
  // A control counts as visible only if its dialog is visible too.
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
    // On a screen 1080 high, a window at y = 100 with height 300 has its lower edge at 1080 - 400
    // = 680.
    swp->y = RootHeight() - (o->w->y() + o->w->h());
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
    // The lower left corner is the fixed point, so a change of size without a move lets the upper
    // edge travel: from top 100 and height 300 to height 200 the top becomes 400 - 200 = 200.
    int left = win->x(), bottom = win->y() + H;  // X coordinates of the lower left corner
    if (fl & SWP_SIZE) {
      W = std::max<LONG>(1, cx);
      H = std::max<LONG>(1, cy);
    }
    if (fl & SWP_MOVE) {
      left = x;
      bottom = RootHeight() - y;
    }
    if (fl & (SWP_SIZE | SWP_MOVE)) win->resize(left, bottom - H, W, H);
    // Only a window that is shown has an X window to raise.
    if ((fl & SWP_ZORDER) && insertBehind == HWND_TOP && win->shown()) {
      // A plain raise: no focus change, no remapping.
      XRaiseWindow(fl_display, fl_xid(win));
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
    // Layout overwrites the places of the frame controls, so of a change made to one of them only
    // the title bar's height remains.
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
      // Taken out of the frame's lists first, so Layout and the key handling no longer come across
      // the control.
      std::erase(f->controls, hwnd);
      for (HWND *slot : {&f->titlebar, &f->sysmenu, &f->minmax})
        if (*slot == hwnd) *slot = 0;
      // Hidden while it still belongs to the window, because the repaint of the area behind it
      // needs that window.
      WinShowWindow(hwnd, FALSE);
      f->w->as_window()->remove(o->w);
      // Deferred, since this may run inside the control's own callback.
      Fl::delete_widget(o->w);
    }
    objects.erase(hwnd);
    return TRUE;
  }
  // Anchors, queues and icons have functions of their own; accelerator tables stay until
  // WinTerminate.
  default:
    return FALSE;
  }
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG id, ULONG timeout)
{
  // Id 0 is refused because 0 is also the answer for failure.
  if (!Find(hwnd, Kind::Frame) || id == 0) return 0;
  // A request for 10 ms runs at 32 ms, which is 0.032 seconds, but interval below keeps the 10.
  ULONG ms = std::clamp(timeout, MIN_INTERVAL_MS, MAX_INTERVAL_MS);
  auto &slot = timers[{hwnd, id}];
  if (slot) {
    // Starting a timer that already runs replaces it. Without this the old timeout would stay
    // pending and the timer would fire twice per interval.
    Fl::remove_timeout(TimerFired, slot.get());
  } else {
    slot = std::make_unique<Timer>();
  }
  slot->hwnd = hwnd;
  slot->id = id;
  slot->interval = timeout;
  slot->seconds = ms / 1000.0;
  Fl::add_timeout(slot->seconds, TimerFired, slot.get());
  return id;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG id)
{
  auto it = timers.find({hwnd, id});
  if (it == timers.end()) return FALSE;
  Fl::remove_timeout(TimerFired, it->second.get());
  // May happen inside the WM_TIMER handler of this very timer, because TimerFired no longer
  // touches it after sending.
  timers.erase(it);
  return TRUE;
}

HACCEL WinLoadAccelTable(HAB, HMODULE, ULONG id)
{
  for (const PmAccelTableTemplate &t : PmProgramResources().accelTables) {
    if (t.id != id) continue;
    Object *a = NewObject(Kind::Accel);
    // Each load copies the keys, so the handle does not depend on other loads of the same table.
    a->keys.assign(t.keys.begin(), t.keys.end());
    return a->h;
  }
  return NULLHANDLE;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame)
{
  Object *f = Find(hwndFrame, Kind::Frame);
  // A handle of 0 takes the table away from the frame; anything else must be a loaded accelerator
  // table.
  if (!f || (haccel && !Find(haccel, Kind::Accel))) return FALSE;
  f->accel = haccel;
  return TRUE;
}

HWND WinLoadMenu(HWND owner, HMODULE, ULONG id)
{
  for (const PmMenuTemplate &t : PmProgramResources().menus) {
    if (t.id != id) continue;
    Object *m = NewObject(Kind::Menu);
    m->id = id;
    // The window that gets WM_COMMAND for a choice. WinPopupMenu can replace it, and the
    // replacement lasts beyond that call.
    m->owner = owner;
    for (const PmMenuItemTemplate &i : t.items)
      m->entries.push_back(MenuEntry{i.style, i.attributes, i.id, i.text ? i.text : "", false});
    return m->h;
  }
  return NULLHANDLE;
}

BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG, ULONG)
{
  Object *m = Find(menu, Kind::Menu);
  if (!m) return FALSE;
  if (owner) m->owner = owner;
  ULONG chosen = 0;
  if (popupHook) {
    chosen = popupHook(menu, x, y, popupHookContext);
  } else {
    // The point in X root coordinates, then relative to the window of the
    // last event, which is how FLTK places a pop-up.
    int rootX = x, rootY = RootHeight() - 1 - y;
    if (Object *p = Find(parent, Kind::Frame)) {
      // With a parent, the point counts from its lower left corner: for a parent at y = 100 and
      // 300 high, y = 0 is the bottom row, 399.
      rootX = p->w->x() + x;
      rootY = p->w->y() + p->w->h() - 1 - y;
    }
    BuildMenuItems(m);
    std::vector<Fl_Menu_Item> items = m->fltkItems;  // the menu may change while it is up
    std::vector<std::string> labels = m->fltkLabels;
    // The copied items still point at the menu's own labels, which a rebuild would free, so they
    // are turned to the local copies.
    for (size_t i = 0; i < labels.size(); ++i) items[i].text = labels[i].c_str();
    // Subtracts the origin of the window that had the last event: with that origin at 300, a root
    // x of 450 is passed as 150. The call returns when the menu closes.
    const Fl_Menu_Item *picked = items.data()->popup(rootX - (Fl::event_x_root() - Fl::event_x()),
                                                     rootY - (Fl::event_y_root() - Fl::event_y()));
    if (picked) chosen = static_cast<ULONG>(reinterpret_cast<uintptr_t>(picked->user_data()));
  }
  // Passes the handle, not m, because the menu may have been destroyed while it was up.
  MenuChosen(menu, chosen);
  return TRUE;
}

ULONG WinMessageBox(HWND, HWND, const char *text, const char *caption, ULONG, ULONG style)
{
  // The hook gets the text as the program gave it, still in code page 850, and its answer is
  // returned unchanged.
  if (messageBoxHook) return messageBoxHook(text ? text : "", caption, style, messageBoxHookContext);
  std::string title = caption ? PmCp850ToUtf8(caption) : (style & MB_ERROR) ? "Error" : program_invocation_short_name;
  std::string body = PmCp850ToUtf8(text ? text : "");
  fl_message_title(title.c_str());
  // fl_close is global to FLTK, so the old button text is put back after the box.
  const char *closeText = fl_close;
  fl_close = "OK";
  if (style & MB_ERROR) {
    fl_message_icon()->labelcolor(FL_RED);
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    fl_alert("%s", body.c_str());
  } else {
    fl_message_icon()->labelcolor(FL_BLUE);
    fl_message("%s", body.c_str());
  }
  fl_close = closeText;
  return MBID_OK;
}

HPOINTER WinLoadFileIcon(const char *fileName, BOOL)
{
  if (!fileName) return NULLHANDLE;
  // A Linux program file carries no icon; the program's own file has the
  // built-in icon resource 1.
  std::string file = ResolveProgram(fileName);
  char self[PATH_MAX];
  // Both paths are fully resolved, so the program is recognized by a bare name found in PATH or
  // through a symbolic link. Every other file gives NULLHANDLE.
  if (file.empty() || !realpath("/proc/self/exe", self) || file != self) return NULLHANDLE;
  const PmIconTemplate *t = FindIcon(1);
  return t ? MakeIcon(*t) : NULLHANDLE;
}

BOOL WinFreeFileIcon(HPOINTER icon)
{
  if (!Find(icon, Kind::Icon)) return FALSE;
  objects.erase(icon);
  return TRUE;
}

// ------------------------------------------------------------ window position
//
// Stored as four 32-bit little-endian values: x, y (lower left corner,
// screen coordinates, y up), cx, cy.

BOOL WinStoreWindowPos(const char *app, const char *key, HWND hwnd)
{
  SWP swp;
  if (!Find(hwnd, Kind::Frame) || !WinQueryWindowPos(hwnd, &swp)) return FALSE;
  unsigned char data[16];
  // Negative places occur and are kept through the unsigned form: an x of -5 is stored as the
  // bytes FB FF FF FF, and reading turns it back into -5.
  LONG values[4] = {swp.x, swp.y, swp.cx, swp.cy};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) data[i * 4 + b] = static_cast<unsigned char>(static_cast<ULONG>(values[i]) >> (8 * b));
  return PrfWriteProfileData(HINI_USERPROFILE, app, key, data, sizeof data);
}

BOOL WinRestoreWindowPos(const char *app, const char *key, HWND hwnd)
{
  Object *f = Find(hwnd, Kind::Frame);
  if (!f) return FALSE;
  unsigned char data[16];
  ULONG length = sizeof data;
  // A stored entry of another length is ignored and the window stays where it is.
  if (!PrfQueryProfileData(HINI_USERPROFILE, app, key, data, &length) || length != sizeof data) return FALSE;
  LONG v[4];
  for (int i = 0; i < 4; ++i) {
    ULONG u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<ULONG>(data[i * 4 + b]) << (8 * b);
    v[i] = static_cast<LONG>(u);
  }
  LONG x = v[0], y = v[1], cx = v[2], cy = v[3];
  // An empty or absurdly large size is refused before anything is reckoned from it.
  if (cx <= 0 || cy <= 0 || cx > 10000 || cy > 10000) return FALSE;
  // Off every screen (a monitor that is gone): back onto the primary one.
  int rootH = RootHeight();
  int top = rootH - (y + cy);
  bool seen = false;
  for (int i = 0; i < Fl::screen_count() && !seen; ++i) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, i);
    // An overlap of a single pixel with any screen is enough.
    seen = x < sx + sw && x + cx > sx && top < sy + sh && top + cy > sy;
  }
  if (!seen) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    // On a screen from 0 to 1920, a window 400 wide stored at 2500 goes to 1520. Taking the
    // maximum last keeps the left edge visible when the window is wider than the screen.
    x = std::max(sx, std::min<int>(x, sx + sw - cx));
    top = std::max(sy, std::min<int>(top, sy + sh - cy));
    y = rootH - (top + cy);
  }
  return WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

// ================================================================ test hooks

void PmTestOnDialog(PmDialogHook hook, void *context)
{
  dialogHook = hook;
  dialogHookContext = context;
}

void PmTestOnMessageBox(PmMessageBoxHook hook, void *context)
{
  messageBoxHook = hook;
  messageBoxHookContext = context;
}

void PmTestOnPopup(PmPopupHook hook, void *context)
{
  popupHook = hook;
  popupHookContext = context;
}

void PmTestPump(ULONG ms)
{
  using Clock = std::chrono::steady_clock;
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  // Draws what is pending even when ms is 0 and the loop does not run.
  Fl::flush();
  for (auto now = Clock::now(); now < end; now = Clock::now())
    Fl::wait(std::chrono::duration<double>(end - now).count());
}

void PmTestClickButton(HWND dlg, ULONG id)
{
  Object *c = Find(WinWindowFromID(dlg, id), Kind::Control);
  Object *f = c ? Find(c->frame, Kind::Frame) : nullptr;
  if (!f || c->cls != PmClass::Button) return;
  auto *win = static_cast<Fl_Window *>(f->w);
  // Kept because the press can run program code that destroys the dialog; f and c may not be used
  // after the first event.
  HWND frame = f->h;
  int fx = c->w->x() + c->w->w() / 2, fy = c->w->y() + c->w->h() / 2;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::e_clicks = 0;
  Fl::e_is_click = 1;
  // Sent to the window and not to the button, so FLTK looks for the widget under the point as with
  // a real click.
  SendEvent(win, FL_PUSH, fx, fy);
  if (!Find(frame, Kind::Frame)) return;
  Fl::e_state = 0;
  SendEvent(win, FL_RELEASE, fx, fy);
}

void PmTestMoveSlider(HWND dlg, ULONG id, LONG pixel, BOOL release)
{
  Object *c = Find(WinWindowFromID(dlg, id), Kind::Control);
  Object *f = c ? Find(c->frame, Kind::Frame) : nullptr;
  if (!f || c->cls != PmClass::Slider) return;
  auto *s = static_cast<Slider *>(c->w);
  auto *win = static_cast<Fl_Window *>(f->w);
  HWND frame = f->h;
  int fy = s->y() + s->h() / 2;
  // The pointer's place for arm position 0. Pressing at the arm's middle makes grab_ half the arm
  // width, so a drag to armMiddle + pixel puts the arm at exactly that pixel, within its travel.
  int armMiddle = s->x() + 1 + s->ArmWidth() / 2;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  // A call without release leaves the slider pressed, and the next call then continues the same
  // drag.
  if (Fl::pushed() != s) {
    Fl::e_state = FL_BUTTON1;
    SendEvent(win, FL_PUSH, armMiddle + s->Arm(), fy);
  }
  if (!Find(frame, Kind::Frame)) return;
  Fl::e_state = FL_BUTTON1;
  SendEvent(win, FL_DRAG, armMiddle + pixel, fy);
  if (release && Find(frame, Kind::Frame)) {
    Fl::e_state = 0;
    SendEvent(win, FL_RELEASE, armMiddle + pixel, fy);
  }
}

void PmTestPressKey(HWND frame, int key, BOOL ctrl)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return;
  // Static because FLTK keeps the pointer to the event text after this function has returned.
  static char text[2];
  bool printable = key > 0 && key < 0x7F;
  // Ctrl with a letter types the control character, as a keyboard does: a is 0x61, and 0x61 & 0x1F
  // is 1.
  text[0] = printable ? static_cast<char>(ctrl && std::isalpha(key) ? (std::tolower(key) & 0x1F) : key) : 0;
  text[1] = 0;
  Fl::e_keysym = printable ? std::tolower(key) : key;
  Fl::e_state = ctrl ? FL_CTRL : 0;
  Fl::e_text = text;
  Fl::e_length = printable ? 1 : 0;
  // Enters through Fl::handle and so through Dispatch, which tries the accelerators first.
  Fl::handle(FL_KEYBOARD, static_cast<Fl_Window *>(f->w));
  Fl::e_state = 0;
}

void PmTestMouse(HWND frame, int button, BOOL down, LONG x, LONG y)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return;
  auto *win = static_cast<Fl_Window *>(f->w);
  int fx = x, fy = win->h() - 1 - y;
  // The layer's button 2 is the right-hand one, FLTK's button 3.
  bool first = button == 1;
  Fl::e_keysym = FL_Button + (first ? FL_LEFT_MOUSE : FL_RIGHT_MOUSE);
  Fl::e_state = down ? (first ? FL_BUTTON1 : FL_BUTTON3) : 0;
  Fl::e_clicks = 0;
  // FLTK hands a release to the widget that took the press. Without a press before it, the window
  // is named as that widget so that the release arrives.
  if (!down && Fl::pushed() == nullptr) Fl::pushed(win);
  SendEvent(win, down ? FL_PUSH : FL_RELEASE, fx, fy);
}

void PmTestChooseMenuItem(HWND menu, ULONG id)
{
  // Follows the same path as a real choice, so separators, disabled items and unknown ids send
  // nothing.
  MenuChosen(menu, id);
}

ULONG PmTestTimerInterval(HWND hwnd, ULONG id)
{
  auto it = timers.find({hwnd, id});
  // The interval as the program asked for it, not the limited one; 0 if there is no such timer.
  return it == timers.end() ? 0 : it->second->interval;
}

// ============================================================ FLTK access

Fl_Widget *PmWidget(HWND hwnd)
{
  Object *o = FindWindow(hwnd);
  return o ? o->w : nullptr;
}

const Fl_Menu_Item *PmMenuItems(HWND menu)
{
  Object *m = Find(menu, Kind::Menu);
  if (!m) return nullptr;
  // Built afresh on each call. The returned array is valid until this menu is built again or
  // destroyed.
  BuildMenuItems(m);
  return m->fltkItems.data();
}

PmFontMetrics PmDialogFont(const char *font)
{
  return Metrics(font);
}

int PmFrameBorder()
{
  return BORDER;
}

HWND PmControlAt(HWND frame, unsigned index)
{
  Object *f = Find(frame, Kind::Frame);
  // Counts in template order; destroying a control moves the later ones down by one.
  return f && index < f->controls.size() ? f->controls[index] : NULLHANDLE;
}
