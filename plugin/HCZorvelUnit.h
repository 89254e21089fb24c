// The plug-in unit: owns the live mapping table and the controller for its whole
// life, runs the polling thread between Start and Stop.
#pragma once
#include <windows.h>

#include <atomic>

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
  // A polling thread with the event that stops it.
  struct PollRun {
    HANDLE thread;
    HANDLE stop;
    DWORD threadId;
  };
  static const int kEndingMax = 4;

  // Keeps a stopped thread that has not ended yet, so nothing frees what it still uses.
  void KeepEnding(const PollRun& run);
  // Closes the kept threads that have ended; with `wait`, waits for every one first.
  void ReapEnding(bool wait);
  static void CloseRun(const PollRun& run);

  HANDLE stopEvent;  // the running thread's stop event, for Stop to signal
  // The stop event handed to the thread Start creates. Stop never writes it, so a thread
  // that starts late still finds its own; Start and the thread use it under the engine lock.
  HANDLE startingStop;
  PollRun ending[kEndingMax];
};
