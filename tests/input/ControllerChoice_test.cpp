// Which controller types: the one whose joystick id is the table's deviceIndex, else
// the first attached one, and a move to the chosen one whenever it comes, driven pass
// by pass (the read, then the loop's look) on two virtual controllers and the test's clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "input/HCJoystick.h"
#include "support/JoystickFixture.h"
#include "support/MappingEntries.h"
#include "support/PlatformHooks.h"
#include "vjoy/VirtualControllers.h"

namespace {

const DWORD kT0 = 20000;

class ControllerChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    VjReset();
    hooks.SetTime(kT0);
    std::memset(&table, 0, sizeof table);
    table.pollInterval = 16;
    table.entries[4] = PlainEntry(ACT_KEY, kKeyA);  // button 0
    std::memset(&state, 0, sizeof state);
  }
  void TearDown() override { EXPECT_EQ(hooks.CallsUnderLock(), 0u) << "input was sent while the engine lock was held"; }

  // Two attached controllers, ids 0 and 1 unless told otherwise.
  void AddTwo(int32_t firstId = 0, int32_t secondId = 1) {
    pads[0] = VjAddDevice();
    pads[1] = VjAddDevice();
    VjSetJoystickId(pads[0], firstId);
    VjSetJoystickId(pads[1], secondId);
  }
  int Open(int32_t deviceIndex) {
    J().SetChosenId(deviceIndex);
    return J().OpenController(GetModuleHandleW(nullptr), nullptr);
  }
  // One pass `advance` ms on: the read and dispatch, then the loop's look. What was sent.
  Calls Pass(DWORD advance = 16) {
    hooks.AdvanceTime(advance);
    J().Sample(&table, &state);
    J().LookIfDue();
    return RecordsOf(hooks.TakeSent());
  }
  // Passes over `ms`, 100 ms apart; everything they sent.
  Calls PassFor(DWORD ms) {
    Calls all;
    for (DWORD t = 0; t < ms; t += 100) {
      Calls one = Pass(100);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }
  // The controller that holds the connection: -1 for none, else its pad.
  int OpenPad() {
    int open = -1;
    for (int pad : pads) {
      VjDeviceInfo info;
      if (pad >= 0 && VjGetInfo(pad, &info) && info.liveObjects && info.acquired) open = pad;
    }
    return open;
  }
  // Presses and lets go of button 0 on `pad`: what the two passes sent.
  Calls Tap(int pad) {
    VjSetButton(pad, 0, 1);
    Calls sent = Pass();
    VjSetButton(pad, 0, 0);
    Calls up = Pass();
    sent.insert(sent.end(), up.begin(), up.end());
    return sent;
  }
  static int Looks() { return VjGlobalCalls(VJ_ENUM_DEVICES); }
  HCJoystick& J() { return *joystick; }
  // A joystick never opened, for the next case of a table.
  void Renew() { joystick.reset(new HCJoystick); }

  PlatformHooks hooks;
  MappingTable table;
  std::unique_ptr<HCJoystick> joystick{new HCJoystick};
  DIJOYSTATE state;
  int pads[2] = {-1, -1};
};

const Calls kTapA = {{KeyDown(kKeyA, kScanA)}, {KeyUp(kKeyA, kScanA)}};

// The id decides, not the place in the enumeration; an id no controller has opens the
// first, which then looks for the chosen one once a second, and only then.
TEST_F(ControllerChoice, TheControllerWhoseIdIsTheDeviceIndexTypes) {
  struct Case {
    const char* name;
    int32_t ids[2];
    int32_t deviceIndex;
    int typing;    // the pad whose button types
    int onChosen;  // no looks while it runs
  };
  const Case cases[] = {
      {"index 0: the first", {0, 1}, 0, 0, 1},
      {"index 1: the second", {0, 1}, 1, 1, 1},
      {"index 7: nobody's, the first", {0, 1}, 7, 0, 0},
      {"index 1 enumerated first", {1, 0}, 1, 0, 1},
      {"index 0 enumerated second", {1, 0}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    AddTwo(c.ids[0], c.ids[1]);
    ASSERT_EQ(Open(c.deviceIndex), 1);
    EXPECT_EQ(OpenPad(), c.typing);
    EXPECT_EQ(J().onChosen, c.onChosen);
    EXPECT_EQ(Tap(pads[1 - c.typing]), Calls{}) << "the other controller types nothing";
    EXPECT_EQ(Tap(pads[c.typing]), kTapA);
    int looks = Looks();
    PassFor(3000);
    EXPECT_EQ(Looks() - looks, c.onChosen ? 0 : 3) << "once a second on a fallback, never on the chosen one";
    EXPECT_EQ(OpenPad(), c.typing);
    Renew();
  }
}

// The chosen controller is plugged in while the first one, a fallback, holds A down:
// the next look moves to it, A goes up, and the button the chosen one has down then
// gives nothing until it is pressed again. From then on, no more looks.
TEST_F(ControllerChoice, AFallbackMovesToTheChosenOneWhenItComes) {
  AddTwo();
  VjUnplug(pads[1]);
  ASSERT_EQ(Open(1), 1);
  EXPECT_EQ(OpenPad(), pads[0]);
  VjSetButton(pads[0], 0, 1);
  EXPECT_EQ(Pass(), Calls{{KeyDown(kKeyA, kScanA)}});
  int looks = Looks();
  EXPECT_EQ(Pass(500), Calls{});
  EXPECT_EQ(Looks(), looks) << "not yet a second";

  VjReplug(pads[1], 0);
  VjSetButton(pads[1], 0, 1);
  EXPECT_EQ(Pass(500), Calls{{KeyUp(kKeyA, kScanA)}}) << "moved: what the fallback held is let go";
  EXPECT_EQ(Looks(), looks + 1);
  EXPECT_EQ(OpenPad(), pads[1]);
  EXPECT_EQ(PassFor(300), Calls{}) << "down on the chosen one at the move: nothing";
  VjSetButton(pads[1], 0, 0);
  EXPECT_EQ(PassFor(300), Calls{}) << "its release included";
  EXPECT_EQ(Tap(pads[1]), kTapA);
  EXPECT_EQ(Tap(pads[0]), Calls{});
  PassFor(3000);
  EXPECT_EQ(Looks(), looks + 1);
}

// A controller taken later, with a button already down (held since before it was
// plugged in, or by someone leaning on the pad): nothing comes of it until that button
// is pressed again, whether or not the controller before it held anything.
TEST_F(ControllerChoice, WhatIsDownOnAControllerTakenLaterWaitsForItsNextPress) {
  for (bool fromAFallback : {true, false}) {
    SCOPED_TRACE(fromAFallback ? "the chosen one after a fallback that held nothing" : "the first one after none");
    VjReset();
    Renew();
    int taken;
    if (fromAFallback) {
      AddTwo();
      VjUnplug(pads[1]);
      ASSERT_EQ(Open(1), 1);
      ASSERT_EQ(OpenPad(), pads[0]);
      VjReplug(pads[1], 0);
      taken = pads[1];
    } else {
      pads[0] = pads[1] = -1;
      ASSERT_EQ(Open(0), 0);
      pads[0] = VjAddDevice();
      VjSetJoystickId(pads[0], 0);
      taken = pads[0];
    }
    VjSetButton(taken, 0, 1);
    EXPECT_EQ(PassFor(1200), Calls{});
    EXPECT_EQ(OpenPad(), taken);
    VjSetButton(taken, 0, 0);
    EXPECT_EQ(PassFor(300), Calls{});
    EXPECT_EQ(Tap(taken), kTapA);
  }
}

// The chosen controller goes away while it runs: back within the lost second, the
// reconnect takes it again; never back, the reconnect takes the other one, and the
// fallback's looks move back to the chosen one when it does come.
TEST_F(ControllerChoice, TheChosenOneUnpluggedWhileRunning) {
  for (bool returns : {true, false}) {
    SCOPED_TRACE(returns ? "back within the second" : "gone for longer");
    VjReset();
    AddTwo();
    ASSERT_EQ(Open(1), 1);
    ASSERT_EQ(OpenPad(), pads[1]);
    VjUnplug(pads[1]);
    PassFor(600);
    if (returns) VjReplug(pads[1], 0);
    PassFor(1000);
    EXPECT_EQ(OpenPad(), returns ? pads[1] : pads[0]);
    EXPECT_EQ(Tap(pads[returns ? 1 : 0]), kTapA);
    if (!returns) {
      int looks = Looks();
      PassFor(2000);
      EXPECT_EQ(Looks() - looks, 2);
      VjReplug(pads[1], 0);
      PassFor(1000);
      EXPECT_EQ(OpenPad(), pads[1]);
      EXPECT_EQ(Tap(pads[0]), Calls{});
    }
    EXPECT_EQ(Tap(pads[1]), kTapA);
    Renew();
  }
}

// The host's choice (the dialog's OK, a file loaded) moves at once: the new connection
// is built before the swap, what the old controller held goes up, sent outside the lock.
TEST_F(ControllerChoice, AChoiceMovesAtOnce) {
  AddTwo();
  ASSERT_EQ(Open(0), 1);
  VjSetButton(pads[0], 0, 1);
  EXPECT_EQ(Pass(), Calls{{KeyDown(kKeyA, kScanA)}});
  int looks = Looks();
  EXPECT_EQ(J().ChooseController(1), 1);
  EXPECT_EQ(RecordsOf(hooks.TakeSent()), Calls{{KeyUp(kKeyA, kScanA)}});
  EXPECT_EQ(Looks(), looks + 1);
  VjSetButton(pads[0], 0, 0);
  EXPECT_EQ(Pass(), Calls{});
  EXPECT_EQ(OpenPad(), pads[1]);
  VjDeviceInfo first;
  ASSERT_TRUE(VjGetInfo(pads[0], &first));
  EXPECT_EQ(first.liveObjects, 0) << "the old connection is released";
  EXPECT_EQ(Tap(pads[1]), kTapA);
  EXPECT_EQ(J().ChooseController(1), 0) << "the same choice: nothing to do";
  EXPECT_EQ(Looks(), looks + 1);

  // A choice no attached controller answers: the connection stays, as a fallback.
  VjUnplug(pads[0]);
  EXPECT_EQ(J().ChooseController(0), 0);
  EXPECT_EQ(OpenPad(), pads[1]);
  looks = Looks();
  EXPECT_EQ(J().ChooseController(0), 0) << "the same choice again, on the fallback";
  EXPECT_EQ(Looks(), looks) << "the looks go on once a second, none now";
  EXPECT_EQ(Tap(pads[1]), kTapA);
  VjReplug(pads[0], 0);
  PassFor(1100);
  EXPECT_EQ(OpenPad(), pads[0]);
  EXPECT_EQ(Tap(pads[0]), kTapA);
}

// A choice with nothing to move: no controller opened, none attached while waiting, or
// the controller in use on a fallback is the one chosen now. Nothing is looked for,
// nothing let go, and the key held on it stays down.
TEST_F(ControllerChoice, AChoiceWithNothingToMoveDoesNothing) {
  enum { kNeverOpened, kWaiting, kTheOneInUse };
  for (int c : {kNeverOpened, kWaiting, kTheOneInUse}) {
    SCOPED_TRACE(c == kNeverOpened ? "never opened" : c == kWaiting ? "waiting" : "the one in use");
    VjReset();
    if (c == kWaiting) ASSERT_EQ(Open(0), 0);
    if (c == kTheOneInUse) {
      AddTwo();
      VjUnplug(pads[1]);
      ASSERT_EQ(Open(1), 1);  // on pads[0], id 0, a fallback
      VjSetButton(pads[0], 0, 1);
      ASSERT_EQ(Pass(), Calls{{KeyDown(kKeyA, kScanA)}});
    }
    int looks = Looks();
    EXPECT_EQ(J().ChooseController(c == kTheOneInUse ? 0 : 1), 0);
    EXPECT_EQ(Looks(), looks);
    EXPECT_EQ(RecordsOf(hooks.TakeSent()), Calls{});
    if (c == kTheOneInUse) {
      EXPECT_EQ(J().onChosen, 1);
      VjSetButton(pads[0], 0, 0);
      EXPECT_EQ(Pass(), Calls{{KeyUp(kKeyA, kScanA)}});
    }
    Renew();
  }
}

// No controller at all when opened: the DirectInput object waits, a look once a second
// takes the first controller that comes, and reads begin.
TEST_F(ControllerChoice, NoControllerAtTheOpenWaitsForOne) {
  EXPECT_EQ(Open(0), 0);
  EXPECT_EQ(J().CanLook(), 1);
  int looks = Looks();
  PassFor(900);
  Pass(99);
  EXPECT_EQ(Looks(), looks);
  Pass(1);
  EXPECT_EQ(Looks(), looks + 1) << "a look after a second";
  PassFor(900);
  EXPECT_EQ(Looks(), looks + 1);
  pads[0] = VjAddDevice();
  VjSetJoystickId(pads[0], 3);  // not the chosen id: taken all the same
  PassFor(1000);
  EXPECT_EQ(OpenPad(), pads[0]);
  EXPECT_EQ(Tap(pads[0]), kTapA);
  EXPECT_EQ(J().onChosen, 0);
}

// The host opens the chosen controller while a look for it is due, or while the look
// is building its connection: the host's connection stays, and what the look built is
// let go of again.
class LookRacedByTheHost : public HCJoystick {
 protected:
  int GuardedExchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected) override {
    if (openFirst) {
      openFirst = 0;
      hostDevice = OpenController(GetModuleHandleW(nullptr), nullptr) ? connection.device.Get() : nullptr;
    }
    return HCJoystick::GuardedExchange(built, previous, moving, expected);
  }

 public:
  int openFirst = 0;
  IDirectInputDevice8W* hostDevice = nullptr;
};

TEST_F(ControllerChoice, AHostOpenDuringALookKeepsTheHostsConnection) {
  for (bool whileBuilding : {false, true}) {
    SCOPED_TRACE(whileBuilding ? "while the look builds" : "before the look starts");
    VjReset();
    LookRacedByTheHost* racing = new LookRacedByTheHost;
    joystick.reset(racing);
    AddTwo();
    VjUnplug(pads[1]);
    ASSERT_EQ(Open(1), 1);
    ASSERT_EQ(OpenPad(), pads[0]);
    VjReplug(pads[1], 0);
    hooks.AdvanceTime(kReconnectMs);
    J().Sample(&table, &state);
    ASSERT_EQ(J().lookDue, HCDXInput::LOOK_CHOSEN);
    int looks = Looks();
    if (whileBuilding) {
      racing->openFirst = 1;
    } else {
      ASSERT_EQ(J().OpenController(GetModuleHandleW(nullptr), nullptr), 1);
      racing->hostDevice = J().connection.device.Get();
    }
    EXPECT_EQ(J().LookIfDue(), 0);
    EXPECT_EQ(Looks() - looks, whileBuilding ? 2 : 1) << "the look only where it had begun";
    ASSERT_NE(racing->hostDevice, nullptr);
    EXPECT_EQ(J().connection.device.Get(), racing->hostDevice);
    EXPECT_EQ(J().onChosen, 1);
    VjDeviceInfo chosen;
    ASSERT_TRUE(VjGetInfo(pads[1], &chosen));
    EXPECT_EQ(chosen.liveObjects, 1) << "the look's device released";
    EXPECT_EQ(OpenPad(), pads[1]);
    EXPECT_EQ(Tap(pads[1]), kTapA);
  }
}

// A platform that tells no joystick id, or tells one no WinMM list has: the first
// controller is deviceIndex 0's, as it always was, and nothing is looked for; other
// indexes fall back to it.
TEST_F(ControllerChoice, AControllerWithoutAnIdIsTheChoiceOfIndexZero) {
  const int32_t kUnsupported = static_cast<int32_t>(0x80004001u);
  for (int32_t deviceIndex : {0, 1, 0x7FFFFFFF}) {
    // Not told, or told an id past any WinMM list (as the choice of a damaged file).
    for (bool told : {false, true}) {
      SCOPED_TRACE(testing::Message() << deviceIndex << (told ? ", id 0x7FFFFFFF" : ", no id"));
      VjReset();
      AddTwo(0x7FFFFFFF, 0x7FFFFFFF);
      if (!told) {
        VjSetResult(pads[0], VJ_JOYSTICK_ID, kUnsupported);
        VjSetResult(pads[1], VJ_JOYSTICK_ID, kUnsupported);
      }
      ASSERT_EQ(Open(deviceIndex), 1);
      EXPECT_EQ(OpenPad(), pads[0]);
      EXPECT_EQ(J().onChosen, deviceIndex == 0);
      Renew();
    }
  }
}

}  // namespace
