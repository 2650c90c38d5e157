// Every number that shapes how the layer's windows look, in one place.
// Change the look here; the concept files only use these names.
#pragma once

#include <FL/Enumerations.H>

namespace pm::look {

// A colour given as 0xRRGGBB.
inline Fl_Color Rgb(unsigned rgb)
{
  return fl_rgb_color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// ------------------------------------------------------------------ frame

// FS_DLGBORDER: the raised frame around a dialog, pixels. The client area
// starts this far in from every edge.
inline constexpr int FRAME_BORDER = 3;

// Title bar: the text height of the dialog's font plus this padding, pixels.
inline constexpr int TITLE_BAR_PADDING = 6;
// Title bar colours (0xRRGGBB) of the active and the inactive frame.
inline constexpr unsigned TITLE_ACTIVE_RGB = 0x003090;
inline constexpr unsigned TITLE_INACTIVE_RGB = 0x909090;
inline constexpr Fl_Color TITLE_TEXT_COLOR = FL_WHITE;

// The bar drawn on the system menu button, and the one on the minimize
// button: at least this many pixels, else this fraction of the button.
inline constexpr int SYSMENU_BAR_MIN_W = 4, SYSMENU_BAR_W_DIVISOR = 2;
inline constexpr int MIN_BAR_MIN_W = 4, MIN_BAR_W_DIVISOR = 3;
inline constexpr int BAR_MIN_H = 2, BAR_H_DIVISOR = 8;

// ------------------------------------------------------------------ fonts

// A template's font when it names none ("points.face").
inline constexpr double DEFAULT_FONT_POINTS = 8;
// The font of pop-up menus.
inline constexpr const char *MENU_FONT = "8.Helv";
// Dialog units come from the desktop's system font of this size, as on the
// platform the templates were laid out for; the dialog's own font only sets
// the size of its texts.
inline constexpr double SYSTEM_FONT_POINTS = 10;
// No font is made smaller than this many pixels.
inline constexpr int MIN_FONT_PIXELS = 6;

// The screen's dots per inch, as X reports them, are believed between these
// bounds; outside them (or unknown) the usual 96 is taken.
inline constexpr double DPI_MIN = 30, DPI_MAX = 1000, DPI_FALLBACK = 96;
inline constexpr double POINTS_PER_INCH = 72;

// Dialog units: a horizontal unit is a quarter of the system font's average
// character width (over the 52 letters below), a vertical one an eighth of
// its height.
inline constexpr const char *AVERAGE_WIDTH_TEXT = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr double AVERAGE_WIDTH_LETTERS = 52;
inline constexpr double DIALOG_UNIT_X_DIVISOR = 4;
inline constexpr double DIALOG_UNIT_Y_DIVISOR = 8;

// ---------------------------------------------------------------- controls

// Group box: its title starts at least this far in from the left edge (else
// half a text height) and keeps this far from the right edge.
inline constexpr int GROUP_TITLE_MIN_INSET = 4;
inline constexpr int GROUP_TITLE_RIGHT_GAP = 4;

// Slider: the arm travels this far in from either end; it is two thirds of
// the slider's height, at least the minimum wide; the shaft is this many
// pixels high; the tick marks this long.
inline constexpr int SLIDER_INSET = 1;
inline constexpr int SLIDER_ARM_MIN_W = 6;
inline constexpr int SLIDER_SHAFT_H = 5;
inline constexpr int SLIDER_TICK_LENGTH = 3;
// A slider without a scale in its template gets this many increments.
inline constexpr int SLIDER_DEFAULT_INCREMENTS = 10;

// ------------------------------------------------------------------- menus

// A separator line reaches this far past the item text on either side.
inline constexpr int MENU_SEPARATOR_OVERHANG = 4;

}  // namespace pm::look
