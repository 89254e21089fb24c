/*
 * Asks the window for its text length, reserves that much, then fetches the text by message.
 */
#include "base/ReadWindowText.h"

int ReadWindowText(HIString& string, HWND window) {
  if (!window) return 0;
  LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  if (length < 1) {
    string.Clear();
    return 1;
  }
  WCHAR* storage = string.Reserve(static_cast<int>(length));
  if (!storage) return 0;
  // Leaves an empty text if WM_GETTEXT writes nothing.
  storage[0] = 0;
  SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(storage));
  return 1;
}
