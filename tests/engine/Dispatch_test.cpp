// Which entries a pass dispatches, and the handler swap for the configuration dialog.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "support/JoystickFixture.h"

namespace {

// These tests check how a pass turns the change between the last mask and the new one into work
// for table entries. The joystick keeps prevMask from pass to pass, so the order of the passes in
// a test is part of its input. Swapping the handler changes what an edge does, not how edges are
// found.
class Dispatch : public JoystickTest {};

TEST_F(Dispatch, EntriesWithoutAValidHandlerAreLeftAlone) {
  struct Case {
    const char* name;
    int type, mode;
  };
  const Case cases[] = {
      {"no action", ACT_NONE, MODE_AUTOREPEAT}, {"type 16", 16, MODE_NONE},
      {"type -1", -1, MODE_NONE},               {"type INT_MAX", INT_MAX, MODE_NONE},
      {"mode 3", ACT_KEY, 3},                   {"mode -1", ACT_MOUSE_LEFT, -1},
      {"mode INT_MIN", ACT_KEY, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MappingEntry& entry = KeyEntry(4, kKeyA);
    entry.type = c.type;
    entry.mode = c.mode;
    entry.rapidFire = 1;
    // Three different values that are not 0 make any write to a stamp show up in the byte
    // comparison, even a reset to 0.
    entry.pressStamp = 11;
    entry.releaseStamp = 22;
    entry.fireStamp = 33;
    MappingEntry before = entry;
    EXPECT_EQ(Pass(kButton0), Calls{});
    EXPECT_EQ(Pass(kButton0, 500), Calls{});
    EXPECT_EQ(Pass(0, 16), Calls{});
    EXPECT_EQ(std::memcmp(&entry, &before, sizeof entry), 0);
  }
}

TEST_F(Dispatch, TheFirstPassSeesAnInputAlreadyDownAsPressed) {
  KeyEntry(4, kKeyA);
  // prevMask starts at 0, so a button held from before the first pass counts as a new press.
  EXPECT_EQ(Pass(kButton0), One(KeyDown(kKeyA, kScanA)));
}

TEST_F(Dispatch, EachBitDrivesOnlyItsOwnEntry) {
  WholePad();
  for (int i = 0; i < kInputCount; ++i) KeyEntry(i, OwnKey(i));
  for (int i = 0; i < kInputCount; ++i) {
    SCOPED_TRACE(i);
    WORD vk = OwnKey(i);
    WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    EXPECT_EQ(Pass(uint64_t{1} << i, 16), One(KeyDown(vk, scan)));
    EXPECT_EQ(Pass(0, 16), One(KeyUp(vk, scan)));
  }
}

TEST_F(Dispatch, AFailedReadChangesNothing) {
  KeyEntry(4, kKeyA);
  KeyEntry(5, kKeyA + 1);
  WORD scanB = static_cast<WORD>(MapVirtualKeyW(kKeyA + 1, MAPVK_VK_TO_VSC));
  ASSERT_EQ(Pass(kButton0 | kButton1), (Calls{{KeyDown(kKeyA, kScanA)}, {KeyDown(kKeyA + 1, scanB)}}));
  // Button 0 stays down across the failed pass; button 1 is let go during it.
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  // The mask of the last good read is kept. The next good pass therefore finds button 1's release
  // late but once, and no second press of button 0.
  EXPECT_EQ(joystick.prevMask, kButton0 | kButton1);
  VjSetResult(pad, VJ_GET_STATE, 0);
  EXPECT_EQ(Pass(kButton0, 16), One(KeyUp(kKeyA + 1, scanB)));
}

TEST_F(Dispatch, TheConfiguringHandlerSendsNothingAndTouchesNoEntry) {
  MappingEntry& entry = KeyEntry(4, kKeyA);
  entry.rapidFire = 1;
  KeyEntry(5, VK_LEFT);
  joystick.SetDispatchConfiguring(nullptr);
  MappingTable before = table;
  EXPECT_EQ(Pass(kButton0), Calls{});
  EXPECT_EQ(Pass(kButton0, 100), Calls{});
  // Button 0 goes up and bit 5 goes down in the same pass, so both kinds of edge meet this
  // handler.
  EXPECT_EQ(Pass(1u << 5, 100), Calls{});
  EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
  EXPECT_EQ(joystick.prevMask, 1u << 5);  // edges are still taken against the last pass
}

// An input pressed while the dialog had dispatch and still down when it hands back
// gives nothing, its release included, until it is pressed again: a wheel notch too,
// which holds nothing down.
TEST_F(Dispatch, BackFromTheDialogInputsAlreadyDownWaitForTheirNextPress) {
  for (int type : {ACT_KEY, ACT_MOUSE_LEFT, ACT_WHEEL_UP}) {
    SCOPED_TRACE(type);
    KeyEntry(4, kKeyA).type = type;
    joystick.SetDispatchConfiguring(nullptr);
    EXPECT_EQ(Pass(kButton0, 16), Calls{});
    joystick.SetDispatchNormal();
    EXPECT_EQ(Sent(), Calls{});
    EXPECT_EQ(Pass(kButton0, 16), Calls{});
    EXPECT_EQ(Pass(0, 16), Calls{});
    EXPECT_EQ(Pass(kButton0, 16).size(), 1u);
    EXPECT_EQ(Pass(0, 16).size(), 1u);
  }
}

}  // namespace
