// What the engine holds down is released when asked, when the table is replaced, when
// the configuration dialog takes over and when the controller stops answering; the
// inputs concerned then wait for their next press.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/JoystickFixture.h"

namespace {

const WORD kKeyB = 0x42;
const WORD kScanB = 0x30;

class HeldOutputs : public JoystickTest {
 public:
  // The writers that must not leave an output down; each gives what it sent.
  Calls ReleaseAll() {  // as Stop and the destructor do
    joystick.ReleaseHeldOutputs();
    return Sent();
  }
  Calls NewTable() {
    MappingTable same = table;
    joystick.ReplaceTable(table, same);
    return Sent();
  }
  Calls DialogTakesOver() {
    joystick.SetDispatchConfiguring(nullptr);
    Calls sent = Sent();
    joystick.SetDispatchNormal();
    return sent;
  }
  Calls ReadsFailFor500Ms() {
    VjSetResult(pad, VJ_GET_STATE, kInputLost);
    Calls sent = Pass(kButton0, 16);
    Calls last = Pass(kButton0, 500);
    sent.insert(sent.end(), last.begin(), last.end());
    VjSetResult(pad, VJ_GET_STATE, 0);
    return sent;
  }
};

TEST_F(HeldOutputs, ReleaseSendsExactlyTheUpRecordsOfWhatIsHeld) {
  MappingEntry& key = KeyEntry(4, kKeyA);
  key.rapidFire = 1;
  KeyEntry(5, 0).type = ACT_MOUSE_LEFT;
  KeyEntry(6, 0).type = ACT_WHEEL_UP;
  MappingEntry& released = KeyEntry(7, kKeyB);  // released by its mode already
  released.mode = MODE_AUTORELEASE;
  released.pressTime = 0;
  MappingEntry& speed = KeyEntry(8, 0);
  speed.type = ACT_SPEED_UP;
  speed.moveAmount = 7;
  const uint32_t kAll = 0x1Fu << 4;
  Pass(kAll);
  EXPECT_EQ(Pass(kAll, 16), (Calls{{KeyUp(kKeyA, kScanA), KeyDown(kKeyA, kScanA)}, {KeyUp(kKeyB, kScanB)}}));
  EXPECT_EQ(joystick.speedOffset, 7);

  joystick.ReleaseHeldOutputs();
  EXPECT_EQ(Sent(), (Calls{{KeyUp(kKeyA, kScanA)}, {MouseRecord(MOUSEEVENTF_LEFTUP)}}));
  EXPECT_EQ(joystick.speedOffset, 0);
  joystick.ReleaseHeldOutputs();
  EXPECT_EQ(Sent(), Calls{});

  // No repeat while held, and no release for what was let go already.
  EXPECT_EQ(Pass(kAll, 16), Calls{});
  EXPECT_EQ(Pass(0, 16), One(MouseRecord(0, 0, 0, 120)));  // the wheel held nothing: its release as ever
  EXPECT_EQ(joystick.speedOffset, 0);
  EXPECT_EQ(Pass(kButton0 | kButton1, 16), (Calls{{KeyDown(kKeyA, kScanA)}, {MouseRecord(MOUSEEVENTF_LEFTDOWN)}}));
}

TEST_F(HeldOutputs, AButtonReleasedByItsModeIsNotHeld) {
  MappingEntry& entry = KeyEntry(4, 0);
  entry.type = ACT_MOUSE_RIGHT;
  entry.mode = MODE_AUTOREPEAT;
  entry.pressTime = 0;
  entry.releaseTime = 1000;
  EXPECT_EQ(Pass(kButton0), One(MouseRecord(MOUSEEVENTF_RIGHTDOWN)));
  EXPECT_EQ(Pass(kButton0, 16), One(MouseRecord(MOUSEEVENTF_RIGHTUP)));
  joystick.ReleaseHeldOutputs();
  EXPECT_EQ(Sent(), Calls{});
}

TEST_F(HeldOutputs, ReplacingTheTableReleasesFirstAndWaitsForTheNextPress) {
  MappingEntry& old = KeyEntry(4, kKeyA);
  old.rapidFire = 1;
  ASSERT_EQ(Pass(kButton0 | kButton1), One(KeyDown(kKeyA, kScanA)));
  MappingTable incoming;
  std::memset(&incoming, 0, sizeof incoming);
  incoming.pollInterval = 40;
  incoming.entries[4] = old;
  incoming.entries[4].keyCode = kKeyB;
  incoming.entries[4].pressStamp = incoming.entries[4].fireStamp = 0;
  incoming.entries[5] = incoming.entries[4];  // down now, held nothing before
  joystick.ReplaceTable(table, incoming);
  EXPECT_EQ(Sent(), One(KeyUp(kKeyA, kScanA)));
  EXPECT_EQ(std::memcmp(&table, &incoming, sizeof table), 0);

  EXPECT_EQ(Pass(kButton0 | kButton1, 16), Calls{});
  EXPECT_EQ(Pass(kButton0 | kButton1, 500), Calls{});
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 16), One(KeyDown(kKeyB, kScanB)));
  EXPECT_EQ(Pass(0, 16), One(KeyUp(kKeyB, kScanB)));
}

TEST_F(HeldOutputs, TheDialogTakingOverReleasesWhatIsHeld) {
  KeyEntry(4, 0).type = ACT_MOUSE_LEFT;
  ASSERT_EQ(Pass(kButton0), One(MouseRecord(MOUSEEVENTF_LEFTDOWN)));
  joystick.SetDispatchConfiguring(nullptr);
  EXPECT_EQ(Sent(), One(MouseRecord(MOUSEEVENTF_LEFTUP)));
  // Released while the dialog has dispatch: no stray up after it hands back, and the
  // next press is a press.
  EXPECT_EQ(Pass(0, 16), Calls{});
  joystick.SetDispatchNormal();
  EXPECT_EQ(Pass(kButton0, 16), One(MouseRecord(MOUSEEVENTF_LEFTDOWN)));
  EXPECT_EQ(Pass(0, 16), One(MouseRecord(MOUSEEVENTF_LEFTUP)));
}

// An input still down as the dialog hands back gives nothing until it is pressed again,
// whatever its output: a cursor move holds nothing the takeover would let go of, and
// its rapid fire must not take up again from the press before the dialog.
TEST_F(HeldOutputs, AnInputDownAsTheDialogHandsBackWaitsForItsNextPress) {
  struct Case {
    const char* name;
    int type;
    Calls press, atTakeover;
  };
  const Case cases[] = {
      {"key", ACT_KEY, One(KeyDown(kKeyA, kScanA)), One(KeyUp(kKeyA, kScanA))},
      {"cursor right", ACT_CURSOR_RIGHT, One(MouseRecord(MOUSEEVENTF_MOVE, 10, 0, 0)), Calls{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MappingEntry& entry = KeyEntry(4, kKeyA);
    entry.type = c.type;
    entry.moveAmount = 10;
    entry.rapidFire = 1;
    entry.rapidInterval = 0;  // a repeat on every held pass
    ASSERT_EQ(Pass(kButton0, 16), c.press);
    joystick.SetDispatchConfiguring(nullptr);
    EXPECT_EQ(Sent(), c.atTakeover);
    EXPECT_EQ(Pass(kButton0, 16), Calls{});
    joystick.SetDispatchNormal();
    EXPECT_EQ(Sent(), Calls{});
    EXPECT_EQ(Pass(kButton0, 16), Calls{});
    EXPECT_EQ(Pass(kButton0, 16), Calls{});
    EXPECT_EQ(Pass(0, 16), Calls{});
    EXPECT_EQ(Pass(kButton0, 16), c.press);
    Pass(0, 16);
  }
}

// A start while running: the inputs down then wait for their next press, and what the
// engine held for them is let go first.
TEST_F(HeldOutputs, IgnoringTheInputsDownReleasesTheirOutputs) {
  KeyEntry(4, kKeyA);
  KeyEntry(5, 0).type = ACT_MOUSE_LEFT;
  ASSERT_EQ(Pass(kButton0), One(KeyDown(kKeyA, kScanA)));
  joystick.IgnoreHeldInputs();
  EXPECT_EQ(Sent(), One(KeyUp(kKeyA, kScanA)));
  EXPECT_EQ(Pass(kButton0 | kButton1, 16), One(MouseRecord(MOUSEEVENTF_LEFTDOWN)));
  EXPECT_EQ(Pass(kButton1, 16), Calls{});
  EXPECT_EQ(Pass(0, 16), One(MouseRecord(MOUSEEVENTF_LEFTUP)));
}

// Every type that holds its output down is let go by every writer that must not leave
// it down; the input, still down, then gives nothing until it is pressed again.
TEST_F(HeldOutputs, EveryHoldingTypeIsLetGoByEveryWriter) {
  struct Holding {
    const char* name;
    int type;
    Calls press, release;
    int32_t offset;  // the cursor speed change while held
  };
  const Holding holdings[] = {
      {"key", ACT_KEY, One(KeyDown(kKeyA, kScanA)), One(KeyUp(kKeyA, kScanA)), 0},
      {"left button", ACT_MOUSE_LEFT, One(MouseRecord(MOUSEEVENTF_LEFTDOWN)), One(MouseRecord(MOUSEEVENTF_LEFTUP)), 0},
      {"right button", ACT_MOUSE_RIGHT, One(MouseRecord(MOUSEEVENTF_RIGHTDOWN)), One(MouseRecord(MOUSEEVENTF_RIGHTUP)),
       0},
      {"middle button", ACT_MOUSE_MIDDLE, One(MouseRecord(MOUSEEVENTF_MIDDLEDOWN)),
       One(MouseRecord(MOUSEEVENTF_MIDDLEUP)), 0},
      {"speed up", ACT_SPEED_UP, Calls{}, Calls{}, 7},
      {"speed down", ACT_SPEED_DOWN, Calls{}, Calls{}, -7},
  };
  struct Writer {
    const char* name;
    Calls (HeldOutputs::*letGo)();
  };
  const Writer writers[] = {
      {"release (Stop, the destructor)", &HeldOutputs::ReleaseAll},
      {"a new table", &HeldOutputs::NewTable},
      {"the dialog taking over", &HeldOutputs::DialogTakesOver},
      {"reads failing for 500 ms", &HeldOutputs::ReadsFailFor500Ms},
  };
  for (const Holding& h : holdings) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(h.name) + ", " + w.name);
      MappingEntry& entry = KeyEntry(4, kKeyA);
      entry.type = h.type;
      entry.moveAmount = 7;
      EXPECT_EQ(Pass(kButton0, 16), h.press);
      EXPECT_EQ(joystick.speedOffset, h.offset);
      EXPECT_EQ((this->*w.letGo)(), h.release);
      EXPECT_EQ(joystick.speedOffset, 0);
      EXPECT_EQ(Pass(kButton0, 16), Calls{});
      EXPECT_EQ(Pass(0, 16), Calls{});
      EXPECT_EQ(Pass(kButton0, 16), h.press);
      EXPECT_EQ(Pass(0, 16), h.release);
    }
  }
}

// An automatic release leaves its stamp; the next press must start the phase afresh
// even when the release of the input in between was ignored, or the key, pressed
// again, would never come up.
TEST_F(HeldOutputs, AnEntryThatReleasedItselfStartsAfreshAfterBeingIgnored) {
  MappingEntry& entry = KeyEntry(4, kKeyA);
  entry.mode = MODE_AUTORELEASE;
  entry.pressTime = 100;
  EXPECT_EQ(Pass(kButton0), One(KeyDown(kKeyA, kScanA)));
  EXPECT_EQ(Pass(kButton0, 100), One(KeyUp(kKeyA, kScanA)));
  joystick.IgnoreHeldInputs();
  EXPECT_EQ(Sent(), Calls{});
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 16), One(KeyDown(kKeyA, kScanA)));
  EXPECT_EQ(Pass(kButton0, 100), One(KeyUp(kKeyA, kScanA)));
  EXPECT_EQ(Pass(0, 16), Calls{});
}

TEST_F(HeldOutputs, ReadsFailingForHalfASecondLetGo) {
  MappingEntry& key = KeyEntry(4, kKeyA);
  key.rapidFire = 1;
  ASSERT_EQ(Pass(kButton0), One(KeyDown(kKeyA, kScanA)));
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});  // the first failed read
  for (int pass = 0; pass < 4; ++pass) EXPECT_EQ(Pass(kButton0, 100), Calls{});
  EXPECT_EQ(Pass(kButton0, 99), Calls{});
  EXPECT_EQ(Pass(kButton0, 1), One(KeyUp(kKeyA, kScanA)));
  EXPECT_EQ(Pass(kButton0, 100), Calls{});

  // The controller answers again with the button still down: nothing until it is pressed again.
  VjSetResult(pad, VJ_GET_STATE, 0);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 16), One(KeyDown(kKeyA, kScanA)));
}

TEST_F(HeldOutputs, OneGoodReadStartsTheHalfSecondAgain) {
  KeyEntry(4, kKeyA);
  ASSERT_EQ(Pass(kButton0), One(KeyDown(kKeyA, kScanA)));
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 450), Calls{});
  VjSetResult(pad, VJ_GET_STATE, 0);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 499), Calls{});
  EXPECT_EQ(Pass(kButton0, 1), One(KeyUp(kKeyA, kScanA)));
}

// A short loss that the pass's own Acquire heals changes nothing: the key stays down
// through it and goes up with its button.
TEST_F(HeldOutputs, AShortLossKeepsWhatIsHeld) {
  KeyEntry(4, kKeyA);
  ASSERT_EQ(Pass(kButton0), One(KeyDown(kKeyA, kScanA)));
  VjLoseInput(pad);
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(Pass(0, 16), One(KeyUp(kKeyA, kScanA)));
}

// Unplugged: the held key goes up after half a second. Back (its old object acquired
// again, or a new connection after a second), every input down then, held before or
// pressed meanwhile, gives nothing until released and pressed again.
class HeldOutputsBack : public HeldOutputs, public ::testing::WithParamInterface<bool> {
 protected:
  // A pass as the polling loop makes it: the read, then a reconnect if one is due.
  Calls LoopPass(uint32_t mask, DWORD advance) {
    Calls sent = Pass(mask, advance);
    EXPECT_EQ(joystick.LookIfDue(), 0);
    return sent;
  }
};

TEST_P(HeldOutputsBack, AControllerBackAfterItWasLetGoStartsAfresh) {
  const bool sameObjects = GetParam();
  KeyEntry(4, kKeyA);
  KeyEntry(5, kKeyB);
  ASSERT_EQ(LoopPass(kButton0, 0), One(KeyDown(kKeyA, kScanA)));
  VjUnplug(pad);
  EXPECT_EQ(LoopPass(kButton0, 16), Calls{});
  EXPECT_EQ(LoopPass(kButton0, 499), Calls{});
  EXPECT_EQ(LoopPass(kButton0, 1), One(KeyUp(kKeyA, kScanA)));
  VjReplug(pad, sameObjects);
  if (!sameObjects) {
    EXPECT_EQ(LoopPass(kButton0 | kButton1, 100), Calls{});  // still the dead object
    // A second after the last look, the pass's failed read makes the next one due.
    EXPECT_EQ(Pass(kButton0 | kButton1, 500), Calls{});
    EXPECT_EQ(joystick.LookIfDue(), 1);
  }
  EXPECT_EQ(LoopPass(kButton0 | kButton1, 16), Calls{});
  EXPECT_EQ(LoopPass(kButton1, 16), Calls{});
  EXPECT_EQ(LoopPass(0, 16), Calls{});
  EXPECT_EQ(LoopPass(kButton1, 16), One(KeyDown(kKeyB, kScanB)));
  EXPECT_EQ(LoopPass(0, 16), One(KeyUp(kKeyB, kScanB)));
}

INSTANTIATE_TEST_SUITE_P(Back, HeldOutputsBack, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "HealedByAcquire" : "Reconnected";
});

// The recorder sees a critical section held by the caller of SendInput or
// SetCursorPos on either lane; the engine's checks below rely on it.
TEST(SendsUnderTheLock, TheRecorderTellsWhetherTheCallerHoldsALock) {
  PlatformHooks hooks;
  HCInputSender sender;
  HCLock lock;
  sender.SendKey(0, kKeyA);
  {
    HCLockGuard guard(lock);
    sender.SendKey(KEYEVENTF_KEYUP, kKeyA);
    SetCursorPos(1, 2);
  }
  EXPECT_EQ(hooks.CallsUnderLock(), 2u);
  std::vector<SentInput> sent = hooks.TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].locksHeld, 0);
  EXPECT_EQ(sent[1].locksHeld, 1);
}

// Under a guard the sender notes what its room holds, each noted step answering as it
// would once sent, and refuses the rest without touching what is noted; letting go
// sends the noted steps in order.
TEST(SendsUnderTheLock, AFullSenderRefusesMoreAndSendsWhatItNoted) {
  PlatformHooks hooks;
  HCInputSender sender;
  HCLock lock;
  const int room = HCInputSender::kMaxSteps;
  std::vector<POINT> jumps;
  {
    HCOutputGuard guard(lock, &sender);
    for (int i = 0; i < room; ++i) {
      if (i % 2) {
        EXPECT_EQ(sender.JumpTo(i, -i), 1);
        jumps.push_back(POINT{i, -i});
      } else {
        EXPECT_EQ(sender.SendKeyRepeat(kKeyA), 2u);
      }
    }
    EXPECT_EQ(sender.Room(), 0);
    EXPECT_EQ(sender.SendKey(0, 'Z'), 0u);
    EXPECT_EQ(sender.JumpTo(-1, -1), 0);
    EXPECT_EQ(sender.JumpToScreenCentre(), 0);
    EXPECT_EQ(hooks.TakeSent().size(), 0u);
  }
  EXPECT_EQ(RecordsOf(hooks.TakeSent()), Calls(room / 2, {KeyUp(kKeyA, kScanA), KeyDown(kKeyA, kScanA)}));
  EXPECT_EQ(hooks.TakeCursorMoves(), jumps);
  EXPECT_EQ(sender.Room(), room);
}

// Every writer decides under the engine lock and sends the releases after it let go,
// so a host thread waiting for the lock never holds up an injection.
TEST_F(HeldOutputs, EveryWriterSendsItsReleasesAfterLettingGoOfTheLock) {
  KeyEntry(4, kKeyA);
  KeyEntry(5, 0).type = ACT_MOUSE_LEFT;
  const MappingTable same = table;
  struct Writer {
    const char* name;
    std::function<void()> run;
  };
  const Writer writers[] = {
      {"ReleaseHeldOutputs", [&] { joystick.ReleaseHeldOutputs(); }},
      {"IgnoreHeldInputs", [&] { joystick.IgnoreHeldInputs(); }},
      {"ReplaceTable", [&] { joystick.ReplaceTable(table, same); }},
      {"SetDispatchConfiguring", [&] { joystick.SetDispatchConfiguring(nullptr); }},
      {"failed reads", [&] {
         VjSetResult(pad, VJ_GET_STATE, kInputLost);
         joystick.Sample(&table, &state);
         hooks.AdvanceTime(kFailedReadReleaseMs);
         joystick.Sample(&table, &state);
         VjSetResult(pad, VJ_GET_STATE, 0);
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    joystick.SetDispatchNormal();
    Pass(0, 16);
    ASSERT_EQ(Pass(kButton0 | kButton1, 16), (Calls{{KeyDown(kKeyA, kScanA)}, {MouseRecord(MOUSEEVENTF_LEFTDOWN)}}));
    w.run();
    std::vector<SentInput> sent = hooks.TakeSent();
    EXPECT_EQ(RecordsOf(sent), (Calls{{KeyUp(kKeyA, kScanA)}, {MouseRecord(MOUSEEVENTF_LEFTUP)}}));
    for (const SentInput& call : sent) EXPECT_EQ(call.locksHeld, 0);
  }
}

}  // namespace
