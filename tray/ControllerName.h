// The name the icon gives the controller the unit uses.
#pragma once
#include <windows.h>

#include <string>

// The product name the platform's joystick functions give joystick `id`, trailing
// blanks dropped; "コントローラN", as the configuration dialog numbers it, when there is none.
std::wstring ControllerName(LONG id);
