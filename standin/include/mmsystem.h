// Stand-in for WinMM: the clock the native lane's tests set, and timer resolution requests.
#pragma once
#include <windows.h>

DWORD WINAPI timeGetTime();

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// Timer resolution requests; each timeBeginPeriod needs its timeEndPeriod.
MMRESULT WINAPI timeBeginPeriod(UINT period);
MMRESULT WINAPI timeEndPeriod(UINT period);

// Joysticks as WinMM numbers them, answered from the virtual controllers (vjoy/).
#define MMSYSERR_NOERROR 0
#define MMSYSERR_INVALPARAM 11
#define JOYERR_NOERROR 0
#define JOYERR_PARMS 165
#define JOYERR_UNPLUGGED 167
#define JOY_RETURNALL 0x000000FF
#define MAXPNAMELEN 32
#define MAX_JOYSTICKOEMVXDNAME 260

struct JOYINFOEX {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwXpos;
  DWORD dwYpos;
  DWORD dwZpos;
  DWORD dwRpos;
  DWORD dwUpos;
  DWORD dwVpos;
  DWORD dwButtons;
  DWORD dwButtonNumber;
  DWORD dwPOV;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
typedef JOYINFOEX* LPJOYINFOEX;
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX layout");

struct JOYCAPSW {
  WORD wMid;
  WORD wPid;
  WCHAR szPname[MAXPNAMELEN];
  UINT wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;
  UINT wNumButtons;
  UINT wPeriodMin, wPeriodMax;
  UINT wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
  UINT wCaps;
  UINT wMaxAxes;
  UINT wNumAxes;
  UINT wMaxButtons;
  WCHAR szRegKey[MAXPNAMELEN];
  WCHAR szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
};
typedef JOYCAPSW* LPJOYCAPSW;

UINT WINAPI joyGetNumDevs();
MMRESULT WINAPI joyGetPosEx(UINT id, LPJOYINFOEX info);
MMRESULT WINAPI joyGetDevCapsW(UINT_PTR id, LPJOYCAPSW caps, UINT size);
