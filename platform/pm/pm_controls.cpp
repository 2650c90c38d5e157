// The controls of a dialog: static texts, group boxes, icons, push and
// radio buttons, and the slider; and the messages they answer.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pm_layer.h"
#include "pm_look.h"

namespace pm {

namespace {

HWND DataHandle(void *data)
{
  return static_cast<HWND>(reinterpret_cast<uintptr_t>(data));
}

void *HandleData(HWND control)
{
  return reinterpret_cast<void *>(static_cast<uintptr_t>(control));
}

bool IsRadio(const Object *c)
{
  ULONG kind = c->style & BS_KINDMASK;
  return c->cls == PmClass::Button && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// An automatic radio button clears the other automatic ones of its group.
void RadioClicked(HWND control)
{
  Object *c = Find(control, Kind::Control);
  Object *f = c ? Find(c->frame, Kind::Frame) : nullptr;
  if (!f) return;
  static_cast<Fl_Button *>(c->w)->value(1);
  for (HWND h : f->controls) {
    Object *o = Find(h, Kind::Control);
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
  WinSendMsg(c->frame, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(c->id), code),
             MPFROM2SHORT(static_cast<USHORT>(pixel), 0));
}

// Static text. It paints no background of its own, so a text a little
// wider than its field (a reading next to its label) is not cut off by the
// neighbour's background; a new text repaints the dialog under the old and
// the new text only. Presses fall through to the frame.
//
// A new text is kept aside until CommitTexts, just before the event loop
// paints, compares it with the text the field shows: only a real difference
// changes the label and damages the field. A refresh that resets a reading
// and writes the same one again within one pass paints nothing, and whatever
// else paints the dialog in between finds the field showing one whole text.
class StaticText : public Fl_Box {
public:
  explicit StaticText(HWND control) : Fl_Box(0, 0, 1, 1), control_(control) { box(FL_NO_BOX); }
  void SetText(const std::string &label)
  {
    next_ = label;
    Fl_Window *win = window();
    if (!win || !win->shown()) {
      copy_label(label.c_str());  // nothing on the screen to keep up to date
      return;
    }
    if (!pending_) {
      // FLTK runs its checks just before it paints and waits for events.
      static const bool checking = (Fl::add_check([](void *) { CommitTexts(); }), true);
      (void)checking;
      pending_ = true;
      pendingTexts.push_back(control_);
    }
  }
  // Shows the text last set if it is not the one shown.
  void Commit()
  {
    pending_ = false;
    const char *shown = label() ? label() : "";
    if (next_ == shown) return;
    int l0, r0, l1, r1;
    Extent(shown, l0, r0);
    Extent(next_.c_str(), l1, r1);
    copy_label(next_.c_str());
    if (Fl_Window *win = window()) {
      int l = std::min(l0, l1), r = std::max(r0, r1);
      win->damage(FL_DAMAGE_ALL, l, y(), r - l, h());
    }
  }
  void draw() override
  {
    Fl_Box::draw();
    if (staticPainted) staticPainted(control_);
  }

  // The statics with a text not yet compared with what they show.
  static std::vector<HWND> pendingTexts;

private:
  // The horizontal span `text` covers, at least the field itself.
  void Extent(const char *text, int &left, int &right) const
  {
    Fl_Label l{text, nullptr, nullptr, labelfont(), labelsize(), labelcolor(), align(), static_cast<uchar>(labeltype())};
    int lw = 0, lh = 0;
    l.measure(lw, lh);
    left = x();
    right = x() + w();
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

  HWND control_;
  std::string next_;  // the text last set
  bool pending_ = false;
};
std::vector<HWND> StaticText::pendingTexts;

// A group box: a sunken frame with its title set into the top line.
class GroupBox : public Fl_Widget {
public:
  GroupBox() : Fl_Widget(0, 0, 1, 1) {}
  void draw() override
  {
    fl_font(labelfont(), labelsize());
    int th = fl_height();
    int top = y() + th / 2;
    int hh = h() - th / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), std::max(2, hh), FL_BACKGROUND_COLOR);
    if (label() && *label()) {
      int lw = 0, lh = 0;
      measure_label(lw, lh);
      int lx = x() + std::max(look::GROUP_TITLE_MIN_INSET, th / 2);
      lw = std::min(lw, w() - (lx - x()) - look::GROUP_TITLE_RIGHT_GAP);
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
    callback([](Fl_Widget *, void *c) { ButtonPressed(DataHandle(c)); }, HandleData(control));
  }
  void draw() override
  {
    Fl_Button::draw();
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
    type(FL_TOGGLE_BUTTON);
    callback([](Fl_Widget *, void *c) { RadioClicked(DataHandle(c)); }, HandleData(control));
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
  int ArmWidth() const { return std::max(look::SLIDER_ARM_MIN_W, h() * 2 / 3); }
  int Travel() const { return std::max(1, w() - ArmWidth() - 2 * look::SLIDER_INSET); }
  int Arm() const { return arm_; }
  int Increments() const { return increments_; }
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
    if (pixel == arm_) return false;
    arm_ = pixel;
    redraw();
    return true;
  }
  void draw() override
  {
    draw_box(FL_FLAT_BOX, color());
    int aw = ArmWidth();
    int left = x() + look::SLIDER_INSET + aw / 2;
    int mid = y() + h() / 2;
    int shaft = look::SLIDER_SHAFT_H;
    fl_draw_box(FL_DOWN_BOX, left, mid - shaft / 2, Travel() + 1, shaft, FL_BACKGROUND2_COLOR);
    fl_color(FL_DARK3);
    for (int i = 0; i < increments_; ++i) {
      int tx = left + PixelOf(i);
      fl_yxline(tx, y() + h() - look::SLIDER_TICK_LENGTH, y() + h() - 1);
    }
    int ax = x() + look::SLIDER_INSET + arm_;
    // The arm leaves a pixel above, and the tick marks and a pixel below.
    int armH = h() - look::SLIDER_TICK_LENGTH - 2;
    fl_draw_box(FL_UP_BOX, ax, y() + 1, aw, armH, FL_BACKGROUND_COLOR);
    if (Fl::focus() == this) draw_focus(FL_UP_BOX, ax, y() + 1, aw, armH);
  }
  int handle(int event) override
  {
    switch (event) {
    case FL_PUSH: {
      if (Fl::visible_focus()) Fl::focus(this);
      int ax = x() + look::SLIDER_INSET + arm_;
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
      if (snap_) SetArm(PixelOf(NearestIncrement(arm_)));
      SliderNotify(control_, SLN_CHANGE, arm_);
      return 1;
    }
    case FL_KEYBOARD: {
      // Left and Page Down one increment towards home, Right and Page Up
      // one towards the end; Home and End the first and the last.
      int now = NearestIncrement(arm_), inc;
      switch (Fl::event_key()) {
      case FL_Left:
      case FL_Page_Down:
        inc = now - 1;
        break;
      case FL_Right:
      case FL_Page_Up:
        inc = now + 1;
        break;
      case FL_Home:
        inc = 0;
        break;
      case FL_End:
        inc = increments_ - 1;
        break;
      default:
        return 0;
      }
      inc = std::clamp(inc, 0, increments_ - 1);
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
    if (SetArm(Fl::event_x() - x() - look::SLIDER_INSET - grab_)) SliderNotify(control_, SLN_SLIDERTRACK, arm_);
  }
  HWND control_;
  int increments_;
  bool snap_;
  int arm_ = 0;
  int grab_ = 0;
};

Slider *SliderOf(Object *c)
{
  return c && c->cls == PmClass::Slider ? static_cast<Slider *>(c->w) : nullptr;
}

std::string ControlLabel(const Object *c)
{
  bool mnemonics = c->cls == PmClass::Button;
  return PmFltkLabel(PmCp850ToUtf8(c->text), mnemonics);
}

// ---------------------------------------------------------------- messages

MRESULT CheckState(Object *c, ULONG msg, MPARAM mp1, MPARAM)
{
  if (!IsRadio(c)) return 0;
  auto *b = static_cast<Fl_Button *>(c->w);
  MRESULT old = b->value() ? 1 : 0;
  if (msg == BM_SETCHECK) b->value(SHORT1FROMMP(mp1) ? 1 : 0);
  return old;
}

MRESULT SliderInfo(Object *c, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  Slider *s = SliderOf(c);
  if (!s) return 0;
  USHORT what = SHORT1FROMMP(mp1), how = SHORT2FROMMP(mp1);
  if (what != SMA_SLIDERARMPOSITION) return 0;
  if (msg == SLM_QUERYSLIDERINFO) {
    if (how == SMA_RANGEVALUE) return MRFROM2SHORT(static_cast<USHORT>(s->Arm()), static_cast<USHORT>(s->Travel()));
    if (how == SMA_INCREMENTVALUE) return MRFROM2SHORT(static_cast<USHORT>(s->NearestIncrement(s->Arm())), 0);
    return 0;
  }
  // SLM_SETSLIDERINFO places the arm without any notification.
  USHORT value = SHORT1FROMMP(mp2);
  if (how == SMA_INCREMENTVALUE) {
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

const MessageHandler CONTROL_MESSAGES[] = {
    // message              handler
    {BM_SETCHECK,           CheckState},
    {BM_QUERYCHECK,         CheckState},
    {SLM_QUERYSLIDERINFO,   SliderInfo},
    {SLM_SETSLIDERINFO,     SliderInfo},
};

}  // namespace

void ButtonPressed(HWND control)
{
  Object *c = Find(control, Kind::Control);
  if (!c) return;
  WinSendMsg(c->frame, WM_COMMAND, MPFROM2SHORT(static_cast<USHORT>(c->id), 0), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

MRESULT ControlMessage(Object *c, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return Answer(CONTROL_MESSAGES, c, msg, mp1, mp2);
}

int SliderArm(Object *c)
{
  Slider *s = SliderOf(c);
  return s ? s->Arm() : 0;
}

int SliderArmStartMiddle(Object *c)
{
  Slider *s = SliderOf(c);
  return s ? s->x() + look::SLIDER_INSET + s->ArmWidth() / 2 : 0;
}

void ApplyText(Object *c)
{
  if (!c->w) return;
  if (c->kind == Kind::FrameControl) {
    std::string utf8 = PmCp850ToUtf8(c->text);
    c->w->copy_label(PmFltkLabel(utf8, false).c_str());
    if (Object *f = Find(c->frame, Kind::Frame)) f->w->copy_label(utf8.c_str());
    c->w->redraw();
    return;
  }
  if (c->cls == PmClass::Slider) return;
  if (c->cls == PmClass::Static && (c->style & SS_KINDMASK) == SS_ICON) return;
  if (auto *st = dynamic_cast<StaticText *>(c->w)) {
    st->SetText(ControlLabel(c));
    return;
  }
  c->w->copy_label(ControlLabel(c).c_str());
  c->w->redraw();
}

void CommitTexts()
{
  std::vector<HWND> pending;
  pending.swap(StaticText::pendingTexts);
  for (HWND h : pending) {
    Object *c = Find(h, Kind::Control);
    if (auto *st = c ? dynamic_cast<StaticText *>(c->w) : nullptr) st->Commit();
  }
}

Fl_Widget *MakeControl(Object *c, const PmControlTemplate &t, const PmFontMetrics &m)
{
  Fl_Widget *w = nullptr;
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
      const PmIconTemplate *icon =
          (t.text && t.text[0] == '#') ? FindIconTemplate(std::strtoul(t.text + 1, nullptr, 10)) : nullptr;
      if (icon) {
        c->image = std::make_unique<Fl_Pixmap>(icon->xpm);
        box->image(c->image.get());
      }
      w = box;
      break;
    }
    default:
      w = new StaticText(c->h);
      w->align(horizontal | vertical | FL_ALIGN_INSIDE);
      break;
    }
    break;
  case PmClass::Button:
    if (IsRadio(c)) {
      w = new RadioButton(c->h);
    } else {
      w = new PushButton(c->h, (t.style & BS_DEFAULT) != 0);
    }
    break;
  case PmClass::Slider:
    w = new Slider(c->h, t.increments ? t.increments : look::SLIDER_DEFAULT_INCREMENTS,
                   (t.style & SLS_SNAPTOINCREMENT) != 0);
    break;
  }
  w->labelfont(m.face);
  w->labelsize(m.size);
  if (t.foreground != PP_NOCOLOR) w->labelcolor(look::Rgb(t.foreground));
  if (!(t.style & WS_TABSTOP)) w->clear_visible_focus();
  if (!(t.style & WS_VISIBLE)) w->hide();
  if (t.style & WS_DISABLED) w->deactivate();
  return w;
}

}  // namespace pm
