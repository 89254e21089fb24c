#include "support/PlatformHooks.h"

#include <gtest/gtest.h>

#include <cstring>

INPUT KeyRecord(WORD vk, WORD scan, DWORD flags) {
  INPUT record;
  // Records are compared as whole blocks of memory, so the union bytes that a keyboard record
  // leaves unused must be zero as well.
  std::memset(&record, 0, sizeof record);
  record.type = INPUT_KEYBOARD;
  record.ki.wVk = vk;
  record.ki.wScan = scan;
  record.ki.dwFlags = flags;
  return record;
}

INPUT MouseRecord(DWORD flags, LONG dx, LONG dy, DWORD data) {
  INPUT record;
  std::memset(&record, 0, sizeof record);
  record.type = INPUT_MOUSE;
  record.mi.dx = dx;
  record.mi.dy = dy;
  record.mi.mouseData = data;
  record.mi.dwFlags = flags;
  return record;
}

bool operator==(const INPUT& a, const INPUT& b) { return std::memcmp(&a, &b, sizeof(INPUT)) == 0; }

void PrintTo(const INPUT& record, std::ostream* out) {
  if (record.type == INPUT_KEYBOARD)
    *out << "key{vk=0x" << std::hex << record.ki.wVk << " scan=0x" << record.ki.wScan << " flags=0x"
         << record.ki.dwFlags << std::dec << "}";
  else if (record.type == INPUT_MOUSE)
    *out << "mouse{flags=0x" << std::hex << record.mi.dwFlags << std::dec << " dx=" << record.mi.dx
         << " dy=" << record.mi.dy << " data=" << static_cast<LONG>(record.mi.mouseData) << "}";
  else
    *out << "input{type=" << record.type << "}";
  // The raw bytes follow the named fields because two records can show the same fields and still
  // differ in a byte that operator== compares.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
  *out << " [";
  for (size_t i = 0; i < sizeof record; ++i) *out << (i ? " " : "") << std::hex << int(bytes[i]) << std::dec;
  *out << "]";
}

bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
void PrintTo(const POINT& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }

std::vector<std::vector<INPUT>> RecordsOf(const std::vector<SentInput>& calls) {
  std::vector<std::vector<INPUT>> out;
  for (const SentInput& call : calls) {
    // The size argument is dropped from the result, so this is where a call with a wrong structure
    // size fails the test.
    EXPECT_EQ(call.size, static_cast<int>(sizeof(INPUT)));
    out.push_back(call.records);
  }
  return out;
}

#ifndef _WIN32

#include <standin/control.h>

namespace {
InputRecorder& recorder() { return standin::Input(); }
}  // namespace

PlatformHooks::PlatformHooks() {
  recorder().Reset();
  standin::SetTime(0);
}
PlatformHooks::~PlatformHooks() { recorder().Reset(); }
void PlatformHooks::SetTime(DWORD milliseconds) { standin::SetTime(milliseconds); }
void PlatformHooks::AdvanceTime(DWORD milliseconds) { standin::AdvanceTime(milliseconds); }

#else

#include <mmsystem.h>

#include <atomic>

#include "vjoy/VirtualControllers.h"

namespace {

InputRecorder& recorder() {
  static InputRecorder r;
  return r;
}
// Atomic, so a thread that reads the time while the test moves the clock gets either the old or
// the new value.
std::atomic<DWORD> hookedClock{0};

UINT WINAPI HookSendInput(UINT count, LPINPUT inputs, int size) { return recorder().SendInput(count, inputs, size); }
BOOL WINAPI HookSetCursorPos(int x, int y) { return recorder().SetCursorPos(x, y); }
BOOL WINAPI HookGetCursorPos(LPPOINT point) { return recorder().GetCursorPos(point); }
HWND WINAPI HookWindowFromPoint(POINT point) { return recorder().WindowFromPoint(point); }
BOOL WINAPI HookGetWindowRect(HWND window, LPRECT rect) { return recorder().GetWindowRect(window, rect); }
int WINAPI HookGetSystemMetrics(int index) { return recorder().GetSystemMetrics(index); }
DWORD WINAPI HookTimeGetTime() { return hookedClock.load(); }
// The platform's joysticks are the virtual controllers, as the stand-in's are.
UINT WINAPI HookJoyGetNumDevs() { return VjJoyGetNumDevs(); }
MMRESULT WINAPI HookJoyGetPosEx(UINT id, LPJOYINFOEX info) { return VjJoyGetPosEx(id, info); }
MMRESULT WINAPI HookJoyGetDevCapsW(UINT_PTR id, LPJOYCAPSW caps, UINT size) {
  return VjJoyGetDevCaps(static_cast<uint32_t>(id), caps, size);
}

// Critical sections held by each thread, counted through the program's imports of
// EnterCriticalSection and LeaveCriticalSection; the last error is kept as it was.
DWORD heldSlot = TlsAlloc();
// The count itself is kept in the slot's pointer value, so a thread that never stored one reads
// null, which is 0, and there is no memory to free per thread.
int HeldByCaller() { return static_cast<int>(reinterpret_cast<intptr_t>(TlsGetValue(heldSlot))); }
void SetHeld(int count) { TlsSetValue(heldSlot, reinterpret_cast<void*>(static_cast<intptr_t>(count))); }
typedef void(WINAPI* SectionCall)(LPCRITICAL_SECTION section);
// Looks the function up by name at run time. A plain call would go through the import entry that
// points at the hook, and the hook would call itself without end.
SectionCall Kernel32Section(const char* name) {
  return reinterpret_cast<SectionCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}
void WINAPI HookEnterCriticalSection(LPCRITICAL_SECTION section) {
  static const SectionCall enter = Kernel32Section("EnterCriticalSection");
  enter(section);
  // Counting starts after the lock is obtained, so a thread still waiting for it is not taken for
  // a holder. TlsGetValue resets the last error when it succeeds, hence the save and restore
  // around the count.
  DWORD error = GetLastError();
  SetHeld(HeldByCaller() + 1);
  SetLastError(error);
}
void WINAPI HookLeaveCriticalSection(LPCRITICAL_SECTION section) {
  static const SectionCall leave = Kernel32Section("LeaveCriticalSection");
  DWORD error = GetLastError();
  // Nested entries add up: a thread that entered twice and leaves once still has a count of 1 and
  // still counts as holding a lock.
  int held = HeldByCaller();
  if (held > 0) SetHeld(held - 1);  // entered before the hooks were in place
  SetLastError(error);
  leave(section);
}

// One import to redirect: the DLL and function as the import table names them, and the function
// that takes the calls. The replacement must have the same signature and calling convention, as
// the cast to void* hides a mismatch from the compiler.
struct Hook {
  const char* dll;
  const char* name;
  void* replacement;
};

const Hook kHooks[] = {
    {"user32.dll", "SendInput", reinterpret_cast<void*>(&HookSendInput)},
    {"user32.dll", "SetCursorPos", reinterpret_cast<void*>(&HookSetCursorPos)},
    {"user32.dll", "GetCursorPos", reinterpret_cast<void*>(&HookGetCursorPos)},
    {"user32.dll", "WindowFromPoint", reinterpret_cast<void*>(&HookWindowFromPoint)},
    {"user32.dll", "GetWindowRect", reinterpret_cast<void*>(&HookGetWindowRect)},
    {"user32.dll", "GetSystemMetrics", reinterpret_cast<void*>(&HookGetSystemMetrics)},
    {"winmm.dll", "timeGetTime", reinterpret_cast<void*>(&HookTimeGetTime)},
    {"winmm.dll", "joyGetNumDevs", reinterpret_cast<void*>(&HookJoyGetNumDevs)},
    {"winmm.dll", "joyGetPosEx", reinterpret_cast<void*>(&HookJoyGetPosEx)},
    {"winmm.dll", "joyGetDevCapsW", reinterpret_cast<void*>(&HookJoyGetDevCapsW)},
    {"kernel32.dll", "EnterCriticalSection", reinterpret_cast<void*>(&HookEnterCriticalSection)},
    {"kernel32.dll", "LeaveCriticalSection", reinterpret_cast<void*>(&HookLeaveCriticalSection)},
};

struct Patched {
  void** slot;
  void* original;
};
// One list for the whole program rather than one per object: destroying a PlatformHooks restores
// and forgets every slot in it.
std::vector<Patched> patched;

// Every import address table entry of this program for dll!name.
std::vector<void**> ImportSlots(const char* dll, const char* name) {
  std::vector<void**> slots;
  // A null name gives the executable's own module, so calls that other DLLs make through their
  // import tables are not redirected. The table's offsets are all relative to this base.
  BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return slots;
  for (const IMAGE_IMPORT_DESCRIPTOR* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       desc->Name; ++desc) {
    // DLL names are compared without regard to case, function names below exactly. The search goes
    // on after a match, because a DLL may have more than one descriptor.
    if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
    // The loader overwrites the FirstThunk entries with function addresses, so the names are read
    // from OriginalFirstThunk where there is one.
    DWORD lookup = desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk;
    const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + lookup);
    IMAGE_THUNK_DATA* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
    // Both arrays run in step: the entry at one position in names tells which function's address
    // stands at the same position in addresses. A zero entry ends them.
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      // An import by ordinal carries a number and no name, so there is nothing to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
        slots.push_back(reinterpret_cast<void**>(&addresses->u1.Function));
    }
  }
  return slots;
}

void Store(void** slot, void* value) {
  DWORD old;
  // The import table may lie in read-only memory, where a plain write would fault. The page is
  // opened for this one write and then gets its former protection back.
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

PlatformHooks::PlatformHooks() {
  recorder().Reset();
  // The recorder and clock are ready before the first slot changes, since other threads can reach
  // the hooks as soon as a slot is written.
  recorder().CountLocksWith(&HeldByCaller);
  hookedClock = 0;
  for (const Hook& hook : kHooks) {
    std::vector<void**> slots = ImportSlots(hook.dll, hook.name);
    // Marks the test as failed but does not stop the loop, so the remaining hooks are still
    // installed.
    if (slots.empty()) ADD_FAILURE() << "the test program does not import " << hook.dll << "!" << hook.name;
    for (void** slot : slots) {
      // The old pointer has to be saved before Store overwrites it, or the destructor could not
      // restore it.
      patched.push_back({slot, *slot});
      Store(slot, hook.replacement);
    }
  }
}

PlatformHooks::~PlatformHooks() {
  // Undone last to first, so a slot that was patched twice ends with the value it had before the
  // first patch.
  for (auto it = patched.rbegin(); it != patched.rend(); ++it) Store(it->slot, it->original);
  patched.clear();
  recorder().Reset();
}

ImportHook::ImportHook(const char* dll, const char* name, void* replacement) {
  slots_ = ImportSlots(dll, name);
  if (slots_.empty()) ADD_FAILURE() << "the test program does not import " << dll << "!" << name;
  for (void** slot : slots_) {
    // If the import is already redirected, this is the earlier hook and not the platform's
    // function. Nested hooks on one import must therefore be destroyed in reverse order of their
    // creation.
    original_ = *slot;
    Store(slot, replacement);
  }
}

ImportHook::~ImportHook() {
  for (void** slot : slots_) Store(slot, original_);
}

void PlatformHooks::SetTime(DWORD milliseconds) { hookedClock = milliseconds; }
// Wraps at 32 bits as timeGetTime does: 0xFFFFFFF0 advanced by 0x20 gives 0x10.
void PlatformHooks::AdvanceTime(DWORD milliseconds) { hookedClock += milliseconds; }

#endif

std::vector<SentInput> PlatformHooks::TakeSent() { return recorder().TakeSent(); }
void PlatformHooks::SetScreen(const ScreenScript& screen) { recorder().SetScreen(screen); }
std::vector<POINT> PlatformHooks::TakeCursorMoves() { return recorder().TakeCursorMoves(); }
std::vector<POINT> PlatformHooks::TakeWindowQueries() { return recorder().TakeWindowQueries(); }
std::string PlatformHooks::TakeCallOrder() { return recorder().TakeCallOrder(); }
unsigned long long PlatformHooks::CallsUnderLock() { return recorder().CallsUnderLock(); }
void PlatformHooks::HoldSends(bool hold) { recorder().HoldSends(hold); }
