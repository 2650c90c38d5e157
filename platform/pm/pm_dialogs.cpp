// Dialogs: dialog units, templates turned into windows, the modal loop and
// the default dialog procedure.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pm_layer.h"
#include "pm_look.h"

namespace pm {

namespace {

int FontPixels(double points, double dpi)
{
  return std::max(look::MIN_FONT_PIXELS, static_cast<int>(std::lround(points * dpi / look::POINTS_PER_INCH)));
}

// Pixel edges of a span in dialog units: the two edges are converted, not
// the length, so that controls which share an edge in units share it in
// pixels too.
int Edge(int du, double unit)
{
  return static_cast<int>(std::lround(du * unit));
}

}  // namespace

PmFontMetrics DialogFont(const char *font)
{
  // "8.Helv": points, a dot, the face. Helv, the only face the templates
  // use, is FLTK's Helvetica; any other name falls back to it too.
  double points = look::DEFAULT_FONT_POINTS;
  if (font) {
    char *end = nullptr;
    double p = std::strtod(font, &end);
    if (end != font && p > 0) points = p;
  }
  fl_open_display();
  float dpiH = 0, dpiV = 0;
  Fl::screen_dpi(dpiH, dpiV, 0);
  double dpi = (std::isfinite(dpiV) && dpiV >= look::DPI_MIN && dpiV <= look::DPI_MAX) ? dpiV : look::DPI_FALLBACK;
  PmFontMetrics m;
  m.face = FL_HELVETICA;
  m.size = FontPixels(points, dpi);
  // Units taken from the dialog's 8-point font would make the value fields
  // too narrow for the readings they were sized for.
  fl_font(m.face, FontPixels(look::SYSTEM_FONT_POINTS, dpi));
  double average = fl_width(look::AVERAGE_WIDTH_TEXT) / look::AVERAGE_WIDTH_LETTERS;
  m.unitX = average / look::DIALOG_UNIT_X_DIVISOR;
  m.unitY = fl_height() / look::DIALOG_UNIT_Y_DIVISOR;
  fl_font(m.face, m.size);
  return m;
}

namespace {

// ---------------------------------------------------------------- templates

HWND BuildDialog(HWND parent, HWND owner, PFNWP proc, const PmDialogTemplate &t)
{
  PmFontMetrics m = DialogFont(t.font);
  int clientW = Edge(t.cx, m.unitX), clientH = Edge(t.cy, m.unitY);
  int th = (t.frameControls & FCF_TITLEBAR) ? TitleBarHeight(m) : 0;
  int W = clientW + 2 * look::FRAME_BORDER, H = clientH + th + 2 * look::FRAME_BORDER;

  Object *f = NewObject(Kind::Frame);
  f->id = t.id;
  f->proc = proc;
  f->owner = owner;
  f->style = t.style;
  f->cx = W;  // the layout's size, which WinRestoreWindowPos keeps to
  f->cy = H;

  Fl_Group::current(nullptr);
  Fl_Window *win = NewFrameWindow(W, H, f->h);
  f->w = win;
  win->copy_label(PmCp850ToUtf8(t.title ? t.title : "").c_str());
  win->labelfont(m.face);
  win->labelsize(m.size);
  if (Find(owner, Kind::Frame)) win->set_modal();

  // Position relative to the parent's lower left corner.
  int parentX = 0, parentY = 0, parentH = RootHeight();
  if (Object *p = Find(parent, Kind::Frame)) {
    parentX = p->w->x();
    parentY = p->w->y();
    parentH = p->w->h();
  }
  win->position(parentX + Edge(t.x, m.unitX), parentY + FlipY(parentH, Edge(t.y, m.unitY), H));

  AddFrameControls(f, t.frameControls, t.title, m);

  int group = 0;
  for (const PmControlTemplate &ct : t.controls) {
    Object *c = NewObject(Kind::Control);
    c->frame = f->h;
    c->id = ct.id;
    c->cls = ct.cls;
    c->style = ct.style;
    c->text = ct.text ? ct.text : "";
    if (ct.style & WS_GROUP) ++group;
    c->group = group;
    int left = Edge(ct.x, m.unitX), bottom = Edge(ct.y, m.unitY);
    c->x = look::FRAME_BORDER + left;
    c->y = look::FRAME_BORDER + bottom;
    c->cx = Edge(ct.x + ct.cx, m.unitX) - left;
    c->cy = Edge(ct.y + ct.cy, m.unitY) - bottom;
    c->w = MakeControl(c, ct, m);
    win->add(c->w);
    ApplyText(c);
    f->controls.push_back(c->h);
  }
  Layout(f);
  return f->h;
}

// ------------------------------------------------------ default procedure

MRESULT DefCommand(Object *f, ULONG, MPARAM mp1, MPARAM mp2)
{
  USHORT cmd = SHORT1FROMMP(mp1);
  if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON && (cmd == DID_OK || cmd == DID_CANCEL)) WinDismissDlg(f->h, cmd);
  return 0;
}

MRESULT DefClose(Object *f, ULONG, MPARAM, MPARAM)
{
  WinDismissDlg(f->h, 0);
  return 0;
}

MRESULT DefTrackFrame(Object *f, ULONG, MPARAM mp1, MPARAM)
{
  if ((LONGFROMMP(mp1) & TF_MOVE) != TF_MOVE) return 0;
  TrackStart(f);
  return TRUE;
}

MRESULT DefSetIcon(Object *f, ULONG, MPARAM mp1, MPARAM)
{
  Object *icon = Find(LONGFROMMP(mp1), Kind::Icon);
  if (!icon) return 0;
  // FLTK copies the picture, so the icon handle may be freed later.
  static_cast<Fl_Window *>(f->w)->icon(icon->rgb.get());
  return TRUE;
}

const MessageHandler DEFAULT_DIALOG_MESSAGES[] = {
    // message        handler
    {WM_COMMAND,      DefCommand},
    {WM_CLOSE,        DefClose},
    {WM_TRACKFRAME,   DefTrackFrame},
    {WM_SETICON,      DefSetIcon},
};

}  // namespace

MRESULT FrameMessage(Object *f, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return f->proc ? f->proc(f->h, msg, mp1, mp2) : WinDefDlgProc(f->h, msg, mp1, mp2);
}

void DestroyFrame(Object *f)
{
  if (f->destroying) return;
  f->destroying = true;
  HWND h = f->h;
  WinSendMsg(h, WM_DESTROY, MPVOID, MPVOID);
  f = Find(h, Kind::Frame);
  if (!f) return;
  StopTimersOf(h);
  for (HWND c : f->controls) EraseObject(c);
  for (HWND c : {f->titlebar, f->sysmenu, f->minmax}) EraseObject(c);
  Fl_Window *win = static_cast<Fl_Window *>(f->w);
  win->hide();
  Fl::delete_widget(win);  // deferred: it may be inside its own handler
  EraseObject(h);
  UpdateActivation();
}

}  // namespace pm

using namespace pm;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE, ULONG id, PVOID createParams)
{
  const PmDialogTemplate *t = FindDialogTemplate(id);
  if (!t || !dlgProc) return NULLHANDLE;
  HWND h = BuildDialog(parent, owner, dlgProc, *t);
  // MPARAM has 32 bits; a pointer to create parameters fits only on a
  // 32-bit build. The programs here pass none.
  WinSendMsg(h, WM_INITDLG, MPVOID, static_cast<MPARAM>(reinterpret_cast<uintptr_t>(createParams)));
  return Find(h, Kind::Frame) ? h : NULLHANDLE;
}

ULONG WinProcessDlg(HWND hwndDlg)
{
  Object *f = Find(hwndDlg, Kind::Frame);
  if (!f) return DID_ERROR;
  if (!f->dismissed) {
    f->w->show();
    UpdateActivation();
    if (standIns.dialogShown) standIns.dialogShown(hwndDlg, f->id);
    while ((f = Find(hwndDlg, Kind::Frame)) && !f->dismissed) Fl::wait();
    if (!f) return DID_ERROR;
  }
  f->w->hide();
  return f->result;
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE hmod, ULONG id, PVOID createParams)
{
  HWND h = WinLoadDlg(parent, owner, dlgProc, hmod, id, createParams);
  if (!h) return DID_ERROR;
  ULONG result = WinProcessDlg(h);
  WinDestroyWindow(h);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG result)
{
  Object *f = Find(hwndDlg, Kind::Frame);
  if (!f) return FALSE;
  f->dismissed = true;
  f->result = result;
  f->w->hide();
  UpdateActivation();
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  Object *f = Find(hwnd, Kind::Frame);
  return f ? Answer(DEFAULT_DIALOG_MESSAGES, f, msg, mp1, mp2) : 0;
}
