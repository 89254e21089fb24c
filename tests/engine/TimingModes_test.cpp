// One input held and let go, pass by pass, through the three timing modes with and
// without rapid fire: the events each pass gives, as exact records for a key, the left
// mouse button and a cursor move.
#include <gtest/gtest.h>

#include <string>

#include "support/JoystickFixture.h"

namespace {

struct Step {
  DWORD advance;   // clock moved on before the pass
  bool down;       // the input during the pass
  const char* out; // "" nothing, "P" press, "R" release, "T" repeat (release and press again)
};

struct SequenceCase {
  const char* name;
  int mode;
  int rapidFire;
  int rapidInterval;
  int pressTime;
  int releaseTime;
  DWORD start;  // clock at the first pass
  std::vector<Step> steps;
};

const std::vector<SequenceCase> kSequences = {
    {"mode 0: one press, one release", MODE_NONE, 0, 0, 1000, 1000, kStartTime,
     {{0, true, "P"}, {100, true, ""}, {5000, true, ""}, {16, false, "R"}, {16, false, ""}}},
    {"mode 0, rapid fire every 100 ms", MODE_NONE, 1, 100, 1000, 1000, kStartTime,
     {{0, true, "P"}, {50, true, ""}, {50, true, "T"}, {99, true, ""}, {1, true, "T"}, {150, true, "T"},
      {16, false, "R"}}},
    {"mode 0, rapid fire with interval 0 repeats on every held pass", MODE_NONE, 1, 0, 1000, 1000, kStartTime,
     {{0, true, "P"}, {0, true, "T"}, {16, true, "T"}, {16, false, "R"}}},
    {"mode 1: automatic release once the press time is up", MODE_AUTORELEASE, 0, 0, 300, 1000, kStartTime,
     {{0, true, "P"}, {200, true, ""}, {99, true, ""}, {1, true, "R"}, {500, true, ""}, {16, false, ""}}},
    {"mode 1, let go before the press time", MODE_AUTORELEASE, 0, 0, 300, 1000, kStartTime,
     {{0, true, "P"}, {100, true, ""}, {16, false, "R"}, {500, false, ""}}},
    {"mode 1 with press time 0", MODE_AUTORELEASE, 0, 0, 0, 1000, kStartTime,
     {{0, true, "P"}, {16, true, "R"}, {16, true, ""}, {16, false, ""}}},
    {"mode 1, rapid fire during the press phase only", MODE_AUTORELEASE, 1, 100, 350, 1000, kStartTime,
     {{0, true, "P"}, {100, true, "T"}, {100, true, "T"}, {100, true, "T"}, {50, true, "R"}, {100, true, ""},
      {100, true, ""}, {16, false, ""}}},
    {"mode 2: release and press again", MODE_AUTOREPEAT, 0, 0, 200, 300, kStartTime,
     {{0, true, "P"}, {200, true, "R"}, {200, true, ""}, {100, true, "P"}, {199, true, ""}, {1, true, "R"},
      {300, true, "P"}, {16, false, "R"}}},
    {"mode 2, let go in the release phase", MODE_AUTOREPEAT, 0, 0, 200, 300, kStartTime,
     {{0, true, "P"}, {200, true, "R"}, {100, true, ""}, {16, false, ""}, {400, false, ""}}},
    {"mode 2 with both times 0 alternates on every held pass", MODE_AUTOREPEAT, 0, 0, 0, 0, kStartTime,
     {{0, true, "P"}, {16, true, "R"}, {16, true, "P"}, {16, true, "R"}, {16, true, "P"}, {16, false, "R"}}},
    {"mode 2 with rapid fire in each press phase", MODE_AUTOREPEAT, 1, 50, 120, 100, kStartTime,
     {{0, true, "P"}, {50, true, "T"}, {50, true, "T"}, {20, true, "R"}, {50, true, ""}, {50, true, "P"},
      {50, true, "T"}, {16, false, "R"}}},
    {"rapid fire across the wrap of the clock", MODE_NONE, 1, 150, 1000, 1000, 0xFFFFFF9Cu,
     {{0, true, "P"}, {101, true, ""}, {49, true, "T"}, {16, false, "R"}}},
    {"automatic release across the wrap of the clock", MODE_AUTORELEASE, 0, 0, 300, 1000, 0xFFFFFF00u,
     {{0, true, "P"}, {299, true, ""}, {1, true, "R"}, {16, false, ""}}},
};

// What each event of an output sends: a key and a mouse button hold their output
// down between press and release; a cursor move holds nothing and goes out once per
// press or repeat; a wheel turns a notch per press or repeat and sends its empty
// release record once per release, automatic or not, and nothing after it.
struct Output {
  const char* name;
  int type;
  Calls press, release, repeat;
};

class TimingModes : public JoystickTest {
 protected:
  Calls Expected(const Output& output, const std::string& out) {
    if (out == "P") return output.press;
    if (out == "R") return output.release;
    if (out == "T") return output.repeat;
    return {};
  }
};

TEST_F(TimingModes, SequencesOfEveryModeForKeysButtonsAndMoves) {
  const INPUT keyDown = KeyDown(kKeyA, kScanA), keyUp = KeyUp(kKeyA, kScanA);
  const INPUT leftDown = MouseRecord(MOUSEEVENTF_LEFTDOWN), leftUp = MouseRecord(MOUSEEVENTF_LEFTUP);
  const INPUT move = MouseRecord(MOUSEEVENTF_MOVE, 10, 0, 0);
  const INPUT notch = MouseRecord(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA), wheelUp = MouseRecord(0, 0, 0, WHEEL_DELTA);
  const Output outputs[] = {
      {"key", ACT_KEY, One(keyDown), One(keyUp), {{keyUp, keyDown}}},
      {"left button", ACT_MOUSE_LEFT, One(leftDown), One(leftUp), {{leftUp, leftDown}}},
      {"cursor right", ACT_CURSOR_RIGHT, One(move), {}, One(move)},
      {"wheel up", ACT_WHEEL_UP, One(notch), One(wheelUp), One(notch)},
  };
  for (const Output& output : outputs) {
    for (const SequenceCase& c : kSequences) {
      SCOPED_TRACE(std::string(output.name) + ": " + c.name);
      MappingEntry& entry = KeyEntry(4, kKeyA);
      entry.type = output.type;
      entry.moveAmount = 10;
      entry.mode = c.mode;
      entry.rapidFire = c.rapidFire;
      entry.rapidInterval = c.rapidInterval;
      entry.pressTime = c.pressTime;
      entry.releaseTime = c.releaseTime;
      hooks.SetTime(c.start);
      for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(Pass(step.down ? kButton0 : 0, step.advance), Expected(output, step.out));
      }
      EXPECT_EQ(joystick.heldMask, 0u);
    }
  }
}

// Stamps mark the phases: pressed, automatically released, and cleared by the release.
TEST_F(TimingModes, StampsFollowThePhases) {
  MappingEntry& entry = KeyEntry(4, kKeyA);
  entry.mode = MODE_AUTOREPEAT;
  entry.pressTime = 100;
  entry.releaseTime = 100;
  Pass(kButton0);
  EXPECT_EQ(entry.pressStamp, kStartTime);
  EXPECT_EQ(entry.fireStamp, kStartTime);
  EXPECT_EQ(entry.releaseStamp, 0u);
  Pass(kButton0, 100);
  EXPECT_EQ(entry.pressStamp, kStartTime);
  EXPECT_EQ(entry.releaseStamp, kStartTime + 100);
  Pass(kButton0, 150);
  EXPECT_EQ(entry.pressStamp, kStartTime + 250);
  EXPECT_EQ(entry.fireStamp, kStartTime + 250);
  EXPECT_EQ(entry.releaseStamp, 0u);
  Pass(0, 10);
  EXPECT_EQ(entry.pressStamp, 0u);
  EXPECT_EQ(entry.releaseStamp, 0u);
  EXPECT_EQ(entry.fireStamp, 0u);
}

}  // namespace
