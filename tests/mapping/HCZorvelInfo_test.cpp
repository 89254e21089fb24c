#include "mapping/HCZorvelInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/TestFiles.h"

namespace {

Bytes TableBytes(const HCZorvelInfo& info) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&info.table);
  return Bytes(p, p + sizeof info.table);
}

Bytes GoodHeader() { return {0x5A, 0x56, 0x10, 0x00, 0x18, 0x04, 0x00, 0x00, 0x31, 0x00, 0x2E, 0x00, 0x30, 0x00, 0x00, 0x00}; }

// A table unlike the defaults in every entry, with stamps set.
HCZorvelInfo Distinct() {
  HCZorvelInfo info;
  info.table.deviceIndex = 3;
  info.table.pollInterval = 42;
  for (int i = 0; i < kInputCount; ++i) {
    MappingEntry& e = info.table.entries[i];
    e.type = i % 16;
    e.keyCode = 0x41 + i;
    e.moveAmount = 100 + i;
    e.posX = 10 * i;
    e.posY = 20 * i;
    e.mode = i % 3;
    e.pressTime = 500 + i;
    e.releaseTime = 700 + i;
    e.rapidFire = i & 1;
    e.rapidInterval = 30 + i;
    e.pressStamp = 1000 + i;
    e.releaseStamp = 2000 + i;
    e.fireStamp = 3000 + i;
  }
  return info;
}

Bytes FileOf(const HCZorvelInfo& info) {
  Bytes file = GoodHeader();
  Bytes table = TableBytes(info);
  file.insert(file.end(), table.begin(), table.end());
  return file;
}

bool StampsClear(const HCZorvelInfo& info) {
  for (const MappingEntry& e : info.table.entries)
    if (e.pressStamp || e.releaseStamp || e.fireStamp) return false;
  return true;
}

TEST(DefaultTable, HoldsTheStartingMappings) {
  HCZorvelInfo info;
  EXPECT_EQ(info.table.deviceIndex, 0);
  EXPECT_EQ(info.table.pollInterval, 16);
  const int32_t types[kInputCount] = {1, 1, 1, 1, 1, 2, 3};
  const int32_t keys[kInputCount] = {37, 39, 38, 40, 13};
  for (int i = 0; i < kInputCount; ++i) {
    const MappingEntry& e = info.table.entries[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.type, types[i]);
    EXPECT_EQ(e.keyCode, keys[i]);
    EXPECT_EQ(e.moveAmount, 10);
    EXPECT_EQ(e.pressTime, 1000);
    EXPECT_EQ(e.releaseTime, 1000);
    EXPECT_EQ(e.posX | e.posY | e.mode | e.rapidFire | e.rapidInterval, 0);
    EXPECT_EQ(e.pressStamp | e.releaseStamp | e.fireStamp, 0u);
  }
}

TEST(DefaultTable, ClearStampsTouchesOnlyStamps) {
  HCZorvelInfo info = Distinct();
  info.ClearStamps();
  HCZorvelInfo expected = Distinct();
  for (MappingEntry& e : expected.table.entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
  EXPECT_EQ(TableBytes(info), TableBytes(expected));
}

class SettingsFile : public ::testing::Test {
 protected:
  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
};

TEST_F(SettingsFile, SaveWritesHeaderAndTableExactly) {
  HCZorvelInfo info;
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  ASSERT_EQ(bytes.size(), 1064u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), GoodHeader()) << Hex(bytes, 16);
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.end()), TableBytes(info));
  EXPECT_FALSE(Exists(path + L".tmp"));
}

TEST_F(SettingsFile, SaveKeepsStampsAndLoadClearsThem) {
  HCZorvelInfo saved = Distinct();
  ASSERT_EQ(saved.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, FileOf(saved));

  HCZorvelInfo loaded;
  ASSERT_EQ(loaded.LoadFile(path.c_str()), 1);
  saved.ClearStamps();
  EXPECT_EQ(TableBytes(loaded), TableBytes(saved));
}

TEST_F(SettingsFile, SaveReplacesAnExistingFile) {
  ASSERT_TRUE(WriteBytes(path, Bytes(3000, 0xEE)));
  HCZorvelInfo info = Distinct();
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, FileOf(info));
}

// Files the reader accepts: what the table looks like afterwards.
TEST_F(SettingsFile, AcceptedVariantsLoadTheTableFromOffset16) {
  HCZorvelInfo source = Distinct();
  struct Case {
    const char* name;
    void (*edit)(Bytes&);
  };
  const Case cases[] = {
      {"exact", [](Bytes&) {}},
      {"trailing bytes ignored", [](Bytes& b) { b.insert(b.end(), 500, 0x77); }},
      {"headerSize not 16", [](Bytes& b) { b[2] = 0x20; }},
      {"other version text", [](Bytes& b) { b[8] = '2'; b[12] = '9'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = FileOf(source);
    c.edit(file);
    ASSERT_TRUE(WriteBytes(path, file));
    for (int replace = 0; replace < 2; ++replace) {
      HCZorvelInfo info;
      ASSERT_EQ(replace ? info.ReplaceFromFile(path.c_str()) : info.LoadFile(path.c_str()), 1);
      HCZorvelInfo expected = Distinct();
      expected.ClearStamps();
      EXPECT_EQ(TableBytes(info), TableBytes(expected));
    }
  }
}

// Files the reader refuses: both readers return 0 and the table is exactly as before.
TEST_F(SettingsFile, RejectedFilesLeaveTheTableAsItWas) {
  HCZorvelInfo source = Distinct();
  struct Case {
    const char* name;
    void (*edit)(Bytes&);
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"15 bytes", [](Bytes& b) { b.resize(15); }},
      {"header only", [](Bytes& b) { b.resize(16); }},
      {"1063 bytes", [](Bytes& b) { b.resize(1063); }},
      {"17 bytes", [](Bytes& b) { b.resize(17); }},
      {"bad magic", [](Bytes& b) { b[0] = 'z'; }},
      {"magic bytes swapped", [](Bytes& b) { std::swap(b[0], b[1]); }},
      {"tableSize 1047", [](Bytes& b) { b[4] = 0x17; }},
      {"tableSize 1049", [](Bytes& b) { b[4] = 0x19; }},
      {"tableSize high bytes", [](Bytes& b) { b[6] = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = FileOf(source);
    c.edit(file);
    ASSERT_TRUE(WriteBytes(path, file));
    for (int replace = 0; replace < 2; ++replace) {
      HCZorvelInfo info;
      info.table.entries[7].pressStamp = 99;  // a live stamp stays too
      Bytes before = TableBytes(info);
      EXPECT_EQ(replace ? info.ReplaceFromFile(path.c_str()) : info.LoadFile(path.c_str()), 0);
      EXPECT_EQ(TableBytes(info), before);
    }
  }
}

TEST_F(SettingsFile, MissingFileOrNullPathGivesZero) {
  HCZorvelInfo info;
  Bytes before = TableBytes(info);
  EXPECT_EQ(info.LoadFile(path.c_str()), 0);
  EXPECT_EQ(info.ReplaceFromFile(path.c_str()), 0);
  EXPECT_EQ(info.LoadFile(nullptr), 0);
  EXPECT_EQ(info.ReplaceFromFile(nullptr), 0);
  EXPECT_EQ(info.SaveFile(nullptr), 0);
  EXPECT_EQ(info.SaveFile(L""), 0);
  EXPECT_EQ(TableBytes(info), before);
}

// What a load found, whatever error an earlier call left behind: the table, a file there
// that could not be read, or no file (a name or folder that leads nowhere, or no path).
TEST_F(SettingsFile, LoadTellsAFileItCouldNotReadFromNone) {
  ASSERT_TRUE(WriteBytes(path, FileOf(Distinct())));
  const std::wstring cut = folder.Path(L"cut.cfg"), missing = folder.Path(L"none.cfg");
  ASSERT_TRUE(WriteBytes(cut, Bytes(15, 0)));
  const std::wstring noFolder = folder.Dir() + L"\\gone\\zorvelix.cfg";
  const struct {
    const char* name;
    const WCHAR* path;
    LoadOutcome outcome;
  } cases[] = {
      {"read whole", path.c_str(), LOAD_DONE},
      {"refused", cut.c_str(), LOAD_UNREADABLE},
      {"no such file", missing.c_str(), LOAD_NO_FILE},
      {"no such folder", noFolder.c_str(), LOAD_NO_FILE},
      {"no path", nullptr, LOAD_NO_FILE},
  };
  for (const auto& c : cases) {
    HCZorvelInfo info;
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(info.Load(c.path), c.outcome) << c.name;
  }
}

TEST_F(SettingsFile, LoadedValuesAreStoredAsTheyCome) {
  HCZorvelInfo source = Distinct();
  source.table.pollInterval = 0;
  source.table.entries[0].type = 99;
  source.table.entries[1].mode = -5;
  source.table.entries[2].keyCode = 0x12345641;
  ASSERT_TRUE(WriteBytes(path, FileOf(source)));
  HCZorvelInfo info;
  ASSERT_EQ(info.LoadFile(path.c_str()), 1);
  EXPECT_EQ(info.table.pollInterval, 0);
  EXPECT_EQ(info.table.entries[0].type, 99);
  EXPECT_EQ(info.table.entries[1].mode, -5);
  EXPECT_EQ(info.table.entries[2].keyCode, 0x12345641);
  EXPECT_TRUE(StampsClear(info));
}

TEST_F(SettingsFile, LoadLeavesTheFileClosed) {
  HCZorvelInfo info;
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  ASSERT_EQ(info.LoadFile(path.c_str()), 1);
  // Nothing of ours still holds it: an exclusive open succeeds.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

}  // namespace
