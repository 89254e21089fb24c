// Stand-in for the small Win32 subset the product core calls, for the native lane.
// Declared from the platform's documentation; the behaviour lives in standin/src and
// is scripted by tests through <standin/control.h>. Integer widths follow the 32-bit
// Windows ABI wherever a record layout is part of a contract (INPUT, file formats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define CONST const

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
// A fixed 32-bit type rather than unsigned long, which is 64 bits wide on many 64-bit hosts and
// would stretch INPUT and the other fixed records.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// The width of wchar_t follows the compiler, 2 bytes on Windows and often 4 elsewhere, so byte
// sizes of text must come from sizeof(WCHAR).
typedef wchar_t WCHAR;
typedef char CHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
// The _PTR types follow the host's pointer width, so they do not belong in a record whose layout
// must stay that of 32-bit Windows.
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef ULONG_PTR SIZE_T;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef WORD ATOM;

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
// A distinct struct for each handle kind makes the compiler reject an HMENU passed as an HWND.
// HANDLE is void*, so any of them still converts to it silently.
struct HWND__ { int unused; };
typedef HWND__* HWND;
struct HINSTANCE__ { int unused; };
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HICON__ { int unused; };
typedef HICON__* HICON;
struct HMENU__ { int unused; };
typedef HMENU__* HMENU;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define MAX_PATH 260
// All bits set, not null. A failed CreateFileW is tested against this value, whereas a failed
// CreateEventW or CreateThread gives null.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// Keeps the low 16 bits and widens them to a pointer, so 0x12345 becomes 0x2345. The result is a
// number in pointer form and must not be read as text.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// Errors
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
// On Windows this can accompany success: CreateFileW with OPEN_ALWAYS or CREATE_ALWAYS leaves it
// when the file was already there. Judge failure by the handle, not by this code.
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_IO_DEVICE 1117L
#define ERROR_UNABLE_TO_REMOVE_REPLACED 1175L
// After this error the content survives only under the replacement's name, so a caller that
// deletes its temporary file on failure would lose the last copy.
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT 1176L
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 1177L

#define S_OK ((HRESULT)0L)
// A success code that is not S_OK: SUCCEEDED accepts it, while a comparison with S_OK does not.
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
// The cast to a signed 32-bit HRESULT decides the sign. 0x80004005 becomes -2147467259 and counts
// as failure; as a 64-bit long it would stay positive and pass.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// Files
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
// The dispositions are plain values, not bits, so exactly one is passed. CREATE_NEW |
// CREATE_ALWAYS would be 3, which is OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
// Compare with this before testing any attribute: every bit is set, so a missing file would
// otherwise pass the FILE_ATTRIBUTE_DIRECTORY test.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
// Declared but not defined in this header, so code that includes it alone can pass a pointer, such
// as null for synchronous calls, but cannot create a record.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
// At the end of a file this succeeds with a count of 0, so a read loop must look at the count as
// well as the result.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
// TRUE does not prove that everything was written. With LimitWrites(10, false) a 16-byte write
// returns TRUE and a count of 10, so callers must compare the two counts.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
BOOL WINAPI FlushFileBuffers(HANDLE file);
// Serves files, threads, events and timers; heaps end with HeapDestroy instead. Closing a thread's
// handle does not stop the thread.
BOOL WINAPI CloseHandle(HANDLE object);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD high);
BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
#define REPLACEFILE_WRITE_THROUGH 0x00000001u
#define REPLACEFILE_IGNORE_MERGE_ERRORS 0x00000002u
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x00000004u
// The file to be overwritten comes first and the new content second, the reverse of MoveFileExW's
// from and to.
BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                         LPVOID reserved);
BOOL WINAPI DeleteFileW(LPCWSTR name);
DWORD WINAPI GetFileAttributesW(LPCWSTR name);
BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes);
BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security);
BOOL WINAPI RemoveDirectoryW(LPCWSTR name);
// Counts here are characters, not bytes. It comes before the buffer in this call and the next, but
// after it in GetModuleFileNameW.
DWORD WINAPI GetTempPathW(DWORD count, LPWSTR buffer);
DWORD WINAPI GetCurrentDirectoryW(DWORD count, LPWSTR buffer);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD count);
HMODULE WINAPI GetModuleHandleW(LPCWSTR name);
DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetCurrentThreadId();

// Library entry reasons
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Global atoms
#define MAKEINTATOM(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// Every successful add holds a reference of its own, so each needs a GlobalDeleteAtom. A result of
// 0 means failure and holds nothing.
ATOM WINAPI GlobalAddAtomW(LPCWSTR name);
ATOM WINAPI GlobalDeleteAtom(ATOM atom);
ATOM WINAPI GlobalFindAtomW(LPCWSTR name);

// Threads, events, waitable timers and waits
#define INFINITE 0xFFFFFFFFu
// For a wait on several objects the result is this plus the index of the object, so 2 means the
// third handle.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// A thread that returns 259 itself looks as if it were still running. A wait on its handle with a
// timeout of 0 tells the two apart.
#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define CREATE_WAITABLE_TIMER_MANUAL_RESET 0x00000001u
// Creation with this flag can fail on systems that lack it, so a caller needs a fallback without
// it.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002u
#define SYNCHRONIZE 0x00100000u
#define TIMER_MODIFY_STATE 0x00000002u
#define TIMER_ALL_ACCESS 0x001F0003u

typedef int64_t LONGLONG;
// The halves overlay QuadPart on a little-endian host: -10000 gives LowPart 0xFFFFD8F0 and
// HighPart -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
typedef void(CALLBACK* PTIMERAPCROUTINE)(LPVOID argument, DWORD timerLow, DWORD timerHigh);

// Gives null on failure. The parameter is passed as a bare pointer, so what it points to must live
// until the new thread has finished with it.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD threadId);
DWORD WINAPI ResumeThread(HANDLE thread);
BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD code);
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);
// With waitAll false and several objects signalled, the lowest index is reported, so the order of
// the array sets the priority.
DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
void WINAPI Sleep(DWORD milliseconds);
// With manualReset false, a satisfied wait resets the event and releases one thread; otherwise it
// stays set until ResetEvent.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCWSTR name);
// Kernel objects of this process only (DUPLICATE_SAME_ACCESS).
#define DUPLICATE_SAME_ACCESS 0x00000002u
HANDLE WINAPI GetCurrentProcess();
// The copy is a handle in its own right: both need CloseHandle, and the object lives until the
// last one is closed.
BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                            DWORD access, BOOL inherit, DWORD options);
BOOL WINAPI SetEvent(HANDLE event);
BOOL WINAPI ResetEvent(HANDLE event);
HANDLE WINAPI CreateWaitableTimerExW(LPSECURITY_ATTRIBUTES security, LPCWSTR name, DWORD flags, DWORD access);
// A negative due time is relative and in 100 ns units, so 5 ms is -50000; periodMs is in
// milliseconds.
BOOL WINAPI SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG periodMs, PTIMERAPCROUTINE completion,
                             LPVOID argument, BOOL resume);
BOOL WINAPI CancelWaitableTimer(HANDLE timer);
// Scale by the frequency, and mind overflow: 1000 seconds at 10^9 per second is 10^12 ticks, and
// multiplying that by 10^7 exceeds 64 bits.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Memory
#define ZeroMemory(destination, length) std::memset((destination), 0, (length))
#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_ZERO_MEMORY 0x00000008u

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

void WINAPI GetSystemInfo(LPSYSTEM_INFO info);
HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
BOOL WINAPI HeapDestroy(HANDLE heap);
LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// On failure this gives null and the old block stays allocated. Keep the old pointer until the
// result is checked, or the block is lost.
LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);
BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID memory);

// Windows and messages
#define WM_SETTEXT 0x000C
// The capacity in wParam includes the terminator, which WM_GETTEXTLENGTH leaves out: a text of 5
// characters needs 6.
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, so a pointer in lParam must outlive the
// call, unlike with SendMessageW.
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#define ERROR_INVALID_WINDOW_HANDLE 1400L
BOOL WINAPI IsWindow(HWND window);
// One message number per name for the process's life, from 0xC000 up; 0 for no name.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name);

// Images from a module's resources; the native lane's modules hold none.
#define IMAGE_ICON 1
#define LR_SHARED 0x00008000u

HANDLE WINAPI LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

// Keyboard
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3
// Unlike MAPVK_VK_TO_VSC, this can put a prefix such as 0xE0 in the high byte for extended keys.
// The prefix must become KEYEVENTF_EXTENDEDKEY when the key is sent.
#define MAPVK_VK_TO_VSC_EX 4

UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType);

#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// The function keys are consecutive, so Fn is VK_F1 + n - 1: F13 is 0x70 + 12 = 0x7C. The run ends
// with F24 at 0x87.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_BROWSER_BACK 0xA6
#define VK_BROWSER_FORWARD 0xA7
#define VK_BROWSER_REFRESH 0xA8
#define VK_BROWSER_STOP 0xA9
#define VK_BROWSER_SEARCH 0xAA
#define VK_BROWSER_FAVORITES 0xAB
#define VK_BROWSER_HOME 0xAC
#define VK_VOLUME_MUTE 0xAD
#define VK_VOLUME_DOWN 0xAE
#define VK_VOLUME_UP 0xAF
#define VK_MEDIA_NEXT_TRACK 0xB0
#define VK_MEDIA_PREV_TRACK 0xB1
#define VK_MEDIA_STOP 0xB2
#define VK_MEDIA_PLAY_PAUSE 0xB3
#define VK_LAUNCH_MAIL 0xB4
#define VK_LAUNCH_MEDIA_SELECT 0xB5
#define VK_LAUNCH_APP1 0xB6
#define VK_LAUNCH_APP2 0xB7
#define VK_OEM_1 0xBA
#define VK_OEM_102 0xE2

// Synthetic input. dwExtraInfo is 32 bits wide here so that a record has the
// 28-byte layout of 32-bit Windows on this lane too.
#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
// wScan then carries one UTF-16 unit, so a character above U+FFFF takes two key presses, even
// where a single WCHAR could hold it.
#define KEYEVENTF_UNICODE 0x0004
#define KEYEVENTF_SCANCODE 0x0008
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
// The signed distance travels in the unsigned mouseData: one notch back, -120, is stored as
// 0xFFFFFF88.
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_HWHEEL 0x1000
#define MOUSEEVENTF_ABSOLUTE 0x8000
#define WHEEL_DELTA 120

struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  DWORD dwExtraInfo;
};
struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  DWORD dwExtraInfo;
};
struct HARDWAREINPUT {
  DWORD uMsg;
  WORD wParamL;
  WORD wParamH;
};
// type says which union member counts. Clear the record before filling it, since a shorter member
// leaves the remaining bytes as they were.
struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
    HARDWAREINPUT hi;
  };
};
typedef INPUT* LPINPUT;
// 4 bytes of type plus the largest member, MOUSEINPUT, at 6 x 4 = 24. A pointer-wide dwExtraInfo
// would break this on a 64-bit host.
static_assert(sizeof(INPUT) == 28, "the 32-bit record layout");

UINT WINAPI SendInput(UINT count, LPINPUT inputs, int size);

// Cursor, screen and window geometry
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;
// right and bottom lie just outside the area, so the width is right - left with nothing added.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

BOOL WINAPI SetCursorPos(int x, int y);
BOOL WINAPI GetCursorPos(LPPOINT point);
HWND WINAPI WindowFromPoint(POINT point);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
int WINAPI GetSystemMetrics(int index);

// Popup menu alignment
#define TPM_LEFTALIGN 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_RIGHTALIGN 0x0008
// This and TPM_LEFTALIGN are 0, the absence of the other alignment bits, so testing for them with
// & never succeeds.
#define TPM_TOPALIGN 0x0000
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

// Critical sections: recursive, owned by one thread at a time.
struct CRITICAL_SECTION {
  // Plain storage whose contents belong to the four functions below. The compiler would allow a
  // copy, but a section must stay at the address where it was initialised.
  alignas(16) unsigned char opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);
// A thread that enters twice must leave twice before another can get in. A section still held
// during SendInput shows up in SentInput::locksHeld.
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);

// Formatting: %c takes a wide character, %s a wide text, as wsprintfW does.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
