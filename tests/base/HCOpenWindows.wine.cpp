// Which dialogs a modal call is seen to open, and how CloseAll ends them, on Wine's
// real windows: modeless dialogs stand in for the ones a modal loop would make.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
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

// A window whose class name only begins like the dialogs' one; it notes a Cancel too.
LRESULT CALLBACK NoteCancelWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) cancels().push_back(window);
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeLookalike(HWND owner) {
  static const wchar_t* name = L"#32770-alike";
  static ATOM registered = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &NoteCancelWindow;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass);
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, name, L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, owner, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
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
  HWND other = MakePlainWindow(nullptr, WS_POPUP | WS_VISIBLE);
  extra.push_back(other);
  HCOpenWindows windows;
  HWND a, b, hidden, popup, child, second, stranger, foreign, lookalike;
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    popup = MakePlainWindow(owner, WS_POPUP | WS_VISIBLE);  // owned, but not a dialog
    child = MakeDialog(owner, WS_CHILD | WS_VISIBLE);      // a dialog, but not top-level
    foreign = MakeDialog(other);                           // a dialog of another window
    a = MakeDialog(owner);                                 // the call's own
    second = MakeDialog(owner);                            // owned like it, made after it
    b = MakeDialog(a);                                     // a prompt over the call's own
    hidden = MakeDialog(b, WS_POPUP);                      // one that has ended
    lookalike = MakeLookalike(b);                          // over it, but not a dialog
    stranger = MakeDialog(nullptr);
    extra.push_back(stranger);
    for (HWND w : {popup, child, foreign, a, second, b, hidden, lookalike, stranger}) ASSERT_NE(w, nullptr);
    EXPECT_FALSE(windows.Closed());
    windows.CloseAll();
    EXPECT_TRUE(windows.Closed());
  }
  EXPECT_EQ(cancels(), (std::vector<HWND>{b, a}));
  // Both refused Cancel: they were ended all the same.
  EXPECT_FALSE(IsWindowVisible(b));
  EXPECT_FALSE(IsWindowVisible(a));
  for (HWND w : {popup, child, foreign, second, lookalike, stranger}) EXPECT_TRUE(IsWindowVisible(w));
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
  HWND first, between, overFirst, next, last;
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    first = MakeDialog(owner);
  }
  between = MakeDialog(owner);
  {
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    overFirst = MakeDialog(first);  // over a dialog an earlier call left open
    EXPECT_EQ(windows.BringToFront(), 0);  // nothing of this call shows yet
    next = MakeDialog(owner);  // this call's own, though `first` is still open
    windows.CloseAll();
  }
  EXPECT_EQ(cancels(), (std::vector<HWND>{next}));
  for (HWND w : {first, between, overFirst}) EXPECT_TRUE(IsWindowVisible(w));
  cancels().clear();
  {
    // An earlier call's dialog destroyed during this one leaves this call's list as it was.
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    DestroyWindow(next);
    last = MakeDialog(owner);
    windows.CloseAll();
  }
  EXPECT_EQ(cancels(), (std::vector<HWND>{last}));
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

// A call holds so many dialogs; those made over them are left alone. Each is held once,
// though another object's call on this thread sees it too, and one destroyed frees its
// place.
struct LimitCase {
  const char* name;
  bool neighbourCall;    // another object has a call open on this thread
  bool outerDialogGone;  // an outer call's own dialog was destroyed before this call
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class DialogLimit : public OpenWindows, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(DialogLimit, DialogsPastTheLimitAreLeftAlone) {
  const int kHeld = 16;
  HWND other = MakePlainWindow(nullptr, WS_POPUP | WS_VISIBLE);
  extra.push_back(other);
  HCOpenWindows windows, neighbour;
  std::optional<HCOpenWindows::Scope> neighbourCall, outerCall;
  HWND callOwner = owner;
  if (GetParam().neighbourCall) neighbourCall.emplace(neighbour, HCOpenWindows::DIALOGS, other);
  if (GetParam().outerDialogGone) {
    outerCall.emplace(windows, HCOpenWindows::DIALOGS, owner);
    HWND gone = MakeDialog(owner);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    callOwner = other;
  }
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, callOwner);
  std::vector<HWND> made;
  HWND over = callOwner;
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

INSTANTIATE_TEST_SUITE_P(Cases, DialogLimit,
                         ::testing::Values(LimitCase{"Alone", false, false}, LimitCase{"NeighbourCall", true, false},
                                           LimitCase{"OuterDialogGone", false, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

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

// Runs `work` on a thread of its own, answering what it sends to this thread's windows
// meanwhile.
template <class Work>
void OnAnotherThread(Work work) {
  struct Call {
    static DWORD WINAPI Run(void* work) {
      (*static_cast<Work*>(work))();
      return 0;
    }
  };
  HANDLE thread = CreateThread(nullptr, 0, &Call::Run, &work, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  CloseHandle(thread);
}

// A dialog another thread makes, even for the call's owner, is that thread's calls'.
TEST_F(OpenWindows, ADialogOfAnotherThreadIsNotTheCalls) {
  HCOpenWindows windows, elsewhere;
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
  HWND callOwner = owner;
  OnAnotherThread([&] {
    HCOpenWindows::Scope theirs(elsewhere, HCOpenWindows::DIALOGS, nullptr);
    HWND made = MakeDialog(callOwner, WS_POPUP);
    EXPECT_NE(made, nullptr);
    DestroyWindow(made);
  });
  HWND a = MakeDialog(owner);  // still the call's first
  windows.CloseAll();
  EXPECT_EQ(cancels(), (std::vector<HWND>{a}));
}

// A modal dialog that answers Cancel with a result of its own keeps it.
TEST_F(OpenWindows, ADialogThatEndsOnCancelKeepsItsOwnResult) {
  const UINT kCloseAll = WM_APP + 7;
  const INT_PTR kOwnAnswer = IDNO, kTimedOut = 0x7E57;
  struct Dialog {
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetTimer(dialog, 1, 8000, nullptr);  // a dialog left open ends all the same
        PostMessageW(dialog, kCloseAll, 0, 0);
        return TRUE;
      }
      if (message == kCloseAll) {
        reinterpret_cast<HCOpenWindows*>(GetWindowLongPtrW(dialog, DWLP_USER))->CloseAll();
        return TRUE;
      }
      if (message == WM_TIMER) EndDialog(dialog, kTimedOut);
      if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, kOwnAnswer);
        return TRUE;
      }
      return FALSE;
    }
  };
  struct {
    DLGTEMPLATE head;
    WORD menu, windowClass, title;
  } dialogTemplate = {{WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 80, 40}, 0, 0, 0};
  HCOpenWindows windows;
  HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
  EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.head, owner, &Dialog::Proc,
                                    reinterpret_cast<LPARAM>(&windows)),
            kOwnAnswer);
}

// The popup menu's owner, noting each WM_CANCELMODE it gets.
int& cancelModes() {
  static int count = 0;
  return count;
}

LRESULT CALLBACK NoteCancelMode(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CANCELMODE) ++cancelModes();
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeMenuOwner() {
  static const wchar_t* name = L"zvMenuOwner";
  static ATOM registered = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &NoteCancelMode;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass);
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, name, L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Another thread cannot end this thread's menu itself: it asks the menu's owner, which
// ends its menu on WM_CANCELMODE. Once the menu's call is back, there is nothing to end.
TEST_F(OpenWindows, AnotherThreadEndsTheMenuThroughItsOwner) {
  HWND menuOwner = MakeMenuOwner();
  ASSERT_NE(menuOwner, nullptr);
  extra.push_back(menuOwner);
  struct Case {
    const char* name;
    bool menuOpen;  // the menu's call is still open when CloseAll comes
    int cancelModes;
  };
  for (const Case& c : {Case{"menu open", true, 1}, Case{"menu's call back", false, 0}}) {
    SCOPED_TRACE(c.name);
    cancelModes() = 0;
    HCOpenWindows windows;
    HCOpenWindows::Scope call(windows, HCOpenWindows::DIALOGS, owner);
    std::optional<HCOpenWindows::Scope> menu;
    menu.emplace(windows, HCOpenWindows::MENU, menuOwner);
    if (!c.menuOpen) menu.reset();
    OnAnotherThread([&] { windows.CloseAll(); });
    EXPECT_EQ(cancelModes(), c.cancelModes);
  }
}

}  // namespace
