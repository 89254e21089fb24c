// Popup menus from the tests' own menu template, and foreground and focus across
// threads, on Wine's real window manager.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/Foreground.h"
#include "base/HCMenuPopup.h"
#include "base/TrackMenu.h"
#include "support/PlatformHooks.h"
#include "support/TestResources.h"

namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

HWND MakeTopWindow() {
  return CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 80, 40, nullptr, nullptr, Instance(),
                         nullptr);
}

// Shown without taking the foreground from whoever has it.
HWND MakeInactiveWindow() {
  // Created hidden and shown in a second step, because creating it with WS_VISIBLE would activate
  // it and take the foreground from the window the test wants in front.
  HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 60, 80, 40, nullptr, nullptr, Instance(), nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  return w;
}

TEST(MenuPopup, LoadTakesTheSubmenu) {
  HCMenuPopup popup;
  ASSERT_EQ(popup.Load(Instance(), MAKEINTRESOURCEW(IDM_TEST_MENU), 0), 1);
  ASSERT_NE(popup.menu.Get(), nullptr);
  // The submenu belongs to the loaded menu and is destroyed with it, so subMenu is valid only as
  // long as menu holds that same handle.
  EXPECT_EQ(popup.subMenu, GetSubMenu(popup.menu.Get(), 0));
  EXPECT_EQ(GetMenuItemID(popup.subMenu, 0), UINT(IDM_TEST_FIRST));
  // A second load replaces the first menu and destroys it.
  HMENU first = popup.menu.Get();
  ASSERT_EQ(popup.Load(Instance(), MAKEINTRESOURCEW(IDM_TEST_MENU), 0), 1);
  EXPECT_NE(popup.menu.Get(), first);
  EXPECT_FALSE(IsMenu(first));
}

TEST(MenuPopup, ShowOfAMissingMenuGivesZeroAndKeepsTheMenuLoadedBefore) {
  HWND owner = MakeTopWindow();
  HCMenuPopup popup;
  ASSERT_EQ(popup.Load(Instance(), MAKEINTRESOURCEW(IDM_TEST_MENU), 0), 1);
  HMENU menu = popup.menu.Get(), sub = popup.subMenu;
  // No menu has this identifier, so the load fails before anything is replaced; the handles saved
  // above must still be the ones held.
  EXPECT_EQ(popup.Show(Instance(), MAKEINTRESOURCEW(IDD_MISSING), 0, TPM_RETURNCMD, owner, nullptr), 0);
  EXPECT_EQ(popup.menu.Get(), menu);
  EXPECT_EQ(popup.subMenu, sub);
  EXPECT_TRUE(IsMenu(menu));
  DestroyWindow(owner);
}

TEST(MenuPopup, ShowOfAPositionBeyondTheLastSubmenuLoadsNothing) {
  HWND owner = MakeTopWindow();
  HCMenuPopup popup;
  // Positions count from 0 and the template's last submenu is at 0, so 1 finds none. That counts
  // as a failed load, and the object stays empty.
  EXPECT_EQ(popup.Show(Instance(), MAKEINTRESOURCEW(IDM_TEST_MENU), 1, TPM_RETURNCMD, owner, nullptr), 0);
  EXPECT_EQ(popup.Load(Instance(), MAKEINTRESOURCEW(IDM_TEST_MENU), 1), 0);
  EXPECT_EQ(popup.menu.Get(), nullptr);
  EXPECT_EQ(popup.subMenu, nullptr);
  DestroyWindow(owner);
}

// Keys for the menu's own loop, posted from a timer that fires inside it.
std::vector<WPARAM> menuKeys;
// The menu's modal loop takes messages from the queue of the thread that owns this window, so keys
// posted to the window end up steering the menu.
HWND menuKeyTarget = nullptr;
void CALLBACK PressMenuKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer without a window repeats until it is killed by the id passed in here; killing it first
  // makes the keys go out once.
  KillTimer(nullptr, timer);
  for (WPARAM key : menuKeys) {
    PostMessageW(menuKeyTarget, WM_KEYDOWN, key, 1);
    PostMessageW(menuKeyTarget, WM_KEYUP, key, 0xC0000001);
  }
}

TEST(MenuPopup, ShowGivesTheChosenCommandOrZeroWhenDismissed) {
  HWND owner = MakeTopWindow();
  menuKeyTarget = owner;
  struct Case {
    std::vector<WPARAM> keys;
    BOOL result;
  };
  // With nothing selected at first, one VK_DOWN lands on the first item and a second moves to the
  // next; VK_RETURN then chooses it. VK_ESCAPE closes the menu without a choice.
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, IDM_TEST_FIRST},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, IDM_TEST_SECOND},
      {{VK_ESCAPE}, 0},
  };
  for (const Case& c : cases) {
    menuKeys = c.keys;
    // Must be set before Show, which blocks until the menu closes. The callback runs when a loop
    // on this thread dispatches the timer, and during Show that is the menu's own loop.
    SetTimer(nullptr, 0, 50, &PressMenuKeys);
    HCMenuPopup popup;
    // TPM_RETURNCMD turns the result into the chosen item's identifier, so the BOOL carries more
    // than 0 or 1.
    EXPECT_EQ(popup.Show(Instance(), MAKEINTRESOURCEW(IDM_TEST_MENU), 0, TPM_RETURNCMD | TPM_NONOTIFY, owner, nullptr),
              c.result);
    EXPECT_NE(popup.menu.Get(), nullptr);  // stays loaded until the object goes
  }
  // The owner was brought to the foreground for the menu.
  EXPECT_EQ(GetForegroundWindow(), owner);
  DestroyWindow(owner);
}

TEST(MenuPopup, TrackMenuAtANullMenuGivesZeroAndLeavesTheForeground) {
  HWND front = MakeTopWindow();
  HWND other = MakeTopWindow();
  // Creating the second visible window may have activated it, so the first is put in front
  // explicitly. If a null menu were noticed only after the owner had been brought forward, the
  // last check would find the other window there.
  ASSERT_TRUE(SetForegroundWindow(front));
  EXPECT_EQ(TrackMenuAt(nullptr, TPM_RETURNCMD, POINT{5, 5}, other, nullptr), 0);
  EXPECT_EQ(TrackMenuAtCursor(nullptr, TPM_RETURNCMD, other, nullptr), 0);
  EXPECT_EQ(GetForegroundWindow(), front);
  DestroyWindow(other);
  DestroyWindow(front);
}

// Counts the platform calls ForceForeground and ForceFocus make, and passes them on
// (or refuses the thread attachment when asked to).
struct Calls {
  int setForeground = 0;
  std::vector<BOOL> attaches;  // the attach argument of each AttachThreadInput call
  // The two thread ids of each call, in the same order as attaches.
  std::vector<std::pair<DWORD, DWORD>> threads;
  bool refuseAttach = false;
  // Set by the fixture, so that the free functions below can reach the real calls.
  ImportHook* setForegroundHook = nullptr;
  ImportHook* attachHook = nullptr;
};
// Global because the replacement functions must keep the platform's signatures and have no
// argument to carry state.
Calls calls;

BOOL WINAPI CountSetForeground(HWND w) {
  ++calls.setForeground;
  // Passes on to the real function, so the foreground does change and the tests can check the
  // outcome as well as the count.
  return reinterpret_cast<BOOL(WINAPI*)(HWND)>(calls.setForegroundHook->original())(w);
}
BOOL WINAPI CountAttach(DWORD from, DWORD to, BOOL attach) {
  calls.attaches.push_back(attach);
  calls.threads.push_back({from, to});
  // The call is recorded before it is refused, so a refused attempt still shows up as one TRUE in
  // attaches.
  if (calls.refuseAttach) return FALSE;
  return reinterpret_cast<BOOL(WINAPI*)(DWORD, DWORD, BOOL)>(calls.attachHook->original())(from, to, attach);
}

class Foreground : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test has its own fixture, so the hook pointers left by the previous test point to
    // destroyed members. They must be replaced before any counted call is made.
    calls = Calls();
    calls.setForegroundHook = &setForeground_;
    calls.attachHook = &attach_;
  }
  ImportHook setForeground_{"user32.dll", "SetForegroundWindow", reinterpret_cast<void*>(&CountSetForeground)};
  ImportHook attach_{"user32.dll", "AttachThreadInput", reinterpret_cast<void*>(&CountAttach)};
};

TEST_F(Foreground, NullGivesZeroAndTheForegroundWindowOneWithoutAsking) {
  EXPECT_EQ(ForceForeground(nullptr), 0);
  HWND w = MakeTopWindow();
  ASSERT_TRUE(SetForegroundWindow(w));
  // Starts the count over, so that the test's own SetForegroundWindow above is not taken for one
  // made by ForceForeground.
  calls.setForeground = 0;
  EXPECT_EQ(ForceForeground(w), 1);
  EXPECT_EQ(calls.setForeground, 0);
  EXPECT_TRUE(calls.attaches.empty());
  DestroyWindow(w);
}

TEST_F(Foreground, AWindowOfTheForegroundsOwnThreadIsSetPlainly) {
  HWND front = MakeTopWindow();
  HWND w = MakeTopWindow();
  ASSERT_TRUE(SetForegroundWindow(front));
  calls.setForeground = 0;
  EXPECT_NE(ForceForeground(w), 0);
  EXPECT_EQ(GetForegroundWindow(), w);
  EXPECT_EQ(calls.setForeground, 1);
  EXPECT_TRUE(calls.attaches.empty());
  DestroyWindow(w);
  DestroyWindow(front);
}

// Another thread owns the foreground window, with a message loop of its own.
class ForeignForeground {
 public:
  // Returns only when the other thread's window exists and has asked for the foreground. The
  // thread starts in the body, after every member has been initialised.
  ForeignForeground() {
    thread_ = std::thread([this] {
      window_ = MakeTopWindow();
      SetForegroundWindow(window_);
      threadId_ = GetCurrentThreadId();
      // Must come last: the atomic store makes window_ and threadId_, written before it, visible
      // to the constructor waiting for it.
      ready_ = true;
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
      // A window can be destroyed only by the thread that created it, so this happens here and not
      // in the destructor.
      DestroyWindow(window_);
    });
    while (!ready_) Sleep(1);
  }
  ~ForeignForeground() {
    // WM_QUIT makes GetMessageW return 0 and ends the loop. The thread has a message queue by now,
    // since it created a window, and the join keeps the members alive until it has finished.
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  DWORD threadId() const { return threadId_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> ready_{false};
};

TEST_F(Foreground, AcrossThreadsTheInputIsJoinedForTheCallAndSeparatedAfter) {
  ForeignForeground foreign;
  HWND w = MakeInactiveWindow();
  ASSERT_EQ(GetForegroundWindow(), foreign.window());
  calls.setForeground = 0;
  EXPECT_NE(ForceForeground(w), 0);
  EXPECT_EQ(GetForegroundWindow(), w);
  EXPECT_EQ(calls.setForeground, 1);
  std::vector<BOOL> attachThenDetach = {TRUE, FALSE};
  EXPECT_EQ(calls.attaches, attachThenDetach);
  // The foreground window's thread comes first and the calling thread second. Attaching and
  // detaching must name the same pair in the same order, or the threads would stay joined.
  std::pair<DWORD, DWORD> threads(foreign.threadId(), GetCurrentThreadId());
  for (const auto& t : calls.threads) EXPECT_EQ(t, threads);
  DestroyWindow(w);
}

TEST_F(Foreground, WhenTheThreadsCannotBeJoinedTheWindowIsStillAskedFor) {
  ForeignForeground foreign;
  HWND w = MakeInactiveWindow();
  ASSERT_EQ(GetForegroundWindow(), foreign.window());
  calls.refuseAttach = true;
  calls.setForeground = 0;
  // Without joined input the system may refuse the change, so only the request is checked, not its
  // result.
  ForceForeground(w);
  EXPECT_EQ(calls.setForeground, 1);
  EXPECT_EQ(calls.attaches, std::vector<BOOL>{TRUE});  // nothing to separate
  DestroyWindow(w);
}

TEST_F(Foreground, FocusAcrossThreadsGoesToTheWindowAndGivesThePreviousFocus) {
  HWND w = MakeTopWindow();
  HWND child = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, w, nullptr, Instance(), nullptr);
  // Done before the other thread takes the foreground, so that w is the previous focus ForceFocus
  // has to give back.
  SetFocus(w);
  ForeignForeground foreign;
  EXPECT_EQ(ForceFocus(child), w);
  EXPECT_EQ(GetFocus(), child);
  std::vector<BOOL> attachThenDetach = {TRUE, FALSE};
  EXPECT_EQ(calls.attaches, attachThenDetach);

  // Within one thread there is nothing to join.
  calls.attaches.clear();
  // Makes sure a window of this thread is in front, so ForceFocus has no second thread to attach
  // to.
  SetForegroundWindow(w);
  EXPECT_EQ(ForceFocus(w), child);
  EXPECT_EQ(GetFocus(), w);
  EXPECT_TRUE(calls.attaches.empty());
  DestroyWindow(w);
}

}  // namespace
