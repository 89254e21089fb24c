#include "hosts/measure/PassTrace.h"

#include <dinput.h>

#include <cstring>

namespace {

const LONG kCapacity = 1 << 18;
TraceRecord records[kCapacity];
volatile LONG used = 0;
volatile LONG recording = 0;

// A lock taken at once costs well under a microsecond; a longer Enter waited.
const double kLockWaitMs = 0.005;

int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

decltype(&WaitForMultipleObjects) realWaitMultiple;
decltype(&WaitForSingleObject) realWaitSingle;
decltype(&WaitForSingleObject) realFakeWaitSingle;
decltype(&SetWaitableTimer) realSetTimer;
decltype(&EnterCriticalSection) realEnter;
decltype(&EnterCriticalSection) realFakeEnter;
decltype(&MapVirtualKeyW) realMapVirtualKey;
decltype(&SendInput) realSendInput;
decltype(&SetEvent) realFakeSetEvent;
typedef HRESULT(STDMETHODCALLTYPE* PollMethod)(IDirectInputDevice8W*);
typedef HRESULT(STDMETHODCALLTYPE* StateMethod)(IDirectInputDevice8W*, DWORD, LPVOID);
PollMethod realPoll;
StateMethod realState;

DWORD WINAPI TracedWaitMultiple(DWORD count, const HANDLE* objects, BOOL all, DWORD ms) {
  int64_t from = Ticks();
  DWORD got = realWaitMultiple(count, objects, all, ms);
  PassTrace::Record(TRACE_WAIT, from, got);
  return got;
}

DWORD WINAPI TracedWaitSingle(HANDLE object, DWORD ms) {
  int64_t from = Ticks();
  DWORD got = realWaitSingle(object, ms);
  PassTrace::Record(TRACE_WAIT, from, got);
  return got;
}

DWORD WINAPI TracedFakeWaitSingle(HANDLE object, DWORD ms) {
  int64_t from = Ticks();
  DWORD got = realFakeWaitSingle(object, ms);
  PassTrace::Record(TRACE_FAKE_WAIT, from, got);
  return got;
}

BOOL WINAPI TracedSetTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period, PTIMERAPCROUTINE routine, LPVOID arg,
                           BOOL resume) {
  int64_t from = Ticks();
  BOOL done = realSetTimer(timer, due, period, routine, arg, resume);
  PassTrace::Record(TRACE_TIMER_SET, from);
  return done;
}

void Entered(int point, int64_t from) {
  if (Ticks() - from > kLockWaitMs * PassTrace::TicksPerMs()) PassTrace::Record(point, from);
}

void WINAPI TracedEnter(LPCRITICAL_SECTION section) {
  int64_t from = Ticks();
  realEnter(section);
  Entered(TRACE_LOCK_WAIT, from);
}

void WINAPI TracedFakeEnter(LPCRITICAL_SECTION section) {
  int64_t from = Ticks();
  realFakeEnter(section);
  Entered(TRACE_FAKE_WAIT, from);
}

UINT WINAPI TracedMapVirtualKey(UINT code, UINT type) {
  int64_t from = Ticks();
  UINT got = realMapVirtualKey(code, type);
  PassTrace::Record(TRACE_SCAN_CODE, from);
  return got;
}

UINT WINAPI TracedSendInput(UINT count, LPINPUT inputs, int size) {
  int64_t from = Ticks();
  UINT sent = realSendInput(count, inputs, size);
  PassTrace::Record(TRACE_SEND, from, count);
  return sent;
}

BOOL WINAPI TracedFakeSetEvent(HANDLE event) {
  int64_t from = Ticks();
  BOOL done = realFakeSetEvent(event);
  PassTrace::Record(TRACE_FAKE_SET_EVENT, from);
  return done;
}

HRESULT STDMETHODCALLTYPE TracedPoll(IDirectInputDevice8W* self) {
  int64_t from = Ticks();
  HRESULT hr = realPoll(self);
  PassTrace::Record(TRACE_POLL, from);
  return hr;
}

HRESULT STDMETHODCALLTYPE TracedState(IDirectInputDevice8W* self, DWORD size, LPVOID data) {
  int64_t from = Ticks();
  HRESULT hr = realState(self, size, data);
  PassTrace::Record(TRACE_STATE, from);
  return hr;
}

bool WriteSlot(void** slot, void* value, void** previous) {
  DWORD old;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
  if (previous) *previous = *slot;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
  FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
  return true;
}

// The import address table's slot of `function` from `library` in `module`.
void** ImportSlot(HMODULE module, const char* library, const char* function) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return nullptr;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), library) != 0 || !d->OriginalFirstThunk) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

struct Hook {
  HMODULE* module;
  const char* library;
  const char* function;
  void* wrapper;
  void* real;  // where the slot's own value goes
  void** slot;
};

HMODULE pluginModule, fakeModule;

#define ZV_HOOK(module, library, function, wrapper, real) \
  { &module, library, #function, reinterpret_cast<void*>(wrapper), reinterpret_cast<void*>(&real), nullptr }
Hook hooks[] = {
    ZV_HOOK(pluginModule, "kernel32.dll", WaitForMultipleObjects, TracedWaitMultiple, realWaitMultiple),
    ZV_HOOK(pluginModule, "kernel32.dll", WaitForSingleObject, TracedWaitSingle, realWaitSingle),
    ZV_HOOK(pluginModule, "kernel32.dll", SetWaitableTimer, TracedSetTimer, realSetTimer),
    ZV_HOOK(pluginModule, "kernel32.dll", EnterCriticalSection, TracedEnter, realEnter),
    ZV_HOOK(pluginModule, "user32.dll", MapVirtualKeyW, TracedMapVirtualKey, realMapVirtualKey),
    ZV_HOOK(pluginModule, "user32.dll", SendInput, TracedSendInput, realSendInput),
    ZV_HOOK(fakeModule, "kernel32.dll", SetEvent, TracedFakeSetEvent, realFakeSetEvent),
    ZV_HOOK(fakeModule, "kernel32.dll", WaitForSingleObject, TracedFakeWaitSingle, realFakeWaitSingle),
    ZV_HOOK(fakeModule, "kernel32.dll", EnterCriticalSection, TracedFakeEnter, realFakeEnter),
};
#undef ZV_HOOK

// IDirectInputDevice8W's method table: IUnknown's three, then GetCapabilities to
// GetDeviceState at 9, ..., Escape at 24, Poll at 25.
const int kStateSlot = 9, kPollSlot = 25;
void** deviceMethods = nullptr;

BOOL CALLBACK FirstDevice(LPCDIDEVICEINSTANCEW instance, LPVOID found) {
  *static_cast<GUID*>(found) = instance->guidInstance;
  return DIENUM_STOP;
}

// Every device object of the fake shares one method table: one made here shows it.
void** FakeDeviceMethods(HMODULE fake) {
  auto create = reinterpret_cast<decltype(&DirectInput8Create)>(GetProcAddress(fake, "DirectInput8Create"));
  if (!create) return nullptr;
  IDirectInput8W* input = nullptr;
  if (create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, reinterpret_cast<void**>(&input),
             nullptr) < 0)
    return nullptr;
  void** methods = nullptr;
  GUID guid;
  std::memset(&guid, 0, sizeof guid);
  IDirectInputDevice8W* device = nullptr;
  if (input->EnumDevices(DI8DEVCLASS_GAMECTRL, FirstDevice, &guid, DIEDFL_ATTACHEDONLY) >= 0 &&
      input->CreateDevice(guid, &device, nullptr) >= 0) {
    methods = *reinterpret_cast<void***>(device);
    device->Release();
  }
  input->Release();
  return methods;
}

}  // namespace

namespace PassTrace {

int64_t Counter() { return Ticks(); }

double TicksPerMs() {
  static double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  return perMs;
}

void Record(int point, int64_t from, DWORD value) {
  if (!recording) return;
  LONG at = InterlockedIncrement(&used) - 1;
  if (at >= kCapacity) return;
  TraceRecord& r = records[at];
  r.until = Ticks();
  r.from = from;
  r.thread = GetCurrentThreadId();
  r.point = point;
  r.value = value;
}

int Install(HMODULE plugin, HMODULE fake) {
  pluginModule = plugin;
  fakeModule = fake;
  TicksPerMs();
  int all = 1;
  for (Hook& h : hooks) {
    h.slot = ImportSlot(*h.module, h.library, h.function);
    if (!h.slot || !WriteSlot(h.slot, h.wrapper, static_cast<void**>(h.real))) {
      h.slot = nullptr;
      all = 0;
    }
  }
  deviceMethods = FakeDeviceMethods(fake);
  if (!deviceMethods || !WriteSlot(&deviceMethods[kPollSlot], reinterpret_cast<void*>(TracedPoll),
                                   reinterpret_cast<void**>(&realPoll)) ||
      !WriteSlot(&deviceMethods[kStateSlot], reinterpret_cast<void*>(TracedState),
                 reinterpret_cast<void**>(&realState))) {
    deviceMethods = nullptr;
    all = 0;
  }
  Clear();
  InterlockedExchange(&recording, 1);
  return all;
}

void Uninstall() {
  InterlockedExchange(&recording, 0);
  for (Hook& h : hooks)
    if (h.slot) WriteSlot(h.slot, *static_cast<void**>(h.real), nullptr);
  if (deviceMethods) {
    WriteSlot(&deviceMethods[kPollSlot], reinterpret_cast<void*>(realPoll), nullptr);
    WriteSlot(&deviceMethods[kStateSlot], reinterpret_cast<void*>(realState), nullptr);
    deviceMethods = nullptr;
  }
}

std::vector<TraceRecord> Since(int64_t from) {
  std::vector<TraceRecord> found;
  LONG count = used < kCapacity ? used : kCapacity;
  for (LONG i = 0; i < count; ++i)
    if (records[i].until >= from) found.push_back(records[i]);
  return found;
}

void Clear() { InterlockedExchange(&used, 0); }

}  // namespace PassTrace
