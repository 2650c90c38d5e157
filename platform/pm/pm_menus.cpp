// Pop-up menus: items from the templates, their attributes, and FLTK's
// pop-up showing them.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cctype>
#include <cstdlib>

#include "pm_layer.h"
#include "pm_look.h"

namespace pm {

namespace {

int SEPARATOR_LABEL = 0;  // FLTK label type of a separator, set up once

void DrawSeparator(const Fl_Label *, int x, int y, int w, int h, Fl_Align)
{
  int mid = y + h / 2;
  int overhang = look::MENU_SEPARATOR_OVERHANG;
  fl_color(FL_DARK3);
  fl_xyline(x - overhang, mid, x + w + overhang);
  fl_color(FL_LIGHT3);
  fl_xyline(x - overhang, mid + 1, x + w + overhang);
}

void MeasureSeparator(const Fl_Label *label, int &w, int &h)
{
  w = 0;
  h = label->size;
}

// Menu texts: drawn as plain labels, but measured one text height wider, so
// that the key column of the menu stands clear of the longest text (FLTK
// leaves only a few pixels there, fewer still next to a check box).
int MENU_TEXT_LABEL = 0;

void DrawMenuText(const Fl_Label *label, int x, int y, int w, int h, Fl_Align align)
{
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
  struct Modifier {
    const char *prefix;
    int state;
  };
  static const Modifier MODIFIERS[] = {
      // prefix    FLTK state
      {"Ctrl+",    FL_CTRL},
      {"Alt+",     FL_ALT},
      {"Shift+",   FL_SHIFT},
  };
  int mods = 0;
  std::string rest = text;
  for (bool found = true; found;) {
    found = false;
    for (const Modifier &m : MODIFIERS) {
      std::string prefix = m.prefix;
      if (rest.rfind(prefix, 0) == 0) {
        mods |= m.state;
        rest.erase(0, prefix.size());
        found = true;
        break;
      }
    }
  }
  if (rest.size() == 1) return mods | std::tolower(static_cast<unsigned char>(rest[0]));
  if (rest.size() >= 2 && rest[0] == 'F') {
    int n = std::atoi(rest.c_str() + 1);
    if (n >= 1 && n <= 24) return mods | (FL_F + n);
  }
  return 0;
}

MRESULT ItemAttributes(Object *m, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  ULONG id = SHORT1FROMMP(mp1);
  for (MenuEntry &e : m->entries) {
    if (e.id != id || (e.style & MIS_SEPARATOR)) continue;
    USHORT mask = SHORT1FROMMP(mp2);
    if (msg == MM_SETITEMATTR) {
      e.attributes = static_cast<USHORT>((e.attributes & ~mask) | (SHORT2FROMMP(mp2) & mask));
      if (mask & MIA_CHECKED) e.checkable = true;
      return TRUE;
    }
    return e.attributes & mask;
  }
  return 0;
}

const MessageHandler MENU_MESSAGES[] = {
    // message           handler
    {MM_SETITEMATTR,     ItemAttributes},
    {MM_QUERYITEMATTR,   ItemAttributes},
};

}  // namespace

MRESULT MenuMessage(Object *m, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return Answer(MENU_MESSAGES, m, msg, mp1, mp2);
}

void BuildMenuItems(Object *menu)
{
  if (!SEPARATOR_LABEL) {
    SEPARATOR_LABEL = FL_FREE_LABELTYPE;
    Fl::set_labeltype(static_cast<Fl_Labeltype>(SEPARATOR_LABEL), DrawSeparator, MeasureSeparator);
    MENU_TEXT_LABEL = FL_FREE_LABELTYPE + 1;
    Fl::set_labeltype(static_cast<Fl_Labeltype>(MENU_TEXT_LABEL), DrawMenuText, MeasureMenuText);
  }
  PmFontMetrics m = DialogFont(look::MENU_FONT);
  menu->fltkLabels.clear();
  menu->fltkLabels.reserve(menu->entries.size());
  menu->fltkItems.clear();
  for (const MenuEntry &e : menu->entries) {
    Fl_Menu_Item item{};
    item.labelfont_ = m.face;
    item.labelsize_ = static_cast<Fl_Fontsize>(m.size);
    item.labelcolor_ = FL_FOREGROUND_COLOR;
    item.user_data_ = reinterpret_cast<void *>(static_cast<uintptr_t>(e.id));
    if (e.style & MIS_SEPARATOR) {
      menu->fltkLabels.emplace_back(" ");
      item.labeltype_ = static_cast<uchar>(SEPARATOR_LABEL);
      item.flags = FL_MENU_INACTIVE;
    } else {
      std::string utf8 = PmCp850ToUtf8(e.text);
      size_t tab = utf8.find('\t');
      std::string keys = tab == std::string::npos ? "" : utf8.substr(tab + 1);
      menu->fltkLabels.push_back(PmFltkLabel(utf8.substr(0, tab), true));
      item.shortcut_ = ParseShortcut(keys);
      item.labeltype_ = static_cast<uchar>(MENU_TEXT_LABEL);
      if (e.checkable) item.flags |= FL_MENU_TOGGLE;
      if (e.attributes & MIA_CHECKED) item.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
      if (e.attributes & MIA_DISABLED) item.flags |= FL_MENU_INACTIVE;
    }
    menu->fltkItems.push_back(item);
  }
  for (size_t i = 0; i < menu->fltkItems.size(); ++i) menu->fltkItems[i].text = menu->fltkLabels[i].c_str();
  menu->fltkItems.push_back(Fl_Menu_Item{});
}

void MenuChosen(HWND menu, ULONG id)
{
  Object *m = Find(menu, Kind::Menu);
  if (!m || id == 0) return;
  for (const MenuEntry &e : m->entries) {
    if (e.id == id && !(e.style & MIS_SEPARATOR) && !(e.attributes & MIA_DISABLED)) {
      WinSendMsg(m->owner, WM_COMMAND, MPFROM2SHORT(static_cast<USHORT>(id), 0), MPFROM2SHORT(CMDSRC_MENU, TRUE));
      return;
    }
  }
}

}  // namespace pm

using namespace pm;

HWND WinLoadMenu(HWND owner, HMODULE, ULONG id)
{
  const PmMenuTemplate *t = FindMenuTemplate(id);
  if (!t) return NULLHANDLE;
  Object *m = NewObject(Kind::Menu);
  m->id = id;
  m->owner = owner;
  for (const PmMenuItemTemplate &i : t->items)
    m->entries.push_back(MenuEntry{i.style, i.attributes, i.id, i.text ? i.text : "", false});
  return m->h;
}

BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG, ULONG)
{
  Object *m = Find(menu, Kind::Menu);
  if (!m) return FALSE;
  if (owner) m->owner = owner;
  ULONG chosen = 0;
  if (standIns.popup) {
    chosen = standIns.popup(menu, x, y);
  } else {
    // The point in X root coordinates, then relative to the window of the
    // last event, which is how FLTK places a pop-up.
    int rootX = x, rootY = FlipY(RootHeight(), y);
    if (Object *p = Find(parent, Kind::Frame)) {
      rootX = p->w->x() + x;
      rootY = p->w->y() + FlipY(p->w->h(), y);
    }
    BuildMenuItems(m);
    std::vector<Fl_Menu_Item> items = m->fltkItems;  // the menu may change while it is up
    std::vector<std::string> labels = m->fltkLabels;
    for (size_t i = 0; i < labels.size(); ++i) items[i].text = labels[i].c_str();
    const Fl_Menu_Item *picked = items.data()->popup(rootX - (Fl::event_x_root() - Fl::event_x()),
                                                     rootY - (Fl::event_y_root() - Fl::event_y()));
    if (picked) chosen = static_cast<ULONG>(reinterpret_cast<uintptr_t>(picked->user_data()));
  }
  MenuChosen(menu, chosen);
  return TRUE;
}
