// A stick as a mouse: each pass, the pairs in cursor or wheel mode move by how far they
// are pushed, over the time since the last pass as this thread's counter measures it.
#include <windows.h>

#include "input/HCJoystick.h"

namespace {

// Each pair's axes, across then down: the main stick's X and Y, then Z/Rz and Rx/Ry.
struct PairAxes {
  int across;  // ExtraAxis, or -1 for X
  int down;    // ExtraAxis, or -1 for Y
};
const PairAxes kPairAxes[kStickCount] = {{-1, -1}, {AXIS_Z, AXIS_RZ}, {AXIS_RX, AXIS_RY}};

LONG DIJOYSTATE::*const kAxisFields[EXTRA_AXIS_COUNT] = {&DIJOYSTATE::lZ, &DIJOYSTATE::lRx, &DIJOYSTATE::lRy,
                                                         &DIJOYSTATE::lRz};

}  // namespace

int HCJoystick::PairDeflection(int pair, const DIJOYSTATE& state, StickDeflection* d) const {
  d->x = d->y = 0;
  const PairAxes& axes = kPairAxes[pair];
  if (axes.across < 0) {
    d->x = AxisDeflection(state.lX, connection.axisMin, connection.axisMax);
    d->y = AxisDeflection(state.lY, connection.axisMin, connection.axisMax);
    return 1;
  }
  const AxisShape& across = connection.axes[axes.across];
  const AxisShape& down = connection.axes[axes.down];
  if (!across.present || !down.present) return 0;
  d->x = AxisDeflection(state.*kAxisFields[axes.across], across.min, across.max);
  d->y = AxisDeflection(state.*kAxisFields[axes.down], down.min, down.max);
  return 1;
}

int HCJoystick::LatestDeflection(int pair, StickDeflection* d) {
  HCLockGuard guard(lock);
  d->x = d->y = 0;
  if (pair < 0 || pair >= kStickCount || !latestValid || !connection.device) return 0;
  return PairDeflection(pair, latestState, d);
}

void HCJoystick::StopStickMotion() {
  stickMoving = 0;
  lastPassCounter = 0;
  for (int p = 0; p < kStickCount; ++p) stickCarry[p].x = stickCarry[p].y = 0;
}

void HCJoystick::MoveByStick(const MappingTable& table, const DIJOYSTATE& state) {
  // No pair is a cursor or a wheel: nothing to time, and what moved before starts afresh.
  if (!motionPairs) {
    if (lastPassCounter) StopStickMotion();
    return;
  }
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  double sinceLast = 0;
  if (lastPassCounter) sinceLast = static_cast<double>(counter.QuadPart - lastPassCounter) * 1000 / counterFrequency;
  if (sinceLast > kStickGapLimitMs) sinceLast = kStickGapLimitMs;
  if (sinceLast < 0) sinceLast = 0;
  lastPassCounter = counter.QuadPart ? counter.QuadPart : 1;

  MotionStep cursor = {0, 0}, wheel = {0, 0};
  uint32_t moving = 0;
  for (int p = 0; p < kStickCount; ++p) {
    const StickSettings& stick = table.sticks[p];
    if (stick.mode != stickModes[p]) {  // a mode change starts the pair afresh
      stickModes[p] = stick.mode;
      stickCarry[p].x = stickCarry[p].y = 0;
      stickMoving &= ~(1u << p);
    }
    if (!(motionPairs >> p & 1)) continue;
    StickDeflection d;
    if (!PairDeflection(p, state, &d)) continue;
    bool isCursor = stick.mode == STICK_CURSOR;
    MotionSettings s = isCursor ? MakeMotionSettings(stick.deadZone, stick.curve, stick.cursorSpeed, kCursorSpeedMin,
                                                     kCursorSpeedMax, stick.invertY)
                                : MakeMotionSettings(stick.deadZone, stick.curve, stick.wheelSpeed, kWheelSpeedMin,
                                                     kWheelSpeedMax, stick.invertY);
    // Time counts from the last pass only when the pair was already moving then: a push
    // that has just begun has moved for no time yet.
    double elapsed = stickMoving >> p & 1 ? sinceLast : 0;
    if (isCursor ? CursorOutsideDeadZone(d, s) : WheelOutsideDeadZone(d, s)) moving |= 1u << p;
    MotionStep step = isCursor ? CursorMotion(d, s, elapsed, &stickCarry[p]) : WheelMotion(d, s, elapsed, &stickCarry[p]);
    MotionStep& sum = isCursor ? cursor : wheel;
    sum.x += step.x;
    sum.y += step.y;
  }
  stickMoving = moving;
  if (cursor.x || cursor.y) sender.SendMouse(MOUSEEVENTF_MOVE, cursor.x, cursor.y, 0);
  if (wheel.x || wheel.y) sender.SendWheels(wheel.y * WHEEL_DELTA, wheel.x * WHEEL_DELTA);
}
