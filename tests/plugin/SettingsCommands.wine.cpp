// The menu's save and load commands through the platform's real file dialogs and
// message boxes, driven from inside their modal loops as a user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugin/HCZorvelUnit.h"
#include "plugin/SettingsCommands.h"
#include "support/DialogDriver.h"
#include "support/MappingEntries.h"
#include "support/SettingsBytes.h"
#include "support/TestFiles.h"
#include "vjoy/VirtualControllers.h"

namespace {

const wchar_t kSaved[] = L"キーコンフィグを保存しました。";
const wchar_t kSaveFailed[] = L"キーコンフィグの保存に失敗しました。";
const wchar_t kLoaded[] = L"キーコンフィグを読込みしました。";
const wchar_t kLoadFailed[] = L"キーコンフィグの読込みに失敗しました。";

class SettingsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = CreateWindowExW(0, L"Static", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // A table unlike the default, so a file that holds it is told apart.
    MappingEntry& e = unit.info.table.entries[9];
    e.type = ACT_CURSOR_POS;
    e.posX = 640;
    e.posY = 480;
    unit.info.table.pollInterval = 42;
    unit.info.table.deviceIndex = 2;
  }
  void TearDown() override { DestroyWindow(owner); }

  std::wstring CurrentDirectory() {
    WCHAR dir[MAX_PATH] = {0};
    GetCurrentDirectoryW(MAX_PATH, dir);
    return dir;
  }

  // Runs the save or load command, choosing `path` (or cancelling when it is empty)
  // and pressing `presses` in the boxes that follow; gives what the user saw.
  std::vector<SeenDialog> Run(bool load, const std::wstring& path, std::initializer_list<int> presses) {
    DialogDriver driver;
    if (path.empty())
      driver.ThenCancelFile();
    else
      driver.ThenChooseFile(path);
    for (int button : presses) driver.ThenPress(button);
    if (load)
      unit.LoadSettingsFrom(owner);
    else
      unit.SaveSettingsAs(owner);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    return driver.Seen();
  }

  void ExpectResultBox(const SeenDialog& box, const wchar_t* text, int icon) {
    EXPECT_FALSE(box.fileDialog);
    EXPECT_EQ(box.title, L"結果");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, owner);
  }

  HCZorvelUnit unit{GetModuleHandleW(nullptr)};
  HWND owner = nullptr;
  TempFolder folder;
};


TEST_F(SettingsCommands, SaveWritesTheTableToANewFileAndSaysSo) {
  std::wstring path = folder.Path(L"mine.cfg");
  std::vector<SeenDialog> seen = Run(false, path, {IDOK});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].fileDialog);
  EXPECT_EQ(seen[0].owner, owner);
  EXPECT_EQ(seen[0].path, CurrentDirectory() + L"\\zorvelix.cfg");
  ExpectResultBox(seen[1], kSaved, MB_ICONINFORMATION);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, SavedBytes(unit.info.table)) << Hex(bytes);
}

TEST_F(SettingsCommands, SaveOverAnExistingFileAsksFirst) {
  std::wstring path = folder.Path(L"old.cfg");
  ASSERT_TRUE(WriteBytes(path, Bytes(10, 0xEE)));
  // IDYES answers the platform's own question: replace the file?
  std::vector<SeenDialog> seen = Run(false, path, {IDYES, IDOK});
  ASSERT_EQ(seen.size(), 3u);
  ExpectResultBox(seen[2], kSaved, MB_ICONINFORMATION);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, SavedBytes(unit.info.table));
}

TEST_F(SettingsCommands, ASaveThatFailsSaysSoAndKeepsTheFile) {
  std::wstring path = folder.Path(L"locked.cfg");
  ASSERT_TRUE(WriteBytes(path, Bytes(10, 0xEE)));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  std::vector<SeenDialog> seen = Run(false, path, {IDYES, IDOK});
  ASSERT_EQ(seen.size(), 3u);
  ExpectResultBox(seen[2], kSaveFailed, MB_ICONERROR);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, Bytes(10, 0xEE));
}

TEST_F(SettingsCommands, CancellingTheFileDialogDoesNothingAndShowsNothing) {
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load ? "load" : "save");
    MappingTable before = unit.info.table;
    EXPECT_EQ(Run(load, L"", {}).size(), 1u);
    EXPECT_EQ(std::memcmp(&before, &unit.info.table, sizeof before), 0);
    EXPECT_FALSE(Exists(CurrentDirectory() + L"\\zorvelix.cfg"));
  }
}

TEST_F(SettingsCommands, LoadReplacesTheWholeTable) {
  HCZorvelInfo other;
  other.table.pollInterval = 77;
  other.table.deviceIndex = 1;
  other.table.entries[3].type = ACT_WHEEL_DOWN;
  other.table.entries[3].pressStamp = 1234;  // stamps in a file are not taken
  other.table.entries[33].type = ACT_MOUSE_LEFT;
  other.table.sticks[2].deadZone = 321;
  std::wstring path = folder.Path(L"other.cfg");
  ASSERT_TRUE(WriteBytes(path, SavedBytes(other.table)));
  unit.info.table.entries[3].releaseStamp = 99;
  std::vector<SeenDialog> seen = Run(true, path, {IDOK});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, CurrentDirectory() + L"\\zorvelix.cfg");
  ExpectResultBox(seen[1], kLoaded, MB_ICONINFORMATION);
  other.ClearStamps();
  EXPECT_EQ(std::memcmp(&other.table, &unit.info.table, sizeof other.table), 0);
}

// A file that chooses another controller moves the unit's connection to it at once.
TEST_F(SettingsCommands, LoadingAnotherDeviceIndexMovesToThatController) {
  VjReset();
  int first = VjAddDevice();
  int second = VjAddDevice();
  unit.joystick.SetChosenId(0);
  ASSERT_EQ(unit.joystick.OpenController(GetModuleHandleW(nullptr), owner), 1);
  HCZorvelInfo other;
  other.table.deviceIndex = 1;
  std::wstring path = folder.Path(L"second.cfg");
  ASSERT_TRUE(WriteBytes(path, SavedBytes(other.table)));
  std::vector<SeenDialog> seen = Run(true, path, {IDOK});
  ASSERT_EQ(seen.size(), 2u);
  ExpectResultBox(seen[1], kLoaded, MB_ICONINFORMATION);
  VjDeviceInfo a, b;
  ASSERT_TRUE(VjGetInfo(first, &a));
  ASSERT_TRUE(VjGetInfo(second, &b));
  EXPECT_EQ(a.liveObjects, 0);
  EXPECT_EQ(b.liveObjects, 1);
  EXPECT_EQ(b.acquired, 1);
  EXPECT_EQ(unit.joystick.onChosen, 1);
}

TEST_F(SettingsCommands, ADamagedFileIsRefusedAndTheTableStaysAsItWas) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  HCZorvelInfo good;
  Bytes wrongMagic = SavedBytes(good.table);
  wrongMagic[0] = 'X';
  Bytes wrongSize = SavedBytes(good.table);
  wrongSize[4] = 0x17;
  Bytes shortFile = SavedBytes(good.table);
  shortFile.resize(1063);
  // The twenty are good, the extension block is not: nothing of the file is taken.
  good.table.entries[0].type = ACT_WHEEL_UP;
  Bytes damagedBlock = SavedBytes(good.table);
  damagedBlock[kSettingsFileSize + 12] ^= 1;
  const Case cases[] = {{"wrong magic", wrongMagic},
                        {"wrong table size", wrongSize},
                        {"short", shortFile},
                        {"damaged extension block", damagedBlock}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring path = folder.Path(L"bad.cfg");
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    MappingTable before = unit.info.table;
    std::vector<SeenDialog> seen = Run(true, path, {IDOK});
    ASSERT_EQ(seen.size(), 2u);
    ExpectResultBox(seen[1], kLoadFailed, MB_ICONERROR);
    EXPECT_EQ(std::memcmp(&before, &unit.info.table, sizeof before), 0);
  }
}

TEST_F(SettingsCommands, ChooseFileRefusesANullBufferOrNoRoom) {
  WCHAR name[8] = L"x.cfg";
  DialogDriver driver;
  EXPECT_EQ(ChooseFile(0, nullptr, 260, owner, L"a\0*.a\0", L"a", nullptr, nullptr, 0), CHOICE_NOT_SHOWN);
  EXPECT_EQ(ChooseFile(1, name, 0, owner, L"a\0*.a\0", L"a", nullptr, nullptr, 0), CHOICE_NOT_SHOWN);
  EXPECT_STREQ(name, L"x.cfg");
  MSG msg;
  for (int i = 0; i < 5; ++i) {  // let the driver look: nothing was shown
    Sleep(40);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  EXPECT_TRUE(driver.Seen().empty());
}

// The two answers of a dialog that was shown, by name: a name confirmed, and a cancel.
TEST_F(SettingsCommands, ChooseFileNamesWhatTheUserDid) {
  std::wstring path = folder.Path(L"chosen.cfg");
  for (int isOpen = 0; isOpen < 2; ++isOpen) {
    SCOPED_TRACE(isOpen ? "open" : "save");
    if (isOpen) {
      ASSERT_TRUE(WriteBytes(path, Bytes(4, 1)));
    }
    const struct {
      bool confirm;
      FileChoice answer;
    } cases[] = {{true, CHOICE_CONFIRMED}, {false, CHOICE_CANCELLED}};
    for (const auto& c : cases) {
      WCHAR name[262] = L"proposed.cfg";
      DialogDriver driver;
      if (c.confirm)
        driver.ThenChooseFile(path);
      else
        driver.ThenCancelFile();
      EXPECT_EQ(ChooseFile(isOpen, name, 260, owner, L"a\0*.cfg\0", L"cfg", nullptr, nullptr, OFN_NOCHANGEDIR),
                c.answer);
      EXPECT_TRUE(driver.Done());
      if (c.confirm) {
        EXPECT_EQ(std::wstring(name), path);
      }
    }
  }
}

// Browsing into another folder in the save or the open dialog leaves the process's
// current directory where it was: it is the host's.
TEST_F(SettingsCommands, TheDialogsLeaveTheCurrentDirectory) {
  const std::wstring before = CurrentDirectory();
  ASSERT_NE(before, folder.Dir());
  std::wstring path = folder.Path(L"browsed.cfg");
  for (bool load : {false, true}) {
    SCOPED_TRACE(load ? "load" : "save");
    DialogDriver driver;
    // The folder's path typed and confirmed: the dialog goes into it and stays open.
    driver.ThenChooseFile(folder.Dir());
    driver.ThenChooseFile(L"browsed.cfg", true);
    driver.ThenPress(IDOK);
    if (load)
      unit.LoadSettingsFrom(owner);
    else
      unit.SaveSettingsAs(owner);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(driver.Seen().size(), 3u);
    ExpectResultBox(driver.Seen()[2], load ? kLoaded : kSaved, MB_ICONINFORMATION);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(CurrentDirectory(), before);
  }
}

// The menu's load clears the mark a file unread at Start left; a load that fails keeps it.
TEST_F(SettingsCommands, AMenuLoadThatSucceedsClearsTheUnreadMark) {
  HCZorvelInfo other;
  std::wstring good = folder.Path(L"good.cfg");
  std::wstring damaged = folder.Path(L"damaged.cfg");
  ASSERT_TRUE(WriteBytes(good, SavedBytes(other.table)));
  ASSERT_TRUE(WriteBytes(damaged, Bytes(15, 0xD1)));
  unit.unreadSettings = true;
  ASSERT_EQ(Run(true, damaged, {IDOK}).size(), 2u);
  EXPECT_TRUE(unit.unreadSettings);
  ASSERT_EQ(Run(true, good, {IDOK}).size(), 2u);
  EXPECT_FALSE(unit.unreadSettings);
}

TEST_F(SettingsCommands, ShowResultGivesBackItsResult) {
  for (int result : {1, 0, 7}) {
    SCOPED_TRACE(result);
    DialogDriver driver;
    driver.ThenPress(IDOK);
    EXPECT_EQ(ShowResult(result, owner, L"キーコンフィグ", L"保存"), result);
    ASSERT_TRUE(driver.Done());
    ExpectResultBox(driver.Seen()[0], result ? kSaved : kSaveFailed, result ? MB_ICONINFORMATION : MB_ICONERROR);
  }
}

}  // namespace
