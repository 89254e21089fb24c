// Ids of the window tests' own templates (TestResources.rc, linked into the Wine test program).
#pragma once

#define IDD_TEST_DIALOG 9001
#define IDD_MISSING 9099
#define IDC_TEST_EDIT 1001
#define IDC_TEST_NUMBER 1002
#define IDC_TEST_STATIC 1003
#define IDC_TEST_COMBO 1004
#define IDC_TEST_BUTTON 1005
#define IDC_TEST_PLAIN 1006

#define IDM_TEST_MENU 9100
#define IDM_TEST_FIRST 9101
#define IDM_TEST_SECOND 9102
