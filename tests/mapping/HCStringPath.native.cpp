#include <gtest/gtest.h>
#include <standin/control.h>

#include <string>

#include "base/Text.h"
#include "mapping/HCStringPath.h"

namespace {

HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000000)); }

TEST(SettingsPath, FromModuleFileName) {
  struct Case {
    std::wstring module;
    bool ok;
    std::wstring path;
  };
  const std::wstring dir258 = L"C:\\" + std::wstring(245, L'd') + L"\\";  // 249 characters
  const Case cases[] = {
      {L"C:\\tools\\zorvelix.dll", true, L"C:\\tools\\zorvelix.cfg"},
      {L"C:\\a.b\\zorvelix", false, L""},
      {L"C:\\x\\zorvelix.tar.dll", true, L"C:\\x\\zorvelix.tar.cfg"},
      {L"zorvelix.", true, L"zorvelix.cfg"},
      // "zorvelix." after 249 characters: 258 + "cfg" = 261 is too long, 260 fits.
      {dir258 + L"zorvelix.d", false, L""},
      {dir258 + L"zorveli.dl", true, dir258 + L"zorveli.cfg"},
      // 260 characters do not fit with the terminator: the platform's cut name is no path.
      {dir258 + L"zorveli.dll", false, L""},
      // Cut to "...\v1.2345678": the dot of the folder's name would give "...\v1.cfg".
      {dir258 + L"v1.23456789\\zorvelix.dll", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module.begin(), c.module.end()));
    standin::Reset();
    standin::SetModuleFileName(Module(), c.module);
    HCStringPath path;
    EXPECT_EQ(path.SetModuleExt(Module(), L"cfg"), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(std::wstring(path.Get()), c.path);
      EXPECT_LE(c.path.size(), 260u);
    }
  }
  standin::Reset();
}

TEST(SettingsPath, Refusals) {
  standin::Reset();
  standin::SetModuleFileName(Module(), L"C:\\p\\zorvelix.dll");
  HCStringPath path;
  EXPECT_EQ(path.SetModulePath(Module(), nullptr, L'.', L'\\'), 0);
  EXPECT_EQ(path.SetModulePath(Module(), L"", L'.', L'\\'), 0);
  ASSERT_EQ(path.SetModuleExt(Module(), L"cfg"), 1);
  // A lookup that fails leaves no earlier path behind.
  standin::Refuse(standin::REFUSE_MODULE_FILE_NAME, true);
  EXPECT_EQ(path.SetModuleExt(Module(), L"cfg"), 0);
  EXPECT_EQ(std::wstring(path.Get()), L"");
  standin::Reset();
}

TEST(SettingsPath, ModuleNameFillingTheBufferIsTerminated) {
  standin::Reset();
  // 300 characters: GetModuleFileNameW truncates; the result still ends inside the buffer.
  standin::SetModuleFileName(Module(), L"C:\\" + std::wstring(280, L'n') + L".dll" + std::wstring(13, L'x'));
  HCStringPath path;
  EXPECT_EQ(path.SetModuleExt(Module(), L"cfg"), 0);  // the cut name has no extension dot left
  EXPECT_EQ(path.buffer[260], 0);
  standin::Reset();
}

// A module name that fills the buffer, terminator and all, stays inside the object.
TEST(SettingsPath, AFullBufferStaysInsideTheObject) {
  standin::Reset();
  standin::SetModuleFileName(Module(), L"C:\\" + std::wstring(300, L'n'));
  struct Guarded {
    HCStringPath path;
    WCHAR after[4] = {L'#', L'#', L'#', L'#'};
  } guarded;
  EXPECT_EQ(guarded.path.SetModuleExt(Module(), L"cfg"), 0);
  EXPECT_EQ(TextLength(guarded.path.Get()), MAX_PATH - 1);  // cut to fit, as the platform does
  EXPECT_EQ(std::wstring(guarded.after, 4), L"####");
  standin::Reset();
}

}  // namespace
