// Start reading the window layer here; then pm_objects.cpp (WinSendMsg) and pm_dialogs.cpp.
//
// Shared inside the window layer: the object table every handle points
// into, the handler of each kind of object, the one coordinate flip, and the
// calls the concept files make on one another.
//
// Every object the program sees is a handle into one table. Handles are
// issued in rising order and never reused, so a handle kept after its object
// went away finds nothing and every operation on it is a harmless no-op.
// Widgets remember only handles, never pointers into the table.
//
//   pm_objects.cpp    the table, WinSendMsg, window operations
//   pm_dialogs.cpp    dialog units, templates to windows, the modal loop, WinDefDlgProc
//   pm_frame.cpp      frame window, title bar, system menu, minimize button
//   pm_controls.cpp   static texts, group box, icon, buttons, slider
//   pm_input.cpp      event routing, accelerators, keys, mouse, the pointer tracker
//   pm_timers.cpp     WM_TIMER
//   pm_menus.cpp      pop-up menus
//   pm_shell.cpp      file icons, message box, stored window position
//   pm_wm.cpp         task list, transient owner, stacking with owned windows
//   pm_resources.cpp  the program's registered resources
//   pm_display.cpp    the X display, opened for FLTK
//   pm_look.h         every number that shapes the look
#pragma once

#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pm.h"
#include "pm_internal.h"
#include "pmfltk.h"
#include "pmres.h"

namespace pm {

// ------------------------------------------------------------------ objects

enum class Kind { Anchor, Queue, Frame, Control, FrameControl, Menu, Accel, Icon };

struct MenuEntry {
  USHORT style;
  USHORT attributes;
  ULONG id;
  std::string text;  // code page 850
  bool checkable;  // has had a check mark set, so it shows a check box
};

// Where a frame that follows the pointer started (pm_input.cpp).
struct Track {
  bool on = false;
  int rootX = 0, rootY = 0;  // pointer, X root coordinates
  int winX = 0, winY = 0;    // frame's upper left corner then
};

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
                                      // (frames: cx, cy the template's size)
  int group = 0;  // radio group: WS_GROUP controls open a new one
  std::unique_ptr<Fl_Image> image;

  // Frames.
  PFNWP proc = nullptr;
  HWND owner = 0;  // frames and menus
  std::vector<HWND> controls;  // template order
  HWND titlebar = 0, sysmenu = 0, minmax = 0;
  bool dismissed = false;
  ULONG result = 0;
  HACCEL accel = 0;
  bool active = false;
  bool destroying = false;
  Track track;

  // Menus.
  std::vector<MenuEntry> entries;
  std::vector<Fl_Menu_Item> fltkItems;
  std::vector<std::string> fltkLabels;

  // Accelerator tables.
  std::vector<PmAccelTemplate> keys;

  // Icons.
  std::unique_ptr<Fl_Pixmap> pixmap;
  std::unique_ptr<Fl_RGB_Image> rgb;
};

Object *NewObject(Kind kind);
// The object behind a handle if it is of that kind, else null.
Object *Find(LHANDLE h, Kind kind);
// A frame, control or frame control.
Object *FindWindow(HWND h);
void EraseObject(LHANDLE h);
// Every frame, in handle order (the order they were made).
std::vector<HWND> Frames();

// ---------------------------------------------------------- message handlers
//
// WinSendMsg hands a message to the handler of the object's kind; a kind
// without one answers 0. Controls and menus look the message up in a table of
// their own (MessageHandler rows); a frame hands it to its procedure.

typedef MRESULT (*Handler)(Object *o, ULONG msg, MPARAM mp1, MPARAM mp2);

struct MessageHandler {
  ULONG msg;
  Handler handle;
};
// The row for `msg`, called; 0 when the table has none.
MRESULT Answer(std::span<const MessageHandler> table, Object *o, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT FrameMessage(Object *frame, ULONG msg, MPARAM mp1, MPARAM mp2);      // pm_dialogs.cpp
MRESULT ControlMessage(Object *control, ULONG msg, MPARAM mp1, MPARAM mp2);  // pm_controls.cpp
MRESULT MenuMessage(Object *menu, ULONG msg, MPARAM mp1, MPARAM mp2);        // pm_menus.cpp

struct KindHandler {
  Kind kind;
  Handler handle;
};
inline constexpr KindHandler KIND_HANDLERS[] = {
    // kind              handler
    {Kind::Frame,        FrameMessage},
    {Kind::Control,      ControlMessage},
    {Kind::Menu,         MenuMessage},
};

// ------------------------------------------------------------- coordinates

// The layer counts y upwards from the lower left corner; FLTK and X count it
// downwards from the upper left. This turns the y of something `extent`
// high, inside something `height` high, from one to the other: the same in
// both directions. A point has extent 1.
inline int FlipY(int height, int y, int extent = 1)
{
  return height - (y + extent);
}

// The height of the X screen, in pixels.
int RootHeight();

// ------------------------------------------------------------------ stand-ins
//
// Where a test stands in for the person at the screen. Only the test driver
// (tavix_pmtest, pmtest.h) sets them; in the programs they stay empty.
struct StandIns {
  std::function<void(HWND dlg, ULONG id)> dialogShown;  // before the modal loop runs
  std::function<ULONG(const char *text, const char *caption, ULONG style)> messageBox;
  std::function<ULONG(HWND menu, LONG x, LONG y)> popup;  // the item chosen, 0 for none
};
extern StandIns standIns;
// Called each time a static text paints, so that a test can count them. A
// plain pointer, constant-initialised: the test driver sets it before main,
// whatever order the files are initialised in.
extern void (*staticPainted)(HWND control);

// ------------------------------------------------------------ between files

// pm_resources.cpp: the program's templates by identifier; null when none.
const PmDialogTemplate *FindDialogTemplate(ULONG id);
const PmIconTemplate *FindIconTemplate(ULONG id);
const PmMenuTemplate *FindMenuTemplate(ULONG id);
const PmAccelTableTemplate *FindAccelTemplate(ULONG id);

// pm_dialogs.cpp
PmFontMetrics DialogFont(const char *font);
void DestroyFrame(Object *frame);

// pm_wm.cpp
// Once a frame's X window exists: out of the task list as a transient of
// its owner, or, with FS_TASKLIST, in it.
void FrameMapped(Object *frame);
// Raises the frame and, above it, the frames it owns.
void RaiseFrame(Object *frame);
// Raises the open pop-up menus above every other window.
void RaiseMenus();

// pm_frame.cpp
// The title bar and, as the template asks (FCF_*), the system menu and the
// minimize button.
void AddFrameControls(Object *frame, ULONG frameControls, const char *title, const PmFontMetrics &m);
int TitleBarHeight(const PmFontMetrics &m);
// Places the frame controls and controls after a change of size.
void Layout(Object *frame);
// Which frame is drawn active: while the program has the keyboard focus,
// the topmost modal dialog, else the frame with the focus; the others are
// inactive. Called whenever the focus or the modal dialog changes.
void UpdateActivation();
// The X keyboard focus came to (focused) or left the frame's window.
void FrameFocus(Object *frame, bool focused);
// The frame behind an FLTK window of the layer; null for any other.
Object *FrameOfWindow(Fl_Window *w);
Fl_Window *NewFrameWindow(int w, int h, HWND frame);

// pm_controls.cpp
Fl_Widget *MakeControl(Object *control, const PmControlTemplate &t, const PmFontMetrics &m);
// Shows the object's text on its widget. A static text on the screen takes
// it at CommitTexts, and only then repaints, if it differs from its own.
void ApplyText(Object *o);
// Each static text set since shows its last text, damaged only if that is
// not the text it showed.
// Runs as an FLTK check, just before the event loop paints; anything that
// calls Fl::flush() itself calls this first.
void CommitTexts();
// The push button's WM_COMMAND to its frame.
void ButtonPressed(HWND control);
// A slider's arm, pixels from the start of its travel; and the x (FLTK
// window coordinates) of the arm's middle when it is at the start.
int SliderArm(Object *slider);
int SliderArmStartMiddle(Object *slider);

// pm_input.cpp
void InstallEventRouting();
// Mouse buttons and keys on a frame's body (fx, fy: FLTK window coordinates).
void FrameMouse(HWND frame, int button, bool down, int fx, int fy);
bool FrameKey(HWND frame);
// The pointer tracker: the frame follows the pointer from where it is now
// until TrackEnd. The title-bar drag, the system menu's Move and
// WM_TRACKFRAME all use it.
void TrackStart(Object *frame);
void TrackFollow(Object *frame);
void TrackEnd(Object *frame);

// pm_timers.cpp
void StopTimersOf(HWND h);
void StopAllTimers();
// The interval asked for, 0 when the timer does not run.
ULONG TimerInterval(HWND hwnd, ULONG id);

// pm_display.cpp
// Opens the X display for FLTK as fl_open_display() does, with the atoms
// FLTK interns at the start asked for in one batch. Nothing once it is open.
void OpenToolkitDisplay();

// pm_toolkit_options.cpp
// FLTK's options at its defaults, so it never reads or writes its own
// preference files. Before anything else of FLTK runs.
void FixToolkitOptions();

// pm_menus.cpp
// Sends the owner the WM_COMMAND of an item chosen (0: none).
void MenuChosen(HWND menu, ULONG id);
void BuildMenuItems(Object *menu);

}  // namespace pm
