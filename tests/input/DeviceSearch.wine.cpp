// The search thread's window on the platform itself: a message-only window that asks
// for the arrivals of HID interfaces, and an arrival sent to it that takes a controller
// at once, with the test's clock standing still so that no look comes due by time.
#include <gtest/gtest.h>
#include <windows.h>
#include <dbt.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "input/HCDeviceSearch.h"
#include "input/HCJoystick.h"
#include "support/PlatformHooks.h"
#include "vjoy/VirtualControllers.h"

namespace {

const GUID kHid = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

struct Registration {
  HANDLE recipient;
  DEV_BROADCAST_DEVICEINTERFACE_W filter;
  DWORD flags;
  int calls;
};
Registration registration;
void* originalRegister = nullptr;

HDEVNOTIFY WINAPI RecordRegister(HANDLE recipient, LPVOID filter, DWORD flags) {
  registration.recipient = recipient;
  std::memcpy(&registration.filter, filter, sizeof registration.filter);
  registration.flags = flags;
  ++registration.calls;
  return reinterpret_cast<decltype(&RegisterDeviceNotificationW)>(originalRegister)(recipient, filter, flags);
}

HWND SearchWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, L"Static", L"ZorvelixDeviceSearch"); }

bool WaitUntil(const std::function<bool()>& ready) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

LRESULT SendDeviceChange(HWND window, WPARAM event) {
  DEV_BROADCAST_DEVICEINTERFACE_W change = {};
  change.dbcc_size = sizeof change;
  change.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  change.dbcc_classguid = kHid;
  return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&change));
}

TEST(DeviceSearch, ItsWindowHearsHidArrivalsAndAnArrivalLooksAtOnce) {
  VjReset();
  PlatformHooks hooks;
  hooks.SetTime(50000);
  ImportHook hook("user32.dll", "RegisterDeviceNotificationW", reinterpret_cast<void*>(&RecordRegister));
  originalRegister = hook.original();
  registration = Registration{};
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 0) << "no controller: it waits";
  ASSERT_EQ(joystick.StartSearches(GetModuleHandleW(nullptr)), 1);
  ASSERT_TRUE(WaitUntil([] { return registration.calls == 1; }));
  HWND window = SearchWindow();
  ASSERT_NE(window, nullptr) << "a message-only window";
  EXPECT_EQ(registration.recipient, window);
  EXPECT_EQ(registration.flags, static_cast<DWORD>(DEVICE_NOTIFY_WINDOW_HANDLE));
  EXPECT_EQ(registration.filter.dbcc_size, sizeof(DEV_BROADCAST_DEVICEINTERFACE_W));
  EXPECT_EQ(registration.filter.dbcc_devicetype, static_cast<DWORD>(DBT_DEVTYP_DEVICEINTERFACE));
  EXPECT_TRUE(IsEqualGUID(registration.filter.dbcc_classguid, kHid));

  int pad = VjAddDevice();
  MappingTable table;
  std::memset(&table, 0, sizeof table);
  DIJOYSTATE state;
  int looks = VjGlobalCalls(VJ_ENUM_DEVICES);
  // A removal is not an arrival: the polling thread is not woken, nothing is looked for.
  EXPECT_EQ(SendDeviceChange(window, DBT_DEVICEREMOVECOMPLETE), TRUE);
  EXPECT_EQ(WaitForSingleObject(joystick.ChangeEvent(), 200), static_cast<DWORD>(WAIT_TIMEOUT));
  joystick.Sample(&table, &state);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks);

  // The arrival wakes the polling thread (its change event), whose pass orders the look.
  EXPECT_EQ(SendDeviceChange(window, DBT_DEVICEARRIVAL), TRUE);
  EXPECT_EQ(WaitForSingleObject(joystick.ChangeEvent(), 2000), static_cast<DWORD>(WAIT_OBJECT_0));
  joystick.Sample(&table, &state);
  ASSERT_TRUE(WaitUntil([&] { return joystick.SwapInSearched() == 1; }));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks + 1);
  VjDeviceInfo info;
  ASSERT_TRUE(VjGetInfo(pad, &info));
  EXPECT_EQ(info.acquired, 1);
  joystick.EndSearches(kSearchEndWait);
  EXPECT_EQ(SearchWindow(), nullptr) << "the window goes with its thread";
}

// Where the window cannot be bound to its object, it is destroyed at once and asks for
// no arrivals: nothing of it is left for the thread's life, no notification goes to it.
HWND refusedWindow = nullptr;
BOOL WINAPI RefuseProp(HWND window, LPCWSTR, HANDLE) {
  refusedWindow = window;
  return FALSE;
}

TEST(DeviceSearch, AWindowThatCannotBeBoundIsDestroyedAndAsksForNothing) {
  VjReset();
  ImportHook props("user32.dll", "SetPropW", reinterpret_cast<void*>(&RefuseProp));
  ImportHook hook("user32.dll", "RegisterDeviceNotificationW", reinterpret_cast<void*>(&RecordRegister));
  originalRegister = hook.original();
  registration = Registration{};
  refusedWindow = nullptr;
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 0);
  ASSERT_EQ(joystick.StartSearches(GetModuleHandleW(nullptr)), 1);
  ASSERT_TRUE(WaitUntil([] { return refusedWindow != nullptr; })) << "the window was made";
  EXPECT_TRUE(WaitUntil([] { return !IsWindow(refusedWindow); })) << "and destroyed while the thread runs";
  joystick.EndSearches(kSearchEndWait);
  EXPECT_EQ(registration.calls, 0);
}

}  // namespace
