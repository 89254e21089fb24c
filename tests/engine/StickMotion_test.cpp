// A stick as a mouse, as arithmetic: deflection, dead zone, curve, speed and the time
// since the last pass give each pass's whole pixels or notches and the carry left over.
#include <gtest/gtest.h>

#include "engine/StickMotion.h"

namespace {

MotionSettings Cursor(int32_t deadZone, int32_t curve, int32_t speed, int32_t invert = 0) {
  return MakeMotionSettings(deadZone, curve, speed, kCursorSpeedMin, kCursorSpeedMax, invert);
}
MotionSettings Wheel(int32_t deadZone, int32_t curve, int32_t speed, int32_t invert = 0) {
  return MakeMotionSettings(deadZone, curve, speed, kWheelSpeedMin, kWheelSpeedMax, invert);
}

// One pass of the cursor or the wheel: what it sends and the carry it leaves.
struct MotionCase {
  const char* name;
  StickDeflection d;
  MotionSettings s;
  uint32_t elapsedMs;
  MotionCarry carryBefore;
  MotionStep want;  // the wheel's: x horizontal (right positive), y vertical (up positive)
  MotionCarry carryAfter;
};

template <size_t N>
void ExpectMotion(MotionStep (*motion)(StickDeflection, const MotionSettings&, double, MotionCarry*),
                  const MotionCase (&cases)[N]) {
  for (const MotionCase& c : cases) {
    MotionCarry carry = c.carryBefore;
    MotionStep step = motion(c.d, c.s, c.elapsedMs, &carry);
    EXPECT_EQ(step.x, c.want.x) << c.name;
    EXPECT_EQ(step.y, c.want.y) << c.name;
    EXPECT_NEAR(carry.x, c.carryAfter.x, 1e-6) << c.name;
    EXPECT_NEAR(carry.y, c.carryAfter.y, 1e-6) << c.name;
  }
}

TEST(StickMotion, AxisDeflectionIsTheValueLessItsCentreOverHalfTheRange) {
  struct Case { int32_t value, min, max; double want; };
  const Case cases[] = {
      {0, 0, 65535, -1.0},       {65535, 0, 65535, 1.0},   {49151, 0, 65535, 0.49999237},
      {500, -1000, 1000, 0.5},   {-1000, -1000, 1000, -1},  {0, -1000, 1000, 0},
      {5000, -1000, 1000, 1},    {-7000, -1000, 1000, -1},  // a value past the range is full tilt, no more
      {1500, -1000, 1000, 1},    {-1500, -1000, 1000, -1},  {1, -1, 1, 1},  // the smallest range there is
      {7, 7, 7, 0},              {3, 9, 1, 0},              // an empty or reversed range deflects nothing
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AxisDeflection(c.value, c.min, c.max), c.want, 1e-6) << c.value << " in " << c.min << ".." << c.max;
}

TEST(StickMotion, SettingsAreKeptWithinTheirLimits) {
  struct Case { int32_t deadZone, speed; bool wheel; double wantDeadZone, wantSpeed; };
  const Case cases[] = {
      {150, 800, false, 0.15, 800}, {-5, 9, false, 0, 10},     {901, 5001, false, 0.9, 5000},
      {900, 5000, false, 0.9, 5000}, {0, 0, true, 0, 1},        {1000, 61, true, 0.9, 60},
      {450, 30, true, 0.45, 30},
  };
  for (const Case& c : cases) {
    MotionSettings s = c.wheel ? Wheel(c.deadZone, 1, c.speed) : Cursor(c.deadZone, 1, c.speed);
    EXPECT_DOUBLE_EQ(s.deadZone, c.wantDeadZone) << c.deadZone;
    EXPECT_DOUBLE_EQ(s.speed, c.wantSpeed) << c.speed;
  }
}

TEST(StickMotion, CurvesAndTheDeadZone) {
  EXPECT_DOUBLE_EQ(MotionCurve(0, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(MotionCurve(1, 0.5), 0.25);
  EXPECT_DOUBLE_EQ(MotionCurve(2, 0.5), 0.125);
  EXPECT_DOUBLE_EQ(MotionCurve(7, 0.5), 0.25);  // a value a damaged file brings: quadratic
  EXPECT_DOUBLE_EQ(MotionCurve(-1, 0.5), 0.25);
  EXPECT_DOUBLE_EQ(PastDeadZone(0.15, 0.15), 0);  // on the edge still rests
  EXPECT_GT(PastDeadZone(0.1501, 0.15), 0);
  EXPECT_DOUBLE_EQ(PastDeadZone(0.575, 0.15), 0.5);
  EXPECT_DOUBLE_EQ(PastDeadZone(1.4142, 0.15), 1);  // a corner of a square stick is full tilt, no more
  EXPECT_DOUBLE_EQ(PastDeadZone(0.5, 0), 0.5);
}

TEST(StickMotion, CursorMovesAlongTheDeflectionAndCarriesWhatIsNotWhole) {
  const MotionCase cases[] = {
      {"full right, 16 ms at 800 px/s", {1, 0}, Cursor(150, 1, 800), 16, {0, 0}, {12, 0}, {0.8, 0}},
      {"the next pass takes the carry", {1, 0}, Cursor(150, 1, 800), 16, {0.8, 0}, {13, 0}, {0.6, 0}},
      {"full left", {-1, 0}, Cursor(150, 1, 800), 16, {0, 0}, {-12, 0}, {-0.8, 0}},
      {"up is negative", {0, -1}, Cursor(150, 0, 1000), 10, {0, 0}, {0, -10}, {0, 0}},
      {"down, inverted, goes up", {0, 1}, Cursor(150, 0, 1000, 1), 10, {0, 0}, {0, -10}, {0, 0}},
      {"up, inverted, goes down", {0, -1}, Cursor(150, 0, 1000, 1), 10, {0, 0}, {0, 10}, {0, 0}},
      {"a diagonal keeps its direction", {0.6, 0.8}, Cursor(0, 0, 1000), 100, {0, 0}, {60, 80}, {0, 0}},
      {"a corner is full tilt along it", {1, 1}, Cursor(0, 0, 1000), 100, {0, 0}, {70, 70}, {0.710678, 0.710678}},
      {"half past the dead zone, quadratic", {0.575, 0}, Cursor(150, 1, 1000), 100, {0, 0}, {25, 0}, {0, 0}},
      {"half past the dead zone, cubic", {0, 0.575}, Cursor(150, 2, 1000), 100, {0, 0}, {0, 12}, {0, 0.5}},
      {"a carry of the other sign is paid back first", {1, 0}, Cursor(0, 0, 100), 10, {-0.5, 0}, {0, 0}, {0.5, 0}},
      {"inside the dead zone nothing moves and the carry goes", {0.1, -0.1}, Cursor(150, 1, 800), 16, {0.9, -0.9},
       {0, 0}, {0, 0}},
      {"no time, no move", {1, 0}, Cursor(150, 1, 800), 0, {0.25, 0}, {0, 0}, {0.25, 0}},
  };
  ExpectMotion(&CursorMotion, cases);
}

TEST(StickMotion, ATinyPushAddsUpToAPixelAndNothingIsLostOverManyPasses) {
  // 0.2 with a dead zone of 0.15, linear, 100 px/s: 5.88 px/s, 0.094 px a 16 ms pass.
  MotionSettings s = Cursor(150, 0, 100);
  MotionCarry carry = {0, 0};
  int firstPixelPass = 0, total = 0;
  for (int pass = 1; pass <= 1000; ++pass) {
    total += CursorMotion({0.2, 0}, s, 16, &carry).x;
    if (total && !firstPixelPass) firstPixelPass = pass;
  }
  EXPECT_EQ(firstPixelPass, 11);
  double exact = 100 * (0.05 / 0.85) * 16.0;  // 1000 passes of 16 ms
  EXPECT_EQ(total, static_cast<int>(exact));
  EXPECT_NEAR(total + carry.x, exact, 1e-6);
}

TEST(StickMotion, WheelNotchesComeWholeFromTheCarryOnEachWheel) {
  const MotionCase cases[] = {
      {"pushed up scrolls up", {0, -1}, Wheel(150, 1, 10), 100, {0, 0}, {0, 1}, {0, 0}},
      {"pushed down scrolls down", {0, 1}, Wheel(150, 1, 10), 100, {0, 0}, {0, -1}, {0, 0}},
      {"pushed up, inverted, scrolls down", {0, -1}, Wheel(150, 1, 10, 1), 100, {0, 0}, {0, -1}, {0, 0}},
      {"right tilts right", {1, 0}, Wheel(150, 1, 10), 100, {0, 0}, {1, 0}, {0, 0}},
      {"left tilts left", {-1, 0}, Wheel(150, 1, 10), 100, {0, 0}, {-1, 0}, {0, 0}},
      {"half a notch waits", {0, -1}, Wheel(150, 1, 10), 50, {0, 0}, {0, 0}, {0, 0.5}},
      {"and goes with the next half", {0, -1}, Wheel(150, 1, 10), 50, {0, 0.5}, {0, 1}, {0, 0}},
      {"both wheels at once", {1, -1}, Wheel(0, 0, 60), 50, {0, 0}, {3, 3}, {0, 0}},
      {"each axis has its own dead zone", {0.1, -1}, Wheel(150, 1, 20), 100, {0.7, 0}, {0, 2}, {0, 0}},
  };
  ExpectMotion(&WheelMotion, cases);
}

TEST(StickMotion, OutsideTheDeadZoneIsTheLengthForTheCursorAndEitherAxisForTheWheel) {
  MotionSettings s = Cursor(150, 1, 800);
  EXPECT_FALSE(CursorOutsideDeadZone({0.1, 0.1}, s));  // 0.141: inside
  EXPECT_TRUE(CursorOutsideDeadZone({0.12, 0.12}, s));  // 0.170: outside, though each axis is inside
  EXPECT_FALSE(WheelOutsideDeadZone({0.12, 0.12}, s));
  EXPECT_TRUE(WheelOutsideDeadZone({0, -0.2}, s));
  EXPECT_TRUE(WheelOutsideDeadZone({0.2, 0}, s));
}

}  // namespace

namespace {

// Tenths of a pixel add up to a whole one on the tenth pass, though the sum falls a
// rounding error short of 1; and a part push on the wheel turns it the way it leans.
TEST(StickMotion, PartStepsAddUpAcrossARoundingErrorAndAPartPushKeepsItsSide) {
  MotionCarry carry = {0, 0};
  int moved = 0, passes = 0;
  while (moved == 0 && passes < 20) {
    moved = CursorMotion({1, 0}, Cursor(0, 0, 100), 1, &carry).x;  // 0.1 px a pass
    ++passes;
  }
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(moved, 1);
  MotionCarry wheel = {0, 0};
  MotionStep step = WheelMotion({0.8, -0.6}, Wheel(0, 0, 10), 1000, &wheel);
  EXPECT_EQ(step.x, 8) << "right, most of the way";
  EXPECT_EQ(step.y, 6) << "up, a little over half";
}

}  // namespace
