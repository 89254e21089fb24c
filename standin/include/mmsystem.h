// Stand-in for the WinMM clock; the native lane's tests set the time.
#pragma once
#include <windows.h>

DWORD WINAPI timeGetTime();
