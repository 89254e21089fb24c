// A save that fails at any point must leave the previous file byte for byte as it
// was, and no temporary file behind.
#include <gtest/gtest.h>
#include <standin/control.h>

#include "mapping/HCZorvelInfo.h"
#include "support/SettingsBytes.h"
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

  // The target holds `next`, and the folder `files` files in all.
  void ExpectNextSaved(size_t files = 1) {
    Bytes now;
    ASSERT_TRUE(ReadBytes(path, &now));
    EXPECT_EQ(now, SavedBytes(next.table)) << Hex(now);
    EXPECT_EQ(standin::FilesIn(L"C:\\cfg").size(), files) << "a temporary file was left behind";
    EXPECT_EQ(standin::OpenHandleCount(), 0);
  }

  std::wstring path = L"C:\\cfg\\zorvelix.cfg";
  HCZorvelInfo previous;
  HCZorvelInfo next;
  Bytes previousBytes;
};

TEST_F(SafeSave, ShortWriteAfterAnyByteCount) {
  for (long long n = 0; n < kSettingsFileSizeV2; ++n) {
    for (bool reportError : {true, false}) {
      SCOPED_TRACE(n);
      standin::LimitWrites(n, reportError);
      EXPECT_EQ(next.SaveFile(path.c_str()), 0);
      standin::LimitWrites(-1, true);
      ExpectPreviousIntact();
    }
  }
  // With room for every byte the same save goes through.
  standin::LimitWrites(kSettingsFileSizeV2, true);
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  ExpectNextSaved();
}

// Each step the platform refuses fails the save and leaves the previous file.
TEST_F(SafeSave, RefusedSteps) {
  struct Refusal {
    const char* step;
    void (*refuse)(bool on);
  };
  const Refusal refusals[] = {
      {"create for writing",
       [](bool on) {
         if (on)
           standin::FailCreateWhen([](const std::wstring&, DWORD access) { return (access & GENERIC_WRITE) != 0; });
         else
           standin::FailCreateWhen(nullptr);
       }},
      {"replace, access denied", [](bool on) { standin::FailReplaces(on ? ERROR_ACCESS_DENIED : 0); }},
      {"replace, target kept", [](bool on) { standin::FailReplaces(on ? ERROR_UNABLE_TO_REMOVE_REPLACED : 0); }},
      {"flush", [](bool on) { standin::Refuse(standin::REFUSE_FLUSHES, on); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.step);
    r.refuse(true);
    EXPECT_EQ(next.SaveFile(path.c_str()), 0);
    r.refuse(false);
    ExpectPreviousIntact();
  }
}

// A replace that took the target away but could not rename the new file: the new
// file is moved into place, and the save goes through.
TEST_F(SafeSave, ReplaceThatLeftTheTargetGone) {
  standin::FailReplaces(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  standin::FailReplaces(0);
  ExpectNextSaved();
}

TEST_F(SafeSave, NewTargetIsMovedIntoPlace) {
  std::wstring fresh = L"C:\\cfg\\fresh.cfg";
  standin::Refuse(standin::REFUSE_MOVES, true);
  EXPECT_EQ(next.SaveFile(fresh.c_str()), 0);
  standin::Refuse(standin::REFUSE_MOVES, false);
  EXPECT_FALSE(standin::FileExists(fresh));
  ExpectPreviousIntact();
  EXPECT_EQ(next.SaveFile(fresh.c_str()), 1);
  Bytes now;
  ASSERT_TRUE(ReadBytes(fresh, &now));
  EXPECT_EQ(now.size(), kSettingsFileSizeV2);
  EXPECT_EQ(standin::FilesIn(L"C:\\cfg").size(), 2u);
}

TEST_F(SafeSave, TheTargetKeepsItsAttributes) {
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_HIDDEN);
  ExpectNextSaved();
}

// The name points at the new bytes only once they are on the disk: a power cut after
// the move must not leave a settings file that is empty or half written.
TEST_F(SafeSave, TheBytesAreOnTheDiskBeforeTheMove) {
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  EXPECT_FALSE(standin::FileUnflushed(path));
  ExpectNextSaved();
}

// A path up to the platform's limit saves (in place, as no temporary's name fits beside
// it), a longer one is refused before anything is written.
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

// A "<name>.tmp" is the user's: the temporary has a name of its own and is created
// new, never over an existing file.
TEST_F(SafeSave, FilesBesideTheTargetAreLeftAlone) {
  standin::PutFile(path + L".tmp", Bytes(5, 1));
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  Bytes mine;
  ASSERT_TRUE(ReadBytes(path + L".tmp", &mine));
  EXPECT_EQ(mine, Bytes(5, 1));
  EXPECT_EQ(standin::FilesIn(L"C:\\cfg").size(), 2u);
  ExpectNextSaved(2);
}

// A temporary's name already taken (created since, by anyone) is passed over.
TEST_F(SafeSave, ATakenTemporaryNameIsPassedOver) {
  std::vector<std::wstring> tried;
  standin::FailCreateWhen(
      [&](const std::wstring& name, DWORD) {
        if (name == path) return false;
        tried.push_back(name);
        return tried.size() <= 3;
      },
      ERROR_FILE_EXISTS);
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  standin::FailCreateWhen(nullptr);
  ASSERT_EQ(tried.size(), 4u);
  for (size_t i = 1; i < tried.size(); ++i) EXPECT_NE(tried[i], tried[i - 1]);
  for (const std::wstring& name : tried) EXPECT_EQ(name.rfind(path + L".", 0), 0u) << "beside the target";
  ExpectNextSaved();
}

// Every temporary name taken (other saves under way, say): the save fails, and the
// files under those names are not ours to delete.
TEST_F(SafeSave, EveryTemporaryNameTakenFailsAndDeletesNothing) {
  std::vector<std::wstring> tried;
  standin::FailCreateWhen(
      [&](const std::wstring& name, DWORD) {
        if (name == path) return false;
        tried.push_back(name);
        return true;
      },
      ERROR_FILE_EXISTS);
  EXPECT_EQ(next.SaveFile(path.c_str()), 0);
  standin::FailCreateWhen(nullptr);
  EXPECT_FALSE(tried.empty());
  EXPECT_EQ(standin::DeleteRequests(), std::vector<std::wstring>{});
  ExpectPreviousIntact();
}

// What saved before the temporary existed still saves, written in place: a folder
// that refuses new files while the target is writable, and a target whose
// temporary's name would pass MAX_PATH.
TEST_F(SafeSave, WrittenInPlaceWhereNoTemporaryCanBeMade) {
  standin::FailCreateWhen([this](const std::wstring& name, DWORD) { return name != path; });
  EXPECT_EQ(next.SaveFile(path.c_str()), 1);
  ExpectNextSaved();
  EXPECT_EQ(next.SaveFile(L"C:\\cfg\\new.cfg"), 0) << "a new file cannot be made there";
  standin::FailCreateWhen(nullptr);

  std::wstring folder = L"C:\\" + std::wstring(240, L'd');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::wstring deep = folder + L"\\zorvelix.cfg";  // 256 characters: no room for ".<8 hex>.tmp"
  EXPECT_EQ(next.SaveFile(deep.c_str()), 1) << "a new file at such a path";
  EXPECT_EQ(next.SaveFile(deep.c_str()), 1) << "and its replacement";
  Bytes now;
  ASSERT_TRUE(ReadBytes(deep, &now));
  EXPECT_EQ(now[16 + 4], 77);
  EXPECT_EQ(standin::FilesIn(folder).size(), 1u);
  EXPECT_EQ(next.SaveFile((folder + L"\\" + std::wstring(20, L'n')).c_str()), 0) << "past MAX_PATH itself";
}

// A temporary refused because its name is taken is tried under another name; refused
// for any other reason it is not: a target the folder will not add a file beside is
// written in place (access denied), anything else fails the save and keeps the target.
TEST_F(SafeSave, WhatARefusedTemporaryLeadsTo) {
  struct Case {
    const char* name;
    DWORD error;
    int result;
    bool inPlace;   // the second create is the target itself
    size_t creates;
  };
  const Case cases[] = {
      {"name taken", ERROR_FILE_EXISTS, 1, false, 2},
      {"name taken, as ERROR_ALREADY_EXISTS", ERROR_ALREADY_EXISTS, 1, false, 2},
      {"access denied", ERROR_ACCESS_DENIED, 1, true, 2},
      {"disk full", ERROR_DISK_FULL, 0, false, 1},
      {"path not found", ERROR_PATH_NOT_FOUND, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> created;
    standin::FailCreateWhen(
        [&](const std::wstring& name, DWORD) {
          created.push_back(name);
          return created.size() == 1;  // only the first temporary is refused
        },
        c.error);
    EXPECT_EQ(next.SaveFile(path.c_str()), c.result);
    standin::FailCreateWhen(nullptr);
    ASSERT_EQ(created.size(), c.creates);
    EXPECT_NE(created[0], path);
    if (c.creates > 1) EXPECT_EQ(created[1] == path, c.inPlace);
    if (c.result) {
      ExpectNextSaved();
      ASSERT_EQ(previous.SaveFile(path.c_str()), 1);
    } else {
      ExpectPreviousIntact();
    }
  }
}

// Written in place, a write cut short is a failed save, not a saved one.
TEST_F(SafeSave, AnInPlaceWriteCutShortFails) {
  for (bool reportError : {true, false}) {
    SCOPED_TRACE(reportError);
    standin::FailCreateWhen([this](const std::wstring& name, DWORD) { return name != path; });
    standin::LimitWrites(100, reportError);
    EXPECT_EQ(next.SaveFile(path.c_str()), 0);
    standin::LimitWrites(-1, true);
    standin::FailCreateWhen(nullptr);
    EXPECT_EQ(standin::OpenHandleCount(), 0);
  }
}

// The temporary's name is the target's, "." and 8 hex digits, and ".tmp": the longest
// target with room for that beside it in MAX_PATH saves through a temporary, one
// character more and it is written in place, never through a name that would not fit.
TEST_F(SafeSave, TheLongestTargetWithRoomForATemporary) {
  const std::wstring folder = L"C:\\" + std::wstring(240, L'd');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  struct Case {
    size_t length;
    bool throughTemporary;
  };
  for (const Case& c : {Case{MAX_PATH - 14, true}, Case{MAX_PATH - 13, false}}) {
    SCOPED_TRACE(c.length);
    std::wstring target = folder + L"\\" + std::wstring(c.length - folder.size() - 1, L't');
    ASSERT_EQ(target.size(), c.length);
    std::vector<std::wstring> created;
    standin::FailCreateWhen([&](const std::wstring& name, DWORD) {
      created.push_back(name);
      return false;
    });
    EXPECT_EQ(next.SaveFile(target.c_str()), 1);
    standin::FailCreateWhen(nullptr);
    ASSERT_EQ(created.size(), 1u);
    if (c.throughTemporary) {
      EXPECT_EQ(created[0].size(), static_cast<size_t>(MAX_PATH - 1));
      EXPECT_EQ(created[0].rfind(target + L".", 0), 0u);
    } else {
      EXPECT_EQ(created[0], target);
    }
    Bytes now;
    ASSERT_TRUE(ReadBytes(target, &now));
    EXPECT_EQ(now.size(), kSettingsFileSizeV2);
    EXPECT_EQ(standin::FilesIn(folder).size(), 1u);
    DeleteFileW(target.c_str());
  }
}

TEST(SettingsRead, FailingReadLeavesTheTable) {
  standin::Reset();
  HCZorvelInfo info;
  ASSERT_EQ(info.SaveFile(L"C:\\Temp\\x.cfg"), 1);
  info.table.pollInterval = 55;
  standin::Refuse(standin::REFUSE_READS, true);
  EXPECT_EQ(info.LoadFile(L"C:\\Temp\\x.cfg"), 0);
  EXPECT_EQ(info.ReplaceFromFile(L"C:\\Temp\\x.cfg"), 0);
  standin::Refuse(standin::REFUSE_READS, false);
  EXPECT_EQ(info.table.pollInterval, 55);
  EXPECT_EQ(standin::OpenHandleCount(), 0);
  standin::Reset();
}

}  // namespace
