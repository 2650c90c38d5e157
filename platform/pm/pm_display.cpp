// The X display, opened for FLTK.
//
// FLTK 1.3's fl_open_display() sets the locale's character type and the
// locale modifiers, installs its X error handlers and opens the display;
// fl_open_display(Display *) then interns 38 atoms one by one, each a round
// trip to the server that the process waits for: together some 2-4 ms of
// a start of about 25 ms. This does the same steps, but first asks for all
// of those atoms in one batch (XInternAtoms sends the requests and then
// reads the replies), which leaves them in Xlib's atom cache, where FLTK's
// XInternAtom calls find them without asking the server.
#include <FL/Fl.H>
#include <FL/x.H>

#include <clocale>
#include <cstdio>
#include <iterator>

#include "pm_layer.h"

namespace pm {

namespace {

// The atoms FLTK 1.3 interns as it opens a display, in its order. A name
// missing here only costs its round trip again.
const char *const TOOLKIT_ATOMS[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter",
    "XdndTypeList", "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy",
    "XdndFinished", "text/uri-list", "text/plain;charset=UTF-8", "text/plain;charset=utf-8",
    "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING", "image/bmp", "image/png", "INCR",
    "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS", "_NET_WORKAREA", "_NET_WM_ICON",
    "_NET_ACTIVE_WINDOW",
};

// FLTK's own answers, as fl_open_display() would install them: an X error
// is a warning and the program goes on; a lost connection ends it.
int WarnXError(Display *display, XErrorEvent *error)
{
  char request[128], name[128], text[128];
  std::snprintf(request, sizeof request, "XRequest.%d", error->request_code);
  XGetErrorDatabaseText(display, "", request, request, name, sizeof name);
  XGetErrorText(display, error->error_code, text, sizeof text);
  Fl::warning("%s: %s 0x%lx", name, text, error->resourceid);
  return 0;
}

int LostConnection(Display *)
{
  Fl::fatal("X I/O error");
  return 0;
}

}  // namespace

void OpenToolkitDisplay()
{
  if (fl_display)
    return;
  std::setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("");
  XSetIOErrorHandler(LostConnection);
  XSetErrorHandler(WarnXError);
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    Fl::fatal("Can't open display: %s", XDisplayName(nullptr));
  Atom atoms[std::size(TOOLKIT_ATOMS)];
  XInternAtoms(display, const_cast<char **>(TOOLKIT_ATOMS), std::size(TOOLKIT_ATOMS), False, atoms);
  fl_open_display(display);
}

}  // namespace pm
