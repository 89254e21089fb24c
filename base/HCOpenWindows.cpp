#include "base/HCOpenWindows.h"

#include "base/Foreground.h"

HCLock HCOpenWindows::registry;
HCOpenWindows* HCOpenWindows::activeList = nullptr;

namespace {

bool IsDialogClass(HWND window) {
  WCHAR name[8] = {0};
  return GetClassNameW(window, name, 8) == 6 && lstrcmpW(name, L"#32770") == 0;
}

// Cancel as the dialog's own button would; one that refuses it (the input editor, a
// box without a Cancel button) is ended outright. A dialog that has ended is hidden.
void EndAsCancelled(HWND dialog) {
  if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  if (IsWindow(dialog) && IsWindowVisible(dialog)) EndDialog(dialog, IDCANCEL);
}

}  // namespace

HCOpenWindows::Scope::Scope(HCOpenWindows& windows, Kind kind, HWND owner)
    : windows(windows), kind(kind), owner(owner), outer(nullptr), outerCaught(false) {
  bool first;
  {
    HCLockGuard hold(windows.lock);
    outer = windows.innermost;
    outerCaught = windows.innermostCaught;
    windows.innermost = this;
    windows.innermostCaught = false;
    first = !outer;
    if (first) windows.threadId = GetCurrentThreadId();
    if (kind == MENU) {
      windows.menuOwner = owner;
      windows.menuOpen = true;
    }
  }
  if (!first) return;
  windows.Register();
  HHOOK hook = SetWindowsHookExW(WH_CBT, &HCOpenWindows::CatchDialogs, nullptr, GetCurrentThreadId());
  HCLockGuard hold(windows.lock);
  windows.hook = hook;
}

HCOpenWindows::Scope::~Scope() {
  HHOOK hook = nullptr;
  {
    HCLockGuard hold(windows.lock);
    windows.innermost = outer;
    windows.innermostCaught = outerCaught;
    if (kind == MENU) {
      windows.menuOwner = nullptr;
      windows.menuOpen = false;
    }
    if (outer) return;
    hook = windows.hook;
    windows.hook = nullptr;
    windows.threadId = 0;
    windows.dialogCount = 0;
  }
  if (hook) UnhookWindowsHookEx(hook);
  windows.Unregister();
}

bool HCOpenWindows::Holds(HWND window) const {
  for (int i = 0; i < dialogCount; ++i)
    if (dialogs[i] == window) return true;
  return false;
}

void HCOpenWindows::OnCreated(HWND window, HWND owner) {
  HCLockGuard hold(lock);
  if (!innermost || threadId != GetCurrentThreadId() || Holds(window) || dialogCount == kMaxDialogs) return;
  // The platform gives a dialog the top-level window above the owner it was told.
  HWND callOwner = innermost->owner;
  bool own = innermost->kind == DIALOGS && !innermostCaught &&
             (owner == callOwner || (owner && callOwner && owner == GetAncestor(callOwner, GA_ROOT)));
  if (!own && !(owner && Holds(owner))) return;
  if (own) innermostCaught = true;
  dialogs[dialogCount++] = window;
}

void HCOpenWindows::OnDestroyed(HWND window) {
  HCLockGuard hold(lock);
  for (int i = 0; i < dialogCount; ++i) {
    if (dialogs[i] != window) continue;
    for (int j = i + 1; j < dialogCount; ++j) dialogs[j - 1] = dialogs[j];
    --dialogCount;
    return;
  }
}

void HCOpenWindows::CloseAll() {
  closed.store(true);
  HWND open[kMaxDialogs];
  int count;
  bool menu;
  HWND owner;
  DWORD thread;
  {
    HCLockGuard hold(lock);
    count = dialogCount;
    for (int i = 0; i < count; ++i) open[i] = dialogs[i];
    menu = menuOpen;
    owner = menuOwner;
    thread = threadId;
  }
  // Not under the lock: the dialogs answer on their own thread, which may want it.
  for (int i = count - 1; i >= 0; --i) EndAsCancelled(open[i]);
  if (!menu) return;
  // EndMenu ends the calling thread's menu; another thread asks the menu's owner.
  if (thread == GetCurrentThreadId())
    EndMenu();
  else if (owner)
    SendMessageW(owner, WM_CANCELMODE, 0, 0);
}

BOOL HCOpenWindows::BringToFront() {
  HWND front = nullptr;
  {
    HCLockGuard hold(lock);
    for (int i = dialogCount - 1; i >= 0 && !front; --i)
      if (IsWindowVisible(dialogs[i])) front = dialogs[i];
  }
  return front ? ForceForeground(front) : 0;
}

void HCOpenWindows::Register() {
  HCLockGuard hold(registry);
  nextActive = activeList;
  activeList = this;
}

void HCOpenWindows::Unregister() {
  HCLockGuard hold(registry);
  for (HCOpenWindows** at = &activeList; *at; at = &(*at)->nextActive) {
    if (*at != this) continue;
    *at = nextActive;
    nextActive = nullptr;
    return;
  }
}

// Runs on the thread of the calls, for every window made or destroyed there.
LRESULT CALLBACK HCOpenWindows::CatchDialogs(int code, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* created = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    if (!(created->style & WS_CHILD) && IsDialogClass(window)) {
      HCLockGuard hold(registry);
      for (HCOpenWindows* open = activeList; open; open = open->nextActive) open->OnCreated(window, created->hwndParent);
    }
  } else if (code == HCBT_DESTROYWND) {
    HCLockGuard hold(registry);
    for (HCOpenWindows* open = activeList; open; open = open->nextActive) open->OnDestroyed(window);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
