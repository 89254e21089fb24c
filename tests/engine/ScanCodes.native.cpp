// The scan code a key record carries when the layout answers differently from the
// stand-in's US layout: its own code where it has one, the key's place where it has
// none and the key sits at the same place on every keyboard, else 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "standin/control.h"
#include "support/JoystickFixture.h"

namespace {

class ScanCodes : public JoystickTest {
 protected:
  void TearDown() override {
    for (UINT vk = 0; vk <= 0xFF; ++vk) standin::SetLayoutScanCode(vk, -1);
    JoystickTest::TearDown();
  }

  // The press and the release of `vk`, each one call of one record.
  Calls PressAndRelease(WORD vk) {
    joystick.sender.SendKey(0, vk);
    joystick.sender.SendKey(KEYEVENTF_KEYUP, vk);
    return Sent();
  }
};

TEST_F(ScanCodes, TheLayoutsOwnCodeIsKeptWhereItGivesOne) {
  struct Case {
    const char* name;
    WORD vk, scan;
    DWORD flags;
  };
  const Case cases[] = {
      {"A where a French layout has it", 'A', 0x10, 0},
      {"a numpad digit at a code of the layout's", VK_NUMPAD0, 0x71, 0},
      {"F13 at a code of the layout's", VK_F13, 0x5B, 0},
      {"volume up at a code of the layout's", VK_VOLUME_UP, 0x7A, KEYEVENTF_EXTENDEDKEY},
      {"left arrow", VK_LEFT, 0x4B, KEYEVENTF_EXTENDEDKEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::SetLayoutScanCode(c.vk, c.scan);
    EXPECT_EQ(PressAndRelease(c.vk), (Calls{{KeyDown(c.vk, c.scan, c.flags)}, {KeyUp(c.vk, c.scan, c.flags)}}));
  }
}

// With a layout that knows no key, every key at a fixed place goes out exactly as the
// US layout sends it; a key whose place depends on the layout (letters, the digit row,
// punctuation), a key whose code is a sequence (Ctrl+Break, Pause, Print Screen) and a
// key no keyboard has go out with scan code 0 and their flags.
TEST_F(ScanCodes, WithoutTheLayoutsCodeAFixedKeyGetsItsPlacesCode) {
  const WORD sequences[] = {VK_CANCEL, VK_PAUSE, VK_SNAPSHOT};
  const WORD punctuation[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, VK_OEM_102};
  auto movesWithTheLayout = [&](WORD vk) {
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           std::find(std::begin(punctuation), std::end(punctuation), vk) != std::end(punctuation) ||
           std::find(std::begin(sequences), std::end(sequences), vk) != std::end(sequences);
  };
  Calls us[0x100];
  for (WORD vk = 1; vk <= 0xFF; ++vk) us[vk] = PressAndRelease(vk);
  for (UINT vk = 0; vk <= 0xFF; ++vk) standin::SetLayoutScanCode(vk, 0);

  int fromThePlace = 0;
  for (WORD vk = 1; vk <= 0xFF; ++vk) {
    SCOPED_TRACE(testing::Message() << std::hex << "vk 0x" << vk);
    Calls expected = us[vk];
    ASSERT_EQ(expected.size(), 2u);
    if (movesWithTheLayout(vk) || expected[0][0].ki.wScan == 0) {
      for (auto& call : expected) call[0].ki.wScan = 0;
    } else {
      ++fromThePlace;
    }
    EXPECT_EQ(PressAndRelease(vk), expected);
  }
  // The fixed keys of the US layout: 19 of the main block, 10 navigation keys, 17 of
  // the numpad, 24 function keys and 18 browser, volume, media and launch keys.
  EXPECT_EQ(fromThePlace, 88);
}

// Through the engine: a numpad entry pressed, repeated by rapid fire and let go, under
// a layout without a code for it (as Wine's).
TEST_F(ScanCodes, ANumpadEntryUnderALayoutWithoutItsCode) {
  standin::SetLayoutScanCode(VK_NUMPAD7, 0);
  MappingEntry& entry = KeyEntry(4, VK_NUMPAD7);
  entry.rapidFire = 1;
  entry.rapidInterval = 0;
  EXPECT_EQ(Pass(kButton0), One(KeyDown(VK_NUMPAD7, 0x47)));
  EXPECT_EQ(Pass(kButton0, 16), (Calls{{KeyUp(VK_NUMPAD7, 0x47), KeyDown(VK_NUMPAD7, 0x47)}}));
  EXPECT_EQ(Pass(0, 16), One(KeyUp(VK_NUMPAD7, 0x47)));
}

}  // namespace
