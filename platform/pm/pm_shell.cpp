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
// Stored as four 32-bit little-endian values: x, y (lower left corner,
// screen coordinates, y up), cx, cy.
const int POSITION_VALUES = 4;
// A stored size beyond this is damage, not a window.
const LONG MAX_STORED_SIZE = 10000;
// X keeps window positions in 16 bits: a stored corner beyond them was never
// a window's. Within them, and with the size above, none of the sums below
// can overflow.
const LONG MIN_STORED_COORD = -32768, MAX_STORED_COORD = 32767;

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
  if (!Find(hwnd, Kind::Frame) || !WinQueryWindowPos(hwnd, &swp)) return FALSE;
  unsigned char data[POSITION_VALUES * 4];
  LONG values[POSITION_VALUES] = {swp.x, swp.y, swp.cx, swp.cy};
  for (int i = 0; i < POSITION_VALUES; ++i)
    for (int b = 0; b < 4; ++b) data[i * 4 + b] = static_cast<unsigned char>(static_cast<ULONG>(values[i]) >> (8 * b));
  return PrfWriteProfileData(HINI_USERPROFILE, app, key, data, sizeof data);
}

BOOL WinRestoreWindowPos(const char *app, const char *key, HWND hwnd)
{
  Object *f = Find(hwnd, Kind::Frame);
  if (!f) return FALSE;
  unsigned char data[POSITION_VALUES * 4];
  ULONG length = sizeof data;
  if (!PrfQueryProfileData(HINI_USERPROFILE, app, key, data, &length) || length != sizeof data) return FALSE;
  LONG v[POSITION_VALUES];
  for (int i = 0; i < POSITION_VALUES; ++i) {
    ULONG u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<ULONG>(data[i * 4 + b]) << (8 * b);
    v[i] = static_cast<LONG>(u);
  }
  LONG x = v[0], y = v[1], cx = v[2], cy = v[3];
  if (cx <= 0 || cy <= 0 || cx > MAX_STORED_SIZE || cy > MAX_STORED_SIZE) return FALSE;
  if (x < MIN_STORED_COORD || x > MAX_STORED_COORD || y < MIN_STORED_COORD || y > MAX_STORED_COORD) return FALSE;
  // Off every screen (a monitor that is gone): back onto the primary one.
  int rootH = RootHeight();
  int top = FlipY(rootH, y, cy);
  bool seen = false;
  for (int i = 0; i < Fl::screen_count() && !seen; ++i) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, i);
    seen = x < sx + sw && x + cx > sx && top < sy + sh && top + cy > sy;
  }
  if (!seen) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    x = std::max(sx, std::min<int>(x, sx + sw - cx));
    top = std::max(sy, std::min<int>(top, sy + sh - cy));
    y = FlipY(rootH, top, cy);
  }
  return WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}
