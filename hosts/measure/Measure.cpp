// Measures the running plug-in from the host's side and prints the figures:
//   1. how long Stop takes with pollInterval 100;
//   2. the polling period at 16 ms (a key repeated on every pass marks the passes);
//   3. the time from a controller change to the host window's WM_KEYDOWN at 16 ms,
//      with the device's change notification and without, beside the floor: a bare
//      thread woken by an event that sends the same key, its samples interleaved one
//      for one with the controller's; with --loaded, again with every core kept busy
//      by a child process;
//   4. the polling thread's CPU time at 16 ms, idle and under a stick that jitters
//      1000 times a second, with notification and without;
//   5. the time from plugging the controller back to the first key.
//   6. Stop with a key held and a low-level keyboard hook on the host's thread,
//      beside Stop with nothing held, and whether the hook saw each release.
//   7. the longest pass while the unit looks for its chosen controller once a second
//      (on a fallback), each enumeration taking 80 ms, beside the same with none.
//   8. The main stick as the cursor, set in the plug-in's own dialogs, pushed for 2 s at
//      polling times 10, 16 and 100 ms: the pixels moved against speed x curve x time,
//      and the gaps between the cursor's moves.
//   9. (trace, only when named) where the time of a press goes, step by step, beside
//      the bare thread's, idle and with --loaded under load.
//
//   zorvelix_measure.exe [--quick] [--loaded] [stop] [period] [latency] [cpu] [replug] [hook] [search] [stick] [trace]
//   (needs zvjoy.dll beside it; with no names, every figure but the trace)
#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "hosts/measure/LatencyReport.h"
#include "hosts/measure/PassTrace.h"
#include "mapping/HCZorvelInfo.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

double CounterMs() {
  static double ticksPerMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticksPerMs;
}

void Print(const char* what, const Stats& s) {
  std::printf("  %-44s n=%-5zu mean %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f ms\n", what, s.n, s.mean, s.p50, s.p99,
              s.max);
}

std::vector<DWORD> ThreadsOfThisProcess() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
  CloseHandle(snapshot);
  return ids;
}

double ThreadCpuMs(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1;
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// Moves the X axis between two values near the centre, where it sets no bit, `rate`
// times a second on a thread of its own until stopped: a stick that jitters.
class Jitter {
 public:
  Jitter(VirtualPad& pad, int device, int rate) : pad(pad), device(device), rate(rate) {}
  ~Jitter() { Stop(); }
  void Start() {
    done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  void Stop() {
    if (!thread) return;
    SetEvent(done);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(done);
    thread = nullptr;
  }
  long Changes() const { return changes; }

 private:
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<Jitter*>(self)->Loop();
    return 0;
  }
  void Loop() {
    timeBeginPeriod(1);
    double step = 1000.0 / rate, next = CounterMs();
    while (WaitForSingleObject(done, 0) == WAIT_TIMEOUT) {
      next += step;
      double left = next - CounterMs();
      if (left >= 1.5) Sleep(static_cast<DWORD>(left - 0.5));
      while (CounterMs() < next) YieldProcessor();
      pad.SetAxes(device, 32767 + (changes & 1 ? 100 : -100), 32767);
      ++changes;
    }
    pad.SetAxes(device, 32767, 32767);
    timeEndPeriod(1);
  }
  VirtualPad& pad;
  int device;
  int rate;
  HANDLE done = nullptr;
  HANDLE thread = nullptr;
  long changes = 0;
};

// The floor of any event-driven design on this platform: a thread that waits on an
// event and, when it is set, calls SendInput with the key, nothing else on its way.
class BareSender {
 public:
  ~BareSender() { Stop(); }
  bool Start() {
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread = wake ? CreateThread(nullptr, 0, Run, this, 0, nullptr) : nullptr;
    return thread != nullptr;
  }
  void Stop() {
    if (thread) {
      Order(kQuit);
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
      thread = nullptr;
    }
    if (wake) CloseHandle(wake);
    wake = nullptr;
  }
  void Press(bool down) { Order(down ? kDown : kUp); }

 private:
  enum : LONG { kNothing, kDown, kUp, kQuit };
  void Order(LONG what) {
    InterlockedExchange(&order, what);
    SetEvent(wake);
  }
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<BareSender*>(self)->Loop();
    return 0;
  }
  void Loop() {
    for (;;) {
      int64_t waited = PassTrace::Counter();
      WaitForSingleObject(wake, INFINITE);
      PassTrace::Record(TRACE_FLOOR_WAKE, waited);
      LONG what = InterlockedExchange(&order, kNothing);
      if (what == kQuit) return;
      if (what == kNothing) continue;
      INPUT in;
      std::memset(&in, 0, sizeof in);
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = VK_RETURN;
      in.ki.dwFlags = what == kUp ? KEYEVENTF_KEYUP : 0;
      int64_t sent = PassTrace::Counter();
      SendInput(1, &in, sizeof(INPUT));
      PassTrace::Record(TRACE_FLOOR_SEND, sent);
    }
  }
  HANDLE wake = nullptr;
  HANDLE thread = nullptr;
  volatile LONG order = kNothing;
};

// Every core kept busy by a child process of normal priority, one spinning thread a
// core, as a game keeps them; the child also ends when this program does.
class BusyCores {
 public:
  ~BusyCores() { Stop(); }
  bool Start() {
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return false;
    std::wstring command = L"\"" + std::wstring(self) + L"\" --busy " + std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessW(self, &command[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &child))
      return false;
    CloseHandle(child.hThread);
    running = true;
    return true;
  }
  void Stop() {
    if (!running) return;
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    running = false;
  }
  static int Cores() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
  }
  // The child's side: spins on every core until the parent goes.
  static int Run(DWORD parent) {
    HANDLE waitFor = OpenProcess(SYNCHRONIZE, FALSE, parent);
    for (int i = 0; i < Cores(); ++i) CreateThread(nullptr, 0, Spin, nullptr, 0, nullptr);
    if (waitFor) WaitForSingleObject(waitFor, INFINITE);
    return 0;
  }

 private:
  static DWORD WINAPI Spin(LPVOID) {
    volatile unsigned long turns = 0;
    for (;;) ++turns;
  }
  PROCESS_INFORMATION child = {};
  bool running = false;
};

class Bench {
 public:
  bool Open();
  void Close();
  void StopLatency(int rounds);
  void Period(int seconds);
  void InputLatency(int rounds, bool loaded);
  void Cpu(int seconds);
  void Replug(int rounds);
  void StopUnderHook(int rounds);
  void PassesWhileSearching(int seconds);
  void StickCursor(int seconds);
  void Trace(int rounds, bool loaded);

 private:
  // Through the menu: コンフィグ with the polling time `poll`, and in スティック設定 the
  // main stick as the cursor at `speed`, quadratic, dead zone 15 %; OK in both.
  bool SetStickCursor(int poll, int speed);
  bool WriteTable(int32_t pollInterval);
  // A unit started on the controller, notifying or refusing to.
  bool StartUnit(bool notify);
  // One press of button 0 at phase `i` of the period: the time to the window's
  // WM_KEYDOWN, or -1 when none came.
  double ControllerPress(int i);
  // From t0 to the window's WM_KEYDOWN of Enter, or -1 when none came within a second.
  double KeyDownSince(double t0);
  double FloorPress(BareSender& floor, int i);
  std::vector<double> PressLatencies(int rounds, double* first);
  // The controller's samples and the floor's, one for one.
  bool Compare(int rounds, std::vector<double>* controller, std::vector<double>* floor);
  // A press's traced steps, from `press` (which starts the change) to WM_KEYDOWN.
  std::vector<TraceRecord> TracedPress(const std::function<void()>& press, int64_t* t0, int64_t* key);
  void TraceRun(int rounds, const char* load);
  bool Create();
  void Release();
  HANDLE PollingThread(const std::vector<DWORD>& before);

  std::wstring dll, cfg;
  TarnLibrary library;
  HostWindow window;
  VirtualPad pad;
  TarnUnit* unit = nullptr;
  int device = 0;
};

bool Bench::Open() {
  dll = ProgramFolder() + L"zorvelix.dll";
  cfg = ProgramFolder() + L"zorvelix.cfg";
  if (!pad.Load(ProgramFolder())) {
    std::printf("zvjoy.dll is not beside the program: nothing to measure with\n");
    return false;
  }
  if (!window.Create(L"zorvelix measurements") || !library.Load(dll)) {
    std::printf("cannot create the window or load zorvelix.dll\n");
    return false;
  }
  pad.Reset();
  device = pad.AddDevice();
  return true;
}

void Bench::Close() {
  Release();
  library.Unload();
  DeleteFileW(cfg.c_str());
}

bool Bench::WriteTable(int32_t pollInterval) {
  HCZorvelInfo info;
  info.table.pollInterval = pollInterval;
  return info.SaveFile(cfg.c_str()) == 1;
}

bool Bench::Create() {
  Release();
  void* created = library.CreateTarnDll(0);
  if (!created) return false;
  unit = new TarnUnit(created);
  return true;
}

void Bench::Release() {
  if (!unit) return;
  unit->Stop();
  library.ReleaseTarnDll(unit->Pointer());
  delete unit;
  unit = nullptr;
}

void Bench::StopLatency(int rounds) {
  WriteTable(100);
  Create();
  std::vector<double> took;
  for (int i = 0; i < rounds; ++i) {
    window.KeepForeground();
    if (!unit->Start(window.Handle())) {
      std::printf("  Start failed\n");
      return;
    }
    // Stop lands anywhere in the 100 ms wait (or in a pass).
    window.PumpFor(30 + (i * 37) % 100);
    double t0 = CounterMs();
    unit->Stop();
    took.push_back(CounterMs() - t0);
  }
  std::printf("Stop latency, pollInterval 100 (target under 5 ms)\n");
  Print("Stop call, start to return", Summarise(took));
}

void Bench::Period(int seconds) {
  // Button 0 held with rapid fire every millisecond repeats its key on every pass, so
  // the window's WM_KEYDOWNs mark the passes (the platform's delivery adds about 0.1 ms).
  HCZorvelInfo info;
  info.table.pollInterval = 16;
  info.table.entries[4].rapidFire = 1;
  info.table.entries[4].rapidInterval = 1;
  info.SaveFile(cfg.c_str());
  Create();
  window.KeepForeground();
  if (!unit->Start(window.Handle())) return;
  window.PumpFor(100);
  window.Take();
  pad.SetButton(device, 0, true);
  window.PumpFor(static_cast<DWORD>(seconds) * 1000);
  pad.SetButton(device, 0, false);
  window.PumpFor(50);
  unit->Stop();
  std::vector<double> passes;
  for (const HostMessage& m : window.Take())
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) passes.push_back(m.ms);
  std::vector<double> periods, deviation;
  for (size_t i = 1; i < passes.size(); ++i) {
    periods.push_back(passes[i] - passes[i - 1]);
    deviation.push_back(std::fabs(passes[i] - passes[i - 1] - 16.0));
  }
  std::printf("Polling period, pollInterval 16 (target mean within 0.5 ms of 16, p99 deviation within 2 ms)\n");
  Print("period", Summarise(periods));
  Print("deviation from 16 ms", Summarise(deviation));
  if (passes.size() > 1)
    std::printf("  drift over the run: %.3f ms after %zu periods\n",
                (passes.back() - passes.front()) - 16.0 * (passes.size() - 1), passes.size() - 1);
}

bool Bench::StartUnit(bool notify) {
  pad.SetResult(device, VJ_NOTIFY, notify ? S_OK : E_NOTIMPL);
  Create();
  window.KeepForeground();
  return unit->Start(window.Handle()) == 1;
}

double Bench::KeyDownSince(double t0) {
  if (window.WaitFor([&] { return window.Count(WM_KEYDOWN, VK_RETURN) > 0; }, 1000)) {
    for (const HostMessage& m : window.Messages())
      if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) return m.ms - t0;
  }
  return -1;
}

// Button 0 pressed at any phase of the period: the time to the window's WM_KEYDOWN.
double Bench::ControllerPress(int i) {
  window.PumpFor(5 + ((i + 1) * 7) % 23);
  window.Take();
  double t0 = window.Now();
  pad.SetButton(device, 0, true);
  double took = KeyDownSince(t0);
  pad.SetButton(device, 0, false);
  window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) > 0; }, 1000);
  return took;
}

// The same key from the bare thread: the time from setting its event to WM_KEYDOWN.
double Bench::FloorPress(BareSender& floor, int i) {
  window.PumpFor(1 + ((i + 1) * 3) % 5);
  window.Take();
  double t0 = window.Now();
  floor.Press(true);
  double took = KeyDownSince(t0);
  floor.Press(false);
  window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) > 0; }, 1000);
  return took;
}

std::vector<double> Bench::PressLatencies(int rounds, double* first) {
  std::vector<double> took;
  // Round -1 is the polling thread's first output, which also sets up its input queue.
  *first = ControllerPress(-1);
  for (int i = 0; i < rounds; ++i) {
    double ms = ControllerPress(i);
    if (ms >= 0) took.push_back(ms);
  }
  return took;
}

bool Bench::Compare(int rounds, std::vector<double>* controller, std::vector<double>* floor) {
  BareSender bare;
  if (!StartUnit(true) || !bare.Start()) return false;
  window.PumpFor(200);
  // The first output of each thread also sets up its input queue: not a sample.
  ControllerPress(-1);
  FloorPress(bare, -1);
  for (int i = 0; i < rounds; ++i) {
    double ms = ControllerPress(i);
    if (ms >= 0) controller->push_back(ms);
    ms = FloorPress(bare, i);
    if (ms >= 0) floor->push_back(ms);
  }
  bare.Stop();
  unit->Stop();
  window.PumpFor(50);
  return true;
}

void Bench::InputLatency(int rounds, bool loaded) {
  WriteTable(16);
  std::vector<double> controller[2], floor[2];
  if (!Compare(rounds, &controller[0], &floor[0])) return;
  double first = -1;
  if (!StartUnit(false)) return;
  window.PumpFor(200);
  std::vector<double> timed = PressLatencies(rounds, &first);
  unit->Stop();
  window.PumpFor(50);
  std::printf("Controller change to WM_KEYDOWN, pollInterval 16, beside the floor: a bare thread woken by an event\n"
              "that sends the same key, samples interleaved (targets: p99 at most 18 ms; with notification p99 at\n"
              "most 0.5 ms above the floor's, idle and with every core busy)\n");
  Print("idle: controller -> window, notified", Summarise(controller[0]));
  Print("idle: floor, bare thread -> window", Summarise(floor[0]));
  Print("idle: without notification (timed passes)", Summarise(timed));
  std::printf("  the first press after Start without notification (the polling thread's first output): %.3f ms\n",
              first);
  if (loaded) {
    BusyCores busy;
    if (!busy.Start()) {
      std::printf("  the busy child process cannot be started: no figures under load\n");
    } else {
      window.PumpFor(500);  // every spinning thread under way
      bool measured = Compare(rounds, &controller[1], &floor[1]);
      busy.Stop();
      if (!measured) return;
      std::printf("  under load: %d busy threads in a child process of normal priority\n", BusyCores::Cores());
      Print("loaded: controller -> window, notified", Summarise(controller[1]));
      Print("loaded: floor, bare thread -> window", Summarise(floor[1]));
    }
  }
  std::printf("%s\n", LatencyLine("idle", Summarise(controller[0]), Summarise(floor[0])).c_str());
  if (loaded && !controller[1].empty())
    std::printf("%s\n", LatencyLine("loaded", Summarise(controller[1]), Summarise(floor[1])).c_str());
}

HANDLE Bench::PollingThread(const std::vector<DWORD>& before) {
  for (DWORD id : ThreadsOfThisProcess())
    if (std::find(before.begin(), before.end(), id) == before.end())
      return OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
  return nullptr;
}

void Bench::Cpu(int seconds) {
  WriteTable(16);
  struct Case {
    const char* name;
    bool notify;
    int jitter;  // stick changes a second, 0 for none
  };
  const Case cases[] = {
      {"idle, with notification", true, 0},
      {"idle, without", false, 0},
      {"stick jittering 1000/s, with notification", true, 1000},
      {"stick jittering 1000/s, without", false, 1000},
      {"stick jittering 4000/s, with notification", true, 4000},
  };
  std::printf("Polling thread CPU time at pollInterval 16, %d s each (target idle under 0.5 %% of one core)\n",
              seconds);
  for (const Case& c : cases) {
    std::vector<DWORD> before = ThreadsOfThisProcess();
    if (!StartUnit(c.notify)) return;
    window.PumpFor(100);
    HANDLE polling = PollingThread(before);
    Jitter jitter(pad, device, c.jitter);
    if (c.jitter) jitter.Start();
    int reads0 = pad.Calls(device, VJ_GET_STATE);
    double cpu0 = polling ? ThreadCpuMs(polling) : -1;
    double t0 = CounterMs();
    // The host sleeps meanwhile; only the polling thread (and the jitter) work.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(seconds) * 1000, 0);
    double wall = CounterMs() - t0;
    double cpu1 = polling ? ThreadCpuMs(polling) : -1;
    int passes = pad.Calls(device, VJ_GET_STATE) - reads0;
    jitter.Stop();
    unit->Stop();
    if (polling) CloseHandle(polling);
    if (cpu0 >= 0 && cpu1 >= 0) {
      double thread = cpu1 - cpu0;
      std::printf("  %-44s %7.1f ms a minute, %6.3f %% of one core; %6.0f passes/s, %6.0f changes/s\n", c.name,
                  thread * 60000 / wall, thread * 100 / wall, passes * 1000 / wall, jitter.Changes() * 1000 / wall);
    } else {
      std::printf("  %-44s thread times not available here; %6.0f passes/s\n", c.name, passes * 1000 / wall);
    }
  }
}

// Unplugged long enough to be let go, then plugged back: the time until a press of
// button 0 (pressed and let go every 10 ms, since what is down at the replug is
// ignored) reaches the window. Back as the same device the next pass's Acquire heals
// it; back as a new one the unit finds it within the second.
void Bench::Replug(int rounds) {
  WriteTable(16);
  std::printf("Replug to the first key, pollInterval 16\n");
  for (int same = 1; same >= 0; --same) {
    if (!StartUnit(true)) return;
    window.PumpFor(100);
    std::vector<double> took;
    for (int i = 0; i < rounds; ++i) {
      pad.Unplug(device);
      window.PumpFor(1200 + (i * 137) % 400);  // any phase of the search
      window.Take();
      double t0 = window.Now();
      pad.Replug(device, same != 0);
      double end = t0 + 3000;
      while (window.Count(WM_KEYDOWN, VK_RETURN) == 0 && window.Now() < end) {
        pad.SetButton(device, 0, true);
        window.PumpFor(5);
        pad.SetButton(device, 0, false);
        window.PumpFor(5);
      }
      for (const HostMessage& m : window.Messages())
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) {
          took.push_back(m.ms - t0);
          break;
        }
    }
    unit->Stop();
    Print(same ? "back as the same device (Acquire heals)" : "back as a new device (reconnect)", Summarise(took));
  }
}

int hookedReleases = 0;

LRESULT CALLBACK CountReleases(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && (reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->flags & LLKHF_UP)) ++hookedReleases;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Bench::StopUnderHook(int rounds) {
  WriteTable(16);
  Create();
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, CountReleases, GetModuleHandleW(nullptr), 0);
  if (!hook) {
    std::printf("Stop under a low-level keyboard hook: the hook cannot be installed\n");
    return;
  }
  std::vector<double> idle, held;
  int seen = 0;
  for (int i = 0; i < rounds; ++i) {
    for (int holding = 0; holding < 2; ++holding) {
      window.KeepForeground();
      if (!unit->Start(window.Handle())) {
        std::printf("  Start failed\n");
        UnhookWindowsHookEx(hook);
        return;
      }
      window.Take();
      if (holding) {
        pad.SetButton(device, 0, true);
        window.WaitFor([&] { return window.Count(WM_KEYDOWN, VK_RETURN) > 0; }, 1000);
      } else {
        window.PumpFor(40);
      }
      int before = hookedReleases;
      double t0 = CounterMs();
      unit->Stop();
      (holding ? held : idle).push_back(CounterMs() - t0);
      if (holding) seen += hookedReleases > before;
      pad.SetButton(device, 0, false);
      window.PumpFor(20);
    }
  }
  UnhookWindowsHookEx(hook);
  std::printf("Stop with a low-level keyboard hook on the host's thread (the hook's timeout is 2000 ms under Wine)\n");
  Print("Stop, nothing held", Summarise(idle));
  Print("Stop, Enter held", Summarise(held));
  std::printf("  the hook saw the release in %d of %d Stops with Enter held\n", seen, rounds);
}

// Button 0 held with rapid fire every millisecond repeats its key on every pass, so the
// gaps between the window's WM_KEYDOWNs are the periods: a pass that waits for a look
// shows as a period that long. The unit chose controller 5 and runs on the pad (id 0) as
// a fallback, so it looks for the chosen one once a second.
void Bench::PassesWhileSearching(int seconds) {
  HCZorvelInfo info;
  info.table.deviceIndex = 5;
  info.table.pollInterval = 16;
  info.table.entries[4].rapidFire = 1;
  info.table.entries[4].rapidInterval = 1;
  info.SaveFile(cfg.c_str());
  std::printf("Passes while looking for the chosen controller once a second, pollInterval 16, %d s each\n", seconds);
  for (uint32_t delay : {0u, 80u}) {
    pad.SetEnumDelay(delay);
    Create();
    window.KeepForeground();
    if (!unit->Start(window.Handle())) return;
    window.PumpFor(100);
    window.Take();
    int looks = pad.GlobalCalls(VJ_ENUM_DEVICES);
    pad.SetButton(device, 0, true);
    window.PumpFor(static_cast<DWORD>(seconds) * 1000);
    pad.SetButton(device, 0, false);
    window.PumpFor(50);
    unit->Stop();
    looks = pad.GlobalCalls(VJ_ENUM_DEVICES) - looks;
    std::vector<double> passes, periods;
    for (const HostMessage& m : window.Take())
      if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) passes.push_back(m.ms);
    for (size_t i = 1; i < passes.size(); ++i) periods.push_back(passes[i] - passes[i - 1]);
    char what[64];
    std::snprintf(what, sizeof what, "period, enumerations of %u ms (%d looks)", delay, looks);
    Print(what, Summarise(periods));
    Stats s = Summarise(periods);
    std::printf("  longest pass beyond the 16 ms period: %.3f ms\n", s.max - 16.0);
  }
  pad.SetEnumDelay(0);
}

bool Bench::SetStickCursor(int poll, int speed) {
  wchar_t pollText[16], speedText[16];
  std::swprintf(pollText, 16, L"%d", poll);
  std::swprintf(speedText, 16, L"%d", speed);
  DialogDriver driver;
  driver.Then([](HWND, const SeenDialog& seen) {
    if (!seen.menu) return false;
    SendKeys({VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"コンフィグ") return false;
    SetDlgItemTextW(d, IDC_POLL_TIME, pollText);
    return Press(d, IDC_STICKS);
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"スティック設定") return false;
    SendDlgItemMessageW(d, IDC_STICK_MODE, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(d, IDC_STICK_CURVE, CB_SETCURSEL, 1, 0);
    SetDlgItemTextW(d, IDC_STICK_DEADZONE, L"15");
    SetDlgItemTextW(d, IDC_STICK_CURSOR, speedText);
    return Press(d, IDOK);
  });
  driver.Then([](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, IDOK); });
  HWND owner = window.Handle();
  unit->Call(SLOT_SHOW_MENU, 0, Arg(&owner));
  return driver.Done() && driver.Unexpected() == 0;
}

// Speeds that keep each pass's step within 6 pixels, which the platform's pointer
// acceleration leaves alone, and the travel within a small screen.
void Bench::StickCursor(int seconds) {
  struct Tilt {
    const char* name;
    int32_t x;  // the main stick's X; Y stays centred
    int speed;
  };
  const Tilt tilts[] = {{"full tilt", 65535, 200}, {"quarter tilt", 32767 + 8192, 5000}};
  const int polls[] = {10, 16, 100};
  WriteTable(16);
  std::printf("Main stick as the cursor, %d s per push, curve 1, dead zone 15 %% (target within 2 %%; passes at most 8 ms apart)\n",
              seconds);
  for (int poll : polls) {
    for (const Tilt& t : tilts) {
      Create();
      window.KeepForeground();
      if (!unit->Start(window.Handle()) || !SetStickCursor(poll, t.speed)) {
        std::printf("  the unit could not be started or set\n");
        continue;
      }
      window.KeepForeground();
      SetCursorPos(40, 200);
      window.PumpFor(50);
      // The cursor asked for without a pause: each change is a move the platform made.
      // (Under Wine a low-level mouse hook on this thread stops the moves moving it.)
      POINT from, to, last;
      GetCursorPos(&from);
      last = from;
      std::vector<double> moves;
      double t0 = CounterMs(), end = t0 + seconds * 1000.0;
      pad.SetAxes(device, t.x, 32767);
      for (double now = t0; now < end; now = CounterMs()) {
        window.Pump();
        POINT at;
        GetCursorPos(&at);
        if (at.x == last.x && at.y == last.y) continue;
        moves.push_back(now);
        last = at;
      }
      pad.SetAxes(device, 32767, 32767);
      double pushed = CounterMs() - t0;
      window.PumpFor(100);
      GetCursorPos(&to);
      Release();
      // The figure from the settings, computed here from the axis values.
      double r = std::hypot((t.x - 32767.5) / 32767.5, (32767 - 32767.5) / 32767.5);
      double m = std::min(1.0, (r - 0.15) / 0.85);
      double expected = t.speed * m * m * pushed / 1000;
      std::vector<double> gaps;
      for (size_t i = 1; i < moves.size(); ++i) gaps.push_back(moves[i] - moves[i - 1]);
      Stats g = Summarise(gaps);
      long moved = to.x - from.x;
      std::printf("  poll %3d ms, %-12s %5ld px of %7.1f (%+6.2f %%), %4zu moves, gap p50 %5.1f p99 %5.1f max %5.1f ms\n",
                  poll, t.name, moved, expected, expected > 0 ? 100 * (moved - expected) / expected : 0.0, moves.size(),
                  g.p50, g.p99, g.max);
    }
  }
}

// The steps of one press, in milliseconds: each from the end of the one before.
struct PressSplit {
  enum { TO_EVENT, TO_WAKE, TO_STATE, TO_SEND, TO_WINDOW, TOTAL, STEP_COUNT };
  double step[STEP_COUNT];
  int wakes;        // waits of the sending thread that returned between the change and the send
  double engineWait;  // the sending thread's time waiting for the plug-in's locks
  double fakeWait;    // and for the fake's lock
  double sendCall;  // SendInput's own time
};

const char* const kSplitNames[PressSplit::STEP_COUNT] = {
    "change -> SetEvent called (the fake, host thread)",
    "SetEvent called -> the waiting thread's wait returns",
    "wait returned -> state read (GetDeviceState done)",
    "state read -> SendInput called",
    "SendInput called -> WM_KEYDOWN",
    "total",
};

const TraceRecord* FirstOf(const std::vector<TraceRecord>& r, int point, DWORD thread, int64_t from) {
  for (const TraceRecord& x : r)
    if (x.point == point && (!thread || x.thread == thread) && x.from >= from) return &x;
  return nullptr;
}

// The last record of `point` on `thread` that ended by `until`.
const TraceRecord* LastOf(const std::vector<TraceRecord>& r, int point, DWORD thread, int64_t until) {
  const TraceRecord* last = nullptr;
  for (const TraceRecord& x : r)
    if (x.point == point && x.thread == thread && x.until <= until && (!last || x.until > last->until)) last = &x;
  return last;
}

// The controller's way: the fake's SetEvent, the sending thread's last wait before the
// send, its first state read after it. The floor's: its wake and its send.
bool SplitPress(const std::vector<TraceRecord>& r, int64_t t0, int64_t key, bool floor, PressSplit* out) {
  double perMs = PassTrace::TicksPerMs();
  const TraceRecord* send = nullptr;
  for (const TraceRecord& x : r)
    if (x.point == (floor ? TRACE_FLOOR_SEND : TRACE_SEND) && x.from >= t0 && x.from <= key) send = &x;
  if (!send) return false;
  int waitPoint = floor ? TRACE_FLOOR_WAKE : TRACE_WAIT;
  const TraceRecord* wake = LastOf(r, waitPoint, send->thread, send->from);
  if (!wake) return false;
  const TraceRecord* event = floor ? nullptr : FirstOf(r, TRACE_FAKE_SET_EVENT, 0, t0);
  const TraceRecord* state = floor ? nullptr : FirstOf(r, TRACE_STATE, send->thread, wake->until);
  if (!floor && (!event || !state)) return false;
  int64_t eventAt = floor ? t0 : event->from;
  int64_t stateAt = floor ? wake->until : state->until;
  int64_t marks[] = {t0, eventAt, wake->until, stateAt, send->from, key};
  for (int s = 0; s < PressSplit::TOTAL; ++s) out->step[s] = (marks[s + 1] - marks[s]) / perMs;
  out->step[PressSplit::TOTAL] = (key - t0) / perMs;
  out->wakes = 0;
  out->engineWait = out->fakeWait = 0;
  for (const TraceRecord& x : r) {
    if (x.thread != send->thread || x.until > send->from) continue;
    if (x.point == waitPoint && x.until >= t0) ++out->wakes;
    if (x.from < wake->until) continue;
    if (x.point == TRACE_LOCK_WAIT) out->engineWait += (x.until - x.from) / perMs;
    if (x.point == TRACE_FAKE_WAIT) out->fakeWait += (x.until - x.from) / perMs;
  }
  out->sendCall = (send->until - send->from) / perMs;
  return true;
}

void PrintSplits(const char* load, const std::vector<PressSplit>& controller, const std::vector<PressSplit>& floor) {
  std::printf("  %s: %zu controller presses, %zu floor presses traced (ms: p50 / p99)\n", load, controller.size(),
              floor.size());
  auto column = [](const std::vector<PressSplit>& v, double (*pick)(const PressSplit&, int), int s) {
    std::vector<double> x;
    for (const PressSplit& p : v) x.push_back(pick(p, s));
    return Summarise(x);
  };
  auto step = [](const PressSplit& p, int s) { return p.step[s]; };
  for (int s = 0; s < PressSplit::STEP_COUNT; ++s) {
    Stats c = column(controller, step, s), f = column(floor, step, s);
    std::printf("    %-52s controller %7.3f / %7.3f   floor %7.3f / %7.3f\n", kSplitNames[s], c.p50, c.p99, f.p50,
                f.p99);
  }
  Stats call = column(controller, [](const PressSplit& p, int) { return p.sendCall; }, 0);
  Stats fcall = column(floor, [](const PressSplit& p, int) { return p.sendCall; }, 0);
  std::printf("    %-52s controller %7.3f / %7.3f   floor %7.3f / %7.3f\n", "(SendInput's own time)", call.p50, call.p99,
              fcall.p50, fcall.p99);
  int extraWakes = 0, engine = 0, fake = 0;
  double engineMax = 0, fakeMax = 0;
  for (const PressSplit& p : controller) {
    extraWakes += p.wakes > 1;
    engine += p.engineWait > 0;
    fake += p.fakeWait > 0;
    engineMax = std::max(engineMax, p.engineWait);
    fakeMax = std::max(fakeMax, p.fakeWait);
  }
  std::printf("    presses whose polling thread was woken twice: %d; waited for the plug-in's lock: %d (longest %.3f ms),\n"
              "    for the fake's lock: %d (longest %.3f ms)\n",
              extraWakes, engine, engineMax, fake, fakeMax);
}

std::vector<TraceRecord> Bench::TracedPress(const std::function<void()>& press, int64_t* t0, int64_t* key) {
  window.Take();
  PassTrace::Clear();
  double start = window.Now();
  *t0 = PassTrace::Counter();
  press();
  double took = KeyDownSince(start);
  *key = took < 0 ? 0 : *t0 + static_cast<int64_t>(took * PassTrace::TicksPerMs());
  return PassTrace::Since(*t0);
}

void Bench::TraceRun(int rounds, const char* load) {
  BareSender bare;
  if (!StartUnit(true) || !bare.Start()) return;
  window.PumpFor(200);
  ControllerPress(-1);
  FloorPress(bare, -1);
  std::vector<PressSplit> controller, floor;
  for (int i = 0; i < rounds; ++i) {
    int64_t t0, key;
    PressSplit split;
    window.PumpFor(5 + ((i + 1) * 7) % 23);
    std::vector<TraceRecord> r = TracedPress([&] { pad.SetButton(device, 0, true); }, &t0, &key);
    if (key && SplitPress(r, t0, key, false, &split)) controller.push_back(split);
    pad.SetButton(device, 0, false);
    window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) > 0; }, 1000);
    window.PumpFor(1 + ((i + 1) * 3) % 5);
    r = TracedPress([&] { bare.Press(true); }, &t0, &key);
    if (key && SplitPress(r, t0, key, true, &split)) floor.push_back(split);
    bare.Press(false);
    window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) > 0; }, 1000);
  }
  bare.Stop();
  unit->Stop();
  window.PumpFor(50);
  PrintSplits(load, controller, floor);
}

void Bench::Trace(int rounds, bool loaded) {
  WriteTable(16);
  Create();  // the fake's device exists once the unit is made
  if (!PassTrace::Install(library.Module(), pad.Module())) {
    std::printf("The press traced: the calls cannot be routed through the trace here\n");
    PassTrace::Uninstall();
    return;
  }
  std::printf("The press traced, step by step, beside the bare thread's (pollInterval 16, notified)\n");
  TraceRun(rounds, "idle");
  if (loaded) {
    BusyCores busy;
    if (busy.Start()) {
      window.PumpFor(500);
      TraceRun(rounds, "loaded");
      busy.Stop();
    }
  }
  PassTrace::Uninstall();
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  // The child that keeps every core busy for --loaded.
  if (argc == 3 && std::strcmp(argv[1], "--busy") == 0) return BusyCores::Run(std::strtoul(argv[2], nullptr, 10));
  bool quick = false, loaded = false;
  std::vector<std::string> only;  // figures named on the command line; none: all of them
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--loaded") == 0) {
      loaded = true;
    } else {
      only.push_back(argv[i]);
    }
  }
  auto wanted = [&](const char* name) { return only.empty() || std::find(only.begin(), only.end(), name) != only.end(); };
  HANDLE probe = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  std::printf("high-resolution waitable timer offered: %s\n\n", probe ? "yes" : "no");
  if (probe) CloseHandle(probe);
  Bench bench;
  if (!bench.Open()) return 1;
  if (wanted("stop")) bench.StopLatency(quick ? 10 : 50);
  if (wanted("period")) bench.Period(quick ? 3 : 20);
  if (wanted("latency")) bench.InputLatency(quick ? 30 : 300, loaded);
  if (wanted("cpu")) bench.Cpu(quick ? 3 : 15);
  if (wanted("replug")) bench.Replug(quick ? 3 : 10);
  if (wanted("hook")) bench.StopUnderHook(quick ? 5 : 20);
  if (wanted("search")) bench.PassesWhileSearching(quick ? 3 : 10);
  if (wanted("stick")) bench.StickCursor(2);
  if (std::find(only.begin(), only.end(), "trace") != only.end()) bench.Trace(quick ? 30 : 300, loaded);
  bench.Close();
  return 0;
}
