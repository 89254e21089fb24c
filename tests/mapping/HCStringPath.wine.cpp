/*
 * Checks SetModuleExt on the running test program: a null module names the process's own .exe, and
 * only the three letters after the dot may change.
 */
#include <gtest/gtest.h>

#include <string>

#include "mapping/HCStringPath.h"

namespace {

TEST(SettingsPathOnWindows, ReplacesTheRealModuleExtension) {
  WCHAR module[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
  ASSERT_GT(n, 4u);
  std::wstring expected(module, n);
  ASSERT_EQ(expected.substr(expected.size() - 4), L".exe");
  expected.replace(expected.size() - 3, 3, L"cfg");
  HCStringPath path;
  ASSERT_EQ(path.SetModuleExt(nullptr, L"cfg"), 1);
  EXPECT_EQ(std::wstring(path.Get()), expected);
}

}  // namespace
