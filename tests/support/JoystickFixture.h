// A joystick on one virtual controller, driven pass by pass with the test's clock;
// each pass gives the records SendInput was called with, call by call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "input/HCJoystick.h"
#include "support/PlatformHooks.h"
#include "vjoy/VirtualControllers.h"

typedef std::vector<std::vector<INPUT>> Calls;

const DWORD kStartTime = 1000;
const WORD kKeyA = 0x41;  // 'A', scan code 0x1E, not extended
const WORD kScanA = 0x1E;
// Entry i's key in tests that give every entry its own: letters, digits, then F1 to F8
// (none of them an extended key).
WORD OwnKey(int i);
// Input mask bits of buttons 0 and 1 (entries 4 and 5).
const uint32_t kButton0 = 1u << 4;
const uint32_t kButton1 = 1u << 5;
// DIERR_INPUTLOST, as a script result.
const int32_t kInputLost = static_cast<int32_t>(0x8007001Eu);

// One call of one record.
inline Calls One(const INPUT& record) { return {{record}}; }
inline INPUT KeyDown(WORD vk, WORD scan, DWORD flags = 0) { return KeyRecord(vk, scan, flags); }
inline INPUT KeyUp(WORD vk, WORD scan, DWORD flags = 0) { return KeyRecord(vk, scan, flags | KEYEVENTF_KEYUP); }

class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest();
  // A fresh model with one controller (range 0 to 65535, stick centred), the joystick
  // open on it with its thresholds, the clock at kStartTime, every entry without action.
  void SetUp() override;
  // Whatever the test did, nothing was sent while the engine lock was held.
  void TearDown() override;

  // The controller's state reads as `mask`: bits 0 to 3 through buttons 28 to 31 (the
  // stick stays centred), bit 4 + n through button n; on a whole pad, bits 32 to 35
  // through the hat and 36 to 43 through the extra axes (at either end, else at rest).
  void Hold(uint64_t mask);
  // Moves the clock on, holds `mask` and samples once.
  Calls Pass(uint64_t mask, DWORD advance = 0);
  // The controller becomes a whole pad (a hat, and Z, Rx, Ry, Rz centred at rest,
  // every axis 0 to 65535) and the joystick opens it again.
  void WholePad();
  // What was sent since the last pass, for writers called between passes.
  Calls Sent();
  // Entry `i` as a keyboard entry for `vk`, mode 0, no rapid fire.
  MappingEntry& KeyEntry(int i, int vk);

  PlatformHooks hooks;
  MappingTable table;
  HCJoystick joystick;
  DIJOYSTATE state;
  int pad = -1;
};
