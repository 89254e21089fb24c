/*
 * Turns a test's button mask into the state of a virtual controller, has the joystick sample it
 * once and returns the input records that came out. SetUp has to open the controller before a
 * pass, because Hold writes to the pad stored there.
 */
#include "support/JoystickFixture.h"

#include <cstring>

#include "support/MappingEntries.h"

JoystickTest::JoystickTest() {
  std::memset(&table, 0, sizeof table);
  table.pollInterval = 16;
  std::memset(&state, 0, sizeof state);
}

void JoystickTest::SetUp() {
  VjReset();
  pad = VjAddDevice();
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1)
      << "no virtual controller: is zvjoy.dll registered in the prefix?";
  ASSERT_EQ(joystick.lowThreshold, 16383);
  ASSERT_EQ(joystick.highThreshold, 49151);
  hooks.SetTime(kStartTime);
}

void JoystickTest::TearDown() {
  EXPECT_EQ(hooks.CallsUnderLock(), 0u) << "input was sent while the engine lock was held";
}

void JoystickTest::Hold(uint32_t mask) {
  VjState s;
  std::memset(&s, 0, sizeof s);
  s.lX = s.lY = 32767;
  for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
  // Bits 0 to 3 land on buttons 28 to 31, and bit 4 wraps to button 0: (4 + 28) % 32 = 0.
  for (int bit = 0; bit < 32; ++bit)
    if (mask >> bit & 1) s.rgbButtons[(bit + 28) % 32] = 0x80;
  VjSetState(pad, &s);
}

Calls JoystickTest::Pass(uint32_t mask, DWORD advance) {
  hooks.AdvanceTime(advance);
  Hold(mask);
  joystick.Sample(&table, &state);
  return Sent();
}

Calls JoystickTest::Sent() { return RecordsOf(hooks.TakeSent()); }

MappingEntry& JoystickTest::KeyEntry(int i, int vk) { return table.entries[i] = PlainEntry(ACT_KEY, vk); }
