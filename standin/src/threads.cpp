// Threads, events, waitable timers and waits of the native stand-in. Threads are
// real std::threads; every kernel object's state sits behind one lock and one
// condition variable, so a wait on any mix of objects is a predicate over them.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "standin/control.h"
#include "state.h"

namespace {

// Deadlines and due times use the steady clock, so a change of the system's wall-clock time
// neither shortens nor stretches a wait.
typedef std::chrono::steady_clock Clock;

enum Kind { KIND_THREAD, KIND_EVENT, KIND_TIMER };

// One struct serves all three kinds, so a wait can test `signalled` without caring what it waits
// on. The fields are read and written under the kernel's lock once the object has a handle.
struct Object {
  Kind kind;
  bool signalled = false;
  bool manualReset = true;  // threads stay signalled once ended
  // Threads
  DWORD suspendCount = 0;
  DWORD exitCode = STILL_ACTIVE;
  // Timers
  bool armed = false;
  // Meaningful only while `armed` is true, and always on the real clock, even when the performance
  // counter is held.
  Clock::time_point due;
  LONG periodMs = 0;
  long long heldDue = 0;  // the held performance counter's value at the due time
};

struct Kernel {
  std::mutex lock;
  std::condition_variable changed;
  std::map<HANDLE, std::shared_ptr<Object>> handles;
  uintptr_t nextHandle = 0x40000000;
  bool failCreateThread = false;
  bool failCreateEvent = false;
  int eventsBeforeFailure = 0;  // CreateEventW calls until the one that fails; 0 for none
  int threadsBeforeFailure = 0;  // CreateThread calls until the one that fails; 0 for none
  bool refuseHighResolution = false;
  bool threadWaitsEndAtOnce = false;
  int liveThreads = 0;
  int threadsCreated = 0;
  int highResolutionTimers = 0;
  int timerPeriods = 0;  // timeBeginPeriod calls not yet ended
  std::map<UINT, int> timerPeriodsAt;  // the same, by the period asked for
  // Records of waits, timer settings and signalled events, while recording.
  bool recording = false;
  std::vector<standin::WaitRecord> waits;
  std::vector<standin::TimerRecord> timerSettings;
  std::vector<HANDLE> eventsSet;
  // The held performance counter, or -1 while it follows the real clock.
  long long heldCounter = -1;
  long long counterReads = 0;  // QueryPerformanceCounter calls since Reset()
};

Kernel& kernel() {
  static Kernel k;
  return k;
}

// Atomic because ids are also drawn in GetCurrentThreadId, which takes no lock and is called both
// with and without the kernel's lock held.
std::atomic<DWORD> nextThreadId{100};
thread_local DWORD currentThreadId = 0;

// The caller holds the lock. Values go up by 4 and are not reused on closing, so a stale handle
// fails the lookup instead of naming a newer object.
HANDLE AddObject(Kernel& k, std::shared_ptr<Object> object) {
  HANDLE h = reinterpret_cast<HANDLE>(k.nextHandle);
  k.nextHandle += 4;
  k.handles[h] = std::move(object);
  return h;
}

std::shared_ptr<Object> Find(Kernel& k, HANDLE h) {
  auto it = k.handles.find(h);
  return it == k.handles.end() ? nullptr : it->second;
}

// The object behind a handle of the given kind; null, with ERROR_INVALID_HANDLE, for any other.
std::shared_ptr<Object> FindKind(Kernel& k, HANDLE h, Kind kind) {
  std::shared_ptr<Object> o = Find(k, h);
  if (o && o->kind == kind) return o;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Brings a timer's state up to the present: signalled once its due time has passed.
void Advance(Object& o, Clock::time_point now) {
  if (o.kind != KIND_TIMER || !o.armed || now < o.due) return;
  o.signalled = true;
  // A periodic timer that missed several periods is signalled once and moved past the present: due
  // at 10 ms with a period of 5 and seen at 22, it steps through 15 and 20 to 25. A one-shot timer
  // is disarmed instead, or it would be signalled again after a wait had consumed it.
  if (o.periodMs > 0) {
    while (o.due <= now) o.due += std::chrono::milliseconds(o.periodMs);
  } else {
    o.armed = false;
  }
}

// The earliest due time among armed timers, for a wait that must wake up for it.
bool NextDue(const std::shared_ptr<Object>* objects, DWORD count, Clock::time_point* due) {
  // `*due` is written only when an armed timer is found; until then `any` keeps the comparison
  // from reading it.
  bool any = false;
  for (DWORD i = 0; i < count; ++i) {
    const Object& o = *objects[i];
    if (o.kind == KIND_TIMER && o.armed && (!any || o.due < *due)) {
      *due = o.due;
      any = true;
    }
  }
  return any;
}

// An auto-reset object releases one wait: the waiter that sees it signalled clears it before
// giving up the lock. Manual-reset objects and threads stay signalled for everyone.
void Consume(Object& o) {
  if (!o.manualReset) o.signalled = false;
}

// A wait's end moves a held performance counter on by what it waited: to a timer's due
// time when the timer ended it, by the timeout when that ran out.
DWORD EndWait(Kernel& k, DWORD result, const std::shared_ptr<Object>* objects, DWORD count, DWORD milliseconds) {
  if (k.heldCounter < 0) return result;
  // The held counter is in nanoseconds, matching QueryPerformanceFrequency, so a 5 ms timeout adds
  // 5,000,000.
  if (result == WAIT_TIMEOUT) k.heldCounter += static_cast<long long>(milliseconds) * 1000000;
  DWORD index = result - WAIT_OBJECT_0;
  // Taking the larger value keeps the counter from running backwards when it was already moved
  // beyond the timer's due time.
  if (result != WAIT_TIMEOUT && index < count && objects[index]->kind == KIND_TIMER)
    k.heldCounter = std::max(k.heldCounter, objects[index]->heldDue);
  return result;
}

// Expects `g` to hold the kernel's lock and returns with it held. The lock is released only inside
// the condition variable's waits, which is when other threads can signal an object.
DWORD WaitFor(Kernel& k, std::unique_lock<std::mutex>& g, DWORD count, const HANDLE* handles, bool waitAll,
              DWORD milliseconds) {
  const DWORD kMaxObjects = 64;
  if (count == 0 || count > kMaxObjects || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Handles are resolved once, before waiting, so one closed during the wait does not disturb it.
  // A single unknown handle fails the whole call before anything is consumed.
  std::shared_ptr<Object> objects[kMaxObjects];
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = Find(k, handles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  const bool forever = milliseconds == INFINITE;
  bool threadsOnly = true;
  for (DWORD i = 0; i < count; ++i) threadsOnly = threadsOnly && objects[i]->kind == KIND_THREAD;
  // The shortcut applies only if every object is a thread; one event or timer among them keeps the
  // full timeout. A thread that has already ended still gives WAIT_OBJECT_0, because the objects
  // are tested before the time limit. INFINITE waits are not shortened, since `forever` comes from
  // the caller's value.
  const DWORD timeout = threadsOnly && k.threadWaitsEndAtOnce ? 0 : milliseconds;
  // Fixed once before the loop, so wake-ups for unrelated changes do not extend the timeout.
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeout);
  for (;;) {
    Clock::time_point now = Clock::now();
    for (DWORD i = 0; i < count; ++i) Advance(*objects[i], now);
    if (waitAll) {
      bool all = true;
      // Nothing is consumed until all objects are signalled in the same pass, so a wait for all
      // does not take an auto-reset event while still lacking another object.
      for (DWORD i = 0; i < count; ++i) all = all && objects[i]->signalled;
      if (all) {
        for (DWORD i = 0; i < count; ++i) Consume(*objects[i]);
        return EndWait(k, WAIT_OBJECT_0, objects, count, milliseconds);
      }
    } else {
      // The lowest index wins when several are signalled, and only that object is consumed; the
      // others stay signalled for a later wait.
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->signalled) {
          Consume(*objects[i]);
          return EndWait(k, WAIT_OBJECT_0 + i, objects, count, milliseconds);
        }
      }
    }
    // Coming after the tests, this lets a zero timeout poll the objects once, and an object found
    // signalled at the deadline beats the timeout.
    if (!forever && now >= limit) return EndWait(k, WAIT_TIMEOUT, objects, count, milliseconds);
    Clock::time_point wake = forever ? Clock::time_point::max() : limit;
    Clock::time_point due;
    // No thread fires the timers, so the waiter itself must wake for them: with a 100 ms timeout
    // and a timer due in 30 ms it sleeps 30 ms, then Advance signals the timer.
    if (NextDue(objects, count, &due) && due < wake) wake = due;
    // With neither a timeout nor an armed timer there is no moment to wake at, so only a
    // notification ends the sleep.
    if (wake == Clock::time_point::max()) {
      k.changed.wait(g);
    } else {
      k.changed.wait_until(g, wake);
    }
  }
}

DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
  Kernel& k = kernel();
  DWORD thread = GetCurrentThreadId();
  std::unique_lock<std::mutex> g(k.lock);
  size_t index = k.waits.size();
  // The pointer and count are checked before the handles are copied into the record; WaitFor would
  // reject such arguments only later.
  bool recorded = k.recording && handles && count <= 64;
  // Stored before waiting, so Waits() can show a wait still in progress, with `ended` false.
  if (recorded) k.waits.push_back({thread, std::vector<HANDLE>(handles, handles + count), milliseconds, false, 0});
  DWORD result = WaitFor(k, g, count, handles, waitAll, milliseconds);
  // The record may have been cleared while the wait went on.
  if (recorded && index < k.waits.size() && k.waits[index].thread == thread && !k.waits[index].ended) {
    k.waits[index].ended = true;
    k.waits[index].result = result;
  }
  return result;
}

void RunThread(std::shared_ptr<Object> self, DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  Kernel& k = kernel();
  {
    std::unique_lock<std::mutex> g(k.lock);
    // A thread created suspended is already a real thread, parked here until ResumeThread brings
    // the count to zero.
    k.changed.wait(g, [&] { return self->suspendCount == 0; });
  }
  // Set before the start routine runs, so GetCurrentThreadId inside it gives the id that
  // CreateThread reported.
  currentThreadId = id;
  // Runs without the lock, because the routine may call the functions here and the mutex is not
  // recursive.
  DWORD code = start(parameter);
  std::lock_guard<std::mutex> g(k.lock);
  // The exit code and the signal change under one lock, so a waiter released by the thread's end
  // does not read STILL_ACTIVE from before it.
  self->exitCode = code;
  self->signalled = true;
  --k.liveThreads;
  k.changed.notify_all();
}

}  // namespace

DWORD WINAPI GetCurrentThreadId() {
  // Threads not started through CreateThread, such as the main one, get their id on first asking
  // and keep it.
  if (currentThreadId == 0) currentThreadId = nextThreadId.fetch_add(4);
  return currentThreadId;
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD flags, LPDWORD threadId) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  if (k.failCreateThread || !start || (k.threadsBeforeFailure > 0 && --k.threadsBeforeFailure == 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = KIND_THREAD;
  object->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  DWORD id = nextThreadId.fetch_add(4);
  HANDLE h = AddObject(k, object);
  ++k.liveThreads;
  ++k.threadsCreated;
  std::thread(RunThread, object, id, start, parameter).detach();
  if (threadId) *threadId = id;
  return h;
}

DWORD WINAPI ResumeThread(HANDLE thread) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Object> o = FindKind(k, thread, KIND_THREAD);
  if (!o) return static_cast<DWORD>(-1);
  DWORD previous = o->suspendCount;
  // Only the step from 1 to 0 releases the thread. Resuming one that is already running changes
  // nothing and returns 0.
  if (o->suspendCount > 0 && --o->suspendCount == 0) k.changed.notify_all();
  return previous;
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD code) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Object> o = Find(k, thread);
  if (!o || o->kind != KIND_THREAD || !code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = o->exitCode;
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) { return Wait(1, &object, false, milliseconds); }

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
  return Wait(count, objects, waitAll != FALSE, milliseconds);
}

// Sleeps in real time; unlike a wait, it neither moves a held performance counter nor leaves a
// record.
void WINAPI Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// Another handle to the same thread, event or timer, within this process.
BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD,
                            BOOL, DWORD options) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Object> object = Find(k, source);
  if (!target || !object || sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() ||
      options != DUPLICATE_SAME_ACCESS) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = AddObject(k, object);
  return TRUE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  if (k.failCreateEvent || (k.eventsBeforeFailure > 0 && --k.eventsBeforeFailure == 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = KIND_EVENT;
  object->manualReset = manualReset != FALSE;
  object->signalled = initialState != FALSE;
  return AddObject(k, object);
}

static BOOL SetEventState(HANDLE event, bool signalled) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Object> o = FindKind(k, event, KIND_EVENT);
  if (!o) return FALSE;
  o->signalled = signalled;
  // Setting an event that is already set is recorded again; resets are not recorded. Nor do they
  // notify, as clearing an event cannot satisfy a wait.
  if (signalled && k.recording) k.eventsSet.push_back(event);
  if (signalled) k.changed.notify_all();
  return TRUE;
}

BOOL WINAPI SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL WINAPI ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE WINAPI CreateWaitableTimerExW(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD flags, DWORD) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  const DWORD known = CREATE_WAITABLE_TIMER_MANUAL_RESET | CREATE_WAITABLE_TIMER_HIGH_RESOLUTION;
  // Systems before the high-resolution timers refuse the flag.
  if ((flags & ~known) || ((flags & CREATE_WAITABLE_TIMER_HIGH_RESOLUTION) && k.refuseHighResolution)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = KIND_TIMER;
  object->manualReset = (flags & CREATE_WAITABLE_TIMER_MANUAL_RESET) != 0;
  if (flags & CREATE_WAITABLE_TIMER_HIGH_RESOLUTION) ++k.highResolutionTimers;
  return AddObject(k, object);
}

// Relative due times only (negative, in 100 ns units), as the product uses them.
BOOL WINAPI SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG periodMs, PTIMERAPCROUTINE completion,
                             LPVOID, BOOL) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Object> o = FindKind(k, timer, KIND_TIMER);
  if (!o) return FALSE;
  // A due time of zero is accepted and signals the timer at the next wait. Absolute times and
  // completion routines are refused.
  if (!due || due->QuadPart > 0 || periodMs < 0 || completion) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  o->signalled = false;
  o->armed = true;
  // Negating and scaling by 100 turns the units into nanoseconds: -50000 gives 5,000,000 ns, or 5
  // ms from now.
  o->due = Clock::now() + std::chrono::nanoseconds(-due->QuadPart * 100);
  o->periodMs = periodMs;
  // The same distance on the held counter: held at 1,000,000 with -50000, the timer is due at
  // 6,000,000.
  o->heldDue = k.heldCounter - due->QuadPart * 100;
  if (k.recording) k.timerSettings.push_back({GetCurrentThreadId(), timer, due->QuadPart});
  // Threads already waiting on this timer must wake to work out their sleep from the new due time.
  k.changed.notify_all();
  return TRUE;
}

BOOL WINAPI CancelWaitableTimer(HANDLE timer) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Object> o = FindKind(k, timer, KIND_TIMER);
  if (!o) return FALSE;
  // A signal already given stays. Waiters need no notification: they wake at the old due time at
  // the latest, find nothing and sleep on.
  o->armed = false;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* counter) {
  Kernel& k = kernel();
  {
    std::lock_guard<std::mutex> g(k.lock);
    ++k.counterReads;
    if (k.heldCounter >= 0) {
      counter->QuadPart = k.heldCounter;
      return TRUE;
    }
  }
  counter->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  return TRUE;
}

MMRESULT WINAPI timeBeginPeriod(UINT period) {
  if (period == 0) return TIMERR_NOCANDO;
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  ++k.timerPeriods;
  ++k.timerPeriodsAt[period];
  return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT period) {
  if (period == 0) return TIMERR_NOCANDO;
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  // Each call ends one of the same period; any other leaves the resolution raised.
  auto raised = k.timerPeriodsAt.find(period);
  // An entry stays in the map after its count falls to zero, so zero must be refused like a
  // missing one.
  if (raised == k.timerPeriodsAt.end() || raised->second == 0) return TIMERR_NOCANDO;
  --raised->second;
  --k.timerPeriods;
  return TIMERR_NOERROR;
}

bool standin_internal::CloseOtherHandle(HANDLE handle) {
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  return k.handles.erase(handle) != 0;
}

void standin_internal::ResetThreads() {
  // Objects still in use by a running thread stay valid; only the faults are lifted.
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  k.failCreateThread = false;
  k.failCreateEvent = false;
  k.eventsBeforeFailure = 0;
  k.threadsBeforeFailure = 0;
  k.refuseHighResolution = false;
  k.threadWaitsEndAtOnce = false;
  k.recording = false;
  k.waits.clear();
  k.timerSettings.clear();
  k.eventsSet.clear();
  k.heldCounter = -1;
  k.counterReads = 0;
}

namespace standin {

namespace {

// Runs `use` on the kernel state under its lock and gives its result.
template <class Use>
auto Locked(Use use) {
  // `use` must not call a function that takes the kernel's lock. The result is returned by value,
  // so the record lists are copied while still locked.
  Kernel& k = kernel();
  std::lock_guard<std::mutex> g(k.lock);
  return use(k);
}

}  // namespace

void FailCreateThread(bool fail) {
  Locked([&](Kernel& k) { k.failCreateThread = fail; });
}
void FailCreateEvent(bool fail) {
  Locked([&](Kernel& k) { k.failCreateEvent = fail; });
}
void FailNthCreateEvent(int n) {
  Locked([&](Kernel& k) { k.eventsBeforeFailure = n; });
}
void FailNthCreateThread(int n) {
  Locked([&](Kernel& k) { k.threadsBeforeFailure = n; });
}
void RefuseHighResolutionTimers(bool refuse) {
  Locked([&](Kernel& k) { k.refuseHighResolution = refuse; });
}
void EndThreadWaitsAtOnce(bool atOnce) {
  Locked([&](Kernel& k) { k.threadWaitsEndAtOnce = atOnce; });
}
int LiveThreadCount() {
  return Locked([](Kernel& k) { return k.liveThreads; });
}
int ThreadsCreated() {
  return Locked([](Kernel& k) { return k.threadsCreated; });
}
int HighResolutionTimersCreated() {
  return Locked([](Kernel& k) { return k.highResolutionTimers; });
}
int TimerPeriodsRaised() {
  return Locked([](Kernel& k) { return k.timerPeriods; });
}
int TimerPeriodsRaisedAt(UINT period) {
  return Locked([&](Kernel& k) { return k.timerPeriodsAt[period]; });
}
void RecordWaits(bool record) {
  Locked([&](Kernel& k) {
    k.recording = record;
    k.waits.clear();
    k.timerSettings.clear();
    k.eventsSet.clear();
  });
}
std::vector<WaitRecord> Waits() {
  return Locked([](Kernel& k) { return k.waits; });
}
std::vector<TimerRecord> TimerSettings() {
  return Locked([](Kernel& k) { return k.timerSettings; });
}
std::vector<HANDLE> EventsSet() {
  return Locked([](Kernel& k) { return k.eventsSet; });
}
void HoldPerformanceCounter(long long ticks) {
  Locked([&](Kernel& k) { k.heldCounter = ticks; });
}
long long PerformanceCounterReads() {
  long long reads = 0;
  Locked([&](Kernel& k) { reads = k.counterReads; });
  return reads;
}
void AdvancePerformanceCounter(long long ticks) {
  Locked([&](Kernel& k) {
    if (k.heldCounter >= 0) k.heldCounter += ticks;
  });
}
int OpenKernelObjectCount() {
  return Locked([](Kernel& k) { return static_cast<int>(k.handles.size()); });
}

}  // namespace standin
