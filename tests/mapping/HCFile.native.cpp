// Transfers the volume refuses or cuts short are failures; whole ones are 1, byte for byte.
#include <gtest/gtest.h>
#include <standin/control.h>

#include "mapping/HCFile.h"
#include "support/TestFiles.h"

namespace {

TEST(HCFileTransfers, OneOnlyForEveryByteAndNothingElse) {
  struct Case {
    const char* name;
    bool write;
    DWORD count;
    bool failReads;
    long long writeBudget;  // negative: no limit
    bool reportError;
    int expected;
    Bytes after;  // the file's bytes afterwards
  };
  const Case cases[] = {
      {"whole read", false, 3, false, -1, true, 1, {9, 8, 7}},
      {"refused read", false, 3, true, -1, true, 0, {9, 8, 7}},
      {"whole write", true, 3, false, -1, true, 1, {1, 2, 3}},
      {"one byte written", true, 1, false, -1, true, 1, {1, 8, 7}},
      {"disk full", true, 3, false, 0, true, 0, {9, 8, 7}},
      {"short write reported", true, 3, false, 2, true, 0, {1, 2, 7}},
      {"short write not reported", true, 3, false, 2, false, 0, {1, 2, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::wstring path = folder.Path(L"a.bin");
    ASSERT_TRUE(WriteBytes(path, {9, 8, 7}));
    HCFile file;
    ASSERT_EQ(file.Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
    unsigned char buffer[3] = {1, 2, 3};
    standin::Refuse(standin::REFUSE_READS, c.failReads);
    standin::LimitWrites(c.writeBudget, c.reportError);
    int result = c.write ? file.Write(buffer, c.count) : file.Read(buffer, c.count);
    standin::Refuse(standin::REFUSE_READS, false);
    standin::LimitWrites(-1, true);
    EXPECT_EQ(result, c.expected);
    file.Close();
    Bytes now;
    ASSERT_TRUE(ReadBytes(path, &now));
    EXPECT_EQ(now, c.after);
  }
}

// An open file with no buffer to read into or write from: refused before the platform sees it.
TEST(HCFileTransfers, NoBufferIsRefused) {
  TempFolder folder;
  std::wstring path = folder.Path(L"a.bin");
  ASSERT_TRUE(WriteBytes(path, {9, 8, 7}));
  HCFile file;
  ASSERT_EQ(file.Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
  EXPECT_EQ(file.Write(nullptr, 3), 0);
  EXPECT_EQ(file.Read(nullptr, 3), 0);
  file.Close();
  Bytes now;
  ASSERT_TRUE(ReadBytes(path, &now));
  EXPECT_EQ(now, (Bytes{9, 8, 7}));
}

}  // namespace
