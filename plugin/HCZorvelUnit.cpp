#include "plugin/HCZorvelUnit.h"

#include <cstring>

#include "base/Text.h"
#include "mapping/HCStringPath.h"
#include "plugin/HCPollTimer.h"

namespace {

const WCHAR kName[] = L"ゾルベル";
const WCHAR kMaker[] = L"ゾルベル工房";
const WCHAR kCategory[] = L"パッド";
const WCHAR kVersionSuffix[] = L"a";
const WCHAR kSettingsExt[] = L"cfg";
const int kIconId = 101;
const DWORD kNoUnit = 0xFFFFFFFF;

void SetText(DllText* out, const WCHAR* text) {
  out->reserved = 0;
  out->text = nullptr;
  out->text = text;
}

}  // namespace

HCZorvelUnit::HCZorvelUnit(HINSTANCE instance)
    : instance(instance), thread(nullptr), threadId(0), stopEvent(nullptr), startingStop(nullptr), ending() {}

HCZorvelUnit::~HCZorvelUnit() {
  // A host may release a unit it never stopped: the thread must be gone before
  // the memory it works on is freed.
  HANDLE running = thread.load();
  if (running) {
    PollRun run = {running, stopEvent, threadId};
    thread.store(nullptr);
    threadId = 0;
    stopEvent = nullptr;
    SetEvent(run.stop);
    KeepEnding(run);
  }
  ReapEnding(true);
  joystick.ReleaseHeldOutputs();
}

int HCZorvelUnit::GetName(DllText* name) {
  SetText(name, kName);
  return 1;
}

int HCZorvelUnit::GetInfo(DllVersion* version, DllBuffer* path, DllText* maker, DllText* category) {
  std::memset(version->suffix, 0, sizeof version->suffix);
  version->major = 1;
  version->minor = 0;
  version->revision = 1;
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
  ReapEnding(false);
  // The file is read aside, so a running pass never sees a table half loaded.
  HCStringPath path;
  HCZorvelInfo loaded;
  int fromFile = path.SetModuleExt(instance, kSettingsExt) && loaded.LoadFile(path.Get());
  // ReplaceTable and IgnoreHeldInputs release what the engine holds down and ignore
  // the inputs down now: an input held across a restart gives nothing until pressed
  // again. Each takes the engine lock, as does the connection swap of the open, which
  // also sets the thresholds for the new axis range.
  if (fromFile) {
    joystick.ReplaceTable(info.table, loaded.table);
  } else {
    joystick.IgnoreHeldInputs();
  }
  int opened = joystick.OpenController(instance, hostWindow);
  if (!opened) return 0;
  if (thread.load()) return 1;

  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stop) return 0;
  stopEvent = stop;
  DWORD id = 0;
  // Suspended until its handle is stored: the loop's first act is to read it.
  HANDLE created = CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id);
  if (!created) {
    stopEvent = nullptr;
    CloseHandle(stop);
    return 0;
  }
  threadId = id;
  {
    // The thread takes its handle and its stop event as one pair, under this lock.
    HCLockGuard hold(joystick.EngineLock());
    startingStop = stop;
    thread.store(created);
  }
  ResumeThread(created);
  return 1;
}

int HCZorvelUnit::Stop() {
  HANDLE running = thread.load();
  if (!running) return 1;
  PollRun run = {running, stopEvent, threadId};
  thread.store(nullptr);
  threadId = 0;
  stopEvent = nullptr;
  SetEvent(run.stop);
  // A thread cannot wait for its own end; called on it, the loop ends after this pass.
  bool self = GetCurrentThreadId() == run.threadId;
  if (!self && WaitForSingleObject(run.thread, kStopWait) == WAIT_OBJECT_0) {
    CloseRun(run);
  } else {
    KeepEnding(run);
    // A thread still in its pass after the wait holds the engine lock: the loop
    // releases the outputs itself on its way out, and Stop does not block on it.
    if (!self) return 1;
  }
  joystick.ReleaseHeldOutputs();
  return 1;
}

int HCZorvelUnit::Save() {
  HCStringPath path;
  if (!path.SetModuleExt(instance, kSettingsExt)) return 1;
  SaveTableTo(path.Get());
  return 1;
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

DWORD WINAPI HCZorvelUnit::ThreadProc(LPVOID unit) {
  if (!unit) return kNoUnit;
  return static_cast<HCZorvelUnit*>(unit)->PollLoop();
}

DWORD HCZorvelUnit::ClampedInterval(int32_t pollInterval) {
  if (pollInterval < kMinInterval) return kMinInterval;
  if (pollInterval > kMaxInterval) return kMaxInterval;
  return static_cast<DWORD>(pollInterval);
}

DWORD HCZorvelUnit::PollLoop() {
  HANDLE own, stop;
  {
    HCLockGuard hold(joystick.EngineLock());
    own = thread.load();
    stop = startingStop;
  }
  if (!own) return kNoUnit;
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
    {
      HCLockGuard hold(joystick.EngineLock());
      joystick.Sample(&info.table, &state);
      period = ClampedInterval(info.table.pollInterval);
    }
    if (thread.load() != own) break;
    joystick.ReconnectIfLost();  // only while the controller is lost, and outside the lock
    // Only Stop signals this run's event, and it clears `thread` first.
    if (!timer.WaitNext(stop, period)) break;
  }
  {
    // Nothing stays down once the unit stops, even when Stop gave up waiting. A newer
    // run, if any, has released and ignored everything itself.
    HCLockGuard hold(joystick.EngineLock());
    if (!thread.load()) joystick.ReleaseHeldOutputs();
  }
  return 0;
}

void HCZorvelUnit::CloseRun(const PollRun& run) {
  CloseHandle(run.thread);
  if (run.stop) CloseHandle(run.stop);
}

void HCZorvelUnit::KeepEnding(const PollRun& run) {
  ReapEnding(false);
  for (PollRun& slot : ending) {
    if (!slot.thread) {
      slot = run;
      return;
    }
  }
  // Every slot holds a thread stuck in a pass: wait for the oldest to make room.
  if (ending[0].threadId != GetCurrentThreadId()) WaitForSingleObject(ending[0].thread, INFINITE);
  CloseRun(ending[0]);
  for (int i = 1; i < kEndingMax; ++i) ending[i - 1] = ending[i];
  ending[kEndingMax - 1] = run;
}

void HCZorvelUnit::ReapEnding(bool wait) {
  for (PollRun& slot : ending) {
    if (!slot.thread) continue;
    bool self = slot.threadId == GetCurrentThreadId();
    DWORD waited = WaitForSingleObject(slot.thread, wait && !self ? INFINITE : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED || (wait && self)) {
      CloseRun(slot);
      slot = PollRun();
    }
  }
}
