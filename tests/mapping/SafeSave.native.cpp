// A save that fails at any point must leave the previous file byte for byte as it
// was, and no temporary file behind.
#include <gtest/gtest.h>
#include <standin/control.h>

#include "mapping/HCZorvelInfo.h"
#include "support/TestFiles.h"

namespace {

class SafeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    ASSERT_TRUE(CreateDirectoryW(L"C:\\cfg", nullptr));
    ASSERT_EQ(previous.SaveFile(path.c_str()), 1);
    ASSERT_TRUE(ReadBytes(path, &previousBytes));
    next.table.pollInterval = 77;
    next.table.entries[9].type = 5;
  }
  void TearDown() override { standin::Reset(); }

  void ExpectPreviousIntact() {
    Bytes now;
    ASSERT_TRUE(ReadBytes(path, &now));
    EXPECT_EQ(now, previousBytes);
    EXPECT_EQ(standin::FilesIn(L"C:\\cfg").size(), 1u) << "a temporary file was left behind";
    EXPECT_EQ(standin::OpenHandleCount(), 0);
  }

  std::wstring path = L"C:\\cfg\\zorvelix.cfg";
  HCZorvelInfo previous;
  HCZorvelInfo next;
  Bytes previousBytes;
};

TEST_F(SafeSave, ShortWriteAfterAnyByteCount) {
  for (long long n = 0; n < 1064; ++n) {
    for (bool reportError : {true, false}) {
      SCOPED_TRACE(n);
      standin::LimitWrites(n, reportError);
      EXPECT_EQ(next.SaveFile(path.c_str()), 0);
      standin::LimitWrites(-1, true);
      ExpectPreviousIntact();
    }
  }
  // With room for every byte the same save goes through.
  standin::LimitWrites(1064, true);
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  Bytes now;
  ASSERT_TRUE(ReadBytes(path, &now));
  EXPECT_EQ(now.size(), 1064u);
  EXPECT_EQ(now[16 + 4], 77);
}

TEST_F(SafeSave, RefusedCreate) {
  standin::FailCreateWhen([](const std::wstring&, DWORD access) { return (access & GENERIC_WRITE) != 0; });
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  standin::FailCreateWhen(nullptr);
  ExpectPreviousIntact();
}

TEST_F(SafeSave, RefusedMove) {
  standin::FailMoves(true);
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  standin::FailMoves(false);
  ExpectPreviousIntact();
}

TEST_F(SafeSave, RefusedFlush) {
  standin::FailFlushes(true);
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  standin::FailFlushes(false);
  ExpectPreviousIntact();
}

// The name points at the new bytes only once they are on the disk: a power cut after
// the move must not leave a settings file that is empty or half written.
TEST_F(SafeSave, TheBytesAreOnTheDiskBeforeTheMove) {
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  EXPECT_FALSE(standin::FileUnflushed(path));
  Bytes now;
  ASSERT_TRUE(ReadBytes(path, &now));
  EXPECT_EQ(now[16 + 4], 77);
}

// The temporary name is the path and ".tmp": a path up to the platform's limit gets
// one, a longer one is refused before anything is written.
TEST_F(SafeSave, PathsUpToThePlatformLimit) {
  const std::wstring folder = L"C:\\cfg\\";
  for (size_t length : {static_cast<size_t>(MAX_PATH), static_cast<size_t>(MAX_PATH) + 1}) {
    SCOPED_TRACE(length);
    std::wstring name = folder + std::wstring(length - folder.size(), L'n');
    int expected = length <= MAX_PATH ? 1 : 0;
    EXPECT_EQ(next.SaveFile(name.c_str()), expected);
    EXPECT_EQ(standin::FileExists(name), expected == 1);
    EXPECT_FALSE(standin::FileExists(name + L".tmp"));
    if (expected) DeleteFileW(name.c_str());
  }
  ExpectPreviousIntact();
}

TEST_F(SafeSave, ReadOnlyTarget) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  ExpectPreviousIntact();
}

TEST_F(SafeSave, MissingFolder) {
  EXPECT_EQ(next.SaveFile(L"C:\\nowhere\\zorvelix.cfg"), 0);
  EXPECT_FALSE(standin::FileExists(L"C:\\nowhere\\zorvelix.cfg.tmp"));
}

TEST_F(SafeSave, StaleTemporaryIsOverwritten) {
  standin::PutFile(path + L".tmp", Bytes(5, 1));
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  EXPECT_FALSE(standin::FileExists(path + L".tmp"));
  Bytes now;
  ASSERT_TRUE(ReadBytes(path, &now));
  EXPECT_EQ(now.size(), 1064u);
}

TEST(SettingsRead, FailingReadLeavesTheTable) {
  standin::Reset();
  HCZorvelInfo info;
  ASSERT_EQ(info.SaveFile(L"C:\\Temp\\x.cfg"), 1);
  info.table.pollInterval = 55;
  standin::FailReads(true);
  EXPECT_EQ(info.LoadFile(L"C:\\Temp\\x.cfg"), 0);
  EXPECT_EQ(info.ReplaceFromFile(L"C:\\Temp\\x.cfg"), 0);
  standin::FailReads(false);
  EXPECT_EQ(info.table.pollInterval, 55);
  EXPECT_EQ(standin::OpenHandleCount(), 0);
  standin::Reset();
}

}  // namespace
