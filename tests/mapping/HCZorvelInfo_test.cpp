#include "mapping/HCZorvelInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mapping/Crc32.h"
#include "support/SettingsBytes.h"
#include "support/TestFiles.h"

namespace {

// The table's raw memory, 1048 bytes: two 4-byte fields, then 20 entries of 13 such fields, 8 + 20
// * 52. With no padding between them, equal bytes mean equal fields.
Bytes TableBytes(const HCZorvelInfo& info) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&info.table);
  return Bytes(p, p + sizeof info.table);
}

// A table unlike the defaults in every entry and stick, with stamps set.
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
  for (int s = 0; s < kStickCount; ++s) info.table.sticks[s] = {s + 1, 100 + s, 500 + s, 20 + s, 2 - s, s & 1, {7, s}};
  return info;
}

HCZorvelInfo WithoutStamps(HCZorvelInfo info) {
  info.ClearStamps();
  return info;
}

// The first part of `source` with the extension of a fresh table: what a file without
// a block (or, at Start, with a damaged one) gives.
HCZorvelInfo FirstPartOf(const HCZorvelInfo& source) {
  HCZorvelInfo info = WithoutStamps(source);
  HCZorvelInfo defaults;
  std::memcpy(&info.table.entries[kFileInputCount], &defaults.table.entries[kFileInputCount],
              sizeof(MappingEntry) * (kInputCount - kFileInputCount));
  std::memcpy(info.table.sticks, defaults.table.sticks, sizeof info.table.sticks);
  return info;
}

bool StampsClear(const HCZorvelInfo& info) {
  for (const MappingEntry& e : info.table.entries)
    if (e.pressStamp || e.releaseStamp || e.fireStamp) return false;
  return true;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SettingsCrc, IsTheCommonCrc32) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32("6789", 4, Crc32("12345", 5)), 0xCBF43926u) << "one run over two parts";
}

TEST(DefaultTable, HoldsTheStartingMappings) {
  HCZorvelInfo info;
  EXPECT_EQ(info.table.deviceIndex, 0);
  EXPECT_EQ(info.table.pollInterval, 16);
  // The stick, buttons 0 to 2, and the hat's left, right, up and down at 32 to 35.
  int32_t types[kInputCount] = {1, 1, 1, 1, 1, 2, 3};
  int32_t keys[kInputCount] = {37, 39, 38, 40, 13};
  for (int i = 0; i < 4; ++i) {
    types[32 + i] = ACT_KEY;
    keys[32 + i] = keys[i];
  }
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
  for (const StickSettings& stick : info.table.sticks) {
    const int32_t expected[8] = {0, 150, 800, 10, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&stick, expected, sizeof expected), 0);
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
  // Both all-or-nothing readers give `expected` and 1, or 0 and the table as it was; the
  // load at Start reads it as `outcome` and, where it took anything, gives `atStart`: a
  // damaged block counts as a file not read, though its first part is taken.
  void ExpectLoads(const Bytes& file, const HCZorvelInfo* expected, int outcome, const HCZorvelInfo* atStart) {
    const LoadOutcome kAtStart[] = {LOAD_UNREADABLE, LOAD_DONE, LOAD_FIRST_PART};  // by ReadResult
    ASSERT_TRUE(WriteBytes(path, file));
    for (int replace = 0; replace < 2; ++replace) {
      SCOPED_TRACE(replace ? "replace" : "load");
      HCZorvelInfo info = Distinct();
      info.table.entries[7].pressStamp = 99;  // a live stamp stays too when nothing is taken
      Bytes before = TableBytes(info);
      EXPECT_EQ(replace ? info.ReplaceFromFile(path.c_str()) : info.LoadFile(path.c_str()), expected ? 1 : 0);
      EXPECT_EQ(TableBytes(info), expected ? TableBytes(*expected) : before);
    }
    HCZorvelInfo info = Distinct();
    Bytes before = TableBytes(info);
    EXPECT_EQ(info.LoadFirstPart(path.c_str()), kAtStart[outcome]) << "at Start";
    EXPECT_EQ(TableBytes(info), atStart ? TableBytes(*atStart) : before) << "at Start";
  }

  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
};

TEST_F(SettingsFile, SaveWritesTheDefaultsByteForByte) {
  HCZorvelInfo info;
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  ASSERT_EQ(bytes.size(), 2432u);
  EXPECT_EQ(bytes, SavedBytes(info.table)) << Hex(bytes);
  // The block's header: magic, 16, 1352, layout 1, and the CRC of the default body.
  const Bytes header = {0x5A, 0x58, 0x10, 0x00, 0x48, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF1, 0x45, 0xFC, 0xE2};
  EXPECT_EQ(Bytes(bytes.begin() + 1064, bytes.begin() + 1080), header);
  // Entry 32, the hat's left, at body offset 12 * 52: keyboard, VK_LEFT.
  const Bytes hatLeft = {1, 0, 0, 0, 0x25, 0, 0, 0, 10, 0, 0, 0};
  EXPECT_EQ(Bytes(bytes.begin() + 1080 + 12 * 52, bytes.begin() + 1080 + 12 * 52 + 12), hatLeft);
  EXPECT_FALSE(Exists(path + L".tmp"));
}

// The first 1064 bytes are what every earlier version wrote for the same twenty:
// the header, then the first part of the table as it lies in memory, stamps and all.
TEST_F(SettingsFile, TheFirstPartIsWhatEarlierVersionsWrote) {
  HCZorvelInfo saved = Distinct();
  ASSERT_EQ(saved.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  ASSERT_EQ(bytes.size(), 2432u);
  Bytes first(bytes.begin(), bytes.begin() + 1064);
  EXPECT_EQ(first, FirstPartBytes(saved.table)) << Hex(first);
  const Bytes header = {0x5A, 0x56, 0x10, 0x00, 0x18, 0x04, 0x00, 0x00, 0x31, 0x00, 0x2E, 0x00, 0x30, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 16), header);
  Bytes raw = TableBytes(saved);
  EXPECT_EQ(Bytes(first.begin() + 16, first.end()), Bytes(raw.begin(), raw.begin() + 1048));
}

// A whole round: the twenty with their stamps, the block with stamps written as 0;
// both parts come back, stamps cleared.
TEST_F(SettingsFile, ALayoutOneFileRoundTrips) {
  HCZorvelInfo saved = Distinct();
  ASSERT_EQ(saved.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, SavedBytes(saved.table));
  HCZorvelInfo expected = WithoutStamps(saved);
  ExpectLoads(bytes, &expected, READ_WHOLE, &expected);
}

TEST_F(SettingsFile, SaveReplacesAnExistingFile) {
  ASSERT_TRUE(WriteBytes(path, Bytes(3000, 0xEE)));
  HCZorvelInfo info = Distinct();
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, SavedBytes(info.table));
}

// Files with no block, or a block the reader accepts: what the table looks like afterwards.
TEST_F(SettingsFile, AcceptedFiles) {
  HCZorvelInfo source = Distinct();
  const HCZorvelInfo whole = WithoutStamps(source);
  const HCZorvelInfo firstPart = FirstPartOf(source);
  const Bytes first = FirstPartBytes(source.table);
  const Bytes body = ExtensionBodyBytes(source.table);
  const Bytes block = BlockBytes(body);
  Bytes swapped = block;
  std::swap(swapped[0], swapped[1]);
  Bytes longer = Concat(body, Bytes(100, 0xC3));  // a later layout's fields after these
  Bytes longest = Concat(body, Bytes(65536 - 1352, 0x3C));  // a body of 65536 bytes, the most a block may have
  Bytes firstEdited = first;
  firstEdited[2] = 0x20;  // the first part's header size is not checked
  firstEdited[8] = '2';
  struct Case {
    const char* name;
    Bytes file;
    const HCZorvelInfo* expected;
  };
  const Case cases[] = {
      {"an earlier version's 1064 bytes", first, &firstPart},
      {"other header size and version text", firstEdited, &firstPart},
      {"trailing bytes without the magic", Concat(first, Bytes(500, 0x77)), &firstPart},
      {"one byte of the magic", Concat(first, {0x5A}), &firstPart},
      {"magic bytes swapped", Concat(first, swapped), &firstPart},
      {"layout 1", Concat(first, BlockBytes(body)), &whole},
      {"bytes after the block", Concat(Concat(first, BlockBytes(body)), Bytes(40, 0x5A)), &whole},
      {"a longer header", Concat(first, BlockBytes(body, 1, 24)), &whole},
      {"a later layout with a longer body", Concat(first, BlockBytes(longer, 2)), &whole},
      {"the longest body", Concat(first, BlockBytes(longest, 7)), &whole},
      {"the highest layout", Concat(first, BlockBytes(longer, 0xFFFFFFFF)), &whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLoads(c.file, c.expected, READ_WHOLE, c.expected);
  }
}

// A block with the magic that fails any check: the menu's readers take nothing; the load
// at Start takes the twenty with the extension's defaults and says the block was damaged.
TEST_F(SettingsFile, DamagedBlocks) {
  HCZorvelInfo source = Distinct();
  const HCZorvelInfo firstPart = FirstPartOf(source);
  const Bytes first = FirstPartBytes(source.table);
  const Bytes body = ExtensionBodyBytes(source.table);
  const Bytes good = Concat(first, BlockBytes(body));
  struct Case {
    const char* name;
    size_t at;          // offset in the block
    unsigned char flip;  // bits flipped there; 0 cuts the file there instead
  };
  const Case cases[] = {
      {"header size 15", 2, 0x1F},
      {"header size 0", 2, 0x10},
      {"body size 1351", 4, 0x0F},
      {"body size 72", 5, 0x05},
      {"body size past 65536", 6, 0x01},
      {"body size past 2^31", 7, 0x80},
      {"body size 1353, longer than the file", 4, 0x01},
      {"layout 0", 8, 0x01},
      {"CRC's low bit", 12, 0x01},
      {"CRC's high bit", 15, 0x80},
      {"a body byte", 16 + 700, 0x40},
      {"the last reserved byte", 16 + 1351, 0x01},
      {"cut after the magic", 2, 0},
      {"header cut short", 15, 0},
      {"no body", 16, 0},
      {"body cut short", 16 + 1351, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = good;
    size_t at = kSettingsFileSize + c.at;
    if (c.flip)
      file[at] ^= c.flip;
    else
      file.resize(at);
    ExpectLoads(file, nullptr, READ_EXTENSION_DAMAGED, &firstPart);
  }
  // A body said to run past the file, its CRC that of the bytes there are.
  Bytes longer = Concat(body, Bytes(3000, 0x11));
  Bytes cut = BlockBytes(longer, 2);
  cut.resize(16 + body.size() + 1500);
  uint32_t present = Crc32(cut.data() + 16, cut.size() - 16);
  for (int i = 0; i < 4; ++i) cut[12 + i] = static_cast<unsigned char>(present >> 8 * i);
  ExpectLoads(Concat(first, cut), nullptr, READ_EXTENSION_DAMAGED, &firstPart);
  // A body of 65537 bytes, one past the most, its CRC right.
  Bytes tooLong = BlockBytes(Concat(body, Bytes(65537 - 1352, 0x3C)), 2);
  ExpectLoads(Concat(first, tooLong), nullptr, READ_EXTENSION_DAMAGED, &firstPart);
  // A longer header whose body then runs past the file.
  Bytes block = BlockBytes(body, 1, 100);
  block.resize(block.size() - 50);
  ExpectLoads(Concat(first, block), nullptr, READ_EXTENSION_DAMAGED, &firstPart);
}

// A later version's file saved back here: its fields kept, written as layout 1.
TEST_F(SettingsFile, ALaterLayoutIsSavedBackAsLayoutOne) {
  HCZorvelInfo source = Distinct();
  Bytes body = Concat(ExtensionBodyBytes(source.table), Bytes(300, 0xAB));
  ASSERT_TRUE(WriteBytes(path, Concat(FirstPartBytes(source.table), BlockBytes(body, 3, 32))));
  HCZorvelInfo info;
  ASSERT_EQ(info.LoadFile(path.c_str()), 1);
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  EXPECT_EQ(bytes, SavedBytes(WithoutStamps(source).table));
}

// Files the reader refuses whole: every reader returns 0 and the table is exactly as before.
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
    Bytes file = SavedBytes(source.table);
    c.edit(file);
    ExpectLoads(file, nullptr, READ_REFUSED, nullptr);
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
  EXPECT_EQ(info.LoadFirstPart(path.c_str()), LOAD_NO_FILE);
  EXPECT_EQ(info.LoadFirstPart(nullptr), LOAD_NO_FILE);
  EXPECT_EQ(TableBytes(info), before);
}

// What a load found, whatever error an earlier call left behind: the table, a file there
// that could not be read, or no file (a name or folder that leads nowhere, or no path).
TEST_F(SettingsFile, LoadTellsAFileItCouldNotReadFromNone) {
  ASSERT_TRUE(WriteBytes(path, SavedBytes(Distinct().table)));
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
  ASSERT_TRUE(WriteBytes(path, SavedBytes(source.table)));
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
  // Stops the test here on failure, so CloseHandle is not given an invalid handle.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

}  // namespace
