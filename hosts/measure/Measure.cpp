// Measures the running plug-in from the host's side and prints the figures:
//   1. how long Stop takes with pollInterval 100;
//   2. the polling period at 16 ms (a key repeated on every pass marks the passes);
//   3. the time from a controller change to the host window's WM_KEYDOWN, beside the
//      time the platform takes to bring the host's own SendInput to its window;
//   4. the polling thread's CPU time at 16 ms;
//   5. Stop with a key held and a low-level keyboard hook on the host's thread,
//      beside Stop with nothing held, and whether the hook saw each release.
//
//   zorvelix_measure.exe [--quick]     (needs zvjoy.dll beside it)
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"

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

struct Stats {
  double mean, p50, p99, max, min;
  size_t n;
};

Stats Summarise(std::vector<double> v) {
  Stats s = {0, 0, 0, 0, 0, v.size()};
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / v.size();
  s.p50 = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(v.size() * 0.99)) - 1)];
  s.max = v.back();
  s.min = v.front();
  return s;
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

class Bench {
 public:
  bool Open();
  void Close();
  void StopLatency(int rounds);
  void Period(int seconds);
  void InputLatency(int rounds);
  void Cpu(int seconds);
  void StopUnderHook(int rounds);

 private:
  bool WriteTable(int32_t pollInterval);
  bool Create();
  void Release();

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

void Bench::InputLatency(int rounds) {
  WriteTable(16);
  Create();
  window.KeepForeground();
  if (!unit->Start(window.Handle())) return;
  window.PumpFor(200);
  std::vector<double> viaPlugin, viaSendInput;
  double first = -1;
  // Round 0 is the polling thread's first output, which also sets up its input queue.
  for (int i = -1; i < rounds; ++i) {
    window.PumpFor(5 + ((i + 1) * 7) % 23);  // any phase of the period
    window.Take();
    double t0 = window.Now();
    pad.SetButton(device, 0, true);
    if (window.WaitFor([&] { return window.Count(WM_KEYDOWN, VK_RETURN) > 0; }, 1000)) {
      for (const HostMessage& m : window.Messages())
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) {
          if (i < 0) {
            first = m.ms - t0;
          } else {
            viaPlugin.push_back(m.ms - t0);
          }
          break;
        }
    }
    pad.SetButton(device, 0, false);
    window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) > 0; }, 1000);
  }
  unit->Stop();
  window.PumpFor(50);
  for (int i = 0; i < rounds; ++i) {
    window.PumpFor(2);
    window.Take();
    INPUT in[1];
    std::memset(in, 0, sizeof in);
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_RETURN;
    double t0 = window.Now();
    SendInput(1, in, sizeof(INPUT));
    if (window.WaitFor([&] { return window.Count(WM_KEYDOWN, VK_RETURN) > 0; }, 1000)) {
      for (const HostMessage& m : window.Messages())
        if (m.message == WM_KEYDOWN) {
          viaSendInput.push_back(m.ms - t0);
          break;
        }
    }
    in[0].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, in, sizeof(INPUT));
    window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) > 0; }, 1000);
  }
  std::printf("Controller change to WM_KEYDOWN, pollInterval 16 (target p99 at most 18 ms)\n");
  Print("virtual controller -> plug-in -> window", Summarise(viaPlugin));
  Print("host's own SendInput -> window", Summarise(viaSendInput));
  std::printf("  the first press after Start (the polling thread's first output): %.3f ms\n", first);
}

void Bench::Cpu(int seconds) {
  WriteTable(16);
  Create();
  std::vector<DWORD> before = ThreadsOfThisProcess();
  window.KeepForeground();
  if (!unit->Start(window.Handle())) return;
  window.PumpFor(100);
  HANDLE polling = nullptr;
  for (DWORD id : ThreadsOfThisProcess())
    if (std::find(before.begin(), before.end(), id) == before.end() && !polling)
      polling = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
  double cpu0 = polling ? ThreadCpuMs(polling) : -1;
  FILETIME c, e, k0, u0, k1, u1;
  GetProcessTimes(GetCurrentProcess(), &c, &e, &k0, &u0);
  double t0 = CounterMs();
  // The host sleeps meanwhile; only the polling thread works.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(seconds) * 1000, 0);
  double wall = CounterMs() - t0;
  double cpu1 = polling ? ThreadCpuMs(polling) : -1;
  GetProcessTimes(GetCurrentProcess(), &c, &e, &k1, &u1);
  auto ft = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  double process = ft(k1) + ft(u1) - ft(k0) - ft(u0);
  unit->Stop();
  if (polling) CloseHandle(polling);
  std::printf("CPU time at pollInterval 16 over %.1f s (target under 0.5 %% of one core, 300 ms a minute)\n",
              wall / 1000);
  if (cpu0 >= 0 && cpu1 >= 0) {
    double thread = cpu1 - cpu0;
    std::printf("  polling thread: %.1f ms, %.1f ms a minute, %.3f %% of one core\n", thread, thread * 60000 / wall,
                thread * 100 / wall);
  } else {
    std::printf("  polling thread: its times are not available here\n");
  }
  std::printf("  whole process:  %.1f ms, %.1f ms a minute, %.3f %% of one core\n", process, process * 60000 / wall,
              process * 100 / wall);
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

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  HANDLE probe = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  std::printf("high-resolution waitable timer offered: %s\n\n", probe ? "yes" : "no");
  if (probe) CloseHandle(probe);
  Bench bench;
  if (!bench.Open()) return 1;
  bench.StopLatency(quick ? 10 : 50);
  bench.Period(quick ? 3 : 20);
  bench.InputLatency(quick ? 30 : 300);
  bench.Cpu(quick ? 5 : 30);
  bench.StopUnderHook(quick ? 5 : 20);
  bench.Close();
  return 0;
}
