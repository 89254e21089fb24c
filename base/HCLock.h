// A recursive lock over a critical section, and a guard that holds it for a scope.
#pragma once
#include <windows.h>

#include "base/ThreadSafety.h"

class CAPABILITY("mutex") HCLock {
 public:
  HCLock();
  ~HCLock();
  HCLock(const HCLock&) = delete;
  HCLock& operator=(const HCLock&) = delete;

  void Enter() ACQUIRE();
  void Leave() RELEASE();

 private:
  CRITICAL_SECTION section;
};

class SCOPED_CAPABILITY HCLockGuard {
 public:
  explicit HCLockGuard(HCLock& held) ACQUIRE(held) : lock(held) { lock.Enter(); }
  ~HCLockGuard() RELEASE() { lock.Leave(); }
  HCLockGuard(const HCLockGuard&) = delete;
  HCLockGuard& operator=(const HCLockGuard&) = delete;

 private:
  HCLock& lock;
};
