// Which dialogs a modal call is seen to open, and how CloseAll ends them, on Wine's
// real windows: modeless dialogs stand in for the ones a modal loop would make.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/HCOpenWindows.h"

namespace {

std::vector<HWND>& cancels() {
  static std::vector<HWND> list;
  return list;
}

// Notes every Cancel it gets; a dialog made with `accept` destroys itself on it, any
// other one refuses it and stays.
INT_PTR CALLBACK NoteCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    cancels().push_back(dialog);
    if (GetWindowLongPtrW(dialog, DWLP_USER)) DestroyWindow(dialog);
    return TRUE;
  }
  return FALSE;
}

const bool kAccept = true;

HWND MakeDialog(HWND owner, DWORD style = WS_POPUP | WS_VISIBLE, bool accept = false) {
  struct {
    DLGTEMPLATE head;
    WORD menu, windowClass, title;
  } dialogTemplate = {{style, 0, 0, 10, 10, 80, 40}, 0, 0, 0};
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.head, owner, &NoteCancel, accept);
}

HWND MakePlainWindow(HWND parent, DWORD style) {
  return CreateWindowExW(0, L"STATIC", L"", style, 0, 0, 40, 20, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

class OpenWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    cancels().clear();
    owner = MakePlainWindow(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner);  // and every window it owns
    for (HWND w : extra) DestroyWindow(w);
  }
  HWND owner = nullptr;
  std::vector<HWND> extra;  // windows owned by nobody of the test
};

TEST_F(OpenWindows, TheCallsFirstDialogAndWhatItOwnsAreEndedInnermostFirst) {
  HCOpenWindows windows;
  HWND a, b, hidden, popup, child, second, stranger;
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    popup = MakePlainWindow(owner, WS_POPUP | WS_VISIBLE);  // owned, but not a dialog
    child = MakeDialog(owner, WS_CHILD | WS_VISIBLE);      // a dialog, but not top-level
    a = MakeDialog(owner);                                 // the call's own
    second = MakeDialog(owner);                            // owned like it, made after it
    b = MakeDialog(a);                                     // a prompt over the call's own
    hidden = MakeDialog(b, WS_POPUP);                      // one that has ended
    stranger = MakeDialog(nullptr);
    extra.push_back(stranger);
    for (HWND w : {popup, child, a, second, b, hidden, stranger}) ASSERT_NE(w, nullptr);
    EXPECT_FALSE(windows.Closed());
    windows.CloseAll();
    EXPECT_TRUE(windows.Closed());
  }
  EXPECT_EQ(cancels(), (std::vector<HWND>{b, a}));
  // Both refused Cancel: they were ended all the same.
  EXPECT_FALSE(IsWindowVisible(b));
  EXPECT_FALSE(IsWindowVisible(a));
  for (HWND w : {popup, child, second, stranger}) EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(OpenWindows, ADialogDestroyedLeavesTheListInOrder) {
  HCOpenWindows windows;
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
  HWND a = MakeDialog(owner, WS_POPUP | WS_VISIBLE, kAccept);
  HWND b = MakeDialog(a, WS_POPUP | WS_VISIBLE, kAccept);
  HWND c = MakeDialog(a, WS_POPUP | WS_VISIBLE, kAccept);
  HWND d = MakeDialog(a, WS_POPUP | WS_VISIBLE, kAccept);
  DestroyWindow(c);
  windows.CloseAll();
  EXPECT_EQ(cancels(), (std::vector<HWND>{d, b, a}));
  for (HWND w : {a, b, d}) EXPECT_FALSE(IsWindow(w));
}

TEST_F(OpenWindows, EachCallStartsAfreshAndNothingIsCaughtBetweenCalls) {
  HCOpenWindows windows;
  HWND first, between, next;
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    first = MakeDialog(owner);
  }
  between = MakeDialog(owner);
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    EXPECT_EQ(windows.BringToFront(), 0);  // nothing of this call shows yet
    next = MakeDialog(owner);  // this call's own, though `first` is still open
    windows.CloseAll();
  }
  EXPECT_EQ(cancels(), (std::vector<HWND>{next}));
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_TRUE(IsWindowVisible(between));
}

TEST_F(OpenWindows, NestedCallsCatchTheirOwnAndAMenuCatchesNoDialog) {
  HWND other = MakePlainWindow(nullptr, WS_POPUP | WS_VISIBLE);
  extra.push_back(other);
  HCOpenWindows windows;
  HCOpenWindows::Scope outer(windows, HCOpenWindows::DIALOGS, owner);
  HWND a = MakeDialog(owner);
  HWND duringMenu;
  {
    HCOpenWindows::Scope menu(windows, HCOpenWindows::MENU, other);
    duringMenu = MakeDialog(other);
  }
  HWND inner;
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, other);
    inner = MakeDialog(other);
    windows.CloseAll();
  }
  EXPECT_EQ(cancels(), (std::vector<HWND>{inner, a}));
  EXPECT_TRUE(IsWindowVisible(duringMenu));
}

// A call holds so many dialogs; those made over them are left alone.
TEST_F(OpenWindows, DialogsPastTheLimitAreLeftAlone) {
  const int kHeld = 16;
  HCOpenWindows windows;
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
  std::vector<HWND> made;
  HWND over = owner;
  for (int i = 0; i < kHeld + 2; ++i) {
    over = MakeDialog(over);
    ASSERT_NE(over, nullptr);
    made.push_back(over);
  }
  windows.CloseAll();
  std::vector<HWND> expected(made.rend() - kHeld, made.rend());
  EXPECT_EQ(cancels(), expected);
  EXPECT_TRUE(IsWindowVisible(made[kHeld]));
  EXPECT_TRUE(IsWindowVisible(made[kHeld + 1]));
}

// The platform gives a dialog the top-level window above the owner it was told.
TEST_F(OpenWindows, ADialogForAChildWindowIsTheCalls) {
  HWND inside = MakePlainWindow(owner, WS_CHILD | WS_VISIBLE);
  HCOpenWindows windows;
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, inside);
  HWND a = MakeDialog(inside);
  ASSERT_NE(a, nullptr);
  windows.CloseAll();
  EXPECT_EQ(cancels(), (std::vector<HWND>{a}));
}

TEST_F(OpenWindows, BringToFrontRaisesTheInnermostDialogShowing) {
  HCOpenWindows windows;
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
  EXPECT_EQ(windows.BringToFront(), 0);
  HWND a = MakeDialog(owner);
  HWND b = MakeDialog(a);
  SetForegroundWindow(owner);
  EXPECT_NE(windows.BringToFront(), 0);
  EXPECT_EQ(GetForegroundWindow(), b);
  ShowWindow(b, SW_HIDE);
  SetForegroundWindow(owner);
  EXPECT_NE(windows.BringToFront(), 0);
  EXPECT_EQ(GetForegroundWindow(), a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(windows.BringToFront(), 0);
}

}  // namespace
