// The input mask of one state, the thresholds it is measured against, and the
// bits that reach entries.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>

#include "input/HCJoystick.h"
#include "support/JoystickFixture.h"
#include "support/MappingEntries.h"

namespace {

// The low and high thresholds are the midpoints of the two halves of the axis. For 0 to 65535 the
// centre is 32767, so low is 32767 / 2 = 16383 and high is (32767 + 65535) / 2 = 49151. A negative
// range shows the rounding: (-65535 - 32767) / 2 = -49151.
TEST(Thresholds, SignedArithmeticTruncatingTowardZero) {
  struct Case {
    int32_t min, max, centre, low, high;
  };
  const Case cases[] = {
      {0, 65535, 32767, 16383, 49151},
      {-1001, 1000, 0, -500, 500},
      {-65535, 0, -32767, -49151, -16383},
      {INT_MIN, INT_MAX, 0, -1073741824, 1073741823},  // no overflow at the extremes
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " to " << c.max);
    EXPECT_EQ(AxisMidpoint(c.min, c.max), c.centre);
    HCJoystick joystick;
    // The range is filled in by hand, so SetThresholds is measured without opening a device.
    joystick.connection.axisMin = c.min;
    joystick.connection.axisMax = c.max;
    joystick.connection.axisCentre = AxisMidpoint(c.min, c.max);
    joystick.SetThresholds();
    EXPECT_EQ(joystick.lowThreshold, c.low);
    EXPECT_EQ(joystick.highThreshold, c.high);
  }
}

// Bits 0 to 3 are left, right, up and down, and button b lands on bit (b + 4) % 32: button 27 on
// 31, button 28 back on 0. Both threshold comparisons are strict, so an axis exactly on its
// threshold counts as centred.
TEST(InputMask, StickButtonsAndTheirWrap) {
  struct Case {
    const char* name;
    int32_t x, y;
    std::initializer_list<int> buttons;
    // Cases that list no buttons leave this value unused.
    BYTE value;  // of each listed button byte
    uint32_t mask;
  };
  const Case cases[] = {
      {"centred", 32767, 32767, {}, 0x80, 0},
      {"x at the low threshold sets nothing", 16383, 32767, {}, 0x80, 0},
      {"x below it: left", 16382, 32767, {}, 0x80, 1u << 0},
      {"x at the high threshold sets nothing", 49151, 32767, {}, 0x80, 0},
      {"x above it: right", 49152, 32767, {}, 0x80, 1u << 1},
      {"y at the low threshold sets nothing", 32767, 16383, {}, 0x80, 0},
      {"y below: up", 32767, 16382, {}, 0x80, 1u << 2},
      {"y at the high threshold sets nothing", 32767, 49151, {}, 0x80, 0},
      {"y above: down", 32767, 49152, {}, 0x80, 1u << 3},
      {"far left and up", INT_MIN, INT_MIN, {}, 0x80, 1u << 0 | 1u << 2},
      {"stick left beside button 29", 0, 32767, {29}, 0x80, 1u << 0 | 1u << 1},
      {"buttons 28 to 31 are the four directions", 32767, 32767, {28, 29, 30, 31}, 0x80, 0xFu},
      {"button 0", 32767, 32767, {0}, 0x80, 1u << 4},
      {"button 15", 32767, 32767, {15}, 0x80, 1u << 19},
      {"buttons 16 and 27", 32767, 32767, {16, 27}, 0x80, 1u << 20 | 1u << 31},
      {"only the top bit of a button byte counts", 32767, 32767, {0, 1}, 0x7F, 0},
      {"any byte with the top bit", 32767, 32767, {0, 1}, 0x81, 1u << 4 | 1u << 5},
  };
  HCJoystick joystick;
  // These are the thresholds of a 0 to 65535 axis, on which 32767 is the centre.
  joystick.lowThreshold = 16383;
  joystick.highThreshold = 49151;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIJOYSTATE state;
    // The button bytes a case does not list must be 0, since a stray top bit would add a direction
    // or a button to the mask.
    std::memset(&state, 0, sizeof state);
    state.lX = c.x;
    state.lY = c.y;
    for (int b : c.buttons) state.rgbButtons[b] = c.value;
    EXPECT_EQ(joystick.InputMask(state), c.mask);
  }
}

class SampledMask : public JoystickTest {};

// Buttons 16 to 27 drive entries 20 to 31, in order.
TEST_F(SampledMask, ButtonsSixteenToTwentySevenActThroughEntriesTwentyToThirtyOne) {
  // With a different key on every entry, a bit that acted through the wrong entry would send a key
  // the lists below do not hold.
  for (int i = 0; i < kInputCount; ++i) KeyEntry(i, OwnKey(i));
  Calls downs, ups;
  for (int i = 20; i < 32; ++i) {
    WORD scan = static_cast<WORD>(MapVirtualKeyW(OwnKey(i), MAPVK_VK_TO_VSC));
    downs.push_back({KeyDown(OwnKey(i), scan)});
    ups.push_back({KeyUp(OwnKey(i), scan)});
  }
  // 0xFFF00000 is bits 20 to 31, which is where buttons 16 to 27 land after the shift by 4. The
  // keys are expected in entry order, one event to a call.
  EXPECT_EQ(Pass(0xFFF00000u), downs);
  EXPECT_EQ(joystick.prevMask, 0xFFF00000u);
  EXPECT_EQ(Pass(0, 16), ups);
  EXPECT_EQ(joystick.prevMask, 0u);
}

TEST_F(SampledMask, ButtonsTwentyEightToThirtyOneActAsTheStick) {
  KeyEntry(0, VK_LEFT);
  KeyEntry(3, VK_DOWN);
  VjState s;
  std::memset(&s, 0, sizeof s);
  // A centred stick adds no bits, so the two key presses come from the buttons alone.
  s.lX = s.lY = 32767;
  s.rgbButtons[28] = s.rgbButtons[31] = 0x80;
  VjSetState(pad, &s);
  joystick.Sample(&table, &state);
  // The arrow keys share scan codes 0x4B and 0x50 with 4 and 2 on the numeric keypad; the extended
  // flag tells them apart.
  EXPECT_EQ(Sent(), (Calls{{KeyDown(VK_LEFT, 0x4B, KEYEVENTF_EXTENDEDKEY)}, {KeyDown(VK_DOWN, 0x50, KEYEVENTF_EXTENDEDKEY)}}));
  // The stick itself gives the same bits: held, nothing new.
  VjSetAxes(pad, 0, 65535);
  // The buttons are let go before the next Sample, so no pass sees a mask without bits 0 and 3 and
  // neither key is released.
  VjSetButton(pad, 28, 0);
  VjSetButton(pad, 31, 0);
  joystick.Sample(&table, &state);
  EXPECT_EQ(Sent(), Calls{});
  EXPECT_EQ(joystick.prevMask, 1u << 0 | 1u << 3);
}

}  // namespace
