// With the platform as it is (no recorders): the engine's synthetic input reaches a
// foreground window of this process, keys with their scan codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/HCJoystick.h"

namespace {

// What a test needs to know of one recorded input: for a key, wParam is the virtual key, and
// lParam carries the scan code and the extended flag.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled by RecordingProc while Pump dispatches on the test's own thread, so it needs no lock;
// SetUp empties it before each test.
std::vector<Message> received;

// The system key messages are kept too, so a key arriving as one shows up as a wrong kind instead
// of a missing message. The WM_CHAR that TranslateMessage posts goes to the default branch and
// never counts.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      received.push_back({message, wParam, lParam});
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Bits 16 to 23 are the scan code and bit 24 the extended flag: 0x014B0001 gives 0x4B and true,
// the left arrow.
UINT ScanOf(LPARAM lParam) { return static_cast<UINT>(lParam >> 16) & 0xFF; }
bool ExtendedIn(LPARAM lParam) { return (lParam >> 24) & 1; }

// Dispatches this thread's messages until `count` have been recorded or the time is up.
void Pump(DWORD milliseconds, size_t count = ~size_t(0)) {
  DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps. The count is looked at only
  // once the queue is drained, so more than `count` messages can be recorded, and the tests' exact
  // size checks then fail.
  while (received.size() < count && GetTickCount() - start < milliseconds) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeps until input comes, at most 10 ms, so the time limit is still checked when nothing
    // arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// One window for the suite: taking a foreground window down costs Wine two seconds.
class RealInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"zvRealInput";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, L"zvRealInput", L"input", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(window);
    UnregisterClassW(L"zvRealInput", GetModuleHandleW(nullptr));
  }
  void SetUp() override {
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    // Lets the messages of activation, and any left by the test before, go through before the
    // record is emptied.
    Pump(100);
    received.clear();
  }

  static HWND window;
};
HWND RealInput::window = nullptr;

TEST_F(RealInput, KeysArriveWithTheirScanCodes) {
  HCInputSender sender;
  ASSERT_EQ(sender.SendKey(0, 0x41), 1u);
  ASSERT_EQ(sender.SendKey(KEYEVENTF_KEYUP, 0x41), 1u);
  ASSERT_EQ(sender.SendKey(0, VK_LEFT), 1u);
  // A repeat is two records, up then down, hence six messages from four calls.
  ASSERT_EQ(sender.SendKeyRepeat(VK_LEFT), 2u);
  ASSERT_EQ(sender.SendKey(KEYEVENTF_KEYUP, VK_LEFT), 1u);
  Pump(2000, 6);
  ASSERT_EQ(received.size(), 6u);
  const UINT kinds[] = {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP};
  const WPARAM keys[] = {0x41, 0x41, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT};
  for (size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].message, kinds[i]);
    EXPECT_EQ(received[i].wParam, keys[i]);
    EXPECT_EQ(ScanOf(received[i].lParam), keys[i] == 0x41 ? 0x1Eu : 0x4Bu);
    EXPECT_EQ(ExtendedIn(received[i].lParam), keys[i] == VK_LEFT);
  }
}

// Straight through the engine's dispatch: a keyboard entry pressed and let go.
TEST_F(RealInput, AKeyboardEntryPressedAndLetGo) {
  MappingTable table;
  std::memset(&table, 0, sizeof table);
  table.entries[4].type = ACT_KEY;
  table.entries[4].keyCode = VK_RETURN;
  HCJoystick joystick;
  const uint32_t kButton0 = 1u << 4;
  joystick.DispatchNormal(&table, kButton0);
  // Dispatch is called directly here, so the test itself stores the mask that makes the next call
  // see bit 4 go from down to up.
  joystick.prevMask = kButton0;
  joystick.DispatchNormal(&table, 0);
  Pump(2000, 2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(received[1].message, static_cast<UINT>(WM_KEYUP));
  for (const Message& m : received) {
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(ScanOf(m.lParam), 0x1Cu);
    // The numpad's Enter shares this virtual key and scan code; only the extended flag tells them
    // apart.
    EXPECT_FALSE(ExtendedIn(m.lParam));
  }
}

TEST_F(RealInput, TheLeftButtonArrivesOverTheWindow) {
  // Button messages go to the window under the cursor, not to the one with focus; this point is
  // the middle of the window, which spans 100 to 300 both ways.
  ASSERT_TRUE(SetCursorPos(200, 200));
  HCInputSender sender;
  ASSERT_EQ(sender.SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0, 0), 1u);
  ASSERT_EQ(sender.SendMouse(MOUSEEVENTF_LEFTUP, 0, 0, 0), 1u);
  Pump(2000, 2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(received[1].message, static_cast<UINT>(WM_LBUTTONUP));
}

}  // namespace
