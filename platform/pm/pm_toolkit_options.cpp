// FLTK's global options, fixed without its preference files.
//
// FLTK 1.3 reads its options (arrow-key focus, visible focus, text drag and
// drop, tooltips, GTK file dialogs) at the first query from
// /etc/fltk/fltk.org/fltk.prefs and ~/.fltk/fltk.org/fltk.prefs, and writes
// both files back, creating the folders, because the query adds an empty
// "options" group. Setting an option through Fl::option(opt, value) reads the
// files first as well. The program is to touch no file but its own profile,
// so the options are stored directly, with the values FLTK takes when no file
// names them, and marked as read: FLTK then never opens either file.
//
// The two values are private members of Fl; an explicit instantiation may
// name them (access is not checked there), and the friend function defined in
// the instantiated template stores them.
#include <FL/Fl.H>

#include "pm_layer.h"

namespace pm {

namespace {

void StoreToolkitOptions();

template <unsigned char (*Values)[Fl::OPTION_LAST], unsigned char *Read>
struct ToolkitOptionsStore {
  friend void StoreToolkitOptions()
  {
    (*Values)[Fl::OPTION_ARROW_FOCUS] = 0;
    (*Values)[Fl::OPTION_VISIBLE_FOCUS] = 1;
    (*Values)[Fl::OPTION_DND_TEXT] = 1;
    (*Values)[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    (*Values)[Fl::OPTION_FNFC_USES_GTK] = 1;
    *Read = 1;
  }
};

template struct ToolkitOptionsStore<&Fl::options_, &Fl::options_read_>;

}  // namespace

void FixToolkitOptions() { StoreToolkitOptions(); }

}  // namespace pm
