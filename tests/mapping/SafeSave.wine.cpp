// The platform's own answers to a save that cannot replace its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mapping/HCZorvelInfo.h"
#include "support/TestFiles.h"

namespace {

// The names of the files in a folder.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  // An unreadable folder gives the same empty list as an empty one, so a comparison with expected
  // names fails instead of passing by accident.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // The pattern also matches "." and ".." as well as subfolders; the directory bit drops them
    // all.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  // The search promises no order, so sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// A target replaced keeps its attributes; a "<name>.tmp" of the user's is left as it was.
TEST(SafeSaveOnWindows, ReplacedTargetKeepsItsAttributesAndTheFilesBesideIt) {
  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
  HCZorvelInfo previous;
  ASSERT_EQ(previous.SaveFile(path.c_str()), 1);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const Bytes mine = {'m', 'i', 'n', 'e'};
  ASSERT_TRUE(WriteBytes(path + L".tmp", mine));

  HCZorvelInfo next;
  next.table.pollInterval = 90;
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            DWORD(FILE_ATTRIBUTE_HIDDEN));
  Bytes after;
  ASSERT_TRUE(ReadBytes(path, &after));
  ASSERT_EQ(after.size(), kSettingsFileSizeV2);
  EXPECT_EQ(after[16 + 4], 90);
  Bytes still;
  ASSERT_TRUE(ReadBytes(path + L".tmp", &still));
  EXPECT_EQ(still, mine);
  EXPECT_EQ(NamesIn(folder.Dir()), (std::vector<std::wstring>{L"zorvelix.cfg", L"zorvelix.cfg.tmp"}));
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Where the temporary's name would pass MAX_PATH, the file is written in place.
TEST(SafeSaveOnWindows, PathWithNoRoomForATemporary) {
  TempFolder folder;
  std::wstring deep = folder.Dir();
  std::vector<std::wstring> made;
  while (deep.size() < MAX_PATH - 30) {
    deep += L"\\" + std::wstring(std::min<size_t>(100, MAX_PATH - 30 - deep.size()), L'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << deep.size();
    made.push_back(deep);
  }
  std::wstring name(MAX_PATH - 2 - deep.size(), L'z');  // MAX_PATH - 1 characters in all
  std::wstring path = deep + L"\\" + name;
  HCZorvelInfo info;
  info.table.pollInterval = 70;
  EXPECT_EQ(info.SaveFile(path.c_str()), 1) << "a new file";
  info.table.pollInterval = 71;
  EXPECT_EQ(info.SaveFile(path.c_str()), 1) << "over the same file";
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  ASSERT_EQ(bytes.size(), kSettingsFileSizeV2);
  EXPECT_EQ(bytes[16 + 4], 71);
  EXPECT_EQ(NamesIn(deep), std::vector<std::wstring>{name});
  DeleteFileW(path.c_str());
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST(SafeSaveOnWindows, ReadOnlyTargetIsLeftAsItWas) {
  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
  HCZorvelInfo previous;
  ASSERT_EQ(previous.SaveFile(path.c_str()), 1);
  Bytes before;
  ASSERT_TRUE(ReadBytes(path, &before));
  // Set only after the first save and the snapshot, since the attribute would block that save too.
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
  // Sharing only reads refuses writers as well as deletes and renames, so neither a replacement
  // nor writing in place can succeed until the handle is closed.
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  CloseHandle(held);
  // Only ours: Wine's own replace leaves a file of its making ("rf....tmp") behind here.
  for (const std::wstring& name : NamesIn(folder.Dir()))
    EXPECT_TRUE(name == L"zorvelix.cfg" || name.rfind(L"zorvelix.cfg", 0) != 0) << "a temporary was left behind";
  Bytes after;
  ASSERT_TRUE(ReadBytes(path, &after));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(Exists(path + L".tmp"));
}

TEST(SafeSaveOnWindows, MissingFolder) {
  TempFolder folder;
  // Only the last folder is missing; the save must report 0 rather than create it.
  std::wstring path = folder.Dir() + L"\\no-such-folder\\zorvelix.cfg";
  HCZorvelInfo info;
  EXPECT_EQ(info.SaveFile(path.c_str()), 0);
  EXPECT_FALSE(Exists(path));
}

}  // namespace
