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
