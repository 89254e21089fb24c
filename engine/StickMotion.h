// A stick as a mouse: how far a pair of axes is pushed becomes a cursor speed or a wheel
// speed, and the time since the last pass turns that speed into whole pixels or notches.
// What a pass cannot send yet (a part pixel, a part notch) is carried to the next pass,
// so a slow push still moves and the sum over many passes is exact.
#pragma once
#include <cstdint>

#include "mapping/MappingTable.h"  // the stick settings and their limits

// StickSettings::mode: what a pair of axes does.
enum StickMode { STICK_DIRECTIONS = 0, STICK_CURSOR = 1, STICK_WHEEL = 2, STICK_MODE_COUNT = 3 };

// Where a pair's axes point, each in -1..1: x across (positive right), y down (positive down).
struct StickDeflection {
  double x;
  double y;
};

// The part of a move a pass could not send, per axis.
struct MotionCarry {
  double x;
  double y;
};

// Whole pixels (cursor) or whole notches (wheel) one pass sends.
struct MotionStep {
  int32_t x;
  int32_t y;
};

// What a pair's stick settings ask, with every value already within its limits.
struct MotionSettings {
  double deadZone;  // 0..0.9 of the half range
  int32_t curve;    // 0 linear, 1 quadratic, 2 cubic
  double speed;     // pixels (cursor) or notches (wheel) per second at full tilt
  bool invertY;
};

// The stick settings' fields as the motion uses them: dead zone in per mille, speed in
// the field's own unit, limited to [speedMin, speedMax]; invert non-zero to turn y over.
MotionSettings MakeMotionSettings(int32_t deadZonePerMille, int32_t curve, int32_t speed, int32_t speedMin,
                                  int32_t speedMax, int32_t invert);

// The axis's value less its centre over half its range, in -1..1; 0 for an empty range.
double AxisDeflection(int32_t value, int32_t min, int32_t max);
// m through the curve: 0 m, 1 m^2, 2 m^3, any other value m^2.
double MotionCurve(int32_t curve, double m);
// How far past the dead zone a length of deflection is, in 0..1 (0 inside it).
double PastDeadZone(double length, double deadZone);

// Cursor: along the deflection's direction at speed x curve(m), over `elapsedMs`. Inside
// the dead zone nothing moves and the carry is dropped.
MotionStep CursorMotion(StickDeflection d, const MotionSettings& s, double elapsedMs, MotionCarry* carry);
// Wheel: each axis on its own, with its own dead zone; x the horizontal wheel (positive
// right), y the vertical wheel (positive up: pushing the stick up scrolls up).
MotionStep WheelMotion(StickDeflection d, const MotionSettings& s, double elapsedMs, MotionCarry* carry);
// Whether a pair pushed this far moves anything: the cursor by the pair's length, the
// wheel by either axis.
bool CursorOutsideDeadZone(StickDeflection d, const MotionSettings& s);
bool WheelOutsideDeadZone(StickDeflection d, const MotionSettings& s);
