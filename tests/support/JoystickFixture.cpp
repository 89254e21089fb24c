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

namespace {

// The hat's angle for its bits (left, right, up, down): 0xFFFFFFFF centred.
DWORD PovFor(uint32_t hat) {
  switch (hat) {
    case 0: return 0xFFFFFFFFu;
    case 4: return 0;
    case 4 | 2: return 4500;
    case 2: return 9000;
    case 8 | 2: return 13500;
    case 8: return 18000;
    case 8 | 1: return 22500;
    case 1: return 27000;
    case 4 | 1: return 31500;
  }
  ADD_FAILURE() << "no hat position gives " << hat;
  return 0xFFFFFFFFu;
}

}  // namespace

WORD OwnKey(int i) {
  if (i < 26) return static_cast<WORD>('A' + i);
  if (i < 36) return static_cast<WORD>('0' + i - 26);
  return static_cast<WORD>(VK_F1 + i - 36);
}

void JoystickTest::Hold(uint64_t mask) {
  VjState s;
  std::memset(&s, 0, sizeof s);
  s.lX = s.lY = 32767;
  for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
  for (int bit = 0; bit < 32; ++bit)
    if (mask >> bit & 1) s.rgbButtons[(bit + 28) % 32] = 0x80;
  s.rgdwPOV[0] = PovFor(mask >> kHatFirstInput & 0xF);
  int32_t* extra = &s.lZ;
  for (int a = 0; a < EXTRA_AXIS_COUNT; ++a) {
    uint64_t bits = mask >> (kAxisFirstInput + 2 * a) & 3;
    extra[a] = bits == 1 ? 0 : bits == 2 ? 65535 : 32767;
  }
  VjSetState(pad, &s);
}

Calls JoystickTest::Pass(uint64_t mask, DWORD advance) {
  hooks.AdvanceTime(advance);
  Hold(mask);
  joystick.Sample(&table, &state);
  return Sent();
}

void JoystickTest::WholePad() {
  VjShape shape;
  VjDefaultShape(&shape);
  shape.axes = (1u << VJ_AXIS_COUNT) - 1;
  shape.povs = 1;
  for (int32_t& rest : shape.rest) rest = 32767;
  VjSetShape(pad, &shape);
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  ASSERT_EQ(joystick.AvailableInputs(), kEntryBits);
  // The first reading is where the axes rest: taken with all of them left alone.
  ASSERT_EQ(Pass(0), Calls{});
}

Calls JoystickTest::Sent() { return RecordsOf(hooks.TakeSent()); }

MappingEntry& JoystickTest::KeyEntry(int i, int vk) { return table.entries[i] = PlainEntry(ACT_KEY, vk); }
