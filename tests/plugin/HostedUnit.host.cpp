// zorvelix.dll end to end, as the host application drives it: loaded from a folder
// of its own, its operations called through the virtual table, a virtual controller
// scripted through zvjoy.dll, and the keyboard and mouse messages that reach the
// host's foreground window recorded.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"
#include "res/Version.h"
#include "support/KeyboardHook.h"
#include "support/SettingsBytes.h"
#include "support/TestFiles.h"

namespace {

const DWORD kDeliveryMs = 1000;  // generous: a pass is 16 ms, delivery far less
// Long enough for a loss to be let go (half a second) and for one look for a
// controller (once a second), with room to spare.
const DWORD kReconnectWaitMs = 4000;

class HostedUnit : public ::testing::Test {
 protected:
  // One window for the whole run: under Wine without a window manager, destroying a
  // shown window waits two seconds for the X server. The process's end takes it away.
  static void SetUpTestSuite() {
    if (!shared) {
      shared = new HostWindow;
      shared->Create(L"zorvelix test host");
    }
  }

  void SetUp() override {
    ASSERT_NE(window.Handle(), nullptr);
    window.Take();
    ASSERT_TRUE(pad.Load(ProgramFolder())) << "zvjoy.dll beside the test host";
    pad.Reset();
    dllPath = folder.Path(L"zorvelix.dll");
    cfgPath = folder.Path(L"zorvelix.cfg");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix.dll").c_str(), dllPath.c_str(), FALSE));
    ASSERT_TRUE(library.Load(dllPath));
  }

  void TearDown() override {
    if (unit) Release();
    library.Unload();
    window.PumpFor(20);
  }

  TarnUnit& Create() {
    unit = new TarnUnit(library.CreateTarnDll(0));
    return *unit;
  }

  void Release() {
    EXPECT_EQ(unit->unbalancedCalls, 0) << "a call left the stack unbalanced";
    library.ReleaseTarnDll(unit->Pointer());
    delete unit;
    unit = nullptr;
  }

  int AddPad() {
    int device = pad.AddDevice();
    return device;
  }

  int Start() {
    window.KeepForeground();
    return unit->Start(window.Handle());
  }

  // Pumps until the polling thread has read the controller `n` more times, then a
  // little longer for what those passes sent to arrive.
  bool WaitPasses(int device, int n) {
    int start = pad.Calls(device, VJ_GET_STATE);
    bool ran = window.WaitFor([&] { return pad.Calls(device, VJ_GET_STATE) >= start + n; }, kDeliveryMs);
    window.PumpFor(30);
    return ran;
  }

  bool WaitMessage(UINT message, WPARAM wParam, int count = 1) {
    return window.WaitFor([&] { return window.Count(message, wParam) >= count; }, kDeliveryMs);
  }

  // Starts, holds button 0 (Enter with the default table) and stops while it is held:
  // the key goes down, and Stop lets it up.
  void StopWhileEnterIsHeld(TarnUnit& u, int device) {
    ASSERT_EQ(Start(), 1);
    pad.SetButton(device, 0, true);
    ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
    EXPECT_EQ(u.Stop(), 1);
    ASSERT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
  }

  // Presses and lets go of button 0: Enter goes down and up for the `n`-th time.
  void TapEnter(int device, int n) {
    pad.SetButton(device, 0, true);
    EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN, n)) << Received();
    pad.SetButton(device, 0, false);
    EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN, n)) << Received();
  }

  int LiveObjects(int device) {
    VjDeviceInfo info;
    return pad.GetInfo(device, &info) ? info.liveObjects : -1;
  }

  std::string Received() const {
    std::string all;
    for (const HostMessage& m : window.Messages()) all += HostWindow::Describe(m) + "; ";
    return all;
  }

  void WriteSettings(HCZorvelInfo& info) { ASSERT_EQ(info.SaveFile(cfgPath.c_str()), 1); }

  TempFolder folder;
  std::wstring dllPath, cfgPath;
  VirtualPad pad;
  static HostWindow* shared;
  HostWindow& window = *shared;
  TarnLibrary library;
  TarnUnit* unit = nullptr;
};

HostWindow* HostedUnit::shared = nullptr;

struct VersionCase {
  int32_t hostValue;
  const WCHAR* text;
  int expected;
};

TEST_F(HostedUnit, VersionCheck) {
  const VersionCase cases[] = {
      {1, L"1.0.0", 1},   {-7, L"1.0.0", 1},   {0, L"1.0.0", 0},  {1, nullptr, 0},   {1, L"1.0", 0},
      {1, L"1.0.0 ", 0},  {1, L"1.0.0.0", 0},  {1, L"1.0.1", 0},  {1, L"", 0},       {1, L"01.0.0", 0},
  };
  for (const VersionCase& c : cases)
    EXPECT_EQ(library.IsDllLoad(c.hostValue, c.text), c.expected) << c.hostValue << " " << (c.text ? "text" : "null");
}

TEST_F(HostedUnit, CallsThroughTheTableWithThisInEcx) {
  TarnUnit& u = Create();
  ASSERT_NE(u.Pointer(), nullptr);
  int32_t number = -1;
  int32_t delta = 99;
  const void* const* table = *static_cast<const void* const* const*>(u.Pointer());
  uint32_t arg = Arg(&number);
  // The operation finds its object in ECX and removes its one argument itself.
  EXPECT_EQ(ThiscallInvoke(table[SLOT_GET_NUMBER], u.Pointer(), &arg, 1, &delta), 1u);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(number, 5);
  uint32_t args[2] = {Arg(&number), 12345};
  EXPECT_EQ(ThiscallInvoke(table[SLOT_GET_NUMBER_FOR], u.Pointer(), args, 2, &delta), 1u);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(number, 0);
}

TEST_F(HostedUnit, OperationsLeftToTheDefaultReportNotSupported) {
  TarnUnit& u = Create();
  const int reservedTwo[] = {SLOT_RESERVED1, SLOT_RESERVED2, SLOT_RESERVED3, SLOT_RESERVED4,
                             SLOT_RESERVED5, SLOT_RESERVED6, SLOT_RESERVED8};
  for (int slot : reservedTwo) EXPECT_EQ(u.Call(slot, 1, 2), 0u) << "slot " << slot;
  EXPECT_EQ(u.Call(SLOT_RESERVED7, 1), 0u);
}

TEST_F(HostedUnit, NameInfoNumbersAndIcon) {
  TarnUnit& u = Create();
  DllText name = {77, nullptr};
  EXPECT_EQ(u.GetName(&name), 1);
  EXPECT_EQ(name.reserved, 0);
  EXPECT_STREQ(name.text, L"ゾルベル");

  DllVersion version;
  std::memset(&version, 0x55, sizeof version);
  WCHAR path[MAX_PATH + 40];
  DllBuffer buffer = {static_cast<uint32_t>(MAX_PATH + 40), path};
  DllText maker = {9, nullptr}, category = {9, nullptr};
  EXPECT_EQ(u.GetInfo(&version, &buffer, &maker, &category), 1);
  // The version written once for the whole product, the VERSIONINFO resources' too.
  EXPECT_EQ(version.major, ZV_VERSION_MAJOR);
  EXPECT_EQ(version.minor, ZV_VERSION_MINOR);
  EXPECT_EQ(version.revision, ZV_VERSION_REVISION);
  WCHAR suffix[4] = {0, 0, 0, 0};
  lstrcpyW(suffix, L"" ZV_VERSION_SUFFIX);
  EXPECT_EQ(std::memcmp(version.suffix, suffix, sizeof suffix), 0);
  EXPECT_EQ(lstrcmpiW(path, dllPath.c_str()), 0);
  EXPECT_EQ(maker.reserved, 0);
  ASSERT_NE(maker.text, nullptr);
  EXPECT_STREQ(maker.text, L"" ZV_MAKER);
  EXPECT_EQ(category.reserved, 0);
  EXPECT_STREQ(category.text, L"パッド");

  int32_t number = -1;
  EXPECT_EQ(u.GetNumber(&number), 1);
  EXPECT_EQ(number, 5);
  for (int32_t value : {0, 1, -1, 0x7FFFFFFF}) {
    number = -1;
    EXPECT_EQ(u.GetNumberFor(&number, value), 1);
    EXPECT_EQ(number, 0);
  }

  DllIcon icon = {nullptr, 7};
  EXPECT_EQ(u.GetIcon(&icon), 1);
  ASSERT_NE(icon.icon, nullptr);
  EXPECT_EQ(icon.reserved, 0);
  ICONINFO iconInfo = {};
  ASSERT_TRUE(GetIconInfo(icon.icon, &iconInfo));
  BITMAP mask = {};
  GetObjectW(iconInfo.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  // The mask of an icon without colour bitmap holds both its masks, one over the other.
  EXPECT_EQ(iconInfo.hbmColor ? mask.bmHeight : mask.bmHeight / 2, 32) << "a 32 by 32 icon";
  if (iconInfo.hbmColor) DeleteObject(iconInfo.hbmColor);
  DeleteObject(iconInfo.hbmMask);
  // Shared: a second request gives the same handle, and the host never destroys it.
  DllIcon again = {nullptr, 7};
  EXPECT_EQ(u.GetIcon(&again), 1);
  EXPECT_EQ(again.icon, icon.icon);
}

struct PathCase {
  uint32_t capacity;
  bool nullText;
  const char* what;
};

TEST_F(HostedUnit, PathBufferCapacityRules) {
  TarnUnit& u = Create();
  const PathCase cases[] = {
      {0, false, "capacity 0: untouched"},
      {1, false, "capacity 1: untouched"},
      {300, true, "null text: nothing written"},
      {2, false, "capacity 2: at most one character and a zero"},
      {10, false, "capacity 10: the start of the name, zero at index 9"},
  };
  for (const PathCase& c : cases) {
    WCHAR text[16];
    for (WCHAR& ch : text) ch = L'#';
    DllBuffer buffer = {c.capacity, c.nullText ? nullptr : text};
    DllVersion version;
    DllText maker, category;
    EXPECT_EQ(u.GetInfo(&version, &buffer, &maker, &category), 1) << c.what;
    EXPECT_STREQ(category.text, L"パッド") << c.what;
    if (c.capacity < 2 || c.nullText) {
      for (WCHAR ch : text) EXPECT_EQ(ch, L'#') << c.what;
      continue;
    }
    EXPECT_EQ(text[c.capacity - 1], 0) << c.what;
    EXPECT_LE(lstrlenW(text), static_cast<int>(c.capacity) - 1) << c.what;
    EXPECT_EQ(std::wstring(text), dllPath.substr(0, lstrlenW(text))) << c.what;
    for (size_t i = c.capacity; i < 16; ++i) EXPECT_EQ(text[i], L'#') << c.what << " beyond the capacity";
  }
}

TEST_F(HostedUnit, StartWithoutControllerFailsButLoadsTheSettings) {
  HCZorvelInfo custom;
  custom.table.pollInterval = 40;
  custom.table.entries[4].keyCode = 'Z';
  WriteSettings(custom);
  TarnUnit& u = Create();
  EXPECT_EQ(Start(), 0);
  // What Save writes back is the table Start read.
  ASSERT_TRUE(DeleteFileW(cfgPath.c_str()));
  EXPECT_EQ(u.Save(), 1);
  HCZorvelInfo saved;
  saved.table.pollInterval = 0;
  ASSERT_EQ(saved.LoadFile(cfgPath.c_str()), 1);
  EXPECT_EQ(std::memcmp(&saved.table, &custom.table, sizeof saved.table), 0);
  EXPECT_EQ(u.Stop(), 1);
}

// Two controllers and settings that choose the second: its button types, the first
// one's does not.
TEST_F(HostedUnit, TheChosenControllerTypesAndTheOtherDoesNot) {
  HCZorvelInfo custom;
  custom.table.deviceIndex = 1;
  WriteSettings(custom);
  int first = AddPad();
  int second = AddPad();
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(WaitPasses(second, 2));
  pad.SetButton(first, 0, true);
  EXPECT_TRUE(WaitPasses(second, 3));
  pad.SetButton(first, 0, false);
  EXPECT_TRUE(WaitPasses(second, 3));
  EXPECT_EQ(window.Messages().size(), 0u) << Received();
  TapEnter(second, 1);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(LiveObjects(first), 0);
  EXPECT_EQ(LiveObjects(second), 1);
  EXPECT_EQ(window.Messages().size(), 2u) << Received();
}

// Started before any controller is plugged in: Start says 0, and the controller
// plugged in afterwards types all the same.
TEST_F(HostedUnit, AControllerPluggedInAfterStartTypes) {
  TarnUnit& u = Create();
  EXPECT_EQ(Start(), 0);
  window.PumpFor(100);
  int device = AddPad();
  EXPECT_TRUE(window.WaitFor([&] { return pad.Calls(device, VJ_GET_STATE) >= 2; }, kReconnectWaitMs));
  TapEnter(device, 1);
  EXPECT_EQ(Start(), 1) << "a second Start, a controller open";
  EXPECT_TRUE(WaitPasses(device, 2));  // down at the reopen would be ignored
  TapEnter(device, 2);
  EXPECT_EQ(u.Stop(), 1);
  int reads = pad.Calls(device, VJ_GET_STATE);
  window.PumpFor(100);
  EXPECT_EQ(pad.Calls(device, VJ_GET_STATE), reads) << "Stop ended the thread";
}

TEST_F(HostedUnit, DefaultTableDrivesTheWindow) {
  int device = AddPad();
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);

  pad.SetButton(device, 0, true);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
  pad.SetButton(device, 0, false);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();

  pad.SetAxes(device, 0, 32767);  // well left of the low threshold
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_LEFT)) << Received();
  pad.SetAxes(device, 32767, 32767);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_LEFT)) << Received();

  pad.SetButton(device, 1, true);
  EXPECT_TRUE(window.WaitFor([&] { return window.Count(WM_LBUTTONDOWN, MK_LBUTTON) >= 1; }, kDeliveryMs))
      << Received();
  pad.SetButton(device, 1, false);
  EXPECT_TRUE(window.WaitFor([&] { return window.Count(WM_LBUTTONUP, 0) >= 1; }, kDeliveryMs)) << Received();

  EXPECT_EQ(u.Stop(), 1);
  std::vector<HostMessage> got = window.Take();
  ASSERT_EQ(got.size(), 6u) << Received();
  const UINT order[] = {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].message, order[i]) << i;
}

TEST_F(HostedUnit, SettingsBesideTheDllInAnyFolderDriveTheOutput) {
  HCZorvelInfo custom;
  custom.table.entries[4].keyCode = 'A';  // button 0
  custom.table.entries[0].keyCode = 'Q';  // stick left
  WriteSettings(custom);
  int device = AddPad();
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  pad.SetButton(device, 0, true);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, 'A')) << Received();
  pad.SetButton(device, 0, false);
  pad.SetAxes(device, 0, 32767);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, 'Q')) << Received();
  pad.SetAxes(device, 32767, 32767);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, 'Q')) << Received();
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_RETURN), 0) << Received();
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_LEFT), 0) << Received();
}

TEST_F(HostedUnit, StopEndsOutputAndReleasesAHeldKey) {
  int device = AddPad();
  TarnUnit& u = Create();
  ASSERT_NO_FATAL_FAILURE(StopWhileEnterIsHeld(u, device));
  int reads = pad.Calls(device, VJ_GET_STATE);
  pad.SetButton(device, 0, false);
  pad.SetButton(device, 2, true);
  window.PumpFor(100);
  EXPECT_EQ(pad.Calls(device, VJ_GET_STATE), reads) << "no pass after Stop returned";
  EXPECT_EQ(window.Messages().size(), 2u) << Received();
  EXPECT_EQ(u.Stop(), 1);  // a second Stop does nothing
}

TEST_F(HostedUnit, InputHeldAcrossARestartSendsNothingUntilPressedAgain) {
  int device = AddPad();
  TarnUnit& u = Create();
  ASSERT_NO_FATAL_FAILURE(StopWhileEnterIsHeld(u, device));

  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(WaitPasses(device, 3));
  pad.SetButton(device, 0, false);  // its release included
  EXPECT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(window.Messages().size(), 2u) << Received();

  pad.SetButton(device, 0, true);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN, 2)) << Received();
  pad.SetButton(device, 0, false);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN, 2)) << Received();
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(window.Messages().size(), 4u) << Received();
}

TEST_F(HostedUnit, SecondStartKeepsOneThread) {
  int device = AddPad();
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(WaitPasses(device, 2));
  for (int press = 1; press <= 3; ++press) {
    pad.SetButton(device, 0, true);
    EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN, press)) << Received();
    EXPECT_TRUE(WaitPasses(device, 3));
    pad.SetButton(device, 0, false);
    EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN, press)) << Received();
    EXPECT_TRUE(WaitPasses(device, 3));
  }
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_RETURN), 3) << Received();
  EXPECT_EQ(window.Count(WM_KEYUP, VK_RETURN), 3) << Received();
  EXPECT_EQ(LiveObjects(device), 1) << "the second open replaced the first connection";
}

TEST_F(HostedUnit, RestartRunsASecondThread) {
  int device = AddPad();
  TarnUnit& u = Create();
  for (int run = 1; run <= 3; ++run) {
    ASSERT_EQ(Start(), 1) << run;
    pad.SetButton(device, 2, true);  // right mouse button by default
    EXPECT_TRUE(window.WaitFor([&] { return window.Count(WM_RBUTTONDOWN, MK_RBUTTON) >= run; }, kDeliveryMs))
        << Received();
    pad.SetButton(device, 2, false);
    EXPECT_TRUE(window.WaitFor([&] { return window.Count(WM_RBUTTONUP, 0) >= run; }, kDeliveryMs)) << Received();
    EXPECT_EQ(u.Stop(), 1);
  }
}

TEST_F(HostedUnit, SaveWritesTheFileBesideTheDll) {
  TarnUnit& u = Create();
  EXPECT_FALSE(Exists(cfgPath));
  EXPECT_EQ(u.Save(), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(cfgPath, &bytes));
  HCZorvelInfo defaults;
  EXPECT_EQ(bytes, SavedBytes(defaults.table)) << Hex(bytes);
}

// The platform's own answers: a file held without sharing during Start, and one of a
// newer version, and one whose extension block is damaged, are kept as zorvelix.cfg.bad
// by the first save, which then writes the table; a read-only file is left as it was,
// and Save says so.
TEST_F(HostedUnit, SaveKeepsAFileStartCouldNotReadAndSaysWhetherItSaved) {
  HCZorvelInfo custom;
  custom.table.pollInterval = 40;
  const std::wstring kept = folder.Path(L"zorvelix.cfg.bad");
  const struct {
    const char* name;
    bool heldAtStart;
    uint32_t tableSize;
    bool damagedBlock;
  } cases[] = {{"held without sharing", true, 1048, false},
               {"table size 1100", false, 1100, false},
               {"damaged extension block", false, 1048, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(custom);
    Bytes original;
    ASSERT_TRUE(ReadBytes(cfgPath, &original));
    std::memcpy(original.data() + 4, &c.tableSize, sizeof c.tableSize);
    if (c.damagedBlock) original[kSettingsFileSize + 12] ^= 1;  // its CRC
    ASSERT_TRUE(WriteBytes(cfgPath, original));
    HANDLE held = c.heldAtStart ? CreateFileW(cfgPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr)
                                : INVALID_HANDLE_VALUE;
    ASSERT_EQ(held == INVALID_HANDLE_VALUE, !c.heldAtStart);
    TarnUnit& u = Create();
    EXPECT_EQ(Start(), 0);  // no controller
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(u.Save(), 1);
    Bytes bytes;
    ASSERT_TRUE(ReadBytes(kept, &bytes));
    EXPECT_EQ(bytes, original);
    HCZorvelInfo saved, defaults;
    ASSERT_EQ(saved.LoadFile(cfgPath.c_str()), 1);
    if (!c.damagedBlock)
      EXPECT_EQ(std::memcmp(&saved.table, &defaults.table, sizeof saved.table), 0) << "Start read nothing";
    else
      EXPECT_EQ(saved.table.pollInterval, 40) << "Start took the first part";
    EXPECT_EQ(u.Stop(), 1);
    Release();
    ASSERT_TRUE(DeleteFileW(kept.c_str()));
  }

  ASSERT_TRUE(SetFileAttributesW(cfgPath.c_str(), FILE_ATTRIBUTE_READONLY));
  Bytes before;
  ASSERT_TRUE(ReadBytes(cfgPath, &before));
  TarnUnit& u = Create();
  EXPECT_EQ(u.Save(), 0);
  Bytes after;
  ASSERT_TRUE(ReadBytes(cfgPath, &after));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(Exists(kept));
  SetFileAttributesW(cfgPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(HostedUnit, ReleaseWithoutStopEndsTheThreadAndReleasesHeldKeys) {
  int device = AddPad();
  Create();
  ASSERT_EQ(Start(), 1);
  pad.SetButton(device, 0, true);
  ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
  Release();
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
  int reads = pad.Calls(device, VJ_GET_STATE);
  window.PumpFor(100);
  EXPECT_EQ(pad.Calls(device, VJ_GET_STATE), reads) << "no pass after the unit was released";
  VjDeviceInfo info;
  ASSERT_TRUE(pad.GetInfo(device, &info));
  EXPECT_EQ(info.liveObjects, 0);
  EXPECT_EQ(info.acquired, 0);
  library.Unload();  // and the library goes with nothing of it still running
}


// The last place of the table called as the host's compiler calls a virtual destructor,
// through the same thiscall thunk as every operation: `delete unit` passes flags 1, an
// explicit destructor call flags 0. Either way the unit ends as ReleaseTarnDll ends it
// (its thread gone, the held key up, the controller let go), the callee removes the
// flags from the stack and answers the unit's address; only flags 1 frees the memory,
// which both sides take from the C runtime's heap.
TEST_F(HostedUnit, TheLastPlaceIsTheDeletingDestructorOfTheHostsCompiler) {
  HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  ASSERT_NE(heap, nullptr);
  int device = AddPad();
  for (uint32_t flags : {1u, 0u}) {
    SCOPED_TRACE(testing::Message() << "flags " << flags);
    void* created = library.CreateTarnDll(0);
    ASSERT_NE(created, nullptr);
    // The heap's answer for a block it has taken back is -1; the run's heap checks
    // keep freed blocks aside a while, so HeapValidate would still pass them.
    SIZE_T size = HeapSize(heap, 0, created);
    ASSERT_NE(size, static_cast<SIZE_T>(-1));
    TarnUnit u(created);
    window.Take();
    window.KeepForeground();
    ASSERT_EQ(u.Start(window.Handle()), 1);
    pad.SetButton(device, 0, true);
    ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();

    const void* const* table = *static_cast<const void* const* const*>(created);
    int32_t delta = 99;
    uint32_t result = ThiscallInvoke(table[SLOT_DESTRUCTOR], created, &flags, 1, &delta);
    SIZE_T after = HeapSize(heap, 0, created);  // before anything else allocates
    EXPECT_EQ(delta, 0) << "the flags were left on the caller's stack";
    EXPECT_EQ(result, Arg(created));
    EXPECT_EQ(after, flags ? static_cast<SIZE_T>(-1) : size);
    EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
    int reads = pad.Calls(device, VJ_GET_STATE);
    window.PumpFor(60);
    EXPECT_EQ(pad.Calls(device, VJ_GET_STATE), reads) << "a pass after the unit ended";
    EXPECT_EQ(LiveObjects(device), 0);
    if (!flags) free(created);  // an ended object's memory is its caller's
    pad.SetButton(device, 0, false);
  }
}

// Unplugged while Enter is held, the key goes up; plugged back as a new device, the unit
// finds it again by itself, ignores the button still down and answers the next press.
TEST_F(HostedUnit, UnpluggedAndPluggedBackResumesOutput) {
  int device = AddPad();
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  pad.SetButton(device, 0, true);
  ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
  EXPECT_EQ(pad.GlobalCalls(VJ_ENUM_DEVICES), 1) << "connected: only Start's enumeration";

  pad.Unplug(device);
  EXPECT_TRUE(window.WaitFor([&] { return window.Count(WM_KEYUP, VK_RETURN) >= 1; }, kReconnectWaitMs))
      << Received();
  EXPECT_TRUE(window.WaitFor([&] { return pad.GlobalCalls(VJ_ENUM_DEVICES) >= 2; }, kReconnectWaitMs));
  pad.Replug(device, false);
  EXPECT_TRUE(window.WaitFor([&] { return pad.Calls(device, VJ_CREATE) >= 2; }, kReconnectWaitMs));
  EXPECT_TRUE(WaitPasses(device, 3));
  pad.SetButton(device, 0, false);
  EXPECT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(window.Messages().size(), 2u) << "down at the replug: nothing, its release included; " << Received();
  int looks = pad.GlobalCalls(VJ_ENUM_DEVICES);

  TapEnter(device, 2);
  window.PumpFor(1200);
  EXPECT_EQ(pad.GlobalCalls(VJ_ENUM_DEVICES), looks) << "connected again: no more looking";
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(LiveObjects(device), 1) << "one connection, the new one";
}

// The d-pad of a pad with a hat types the arrow keys with the default table, a
// diagonal two of them.
TEST_F(HostedUnit, TheDpadTypesArrowsWithTheDefaults) {
  int device = AddPad();
  pad.SetShape(device, 1u << VJ_AXIS_X | 1u << VJ_AXIS_Y, 1, 0);
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  const struct {
    DWORD pov;
    WPARAM keys[2];
  } presses[] = {{0, {VK_UP, 0}}, {27000, {VK_LEFT, 0}}, {13500, {VK_DOWN, VK_RIGHT}}};
  for (const auto& press : presses) {
    pad.SetPov(device, press.pov);
    for (WPARAM key : press.keys)
      if (key) EXPECT_TRUE(WaitMessage(WM_KEYDOWN, key)) << Received();
    pad.SetPov(device, 0xFFFFFFFFu);
    for (WPARAM key : press.keys)
      if (key) EXPECT_TRUE(WaitMessage(WM_KEYUP, key)) << Received();
  }
  EXPECT_EQ(u.Stop(), 1);
  std::vector<HostMessage> got = window.Take();
  EXPECT_EQ(got.size(), 8u) << Received();
}

// Mapped to Z above its rest, a trigger resting at its minimum types nothing until it is
// pulled a quarter of the way; Z below its rest never types.
TEST_F(HostedUnit, ATriggerRestingAtItsMinimumTypesNothingUntilPulled) {
  HCZorvelInfo custom;
  custom.table.entries[36] = custom.table.entries[4];
  custom.table.entries[36].keyCode = 'B';  // Z below its rest
  custom.table.entries[37] = custom.table.entries[4];
  custom.table.entries[37].keyCode = 'A';  // Z above its rest
  WriteSettings(custom);
  HCZorvelInfo stored;
  ASSERT_EQ(stored.LoadFile(cfgPath.c_str()), 1);
  if (stored.table.entries[37].keyCode != 'A') GTEST_SKIP() << "this build's settings file holds the first twenty entries only";
  int device = AddPad();
  pad.SetShape(device, 1u << VJ_AXIS_X | 1u << VJ_AXIS_Y | 1u << VJ_AXIS_Z, 0, 0);
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(WaitPasses(device, 3));
  pad.SetAxis(device, VJ_AXIS_Z, 16383);  // a quarter of the way, not beyond
  EXPECT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(window.Messages().size(), 0u) << Received();
  pad.SetAxis(device, VJ_AXIS_Z, 65535);
  EXPECT_TRUE(WaitMessage(WM_KEYDOWN, 'A')) << Received();
  pad.SetAxis(device, VJ_AXIS_Z, 0);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, 'A')) << Received();
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(window.Count(WM_KEYDOWN, 'B'), 0) << Received();
}

// A hat direction held through a Stop, and through an unplug, is let go.
TEST_F(HostedUnit, AStopAndAnUnplugWithAHatDirectionHeldLetGoOfTheKey) {
  int device = AddPad();
  pad.SetShape(device, 1u << VJ_AXIS_X | 1u << VJ_AXIS_Y, 1, 0);
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  pad.SetPov(device, 9000);
  ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RIGHT)) << Received();
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RIGHT)) << Received();

  pad.SetPov(device, 0xFFFFFFFFu);
  ASSERT_EQ(Start(), 1);
  pad.SetPov(device, 27000);
  ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_LEFT)) << Received();
  pad.Unplug(device);
  EXPECT_TRUE(window.WaitFor([&] { return window.Count(WM_KEYUP, VK_LEFT) >= 1; }, kReconnectWaitMs))
      << Received();
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(window.Messages().size(), 4u) << Received();
}

// The running unit's controller is gone and a repeated Start finds none; a controller
// attached later is taken, with the window that Start was given.
TEST_F(HostedUnit, AControllerThatAppearsAfterStartIsPickedUp) {
  int first = AddPad();
  TarnUnit& u = Create();
  ASSERT_EQ(Start(), 1);
  pad.Unplug(first);
  EXPECT_EQ(Start(), 0);
  int later = AddPad();
  VjDeviceInfo info = {};
  // Read once swapped in: only then does a press count.
  EXPECT_TRUE(window.WaitFor([&] { return pad.Calls(later, VJ_GET_STATE) >= 2; }, kReconnectWaitMs));
  ASSERT_TRUE(pad.GetInfo(later, &info));
  EXPECT_EQ(info.liveObjects, 1);
  EXPECT_EQ(info.window, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window.Handle())));
  TapEnter(later, 1);
  EXPECT_EQ(u.Stop(), 1);
}

// Passes 100 ms apart: with notification a press reaches the window far sooner than
// with a device that refuses it, and the same messages arrive either way.
TEST_F(HostedUnit, AChangeIsAnsweredAtOnceWhenTheDeviceNotifies) {
  HCZorvelInfo slow;
  slow.table.pollInterval = 100;
  WriteSettings(slow);
  const int kPresses = 5;
  double took[2] = {};
  for (int refused = 0; refused < 2; ++refused) {
    SCOPED_TRACE(refused ? "refused" : "notified");
    pad.Reset();
    int device = AddPad();
    if (refused) pad.SetResult(device, VJ_NOTIFY, static_cast<int32_t>(0x80004001u));
    TarnUnit& u = Create();
    ASSERT_EQ(Start(), 1);
    EXPECT_TRUE(WaitPasses(device, 2));
    window.Take();
    for (int press = 1; press <= kPresses; ++press) {
      double t0 = window.Now();
      pad.SetButton(device, 0, true);
      EXPECT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN, press)) << Received();
      took[refused] += window.Now() - t0;
      pad.SetButton(device, 0, false);
      EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN, press)) << Received();
    }
    EXPECT_EQ(u.Stop(), 1);
    EXPECT_EQ(window.Messages().size(), 2u * kPresses) << Received();
    Release();
  }
  EXPECT_LT(took[0] * 4, took[1]) << took[0] / kPresses << " ms a press notified, " << took[1] / kPresses
                                  << " ms refused";
}

// The host's own thread owns a low-level keyboard hook, as hotkey tools and overlays
// install. A hook runs on that thread, so input sent from another thread while the
// host waits in Stop would wait for the hook's timeout. The release of a held key
// reaches the hook, and Stop takes about as long as a Stop with nothing held.
TEST_F(HostedUnit, StopOrReleaseWithAKeyHeldUnderALowLevelHookOfTheHostThread) {
  int device = AddPad();
  TarnUnit& u = Create();
  HHOOK hook = HookKeyboard();
  ASSERT_NE(hook, nullptr);
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(WaitPasses(device, 3));
  double start = window.Now();
  EXPECT_EQ(u.Stop(), 1);
  double idle = window.Now() - start;

  ASSERT_EQ(Start(), 1);
  pad.SetButton(device, 0, true);
  ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN)) << Received();
  ASSERT_EQ(hookedKeys, (std::vector<HookedKey>{{VK_RETURN, false}}));
  start = window.Now();
  EXPECT_EQ(u.Stop(), 1);
  double held = window.Now() - start;
  EXPECT_EQ(hookedKeys, (std::vector<HookedKey>{{VK_RETURN, false}, {VK_RETURN, true}}));
  EXPECT_TRUE(WaitMessage(WM_KEYUP, VK_RETURN)) << Received();
  // Generous: a hook's timeout is 2000 ms under Wine, a Stop with nothing held about 1.
  EXPECT_LT(held, 20 * std::max(idle, 5.0)) << "held " << held << " ms, idle " << idle << " ms";

  // The same for a unit released without Stop.
  pad.SetButton(device, 0, false);
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(WaitPasses(device, 3));
  pad.SetButton(device, 0, true);
  ASSERT_TRUE(WaitMessage(WM_KEYDOWN, VK_RETURN, 2)) << Received();
  hookedKeys.clear();
  start = window.Now();
  Release();
  double released = window.Now() - start;
  EXPECT_EQ(hookedKeys, (std::vector<HookedKey>{{VK_RETURN, true}}));
  UnhookWindowsHookEx(hook);
  hookedKeys.clear();
  EXPECT_LT(released, 20 * std::max(idle, 5.0)) << "released " << released << " ms, idle " << idle << " ms";
}

}  // namespace
