#include "ui/DeviceNames.h"

#include <mmsystem.h>

#include <cstring>

bool DeviceAnswers(UINT id) {
  JOYINFOEX state;
  std::memset(&state, 0, sizeof state);
  state.dwSize = sizeof state;
  state.dwFlags = JOY_RETURNALL;
  return joyGetPosEx(id, &state) == JOYERR_NOERROR;
}

UINT ListedDeviceCount() {
  // No more ids than the platform has: a driver that answers every id ends here too.
  UINT count = joyGetNumDevs();
  UINT listed = 1;
  for (UINT id = 1; id < count && DeviceAnswers(id); ++id) ++listed;
  return listed;
}

void FormatAbsentDeviceName(int32_t id, WCHAR (&out)[kDeviceNameLength]) {
  wsprintfW(out, L"コントローラ%d (未接続)", id);
}

void FormatDeviceName(UINT id, WCHAR (&out)[kDeviceNameLength]) {
  int written = wsprintfW(out, L"コントローラ%u", id);
  JOYCAPSW caps;
  std::memset(&caps, 0, sizeof caps);
  if (joyGetDevCapsW(id, &caps, sizeof caps) != JOYERR_NOERROR) return;
  int length = 0;
  while (length < MAXPNAMELEN && caps.szPname[length]) ++length;
  while (length > 0 && caps.szPname[length - 1] == L' ') --length;
  if (!length) return;
  WCHAR* at = out + written;
  *at++ = L' ';
  *at++ = L'(';
  // A name over the limit gives up one character for the ellipsis, so the shown part stays within
  // kShownProductLength.
  int shown = length > kShownProductLength ? kShownProductLength - 1 : length;
  for (int i = 0; i < shown; ++i) *at++ = caps.szPname[i];
  if (shown < length) *at++ = L'…';
  *at++ = L')';
  *at = 0;
}
