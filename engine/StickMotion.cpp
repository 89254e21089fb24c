#include "engine/StickMotion.h"

#include <cmath>

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Adds `amount` to the carry and takes out what is whole, toward zero, so the sign of a
// part step is kept for the next pass. A total a rounding error short of whole counts as
// whole (0.425 / 0.85 is a hair under a half), and the carry keeps the difference.
int32_t TakeWhole(double amount, double* carry) {
  const double kRounding = 1e-9;
  double total = *carry + amount;
  double whole = std::trunc(total + (total < 0 ? -kRounding : kRounding));
  *carry = total - whole;
  return static_cast<int32_t>(whole);
}

// One wheel axis: `a` in -1..1, positive in the direction the wheel counts up.
int32_t WheelAxis(double a, const MotionSettings& s, double seconds, double* carry) {
  double m = PastDeadZone(std::fabs(a), s.deadZone);
  if (m <= 0) {
    *carry = 0;
    return 0;
  }
  double notches = s.speed * MotionCurve(s.curve, m) * seconds;
  return TakeWhole(a < 0 ? -notches : notches, carry);
}

}  // namespace

MotionSettings MakeMotionSettings(int32_t deadZonePerMille, int32_t curve, int32_t speed, int32_t speedMin,
                                  int32_t speedMax, int32_t invert) {
  MotionSettings s;
  s.deadZone = Clamp(deadZonePerMille, 0, kDeadZoneMaxPerMille) / 1000.0;
  s.curve = curve;
  s.speed = Clamp(speed, speedMin, speedMax);
  s.invertY = invert != 0;
  return s;
}

double AxisDeflection(int32_t value, int32_t min, int32_t max) {
  double half = (static_cast<double>(max) - min) / 2;
  if (half <= 0) return 0;
  double d = (value - (static_cast<double>(min) + max) / 2) / half;
  return d < -1 ? -1 : d > 1 ? 1 : d;
}

double MotionCurve(int32_t curve, double m) {
  if (curve == 0) return m;
  if (curve == 2) return m * m * m;
  return m * m;
}

double PastDeadZone(double length, double deadZone) {
  if (length <= deadZone) return 0;
  double m = (length - deadZone) / (1 - deadZone);
  return m > 1 ? 1 : m;
}

MotionStep CursorMotion(StickDeflection d, const MotionSettings& s, double elapsedMs, MotionCarry* carry) {
  MotionStep step = {0, 0};
  if (s.invertY) d.y = -d.y;
  double r = std::sqrt(d.x * d.x + d.y * d.y);
  double m = PastDeadZone(r, s.deadZone);
  if (m <= 0) {
    carry->x = carry->y = 0;
    return step;
  }
  double pixels = s.speed * MotionCurve(s.curve, m) * (elapsedMs / 1000.0);
  step.x = TakeWhole(d.x / r * pixels, &carry->x);
  step.y = TakeWhole(d.y / r * pixels, &carry->y);
  return step;
}

MotionStep WheelMotion(StickDeflection d, const MotionSettings& s, double elapsedMs, MotionCarry* carry) {
  double seconds = elapsedMs / 1000.0;
  MotionStep step;
  step.x = WheelAxis(d.x, s, seconds, &carry->x);
  step.y = WheelAxis(s.invertY ? d.y : -d.y, s, seconds, &carry->y);
  return step;
}

bool CursorOutsideDeadZone(StickDeflection d, const MotionSettings& s) {
  return PastDeadZone(std::sqrt(d.x * d.x + d.y * d.y), s.deadZone) > 0;
}

bool WheelOutsideDeadZone(StickDeflection d, const MotionSettings& s) {
  return PastDeadZone(std::fabs(d.x), s.deadZone) > 0 || PastDeadZone(std::fabs(d.y), s.deadZone) > 0;
}
