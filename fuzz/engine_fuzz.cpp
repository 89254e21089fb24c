// An arbitrary table (the settings file's part; the other entries repeat its entries),
// then a sequence of controller states of a whole pad, clock steps, failed reads and
// writers' operations. Whatever the table holds, the output stays balanced: an
// output is released only after the engine pressed it, never pressed more often than
// entries can hold it, and nothing is down after the release operation.
#include <standin/control.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "input/HCJoystick.h"
#include "vjoy/VirtualControllers.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const int kLeftButton = 0x10000, kRightButton = 0x10001, kMiddleButton = 0x10002;

// Which output a record presses (+1) or releases (-1); 0 for moves and wheel notches.
int Step(const INPUT& record, int* id) {
  if (record.type == INPUT_KEYBOARD) {
    *id = record.ki.wVk;
    return record.ki.dwFlags & KEYEVENTF_KEYUP ? -1 : 1;
  }
  struct Row {
    DWORD flag;
    int id, step;
  };
  const Row rows[] = {
      {MOUSEEVENTF_LEFTDOWN, kLeftButton, 1},     {MOUSEEVENTF_LEFTUP, kLeftButton, -1},
      {MOUSEEVENTF_RIGHTDOWN, kRightButton, 1},   {MOUSEEVENTF_RIGHTUP, kRightButton, -1},
      {MOUSEEVENTF_MIDDLEDOWN, kMiddleButton, 1}, {MOUSEEVENTF_MIDDLEUP, kMiddleButton, -1},
  };
  for (const Row& row : rows)
    if (record.mi.dwFlags == row.flag) {
      *id = row.id;
      return row.step;
    }
  return 0;
}

// How many entries of the table could hold this output down at once.
int Holders(const MappingTable& table, int id) {
  int n = 0;
  for (const MappingEntry& e : table.entries) {
    if (static_cast<uint32_t>(e.mode) >= MODE_COUNT) continue;
    if (e.type == ACT_KEY && (e.keyCode & 0xFF) == id) ++n;
    if (e.type == ACT_MOUSE_LEFT && id == kLeftButton) ++n;
    if (e.type == ACT_MOUSE_RIGHT && id == kRightButton) ++n;
    if (e.type == ACT_MOUSE_MIDDLE && id == kMiddleButton) ++n;
  }
  return n;
}

struct Balance {
  std::map<int, int> down;
  void Take(const MappingTable& table) {
    for (const standin::SentInput& call : standin::TakeSentInput()) {
      Check(call.size == static_cast<int>(sizeof(INPUT)) && !call.records.empty() && call.records.size() <= 2);
      for (const INPUT& record : call.records) {
        int id = 0;
        int step = Step(record, &id);
        if (!step) continue;
        int& n = down[id];
        n += step;
        Check(n >= 0);                    // released without a press
        Check(n <= Holders(table, id));  // pressed again while down
      }
    }
  }
  bool NothingDown() const {
    for (const auto& entry : down)
      if (entry.second) return false;
    return true;
  }
};

// Bits 0 to 19: inputs 0 to 19; bits 20 to 23: nothing (0), a sector of the hat (1 to
// 8), or one extra axis at the end that sets input 36 + (v - 9) (9 to 15).
VjState StateOf(uint32_t bits) {
  VjState s;
  std::memset(&s, 0, sizeof s);
  s.lX = s.lY = s.lZ = s.lRx = s.lRy = s.lRz = 32767;
  for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
  for (int bit = 0; bit < 20; ++bit)
    if (bits >> bit & 1) s.rgbButtons[(bit + 28) % 32] = 0x80;
  uint32_t extra = bits >> 20 & 0xF;
  if (extra >= 1 && extra <= 8) s.rgdwPOV[0] = (extra - 1) * 4500;
  if (extra >= 9) (&s.lZ)[(extra - 9) / 2] = (extra - 9) % 2 ? 65535 : 0;
  return s;
}

VjShape WholePad() {
  VjShape shape;
  VjDefaultShape(&shape);
  shape.axes = (1u << VJ_AXIS_COUNT) - 1;
  shape.povs = 1;
  for (int32_t& rest : shape.rest) rest = 32767;
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MappingTable table;
  if (size < kSettingsTableSize) return 0;
  std::memset(&table, 0, sizeof table);
  std::memcpy(&table, data, kSettingsTableSize);
  for (int i = kFileInputCount; i < kInputCount; ++i) table.entries[i] = table.entries[i % kFileInputCount];
  data += kSettingsTableSize;
  size -= kSettingsTableSize;

  standin::Input().Reset();
  standin::SetTime(1000);
  VjReset();
  int pad = VjAddDevice();
  VjShape shape = WholePad();
  VjSetShape(pad, &shape);
  HCJoystick joystick;
  Check(joystick.OpenController(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr) == 1);
  Balance balance;
  DIJOYSTATE state;

  while (size >= 4) {
    uint8_t op = data[0];
    uint32_t arg = data[1] | data[2] << 8 | static_cast<uint32_t>(data[3]) << 16;
    data += 4;
    size -= 4;
    switch (op % 8) {
      case 0: case 1: case 2: case 3: {  // a pass: its inputs, then a clock step
        VjState s = StateOf(arg);
        VjSetState(pad, &s);
        standin::AdvanceTime(op >> 3 << (op & 3) * 3);
        joystick.Sample(&table, &state);
        break;
      }
      case 4:  // a long step of the clock, up to once round it
        standin::AdvanceTime(arg << (op >> 5 << 1));
        break;
      case 5:
        joystick.ReleaseHeldOutputs();
        balance.Take(table);
        Check(balance.NothingDown() && joystick.heldMask == 0);
        break;
      case 6:  // reads fail, or answer again
        VjSetResult(pad, VJ_GET_STATE, arg & 1 ? static_cast<int32_t>(0x8007001Eu) : 0);
        break;
      default: {  // the writers of the host thread
        int which = arg % 4;
        if (which == 0) {
          MappingTable incoming = table;
          incoming.entries[arg >> 8 & 15] = table.entries[arg >> 12 & 15];
          joystick.ReplaceTable(table, incoming);
        } else if (which == 1) {
          joystick.SetDispatchConfiguring(nullptr);
        } else if (which == 2) {
          joystick.SetDispatchNormal();
        } else {
          joystick.IgnoreHeldInputs();
        }
        break;
      }
    }
    balance.Take(table);
  }
  joystick.ReleaseHeldOutputs();
  balance.Take(table);
  Check(balance.NothingDown());
  return 0;
}
