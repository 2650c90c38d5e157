// Dialog templates, pop-up menu, accelerator table and icon of pmtavix.
// All texts are code page 850; positions and sizes are dialog units of the
// font "8.Helv" with the origin at the lower left.
#include "tavix_resources.h"

#include "tavix_res.h"
#include "version.h"

namespace {

const char DIALOG_FONT[] = "8.Helv";

// WS_GROUP on each label makes it a group of its own, so it never joins the controls listed before
// it.
const ULONG LABEL = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE | WS_GROUP;
// Right alignment lines the readings up on one edge: fans end at 29 + 36 = 65, temperatures at 45
// + 20 = 65, and rails at 95 + 20 = 115, which -12V also meets with 92 + 23. The texts start empty
// and UpdateReadouts fills them by identifier.
const ULONG VALUE = SS_TEXT | DT_RIGHT | DT_VCENTER | WS_VISIBLE | WS_GROUP;
const ULONG GROUP = SS_GROUPBOX | WS_VISIBLE | WS_GROUP;
const ULONG BLUE = 0x0000FF;  // readings are drawn in blue

// Shared by all three dialogs; the main window alone adds FS_TASKLIST.
const ULONG DIALOG_STYLE = WS_VISIBLE | FS_DLGBORDER;

// Order is tab order and radio-group order; keep it.
const PmControlTemplate MAIN_CONTROLS[] = {
    {PmClass::Static, GROUP, IDC_STATIC, "Fans", 1, 33, 68, 32},
    {PmClass::Static, LABEL, IDC_STATIC, "Chassis", 5, 51, 25, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "CPU", 5, 43, 25, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "Power", 5, 35, 25, 8},
    {PmClass::Static, VALUE, IDC_FAN1, "", 29, 51, 36, 8, BLUE},
    {PmClass::Static, VALUE, IDC_FAN2, "", 29, 43, 36, 8, BLUE},
    {PmClass::Static, VALUE, IDC_FAN3, "", 29, 35, 36, 8, BLUE},
    {PmClass::Static, GROUP, IDC_STATIC, "Temperatures", 1, 1, 68, 32},
    {PmClass::Static, LABEL, IDC_STATIC, "Mainboard", 5, 19, 38, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "CPU1", 5, 11, 38, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "CPU2", 5, 3, 38, 8},
    {PmClass::Static, VALUE, IDC_TEMP1, "", 45, 19, 20, 8, BLUE},
    {PmClass::Static, VALUE, IDC_TEMP2, "", 45, 11, 20, 8, BLUE},
    {PmClass::Static, VALUE, IDC_TEMP3, "", 45, 3, 20, 8, BLUE},
    {PmClass::Static, GROUP, IDC_STATIC, "Voltages", 71, 1, 48, 65},
    {PmClass::Static, LABEL, IDC_STATIC, "Vcore", 75, 51, 18, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "+3.3V", 75, 43, 18, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "+5V", 75, 35, 18, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "+12V", 75, 27, 18, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "-12V", 75, 19, 15, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "-5V", 75, 11, 18, 8},
    {PmClass::Static, VALUE, IDC_VCORE, "", 95, 51, 20, 8, BLUE},
    {PmClass::Static, VALUE, IDC_V3_3, "", 95, 43, 20, 8, BLUE},
    {PmClass::Static, VALUE, IDC_V5, "", 95, 35, 20, 8, BLUE},
    {PmClass::Static, VALUE, IDC_V12, "", 95, 27, 20, 8, BLUE},
    // -12V needs room for its sign: three units further left, three wider.
    {PmClass::Static, VALUE, IDC_VNEG12, "", 92, 19, 23, 8, BLUE},
    {PmClass::Static, VALUE, IDC_VNEG5, "", 95, 11, 20, 8, BLUE},
};

// No WS_GROUP here: with it each button would start a group of its own, and choosing one would no
// longer clear the other.
const ULONG RADIO = BS_AUTORADIOBUTTON | WS_VISIBLE;
const ULONG SLIDER = SLS_HORIZONTAL | SLS_CENTER | SLS_HOMELEFT | SLS_PRIMARYSCALE1 | SLS_SNAPTOINCREMENT |
                     WS_TABSTOP | WS_VISIBLE;
// BS_DEFAULT is added at the one button per dialog that the Enter key presses.
const ULONG PUSH = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// These identifiers repeat numbers of the main dialog (IDC_CELSIUS and IDC_FAN1 are both 201).
// That works because a control is looked up within its own dialog window. The slider names
// PP_NOCOLOR only to reach the value after the colour.
const PmControlTemplate SETUP_CONTROLS[] = {
    // The group box opens the radio group, the next group box closes it.
    {PmClass::Static, GROUP, IDC_STATIC, "Degrees", 1, 25, 45, 24},
    {PmClass::Button, RADIO, IDC_CELSIUS, "Celsius", 4, 35, 40, 8},
    {PmClass::Button, RADIO, IDC_FAHRENHEIT, "Fahrenheit", 4, 27, 40, 8},
    {PmClass::Static, GROUP, IDC_STATIC, "Refresh interval", 48, 25, 82, 24},
    {PmClass::Slider, SLIDER, IDC_INTERVAL, "", 51, 34, 76, 9, PP_NOCOLOR, 10},
    {PmClass::Static, SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE | WS_GROUP, IDC_INTERVALTEXT, "500 ms", 51,
     27, 76, 7},
    {PmClass::Button, PUSH | BS_DEFAULT, DID_OK, "~Ok", 25, 4, 36, 15},
    {PmClass::Button, PUSH, DID_CANCEL, "~Cancel", 70, 4, 36, 15},
};

// The icon text "#1" refers to the icon by number, so it must change together with IDR_MAIN. The
// version macros have to be string literals, since they are joined to their neighbours here. The
// space after \xB8 ends the escape; a hex digit directly behind it would be read as part of it.
const PmControlTemplate ABOUT_CONTROLS[] = {
    {PmClass::Static, GROUP, IDC_STATIC, "", 5, 25, 142, 45},
    {PmClass::Static, SS_ICON | WS_VISIBLE, IDC_STATIC, "#1", 15, 40, 30, 30},
    {PmClass::Static, LABEL, IDC_STATIC, "LM78/Winbond monitor", 40, 54, 95, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "Version " TAVIX_VERSION " (\"" TAVIX_VERSION_DATE "\")", 40, 46, 95, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "\xB8 the tavix developers <dev@example.org>", 40, 38, 90, 8},
    {PmClass::Static, LABEL, IDC_STATIC, "Amended: <amend@example.org>", 10, 30, 132, 8},
    {PmClass::Button, PUSH | BS_DEFAULT, DID_OK, "~Ok", 57, 4, 36, 15},
};

// A dialog is opened by the identifier in its first column. IDD_MAIN and IDR_MAIN are both 1
// without a clash, because dialogs stand in a table apart from menus, keys and icons.
const PmDialogTemplate DIALOGS[] = {
    {IDD_MAIN, "LM78 monitor", 60, 101, 120, 67, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON,
     DIALOG_STYLE | FS_TASKLIST, DIALOG_FONT, MAIN_CONTROLS},
    {IDD_SETUP, "Setup", 89, 106, 131, 50, FCF_TITLEBAR | FCF_SYSMENU, DIALOG_STYLE, DIALOG_FONT, SETUP_CONTROLS},
    {IDD_ABOUT, "About", 40, 70, 150, 75, FCF_TITLEBAR | FCF_SYSMENU, DIALOG_STYLE, DIALOG_FONT, ABOUT_CONTROLS},
};

// The key names after the tab are only text; the keys themselves are bound in MAIN_KEYS, so change
// both together. Commands must stay within IDM_ONTOP to IDM_EXIT, the range MainDlgProc passes to
// DoCommand. The separator's 0xFFFF lies outside it. Check marks are set at run time by
// SetMenuCheck.
const PmMenuItemTemplate MAIN_MENU_ITEMS[] = {
    {MIS_TEXT, 0, IDM_ONTOP, "~Always on top\tCtrl+A"},
    {MIS_TEXT, 0, IDM_TITLEBAR, "~Titlebar\tCtrl+B"},
    {MIS_TEXT, 0, IDM_SETUP, "~Setup..."},
    {MIS_SEPARATOR, MIA_DISABLED, IDC_STATIC, ""},
    {MIS_TEXT, 0, IDM_ABOUT, "About..."},
    {MIS_TEXT, 0, IDM_EXIT, "E~xit\tF3"},
};

const PmMenuTemplate MENUS[] = {{IDR_MAIN, MAIN_MENU_ITEMS}};

// Each key sends the same command as its menu item and so ends in the same case of DoCommand.
const PmAccelTemplate MAIN_KEYS[] = {
    {AF_CHAR | AF_CONTROL, 'a', IDM_ONTOP},
    {AF_CHAR | AF_CONTROL, 'b', IDM_TITLEBAR},
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
};

// InitMainWindow loads this table and the menu under the same number, IDR_MAIN.
const PmAccelTableTemplate ACCEL_TABLES[] = {{IDR_MAIN, MAIN_KEYS}};

#include "tavix_icon.xpm"

const PmIconTemplate ICONS[] = {{IDR_MAIN, tavix_icon}};

// Gathers the four tables; a new dialog, menu, key table or icon is reachable only once it is
// listed in one of them.
const PmResources RESOURCES = {DIALOGS, MENUS, ACCEL_TABLES, ICONS};

}  // namespace

// Hands out a reference to the static tables, so the caller frees nothing. main registers them
// before WinInitialize and before the first dialog is opened.
const PmResources &TavixResources()
{
  return RESOURCES;
}
