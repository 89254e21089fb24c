// Resource and control ids shared by the resource script and the code that loads
// the menu and runs the dialogs. Plain defines: the resource compiler reads this too.
#pragma once

#define IDM_PLUGIN 200
#define IDC_MENU_CONFIG 40001
#define IDC_MENU_SAVE 40002
#define IDC_MENU_LOAD 40003

// Configuration dialog
#define IDD_CONFIG 300
#define IDC_DEVICE_LIST 1102
#define IDC_POLL_TIME 1103
#define IDC_ROW_LABEL 1200    // + row, rows 0 to 15
#define IDC_ROW_ACTION 1300   // + row
#define IDC_ROW_MODE 1400     // + row
#define IDC_ROW_RAPID 1500    // + row
#define IDC_EXTENDED 1104
#define IDC_STICKS 1105

// Extended inputs dialog: rows 0 to 23 are inputs 20 to 43, with the row ids above
#define IDD_EXTENDED 302

// Input editor
#define IDD_ENTRY 301
#define IDC_ENTRY_TYPE 1600
#define IDC_ENTRY_KEY 1601
#define IDC_ENTRY_MOVE 1602
#define IDC_ENTRY_X 1603
#define IDC_ENTRY_Y 1604
#define IDC_ENTRY_MODE 1605
#define IDC_ENTRY_PRESS 1606
#define IDC_ENTRY_RELEASE 1607
#define IDC_ENTRY_RAPID 1608
#define IDC_ENTRY_INTERVAL 1609
#define IDC_ENTRY_OK 1610
#define IDC_ENTRY_CANCEL 1611

// Stick settings dialog: each control's id + pair (0 X/Y, 1 Z/Rz, 2 Rx/Ry)
#define IDD_STICKS 303
#define IDC_STICK_MODE 1700
#define IDC_STICK_DEADZONE 1710
#define IDC_STICK_CURSOR 1720
#define IDC_STICK_WHEEL 1730
#define IDC_STICK_CURVE 1740
#define IDC_STICK_INVERT 1750
#define IDC_STICK_ABSENT 1760
#define IDC_STICK_VIEW 1770
