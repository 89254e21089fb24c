// The thread that looks for controllers, so that no pass of the polling thread waits
// for an enumeration (tens of milliseconds with ordinary drivers, far longer with
// faulty ones). A pass that finds a look due hands it an order under the engine lock;
// the thread enumerates and opens with what the order holds alone, and hands the ready
// connection back for the polling thread to swap in before its next pass. It also wakes
// once a second, and when a device of the HID interface class arrives (WM_DEVICECHANGE
// to a message-only window of its own) it wakes the polling thread, whose pass then
// orders the look that arrival calls for.
//
// Lifetime. Shared by the owner and the thread, freed by whichever lets go last; the
// thread never touches the owner. End waits for a search under way a bounded time and
// otherwise leaves it to end on its own (the library is pinned so that its code stays).
#pragma once
#include <windows.h>

#include <atomic>

#include "base/HCHandle.h"
#include "base/HCLock.h"
#include "input/HCDXInput.h"

class HCDeviceSearch {
 public:
  // A running search thread, or null when one could not be made. `changeEvent` (the
  // polling thread's) is set, through a handle of its own, when a device arrives.
  static HCDeviceSearch* Start(HINSTANCE module, HANDLE changeEvent);
  // Polling thread: the look to do next, in place of one not yet begun.
  void Order(HCDXInput::LookOrder& order);
  // Polling thread: a connection a look built and its kind; 0 when none is ready.
  int TakeBuilt(HCDXInput::PendingConnection& built, int* kind);
  bool BuiltReady() const { return ready.load(); }
  // Polling thread: a device arrived since the last call.
  bool TakeArrival() { return arrived.exchange(false); }
  // Window procedure: a device arrived.
  void NoteArrival();
  // Ends the owner's share: the thread is told to stop and waited for, up to `wait` ms
  // while it is in a search. 1 when it ended; 0 when it is left to end on its own.
  int End(DWORD wait);

  HCDeviceSearch(const HCDeviceSearch&) = delete;
  HCDeviceSearch& operator=(const HCDeviceSearch&) = delete;

 private:
  explicit HCDeviceSearch(HINSTANCE module) : module(module) {}
  ~HCDeviceSearch() = default;
  static DWORD WINAPI ThreadProc(LPVOID search);
  void Run();
  // Waits for an order, the second's end or the stop, dispatching the window's
  // messages meanwhile; 0 once stopped.
  int WaitForWork();
  void LookOnce();
  void LetGo();

  std::atomic<int> shares{2};  // the owner's and the thread's
  std::atomic<bool> arrived{false};
  std::atomic<bool> ready{false};
  HCLock lock;  // never held while waiting for anything else
  HCDXInput::LookOrder order GUARDED_BY(lock);
  HCDXInput::PendingConnection built GUARDED_BY(lock);
  int builtKind GUARDED_BY(lock) = 0;
  bool stopped GUARDED_BY(lock) = false;
  bool building GUARDED_BY(lock) = false;  // between taking an order and handing back what it built
  HINSTANCE module;
  HCHandle changeEvent;  // its own handle to the polling thread's event
  HCHandle wake;
  HCHandle stop;
  HCHandle thread;
};

// How often the search thread wakes without being asked.
const DWORD kSearchWakeMs = 1000;
