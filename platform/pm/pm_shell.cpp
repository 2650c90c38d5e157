// The shell's services: a program file's icon, the message box, and a
// frame's position kept in the user profile.
#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pm_layer.h"

namespace pm {

namespace {

// ---------------------------------------------------------------- icons

HPOINTER MakeIcon(const PmIconTemplate &t)
{
  Object *icon = NewObject(Kind::Icon);
  icon->pixmap = std::make_unique<Fl_Pixmap>(t.xpm);
  icon->rgb = std::make_unique<Fl_RGB_Image>(icon->pixmap.get(), FL_GRAY);
  return icon->h;
}

// The real path of a program named as on a command line: with a slash as
// it stands, else searched in $PATH as the shell would.
std::string ResolveProgram(const char *name)
{
  char resolved[PATH_MAX];
  if (std::strchr(name, '/')) return realpath(name, resolved) ? resolved : "";
  const char *path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0 && realpath(candidate.c_str(), resolved)) return resolved;
    start = end + 1;
  }
  return "";
}

// ------------------------------------------------------------ window position
//
// Stored as 32-bit little-endian values: x, y (lower left corner, screen
// coordinates, y up), cx, cy, and whether the title bar was shown (1) or
// hidden (0). An entry of the first four alone (as an earlier version
// wrote it) is read too.
const int POSITION_VALUES = 5;
const int OLD_POSITION_VALUES = 4;
// A stored size beyond this is damage, not a window.
const LONG MAX_STORED_SIZE = 10000;
// X keeps window positions in 16 bits: a stored corner beyond them was never
// a window's. Within them, and with the size above, none of the sums below
// can overflow.
const LONG MIN_STORED_COORD = -32768, MAX_STORED_COORD = 32767;

void PutLong(unsigned char *at, LONG value)
{
  for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(static_cast<ULONG>(value) >> (8 * b));
}

LONG GetLong(const unsigned char *at)
{
  ULONG u = 0;
  for (int b = 0; b < 4; ++b) u |= static_cast<ULONG>(at[b]) << (8 * b);
  return static_cast<LONG>(u);
}

int TitleBarShown(Object *f)
{
  Object *bar = Find(f->titlebar, Kind::FrameControl);
  return bar && bar->w->visible() ? 1 : 0;
}

// The size the layout gives the frame now, with or without its title bar:
// its template at the current font and resolution.
void LayoutSize(Object *f, bool titleBar, LONG &cx, LONG &cy)
{
  Object *bar = Find(f->titlebar, Kind::FrameControl);
  cx = f->cx;
  cy = f->cy - (bar && !titleBar ? bar->cy : 0);
}

struct Screen {
  int x, y, w, h;  // X coordinates
};

Screen ScreenAt(int i)
{
  Screen s;
  Fl::screen_xywh(s.x, s.y, s.w, s.h, i);
  return s;
}

// How much of the rectangle (X coordinates) the screen shows, in pixels.
long long Overlap(const Screen &s, int x, int top, int cx, int cy)
{
  long long w = std::min(x + cx, s.x + s.w) - std::max(x, s.x);
  long long h = std::min(top + cy, s.y + s.h) - std::max(top, s.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

}  // namespace pm

using namespace pm;

HPOINTER WinLoadFileIcon(const char *fileName, BOOL)
{
  if (!fileName) return NULLHANDLE;
  // A Linux program file carries no icon; the program's own file has the
  // built-in icon resource 1.
  std::string file = ResolveProgram(fileName);
  char self[PATH_MAX];
  if (file.empty() || !realpath("/proc/self/exe", self) || file != self) return NULLHANDLE;
  const PmIconTemplate *t = FindIconTemplate(1);
  return t ? MakeIcon(*t) : NULLHANDLE;
}

BOOL WinFreeFileIcon(HPOINTER icon)
{
  if (!Find(icon, Kind::Icon)) return FALSE;
  EraseObject(icon);
  return TRUE;
}

ULONG WinMessageBox(HWND, HWND, const char *text, const char *caption, ULONG, ULONG style)
{
  if (standIns.messageBox) return standIns.messageBox(text ? text : "", caption, style);
  std::string title = caption ? PmCp850ToUtf8(caption) : (style & MB_ERROR) ? "Error" : program_invocation_short_name;
  std::string body = PmCp850ToUtf8(text ? text : "");
  fl_message_title(title.c_str());
  const char *closeText = fl_close;
  fl_close = "OK";
  if (style & MB_ERROR) {
    fl_message_icon()->labelcolor(FL_RED);
    fl_alert("%s", body.c_str());
  } else {
    fl_message_icon()->labelcolor(FL_BLUE);
    fl_message("%s", body.c_str());
  }
  fl_close = closeText;
  return MBID_OK;
}

BOOL WinStoreWindowPos(const char *app, const char *key, HWND hwnd)
{
  SWP swp;
  Object *f = Find(hwnd, Kind::Frame);
  if (!f || !WinQueryWindowPos(hwnd, &swp)) return FALSE;
  unsigned char data[POSITION_VALUES * 4];
  LONG values[POSITION_VALUES] = {swp.x, swp.y, swp.cx, swp.cy, TitleBarShown(f)};
  for (int i = 0; i < POSITION_VALUES; ++i) PutLong(data + 4 * i, values[i]);
  return PrfWriteProfileData(HINI_USERPROFILE, app, key, data, sizeof data);
}

// The stored position comes back; the size only as the layout gives it now.
// A size stored at another resolution or with another font (or damaged)
// would cut off the readings or lay the title bar over them, so the stored
// size only tells whether the title bar was shown, for an entry that does
// not say: then a size of the layout without the title bar means hidden.
// The title bar stays reachable: a window whose top edge was above the top
// of its screen comes down to it.
BOOL WinRestoreWindowPos(const char *app, const char *key, HWND hwnd)
{
  Object *f = Find(hwnd, Kind::Frame);
  if (!f) return FALSE;
  unsigned char data[POSITION_VALUES * 4];
  ULONG length = sizeof data;
  if (!PrfQueryProfileData(HINI_USERPROFILE, app, key, data, &length) ||
      (length != POSITION_VALUES * 4 && length != OLD_POSITION_VALUES * 4))
    return FALSE;
  LONG x = GetLong(data), y = GetLong(data + 4), cx = GetLong(data + 8), cy = GetLong(data + 12);
  if (cx <= 0 || cy <= 0 || cx > MAX_STORED_SIZE || cy > MAX_STORED_SIZE) return FALSE;
  if (x < MIN_STORED_COORD || x > MAX_STORED_COORD || y < MIN_STORED_COORD || y > MAX_STORED_COORD) return FALSE;
  bool titleBar;
  if (length == POSITION_VALUES * 4) {
    titleBar = GetLong(data + 16) != 0;
  } else {
    LONG hiddenW, hiddenH;
    LayoutSize(f, false, hiddenW, hiddenH);
    titleBar = !(cx == hiddenW && cy == hiddenH);
  }
  LayoutSize(f, titleBar, cx, cy);

  // The lower left corner stays where it was stored; the top edge follows
  // from the size.
  int rootH = RootHeight();
  int top = FlipY(rootH, y, cy);
  int best = -1;
  long long shown = 0;
  for (int i = 0; i < Fl::screen_count(); ++i) {
    long long o = Overlap(ScreenAt(i), x, top, cx, cy);
    if (o > shown) {
      shown = o;
      best = i;
    }
  }
  if (best < 0) {
    // Off every screen (a monitor that is gone): back onto the primary one.
    Screen s = ScreenAt(0);
    x = std::max(s.x, std::min<int>(x, s.x + s.w - cx));
    top = std::max(s.y, std::min<int>(top, s.y + s.h - cy));
  } else {
    top = std::max(top, ScreenAt(best).y);
  }
  y = FlipY(rootH, top, cy);
  return WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}
