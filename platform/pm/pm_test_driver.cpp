// The test driver (pmtest.h): synthetic input through FLTK's own event
// entry, and stand-ins for the boxes and menus that would wait for a
// person. Linked only by tests and benchmarks, never by the programs.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cctype>
#include <chrono>
#include <map>

#include "pm_layer.h"
#include "pmtest.h"

using namespace pm;

namespace {

// A test's main is GoogleTest's: its resources are registered here, before
// main, as a program registers its own at the start of main.
[[maybe_unused]] const bool resourcesRegistered = (PmRegisterResources(PmProgramResources()), true);

// How often each static text has painted.
std::map<HWND, ULONG> &Paints()
{
  static std::map<HWND, ULONG> paints;
  return paints;
}
[[maybe_unused]] const bool paintsCounted = (staticPainted = [](HWND control) { ++Paints()[control]; }, true);

// FLTK's own event entry, as the X event loop would call it.
void SendEvent(Fl_Window *win, int event, int fx, int fy)
{
  Fl::e_x = fx;
  Fl::e_y = fy;
  Fl::e_x_root = win->x() + fx;
  Fl::e_y_root = win->y() + fy;
  Fl::handle(event, win);
}

// The control `id` of the dialog if it is of class `cls`, and its frame.
bool ControlOf(HWND dlg, ULONG id, PmClass cls, Object *&c, Object *&f)
{
  c = Find(WinWindowFromID(dlg, id), Kind::Control);
  f = c ? Find(c->frame, Kind::Frame) : nullptr;
  return f && c->cls == cls;
}

}  // namespace

void PmTestOnDialog(PmDialogHook hook, void *context)
{
  standIns.dialogShown = nullptr;
  if (hook) standIns.dialogShown = [hook, context](HWND dlg, ULONG id) { hook(dlg, id, context); };
}

void PmTestOnMessageBox(PmMessageBoxHook hook, void *context)
{
  standIns.messageBox = nullptr;
  if (hook)
    standIns.messageBox = [hook, context](const char *text, const char *caption, ULONG style) {
      return hook(text, caption, style, context);
    };
}

void PmTestOnPopup(PmPopupHook hook, void *context)
{
  standIns.popup = nullptr;
  if (hook) standIns.popup = [hook, context](HWND menu, LONG x, LONG y) { return hook(menu, x, y, context); };
}

void PmTestPump(ULONG ms)
{
  using Clock = std::chrono::steady_clock;
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  CommitTexts();  // as the loop does before it paints
  Fl::flush();
  for (auto now = Clock::now(); now < end; now = Clock::now())
    Fl::wait(std::chrono::duration<double>(end - now).count());
}

void PmTestClickButton(HWND dlg, ULONG id)
{
  Object *c, *f;
  if (!ControlOf(dlg, id, PmClass::Button, c, f)) return;
  auto *win = static_cast<Fl_Window *>(f->w);
  HWND frame = f->h;
  int fx = c->w->x() + c->w->w() / 2, fy = c->w->y() + c->w->h() / 2;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::e_clicks = 0;
  Fl::e_is_click = 1;
  SendEvent(win, FL_PUSH, fx, fy);
  if (!Find(frame, Kind::Frame)) return;
  Fl::e_state = 0;
  SendEvent(win, FL_RELEASE, fx, fy);
}

void PmTestMoveSlider(HWND dlg, ULONG id, LONG pixel, BOOL release)
{
  Object *c, *f;
  if (!ControlOf(dlg, id, PmClass::Slider, c, f)) return;
  auto *win = static_cast<Fl_Window *>(f->w);
  HWND frame = f->h;
  int fy = c->w->y() + c->w->h() / 2;
  int armMiddle = SliderArmStartMiddle(c);
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  if (Fl::pushed() != c->w) {
    Fl::e_state = FL_BUTTON1;
    SendEvent(win, FL_PUSH, armMiddle + SliderArm(c), fy);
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
  static char text[2];
  bool printable = key > 0 && key < 0x7F;
  text[0] = printable ? static_cast<char>(ctrl && std::isalpha(key) ? (std::tolower(key) & 0x1F) : key) : 0;
  text[1] = 0;
  Fl::e_keysym = printable ? std::tolower(key) : key;
  Fl::e_state = ctrl ? FL_CTRL : 0;
  Fl::e_text = text;
  Fl::e_length = printable ? 1 : 0;
  Fl::handle(FL_KEYBOARD, static_cast<Fl_Window *>(f->w));
  Fl::e_state = 0;
}

void PmTestMouse(HWND frame, int button, BOOL down, LONG x, LONG y)
{
  Object *f = Find(frame, Kind::Frame);
  if (!f) return;
  auto *win = static_cast<Fl_Window *>(f->w);
  int fx = x, fy = FlipY(win->h(), y);
  // The layer's button 2 is the right-hand one, FLTK's button 3.
  bool first = button == 1;
  Fl::e_keysym = FL_Button + (first ? FL_LEFT_MOUSE : FL_RIGHT_MOUSE);
  Fl::e_state = down ? (first ? FL_BUTTON1 : FL_BUTTON3) : 0;
  Fl::e_clicks = 0;
  if (!down && Fl::pushed() == nullptr) Fl::pushed(win);
  SendEvent(win, down ? FL_PUSH : FL_RELEASE, fx, fy);
}

void PmTestChooseMenuItem(HWND menu, ULONG id)
{
  MenuChosen(menu, id);
}

ULONG PmTestTimerInterval(HWND hwnd, ULONG id)
{
  return TimerInterval(hwnd, id);
}

ULONG PmTestPaints(HWND control)
{
  auto it = Paints().find(control);
  return it == Paints().end() ? 0 : it->second;
}
