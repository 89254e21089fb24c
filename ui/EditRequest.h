// The request to open the input editor, from the controller or a row label to the
// configuration dialog.
#pragma once
#include <windows.h>

// wParam: the input index, 0 to 19; lParam: 0.
const UINT HCM_EDITENTRY = 0xA300;

// Posts the request to the dialog's window: never sent, so the polling thread never
// waits for the dialog; a window that is gone makes it fail harmlessly.
BOOL PostEditRequest(HWND dialog, int index);
