// The platform's own answers to a save that cannot replace its target.
#include <gtest/gtest.h>

#include "mapping/HCZorvelInfo.h"
#include "support/TestFiles.h"

namespace {

TEST(SafeSaveOnWindows, ReadOnlyTargetIsLeftAsItWas) {
  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
  HCZorvelInfo previous;
  ASSERT_EQ(previous.SaveFile(path.c_str()), 1);
  Bytes before;
  ASSERT_TRUE(ReadBytes(path, &before));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));

  HCZorvelInfo next;
  next.table.pollInterval = 90;
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  Bytes after;
  ASSERT_TRUE(ReadBytes(path, &after));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(Exists(path + L".tmp"));
}

TEST(SafeSaveOnWindows, TargetHeldOpenByAnotherProgram) {
  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
  HCZorvelInfo previous;
  ASSERT_EQ(previous.SaveFile(path.c_str()), 1);
  Bytes before;
  ASSERT_TRUE(ReadBytes(path, &before));
  // An editor holding the file without letting anyone delete or rename it.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HCZorvelInfo next;
  next.table.pollInterval = 90;
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  CloseHandle(held);
  Bytes after;
  ASSERT_TRUE(ReadBytes(path, &after));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(Exists(path + L".tmp"));
}

TEST(SafeSaveOnWindows, MissingFolder) {
  TempFolder folder;
  std::wstring path = folder.Dir() + L"\\no-such-folder\\zorvelix.cfg";
  HCZorvelInfo info;
  EXPECT_EQ(info.SaveFile(path.c_str()), 0);
  EXPECT_FALSE(Exists(path));
}

}  // namespace
