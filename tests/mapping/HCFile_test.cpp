/*
 * Runs HCFile against real files in a temporary folder. Open, Read and Write answer 1 or 0, and a
 * transfer counts as done only when the full count was moved. The object owns one handle at a
 * time: a successful Open replaces it, a failed one leaves it in place, and Close or the
 * destructor releases it. Release is proved from outside, by opening the same file again with no
 * sharing.
 */
#include "mapping/HCFile.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

TEST(HCFile, ClosedFileRefusesTransfers) {
  HCFile file;
  char b[4] = {1, 2, 3, 4};
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(b, 4), 0);
  EXPECT_EQ(file.Write(b, 4), 0);
  EXPECT_EQ(file.Read(b, 0), 0);  // closed comes before the zero-count shortcut
  file.Close();                   // harmless
  EXPECT_EQ(file.Open(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), 0);
}

// A closed file holds INVALID_HANDLE_VALUE, what CreateFileW fails with: never null,
// which is a handle value callers may be given.
TEST(HCFile, ClosedFileHoldsTheInvalidHandleValue) {
  TempFolder folder;
  std::wstring path = folder.Path(L"a.bin");
  ASSERT_TRUE(WriteBytes(path, {1}));
  HCFile file;
  EXPECT_EQ(file.handle.Get(), INVALID_HANDLE_VALUE);
  ASSERT_EQ(file.Open(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
  EXPECT_NE(file.handle.Get(), INVALID_HANDLE_VALUE);
  file.Close();
  EXPECT_EQ(file.handle.Get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(file.IsOpen());
}

TEST(HCFile, ZeroCountSucceedsWithoutTouchingTheFile) {
  TempFolder folder;
  std::wstring path = folder.Path(L"a.bin");
  ASSERT_TRUE(WriteBytes(path, {9, 8, 7}));
  HCFile file;
  ASSERT_EQ(file.Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
  char b[3] = {0, 0, 0};
  EXPECT_EQ(file.Read(b, 0), 1);
  EXPECT_EQ(file.Write(b, 0), 1);
  // Only a zero count excuses the buffer: a null one with bytes to read is refused, and the file
  // position stays where it was.
  EXPECT_EQ(file.Read(nullptr, 3), 0);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(file.Read(b, 3), 1);  // still at the start
  EXPECT_EQ(b[0], 9);
  // All three bytes are used up, so the read gets 0 of 1.
  EXPECT_EQ(file.Read(b, 1), 0);  // end of file: short
}

TEST(HCFile, FailedOpenKeepsTheFileAlreadyOpen) {
  TempFolder folder;
  std::wstring path = folder.Path(L"a.bin");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3, 4}));
  HCFile file;
  ASSERT_EQ(file.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), 1);
  // Open has to obtain the new handle before giving up the old one. The read below shows that the
  // old handle still works, and from the first byte.
  HANDLE held = file.handle.Get();
  std::wstring missing = folder.Path(L"missing.bin");
  EXPECT_EQ(file.Open(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), 0);
  EXPECT_EQ(file.handle.Get(), held);
  char b[4];
  EXPECT_EQ(file.Read(b, 4), 1);
  EXPECT_EQ(b[3], 4);
}

TEST(HCFile, ReopenClosesThePreviousHandle) {
  TempFolder folder;
  std::wstring a = folder.Path(L"a.bin"), b = folder.Path(L"b.bin");
  ASSERT_TRUE(WriteBytes(a, {1}));
  ASSERT_TRUE(WriteBytes(b, {2}));
  {
    // Share mode 0 makes any second open fail while the handle lives, so the opens below succeed
    // only if it was closed. The inner block ends the object's life before b is tried.
    HCFile file;
    ASSERT_EQ(file.Open(a.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
    ASSERT_EQ(file.Open(b.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 1);
    // a is no longer held: an exclusive open of it succeeds.
    HANDLE h = CreateFileW(a.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // The destructor let go of b.
  HANDLE h = CreateFileW(b.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace
