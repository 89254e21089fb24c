// zorvelix-host.exe end to end, as a user runs it: the real program in a process of its
// own with the real zorvelix.dll copied into a folder of the test's, driven through
// its icon's callback messages, its real popup menus and its command line, with the
// virtual controller of its process scripted from here and the keys it types
// arriving at this test's window in the foreground.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "support/DialogDriver.h"
#include "support/TestFiles.h"
#include "tray/HostProcess.h"
#include "tray/Instance.h"
#include "tray/LogonRun.h"
#include "tray/TrayApp.h"
#include "tray/TrayText.h"

namespace {

const DWORD kWaitMs = 5000;  // generous: each of these takes well under a second
const size_t kSettingsSize = 1064;

class HostProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!shared) {
      shared = new HostWindow;
      shared->Create(L"zorvelix-host test window");
    }
  }

  void SetUp() override {
    dll = folder.Path(L"zorvelix.dll");
    cfg = folder.Path(L"zorvelix.cfg");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix.dll").c_str(), dll.c_str(), FALSE));
    RemoveLogonCommand();
    window.Take();
  }

  void TearDown() override {
    for (auto& p : processes) p->Kill();
    processes.clear();
    RemoveLogonCommand();  // Wine starts what the Run key names at its next start
    window.PumpFor(20);
  }

  HostProcess& Launch(const std::vector<std::wstring>& args) {
    processes.push_back(std::unique_ptr<HostProcess>(new HostProcess));
    HostProcess& p = *processes.back();
    EXPECT_TRUE(p.Launch(args));
    return p;
  }

  // The program's hidden window for the library, once it is there.
  HWND WaitHidden(const std::wstring& library) {
    HWND found = nullptr;
    window.WaitFor([&] { return (found = FindInstanceWindow(FoldedPath(library))) != nullptr; }, kWaitMs);
    return found;
  }

  // Launched on the test's copy of the library, its hidden window found and its
  // controller plugged in: the state a user is in once the icon shows.
  HostProcess& LaunchWithPad(HWND* hidden) {
    HostProcess& p = Launch({dll});
    *hidden = WaitHidden(dll);
    EXPECT_NE(*hidden, nullptr) << "exit " << p.WaitExit(0) << " box " << (p.WaitWindow(L"#32770", nullptr, 0) != nullptr);
    if (HWND box = p.WaitWindow(L"#32770", nullptr, 0)) for (auto& t : HostProcess::Statics(box)) { char u[2048] = {}; WideCharToMultiByte(CP_UTF8, 0, t.c_str(), -1, u, 2047, nullptr, nullptr); ADD_FAILURE() << u; }
    EXPECT_TRUE(p.AttachPad(kWaitMs));
    device = static_cast<int>(p.Pad(VJR_ADD_DEVICE));
    EXPECT_EQ(device, 0);
    window.KeepForeground();
    return p;
  }

  // The program's own menu, opened as a right click opens it, with `downs` presses of
  // the down arrow and Enter; the keys reach the menu the program brought forward.
  void ChooseFromOwnMenu(HostProcess& p, HWND hidden, int downs) { Choose(p, hidden, WM_RBUTTONUP, downs); }
  void ChooseFromUnitMenu(HostProcess& p, HWND hidden, int downs) { Choose(p, hidden, WM_LBUTTONUP, downs); }

  void Choose(HostProcess& p, HWND hidden, UINT click, int downs) {
    PostMessageW(hidden, TrayApp::kIconMessage, 1, click);
    ASSERT_NE(p.WaitWindow(L"#32768", nullptr, kWaitMs), nullptr) << "no popup menu";
    for (int i = 0; i < downs; ++i) SendKeys({VK_DOWN, -VK_DOWN});
    SendKeys({VK_RETURN, -VK_RETURN});
    window.WaitFor([&] { return !p.WaitWindow(L"#32768", nullptr, 0); }, kWaitMs);
  }

  bool WaitMessage(UINT message, WPARAM wParam, int count = 1) {
    return window.WaitFor([&] { return window.Count(message, wParam) >= count; }, kWaitMs);
  }

  // Waits until the polling thread of the process has read the controller `n` more times.
  bool WaitPasses(HostProcess& p, int n) {
    DWORD start = p.Pad(VJR_STATE_READS, device);
    return window.WaitFor([&] { return p.Pad(VJR_STATE_READS, device) >= start + n; }, kWaitMs);
  }

  std::string Received() const {
    std::string all;
    for (const HostMessage& m : window.Messages()) all += HostWindow::Describe(m) + "; ";
    return all;
  }

  size_t SettingsSize() {
    Bytes bytes;
    return ReadBytes(cfg, &bytes) ? bytes.size() : 0;
  }

  TempFolder folder;
  std::wstring dll, cfg;
  int device = -1;
  std::vector<std::unique_ptr<HostProcess>> processes;
  static HostWindow* shared;
  HostWindow& window = *shared;
};

HostWindow* HostProgram::shared = nullptr;

TEST_F(HostProgram, ControllerPressReachesTheForegroundWindow) {
  HWND hidden = nullptr;
  HostProcess& p = LaunchWithPad(&hidden);
  ChooseFromOwnMenu(p, hidden, 1);
  ChooseFromOwnMenu(p, hidden, 1);
  window.KeepForeground();
  EXPECT_TRUE(WaitPasses(p, 2));
  p.Pad(VJR_SET_BUTTON, device, 0, 1);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
  p.Pad(VJR_SET_BUTTON, device, 0, 0);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
}

}  // namespace
