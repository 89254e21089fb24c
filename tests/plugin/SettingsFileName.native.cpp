// The name the file dialogs propose, for every answer the current directory can give.
#include <gtest/gtest.h>

#include <standin/control.h>

#include <string>

#include "plugin/SettingsFileName.h"

namespace {

// Pads the root with 'd' to exactly the asked length: 246 gives the three characters of "C:\" and
// 243 more. Lengths under 3 still give the root.
std::wstring Directory(size_t length) {
  std::wstring dir = L"C:\\";
  while (dir.size() < length) dir += L'd';
  return dir;
}

TEST(SettingsFileName, TheCurrentDirectoryAndTheSettingsName) {
  struct Case {
    const char* name;
    std::wstring directory;
    bool fail;
    std::wstring proposed;
  };
  const Case cases[] = {
      {"a folder", L"C:\\Games\\Pad", false, L"C:\\Games\\Pad\\zorvelix.cfg"},
      {"a drive's root", L"C:\\", false, L"C:\\zorvelix.cfg"},
      {"unreadable", L"C:\\Games", true, L"zorvelix.cfg"},
      // 246 + "\" + 12 characters is 259: with the terminator, exactly the 260 the dialogs are told.
      {"just room", Directory(246), false, Directory(246) + L"\\zorvelix.cfg"},
      {"one too long", Directory(247), false, L"zorvelix.cfg"},
      {"fills the buffer", Directory(259), false, L"zorvelix.cfg"},
      {"longer than the buffer", Directory(400), false, L"zorvelix.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::SetCurrentDirectoryText(c.directory, c.fail);
    WCHAR buffer[kFileNameBuffer];
    // The filler is neither zero nor part of an expected name, so the text ends only where the
    // call put a terminator, and the last element shows whether the call wrote that far.
    for (WCHAR& ch : buffer) ch = 0x7777;
    ProposeSettingsName(buffer);
    EXPECT_EQ(std::wstring(buffer), c.proposed);
    EXPECT_LE(c.proposed.size() + 1, static_cast<size_t>(kFileNameLimit));
    EXPECT_EQ(buffer[kFileNameBuffer - 1], 0x7777) << "written past what the dialogs are told";
  }
  standin::Reset();
}

}  // namespace
