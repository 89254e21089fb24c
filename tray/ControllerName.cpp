#include "tray/ControllerName.h"

#include <mmsystem.h>

#include <cstring>

std::wstring ControllerName(LONG id) {
  JOYCAPSW caps;
  std::memset(&caps, 0, sizeof caps);
  if (id >= 0 && joyGetDevCapsW(static_cast<UINT>(id), &caps, sizeof caps) == JOYERR_NOERROR) {
    // A driver may fill the whole field with no zero after it.
    size_t length = 0;
    while (length < MAXPNAMELEN && caps.szPname[length]) ++length;
    while (length > 0 && caps.szPname[length - 1] == L' ') --length;
    if (length) return std::wstring(caps.szPname, length);
  }
  return L"コントローラ" + std::to_wstring(id < 0 ? 0 : id);
}
