// What the dialog tests share: zorvelix.dll loaded for its templates, an owner window
// standing for the host's, and helpers that act on controls as their users do.
#pragma once
#include <windows.h>

#include <string>

class UiHost {
 public:
  UiHost();
  ~UiHost();
  UiHost(const UiHost&) = delete;
  UiHost& operator=(const UiHost&) = delete;

  HINSTANCE dll = nullptr;
  HWND owner = nullptr;
};

// Selects item `index` of a list and reports it as the list does for a user's choice.
void Choose(HWND dialog, int listId, int index);
std::wstring ItemText(HWND dialog, int id);
// A click on the label of row `row` (of the configuration or the extended dialog), as a
// user's: posted, for the dialog's own loop to deliver.
void ClickLabel(HWND dialog, int row);
// A list's item texts, each followed by '|'.
std::wstring ListTexts(HWND list);
