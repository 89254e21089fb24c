// The plug-in unit: owns the live mapping table and the controller for its whole
// life, runs the polling thread between Start and Stop.
#pragma once
#include <windows.h>

#include <atomic>

#include "base/HCHandle.h"
#ifdef _WIN32
#include "base/HCOpenWindows.h"
#endif
#include "input/HCJoystick.h"
#include "mapping/HCZorvelInfo.h"
#include "plugin/ITarnDll.h"
#ifdef _WIN32
#include "plugin/SettingsCommands.h"
#endif

// Final, with a destructor outside the table: the interface's last place is Destroy.
class HCZorvelUnit final : public ITarnDll {
 public:
  explicit HCZorvelUnit(HINSTANCE instance);
  ~HCZorvelUnit();
  HCZorvelUnit(const HCZorvelUnit&) = delete;
  HCZorvelUnit& operator=(const HCZorvelUnit&) = delete;

  // ReleaseTarnDll, and a host's own delete through the table (flags kDestroyFree; 0
  // ends the unit and leaves its memory to the caller): ends the unit, or, called
  // while a menu or dialog of the unit is open (from a message its loop dispatched,
  // say), stops it now, ends what is open as cancelled and leaves the end to the
  // outermost ShowMenu as it returns. A unit released already does nothing more.
  void* ZV_THISCALL Destroy(uint32_t flags) override;
  void Release(uint32_t flags);

  int GetName(DllText* name) override;
  int GetInfo(DllVersion* version, DllBuffer* path, DllText* maker, DllText* category) override;
  int Start(HWND hostWindow, int32_t value) override;
  int Stop() override;
  int Save() override;
  int GetIcon(DllIcon* icon) override;
  int GetNumber(int32_t* number) override;
  int GetNumberFor(int32_t* number, int32_t value) override;

  // The popup menu and its commands (HCZorvelUnitMenu.cpp), built with the platform's
  // windows and common dialogs: 0 when no command was chosen, else 1. Only one at a
  // time: while a menu or dialog of the unit is open it answers 0 at once and brings
  // the open dialog to the front. kShowMenuConfig runs コンフィグ with no menu shown.
#ifdef _WIN32
  int ShowMenu(int32_t value, HWND* hostWindow) override;
#endif
  void OpenConfigDialog(HWND owner);
  // The file the user picks in the save or open dialog, with the outcome in a message box.
  void SaveSettingsAs(HWND owner);
  void LoadSettingsFrom(HWND owner);
#ifdef _WIN32
  // The save or open dialog, and the result box, each counted among what is open.
  FileChoice ChooseSettingsFile(int isOpen, WCHAR* name, HWND owner);
  void ShowOutcome(int result, HWND owner, const WCHAR* verb);
#endif
  // Writes the live table to `path`; 1 or 0.
  int SaveTableTo(const WCHAR* path);

  // Posts the controller's state (kStateMessageName; wParam 1 in use or 0 waiting, lParam
  // the joystick id or -1) to the window given to Start, when it changed or `always`.
  // Nothing goes out once Stop has begun.
  void ReportController(bool always);
  static const WCHAR kStateMessageName[];

  static DWORD WINAPI ThreadProc(LPVOID unit);
  DWORD PollLoop();

  // The loop's period: the table's pollInterval, kept within what the loop can honour.
  static DWORD ClampedInterval(int32_t pollInterval);
  static const DWORD kStopWait = 5000;

  HINSTANCE instance;
  std::atomic<HANDLE> thread;  // the running polling thread; null while none belongs to the unit
  DWORD threadId;
  HCZorvelInfo info;
  // The settings file was there at the last Start but could not be read; a load that
  // succeeds (Start or the menu's) clears it. Host's thread only.
  bool unreadSettings = false;
  HCJoystick joystick;
#ifdef _WIN32
  HCOpenWindows openWindows;  // what the menu and its commands have open
#endif
  UINT stateMessage;
  HCLock reportLock;  // held over a report's check and post, and by Stop as it ends them
  HWND reportWindow GUARDED_BY(reportLock);  // null while nothing is to be posted
  int reportedUse GUARDED_BY(reportLock);
  int32_t reportedId GUARDED_BY(reportLock);

 private:
  // ShowMenu calls under way, and a release that waits for them: the last one out
  // ends the unit, and frees it unless the release said not to. A release counts
  // itself for the time of its own work.
  static const uint32_t kReleased = 0x80000000u;
  static const uint32_t kKeepMemory = 0x40000000u;  // the release asked for no free
  static const uint32_t kUseCount = kKeepMemory - 1;
  std::atomic<uint32_t> uses{0};
  // A ShowMenu in: 0 while another use is under way.
  bool EnterUse();
  void LeaveUse();
  // The polling threads ended, and what the engine holds down let go on this thread.
  void StopForRelease();
  // No report is posted from now on, until the next Start.
  void EndReports();
#ifdef _WIN32
  // A release while the menu's loops are on the stack (HCZorvelUnitMenu.cpp).
  void ReleaseFromMenu();
#endif

  // Who sends the releases once a stopped run's loop is out: the caller of Stop, unless
  // Stop gave up waiting for it; one exchange on each side settles it.
  enum RunEnding { RUN_POLLING, RUN_LOOP_DONE, RUN_ABANDONED };

  // A polling thread with the event that stops it, kept until the thread has ended.
  // Written by the host's thread before the thread runs and after it has ended; the
  // loop reads its own run only.
  struct PollRun {
    HCHandle thread;
    HCHandle stop;
    DWORD threadId = 0;
    std::atomic<int> ending{RUN_POLLING};
    void Reset() {
      thread.Close();
      stop.Close();
      threadId = 0;
    }
  };
  // The running thread and stopped ones still finishing a pass that outlasted Stop's wait.
  static const int kRunMax = 5;

  // Takes the current run out of the unit and tells its thread to stop; null when none.
  PollRun* TakeRun();
  // Waits up to `wait` ms for a taken run's thread; 1 when its releases are the
  // caller's to send, 0 when its loop sends them itself on its way out.
  int EndRun(PollRun& run, DWORD wait);
  // Forgets the stopped runs whose thread has ended; with `wait`, waits for each first.
  void ReapRuns(bool wait);

  std::atomic<PollRun*> current;  // the running thread's run, read by its loop as it starts
  PollRun runs[kRunMax];
};
