// Edge detection and timing modes: one pass of DispatchNormal over the 44 entries.
#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#include "input/HCJoystick.h"

const HCJoystick::TransitionHandler HCJoystick::kTransitionRows[TR_COUNT] = {
    &HCJoystick::OnIdle,      // TR_IDLE
    &HCJoystick::OnPressed,   // TR_PRESSED
    &HCJoystick::OnReleased,  // TR_RELEASED
    &HCJoystick::OnHeld,      // TR_HELD
};

const HCJoystick::TransitionHandler HCJoystick::kModeRows[MODE_COUNT] = {
    &HCJoystick::ModeNone,         // MODE_NONE
    &HCJoystick::ModeAutoRelease,  // MODE_AUTORELEASE
    &HCJoystick::ModeAutoRepeat,   // MODE_AUTOREPEAT
};

// passHandlers, the one table DispatchNormal reads, is made from the two above: row =
// transition, column = timing mode. The held row is the mode handlers, the choice OnHeld
// makes, made here once; every other row is its transition handler under every mode.
void HCJoystick::FillTransitionTables() {
  std::memcpy(transitionHandlers, kTransitionRows, sizeof transitionHandlers);
  std::memcpy(modeHandlers, kModeRows, sizeof modeHandlers);
  for (int t = 0; t < TR_COUNT; ++t)
    for (int m = 0; m < MODE_COUNT; ++m) passHandlers[t][m] = t == TR_HELD ? modeHandlers[m] : transitionHandlers[t];
}

namespace {

// Types whose output stays down between a press and a release.
const uint32_t kHoldingTypes = 1u << ACT_KEY | 1u << ACT_MOUSE_LEFT | 1u << ACT_MOUSE_RIGHT |
                               1u << ACT_MOUSE_MIDDLE | 1u << ACT_SPEED_UP | 1u << ACT_SPEED_DOWN;

// By event: whether the output must be down for it to go out, and whether it is down after.
const uint32_t kDownBefore[EV_COUNT] = {0, 0, 1, 1};  // -, EV_PRESS, EV_RELEASE, EV_REPEAT
const uint32_t kDownAfter[EV_COUNT] = {0, 1, 0, 1};

}  // namespace

void HCJoystick::DispatchNormal(MappingTable* table, uint64_t mask) {
  // One reading for the whole pass: every entry is timed against the same moment.
  passTime = timeGetTime();
  heldTable = table;  // whatever this pass presses belongs to these entries
  // Only inputs down on this pass or the last have a transition other than idle, which
  // does nothing; those down since the engine let go of them are skipped. Lowest first.
  uint64_t live = (prevMask | mask) & ~ignoreMask & kEntryBits;
  for (; live; live &= live - 1) {
    int i = __builtin_ctzll(live);
    MappingEntry* entry = &table->entries[i];
    uint32_t type = static_cast<uint32_t>(entry->type);
    // Values a damaged file may bring select no handler: such an entry is left alone.
    if (type == ACT_NONE || type >= ACT_COUNT || static_cast<uint32_t>(entry->mode) >= MODE_COUNT) continue;
    int event = static_cast<int>((prevMask >> i & 1) << 1 | (mask >> i & 1));
    if ((this->*passHandlers[event][entry->mode])(entry, &event)) Act(i, entry, event);
  }
}

void HCJoystick::Act(int index, MappingEntry* entry, int event) {
  if (kHoldingTypes >> entry->type & 1) {
    if ((heldMask >> index & 1) != kDownBefore[event]) return;
    heldMask = (heldMask & ~(uint64_t{1} << index)) | uint64_t{kDownAfter[event]} << index;
  }
  (this->*actionHandlers[entry->type])(entry, event);
}

// The controller edits entries while the configuration dialog is open: every input
// released since the last pass asks the dialog for its editor, lowest first. No
// output, no entry read or touched.
void HCJoystick::DispatchConfiguring(MappingTable* table, uint64_t mask) {
  HIEditSink* dialog = configDialog;
  if (!dialog) return;
  uint64_t released = prevMask & ~mask & kEntryBits;
  for (int i = 0; released; ++i, released >>= 1)
    if (released & 1) dialog->RequestEdit(i);
}

// A pass reaches no input that is up on both passes; the row stays for the table's shape.
int HCJoystick::OnIdle(MappingEntry* entry, int* event) { return 0; }

int HCJoystick::OnPressed(MappingEntry* entry, int* event) {
  entry->pressStamp = entry->fireStamp = passTime;
  entry->releaseStamp = 0;
  return 1;
}

// Nothing to release when the timing mode already did it.
int HCJoystick::OnReleased(MappingEntry* entry, int* event) {
  bool released = entry->releaseStamp != 0;
  entry->pressStamp = entry->releaseStamp = entry->fireStamp = 0;
  return !released;
}

// The held row of transitionHandlers; dispatch gets its choice from passHandlers' held row.
int HCJoystick::OnHeld(MappingEntry* entry, int* event) { return (this->*modeHandlers[entry->mode])(entry, event); }

// Rapid fire; a held input whose press was never seen gets none.
int HCJoystick::ModeNone(MappingEntry* entry, int* event) {
  if (!entry->rapidFire || !entry->fireStamp) return 0;
  if (passTime - entry->fireStamp < static_cast<uint32_t>(entry->rapidInterval)) return 0;
  entry->fireStamp = passTime;
  return 1;
}

int HCJoystick::ModeAutoRelease(MappingEntry* entry, int* event) {
  if (entry->releaseStamp) return 0;  // released already; nothing until the input is let go
  if (!entry->pressStamp || passTime - entry->pressStamp < static_cast<uint32_t>(entry->pressTime))
    return ModeNone(entry, event);
  *event = EV_RELEASE;
  entry->releaseStamp = passTime;
  return 1;
}

int HCJoystick::ModeAutoRepeat(MappingEntry* entry, int* event) {
  if (!entry->releaseStamp) return ModeAutoRelease(entry, event);
  if (passTime - entry->releaseStamp < static_cast<uint32_t>(entry->releaseTime)) return 0;
  *event = EV_PRESS;
  entry->pressStamp = entry->fireStamp = passTime;
  entry->releaseStamp = 0;
  return 1;
}
