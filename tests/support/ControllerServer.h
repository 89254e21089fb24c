// The virtual controller's in-process server as each lane holds it: linked into the
// program natively, zvjoy.dll (registered for CLSID_DirectInput8) under Wine.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <dinput.h>

// The server's own exports, not the platform's DirectInput8Create.
HRESULT ServerCanUnloadNow();
HRESULT ServerDirectInput8Create(HINSTANCE module, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer);

// A window handle that was valid and no longer is.
HWND DestroyedWindow();
