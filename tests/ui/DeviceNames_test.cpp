// The device list's entries, from the platform's joystick functions, which the
// virtual controllers answer on both lanes: which ids are listed and how each is named.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/PlatformHooks.h"
#include "ui/DeviceNames.h"
#include "vjoy/VirtualControllers.h"

namespace {

class DeviceNames : public ::testing::Test {
 protected:
  void SetUp() override { VjReset(); }
  // A controller with joystick id `id` and product name `name` (null: the model's own).
  int Add(int32_t id, const wchar_t* name = nullptr) {
    int pad = VjAddDevice();
    VjSetJoystickId(pad, id);
    if (name) VjSetProductName(pad, name);
    return pad;
  }
  static std::wstring Name(UINT id) {
    WCHAR text[kDeviceNameLength + 8];
    for (WCHAR& c : text) c = L'#';
    FormatDeviceName(id, reinterpret_cast<WCHAR(&)[kDeviceNameLength]>(text));
    for (int i = kDeviceNameLength; i < kDeviceNameLength + 8; ++i) EXPECT_EQ(text[i], L'#') << "past the buffer";
    return text;
  }

  PlatformHooks hooks;
};

TEST_F(DeviceNames, EachIdIsNamedAfterItsNumberAndItsProduct) {
  struct Case {
    const char* what;
    const wchar_t* product;  // null: no controller has the id
    const wchar_t* entry;
  };
  const Case cases[] = {
      {"a name", L"Pad Pro", L"コントローラ2 (Pad Pro)"},
      {"the model's own name, 24 characters, whole", L"zvjoy virtual controller",
       L"コントローラ2 (zvjoy virtual controller)"},
      {"Japanese", L"ゲームパッド", L"コントローラ2 (ゲームパッド)"},
      {"trailing blanks dropped", L"Wheel   ", L"コントローラ2 (Wheel)"},
      {"no name", L"", L"コントローラ2"},
      {"blanks only", L"    ", L"コントローラ2"},
      {"25 characters: cut", L"ABCDEFGHIJKLMNOPQRSTUVWXY", L"コントローラ2 (ABCDEFGHIJKLMNOPQRSTUVW…)"},
      {"the whole field, unterminated", L"0123456789012345678901234567890123456789",
       L"コントローラ2 (01234567890123456789012…)"},
      {"blanks to the end of the field, unterminated", L"Pad                             ", L"コントローラ2 (Pad)"},
      {"no controller with the id", nullptr, L"コントローラ2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VjReset();
    Add(0);
    if (c.product) Add(2, c.product);
    EXPECT_EQ(Name(2), c.entry);
  }
}

// Id 0 is always listed, then 1, 2, … while an id answers, never past the ids the
// platform has; the list does not skip a gap.
TEST_F(DeviceNames, TheListHoldsTheIdsThatAnswerInOrder) {
  struct Case {
    const char* what;
    std::vector<int32_t> ids;
    UINT listed;
  };
  const Case cases[] = {
      {"none", {}, 1},
      {"id 0 only", {0}, 1},
      {"ids 0, 1, 2", {0, 1, 2}, 3},
      {"id 1 without 0", {1}, 2},
      {"a gap at 2", {0, 1, 3}, 2},
      {"every id the platform has", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VjReset();
    for (int32_t id : c.ids) Add(id);
    EXPECT_EQ(ListedDeviceCount(), c.listed);
  }
  // An unplugged controller's id no longer answers.
  VjReset();
  Add(0);
  int second = Add(1, L"Stick");
  EXPECT_EQ(ListedDeviceCount(), 2u);
  EXPECT_EQ(Name(1), L"コントローラ1 (Stick)");
  VjUnplug(second);
  EXPECT_EQ(ListedDeviceCount(), 1u);
  EXPECT_EQ(Name(1), L"コントローラ1");
}

// The stored choice with nothing answering for it.
TEST_F(DeviceNames, AnAbsentChoiceIsNamedAsAway) {
  const std::pair<int32_t, const wchar_t*> cases[] = {
      {2, L"コントローラ2 (未接続)"}, {15, L"コントローラ15 (未接続)"}, {-1, L"コントローラ-1 (未接続)"},
      {INT32_MIN, L"コントローラ-2147483648 (未接続)"},
  };
  for (const auto& c : cases) {
    WCHAR text[kDeviceNameLength + 8];
    for (WCHAR& ch : text) ch = L'#';
    FormatAbsentDeviceName(c.first, reinterpret_cast<WCHAR(&)[kDeviceNameLength]>(text));
    EXPECT_EQ(std::wstring(text), c.second);
    for (int i = kDeviceNameLength; i < kDeviceNameLength + 8; ++i) EXPECT_EQ(text[i], L'#') << "past the buffer";
  }
}

}  // namespace
