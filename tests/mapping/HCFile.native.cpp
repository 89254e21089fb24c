// Transfers the volume refuses or cuts short are failures; whole ones are 1, byte for byte.
#include <gtest/gtest.h>
#include <standin/control.h>

#include "mapping/HCFile.h"
#include "support/TestFiles.h"

namespace {

// Read and Write give 1 for the full count alone, while ReadUpTo also accepts the end of the file
// and reports the shorter length: 5 asked of 3 bytes gives 1 and 3.
TEST(HCFileTransfers, OneOnlyForEveryByteAndNothingElse) {
  enum Op { READ, READ_UP_TO, WRITE };
  struct Case {
    const char* name;
    Op op;
    DWORD count;
    // Set together with a count of 0, this shows that a read of nothing succeeds even while reads
    // are being refused.
    bool failReads;
    // A budget of 2 for a write of 3 leaves {1, 2, 7}: the call fails, but the bytes already
    // written stay.
    long long writeBudget;  // negative: no limit
    // When false, the short write comes without an error, so the failure has to be found from the
    // number of bytes written.
    bool reportError;
    int expected;
    Bytes after;  // the file's bytes afterwards
    DWORD done;   // what ReadUpTo says it read
  };
  const Case cases[] = {
      {"whole read", READ, 3, false, -1, true, 1, {9, 8, 7}, 0},
      {"read past the end", READ, 4, false, -1, true, 0, {9, 8, 7}, 0},
      {"read of nothing", READ, 0, true, -1, true, 1, {9, 8, 7}, 0},
      {"refused read", READ, 3, true, -1, true, 0, {9, 8, 7}, 0},
      {"read up to the end", READ_UP_TO, 5, false, -1, true, 1, {9, 8, 7}, 3},
      {"read up to, refused", READ_UP_TO, 5, true, -1, true, 0, {9, 8, 7}, 0},
      {"read up to nothing", READ_UP_TO, 0, true, -1, true, 1, {9, 8, 7}, 0},
      {"whole write", WRITE, 3, false, -1, true, 1, {1, 2, 3}, 0},
      {"one byte written", WRITE, 1, false, -1, true, 1, {1, 8, 7}, 0},
      {"disk full", WRITE, 3, false, 0, true, 0, {9, 8, 7}, 0},
      {"short write reported", WRITE, 3, false, 2, true, 0, {1, 2, 7}, 0},
      {"short write not reported", WRITE, 3, false, 2, false, 0, {1, 2, 7}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::wstring path = folder.Path(L"a.bin");
    ASSERT_TRUE(WriteBytes(path, {9, 8, 7}));
    HCFile file;
    ASSERT_EQ(file.Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
    unsigned char buffer[5] = {1, 2, 3, 4, 5};
    // 99 matches no expected count, so ReadUpTo must set it to 0 itself when it is refused or
    // asked for nothing.
    DWORD done = 99;
    // The limits start after the file has been prepared and opened, and end before it is read
    // back, so they touch the tested transfer and not the setup or the check.
    standin::Refuse(standin::REFUSE_READS, c.failReads);
    standin::LimitWrites(c.writeBudget, c.reportError);
    int result = c.op == WRITE        ? file.Write(buffer, c.count)
                 : c.op == READ_UP_TO ? file.ReadUpTo(buffer, c.count, &done)
                                      : file.Read(buffer, c.count);
    standin::Refuse(standin::REFUSE_READS, false);
    standin::LimitWrites(-1, true);
    EXPECT_EQ(result, c.expected);
    if (c.op == READ_UP_TO) {
      EXPECT_EQ(done, c.done);
    }
    // The file was opened with share mode 0, so it has to be closed before ReadBytes can open it
    // again.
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
  // The count is 3 because a count of 0 could succeed without touching the buffer.
  EXPECT_EQ(file.Write(nullptr, 3), 0);
  EXPECT_EQ(file.Read(nullptr, 3), 0);
  file.Close();
  Bytes now;
  ASSERT_TRUE(ReadBytes(path, &now));
  EXPECT_EQ(now, (Bytes{9, 8, 7}));
}

}  // namespace
