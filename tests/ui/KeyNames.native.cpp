// Key names that come from the keyboard layout, on the stand-in's fixed US layout, where
// every character is known: every code no rule names, by its literal expected text.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/KeyNames.h"

namespace {

bool NamedByARule(UINT code) {
  WCHAR buffer[24];
  for (const KeyNameRule* rule = KeyNameRules(); rule->match; ++rule)
    if (rule->match(*rule, code, buffer, 23)) return true;
  return false;
}

TEST(KeyNamesOnTheUsLayout, EveryOtherCodeIsNamedByItsCharacterOrNotAtAll) {
  const std::map<UINT, std::wstring> layout = {
      {0xBA, L"<';'>"}, {0xBB, L"<'='>"}, {0xBC, L"<','>"}, {0xBD, L"<'-'>"},  {0xBE, L"<'.'>"}, {0xBF, L"<'/'>"},
      {0xC0, L"<'`'>"}, {0xDB, L"<'['>"}, {0xDC, L"<'\\'>"}, {0xDD, L"<']'>"}, {0xDE, L"<'''>"},
  };
  int fallbacks = 0;
  for (UINT code = 0; code <= 0xFF; ++code) {
    if (NamedByARule(code)) continue;
    auto named = layout.find(code);
    // Only the low byte is the key, for the layout as for the rules.
    for (UINT high : {0x000u, 0x100u, 0xFFFFFF00u}) {
      WCHAR buffer[24];
      for (WCHAR& c : buffer) c = L'#';
      int result = GetVirtualKeyName(high | code, buffer, 23);
      if (named == layout.end()) {
        EXPECT_EQ(result, 0) << std::hex << (high | code);
        for (WCHAR c : buffer) EXPECT_EQ(c, L'#') << std::hex << (high | code);
      } else {
        EXPECT_EQ(result, 1) << std::hex << (high | code);
        if (result == 1) EXPECT_EQ(std::wstring(buffer), named->second) << std::hex << (high | code);
      }
    }
    fallbacks += named != layout.end();
  }
  EXPECT_EQ(fallbacks, 11);
}

}  // namespace
