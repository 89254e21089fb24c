// Synthetic keyboard and mouse input and cursor jumps. Each event is one step: one
// SendInput call of its records, or one jump of the cursor.
//
// While an HCOutputGuard holds the engine lock, a step is only noted; the steps go
// out in the order they were noted once the lock is let go. SendInput (and
// SetCursorPos) can wait for a low-level hook on another thread, possibly the very
// host thread that is waiting for the lock, so nothing is sent while it is held.
// Outside a guard (a dispatch handler or the sender driven on its own) a step goes out at once.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/HCLock.h"

class HCInputSender {
 public:
  HCInputSender();
  HCInputSender(const HCInputSender&) = delete;
  HCInputSender& operator=(const HCInputSender&) = delete;

  // One mouse record; `data` is taken as a signed 16-bit value (a wheel delta).
  UINT SendMouse(DWORD flags, LONG dx, LONG dy, DWORD data);
  // Two mouse records with no movement, in this order.
  UINT SendMousePair(DWORD first, DWORD second);
  // The vertical and the horizontal wheel by these deltas, in one call; either may be 0
  // and is then left out.
  UINT SendWheels(LONG vertical, LONG horizontal);
  // One key record with the key's scan code, flagged extended for the keyboard's extended part.
  UINT SendKey(DWORD flags, WORD vk);
  // Key up then key down in one call: a key held by the mapping stays down.
  UINT SendKeyRepeat(WORD vk);
  // The cursor to a point, to the primary screen's centre, or to the centre of the
  // window under it; a centre is measured as the jump goes out, after the steps before it.
  int JumpTo(int32_t x, int32_t y);
  int JumpToScreenCentre();
  int JumpToWindowCentre();

  // Under the engine lock: how many more steps can be noted. A pass notes at most
  // one step per entry, a release as many.
  int Room() const { return kMaxSteps - pendingCount; }

  enum StepKind { STEP_INPUT, STEP_JUMP, STEP_SCREEN_CENTRE, STEP_WINDOW_CENTRE, STEP_COUNT };
  struct Step {
    int32_t kind;
    int32_t count;  // records of a STEP_INPUT
    int32_t x, y;   // the point of a STEP_JUMP
    INPUT records[2];
  };
  typedef UINT (HCInputSender::*StepHandler)(const Step& step);
  static const int kMaxSteps = 128;

 private:
  friend class HCOutputGuard;

  UINT Put(const Step& step);
  // Sends what is noted, oldest first, unless another thread is sending already: that
  // one then sends these too once it is done with its own, so no thread waits for another.
  void SendPending(HCLock& lock);

  UINT PerformInput(const Step& step);
  UINT PerformJump(const Step& step);
  UINT PerformScreenCentre(const Step& step);
  UINT PerformWindowCentre(const Step& step);
  static const StepHandler kStepRows[STEP_COUNT];

  // All under the engine lock: the sender's owner declares it guarded by that lock, so
  // the compiler sees every use of the owner's sender, these included, made under it.
  int depth;    // guards the lock's holder has open
  int sending;  // a thread is sending steps it took from `pending`
  int pendingCount;
  Step pending[kMaxSteps];
};

// Holds the engine lock for a scope; what the sender notes meanwhile goes out after
// the outermost guard has let go of the lock. The sender comes by its address, as it
// is taken before the lock is held.
class SCOPED_CAPABILITY HCOutputGuard {
 public:
  HCOutputGuard(HCLock& held, HCInputSender* output) ACQUIRE(held);
  ~HCOutputGuard() RELEASE();
  HCOutputGuard(const HCOutputGuard&) = delete;
  HCOutputGuard& operator=(const HCOutputGuard&) = delete;

 private:
  HCLock& lock;
  HCInputSender& sender;
};
