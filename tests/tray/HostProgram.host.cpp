// zorvelix-host.exe end to end, as a user runs it: the real program in a process of its
// own with the real zorvelix.dll copied into a folder of the test's, driven through
// its icon's callback messages, its real popup menus and its command line, with the
// virtual controller of its process scripted from here and the keys it types
// arriving at this test's window in the foreground.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/HCHandle.h"
#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "support/DialogDriver.h"
#include "support/TestFiles.h"
#include "tray/HostProcess.h"
#include "tray/Instance.h"
#include "tray/LogonRun.h"
#include "tray/StartHold.h"
#include "tray/TrayApp.h"
#include "tray/TrayText.h"

namespace {

const DWORD kWaitMs = 5000;  // generous: each of these takes well under a second
const ULONG_PTR kTestKeys = 0x5A56;  // the extra information on the keys the test types itself
const size_t kSettingsSize = 2432;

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
    enterDown = false;
    hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(hook, nullptr);
  }

  void TearDown() override {
    for (auto& p : processes) p->Kill();
    processes.clear();
    if (hook) UnhookWindowsHookEx(hook);
    RemoveLogonCommand();  // Wine starts what the Run key names at its next start
    window.PumpFor(20);
  }

  HostProcess& Launch(const std::vector<std::wstring>& args, const std::wstring& program = std::wstring()) {
    processes.push_back(std::unique_ptr<HostProcess>(new HostProcess));
    HostProcess& p = *processes.back();
    EXPECT_TRUE(p.Launch(args, program));
    return p;
  }

  // The program's hidden window for the library, once it is there.
  HWND WaitHidden(const std::wstring& library) {
    HWND found = nullptr;
    window.WaitFor([&] { return (found = FindInstanceWindow(InstanceKey(library))) != nullptr; }, kWaitMs);
    return found;
  }

  // Launched on the test's copy of the library, its hidden window found and its
  // controller plugged in: the state a user is in once the icon shows.
  HostProcess& LaunchWithPad(HWND* hidden, const std::wstring& program = std::wstring()) {
    HostProcess& p = Launch({dll}, program);
    *hidden = WaitHidden(dll);
    EXPECT_NE(*hidden, nullptr) << "exit code " << p.WaitExit(0);
    EXPECT_TRUE(p.AttachPad(kWaitMs));
    // Plugged in after the start: the unit waits for a controller and takes it.
    device = static_cast<int>(p.Pad(VJR_ADD_DEVICE));
    EXPECT_EQ(device, 0);
    EXPECT_TRUE(WaitPasses(p, 2)) << "the controller plugged in is not read";
    window.KeepForeground();
    return p;
  }

  // The program's own menu, opened as a right click opens it, and the item of this
  // access key chosen; the key reaches the menu the program brought forward.
  void ChooseFromOwnMenu(HostProcess& p, HWND hidden, int key) {
    OpenMenu(p, hidden, WM_RBUTTONUP);
    SendKeys({key, -key});
    WaitMenuClosed(p);
  }
  // The unit's menu, opened by a left click, and its item `downs` steps down, chosen
  // with keys the Enter hook knows for the test's own.
  void ChooseFromUnitMenu(HostProcess& p, HWND hidden, int downs) {
    OpenMenu(p, hidden, WM_LBUTTONUP);
    std::vector<INPUT> keys;
    for (int i = 0; i <= downs; ++i) {
      WORD vk = i < downs ? VK_DOWN : VK_RETURN;
      for (DWORD up : {0ul, static_cast<unsigned long>(KEYEVENTF_KEYUP)}) {
        INPUT key = {};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = vk;
        key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        key.ki.dwFlags = up;
        key.ki.dwExtraInfo = kTestKeys;
        keys.push_back(key);
      }
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    WaitMenuClosed(p);
  }
  void OpenMenu(HostProcess& p, HWND hidden, UINT click) {
    PostMessageW(hidden, TrayApp::kIconMessage, 1, click);
    ASSERT_NE(p.WaitWindow(L"#32768", nullptr, kWaitMs), nullptr) << "no popup menu";
  }
  void WaitMenuClosed(HostProcess& p) {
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

  // Holds button 0 until Enter is down at the test's window.
  void HoldEnter(HostProcess& p) {
    p.Pad(VJR_SET_BUTTON, device, 0, 1);
    ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
    ASSERT_TRUE(EnterIsDown());
  }

  // Enter as a low-level hook of the test's thread sees it, whichever window gets the
  // key: after a choice from the program's menu the foreground may still be on its way
  // back to the test's window.
  static bool EnterIsDown() { return enterDown; }
  bool WaitEnterUp() { return window.WaitFor([] { return !enterDown; }, kWaitMs); }
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && key->vkCode == VK_RETURN && key->dwExtraInfo != kTestKeys)
      enterDown = (key->flags & LLKHF_UP) == 0;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  // The program ended as it should: Enter let go, the settings written beside the
  // library, the process gone with exit code 0. With `atWindow`, the release came
  // to the test's window as a WM_KEYUP.
  void ExpectEndedCleanly(HostProcess& p, bool atWindow) {
    EXPECT_EQ(p.WaitExit(kWaitMs), 0u);
    EXPECT_TRUE(WaitEnterUp());
    if (atWindow) {
      EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
      EXPECT_EQ(window.Count(WM_KEYUP, VK_RETURN), window.Count(WM_KEYDOWN, VK_RETURN)) << Received();
    }
    EXPECT_EQ(SettingsSize(), kSettingsSize);
    EXPECT_EQ(FindInstanceWindow(InstanceKey(dll)), nullptr);
  }

  size_t SettingsSize() {
    Bytes bytes;
    return ReadBytes(cfg, &bytes) ? bytes.size() : 0;
  }

  TempFolder folder;
  std::wstring dll, cfg;
  int device = -1;
  std::vector<std::unique_ptr<HostProcess>> processes;
  HHOOK hook = nullptr;
  static bool enterDown;
  static HostWindow* shared;
  HostWindow& window = *shared;
};

HostWindow* HostProgram::shared = nullptr;
bool HostProgram::enterDown = false;


// The access keys of the program's own menu.
const int kPauseKey = 'P', kResumeKey = 'R', kLogonKey = 'L', kExitKey = 'X';
// The unit's menu: コンフィグ first.
const int kConfigItem = 1;  // presses of the down arrow: a popup opens with no item chosen

TEST_F(HostProgram, ControllerPressReachesTheForegroundWindow) {
  HWND hidden = nullptr;
  HostProcess& p = LaunchWithPad(&hidden);
  p.Pad(VJR_SET_BUTTON, device, 0, 1);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
  p.Pad(VJR_SET_BUTTON, device, 0, 0);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
}

TEST_F(HostProgram, PauseLetsGoOfAHeldKeyAndResumeTypesAgain) {
  HWND hidden = nullptr;
  HostProcess& p = LaunchWithPad(&hidden);
  HoldEnter(p);
  ChooseFromOwnMenu(p, hidden, kPauseKey);
  EXPECT_TRUE(WaitEnterUp());
  EXPECT_TRUE(window.WaitFor([&] { return GetForegroundWindow() == window.Handle(); }, kWaitMs))
      << "the window the user was in has not got the foreground back";
  EXPECT_TRUE(window.WaitFor([&] { return SettingsSize() == kSettingsSize; }, kWaitMs))
      << "what was edited is saved before the next start reads the file";
  p.Pad(VJR_SET_BUTTON, device, 0, 0);
  window.KeepForeground();
  p.Pad(VJR_SET_BUTTON, device, 0, 1);
  window.PumpFor(200);
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_RETURN), 1) << "paused, yet typing: " << Received();
  p.Pad(VJR_SET_BUTTON, device, 0, 0);

  ChooseFromOwnMenu(p, hidden, kResumeKey);
  window.KeepForeground();
  ASSERT_TRUE(WaitPasses(p, 2));
  p.Pad(VJR_SET_BUTTON, device, 0, 1);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN, 2)) << Received();
  p.Pad(VJR_SET_BUTTON, device, 0, 0);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN, 2)) << Received();
}

TEST_F(HostProgram, LogonItemWritesAndRemovesItsRunValue) {
  HostProcess& p = Launch({dll});
  HWND hidden = WaitHidden(dll);
  ASSERT_NE(hidden, nullptr);
  ChooseFromOwnMenu(p, hidden, kLogonKey);
  std::wstring stored;
  ASSERT_TRUE(window.WaitFor([&] { return ReadLogonCommand(&stored); }, kWaitMs));
  EXPECT_EQ(Utf8(stored), Utf8(L"\"" + HostProgramPath() + L"\" --logon \"" + dll + L"\""));
  ChooseFromOwnMenu(p, hidden, kLogonKey);
  EXPECT_TRUE(window.WaitFor([&] { return !ReadLogonCommand(&stored); }, kWaitMs)) << Utf8(stored);
}

TEST_F(HostProgram, ExitItemLetsGoSavesAndEnds) {
  HWND hidden = nullptr;
  HostProcess& p = LaunchWithPad(&hidden);
  HoldEnter(p);
  ASSERT_TRUE(DeleteFileW(cfg.c_str()) || !Exists(cfg));  // the end must write it
  ChooseFromOwnMenu(p, hidden, kExitKey);
  ExpectEndedCleanly(p, false);
}

TEST_F(HostProgram, ExitOptionEndsTheRunningInstanceWithAKeyHeld) {
  HWND hidden = nullptr;
  HostProcess& p = LaunchWithPad(&hidden);
  HoldEnter(p);
  ASSERT_TRUE(DeleteFileW(cfg.c_str()) || !Exists(cfg));
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  HostProcess& exit = Launch({L"--exit", dll});
  EXPECT_EQ(exit.WaitExit(kWaitMs), 0u);
  QueryPerformanceCounter(&end);
  // A script that runs --exit may delete or replace the files as soon as it returns.
  EXPECT_FALSE(p.Alive()) << "--exit returned with the instance still running";
  EXPECT_EQ(p.WaitExit(kWaitMs), 0u);
  ExpectEndedCleanly(p, true);
  double ms = 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
  printf("--exit started to its return, the instance ended, a key held: %.0f ms\n", ms);
  RecordProperty("exit_ms", static_cast<int>(ms));
}

// --exit that cannot end the instance within its wait (here one that holds its mutex and
// never makes its window) says so with exit code 1 once the wait is out.
TEST_F(HostProgram, AnExitThatCannotEndTheInstanceAnswersOne) {
  HCHandle starting(CreateMutexW(nullptr, FALSE, InstanceMutexName(InstanceKey(dll)).c_str()));
  ASSERT_TRUE(starting);
  EXPECT_EQ(Launch({L"--exit", dll}).WaitExit(2 * kWaitMs), 1u);
}

// With no library named, the program hosts the zorvelix.dll beside itself, and --exit
// with none named ends that one.
TEST_F(HostProgram, NoLibraryNamedHostsTheOneBesideTheProgram) {
  const std::wstring program = folder.Path(L"zorvelix-host.exe");
  ASSERT_TRUE(CopyFileW(HostProgramPath().c_str(), program.c_str(), FALSE));
  HostProcess& p = Launch({}, program);
  HWND hidden = WaitHidden(dll);
  ASSERT_NE(hidden, nullptr) << "exit code " << p.WaitExit(0);
  EXPECT_EQ(Launch({L"--exit"}, program).WaitExit(kWaitMs), 0u);
  EXPECT_EQ(p.WaitExit(kWaitMs), 0u);
  EXPECT_EQ(FindInstanceWindow(InstanceKey(dll)), nullptr);
}

TEST_F(HostProgram, ExitOptionWithNoInstanceEndsAtOnce) {
  HostProcess& exit = Launch({L"--exit", dll});
  EXPECT_EQ(exit.WaitExit(kWaitMs), 0u);
}

TEST_F(HostProgram, SecondStartForTheSameLibraryEndsAtOnce) {
  HostProcess& first = Launch({dll});
  HWND hidden = WaitHidden(dll);
  ASSERT_NE(hidden, nullptr);
  // Another spelling of the same file is the same instance.
  std::wstring lower = dll;
  CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
  const std::wstring secondDrive = OnSecondDrive(dll);
  ASSERT_TRUE(Exists(secondDrive)) << "no second drive letter for " << Utf8(dll);
  for (const std::wstring& spelling : {dll, L"\\\\?\\" + dll, lower, secondDrive}) {
    HostProcess& second = Launch({spelling});
    EXPECT_EQ(second.WaitExit(kWaitMs), 0u) << Utf8(spelling);
    EXPECT_TRUE(first.Alive()) << Utf8(spelling);
  }
  EXPECT_EQ(FindInstanceWindow(InstanceKey(dll)), hidden);

  // A copy of the library elsewhere runs an instance of its own.
  TempFolder other;
  std::wstring otherDll = other.Path(L"zorvelix.dll");
  other.Path(L"zorvelix.cfg");
  ASSERT_TRUE(CopyFileW(dll.c_str(), otherDll.c_str(), FALSE));
  HostProcess& third = Launch({otherDll});
  EXPECT_NE(WaitHidden(otherDll), nullptr);
  EXPECT_TRUE(third.Alive());
  EXPECT_EQ(Launch({L"--exit", otherDll}).WaitExit(kWaitMs), 0u);
  EXPECT_EQ(third.WaitExit(kWaitMs), 0u);
  EXPECT_TRUE(first.Alive());
  // --exit finds the instance under any spelling too.
  EXPECT_EQ(Launch({L"--exit", secondDrive}).WaitExit(kWaitMs), 0u);
  EXPECT_EQ(first.WaitExit(kWaitMs), 0u);
}

// --exit while the instance has taken its mutex but not yet made its window (the
// library is still loading): it waits for the window and ends the instance.
TEST_F(HostProgram, ExitDuringTheStartEndsTheInstanceOnceItsWindowIsMade) {
  HCHandle hold(CreateEventW(nullptr, TRUE, FALSE, kStartHoldEvent));
  ASSERT_TRUE(hold);
  const std::wstring held = folder.Path(L"zvholding.dll");
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zvholding.dll").c_str(), held.c_str(), FALSE));
  const std::wstring key = InstanceKey(held);
  HostProcess& p = Launch({held});
  ASSERT_TRUE(window.WaitFor([&] { return bool(HCHandle(OpenMutexW(SYNCHRONIZE, FALSE, InstanceMutexName(key).c_str()))); },
                             kWaitMs));
  ASSERT_EQ(FindInstanceWindow(key), nullptr);
  HostProcess& exit = Launch({L"--exit", held});
  window.PumpFor(300);
  EXPECT_TRUE(exit.Alive()) << "--exit answered " << exit.WaitExit(0) << " with the instance still starting";
  SetEvent(hold.Get());
  EXPECT_EQ(exit.WaitExit(kWaitMs), 0u);
  EXPECT_FALSE(p.Alive()) << "--exit returned with the instance still running";
  EXPECT_EQ(p.WaitExit(kWaitMs), 0u);
}

// Wine told to prefer a library's copy in the program's folder to its own, for the
// programs of these names, while this lives. (A WINEDLLOVERRIDES a Windows program
// sets does not reach the processes it starts; the per-program key does.)
class PreferPlantedCopy {
 public:
  PreferPlantedCopy(const std::wstring& library, std::initializer_list<const wchar_t*> programs) {
    for (const wchar_t* program : programs) {
      std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program;
      HKEY overrides = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &overrides, nullptr) != ERROR_SUCCESS)
        continue;
      const wchar_t order[] = L"native,builtin";
      RegSetValueExW(overrides, library.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
      RegCloseKey(overrides);
      keys.push_back(key);
    }
  }
  ~PreferPlantedCopy() {
    for (const std::wstring& key : keys) RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  }
  bool Set() const { return keys.size() == 2; }

 private:
  std::vector<std::wstring> keys;
};

// A library dropped beside the program under the name of a system library that the
// plug-in imports (winmm) or the platform loads by name later (uxtheme), with Wine told
// to prefer such a copy: a program that searches as Windows does by default takes it;
// zorvelix-host starts, types and ends without it. (Wine's own libraries take a planted
// version.dll at the process's start, before the program runs; nothing here loads
// dwmapi or hid: this lane cannot show those.)
TEST_F(HostProgram, LibraryPlantedBesideTheProgramNeverRuns) {
  const std::wstring program = folder.Path(L"zorvelix-host.exe");
  const std::wstring plain = folder.Path(L"zorvelix_plainload.exe");
  ASSERT_TRUE(CopyFileW(HostProgramPath().c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix_plainload.exe").c_str(), plain.c_str(), FALSE));
  for (const std::wstring name : {L"winmm", L"uxtheme"}) {
    SCOPED_TRACE(Utf8(name));
    const std::wstring planted = folder.Path(name + L".dll");
    const std::wstring marker = folder.Path(name + L".dll.loaded");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zvplanted.dll").c_str(), planted.c_str(), FALSE));
    PreferPlantedCopy prefer(name, {L"zorvelix-host.exe", L"zorvelix_plainload.exe"});
    ASSERT_TRUE(prefer.Set());
    EXPECT_EQ(Launch({dll}, plain).WaitExit(kWaitMs), 0u);
    ASSERT_TRUE(Exists(marker)) << "the planted library is not taken even by a search nobody restricted";
    ASSERT_TRUE(DeleteFileW(marker.c_str()));

    HWND hidden = nullptr;
    HostProcess& p = LaunchWithPad(&hidden, program);
    p.Pad(VJR_SET_BUTTON, device, 0, 1);
    EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
    p.Pad(VJR_SET_BUTTON, device, 0, 0);
    EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
    EXPECT_EQ(Launch({L"--exit"}, program).WaitExit(kWaitMs), 0u);
    EXPECT_EQ(p.WaitExit(kWaitMs), 0u);
    EXPECT_FALSE(Exists(marker)) << "the planted library ran inside zorvelix-host";
    window.Take();
    ASSERT_TRUE(DeleteFileW(planted.c_str()));
  }
}

struct FaultCase {
  const char* what;
  const wchar_t* source;  // copied beside the test program's files as zorvelix.dll; null: no file
  const char* bytes;      // or these bytes written as the file
  const wchar_t* words;
};

const wchar_t kNotLoadable[] = L"プラグインとして読み込めません。壊れているか、32 ビットの zorvelix.dll ではありません。";

TEST_F(HostProgram, EachFaultIsReportedAndEndsWithExitCode1) {
  const FaultCase cases[] = {
      {"missing", nullptr, nullptr,
       L"ここに zorvelix.dll が見つかりません。このプログラムと同じ zip に入っていた zorvelix.dll を、"
       L"このプログラムと同じフォルダに置いてください。"},
      {"not a library", nullptr, "this is no library", kNotLoadable},
      {"no plug-in functions", L"zvjoy.dll", nullptr, kNotLoadable},
      {"version refused", L"zvrefuse_version.dll", nullptr,
       L"このプログラムといっしょに使うプラグインではありません。このプログラムと同じ zip に入っていた "
       L"zorvelix.dll を使ってください。"},
      {"no unit", L"zvrefuse_unit.dll", nullptr, L"プラグインのユニットを作成できません。"},
  };
  for (const FaultCase& c : cases) {
    TempFolder place;
    std::wstring path = place.Path(L"zorvelix.dll");
    if (c.source) {
      ASSERT_TRUE(CopyFileW((ProgramFolder() + c.source).c_str(), path.c_str(), FALSE)) << c.what;
    }
    if (c.bytes) {
      ASSERT_TRUE(WriteBytes(path, Bytes(c.bytes, c.bytes + strlen(c.bytes)))) << c.what;
    }
    HostProcess& p = Launch({path});
    HWND box = p.WaitWindow(L"#32770", L"ゾルベル", kWaitMs);
    ASSERT_NE(box, nullptr) << c.what << ": no message box, exit code " << p.WaitExit(0);
    std::wstring shown;
    for (const std::wstring& text : HostProcess::Statics(box)) shown += text;
    EXPECT_EQ(Utf8(shown), Utf8(path + L"\n\n" + c.words)) << c.what;
    EXPECT_EQ(FindInstanceWindow(InstanceKey(path)), nullptr) << c.what;
    ASSERT_TRUE(Press(box, IDOK));
    EXPECT_EQ(p.WaitExit(kWaitMs), 1u) << c.what;
  }
}

TEST_F(HostProgram, CommandLineItDoesNotKnowIsReported) {
  HostProcess& p = Launch({L"--quit", dll});
  HWND box = p.WaitWindow(L"#32770", L"ゾルベル", kWaitMs);
  ASSERT_NE(box, nullptr) << "no message box, exit code " << p.WaitExit(0);
  std::wstring shown;
  for (const std::wstring& text : HostProcess::Statics(box)) shown += text;
  EXPECT_EQ(Utf8(shown), Utf8(L"使い方: zorvelix-host.exe [--exit] [zorvelix.dll のパス]"));
  ASSERT_TRUE(Press(box, IDOK));
  EXPECT_EQ(p.WaitExit(kWaitMs), 1u);
}

TEST_F(HostProgram, SessionEndLetsGoSavesAndEnds) {
  HWND hidden = nullptr;
  HostProcess& p = LaunchWithPad(&hidden);
  HoldEnter(p);
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(hidden, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kWaitMs, &answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the session's end is never held up";
  EXPECT_EQ(SettingsSize(), kSettingsSize) << "saved as soon as the end is asked";
  ASSERT_TRUE(DeleteFileW(cfg.c_str()));
  SendMessageTimeoutW(hidden, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kWaitMs, &answer);
  ExpectEndedCleanly(p, true);
}

TEST_F(HostProgram, CancelledSessionEndKeepsItRunning) {
  HostProcess& p = Launch({dll});
  HWND hidden = WaitHidden(dll);
  ASSERT_NE(hidden, nullptr);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(hidden, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, kWaitMs, &answer);
  SendMessageTimeoutW(hidden, WM_ENDSESSION, FALSE, 0, SMTO_NORMAL, kWaitMs, &answer);
  window.PumpFor(100);
  EXPECT_TRUE(p.Alive());
  EXPECT_EQ(FindInstanceWindow(InstanceKey(dll)), hidden);
}

// The end of the session, or --exit, comes while the configuration dialog is open: the
// dialog is ended, the held key let go, the settings written, and the program ends.
TEST_F(HostProgram, EndWhileTheConfigurationDialogIsOpenIsClean) {
  for (bool sessionEnd : {true, false}) {
    SCOPED_TRACE(sessionEnd ? "session end" : "--exit");
    HWND hidden = nullptr;
    HostProcess& p = LaunchWithPad(&hidden);
    HoldEnter(p);
    ChooseFromUnitMenu(p, hidden, kConfigItem);
    HWND dialog = p.WaitWindow(L"#32770", L"コンフィグ", kWaitMs);
    ASSERT_NE(dialog, nullptr) << "the configuration dialog did not open";
    ASSERT_TRUE(DeleteFileW(cfg.c_str()) || !Exists(cfg));
    if (sessionEnd) {
      DWORD_PTR answer = 0;
      ASSERT_TRUE(
          SendMessageTimeoutW(hidden, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kWaitMs, &answer));
      EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
      ASSERT_TRUE(DeleteFileW(cfg.c_str()));
      SendMessageTimeoutW(hidden, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kWaitMs, &answer);
    } else {
      EXPECT_EQ(Launch({L"--exit", dll}).WaitExit(kWaitMs), 0u);
    }
    ExpectEndedCleanly(p, false);
    EXPECT_FALSE(IsWindow(dialog));
  }
}

}  // namespace
