// The hat and the extra axes: which inputs a state sets, the rest each axis takes at
// the first reading after an open, and what the device says it has.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "input/HCJoystick.h"
#include "support/JoystickFixture.h"
#include "support/MappingEntries.h"

namespace {

const uint64_t kLeft = 1ull << 32, kRight = 1ull << 33, kUp = 1ull << 34, kDown = 1ull << 35;

TEST(HatInputs, SectorsAndCentredValues) {
  struct Case {
    int hasHat;
    DWORD pov;
    uint64_t bits;
  };
  const Case cases[] = {
      {1, 0, kUp},
      {1, 2249, kUp},
      {1, 2250, kUp | kRight},
      {1, 4500, kUp | kRight},
      {1, 6749, kUp | kRight},
      {1, 6750, kRight},
      {1, 9000, kRight},
      {1, 11250, kDown | kRight},
      {1, 13500, kDown | kRight},
      {1, 15750, kDown},
      {1, 18000, kDown},
      {1, 20250, kDown | kLeft},
      {1, 22500, kDown | kLeft},
      {1, 24750, kLeft},
      {1, 27000, kLeft},
      {1, 29250, kUp | kLeft},
      {1, 31500, kUp | kLeft},
      {1, 33749, kUp | kLeft},
      {1, 33750, kUp},  // the circle closes
      {1, 35999, kUp},
      {1, 0xFFFF, 0},  // centred
      {1, 0xFFFFFFFFu, 0},
      {1, 0x1234FFFFu, 0},
      {1, 36000, 0},
      {1, 40000, 0},
      {0, 0, 0},  // no hat: its field means nothing, though it would read up
      {0, 9000, 0},
  };
  HCJoystick joystick;
  joystick.lowThreshold = 16383;
  joystick.highThreshold = 49151;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hat " << c.hasHat << ", value " << c.pov);
    joystick.connection.hasHat = c.hasHat;
    DIJOYSTATE state;
    std::memset(&state, 0, sizeof state);
    state.lX = state.lY = 32767;
    state.rgdwPOV[0] = c.pov;
    state.rgdwPOV[1] = 9000;  // only the first point of view is read
    EXPECT_EQ(joystick.InputMask(state), c.bits);
  }
}

// One extra axis, present or not, its rest at the first reading, then one value.
class AxisInputs : public JoystickTest {
 protected:
  // The pad with axis `a` (VjAxis) of the range given, resting at `rest`, opened anew.
  void Shape(int a, bool present, int32_t min, int32_t max, int32_t rest, uint32_t refused = 0) {
    VjShape shape;
    VjDefaultShape(&shape);
    if (present) shape.axes |= 1u << a;
    shape.axisMin[a] = min;
    shape.axisMax[a] = max;
    shape.rest[a] = rest;
    shape.rangeRefused = refused;
    VjSetShape(pad, &shape);
    ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  }
  // The extra axes' bits (inputs 36 to 43) of one pass.
  uint64_t Read() {
    joystick.Sample(&table, &state);
    return joystick.prevMask >> 36;
  }
};

TEST_F(AxisInputs, PresentOrAbsentTimesRestTimesValuesAroundBothThresholds) {
  struct Case {
    bool present;
    int32_t min, max, first, value;
    uint64_t bits;  // of the axis: 1 its "-", 2 its "+"
    uint64_t atFirst = 0;  // at the first reading
  };
  const Case cases[] = {
      // Centred (-1000 to 1000: an eighth is 250, a quarter 500).
      {true, -1000, 1000, 0, 0, 0},
      {true, -1000, 1000, 0, -500, 0},
      {true, -1000, 1000, 0, -501, 1},
      {true, -1000, 1000, 0, 500, 0},
      {true, -1000, 1000, 0, 501, 2},
      {true, -1000, 1000, -749, -501, 1, 1},  // just beyond an eighth from the minimum: centred
      {true, -1000, 1000, 749, 501, 2, 2},
      // At the minimum, a trigger: "+" a quarter of the way in, never "-".
      {true, -1000, 1000, -1000, -500, 0},
      {true, -1000, 1000, -1000, -499, 2},
      {true, -1000, 1000, -750, -499, 2},  // within an eighth of it
      {true, -1000, 1000, -1000, -1000, 0},
      {true, -1000, 1000, -1000, INT_MIN, 1},  // beyond its range, as the rule has it
      // At the maximum: "-" a quarter of the way back.
      {true, -1000, 1000, 1000, 500, 0},
      {true, -1000, 1000, 1000, 499, 1},
      {true, -1000, 1000, 750, 499, 1},
      {true, -1000, 1000, 1000, INT_MAX, 2},
      // The whole int32 range, in 64-bit arithmetic.
      {true, INT_MIN, INT_MAX, 0, INT_MIN, 1},
      {true, INT_MIN, INT_MAX, 0, INT_MAX, 2},
      {true, INT_MIN, INT_MAX, 0, -1073741823, 0},
      {true, INT_MIN, INT_MAX, 0, -1073741824, 1},
      {true, INT_MIN, INT_MAX, INT_MIN, INT_MAX, 2},
      {true, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 1},
      // Absent: nothing, whatever the state holds there.
      {false, -1000, 1000, 0, -1000, 0},
      {false, -1000, 1000, 0, 1000, 0},
      {false, -1000, 1000, -1000, 1000, 0},
      {false, -1000, 1000, 1000, INT_MIN, 0},
  };
  for (int a = VJ_AXIS_Z; a <= VJ_AXIS_RZ; ++a) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "axis " << a << (c.present ? " present" : " absent") << ", " << c.min
                                      << " to " << c.max << ", first " << c.first << ", then " << c.value);
      Shape(a, c.present, c.min, c.max, c.first);
      EXPECT_EQ(Read(), c.atFirst << 2 * (a - VJ_AXIS_Z));
      VjSetAxis(pad, a, c.value);
      EXPECT_EQ(Read(), c.bits << 2 * (a - VJ_AXIS_Z));
      EXPECT_EQ(joystick.prevMask & 0xFFFFFFFFFull, 0u) << "no other input";
    }
  }
}

// A refused range (or an empty one) is 0 to 65535; each axis asks for its own.
TEST_F(AxisInputs, EachAxisItsOwnRangeAndTheDefaultWhereRefused) {
  struct Case {
    int32_t min, max;
    uint32_t refused;
    int32_t value;
    uint64_t bits;
  };
  const Case cases[] = {
      {0, 255, 0, 190, 0},  // its own: a quarter of 255 (63) above 127
      {0, 255, 0, 191, 2},
      {0, 255, 1u << VJ_AXIS_Z, 16384, 0},  // refused: 0 to 65535, centred at 32767
      {0, 255, 1u << VJ_AXIS_Z, 16383, 1},
      {0, 255, 1u << VJ_AXIS_Z, 49150, 0},
      {0, 255, 1u << VJ_AXIS_Z, 49151, 2},
      {255, 255, 0, 49151, 2},  // empty
      {255, 0, 0, 49151, 2},    // reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " refused " << c.refused << ": " << c.value);
    Shape(VJ_AXIS_Z, true, c.min, c.max, c.refused || c.min >= c.max ? 32767 : 127, c.refused);
    EXPECT_EQ(Read(), 0u);
    VjSetAxis(pad, VJ_AXIS_Z, c.value);
    EXPECT_EQ(Read(), c.bits);
  }
  // The main stick keeps the first axis's range.
  EXPECT_EQ(joystick.lowThreshold, 16383);
}

// Each open takes the rest afresh: the same axis rests where the first reading of the
// new connection finds it.
TEST_F(AxisInputs, AReconnectTakesTheRestAfresh) {
  KeyEntry(36, kKeyA);  // Z below its rest
  Shape(VJ_AXIS_Z, true, 0, 65535, 0);  // a trigger, resting at its minimum
  EXPECT_EQ(Read(), 0u) << "a trigger at its minimum gives no \"-\"";
  VjSetAxis(pad, VJ_AXIS_Z, 65535);
  EXPECT_EQ(Read(), 2u) << "pulled";
  VjSetAxis(pad, VJ_AXIS_Z, 0);
  EXPECT_EQ(Read(), 0u);

  VjUnplug(pad);
  hooks.SetTime(kStartTime + 100);
  joystick.Sample(&table, &state);
  hooks.SetTime(kStartTime + 2000);
  joystick.Sample(&table, &state);
  VjSetAxis(pad, VJ_AXIS_Z, 32767);  // it comes back centred
  VjReplug(pad, 0);
  ASSERT_EQ(joystick.LookIfDue(), 1) << "reconnected";
  EXPECT_EQ(Read(), 0u);
  hooks.AdvanceTime(16);
  VjSetAxis(pad, VJ_AXIS_Z, 0);
  joystick.Sample(&table, &state);
  EXPECT_EQ(joystick.prevMask >> 36, 1u) << "now centred: its minimum is \"-\"";
  EXPECT_EQ(Sent(), One(KeyDown(kKeyA, kScanA)));
}

TEST_F(AxisInputs, AvailableInputsFollowTheDevice) {
  struct Case {
    uint32_t axes;
    int povs;
    uint64_t inputs;
  };
  const uint32_t kXY = 3;
  const Case cases[] = {
      {kXY, 0, 0xFFFFFFFFull},
      {kXY, 1, 0xFFFFFFFFull | 0xFull << 32},
      {kXY, 4, 0xFFFFFFFFull | 0xFull << 32},
      {kXY | 1u << VJ_AXIS_Z, 0, 0xFFFFFFFFull | 3ull << 36},
      {kXY | 1u << VJ_AXIS_RX, 0, 0xFFFFFFFFull | 3ull << 38},
      {kXY | 1u << VJ_AXIS_RY, 0, 0xFFFFFFFFull | 3ull << 40},
      {kXY | 1u << VJ_AXIS_RZ | 1u << VJ_AXIS_Z, 1, 0xFFFFFFFFull | 0xFull << 32 | 3ull << 36 | 3ull << 42},
      {0x3F, 1, kEntryBits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axes " << c.axes << ", points of view " << c.povs);
    VjShape shape;
    VjDefaultShape(&shape);
    shape.axes = c.axes;
    shape.povs = c.povs;
    VjSetShape(pad, &shape);
    ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
    EXPECT_EQ(joystick.AvailableInputs(), c.inputs);
  }
  HCJoystick closed;
  EXPECT_EQ(closed.AvailableInputs(), 0u) << "no device connected";
}

// The hat and a trigger drive their entries as any input does, and what they hold is
// let go when the reads fail long enough.
TEST_F(AxisInputs, TheHatAndATriggerTypeAndLetGo) {
  WholePad();
  KeyEntry(34, VK_UP);
  KeyEntry(37, kKeyA);  // Z above its rest
  const WORD kScanUp = 0x48;
  EXPECT_EQ(Pass(kUp | 1ull << 37, 16),
            (Calls{{KeyDown(VK_UP, kScanUp, KEYEVENTF_EXTENDEDKEY)}, {KeyDown(kKeyA, kScanA)}}));
  EXPECT_EQ(Pass(kUp, 16), One(KeyUp(kKeyA, kScanA)));
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  EXPECT_EQ(Pass(kUp, 16), Calls{});
  EXPECT_EQ(Pass(kUp, kFailedReadReleaseMs), One(KeyUp(VK_UP, kScanUp, KEYEVENTF_EXTENDEDKEY)));
}

}  // namespace
