// Identifiers shared by the desktop program and its resources.
#pragma once

// Dialog templates; each dialog's frame carries its own identifier.
#define IDD_MAIN 1
#define IDD_SETUP 2
#define IDD_ABOUT 3

// Pop-up menu, accelerator table and icon of the main window.
#define IDR_MAIN 1

// Commands of the pop-up menu and the accelerator keys.
#define IDM_ONTOP 1
#define IDM_TITLEBAR 2
#define IDM_SETUP 3
#define IDM_ABOUT 4
#define IDM_EXIT 5

// Readout fields of the main dialog.
#define IDC_FAN1 201
#define IDC_FAN2 202
#define IDC_FAN3 203
#define IDC_TEMP1 211
#define IDC_TEMP2 212
#define IDC_TEMP3 213
#define IDC_VCORE 221
#define IDC_V3_3 222
#define IDC_V5 223
#define IDC_V12 224
#define IDC_VNEG12 225
#define IDC_VNEG5 226

// Controls of the Setup dialog.
#define IDC_CELSIUS 201
#define IDC_FAHRENHEIT 202
#define IDC_INTERVAL 211
#define IDC_INTERVALTEXT 212

// Controls without an identifier of their own.
#define IDC_STATIC 0xFFFF
