// The menu's save and load commands through the platform's real file dialogs and
// message boxes, driven from inside their modal loops as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugin/HCZorvelUnit.h"
#include "plugin/SettingsCommands.h"
#include "support/DialogDriver.h"
#include "support/TestFiles.h"
#include "vjoy/VirtualControllers.h"

namespace {

// Runs a unit's save and load commands through real dialogs and compares what the user saw, the
// file's bytes and the unit's table with what is wanted. Run scripts a DialogDriver, calls the
// command and gives back the dialogs seen; ExpectResultBox then checks the closing message. FileOf
// builds the expected file without the code under test, and the load tests write its bytes, whole
// or damaged, as their input. The last two tests call ChooseFile and ShowResult directly. The
// messages are spelled out here, so a change of wording in the plugin fails a test.
const wchar_t kSaved[] = L"キーコンフィグを保存しました。";
const wchar_t kSaveFailed[] = L"キーコンフィグの保存に失敗しました。";
const wchar_t kLoaded[] = L"キーコンフィグを読込みしました。";
const wchar_t kLoadFailed[] = L"キーコンフィグの読込みに失敗しました。";

// The unit is a member, so a test starts with a fresh one; SetUp then gives it an owner window and
// a changed table.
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
    // The answers must be queued before the command is called: the command does not return until
    // its dialogs are closed, so nothing after it could answer them.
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
    // Catches a command that shows fewer dialogs than scripted; the next check catches those the
    // script did not expect.
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    return driver.Seen();
  }

  // The owner is checked too, as a box without the right owner would leave the host's window
  // usable behind it.
  void ExpectResultBox(const SeenDialog& box, const wchar_t* text, int icon) {
    EXPECT_FALSE(box.fileDialog);
    EXPECT_EQ(box.title, L"結果");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, owner);
  }

  // Built on the test program's own module, as these commands are called directly and not through
  // the DLL's menu.
  HCZorvelUnit unit{GetModuleHandleW(nullptr)};
  HWND owner = nullptr;
  TempFolder folder;
};

// The bytes a saved table must have: the 16-byte header, then the table's file part as it is.
Bytes FileOf(const MappingTable& table) {
  const unsigned char header[16] = {0x5A, 0x56, 16, 0, 0x18, 0x04, 0, 0, '1', 0, '.', 0, '0', 0, 0, 0};
  Bytes bytes(sizeof header + kSettingsTableSize);
  std::memcpy(bytes.data(), header, sizeof header);
  // Copies only the leading kSettingsTableSize bytes of the table.
  std::memcpy(bytes.data() + sizeof header, &table, kSettingsTableSize);
  return bytes;
}

TEST_F(SettingsCommands, SaveWritesTheTableToANewFileAndSaysSo) {
  std::wstring path = folder.Path(L"mine.cfg");
  std::vector<SeenDialog> seen = Run(false, path, {IDOK});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].fileDialog);
  EXPECT_EQ(seen[0].owner, owner);
  // The path the dialog proposed when it opened, before the driver typed another one: zorvelix.cfg
  // in the current directory.
  EXPECT_EQ(seen[0].path, CurrentDirectory() + L"\\zorvelix.cfg");
  ExpectResultBox(seen[1], kSaved, MB_ICONINFORMATION);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  // The 16-byte header and 1048 bytes of table.
  ASSERT_EQ(bytes.size(), 1064u);
  EXPECT_EQ(bytes, FileOf(unit.info.table)) << Hex(bytes);
}

TEST_F(SettingsCommands, SaveOverAnExistingFileAsksFirst) {
  std::wstring path = folder.Path(L"old.cfg");
  // Ten bytes that look like no settings file, so any part left over would show in the comparison
  // at the end.
  ASSERT_TRUE(WriteBytes(path, Bytes(10, 0xEE)));
  // IDYES answers the platform's own question: replace the file?
  std::vector<SeenDialog> seen = Run(false, path, {IDYES, IDOK});
  // The file dialog, the platform's question and the result box.
  ASSERT_EQ(seen.size(), 3u);
  ExpectResultBox(seen[2], kSaved, MB_ICONINFORMATION);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, FileOf(unit.info.table));
}

TEST_F(SettingsCommands, ASaveThatFailsSaysSoAndKeepsTheFile) {
  std::wstring path = folder.Path(L"locked.cfg");
  ASSERT_TRUE(WriteBytes(path, Bytes(10, 0xEE)));
  // The read-only attribute makes the write fail although the user agreed to replace the file.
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
    // The table is compared byte by byte, so a cancelled load may not have touched even a stamp.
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
  std::wstring path = folder.Path(L"other.cfg");
  ASSERT_TRUE(WriteBytes(path, FileOf(other.table)));
  // A stamp in the unit before the load. With the 1234 in the file, it shows that the load clears
  // old stamps as well as ignoring stored ones.
  unit.info.table.entries[3].releaseStamp = 99;
  std::vector<SeenDialog> seen = Run(true, path, {IDOK});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, CurrentDirectory() + L"\\zorvelix.cfg");
  ExpectResultBox(seen[1], kLoaded, MB_ICONINFORMATION);
  // The expected table is the file's without its stamps; the unit's must equal it in all bytes.
  other.ClearStamps();
  EXPECT_EQ(std::memcmp(&other.table, &unit.info.table, sizeof other.table), 0);
}

// A file that chooses another controller moves the unit's connection to it at once.
TEST_F(SettingsCommands, LoadingAnotherDeviceIndexMovesToThatController) {
  VjReset();
  int first = VjAddDevice();
  int second = VjAddDevice();
  // Opens the first controller, index 0, so the file's index 1 asks for a real move.
  unit.joystick.SetChosenId(0);
  ASSERT_EQ(unit.joystick.OpenController(GetModuleHandleW(nullptr), owner), 1);
  HCZorvelInfo other;
  other.table.deviceIndex = 1;
  std::wstring path = folder.Path(L"second.cfg");
  ASSERT_TRUE(WriteBytes(path, FileOf(other.table)));
  std::vector<SeenDialog> seen = Run(true, path, {IDOK});
  ASSERT_EQ(seen.size(), 2u);
  ExpectResultBox(seen[1], kLoaded, MB_ICONINFORMATION);
  VjDeviceInfo a, b;
  ASSERT_TRUE(VjGetInfo(first, &a));
  ASSERT_TRUE(VjGetInfo(second, &b));
  // No object may be left on the first controller, and the second must have exactly one, acquired.
  // A load that only stored the new index would fail here.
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
  // The three damaged files start from the same good one and differ from it in one respect each,
  // so a refusal has a single cause.
  HCZorvelInfo good;
  Bytes wrongMagic = FileOf(good.table);
  wrongMagic[0] = 'X';
  Bytes wrongSize = FileOf(good.table);
  // Changes the table size in the header from 0x0418 to 0x0417, 1047 instead of 1048, while the
  // file keeps its full length.
  wrongSize[4] = 0x17;
  Bytes shortFile = FileOf(good.table);
  // One byte short of 1064, with a header that is still correct.
  shortFile.resize(1063);
  const Case cases[] = {{"wrong magic", wrongMagic}, {"wrong table size", wrongSize}, {"short", shortFile}};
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
  // The null buffer comes with room for 260 characters and the real buffer with room for none, so
  // each condition is tried alone.
  EXPECT_EQ(ChooseFile(0, nullptr, 260, owner, L"a\0*.a\0", L"a", nullptr, nullptr, 0), 2);
  EXPECT_EQ(ChooseFile(1, name, 0, owner, L"a\0*.a\0", L"a", nullptr, nullptr, 0), 2);
  EXPECT_STREQ(name, L"x.cfg");
  MSG msg;
  // Five rounds of 40 ms, about 200 ms in all, with messages dispatched between them.
  for (int i = 0; i < 5; ++i) {  // let the driver look: nothing was shown
    Sleep(40);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  EXPECT_TRUE(driver.Seen().empty());
}

TEST_F(SettingsCommands, ShowResultGivesBackItsResult) {
  // 7 shows that any result but zero counts as success and comes back unchanged, not turned into
  // 1.
  for (int result : {1, 0, 7}) {
    SCOPED_TRACE(result);
    DialogDriver driver;
    driver.ThenPress(IDOK);
    EXPECT_EQ(ShowResult(result, owner, L"キーコンフィグ", L"保存"), result);
    ASSERT_TRUE(driver.Done());
    // The message is put together from the two words passed in, with a different particle between
    // them for success (を) and failure (の).
    ExpectResultBox(driver.Seen()[0], result ? kSaved : kSaveFailed, result ? MB_ICONINFORMATION : MB_ICONERROR);
  }
}

}  // namespace
