// A stick as a mouse, pass by pass: the records a pair in cursor or wheel mode sends
// over the counter's time, the direction inputs it no longer gives, and the motion that
// ends at once on a mode change, a new table, a lost controller or the dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "standin/control.h"
#include "support/JoystickFixture.h"

namespace {

const long long kMs = 1000000;  // counter ticks, 10^9 a second

class StickMouse : public JoystickTest {
 public:
  void SetUp() override {
    JoystickTest::SetUp();
    standin::HoldPerformanceCounter(1000 * kMs);
    for (StickSettings& s : table.sticks) s = {STICK_DIRECTIONS, 150, 800, 10, 1, 0, {0, 0}};
    // The main stick from -1000 to 1000, so that its centre is a value it can take.
    VjShape shape;
    VjDefaultShape(&shape);
    for (int a : {VJ_AXIS_X, VJ_AXIS_Y}) {
      shape.axisMin[a] = -kEnd;
      shape.axisMax[a] = kEnd;
      shape.rest[a] = 0;
    }
    VjSetShape(pad, &shape);
    ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  }
  void TearDown() override {
    standin::HoldPerformanceCounter(-1);
    JoystickTest::TearDown();
  }
  // The axes at these values (VjAxis order), the counter `ms` on, one pass.
  Calls At(std::initializer_list<int32_t> axes, long long ms) {
    int a = 0;
    for (int32_t v : axes) VjSetAxis(pad, a++, v);
    standin::AdvancePerformanceCounter(ms * kMs);
    joystick.Sample(&table, &state);
    return Sent();
  }
  // One of the ways motion ends, by its index in MotionEndsAtOnceAndStartsAfresh.
  void EndMotion(int how) {
    MappingTable incoming = table;
    switch (how) {
      case 0: table.sticks[0].mode = STICK_DIRECTIONS; At({kEnd, 0}, 16); break;
      case 1: joystick.ReplaceTable(table, incoming); break;
      case 2: joystick.SetDispatchConfiguring(nullptr); break;
      case 3: joystick.ReleaseHeldOutputs(); break;
      case 4:
        VjSetResult(pad, VJ_GET_STATE, kInputLost);
        At({kEnd, 0}, 16);
        VjSetResult(pad, VJ_GET_STATE, 0);
        break;
      case 5: ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1); break;
    }
  }
  static const int32_t kEnd = 1000;  // the main stick's full tilt
  static Calls Move(LONG dx, LONG dy) { return One(MouseRecord(MOUSEEVENTF_MOVE, dx, dy)); }
};

// A whole pad's axes (0 to 65535): about centred, and at the ends.
const int32_t kC = 32767;
const int32_t kFull = 65535;

TEST_F(StickMouse, TheCursorMovesBySpeedAndTimeAndCarriesTheRest) {
  table.sticks[0].mode = STICK_CURSOR;  // 800 px/s at full tilt, quadratic
  EXPECT_EQ(At({kEnd, 0}, 16), Calls{}) << "a push that has just begun has moved for no time";
  EXPECT_EQ(At({kEnd, 0}, 16), Move(12, 0));  // 12.8
  EXPECT_EQ(At({kEnd, 0}, 16), Move(13, 0));  // 12.8 + 0.8
  EXPECT_EQ(At({-kEnd, 0}, 10), Move(-7, 0)) << "0.6 carried, then 8 to the left";
  EXPECT_EQ(At({0, -kEnd}, 10), Move(0, -8)) << "up is negative";
  EXPECT_EQ(At({600, 800}, 10), Move(4, 6)) << "along the push: 4.8 and 6.4";
  EXPECT_EQ(At({0, 575}, 100), Move(0, 20)) << "half past the dead zone, quadratic: 20 of 80 (0.4 carried)";
  table.sticks[0].invertY = 1;
  EXPECT_EQ(At({0, -kEnd}, 10), Move(0, 8)) << "inverted";
  EXPECT_EQ(At({0, 0}, 10), Calls{}) << "at rest nothing moves";
  EXPECT_EQ(At({149, 0}, 10), Calls{}) << "nor inside the dead zone";
  EXPECT_EQ(At({kEnd, 0}, 10), Calls{}) << "and the carry went with the rest";
  EXPECT_EQ(At({kEnd, 0}, 500), Move(80, 0)) << "a pass held up counts 100 ms at most";
  EXPECT_EQ(At({kEnd, 0}, 16), Move(12, 0)) << "and nothing past the 100 ms is carried";
}

TEST_F(StickMouse, APairInCursorOrWheelModeGivesNoneOfItsDirectionInputs) {
  WholePad();
  KeyEntry(1, 'R');   // the main stick's right
  KeyEntry(37, 'Z');  // Z above its rest (pair 1)
  KeyEntry(39, 'X');  // Rx above (pair 2)
  KeyEntry(41, 'Y');  // Ry above (pair 2)
  KeyEntry(43, 'Q');  // Rz above (pair 1)
  KeyEntry(0, 'L');   // left, also bit 0 of button 28
  const INPUT r = KeyDown('R', 0x13), z = KeyDown('Z', 0x2C), x = KeyDown('X', 0x2D), y = KeyDown('Y', 0x15),
              q = KeyDown('Q', 0x10);
  const struct {
    const char* name;
    int32_t modes[kStickCount];
    std::vector<INPUT> pressed;  // in input order
  } cases[] = {{"the main stick a cursor", {STICK_CURSOR, 0, 0}, {z, x, y, q}},
               {"Z/Rz a wheel", {0, STICK_WHEEL, 0}, {r, x, y}},
               {"Rx/Ry a cursor", {0, 0, STICK_CURSOR}, {r, z, q}},
               {"the main stick and Z/Rz", {STICK_CURSOR, STICK_WHEEL, 0}, {x, y}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int p = 0; p < kStickCount; ++p) table.sticks[p].mode = c.modes[p];
    Calls sent = At({kFull, kC, kFull, kFull, kFull, kFull}, 16);
    Calls keys;
    for (const std::vector<INPUT>& call : sent)
      if (call.front().type == INPUT_KEYBOARD) keys.push_back(call);
    Calls want;
    for (const INPUT& k : c.pressed) want.push_back({k});
    EXPECT_EQ(keys, want);
    At({kC, kC, kC, kC, kC, kC}, 16);  // all let go before the next case
  }
  table.sticks[0].mode = STICK_CURSOR;
  table.sticks[1].mode = STICK_WHEEL;
  table.sticks[2].mode = 0;
  At({kFull, kC, kFull, kFull, kC, kFull}, 16);
  VjSetButton(pad, 28, 1);
  EXPECT_EQ(At({kFull, kC, kFull, kFull, kC, kFull}, 16).front(), Calls{{KeyDown('L', 0x26)}}.front())
      << "button 28 still folds onto the stick's left";
}

TEST_F(StickMouse, WheelNotchesFromEitherStick) {
  WholePad();
  table.sticks[2].mode = STICK_WHEEL;  // Rx across, Ry down; 10 notches a second
  At({kC, kC, kC, kC, 0, kC}, 16);    // Ry pushed up: the push begins
  EXPECT_EQ(At({kC, kC, kC, kC, 0, kC}, 100), One(MouseRecord(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA)));
  EXPECT_EQ(At({kC, kC, kC, kC, 0, kC}, 50), Calls{}) << "half a notch waits";
  EXPECT_EQ(At({kC, kC, kC, kC, 0, kC}, 50), One(MouseRecord(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA)));
  EXPECT_EQ(At({kC, kC, kC, kFull, kFull, kC}, 100),
            (Calls{{MouseRecord(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA)),
                    MouseRecord(MOUSEEVENTF_HWHEEL, 0, 0, WHEEL_DELTA)}}))
      << "down and right: both wheels in one call";
}

// What the stick dialog shows: each pair's deflection on the last good reading, read
// under the lock from another thread; nothing before a reading, after a failed one, for
// a pair the pad lacks, or once the controller is opened again.
TEST_F(StickMouse, TheLatestDeflectionOfEachPairIsWhatThePassRead) {
  StickDeflection d;
  EXPECT_EQ(joystick.LatestDeflection(0, &d), 0) << "no reading yet";
  WholePad();  // reopened, and read once
  joystick.SetDispatchConfiguring(nullptr);  // as while the dialog is open
  At({kFull, 0, kC, kFull, 16384, kC}, 16);
  struct Case {
    int pair, present;
    double x, y;
  };
  const Case cases[] = {{0, 1, 1, -1}, {1, 1, 0, 0}, {2, 1, 1, -0.5}, {-1, 0, 0, 0}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    d = {7, 7};
    EXPECT_EQ(joystick.LatestDeflection(c.pair, &d), c.present) << c.pair;
    EXPECT_NEAR(d.x, c.x, 1e-3) << c.pair;
    EXPECT_NEAR(d.y, c.y, 1e-3) << c.pair;
  }
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  At({kFull, 0, kC, kFull, 16384, kC}, 16);
  EXPECT_EQ(joystick.LatestDeflection(0, &d), 0) << "a failed read";
  VjSetResult(pad, VJ_GET_STATE, 0);
  At({kFull, 0, kC, kFull, 16384, kC}, 16);
  EXPECT_EQ(joystick.LatestDeflection(0, &d), 1);
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  EXPECT_EQ(joystick.LatestDeflection(0, &d), 0) << "opened again: the old reading is not of it";
  joystick.SetDispatchNormal();
}

// Switched straight from the cursor to the wheel, a pair starts afresh: no time from
// before and no part pixel turned into notches.
TEST_F(StickMouse, AChangeBetweenCursorAndWheelStartsThePairAfresh) {
  table.sticks[0].mode = STICK_CURSOR;
  table.sticks[0].wheelSpeed = 60;
  At({kEnd, 0}, 16);
  ASSERT_EQ(At({kEnd, 0}, 16), Move(12, 0));  // 0.8 carried
  table.sticks[0].mode = STICK_WHEEL;
  EXPECT_EQ(At({kEnd, 0}, 16), Calls{}) << "the wheel's push has just begun";
  EXPECT_EQ(At({kEnd, 0}, 17), One(MouseRecord(MOUSEEVENTF_HWHEEL, 0, 0, WHEEL_DELTA))) << "1.02 notches";
  table.sticks[0].mode = STICK_CURSOR;
  EXPECT_EQ(At({kEnd, 0}, 16), Calls{}) << "and back: the cursor's push has just begun";
  EXPECT_EQ(At({kEnd, 0}, 16), Move(12, 0));
}

// The counter as the pass reads it: one that went back counts no time, a fraction of a
// millisecond counts.
TEST_F(StickMouse, TimeCountsByTheCounterEvenBelowAMillisecondAndNeverBackwards) {
  table.sticks[0].mode = STICK_CURSOR;
  At({kEnd, 0}, 16);
  ASSERT_EQ(At({kEnd, 0}, 16), Move(12, 0));  // 0.8 carried
  EXPECT_EQ(At({kEnd, 0}, -5), Calls{}) << "back 5 ms: nothing, the carry kept";
  EXPECT_EQ(At({kEnd, 0}, 0), Calls{});
  standin::AdvancePerformanceCounter(kMs / 2);  // 0.4 px
  joystick.Sample(&table, &state);
  EXPECT_EQ(Sent(), Move(1, 0)) << "0.8 + 0.4";
}

// Z without Rz, or Rz without Z: the pair needs both of its axes.
TEST_F(StickMouse, APairNeedsBothOfItsAxes) {
  for (int missing : {VJ_AXIS_Z, VJ_AXIS_RZ}) {
    SCOPED_TRACE(missing);
    VjShape shape;
    VjDefaultShape(&shape);
    shape.axes = (1u << VJ_AXIS_COUNT) - 1 - (1u << missing);
    for (int32_t& rest : shape.rest) rest = kC;
    VjSetShape(pad, &shape);
    ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
    table.sticks[1].mode = STICK_CURSOR;
    At({kC, kC, kC, kC, kC, kC}, 16);
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(At({kC, kC, kFull, kC, kC, kFull}, 16), Calls{}) << pass;
    StickDeflection d = {7, 7};
    EXPECT_EQ(joystick.LatestDeflection(1, &d), 0);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(joystick.LatestDeflection(2, &d), 1) << "Rx and Ry are there";
  }
}

TEST_F(StickMouse, APairWhoseAxesThePadLacksDoesNothing) {
  table.sticks[1].mode = STICK_CURSOR;  // Z/Rz: the default pad has X and Y alone
  table.sticks[2].mode = STICK_WHEEL;
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(At({kC, kC, 0, 0, 0, 0}, 16), Calls{}) << pass;
  EXPECT_FALSE([&] { HCLockGuard g(joystick.EngineLock()); return joystick.StickMoving(); }());
}

// With no pair as a cursor or a wheel a pass has nothing to time: it reads no counter.
TEST_F(StickMouse, APassWithNoPairMovingTheMouseReadsNoCounter) {
  const long long before = standin::PerformanceCounterReads();
  for (int pass = 0; pass < 3; ++pass) At({kEnd, 0}, 16);
  EXPECT_EQ(standin::PerformanceCounterReads(), before);
  table.sticks[0].mode = STICK_CURSOR;
  At({kEnd, 0}, 16);
  EXPECT_GT(standin::PerformanceCounterReads(), before) << "one that moves the cursor is timed";
}

TEST_F(StickMouse, MotionEndsAtOnceAndStartsAfresh) {
  const char* const cases[] = {"a mode change", "a new table", "the dialog taking over",
                                "everything let go (a stop)", "a failed read (an unplug)",
                                "the controller opened anew (a Start)"};
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE(cases[c]);
    table.sticks[0].mode = STICK_CURSOR;
    joystick.SetDispatchNormal();
    At({0, 0}, 16);
    Sent();
    At({kEnd, 0}, 16);
    ASSERT_EQ(At({kEnd, 0}, 16), Move(12, 0));  // 0.8 carried
    {
      HCLockGuard g(joystick.EngineLock());
      EXPECT_TRUE(joystick.StickMoving());
    }
    EndMotion(c);
    Sent();
    {
      HCLockGuard g(joystick.EngineLock());
      EXPECT_FALSE(joystick.StickMoving());
    }
    table.sticks[0].mode = STICK_CURSOR;
    joystick.SetDispatchNormal();
    EXPECT_EQ(At({kEnd, 0}, 16), Calls{}) << "no time counted from before";
    EXPECT_EQ(At({kEnd, 0}, 16), Move(12, 0)) << "no carry from before";
  }
}

}  // namespace
