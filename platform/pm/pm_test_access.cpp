// The FLTK side of the window layer (pmfltk.h), for tests and tools that
// look at what the layer built. Part of the test driver library.
#include "pm_layer.h"
#include "pm_look.h"

using namespace pm;

Fl_Widget *PmWidget(HWND hwnd)
{
  Object *o = FindWindow(hwnd);
  return o ? o->w : nullptr;
}

const Fl_Menu_Item *PmMenuItems(HWND menu)
{
  Object *m = Find(menu, Kind::Menu);
  if (!m) return nullptr;
  BuildMenuItems(m);
  return m->fltkItems.data();
}

PmFontMetrics PmDialogFont(const char *font)
{
  return DialogFont(font);
}

int PmFrameBorder()
{
  return look::FRAME_BORDER;
}

HWND PmControlAt(HWND frame, unsigned index)
{
  Object *f = Find(frame, Kind::Frame);
  return f && index < f->controls.size() ? f->controls[index] : NULLHANDLE;
}
