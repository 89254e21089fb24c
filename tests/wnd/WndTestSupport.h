// What the window tests under Wine share: a dialog on the tests' own template whose
// steps run inside its modal loop, one posted message each, and a window class whose
// own procedure records what reaches it.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TestResources.h"
#include "wnd/HCButton.h"
#include "wnd/HCComboBox.h"
#include "wnd/HCDialog.h"
#include "wnd/HCEditNumber.h"
#include "wnd/HCStatic.h"

namespace wndtest {

const UINT WM_RUN_STEP = WM_APP + 1;
const UINT WM_UNHANDLED = WM_USER + 5;  // no table has a row for it
const INT_PTR kTimedOut = 0x7E57;  // the guard ended a dialog its test left open

inline HINSTANCE TestInstance() { return GetModuleHandleW(nullptr); }

// While it lives, ends every dialog of this thread still open after `ms`, from a timer
// of the thread that the modal loop runs itself: a dialog whose own handlers never run
// (no WM_INITDIALOG, no steps, no End) still ends, and its test fails instead of hanging.
class ModalGuard {
 public:
  explicit ModalGuard(UINT ms = 8000) : timer_(SetTimer(nullptr, 0, ms, &Fire)) {}
  ~ModalGuard() { KillTimer(nullptr, timer_); }
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;

 private:
  static BOOL CALLBACK EndIfDialog(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0) EndDialog(window, kTimedOut);
    return TRUE;
  }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &EndIfDialog, 0);
  }
  UINT_PTR timer_;
};

// A command a row of TestDialog's table took: which row, and the id and code it got.
struct Taken {
  std::string row;
  UINT id;
  UINT code;
  bool operator==(const Taken& o) const { return row == o.row && id == o.id && code == o.code; }
};
inline void PrintTo(const Taken& t, std::ostream* out) { *out << t.row << "(" << t.id << ", " << t.code << ")"; }

class TestDialog : public HCWndChain<TestDialog, HCDialog> {
 public:
  static const MsgEntry messageTable[];

  int TemplateId() override { return templateId; }
  void OnInitDialog() override {
    ++inits;
    edit.Attach(GetDlgItem(hwnd, IDC_TEST_EDIT));
    number.Attach(GetDlgItem(hwnd, IDC_TEST_NUMBER));
    label.Attach(GetDlgItem(hwnd, IDC_TEST_STATIC));
    combo.Attach(GetDlgItem(hwnd, IDC_TEST_COMBO));
    button.Attach(GetDlgItem(hwnd, IDC_TEST_BUTTON));
    next = 0;
    PostMessageW(hwnd, WM_RUN_STEP, 0, 0);
  }
  int CanClose() override {
    hooks += "C";
    return canClose;
  }
  int OnOK() override {
    hooks += "O";
    return okAnswer;
  }
  int OnCancel() override {
    hooks += "X";
    return cancelAnswer;
  }
  void OnDestroy() override { ++destroys; }
  void OnPaint(HDC) override { ++paints; }
  void OnCreate() override { ++creates; }

  INT_PTR Run() {
    ModalGuard guard;
    return DoModal(TestInstance(), nullptr);
  }
  // Ends the dialog as its own code would.
  void End(INT_PTR result) { EndWindow(hwnd, kind, result); }

  int templateId = IDD_TEST_DIALOG;
  int canClose = 1;
  int okAnswer = 1;
  int cancelAnswer = 1;
  std::string hooks;  // C, O, X for CanClose, OnOK, OnCancel, in call order
  int inits = 0;
  int destroys = 0;
  int paints = 0;
  int creates = 0;
  std::vector<Taken> taken;
  // Each runs on a message of its own, posted once the one before has run, so what
  // a step posts is handled before the next step.
  std::vector<std::function<void()>> steps;

  HCEdit edit;
  HCEditNumber number;
  HCStatic label;
  HCComboBox combo;
  HCButton button;

 private:
  LRESULT OnMsgRunStep(UINT, WPARAM, LPARAM) {
    if (next < steps.size()) {
      HWND self = hwnd;  // a step may end or unbind the dialog
      steps[next++]();
      PostMessageW(self, WM_RUN_STEP, 0, 0);
    }
    return 1;
  }
  // One handler per command row, told apart by the row's name.
  template <int Row>
  LRESULT OnTaken(UINT id, UINT code, HWND) {
    static const char* const names[] = {"selchange", "combo", "edit", "button"};
    taken.push_back({names[Row], id, code});
    return 1;
  }

  size_t next = 0;
};

inline const MsgEntry TestDialog::messageTable[] = {
    MsgRow(WM_RUN_STEP, &TestDialog::OnMsgRunStep),
    CommandRow(IDC_TEST_COMBO, CBN_SELCHANGE, &TestDialog::OnTaken<0>),
    CommandRow(IDC_TEST_COMBO, 0, &TestDialog::OnTaken<1>),
    CommandRow(IDC_TEST_EDIT, 0, &TestDialog::OnTaken<2>),
    CommandRow(IDC_TEST_BUTTON, 0, &TestDialog::OnTaken<3>),
    MsgTableEnd(),
};

// A window class whose own procedure counts what reaches it and answers
// WM_UNHANDLED with kOwnAnswer, so a test sees what was passed on to it.
const LRESULT kOwnAnswer = 0x1234;
struct OwnProcLog {
  int unhandled = 0;
  int paints = 0;
  int creates = 0;
  int destroys = 0;
  int ncdestroys = 0;
  bool refuseCreate = false;  // WM_CREATE answered -1: the window is not made
};
inline OwnProcLog& ownLog() {
  static OwnProcLog log;
  return log;
}
inline LRESULT CALLBACK RecorderProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_UNHANDLED:
      ++ownLog().unhandled;
      return kOwnAnswer;
    case WM_PAINT: {
      ++ownLog().paints;
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_CREATE:
      ++ownLog().creates;
      if (ownLog().refuseCreate) return -1;
      break;
    case WM_DESTROY:
      ++ownLog().destroys;
      break;
    case WM_NCDESTROY:
      ++ownLog().ncdestroys;
      break;
  }
  return DefWindowProcW(w, m, wp, lp);
}
inline HWND MakeRecorderWindow(DWORD style = WS_POPUP) {
  static ATOM cls = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = TestInstance();
    wc.lpszClassName = L"ZvRecorder";
    return RegisterClassW(&wc);
  }();
  if (!cls) return nullptr;
  return CreateWindowExW(0, L"ZvRecorder", L"", style, 0, 0, 60, 40, nullptr, nullptr, TestInstance(), nullptr);
}

// Records its hooks; optionally paints.
class Probe : public HCWnd {
 public:
  void OnAttach() override {
    ++attaches;
    bound = hwnd;
  }
  void OnDetach() override { ++detaches; }
  void OnDetached() override {
    ++detacheds;
    // The window still exists here: what it was left with.
    procAfter = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(bound, GWLP_WNDPROC));
    propAfter = GetPropW(bound, PropName());
  }
  void OnCreate() override { ++creates; }
  void OnDestroy() override { ++destroys; }
  void OnPaint(HDC) override { ++paints; }

  HWND bound = nullptr;
  int attaches = 0, detaches = 0, detacheds = 0, creates = 0, destroys = 0, paints = 0;
  WNDPROC procAfter = nullptr;
  HANDLE propAfter = nullptr;
};

}  // namespace wndtest
