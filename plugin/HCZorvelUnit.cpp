#include "plugin/HCZorvelUnit.h"

#include <cstring>

#include "base/Text.h"
#include "mapping/HCStringPath.h"
#include "mapping/KeepAside.h"
#include "plugin/HCPollTimer.h"
#include "plugin/SettingsFileName.h"
#include "res/Version.h"

namespace {

const WCHAR kName[] = L"" ZV_PRODUCT_NAME;
const WCHAR kMaker[] = L"" ZV_MAKER;
const WCHAR kCategory[] = L"パッド";
const WCHAR kVersionSuffix[] = L"" ZV_VERSION_SUFFIX;
static_assert(sizeof kVersionSuffix <= sizeof DllVersion().suffix, "the suffix and its terminator fit the host's field");
const int kIconId = 101;
const DWORD kNoUnit = 0xFFFFFFFF;

void SetText(DllText* out, const WCHAR* text) {
  out->reserved = 0;
  out->text = nullptr;
  out->text = text;
}

}  // namespace

const WCHAR HCZorvelUnit::kStateMessageName[] = L"ZorvelixControllerState";

HCZorvelUnit::HCZorvelUnit(HINSTANCE instance)
    : instance(instance),
      thread(nullptr),
      threadId(0),
      stateMessage(RegisterWindowMessageW(kStateMessageName)),
      reportWindow(nullptr),
      reportedUse(0),
      reportedId(kNoJoystickId),
      current(nullptr) {}

HCZorvelUnit::~HCZorvelUnit() { StopForRelease(); }

// A host may release a unit it never stopped: the threads must be gone before the
// memory they work on is freed. Then what is still down is let go on this thread.
void HCZorvelUnit::StopForRelease() {
  EndReports();
  TakeRun();
  joystick.EndSearches(kSearchEndWait);
  ReapRuns(true);
  joystick.ReleaseHeldOutputs();
}

void* HCZorvelUnit::Destroy(uint32_t flags) {
  void* self = this;
  Release(flags);
  return self;
}

void HCZorvelUnit::Release(uint32_t flags) {
  uint32_t mark = kReleased + 1 + ((flags & kDestroyFree) ? 0 : kKeepMemory);
  uint32_t before = uses.load();
  do {
    if (before & kReleased) return;  // a release is under way: its menu is still open
  } while (!uses.compare_exchange_weak(before, before + mark));
#ifdef _WIN32
  if (before & kUseCount) ReleaseFromMenu();
#endif
  LeaveUse();
}

bool HCZorvelUnit::EnterUse() {
  uint32_t none = 0;
  return uses.compare_exchange_strong(none, 1);
}

void HCZorvelUnit::LeaveUse() {
  uint32_t before = uses.fetch_sub(1);
  if ((before & ~kKeepMemory) != kReleased + 1) return;
  if (before & kKeepMemory)
    this->~HCZorvelUnit();
  else
    delete this;
}

int HCZorvelUnit::GetName(DllText* name) {
  SetText(name, kName);
  return 1;
}

int HCZorvelUnit::GetInfo(DllVersion* version, DllBuffer* path, DllText* maker, DllText* category) {
  std::memset(version->suffix, 0, sizeof version->suffix);
  version->major = ZV_VERSION_MAJOR;
  version->minor = ZV_VERSION_MINOR;
  version->revision = ZV_VERSION_REVISION;
  TextCopy(version->suffix, kVersionSuffix);
  if (path->text && path->capacity >= 2) {
    GetModuleFileNameW(instance, path->text, path->capacity - 1);
    path->text[path->capacity - 1] = 0;
  }
  SetText(maker, kMaker);
  SetText(category, kCategory);
  return 1;
}

int HCZorvelUnit::GetIcon(DllIcon* icon) {
  HANDLE image = LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 32, 32, LR_SHARED);
  icon->icon = static_cast<HICON>(image);
  icon->reserved = 0;
  return image != nullptr;
}

int HCZorvelUnit::GetNumber(int32_t* number) {
  *number = 5;
  return 1;
}

int HCZorvelUnit::GetNumberFor(int32_t* number, int32_t) {
  *number = 0;
  return 1;
}

int HCZorvelUnit::Start(HWND hostWindow, int32_t) {
  ReapRuns(false);
  // The file is read aside, so a running pass never sees a table half loaded.
  HCStringPath path;
  HCZorvelInfo loaded;
  LoadOutcome outcome = path.SetModuleExt(instance, kSettingsExt) ? loaded.LoadFirstPart(path.Get()) : LOAD_NO_FILE;
  // A damaged extension block still gives the first part.
  int fromFile = outcome == LOAD_DONE || outcome == LOAD_FIRST_PART;
  // A file there but not read whole stays the user's: the next Save keeps it aside first.
  if (outcome != LOAD_NO_FILE) unreadSettings = outcome != LOAD_DONE;
  // ReplaceTable and IgnoreHeldInputs release what the engine holds down and ignore
  // the inputs down now: an input held across a restart gives nothing until pressed
  // again. Each takes the engine lock, as does the connection swap of the open, which
  // also sets the thresholds for the new axis range.
  if (fromFile) {
    joystick.ReplaceTable(info.table, loaded.table);
  } else {
    joystick.IgnoreHeldInputs();
  }
  joystick.SetChosenId(info.table.deviceIndex);
  int opened = joystick.OpenController(instance, hostWindow);
  {
    HCLockGuard hold(reportLock);
    reportWindow = hostWindow;
  }
  ReportController(true);
  if (thread.load()) return opened;
  // No controller yet: the host still hears 0, but the thread runs and waits for one,
  // so a controller plugged in later works without another Start.
  if (!opened && !joystick.CanLook()) return 0;

  PollRun* run = nullptr;
  for (PollRun& slot : runs)
    if (!slot.thread && !run) run = &slot;
  if (!run) return 0;  // every slot holds a stopped thread still stuck in its pass
  run->stop.Attach(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!run->stop) return 0;
  DWORD id = 0;
  // Suspended until the run is stored: the loop's first act is to read it.
  run->thread.Attach(CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id));
  if (!run->thread) {
    run->Reset();
    return 0;
  }
  run->threadId = id;
  run->ending.store(RUN_POLLING);
  // Looks go to a thread of their own; where none can be made, the polling thread looks.
  joystick.StartSearches(instance);
  current.store(run);
  threadId = id;
  thread.store(run->thread.Get());
  ResumeThread(run->thread.Get());
  return opened;
}

int HCZorvelUnit::Stop() {
  EndReports();
  PollRun* run = TakeRun();
  if (!run) return 1;
  joystick.EndSearches(kSearchEndWait);
  // A thread cannot wait for its own end; called on it, the loop ends after this pass.
  // The releases go out on this thread once the loop has sent its last pass, so a
  // low-level hook of the caller's thread is never waited for while the caller waits.
  bool self = run->threadId == GetCurrentThreadId();
  if (self || EndRun(*run, kStopWait)) joystick.ReleaseHeldOutputs();
  return 1;
}

// 1 only when the file now holds the table: the host may tell the user otherwise.
int HCZorvelUnit::Save() {
  HCStringPath path;
  if (!path.SetModuleExt(instance, kSettingsExt)) return 0;
  if (unreadSettings) {
    if (!KeepFileAside(path.Get())) return 0;
    unreadSettings = false;
  }
  return SaveTableTo(path.Get());
}

int HCZorvelUnit::SaveTableTo(const WCHAR* path) {
  // A copy taken between passes, so the file never holds an entry half updated.
  HCZorvelInfo copy;
  {
    HCLockGuard hold(joystick.EngineLock());
    copy.table = info.table;
  }
  return copy.SaveFile(path);
}

void HCZorvelUnit::ReportController(bool always) {
  // Read before the report lock is taken, so that Stop never waits behind a thread that
  // waits for the engine lock; a report of an older state is put right by the next pass.
  int32_t id;
  int inUse = joystick.ControllerInUse(&id);
  HCLockGuard hold(reportLock);
  if (!reportWindow) return;
  if (!always && inUse == reportedUse && id == reportedId) return;
  reportedUse = inUse;
  reportedId = id;
  // Posted, never sent: the host's thread may be waiting for this one.
  PostMessageW(reportWindow, stateMessage, static_cast<WPARAM>(inUse), static_cast<LPARAM>(id));
}

void HCZorvelUnit::EndReports() {
  HCLockGuard hold(reportLock);
  reportWindow = nullptr;
}

DWORD WINAPI HCZorvelUnit::ThreadProc(LPVOID unit) {
  if (!unit) return kNoUnit;
  return static_cast<HCZorvelUnit*>(unit)->PollLoop();
}

DWORD HCZorvelUnit::ClampedInterval(int32_t pollInterval) {
  if (pollInterval < kPollIntervalMin) return kPollIntervalMin;
  if (pollInterval > kPollIntervalMax) return kPollIntervalMax;
  return static_cast<DWORD>(pollInterval);
}

DWORD HCZorvelUnit::PollLoop() {
  // Only the thread Start made for the current run polls; one that first runs after
  // its Stop ends at once.
  PollRun* run = current.load();
  if (!run || run->threadId != GetCurrentThreadId()) return kNoUnit;
  HANDLE stop = run->stop.Get();
  DIJOYSTATE state;
  std::memset(&state, 0, sizeof state);
  HCPollTimer timer;
  timer.Open();
  timer.WakeOn(joystick.ChangeEvent());  // a change goes out at once, not at the next deadline
  // A key's scan code comes from MapVirtualKeyW, whose first call on a thread sets up
  // the thread's keyboard layout: done here, so that the first press is not late.
  MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC);
  for (;;) {
    DWORD period;
    joystick.SwapInSearched();  // outside the lock: what it replaces is released after
    {
      HCOutputGuard pass(joystick.EngineLock(), &joystick.sender);
      joystick.Sample(&info.table, &state);
      period = ClampedInterval(info.table.pollInterval);
      // A stick held still sends no change: while one moves the cursor or the wheel,
      // the passes come often enough to move it smoothly.
      if (joystick.StickMoving() && period > kStickPassMs) period = kStickPassMs;
    }
    if (current.load() != run) break;
    ReportController(false);
    // Only where the search thread could not be made: the look on this thread.
    joystick.LookIfDue();
    // Only Stop signals this run's event, and it takes the run out first.
    if (!timer.WaitNext(stop, period)) break;
  }
  int expected = RUN_POLLING;
  if (run->ending.compare_exchange_strong(expected, RUN_LOOP_DONE)) return 0;
  // Stop gave up waiting: nothing stays down all the same. A newer run, if any, has
  // released and ignored everything itself.
  {
    HCOutputGuard last(joystick.EngineLock(), &joystick.sender);
    if (!thread.load()) joystick.ReleaseHeldOutputs();
  }
  return 0;
}

HCZorvelUnit::PollRun* HCZorvelUnit::TakeRun() {
  PollRun* run = current.exchange(nullptr);
  if (!run) return nullptr;
  thread.store(nullptr);
  threadId = 0;
  SetEvent(run->stop.Get());
  return run;
}

int HCZorvelUnit::EndRun(PollRun& run, DWORD wait) {
  if (WaitForSingleObject(run.thread.Get(), wait) == WAIT_OBJECT_0) {
    run.Reset();
    return 1;
  }
  // Still in its pass (it waits for the engine lock, say): the loop releases on its
  // way out, unless it is out already.
  int expected = RUN_POLLING;
  return !run.ending.compare_exchange_strong(expected, RUN_ABANDONED);
}

void HCZorvelUnit::ReapRuns(bool wait) {
  for (PollRun& run : runs) {
    if (!run.thread || &run == current.load()) continue;
    bool self = run.threadId == GetCurrentThreadId();
    DWORD waited = WaitForSingleObject(run.thread.Get(), wait && !self ? INFINITE : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED || (wait && self)) run.Reset();
  }
}
