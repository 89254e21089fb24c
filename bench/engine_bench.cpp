// One dispatch pass over 20 active entries: all idle, all held with rapid fire
// waiting, all held with rapid fire on every pass, and all toggling every pass; whole
// Samples idle, firing, and with the main stick moving the cursor. The
// stand-in counts SendInput calls instead of keeping them; every heap allocation
// made during the timed passes is counted too.
#include <benchmark/benchmark.h>
#include <standin/control.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "input/HCJoystick.h"
#include "vjoy/VirtualControllers.h"

// ---- Allocation counting: malloc and friends, and through them operator new.
namespace {
std::atomic<unsigned long long> allocations{0};
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* malloc(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
// operator new takes its blocks from the counted malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

const uint64_t kAllInputs = kEntryBits;

struct Engine {
  MappingTable table;
  HCJoystick joystick;
  DIJOYSTATE state;
  explicit Engine(int rapidInterval) {
    standin::Input().Reset();
    standin::Input().CountOnly(true);
    standin::SetTime(1000);
    std::memset(&table, 0, sizeof table);
    for (int i = 0; i < kInputCount; ++i) {
      MappingEntry& e = table.entries[i];
      e.type = ACT_KEY;
      e.keyCode = 'A' + i;
      e.rapidFire = 1;
      e.rapidInterval = rapidInterval;
      e.pressTime = e.releaseTime = 1000;
    }
  }
  // What Sample does once the state is read.
  void Dispatch(uint64_t mask) {
    joystick.DispatchNormal(&table, mask);
    joystick.prevMask = mask;
  }
};

void Report(benchmark::State& state, unsigned long long allocs, unsigned long long records) {
  state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["records/pass"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}

template <class Pass>
void Run(benchmark::State& state, Engine& engine, Pass pass) {
  unsigned long long records = standin::Input().Records();
  unsigned long long before = allocations.load();
  for (auto _ : state) pass();
  Report(state, allocations.load() - before, standin::Input().Records() - records);
}

void Idle(benchmark::State& state) {
  Engine engine(0);
  Run(state, engine, [&] { engine.Dispatch(0); });
}

// Held, rapid fire on, its interval not yet up: timing tests only, no output.
void HeldRapidWaiting(benchmark::State& state) {
  Engine engine(1000);
  engine.Dispatch(kAllInputs);
  Run(state, engine, [&] { engine.Dispatch(kAllInputs); });
}

// Held, rapid fire repeating on every pass: 44 repeats of two records each.
void HeldRapidFiring(benchmark::State& state) {
  Engine engine(0);
  engine.Dispatch(kAllInputs);
  Run(state, engine, [&] { engine.Dispatch(kAllInputs); });
}

// Every input pressed on one pass and let go on the next.
void Toggling(benchmark::State& state) {
  Engine engine(1000);
  uint64_t mask = 0;
  Run(state, engine, [&] {
    mask ^= kAllInputs;
    engine.Dispatch(mask);
  });
}

// A whole Sample: the lock, one read of the virtual controller (a whole pad: the hat
// and every axis, all at rest) and an idle dispatch.
void SampleIdle(benchmark::State& state) {
  Engine engine(0);
  VjReset();
  int device = VjAddDevice();
  VjShape shape;
  VjDefaultShape(&shape);
  shape.axes = (1u << VJ_AXIS_COUNT) - 1;
  shape.povs = 1;
  for (int32_t& rest : shape.rest) rest = 32767;
  VjSetShape(device, &shape);
  if (!engine.joystick.OpenController(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr)) {
    state.SkipWithError("no virtual controller");
    return;
  }
  Run(state, engine, [&] { engine.joystick.Sample(&engine.table, &engine.state); });
}

// A whole Sample with every button held and repeating: 32 steps noted under the lock
// and sent after it, from the sender's fixed buffer.
void SampleFiring(benchmark::State& state) {
  Engine engine(0);
  VjReset();
  int device = VjAddDevice();
  if (!engine.joystick.OpenController(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr)) {
    state.SkipWithError("no virtual controller");
    return;
  }
  for (int button = 0; button < 32; ++button) VjSetButton(device, button, 1);
  engine.joystick.Sample(&engine.table, &engine.state);
  Run(state, engine, [&] { engine.joystick.Sample(&engine.table, &engine.state); });
}

// A whole Sample with the main stick in cursor mode at full tilt, the counter 8 ms on
// per pass: the motion's arithmetic and one move record a pass.
void SampleCursor(benchmark::State& state) {
  Engine engine(0);
  for (MappingEntry& e : engine.table.entries) e.type = ACT_NONE;
  engine.table.sticks[0] = {STICK_CURSOR, 150, 800, 10, 1, 0, {0, 0}};
  VjReset();
  int device = VjAddDevice();
  if (!engine.joystick.OpenController(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr)) {
    state.SkipWithError("no virtual controller");
    return;
  }
  VjSetAxes(device, 65535, 32767);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  long long step = frequency.QuadPart * 8 / 1000;
  standin::HoldPerformanceCounter(1000 * step);
  engine.joystick.Sample(&engine.table, &engine.state);
  Run(state, engine, [&] {
    standin::AdvancePerformanceCounter(step);
    engine.joystick.Sample(&engine.table, &engine.state);
  });
  standin::HoldPerformanceCounter(-1);
}

}  // namespace

BENCHMARK(Idle);
BENCHMARK(HeldRapidWaiting);
BENCHMARK(HeldRapidFiring);
BENCHMARK(Toggling);
BENCHMARK(SampleIdle);
BENCHMARK(SampleFiring);
BENCHMARK(SampleCursor);
BENCHMARK_MAIN();
