// What one owner (a plug-in unit) has open on the host's thread: its popup menu, and
// every dialog its modal calls make — its own dialogs, the common file dialogs, message
// boxes and the prompts those open over themselves — innermost last. A release made
// from inside one of their loops ends them all as if cancelled, and each modal call,
// once back, asks Closed() before it goes on with the owner's state.
//
// The dialogs are caught as the platform creates them (a CBT hook of the calling
// thread, kept while any call is open): a call's first top-level dialog owned by the
// window the call was given, and every top-level dialog owned by one caught before.
#pragma once
#include <windows.h>

#include <atomic>

#include "base/HCLock.h"

class HCOpenWindows {
 public:
  enum Kind { MENU, DIALOGS };

  HCOpenWindows() = default;
  HCOpenWindows(const HCOpenWindows&) = delete;
  HCOpenWindows& operator=(const HCOpenWindows&) = delete;

  // One modal call, on the thread that makes it, for the life of the object.
  class Scope {
   public:
    Scope(HCOpenWindows& windows, Kind kind, HWND owner);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class HCOpenWindows;
    HCOpenWindows& windows;
    Kind kind;
    HWND owner;
    // Set once, under the list's lock, on the call's own thread; read back as it ends.
    Scope* outer;
    bool outerCaught;  // whether the call this one is inside had caught its dialog
  };

  // From now on Closed() answers true. Ends the dialogs caught, innermost first, as
  // cancelled, then the open popup menu.
  void CloseAll();
  bool Closed() const { return closed.load(); }
  // The innermost dialog still showing to the front; 0 when none shows.
  BOOL BringToFront();

 private:
  // The hook's view of a window being created or destroyed on this thread.
  void OnCreated(HWND window, HWND owner);
  void OnDestroyed(HWND window);
  bool Holds(HWND window) const REQUIRES(lock);
  // Into and out of the list the hook looks through.
  void Register();
  void Unregister();
  static LRESULT CALLBACK CatchDialogs(int code, WPARAM wParam, LPARAM lParam);

  static const int kMaxDialogs = 16;
  // Every call on its own thread, CloseAll and BringToFront from any thread.
  mutable HCLock lock;
  Scope* innermost GUARDED_BY(lock) = nullptr;
  bool innermostCaught GUARDED_BY(lock) = false;  // the innermost call's own dialog has been created
  DWORD threadId GUARDED_BY(lock) = 0;  // the thread the calls run on, while one is open
  HHOOK hook GUARDED_BY(lock) = nullptr;
  HWND dialogs[kMaxDialogs] GUARDED_BY(lock) = {};
  int dialogCount GUARDED_BY(lock) = 0;
  HWND menuOwner GUARDED_BY(lock) = nullptr;
  bool menuOpen GUARDED_BY(lock) = false;
  std::atomic<bool> closed{false};
  // Every HCOpenWindows with a call open, on any thread; the hook looks through them.
  static HCLock registry;
  static HCOpenWindows* activeList GUARDED_BY(registry);
  HCOpenWindows* nextActive GUARDED_BY(registry) = nullptr;
};
