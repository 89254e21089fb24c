#include "tray/ControllerName.h"

#include <mmsystem.h>

#include <cstring>

namespace {

typedef MMRESULT(WINAPI* JoyGetDevCapsFn)(UINT_PTR id, LPJOYCAPSW caps, UINT size);

// The platform's answer for `id`. The program does not import winmm: it is not among the
// libraries Windows always takes from its own folder, so an import would load a winmm.dll
// lying beside the program before any of its code ran. It is taken here by its full path.
MMRESULT AskCaps(UINT id, JOYCAPSW* caps) {
  WCHAR path[MAX_PATH];
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  const WCHAR kName[] = L"\\winmm.dll";
  if (!length || length + sizeof kName / sizeof kName[0] > MAX_PATH) return MMSYSERR_ERROR;
  std::memcpy(path + length, kName, sizeof kName);
  HMODULE winmm = LoadLibraryW(path);
  if (!winmm) return MMSYSERR_ERROR;
  JoyGetDevCapsFn ask = reinterpret_cast<JoyGetDevCapsFn>(reinterpret_cast<void*>(GetProcAddress(winmm, "joyGetDevCapsW")));
  MMRESULT result = ask ? ask(id, caps, sizeof *caps) : MMSYSERR_ERROR;
  FreeLibrary(winmm);
  return result;
}

}  // namespace

std::wstring ControllerName(LONG id) {
  JOYCAPSW caps;
  std::memset(&caps, 0, sizeof caps);
  if (id >= 0 && AskCaps(static_cast<UINT>(id), &caps) == JOYERR_NOERROR) {
    // A driver may fill the whole field with no zero after it.
    size_t length = 0;
    while (length < MAXPNAMELEN && caps.szPname[length]) ++length;
    while (length > 0 && caps.szPname[length - 1] == L' ') --length;
    if (length) return std::wstring(caps.szPname, length);
  }
  return L"コントローラ" + std::to_wstring(id < 0 ? 0 : id);
}
