// Errors, modules, heaps, the clock and text windows of the native stand-in.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "standin/control.h"
#include "state.h"

namespace {

// Answers the Win32 error, module, heap, window text, atom and clock calls from process memory, so
// a test controls what they report. The tables sit in one System behind one lock; the last error
// is kept for each thread and the clock is atomic, so neither needs that lock. Heap handles are
// pointers to Heap records, looked up in System::heaps before use. The functions in namespace
// standin set up modules, windows and time, arm failures and count what is still alive.
thread_local DWORD lastError = 0;

// Books for one heap: blocks maps each live pointer to the size asked for, and used is the sum of
// those sizes. Alloc, realloc and free must change both together.
struct Heap {
  std::map<void*, size_t> blocks;
  size_t limit = 0;  // a heap created with a maximum size grows no further; 0: growable
  size_t used = 0;
};

struct System {
  std::mutex lock;
  std::map<HMODULE, std::wstring> modules;
  bool failModuleName = false;
  std::set<Heap*> heaps;
  bool failHeapCreate = false;
  // Allocations still granted across all heaps; negative means no limit.
  long heapAllocBudget = -1;
  std::map<HWND, std::wstring> windows;
  std::vector<standin::PostedMessage> posted;
  uintptr_t nextWindow = 0x20000;
  // Global atoms from 0xC000 up, by name (compared exactly), with their references.
  std::map<std::wstring, std::pair<ATOM, int>> atoms;
  ATOM nextAtom = 0xC000;
  bool failAtoms = false;
};

System& sys() {
  static System s;
  return s;
}

std::atomic<DWORD> clockNow{0};

// Spends one unit per allocation or reallocation, so a budget of 2 lets two through and fails the
// third and those after it. The caller holds the lock.
bool TakeAllocation(System& s) {
  if (s.heapAllocBudget < 0) return true;
  if (s.heapAllocBudget == 0) return false;
  --s.heapAllocBudget;
  return true;
}

// A fixed-size heap gives at most this much in one block (32-bit Windows: a little under 512 KB).
const size_t kFixedHeapLargestBlock = 0x7FFF8;

// The platform faults on a heap handle that is not a heap (Wine is kinder and answers
// with a failure): the stand-in stops the program, as Windows would.
Heap* LiveHeap(System& s, HANDLE handle, const char* function) {
  Heap* heap = static_cast<Heap*>(handle);
  // The pointer is just compared here, so a bad handle is not dereferenced.
  if (!s.heaps.count(heap)) {
    std::fprintf(stderr, "standin: %s on %p, which is not a heap\n", function, handle);
    std::abort();
  }
  return heap;
}

// The caller passes used without the block being resized. With a limit of 8192 and 8000 used, 192
// more bytes fit and 193 do not. A heap without a limit skips both checks.
bool HeapHasRoom(const Heap& heap, size_t used, size_t bytes) {
  return !heap.limit || (bytes <= kFixedHeapLargestBlock && used + bytes <= heap.limit);
}

}  // namespace

DWORD WINAPI GetLastError() { return lastError; }
void WINAPI SetLastError(DWORD error) { lastError = error; }

DWORD WINAPI GetCurrentProcessId() { return 4242; }

// ---- Modules

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD count) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.modules.find(module);
  // A module is known only after SetModuleFileName, and this holds for the null module too.
  if (s.failModuleName || it == s.modules.end()) {
    SetLastError(126);  // ERROR_MOD_NOT_FOUND
    return 0;
  }
  if (!buffer || count == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::wstring& name = it->second;
  // The strict comparison leaves room for the terminator. A 3-character name with count 4 is
  // copied whole and returns 3; with count 3 it is cut to 2 characters and also returns 3, so the
  // last error tells the two apart.
  if (name.size() < count) {
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
  }
  // Too small: truncated to count characters including the terminator.
  std::memcpy(buffer, name.c_str(), (count - 1) * sizeof(wchar_t));
  buffer[count - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return count;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  if (name) return nullptr;
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

// ---- Heaps

void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
  std::memset(info, 0, sizeof *info);
  info->dwPageSize = 4096;
  info->dwNumberOfProcessors = 2;
  info->dwAllocationGranularity = 65536;
}

HANDLE WINAPI HeapCreate(DWORD, SIZE_T initialSize, SIZE_T maximumSize) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.failHeapCreate) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Heap* heap = new Heap;
  if (maximumSize) {
    const size_t page = 4096;
    // The larger of the two sizes, rounded up to whole pages: 5000 becomes 8192. A maximum of 0
    // leaves the limit at 0, which makes the heap growable.
    size_t bound = initialSize > maximumSize ? initialSize : maximumSize;
    heap->limit = (bound + page - 1) / page * page;
  }
  s.heaps.insert(heap);
  return heap;
}

BOOL WINAPI HeapDestroy(HANDLE handle) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  Heap* heap = static_cast<Heap*>(handle);
  if (!s.heaps.erase(heap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Blocks still allocated are freed with their heap, so their pointers die here.
  for (auto& [p, n] : heap->blocks) std::free(p);
  delete heap;
  return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  Heap* heap = LiveHeap(s, handle, "HeapAlloc");
  // Room is checked first, so a request refused for size does not use up the allocation budget.
  if (!HeapHasRoom(*heap, heap->used, bytes) || !TakeAllocation(s)) return nullptr;
  // An empty request still gets a pointer of its own; it is recorded with size 0, which HeapSize
  // then reports.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  if (flags & HEAP_ZERO_MEMORY) std::memset(p, 0, bytes);
  heap->blocks[p] = bytes;
  heap->used += bytes;
  return p;
}

// Until realloc succeeds the old block and its books are untouched, so after a null result the
// caller still owns the old memory.
LPVOID WINAPI HeapReAlloc(HANDLE handle, DWORD flags, LPVOID memory, SIZE_T bytes) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  Heap* heap = LiveHeap(s, handle, "HeapReAlloc");
  if (!heap->blocks.count(memory)) return nullptr;
  size_t old = heap->blocks[memory];
  // The old size is taken off first, as the block gives it back: with 4000 used, growing a block
  // from 3000 to 5000 is checked as 1000 + 5000.
  if (!HeapHasRoom(*heap, heap->used - old, bytes) || !TakeAllocation(s)) return nullptr;
  void* p = std::realloc(memory, bytes ? bytes : 1);
  if (!p) return nullptr;
  // Just the grown part is cleared; the old contents stay.
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(static_cast<char*>(p) + old, 0, bytes - old);
  heap->blocks.erase(memory);
  heap->blocks[p] = bytes;
  // For a shrinking block the unsigned difference wraps, and the addition wraps back: 100 to 40
  // lowers used by 60.
  heap->used += bytes - old;
  return p;
}

BOOL WINAPI HeapFree(HANDLE handle, DWORD, LPVOID memory) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  Heap* heap = LiveHeap(s, handle, "HeapFree");
  // Freeing null succeeds, but the heap handle has been checked by then.
  if (!memory) return TRUE;
  auto it = heap->blocks.find(memory);
  if (it == heap->blocks.end()) return FALSE;
  heap->used -= it->second;
  heap->blocks.erase(it);
  std::free(memory);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE handle, DWORD, LPCVOID memory) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  Heap* heap = LiveHeap(s, handle, "HeapSize");
  auto it = heap->blocks.find(const_cast<void*>(memory));
  return it == heap->blocks.end() ? static_cast<SIZE_T>(-1) : it->second;
}

// ---- Windows holding a text

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.windows.find(window);
  if (it == s.windows.end()) return 0;
  std::wstring& text = it->second;
  switch (message) {
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text.size());
    case WM_GETTEXT: {
      WCHAR* out = reinterpret_cast<WCHAR*>(lParam);
      // A size of 0 must stop here, because wParam - 1 would wrap to a huge count.
      if (!out || wParam == 0) return 0;
      // wParam counts the terminator: with 4, "hello" is copied as "hel" and 3 is returned.
      size_t n = std::min<size_t>(text.size(), wParam - 1);
      std::memcpy(out, text.data(), n * sizeof(WCHAR));
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT:
      text = lParam ? reinterpret_cast<const WCHAR*>(lParam) : L"";
      return TRUE;
    default:
      return 0;
  }
}

// Kept in posting order for the test to take; a window that does not exist refuses.
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.windows.count(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  s.posted.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
  return TRUE;
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  // Kept apart from System and not cleared by Reset, so a number a caller has stored stays right
  // for the whole run.
  static std::mutex lock;
  static std::map<std::wstring, UINT> numbers;
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> g(lock);
  auto it = numbers.find(name);
  // Numbers follow the table size: the first name gets 0xC000, the second 0xC001. Entries are not
  // removed, so no number is given twice.
  if (it == numbers.end()) it = numbers.emplace(name, 0xC000u + static_cast<UINT>(numbers.size())).first;
  return it->second;
}

BOOL WINAPI IsWindow(HWND window) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  return s.windows.count(window) ? TRUE : FALSE;
}

// ---- Global atoms

ATOM WINAPI GlobalAddAtomW(LPCWSTR name) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  if (!name || !*name || s.failAtoms) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto it = s.atoms.find(name);
  // A new name starts with 0 references and the line below counts this one. Adding a name twice
  // returns the same atom with a count of 2, and it then takes two deletes to remove it.
  if (it == s.atoms.end()) it = s.atoms.emplace(name, std::make_pair(s.nextAtom++, 0)).first;
  ++it->second.second;
  return it->second.first;
}

ATOM WINAPI GlobalDeleteAtom(ATOM atom) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto it = s.atoms.begin(); it != s.atoms.end(); ++it) {
    if (it->second.first != atom) continue;
    // 0 is the answer for success even while references remain; an unknown atom is handed back
    // instead.
    if (--it->second.second == 0) s.atoms.erase(it);
    return 0;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return atom;
}

ATOM WINAPI GlobalFindAtomW(LPCWSTR name) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  // Looks the name up without adding a reference.
  auto it = name ? s.atoms.find(name) : s.atoms.end();
  return it == s.atoms.end() ? 0 : it->second.first;
}

// ---- Clock

DWORD WINAPI timeGetTime() { return clockNow.load(std::memory_order_relaxed); }

// Live heaps and atoms stay, so LiveHeapCount and AtomCount carry over a reset. Window numbers
// also run on, so an old window handle does not name a new window.
void standin_internal::ResetSystem() {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.modules.clear();
  s.failModuleName = false;
  s.failHeapCreate = false;
  s.heapAllocBudget = -1;
  s.windows.clear();
  s.posted.clear();
  s.failAtoms = false;
  clockNow = 0;
}

namespace standin {

void Reset() {
  standin_internal::ResetFiles();
  standin_internal::ResetSystem();
  standin_internal::ResetThreads();
  standin_internal::ResetKeyboard();
  // Clears the calling thread's error only.
  SetLastError(0);
}

void SetModuleFileName(HMODULE module, const std::wstring& name) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.modules[module] = name;
}

void FailModuleFileName(bool fail) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.failModuleName = fail;
}

void FailHeapCreate(bool fail) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.failHeapCreate = fail;
}

void FailHeapAllocsAfter(long count) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.heapAllocBudget = count;
}

int LiveHeapCount() {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  return static_cast<int>(s.heaps.size());
}

size_t LiveHeapBlocks(HANDLE handle) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  Heap* heap = static_cast<Heap*>(handle);
  // The handle is looked up before it is used, so a destroyed heap gives 0 and does not stop the
  // program as LiveHeap would.
  return s.heaps.count(heap) ? heap->blocks.size() : 0;
}

void FailAtoms(bool fail) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.failAtoms = fail;
}

int AtomCount(const std::wstring& name) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.atoms.find(name);
  return it == s.atoms.end() ? 0 : it->second.second;
}

HWND CreateTextWindow(const std::wstring& text) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  HWND w = reinterpret_cast<HWND>(s.nextWindow);
  s.nextWindow += 0x10;
  s.windows[w] = text;
  return w;
}

void DestroyTextWindow(HWND window) {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  s.windows.erase(window);
}

std::vector<PostedMessage> TakePostedMessages() {
  System& s = sys();
  std::lock_guard<std::mutex> g(s.lock);
  std::vector<PostedMessage> out;
  // The swap empties the queue under the lock, so each message is taken once.
  out.swap(s.posted);
  return out;
}

void SetTime(DWORD milliseconds) { clockNow = milliseconds; }
// The sum wraps as a DWORD: 0xFFFFFFFF advanced by 1 is 0.
void AdvanceTime(DWORD milliseconds) { clockNow += milliseconds; }

}  // namespace standin
