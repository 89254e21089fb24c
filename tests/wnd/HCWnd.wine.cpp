// Binding windows to objects by subclassing, on Wine's real window manager.
#include "wnd/WndTestSupport.h"

#include "base/LibraryObjects.h"

namespace {

using namespace wndtest;

class Subclassing : public ::testing::Test {
 protected:
  void SetUp() override { ownLog() = OwnProcLog(); }
};

TEST_F(Subclassing, UnhandledMessagesReachTheWindowsOwnProcedure) {
  HWND w = MakeRecorderWindow();
  ASSERT_NE(w, nullptr);
  Probe probe;
  ASSERT_EQ(probe.Attach(w), 1);
  EXPECT_EQ(probe.hwnd, w);
  EXPECT_EQ(probe.kind, WK_SUBCLASSED);
  EXPECT_EQ(probe.prevProc, &RecorderProc);
  EXPECT_EQ(probe.attaches, 1);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)), &HCWnd::SharedWndProc);
  EXPECT_EQ(GetPropW(w, HCWnd::PropName()), &probe);

  EXPECT_EQ(SendMessageW(w, WM_UNHANDLED, 0, 0), kOwnAnswer);
  EXPECT_EQ(ownLog().unhandled, 1);
  // The window's own text handling still works under the object.
  SetWindowTextW(w, L"入力");
  WCHAR text[8] = {};
  GetWindowTextW(w, text, 8);
  EXPECT_STREQ(text, L"入力");
}

TEST_F(Subclassing, PropertyIsNamedByTheAtom) {
  ASSERT_NE(wndPropAtom, 0);
  EXPECT_EQ(GlobalFindAtomW(L"WNDPROP"), wndPropAtom);
  EXPECT_EQ(HCWnd::PropName(), MAKEINTATOM(wndPropAtom));
  HWND w = MakeRecorderWindow();
  Probe probe;
  ASSERT_EQ(probe.Attach(w), 1);
  EXPECT_EQ(GetPropW(w, L"WNDPROP"), &probe);  // the atom's own name finds it too
  DestroyWindow(w);
}

TEST_F(Subclassing, WithoutTheAtomTheTextNamesTheProperty) {
  ATOM saved = wndPropAtom;
  wndPropAtom = 0;
  EXPECT_STREQ(HCWnd::PropName(), L"WNDPROP");
  HWND w = MakeRecorderWindow();
  {
    Probe probe;
    ASSERT_EQ(probe.Attach(w), 1);
    EXPECT_EQ(GetPropW(w, L"WNDPROP"), &probe);
    EXPECT_EQ(SendMessageW(w, WM_UNHANDLED, 0, 0), kOwnAnswer);
  }
  wndPropAtom = saved;
}

TEST_F(Subclassing, PaintOfASubclassedWindowIsItsOwn) {
  HWND w = MakeRecorderWindow(WS_POPUP | WS_VISIBLE);
  Probe probe;
  ASSERT_EQ(probe.Attach(w), 1);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_GE(ownLog().paints, 1);
  EXPECT_EQ(probe.paints, 0);
  DestroyWindow(w);
}

// Binds `binding` to the next window made on this thread, before its first message.
Probe* binding = nullptr;
LRESULT CALLBACK BindOnCreate(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && binding) {
    binding->Attach(reinterpret_cast<HWND>(wParam));
    binding = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A window bound before WM_CREATE: the object hears of it, and the window's own
// procedure answers it, so one that refuses to be made is not made.
TEST_F(Subclassing, AWindowBoundBeforeItsCreationAnswersWMCreateItself) {
  HHOOK hook = SetWindowsHookExW(WH_CBT, &BindOnCreate, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "made");
    ownLog() = OwnProcLog();
    ownLog().refuseCreate = refuse;
    Probe probe;
    binding = &probe;
    HWND w = MakeRecorderWindow();
    binding = nullptr;
    EXPECT_EQ(probe.attaches, 1);
    EXPECT_EQ(probe.creates, 1);
    EXPECT_EQ(ownLog().creates, 1);
    EXPECT_EQ(w != nullptr, !refuse);
    EXPECT_EQ(probe.hwnd, w);
    if (w) DestroyWindow(w);
  }
  UnhookWindowsHookEx(hook);
}

TEST_F(Subclassing, SetPosPlacesTheBoundWindow) {
  HWND w = MakeRecorderWindow();
  Probe probe;
  ASSERT_EQ(probe.Attach(w), 1);
  EXPECT_TRUE(probe.SetPos(nullptr, 5, 6, 30, 20, SWP_NOZORDER | SWP_NOACTIVATE));
  RECT placed = {};
  GetWindowRect(w, &placed);
  EXPECT_EQ(placed.left, 5);
  EXPECT_EQ(placed.top, 6);
  EXPECT_EQ(placed.right - placed.left, 30);
  EXPECT_EQ(placed.bottom - placed.top, 20);
  DestroyWindow(w);
}

TEST_F(Subclassing, AttachNullGivesZero) {
  Probe probe;
  EXPECT_EQ(probe.Attach(nullptr), 0);
  EXPECT_EQ(probe.hwnd, nullptr);
  EXPECT_EQ(probe.kind, WK_UNBOUND);
  EXPECT_EQ(probe.attaches, 0);
}

TEST_F(Subclassing, AttachOnABoundObjectDestroysTheOldWindow) {
  HWND first = MakeRecorderWindow();
  HWND second = MakeRecorderWindow();
  Probe probe;
  ASSERT_EQ(probe.Attach(first), 1);
  ASSERT_EQ(probe.Attach(second), 1);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(probe.hwnd, second);
  EXPECT_EQ(probe.attaches, 2);
  // Destroy calls no hooks and restores the procedure first, so the old window's
  // last messages went to its own procedure.
  EXPECT_EQ(probe.detacheds, 0);
  EXPECT_EQ(ownLog().ncdestroys, 1);

  // A null window after that still destroys what was bound.
  EXPECT_EQ(probe.Attach(nullptr), 0);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(probe.hwnd, nullptr);
  EXPECT_EQ(probe.kind, WK_UNBOUND);
}

TEST_F(Subclassing, AWindowBoundToAnotherObjectIsRefused) {
  HWND w = MakeRecorderWindow();
  Probe first, second;
  ASSERT_EQ(first.Attach(w), 1);
  EXPECT_EQ(second.Attach(w), 0);
  EXPECT_EQ(second.hwnd, nullptr);
  EXPECT_EQ(GetPropW(w, HCWnd::PropName()), &first);
  // Had the second bound itself, its previous procedure would be the shared one.
  EXPECT_EQ(SendMessageW(w, WM_UNHANDLED, 0, 0), kOwnAnswer);
  DestroyWindow(w);
}

TEST_F(Subclassing, AWindowThatCannotBeSubclassedLeavesNothingBehind) {
  // The desktop belongs to another process: its procedure cannot be replaced. A window
  // already destroyed takes no property at all.
  HWND gone = MakeRecorderWindow();
  DestroyWindow(gone);
  for (HWND w : {GetDesktopWindow(), gone}) {
    Probe probe;
    EXPECT_EQ(probe.Attach(w), 0);
    EXPECT_EQ(probe.hwnd, nullptr);
    EXPECT_EQ(probe.kind, WK_UNBOUND);
    EXPECT_EQ(GetPropW(w, HCWnd::PropName()), nullptr);
    EXPECT_EQ(probe.attaches, 0);
  }
}

TEST_F(Subclassing, NcDestroyRestoresTheProcedureAndUnbinds) {
  HWND w = MakeRecorderWindow();
  Probe probe;
  ASSERT_EQ(probe.Attach(w), 1);
  DestroyWindow(w);
  EXPECT_EQ(probe.destroys, 1);
  EXPECT_EQ(probe.detaches, 1);
  EXPECT_EQ(probe.detacheds, 1);
  EXPECT_EQ(probe.procAfter, &RecorderProc);
  EXPECT_EQ(probe.propAfter, nullptr);
  EXPECT_EQ(probe.hwnd, nullptr);
  EXPECT_EQ(probe.prevProc, nullptr);
  EXPECT_EQ(probe.kind, WK_UNBOUND);
  // The window's own procedure still sees WM_DESTROY and its last message, to free
  // what it holds.
  EXPECT_EQ(ownLog().destroys, 1);
  EXPECT_EQ(ownLog().ncdestroys, 1);

  // Unbound, the object binds again.
  HWND again = MakeRecorderWindow();
  ASSERT_EQ(probe.Attach(again), 1);
  DestroyWindow(again);
}

TEST_F(Subclassing, DetachLeavesTheWindowWithItsOwnProcedure) {
  HWND w = MakeRecorderWindow();
  Probe probe;
  ASSERT_EQ(probe.Attach(w), 1);
  EXPECT_EQ(probe.Detach(), 1);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)), &RecorderProc);
  EXPECT_EQ(GetPropW(w, HCWnd::PropName()), nullptr);
  EXPECT_EQ(probe.detaches, 1);
  EXPECT_EQ(probe.Detach(), 0);
  EXPECT_EQ(probe.detaches, 1);
  DestroyWindow(w);
  EXPECT_EQ(probe.detacheds, 0);
}

TEST_F(Subclassing, DestroyingABoundObjectDestroysItsWindow) {
  HWND w = MakeRecorderWindow();
  {
    Probe probe;
    ASSERT_EQ(probe.Attach(w), 1);
  }
  EXPECT_FALSE(IsWindow(w));
  HWND gone = MakeRecorderWindow();
  {
    Probe probe;
    ASSERT_EQ(probe.Attach(gone), 1);
    DestroyWindow(gone);
  }  // its window is gone already: nothing to do
  EXPECT_EQ(ownLog().ncdestroys, 2);
}

TEST_F(Subclassing, AMessageForAWindowWithoutObjectGoesToTheDefaultProcedure) {
  HWND w = MakeRecorderWindow();
  // The shared procedure installed by hand, with no object bound.
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HCWnd::SharedWndProc));
  EXPECT_EQ(SendMessageW(w, WM_UNHANDLED, 0, 0), 0);
  EXPECT_EQ(ownLog().unhandled, 0);
  SetWindowTextW(w, L"abc");  // DefWindowProcW keeps the text
  EXPECT_EQ(GetWindowTextLengthW(w), 3);
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecorderProc));
  DestroyWindow(w);
}

// A handler that throws: the exception stops in the shared procedure.
class Thrower : public HCWnd {
 public:
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_UNHANDLED) throw 42;
    return HCWnd::WindowProc(window, message, wParam, lParam);
  }
};

TEST_F(Subclassing, AnExceptionNeverReachesThePlatform) {
  HWND w = MakeRecorderWindow();
  Thrower thrower;
  ASSERT_EQ(thrower.Attach(w), 1);
  EXPECT_EQ(SendMessageW(w, WM_UNHANDLED, 0, 0), 0);
  DestroyWindow(w);
  EXPECT_EQ(thrower.hwnd, nullptr);
}

}  // namespace
