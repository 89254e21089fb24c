// The unit and its settings file on the stand-in: a file it could not read at Start is
// kept, byte for byte, before anything is written in its place; Save answers whether
// the file now holds the table; a module path the platform cut short is no path.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/HCZorvelUnit.h"
#include "support/MappingEntries.h"
#include "support/SettingsBytes.h"
#include "support/TestFiles.h"
#include "vjoy/VirtualControllers.h"

namespace {

HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000000));
const wchar_t kFolder[] = L"C:\\plug";
const wchar_t kDllPath[] = L"C:\\plug\\zorvelix.dll";
const std::wstring kCfgPath = L"C:\\plug\\zorvelix.cfg";

// A table unlike the defaults, so a file or a live table that holds it is told apart.
MappingTable CustomTable() {
  HCZorvelInfo custom;
  custom.table.pollInterval = 42;
  custom.table.entries[4].keyCode = 'K';
  custom.table.entries[9].type = ACT_WHEEL_UP;
  return custom.table;
}

// The names in the folder, without the folder, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const std::wstring& path : standin::FilesIn(folder)) names.push_back(path.substr(folder.size() + 1));
  std::sort(names.begin(), names.end());
  return names;
}

class UnitSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    standin::ResetInput();
    VjReset();
    standin::SetModuleFileName(kModule, kDllPath);
    ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
    VjAddDevice();
  }
  void TearDown() override {
    Release();
    EXPECT_EQ(standin::OpenHandleCount(), 0);
    standin::Reset();
  }

  HCZorvelUnit& Create() {
    Release();
    unit = static_cast<HCZorvelUnit*>(CreateTarnDll(kModule, 0));
    return *unit;
  }
  void Release() {
    ReleaseTarnDll(unit);
    unit = nullptr;
  }
  void EmptyFolder() {
    for (const std::wstring& path : standin::FilesIn(kFolder)) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }
  // The folder holds the settings file with the unit's live table, and `kept` under
  // each name of `names` (sorted, the settings file among them).
  void ExpectKeptAndSaved(const std::vector<std::wstring>& names, const std::wstring& keptName, const Bytes& kept) {
    EXPECT_EQ(NamesIn(kFolder), names);
    Bytes bytes;
    ASSERT_TRUE(standin::FileBytes(std::wstring(kFolder) + L"\\" + keptName, &bytes)) << "nothing kept";
    EXPECT_EQ(bytes, kept) << Hex(bytes);
    ASSERT_TRUE(standin::FileBytes(kCfgPath, &bytes));
    EXPECT_EQ(bytes, SavedBytes(unit->info.table)) << Hex(bytes);
  }

  HCZorvelUnit* unit = nullptr;
};

// What makes a file there unreadable at Start, with the bytes it holds.
struct Unreadable {
  const char* name;
  Bytes bytes;
  bool locked;     // held open without sharing during Start, then let go
  bool readFails;  // ReadFile fails during Start
};

std::vector<Unreadable> UnreadableFiles() {
  Bytes good = SavedBytes(CustomTable());
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  // A newer version's file: table size 1100, and 1100 bytes of table.
  Bytes otherSize = good;
  otherSize[4] = 0x4C;
  otherSize[5] = 0x04;
  otherSize.resize(16 + 1100, 0xA5);
  Bytes fifteen(good.begin(), good.begin() + 15);
  return {{"locked at start", good, true, false},
          {"wrong magic", wrongMagic, false, false},
          {"table size 1100", otherSize, false, false},
          {"15 bytes", fifteen, false, false},
          {"a read error", good, false, true}};
}

// Whatever kept the file from being read, the first save after that Start keeps it
// beside the new one as zorvelix.cfg.bad, byte for byte; the unit ran on the defaults
// meanwhile, and no later save moves the file it wrote.
TEST_F(UnitSettingsFile, AFileThatCouldNotBeReadIsKeptBeforeTheFirstSave) {
  enum Ending { SAVE, STOP_THEN_SAVE, SAVE_TWICE };
  const struct {
    const char* name;
    Ending ending;
  } endings[] = {{"Save", SAVE}, {"Stop then Save", STOP_THEN_SAVE}, {"a second Save", SAVE_TWICE}};
  HCZorvelInfo defaults;
  for (const Unreadable& file : UnreadableFiles()) {
    for (const auto& ending : endings) {
      SCOPED_TRACE(std::string(file.name) + ", " + ending.name);
      EmptyFolder();
      standin::PutFile(kCfgPath, file.bytes);
      HCZorvelUnit& u = Create();
      HANDLE held = INVALID_HANDLE_VALUE;
      if (file.locked)
        held = CreateFileW(kCfgPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      standin::Refuse(standin::REFUSE_READS, file.readFails);
      EXPECT_EQ(u.Start(nullptr, 0), 1);
      standin::Refuse(standin::REFUSE_READS, false);
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      EXPECT_EQ(std::memcmp(&u.info.table, &defaults.table, sizeof defaults.table), 0) << "not read: the defaults";

      if (ending.ending == STOP_THEN_SAVE) EXPECT_EQ(u.Stop(), 1);
      EXPECT_EQ(u.Save(), 1);
      if (ending.ending == SAVE_TWICE) {
        u.info.table.pollInterval = 55;
        EXPECT_EQ(u.Save(), 1);
      }
      ExpectKeptAndSaved({L"zorvelix.cfg", L"zorvelix.cfg.bad"}, L"zorvelix.cfg.bad", file.bytes);
      EXPECT_EQ(u.Stop(), 1);
    }
  }
}

// The kept file never replaces one kept before: the first free name of .bad, .bad2,
// .bad3, ... takes it, and the files under the others stay as they were.
TEST_F(UnitSettingsFile, AKeptFileTakesTheFirstFreeName) {
  const Bytes damaged(15, 0xD1), first(7, 0xB1), second(9, 0xB2), fourth(3, 0xB4);
  standin::PutFile(kCfgPath, damaged);
  standin::PutFile(kCfgPath + L".bad", first);
  standin::PutFile(kCfgPath + L".bad2", second);
  standin::PutFile(kCfgPath + L".bad4", fourth);
  HCZorvelUnit& u = Create();
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(u.Save(), 1);
  ExpectKeptAndSaved({L"zorvelix.cfg", L"zorvelix.cfg.bad", L"zorvelix.cfg.bad2", L"zorvelix.cfg.bad3",
                      L"zorvelix.cfg.bad4"},
                     L"zorvelix.cfg.bad3", damaged);
  const struct {
    const wchar_t* suffix;
    const Bytes& bytes;
  } others[] = {{L".bad", first}, {L".bad2", second}, {L".bad4", fourth}};
  for (const auto& other : others) {
    Bytes bytes;
    ASSERT_TRUE(standin::FileBytes(kCfgPath + other.suffix, &bytes));
    EXPECT_EQ(bytes, other.bytes);
  }
  EXPECT_EQ(u.Stop(), 1);
}

// Still held when the save comes: the file can be neither moved nor written, the save
// answers 0 and keeps the mark; once it is let go, the next save keeps it and writes.
TEST_F(UnitSettingsFile, AFileStillHeldAtTheSaveIsLeftAsItIs) {
  const Bytes good = SavedBytes(CustomTable());
  standin::PutFile(kCfgPath, good);
  HANDLE held = CreateFileW(kCfgPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HCZorvelUnit& u = Create();
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(u.Save(), 0);
  CloseHandle(held);
  Bytes bytes;
  ASSERT_TRUE(standin::FileBytes(kCfgPath, &bytes));
  EXPECT_EQ(bytes, good);
  EXPECT_EQ(NamesIn(kFolder), std::vector<std::wstring>{L"zorvelix.cfg"});
  EXPECT_EQ(u.Save(), 1);
  ExpectKeptAndSaved({L"zorvelix.cfg", L"zorvelix.cfg.bad"}, L"zorvelix.cfg.bad", good);
  EXPECT_EQ(u.Stop(), 1);
}

// A later Start that reads the file clears the mark: the save writes over the file it
// read, and keeps nothing aside. No file at all, or one read whole, marks nothing.
TEST_F(UnitSettingsFile, OnlyAFileThereButUnreadIsKept) {
  HCZorvelUnit& u = Create();
  standin::PutFile(kCfgPath, Bytes(15, 0xD1));
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  standin::PutFile(kCfgPath, SavedBytes(CustomTable()));  // mended meanwhile
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  MappingTable custom = CustomTable();
  EXPECT_EQ(std::memcmp(&u.info.table, &custom, sizeof custom), 0);
  u.info.table.pollInterval = 61;
  EXPECT_EQ(u.Save(), 1);
  EXPECT_EQ(NamesIn(kFolder), std::vector<std::wstring>{L"zorvelix.cfg"});
  Bytes bytes;
  ASSERT_TRUE(standin::FileBytes(kCfgPath, &bytes));
  EXPECT_EQ(bytes, SavedBytes(u.info.table));
  EXPECT_EQ(u.Stop(), 1);

  EmptyFolder();
  HCZorvelUnit& fresh = Create();
  EXPECT_EQ(fresh.Start(nullptr, 0), 1);
  EXPECT_EQ(fresh.Save(), 1);
  EXPECT_EQ(NamesIn(kFolder), std::vector<std::wstring>{L"zorvelix.cfg"});
  EXPECT_EQ(fresh.Stop(), 1);
}

// A disk that fails where the block begins, or inside it: the twenty are taken, the rest
// keeps its defaults, and the file counts as not read, kept aside by the first save.
TEST_F(UnitSettingsFile, AReadErrorInTheBlockTakesTheTwentyAndKeepsTheFile) {
  MappingTable stored = CustomTable();
  stored.entries[30].keyCode = 'Q';
  stored.sticks[1].mode = 1;
  const Bytes saved = SavedBytes(stored);
  // A later version's block, whose header is 8 bytes longer.
  Bytes longerHeader = FirstPartBytes(stored);
  const Bytes block = BlockBytes(ExtensionBodyBytes(stored), 1, 24);
  longerHeader.insert(longerHeader.end(), block.begin(), block.end());
  HCZorvelInfo expected;
  std::memcpy(expected.table.entries, stored.entries, sizeof(MappingEntry) * kFileInputCount);
  expected.table.deviceIndex = stored.deviceIndex;
  expected.table.pollInterval = stored.pollInterval;
  const struct {
    const char* name;
    const Bytes& bytes;
    long long readable;  // bytes read before the disk fails
  } cases[] = {{"at the block", saved, kSettingsFileSize},
               {"in the body", saved, kSettingsFileSize + 16 + 100},
               {"in a longer header", longerHeader, kSettingsFileSize + 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes& bytes = c.bytes;
    EmptyFolder();
    standin::PutFile(kCfgPath, bytes);
    HCZorvelUnit& u = Create();
    standin::FailReadsAfter(c.readable);
    EXPECT_EQ(u.Start(nullptr, 0), 1);
    standin::FailReadsAfter(-1);
    EXPECT_EQ(std::memcmp(&u.info.table, &expected.table, sizeof expected.table), 0);
    EXPECT_EQ(u.Save(), 1);
    ExpectKeptAndSaved({L"zorvelix.cfg", L"zorvelix.cfg.bad"}, L"zorvelix.cfg.bad", bytes);
    EXPECT_EQ(u.Stop(), 1);
  }
}

// A mark stays through a Start that finds no file (a folder offline for a moment), so
// the file, back by the save, is still kept.
TEST_F(UnitSettingsFile, AStartThatFindsNoFileKeepsTheMark) {
  const Bytes damaged(15, 0xD1);
  standin::PutFile(kCfgPath, damaged);
  HCZorvelUnit& u = Create();
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  standin::FailCreateWhen([](const std::wstring&, DWORD access) { return access == GENERIC_READ; },
                          ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  standin::FailCreateWhen(nullptr);
  EXPECT_EQ(u.Save(), 1);
  ExpectKeptAndSaved({L"zorvelix.cfg", L"zorvelix.cfg.bad"}, L"zorvelix.cfg.bad", damaged);
  EXPECT_EQ(u.Stop(), 1);
}

// Save answers 1 only when the file holds the table afterwards.
TEST_F(UnitSettingsFile, SaveAnswersWhetherTheFileHoldsTheTable) {
  const Bytes previous = SavedBytes(CustomTable());
  enum Folder { GOOD, READ_ONLY_FILE, REFUSES_NEW_FILES, REFUSES_NEW_FILES_WITH_A_FILE };
  const struct {
    const char* name;
    Folder folder;
    int answer;
  } cases[] = {
      {"a good folder, no file yet", GOOD, 1},
      {"a read-only zorvelix.cfg", READ_ONLY_FILE, 0},
      {"a folder that refuses new files", REFUSES_NEW_FILES, 0},
      {"a folder that refuses new files, zorvelix.cfg writable", REFUSES_NEW_FILES_WITH_A_FILE, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFolder();
    HCZorvelUnit& u = Create();
    u.info.table.pollInterval = 33;
    u.info.table.entries[2].type = ACT_CURSOR_UP;
    if (c.folder == READ_ONLY_FILE || c.folder == REFUSES_NEW_FILES_WITH_A_FILE) standin::PutFile(kCfgPath, previous);
    if (c.folder == READ_ONLY_FILE) ASSERT_TRUE(SetFileAttributesW(kCfgPath.c_str(), FILE_ATTRIBUTE_READONLY));
    // Only a file already there may be opened for writing.
    bool present = standin::FileExists(kCfgPath);
    if (c.folder == REFUSES_NEW_FILES || c.folder == REFUSES_NEW_FILES_WITH_A_FILE)
      standin::FailCreateWhen([present](const std::wstring& name, DWORD access) {
        return (access & GENERIC_WRITE) && !(present && name == kCfgPath);
      });
    EXPECT_EQ(u.Save(), c.answer);
    standin::FailCreateWhen(nullptr);
    Bytes bytes;
    bool there = standin::FileBytes(kCfgPath, &bytes);
    if (c.answer) {
      EXPECT_EQ(bytes, SavedBytes(u.info.table)) << Hex(bytes);
    } else if (c.folder == READ_ONLY_FILE) {
      EXPECT_EQ(bytes, previous) << Hex(bytes);
    } else {
      EXPECT_FALSE(there);
    }
    EXPECT_EQ(NamesIn(kFolder).size(), there ? 1u : 0u);
  }
}

// A module name the platform cut to fit the path buffer is no settings path: Start
// reads nothing (not even the file the cut name would lead to) and runs on the
// defaults, and Save writes nothing and answers 0.
TEST_F(UnitSettingsFile, ACutModuleNameIsNoSettingsPath) {
  // The buffer takes 259 characters and the terminator.
  const std::wstring folder = L"C:\\" + std::wstring(250, L'f');  // 253 characters
  const struct {
    const char* name;
    std::wstring module;
    std::wstring cutLeadsTo;  // the settings file the cut name would give; empty for none
  } cases[] = {
      // Cut to "<folder>\v1.23": the dot in the folder's name gives "<folder>\v1.cfg".
      {"cut after a folder's dot", folder + L"\\v1.2345\\zorvelix.dll", folder + L"\\v1.cfg"},
      {"cut right after a dot", folder + L"\\abcd.\\zorvelix.dll", L""},
      {"past the buffer", L"C:\\plug\\" + std::wstring(300, L'z') + L".dll", L""},
  };
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const Bytes planted = SavedBytes(CustomTable());
  HCZorvelInfo defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFolder();
    if (!c.cutLeadsTo.empty()) standin::PutFile(c.cutLeadsTo, planted);
    standin::SetModuleFileName(kModule, c.module);
    HCZorvelUnit& u = Create();
    EXPECT_EQ(u.Start(nullptr, 0), 1);
    EXPECT_EQ(std::memcmp(&u.info.table, &defaults.table, sizeof defaults.table), 0);
    EXPECT_EQ(u.Save(), 0);
    EXPECT_TRUE(standin::FilesIn(kFolder).empty());
    EXPECT_EQ(standin::FilesIn(folder).size(), c.cutLeadsTo.empty() ? 0u : 1u);
    if (!c.cutLeadsTo.empty()) {
      Bytes bytes;
      ASSERT_TRUE(standin::FileBytes(c.cutLeadsTo, &bytes));
      EXPECT_EQ(bytes, planted);
      DeleteFileW(c.cutLeadsTo.c_str());
    }
    EXPECT_EQ(u.Stop(), 1);
  }
}

}  // namespace
