// Modal dialogs on the tests' own template, driven from inside their modal loops.
#include "wnd/WndTestSupport.h"

#include <algorithm>

namespace {

using namespace wndtest;

TEST(ModalDialog, RefusalsOpenNothing) {
  ModalGuard guard;  // a refusal that opens the dialog after all ends, and fails
  HCDialog bare;  // no template
  EXPECT_EQ(bare.DoModal(TestInstance(), nullptr), 2);
  EXPECT_EQ(bare.kind, WK_UNBOUND);

  TestDialog noInstance;
  EXPECT_EQ(noInstance.DoModal(nullptr, nullptr), 2);
  EXPECT_EQ(noInstance.kind, WK_UNBOUND);
  EXPECT_EQ(noInstance.inits, 0);

  // A running dialog is bound: asking it to run again opens nothing.
  TestDialog running;
  INT_PTR inner = -5;
  running.steps = {[&] {
    inner = running.DoModal(TestInstance(), nullptr);
    EXPECT_EQ(running.kind, WK_MODAL);
    running.End(IDOK);
  }};
  EXPECT_EQ(running.Run(), IDOK);
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(running.inits, 1);
}

TEST(ModalDialog, MissingTemplateGivesThePlatformsAnswerAndTheObjectRunsLater) {
  TestDialog dialog;
  dialog.templateId = IDD_MISSING;
  EXPECT_EQ(dialog.Run(), -1);
  EXPECT_EQ(dialog.hwnd, nullptr);
  dialog.templateId = IDD_TEST_DIALOG;
  dialog.steps = {[&] { dialog.End(7); }};
  EXPECT_EQ(dialog.Run(), 7);
}

// The font the dialog manager hands a dialog of this thread, as a hook sees it sent.
HGDIOBJ& dialogFont() {
  static HGDIOBJ font = nullptr;
  return font;
}
LRESULT CALLBACK NoteDialogFont(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  WCHAR name[8] = {};
  if (code == HC_ACTION && sent->message == WM_SETFONT && GetClassNameW(sent->hwnd, name, 8) &&
      lstrcmpW(name, L"#32770") == 0)
    dialogFont() = reinterpret_cast<HGDIOBJ>(sent->wParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ModalDialog, ADialogThatCannotBeBoundEndsAtOnce) {
  // No object to bind: without ending itself the dialog would stay open for ever.
  ModalGuard guard(3000);
  EXPECT_EQ(DialogBoxParamW(TestInstance(), MAKEINTRESOURCEW(IDD_TEST_DIALOG), nullptr, &HCDialog::InitDlgProc, 0),
            -1);
}

// Its later messages are left to the dialog manager, which frees what it made for it.
// (A test of its own: under the hook a fault in the dialog's procedure goes unseen.)
TEST(ModalDialog, ADialogThatCannotBeBoundIsFreedByTheDialogManager) {
  ModalGuard guard(3000);
  dialogFont() = nullptr;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &NoteDialogFont, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(DialogBoxParamW(TestInstance(), MAKEINTRESOURCEW(IDD_TEST_DIALOG), nullptr, &HCDialog::InitDlgProc, 0),
            -1);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(dialogFont(), nullptr);
  EXPECT_EQ(GetObjectType(dialogFont()), 0u);
}

// A dialog that keeps the framework's hooks ends on OK and on Cancel.
class PlainDialog : public HCDialog {
 public:
  int TemplateId() override { return IDD_TEST_DIALOG; }
  void OnInitDialog() override { PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }
  UINT command = IDOK;
};

TEST(ModalDialog, TheFrameworksHooksLetOkAndCancelEndTheDialog) {
  ModalGuard guard(3000);
  for (UINT command : {IDOK, IDCANCEL}) {
    PlainDialog dialog;
    dialog.command = command;
    EXPECT_EQ(dialog.DoModal(TestInstance(), nullptr), static_cast<INT_PTR>(command));
  }
}

TEST(ModalDialog, BoundWhileRunningAndUnboundAfterwardsSoItRunsAgain) {
  TestDialog dialog;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    HWND seen = nullptr;
    dialog.steps = {[&] {
      seen = dialog.hwnd;
      EXPECT_EQ(dialog.kind, WK_MODAL);
      EXPECT_EQ(dialog.prevProc, nullptr);
      EXPECT_EQ(GetPropW(dialog.hwnd, HCWnd::PropName()), &dialog);
      EXPECT_EQ(reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog.hwnd, DWLP_DLGPROC)), &HCDialog::SharedDlgProc);
      EXPECT_EQ(GetParent(dialog.edit.hwnd), dialog.hwnd);
      EXPECT_EQ(dialog.edit.kind, WK_SUBCLASSED);
      dialog.End(IDOK);
    }};
    EXPECT_EQ(dialog.Run(), IDOK);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(dialog.hwnd, nullptr);
    EXPECT_EQ(dialog.kind, WK_UNBOUND);
    EXPECT_EQ(dialog.inits, run);
    EXPECT_EQ(dialog.destroys, run);
    // Every control unbound itself on its own last message.
    for (HCWnd* control : {static_cast<HCWnd*>(&dialog.edit), static_cast<HCWnd*>(&dialog.number),
                           static_cast<HCWnd*>(&dialog.label), static_cast<HCWnd*>(&dialog.combo),
                           static_cast<HCWnd*>(&dialog.button)}) {
      EXPECT_EQ(control->hwnd, nullptr);
      EXPECT_EQ(control->kind, WK_UNBOUND);
    }
  }
}

TEST(ModalDialog, UnhandledMessagesAreLeftToTheDialogManager) {
  TestDialog dialog;
  dialog.steps = {[&] {
    EXPECT_EQ(dialog.WindowProc(dialog.hwnd, WM_UNHANDLED, 0, 0), 0);
    // The framework's own rows answer TRUE for a dialog.
    EXPECT_EQ(dialog.WindowProc(dialog.hwnd, WM_CREATE, 0, 0), 1);
    EXPECT_EQ(dialog.creates, 1);  // through the OnCreate hook
    // A subclassed control's answer is its own procedure's.
    EXPECT_EQ(dialog.edit.WindowProc(dialog.edit.hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
    SetWindowTextW(dialog.edit.hwnd, L"12345");
    EXPECT_EQ(dialog.edit.WindowProc(dialog.edit.hwnd, WM_GETTEXTLENGTH, 0, 0), 5);
    InvalidateRect(dialog.hwnd, nullptr, TRUE);
    UpdateWindow(dialog.hwnd);
    EXPECT_GE(dialog.paints, 1);  // the dialog itself paints through OnPaint
    dialog.End(IDOK);
  }};
  EXPECT_EQ(dialog.Run(), IDOK);
}

// WM_COMMAND rows: code 0 takes every notification of its id, a row with a code only
// that one, and the scan goes on past rows that do not match.
TEST(ModalDialog, CommandRowsMatchByIdAndCode) {
  TestDialog dialog;
  HWND combo = nullptr;
  dialog.steps = {
      [&] {
        combo = dialog.combo.hwnd;
        auto command = [&](UINT id, UINT code, HWND from) {
          SendMessageW(dialog.hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
        };
        command(IDC_TEST_COMBO, CBN_SELCHANGE, combo);
        command(IDC_TEST_COMBO, CBN_DROPDOWN, combo);
        command(IDC_TEST_COMBO, CBN_SETFOCUS, combo);
        command(IDC_TEST_BUTTON, 1, nullptr);  // as an accelerator sends it
        command(IDC_TEST_BUTTON, 0, nullptr);  // as a menu sends it
        // Real notifications: a click on the button, and a text change of the edit.
        SendMessageW(dialog.button.hwnd, BM_CLICK, 0, 0);
        SetWindowTextW(dialog.edit.hwnd, L"x");
      },
      [&] { dialog.End(IDOK); },
  };
  EXPECT_EQ(dialog.Run(), IDOK);
  std::vector<Taken> expected = {
      {"selchange", IDC_TEST_COMBO, CBN_SELCHANGE},
      {"combo", IDC_TEST_COMBO, CBN_DROPDOWN},
      {"combo", IDC_TEST_COMBO, CBN_SETFOCUS},
      {"button", IDC_TEST_BUTTON, 1},
      {"button", IDC_TEST_BUTTON, 0},
      {"button", IDC_TEST_BUTTON, BN_CLICKED},
  };
  // The edit tells its parent of focus and text changes (EN_SETFOCUS, EN_UPDATE,
  // EN_CHANGE; when and in which order is the control's own): all to its code-0 row.
  std::vector<Taken> others;
  std::vector<UINT> editCodes;
  for (const Taken& t : dialog.taken) {
    if (t.row == "edit")
      editCodes.push_back(t.code);
    else
      others.push_back(t);
  }
  EXPECT_EQ(others, expected);
  EXPECT_NE(std::find(editCodes.begin(), editCodes.end(), UINT(EN_CHANGE)), editCodes.end());
}

// OK and Cancel through the hooks: the command is always reported as processed, and
// the dialog ends only when CanClose and then OnOK or OnCancel agree.
TEST(ModalDialog, OkAndCancelGoThroughTheHooks) {
  enum How { kOkButton, kEnter, kCancelButton, kEscape, kClose };
  struct Case {
    const char* name;
    How how;
    int canClose, okAnswer, cancelAnswer;
    INT_PTR result;  // 99: stayed open
    const char* hooks;
  };
  const Case cases[] = {
      {"ok", kOkButton, 1, 1, 1, IDOK, "CO"},
      {"enter", kEnter, 1, 1, 1, IDOK, "CO"},
      {"ok refused", kOkButton, 1, 0, 1, 99, "CO"},
      {"ok not closable", kOkButton, 0, 1, 1, 99, "C"},
      {"cancel", kCancelButton, 1, 1, 1, IDCANCEL, "CX"},
      {"escape", kEscape, 1, 1, 1, IDCANCEL, "CX"},
      {"close box", kClose, 1, 1, 1, IDCANCEL, "CX"},
      {"escape refused", kEscape, 1, 1, 0, 99, "CX"},
      {"close not closable", kClose, 0, 1, 1, 99, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    dialog.canClose = c.canClose;
    dialog.okAnswer = c.okAnswer;
    dialog.cancelAnswer = c.cancelAnswer;
    dialog.steps = {
        [&] {
          HWND focus = dialog.edit.hwnd;
          SetFocus(focus);
          switch (c.how) {
            case kOkButton:
              SendMessageW(GetDlgItem(dialog.hwnd, IDOK), BM_CLICK, 0, 0);
              break;
            case kCancelButton:
              SendMessageW(GetDlgItem(dialog.hwnd, IDCANCEL), BM_CLICK, 0, 0);
              break;
            case kEnter:  // the modal loop turns these keys into commands
              PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
              break;
            case kEscape:
              PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
              break;
            case kClose:
              SendMessageW(dialog.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
              break;
          }
        },
        [&] { dialog.End(99); },
    };
    EXPECT_EQ(dialog.Run(), c.result);
    EXPECT_EQ(dialog.hooks, c.hooks);
  }
  // The OK row answers TRUE whether or not the dialog ends.
  TestDialog dialog;
  dialog.okAnswer = 0;
  LRESULT answer = -1;
  dialog.steps = {[&] {
    answer = dialog.WindowProc(dialog.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    dialog.End(5);
  }};
  EXPECT_EQ(dialog.Run(), 5);
  EXPECT_EQ(answer, 1);
}

// The last message is left to the dialog manager, which frees what it made for the
// dialog: the font of its template among them.
TEST(ModalDialog, TheDialogManagerFreesTheDialogsFont) {
  TestDialog dialog;
  HGDIOBJ font = nullptr;
  dialog.steps = {[&] {
    font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog.hwnd, WM_GETFONT, 0, 0));
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    dialog.End(IDOK);
  }};
  EXPECT_EQ(dialog.Run(), IDOK);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(ModalDialog, DestroyingTheObjectWhileItRunsCancels) {
  TestDialog dialog;
  HGDIOBJ font = nullptr;
  dialog.steps = {[&] {
    font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog.hwnd, WM_GETFONT, 0, 0));
    dialog.Destroy();
  }};
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_EQ(dialog.kind, WK_UNBOUND);
  EXPECT_EQ(dialog.destroys, 0);  // unbound before the window went
  // The messages after it, the last among them, were left to the dialog manager.
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), 0u);
}

// A handler that throws: the message counts as not processed, so the dialog manager
// answers it.
class ThrowingDialog : public TestDialog {
 public:
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_GETFONT && throwing) throw 42;
    return TestDialog::WindowProc(window, message, wParam, lParam);
  }
  bool throwing = false;
};

TEST(ModalDialog, AHandlerThatThrowsLeavesTheMessageToTheDialogManager) {
  ThrowingDialog dialog;
  dialog.steps = {[&] {
    LRESULT font = SendMessageW(dialog.hwnd, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    dialog.throwing = true;
    EXPECT_EQ(SendMessageW(dialog.hwnd, WM_GETFONT, 0, 0), font);
    dialog.throwing = false;
    dialog.End(IDOK);
  }};
  EXPECT_EQ(dialog.Run(), IDOK);
}

}  // namespace
