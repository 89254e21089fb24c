// The entries of the configuration dialog's device list: joystick ids 0, 1, 2, …, each
// named after its number and the product name the platform gives for that id.
#pragma once
#include <windows.h>

#include <cstdint>

const int kDeviceNameLength = 48;
// The most of a product name an entry shows; a longer one is cut and ends in "…".
const int kShownProductLength = 24;

// Whether joyGetPosEx answers for joystick id `id`.
bool DeviceAnswers(UINT id);
// Joystick ids the list holds: id 0 always, then 1, 2, … while joyGetPosEx answers for
// them, and never more than joyGetNumDevs.
UINT ListedDeviceCount();
// "コントローラN (未接続)": the stored choice, kept in the list while nothing answers for it.
void FormatAbsentDeviceName(int32_t id, WCHAR (&out)[kDeviceNameLength]);
// "コントローラN (product name)" for id N, or "コントローラN" where the platform gives no
// name. The platform's field need not end in a zero; trailing blanks are dropped.
void FormatDeviceName(UINT id, WCHAR (&out)[kDeviceNameLength]);
