// A file kept aside under the first free name of .bad, .bad2, ... .bad999, and left
// where it is when no such name is free or fits.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <string>
#include <vector>

#include "mapping/KeepAside.h"
#include "support/TestFiles.h"

namespace {

const Bytes kMine = {'m', 'i', 'n', 'e'};

class KeepAside : public ::testing::Test {
 protected:
  void SetUp() override { standin::Reset(); }
  void TearDown() override { standin::Reset(); }
};

// The first free name of .bad, .bad2, .bad3, ...; the files under the taken ones stay.
TEST_F(KeepAside, TheFirstFreeName) {
  const std::wstring path = L"C:\\Temp\\zorvelix.cfg";
  const struct {
    std::vector<std::wstring> taken;
    std::wstring kept;
  } cases[] = {
      {{}, L".bad"}, {{L".bad"}, L".bad2"}, {{L".bad", L".bad2", L".bad4"}, L".bad3"}, {{L".bad2"}, L".bad"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kept.begin(), c.kept.end()));
    standin::Reset();
    standin::PutFile(path, kMine);
    for (const std::wstring& suffix : c.taken) standin::PutFile(path + suffix, Bytes(1, 7));
    EXPECT_EQ(KeepFileAside(path.c_str()), 1);
    Bytes bytes;
    ASSERT_TRUE(standin::FileBytes(path + c.kept, &bytes));
    EXPECT_EQ(bytes, kMine);
    for (const std::wstring& suffix : c.taken) {
      ASSERT_TRUE(standin::FileBytes(path + suffix, &bytes));
      EXPECT_EQ(bytes, Bytes(1, 7));
    }
    EXPECT_EQ(standin::FilesIn(L"C:\\Temp").size(), c.taken.size() + 1);
  }
}

// Every name up to .bad999 taken: the file stays, nothing is replaced; the last name
// free, it goes there.
TEST_F(KeepAside, NineHundredNinetyNineNamesAtMost) {
  const std::wstring path = L"C:\\Temp\\zorvelix.cfg";
  standin::PutFile(path, kMine);
  standin::PutFile(path + L".bad", Bytes(1, 1));
  for (int n = 2; n <= 999; ++n) standin::PutFile(path + L".bad" + std::to_wstring(n), Bytes(1, 1));
  EXPECT_EQ(KeepFileAside(path.c_str()), 0);
  Bytes bytes;
  ASSERT_TRUE(standin::FileBytes(path, &bytes));
  EXPECT_EQ(bytes, kMine);
  EXPECT_FALSE(standin::FileExists(path + L".bad1000"));
  EXPECT_EQ(standin::FilesIn(L"C:\\Temp").size(), 1000u);

  ASSERT_TRUE(DeleteFileW((path + L".bad999").c_str()));
  EXPECT_EQ(KeepFileAside(path.c_str()), 1);
  EXPECT_FALSE(standin::FileExists(path));
  ASSERT_TRUE(standin::FileBytes(path + L".bad999", &bytes));
  EXPECT_EQ(bytes, kMine);
}

// The name is kept within MAX_PATH with room for three digits, whichever number it
// takes: a path of 252 characters is moved, one of 253 stays.
TEST_F(KeepAside, TheNameFitsInMaxPath) {
  const std::wstring folder = L"C:\\" + std::wstring(200, L'd');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  for (size_t length : {size_t(252), size_t(253)}) {
    SCOPED_TRACE(length);
    std::wstring path = folder + L"\\" + std::wstring(length - folder.size() - 1, L'z');
    ASSERT_EQ(path.size(), length);
    standin::PutFile(path, kMine);
    bool fits = length == 252;
    EXPECT_EQ(KeepFileAside(path.c_str()), fits ? 1 : 0);
    EXPECT_EQ(standin::FileExists(path), !fits);
    Bytes bytes;
    EXPECT_EQ(standin::FileBytes(path + L".bad", &bytes), fits);
    if (fits) {
      EXPECT_EQ(bytes, kMine);
    }
  }
}

// No file is nothing to keep; a name that cannot be asked about, or a move refused,
// leaves the file where it is.
TEST_F(KeepAside, WhatLeavesNothingToDoAndWhatRefuses) {
  EXPECT_EQ(KeepFileAside(L"C:\\Temp\\none.cfg"), 1);
  EXPECT_EQ(KeepFileAside(L"C:\\nowhere\\none.cfg"), 1);
  EXPECT_EQ(KeepFileAside(nullptr), 0);
  EXPECT_EQ(KeepFileAside(L""), 0);
  const std::wstring path = L"C:\\Temp\\zorvelix.cfg";
  standin::PutFile(path, kMine);
  standin::Refuse(standin::REFUSE_MOVES, true);
  EXPECT_EQ(KeepFileAside(path.c_str()), 0);
  standin::Refuse(standin::REFUSE_MOVES, false);
  EXPECT_TRUE(standin::FileExists(path));
  EXPECT_FALSE(standin::FileExists(path + L".bad"));
}

}  // namespace
