// The plug-in unit: owns the live mapping table and the controller for its whole
// life, runs the polling thread between Start and Stop.
#pragma once
#include <windows.h>

#include <atomic>

#include "base/HCHandle.h"
#include "input/HCJoystick.h"
#include "mapping/HCZorvelInfo.h"
#include "plugin/ITarnDll.h"

class HCZorvelUnit : public ITarnDll {
 public:
  explicit HCZorvelUnit(HINSTANCE instance);
  ~HCZorvelUnit() override;
  HCZorvelUnit(const HCZorvelUnit&) = delete;
  HCZorvelUnit& operator=(const HCZorvelUnit&) = delete;

  int GetName(DllText* name) override;
  int GetInfo(DllVersion* version, DllBuffer* path, DllText* maker, DllText* category) override;
  int Start(HWND hostWindow, int32_t value) override;
  int Stop() override;
  int Save() override;
  int GetIcon(DllIcon* icon) override;
  int GetNumber(int32_t* number) override;
  int GetNumberFor(int32_t* number, int32_t value) override;

  // The popup menu and its commands (HCZorvelUnitMenu.cpp), built with the platform's
  // windows and common dialogs: 0 when no command was chosen, else 1.
#ifdef _WIN32
  int ShowMenu(int32_t value, HWND* hostWindow) override;
#endif
  void OpenConfigDialog(HWND owner);
  // The file the user picks in the save or open dialog, with the outcome in a message box.
  void SaveSettingsAs(HWND owner);
  void LoadSettingsFrom(HWND owner);
  // Writes the live table to `path`; 1 or 0.
  int SaveTableTo(const WCHAR* path);

  static DWORD WINAPI ThreadProc(LPVOID unit);
  DWORD PollLoop();

  // The loop's period: the table's pollInterval, kept within what the loop can honour.
  static DWORD ClampedInterval(int32_t pollInterval);
  static const int32_t kMinInterval = 10;
  static const int32_t kMaxInterval = 100;
  static const DWORD kStopWait = 5000;

  HINSTANCE instance;
  std::atomic<HANDLE> thread;  // the running polling thread; null while none belongs to the unit
  DWORD threadId;
  HCZorvelInfo info;
  HCJoystick joystick;

 private:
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
