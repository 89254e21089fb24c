#ifdef _WIN32

#include "support/UiFixture.h"

#include "res/ResourceIds.h"

UiHost::UiHost() {
  WCHAR exe[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, n);
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"zorvelix.dll";
  dll = LoadLibraryW(path.c_str());
  owner = CreateWindowExW(0, L"Static", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320, 200, nullptr,
                          nullptr, nullptr, nullptr);
}

UiHost::~UiHost() {
  if (owner) DestroyWindow(owner);
  if (dll) FreeLibrary(dll);
}

void Choose(HWND dialog, int listId, int index) {
  HWND list = GetDlgItem(dialog, listId);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
  // is sent by hand.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

std::wstring ItemText(HWND dialog, int id) {
  WCHAR text[256] = {0};
  GetDlgItemTextW(dialog, id, text, 255);
  return text;
}

void ClickLabel(HWND dialog, int row) {
  HWND label = GetDlgItem(dialog, IDC_ROW_LABEL + row);
  PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

std::wstring ListTexts(HWND list) {
  std::wstring all;
  int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT is given no buffer size, so item texts must stay below 128 characters.
    WCHAR text[128] = {0};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    all += text;
    all += L'|';
  }
  return all;
}

#endif
