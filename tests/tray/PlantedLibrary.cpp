// A library a web page might have dropped into the Downloads folder, for the tests that
// plant it beside zorvelix-host.exe under a system library's name (winmm.dll, say):
// loading it leaves a file "<its name>.loaded" beside it, and the functions zorvelix.dll
// takes from winmm are passed on to the system's own copy, so whatever loads it runs on.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;

std::wstring OwnPath() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
  return std::wstring(path, n);
}

void LeaveMarker() {
  std::wstring marker = OwnPath() + L".loaded";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// The system folder's library of the same name, loaded by its full path.
FARPROC SystemFunction(const char* name) {
  static HMODULE system = nullptr;
  if (!system) {
    WCHAR folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    std::wstring own = OwnPath();
    system = LoadLibraryW((std::wstring(folder, n) + own.substr(own.find_last_of(L'\\'))).c_str());
  }
  return system ? GetProcAddress(system, name) : nullptr;
}

// The system's function `name` called with `args`; `failed` when the system has none.
template <class R, class... Args>
R Pass(const char* name, R failed, Args... args) {
  typedef R(WINAPI * Fn)(Args...);
  Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(SystemFunction(name)));
  return fn ? fn(args...) : failed;
}

}  // namespace

// winmm's functions as zorvelix.dll calls them; the .def file gives them their names.
const UINT kFailed = 1;  // MMSYSERR_ERROR
extern "C" {
UINT WINAPI PlantedJoyGetDevCaps(UINT_PTR id, void* caps, UINT size) { return Pass("joyGetDevCapsW", kFailed, id, caps, size); }
UINT WINAPI PlantedJoyGetNumDevs() { return Pass("joyGetNumDevs", 0u); }
UINT WINAPI PlantedJoyGetPosEx(UINT id, void* info) { return Pass("joyGetPosEx", kFailed, id, info); }
UINT WINAPI PlantedTimeBeginPeriod(UINT period) { return Pass("timeBeginPeriod", kFailed, period); }
UINT WINAPI PlantedTimeEndPeriod(UINT period) { return Pass("timeEndPeriod", kFailed, period); }
DWORD WINAPI PlantedTimeGetTime() { return Pass("timeGetTime", static_cast<DWORD>(GetTickCount())); }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    LeaveMarker();
  }
  return TRUE;
}
