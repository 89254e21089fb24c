// A recursive lock over a critical section, and a guard that holds it for a scope.
#pragma once
#include <windows.h>

class HCLock {
 public:
  HCLock();
  ~HCLock();
  HCLock(const HCLock&) = delete;
  HCLock& operator=(const HCLock&) = delete;

  void Enter();
  void Leave();

 private:
  CRITICAL_SECTION section;
};

class HCLockGuard {
 public:
  explicit HCLockGuard(HCLock& held) : lock(held) { lock.Enter(); }
  ~HCLockGuard() { lock.Leave(); }
  HCLockGuard(const HCLockGuard&) = delete;
  HCLockGuard& operator=(const HCLockGuard&) = delete;

 private:
  HCLock& lock;
};
