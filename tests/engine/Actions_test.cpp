// What each action type sends for a press, a release and a repeat: exact records,
// one SendInput call per event, and the cursor placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "support/JoystickFixture.h"

namespace {

// Each test fills entries of the fixture's mapping table, runs passes over chosen button masks and
// compares the recorded calls with the full expected list. Rapid prepares entry 4, and
// ExpectPressRepeatRelease drives it through the three events. Cursor jumps are no SendInput
// calls: they are read from the hooks, so an action that only jumps gives empty Calls. The
// joystick remembers the last mask and the speed offset between passes, so a sequence has to end
// with its button up, or the next case would see no press.
const DWORD kMinus120 = static_cast<DWORD>(-120);

class Actions : public JoystickTest {
 protected:
  // Entry 4 (button 0) with this type and rapid fire on every held pass.
  MappingEntry& Rapid(int type) {
    // The reference points into the table the passes read, so a test can change more fields after
    // this returns and the next pass uses them.
    MappingEntry& entry = KeyEntry(4, kKeyA);
    entry.type = type;
    entry.rapidFire = 1;
    entry.rapidInterval = 0;
    return entry;
  }
  // Press, one repeat, release.
  void ExpectPressRepeatRelease(const Calls& press, const Calls& repeat, const Calls& release) {
    // The three passes depend on their order: the second is a repeat only because the button was
    // already down in the first, and the last leaves it up for the next case.
    EXPECT_EQ(Pass(kButton0), press);
    EXPECT_EQ(Pass(kButton0, 16), repeat);
    EXPECT_EQ(Pass(0, 16), release);
  }
};

TEST_F(Actions, KeysCarryTheirScanCodeAndTheExtendedFlag) {
  struct Case {
    const char* name;
    int keyCode;
    WORD vk, scan;
    DWORD flags;
  };
  const Case cases[] = {
      {"A", 0x41, 0x41, 0x1E, 0},
      {"only the low byte is the key", 0x141, 0x41, 0x1E, 0},
      {"Enter", VK_RETURN, VK_RETURN, 0x1C, 0},
      {"left arrow", VK_LEFT, VK_LEFT, 0x4B, KEYEVENTF_EXTENDEDKEY},
      {"Page Down", VK_NEXT, VK_NEXT, 0x51, KEYEVENTF_EXTENDEDKEY},
      {"Delete", VK_DELETE, VK_DELETE, 0x53, KEYEVENTF_EXTENDEDKEY},
      {"numpad divide", VK_DIVIDE, VK_DIVIDE, 0x35, KEYEVENTF_EXTENDEDKEY},
      {"left Ctrl", VK_LCONTROL, VK_LCONTROL, 0x1D, 0},
      {"right Ctrl", VK_RCONTROL, VK_RCONTROL, 0x1D, KEYEVENTF_EXTENDEDKEY},
      {"right Alt", VK_RMENU, VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY},
      {"left Windows key", VK_LWIN, VK_LWIN, 0x5B, KEYEVENTF_EXTENDEDKEY},
      // Without the flag these would read as B and G. Wine's layout knows no code for
      // them, so there they come from the keys' places.
      {"volume up: E0 30", VK_VOLUME_UP, VK_VOLUME_UP, 0x30, KEYEVENTF_EXTENDEDKEY},
      {"play/pause: E0 22", VK_MEDIA_PLAY_PAUSE, VK_MEDIA_PLAY_PAUSE, 0x22, KEYEVENTF_EXTENDEDKEY},
      {"numpad 0", VK_NUMPAD0, VK_NUMPAD0, 0x52, 0},
      {"F24", VK_F24, VK_F24, 0x76, 0},
#ifndef _WIN32
      // The code Windows' US layout gives it, as the stand-in does; Wine's layout gives another.
      {"Ctrl+Break: E0 46", VK_CANCEL, VK_CANCEL, 0x46, KEYEVENTF_EXTENDEDKEY},
#endif
      {"a key without a scan code", 0x07, 0x07, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rapid has just put key A in the entry, so the case's own code must be written after it. For
    // 0x141 the low byte 0x41 is what goes out.
    Rapid(ACT_KEY).keyCode = c.keyCode;
    // A repeat is one call holding two records, up then down, so that no other input can come
    // between them.
    ExpectPressRepeatRelease(One(KeyDown(c.vk, c.scan, c.flags)),
                             {{KeyUp(c.vk, c.scan, c.flags), KeyDown(c.vk, c.scan, c.flags)}},
                             One(KeyUp(c.vk, c.scan, c.flags)));
  }
}

// The extended flag goes with exactly the keys whose scan code carries the E0 prefix:
// the eighteen of the main keyboard, Ctrl+Break, and the eighteen browser, volume,
// media and launch keys (VK_BROWSER_BACK to VK_LAUNCH_APP2); no other code.
TEST_F(Actions, TheExtendedFlagMarksExactlyTheExtendedKeys) {
  // No code may appear twice here: the final count relies on 18 + 1 + 18 different ones.
  const WORD extended[] = {
      VK_PRIOR,  VK_NEXT,   VK_END,  VK_HOME, VK_LEFT, VK_UP,     VK_RIGHT,   VK_DOWN,     VK_SNAPSHOT,
      VK_INSERT, VK_DELETE, VK_LWIN, VK_RWIN, VK_APPS, VK_DIVIDE, VK_NUMLOCK, VK_RCONTROL, VK_RMENU,
      VK_CANCEL, 0xA6,      0xA7,    0xA8,    0xA9,    0xAA,      0xAB,       0xAC,        0xAD,
      0xAE,      0xAF,      0xB0,    0xB1,    0xB2,    0xB3,      0xB4,       0xB5,        0xB6,
      0xB7,
  };
  int flagged = 0;
  for (WORD vk = 1; vk <= 0xFF; ++vk) {
    bool expected = std::find(std::begin(extended), std::end(extended), vk) != std::end(extended);
    // This goes straight to the sender, past table and passes, so a code needs no entry of its
    // own. Sent() is read on every turn, which keeps each code's call apart from the next.
    joystick.sender.SendKey(0, vk);
    Calls sent = Sent();
    // These two must stop the test, since the line below indexes into both lists.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 1u);
    EXPECT_EQ((sent[0][0].ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0, expected) << std::hex << vk;
    flagged += expected;
  }
  // The sum counts expected flags, not the ones sent, so it guards the list itself: a doubled or
  // mistyped code that drops one out gives less than 37.
  EXPECT_EQ(flagged, 37);
}

TEST_F(Actions, MouseButtonsPressRepeatAndRelease) {
  struct Case {
    int type;
    DWORD down, up;
  };
  const Case cases[] = {
      {ACT_MOUSE_LEFT, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
      {ACT_MOUSE_RIGHT, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
      {ACT_MOUSE_MIDDLE, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Rapid(c.type);
    // A repeat lets the button go and presses it again within one call, as for keys, so a receiver
    // sees a new click each time.
    ExpectPressRepeatRelease(One(MouseRecord(c.down)), {{MouseRecord(c.up), MouseRecord(c.down)}},
                             One(MouseRecord(c.up)));
  }
}

TEST_F(Actions, WheelGivesOneNotchPerPressAndRepeat) {
  struct Case {
    int type;
    DWORD data;
  };
  // mouseData is an unsigned DWORD, so a notch down is -120 wrapped round to 0xFFFFFF88.
  const Case cases[] = {{ACT_WHEEL_UP, 120}, {ACT_WHEEL_DOWN, kMinus120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Rapid(c.type);
    // The release sends a record without flags, carrying the delta.
    ExpectPressRepeatRelease(One(MouseRecord(MOUSEEVENTF_WHEEL, 0, 0, c.data)),
                             One(MouseRecord(MOUSEEVENTF_WHEEL, 0, 0, c.data)), One(MouseRecord(0, 0, 0, c.data)));
  }
}

TEST_F(Actions, CursorMovesByTheClampedAmountPlusTheSpeedOffset) {
  struct Case {
    const char* name;
    int type, amount, offset;
    LONG dx, dy;
  };
  // The amount is first limited to 1 to 999, then the offset is added, and the sum takes the
  // direction's sign. The sum is not limited again: left with 5 and offset -10 gives a step of -5,
  // which is dx = 5.
  const Case cases[] = {
      {"left", ACT_CURSOR_LEFT, 10, 0, -10, 0},
      {"right", ACT_CURSOR_RIGHT, 10, 0, 10, 0},
      {"up", ACT_CURSOR_UP, 10, 0, 0, -10},
      {"down", ACT_CURSOR_DOWN, 10, 0, 0, 10},
      {"amount 0 moves by 1", ACT_CURSOR_RIGHT, 0, 0, 1, 0},
      {"negative amount moves by 1", ACT_CURSOR_DOWN, -50, 0, 0, 1},
      {"amount 5000 moves by 999", ACT_CURSOR_RIGHT, 5000, 0, 999, 0},
      {"plus the offset", ACT_CURSOR_UP, 10, 5, 0, -15},
      {"an offset past the amount turns the move round", ACT_CURSOR_LEFT, 5, -10, 5, 0},
      {"a step of 0 is still sent", ACT_CURSOR_LEFT, 5, -5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rapid(c.type).moveAmount = c.amount;
    // The offset belongs to the joystick, not to the entry, so it outlives a case and has to be
    // set in each one, 0 included.
    joystick.speedOffset = c.offset;
    INPUT move = MouseRecord(MOUSEEVENTF_MOVE, c.dx, c.dy, 0);
    ExpectPressRepeatRelease(One(move), One(move), Calls{});
  }
}

TEST_F(Actions, WithoutRapidFireAMoveHappensOncePerPress) {
  KeyEntry(4, 0).type = ACT_CURSOR_RIGHT;
  INPUT move = MouseRecord(MOUSEEVENTF_MOVE, 10, 0, 0);
  EXPECT_EQ(Pass(kButton0), One(move));
  // However long the button is held, an entry without rapid fire gives no second move; only
  // letting go and pressing again does.
  EXPECT_EQ(Pass(kButton0, 500), Calls{});
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(Pass(kButton0, 16), One(move));
}

TEST_F(Actions, SpeedEntriesSetOneOffsetForAllMoves) {
  MappingEntry& up = KeyEntry(4, 0);
  up.type = ACT_SPEED_UP;
  up.moveAmount = 5000;  // not clamped
  MappingEntry& down = KeyEntry(5, 0);
  down.type = ACT_SPEED_DOWN;
  down.moveAmount = 3;
  KeyEntry(6, 0).type = ACT_CURSOR_RIGHT;  // moveAmount 10
  const uint32_t kMove = 1u << 6;

  EXPECT_EQ(Pass(kButton0), Calls{});
  EXPECT_EQ(joystick.speedOffset, 5000);
  // The limit of 999 applies to the move's own amount only: 10 + 5000 goes out as 5010.
  EXPECT_EQ(Pass(kButton0 | kMove, 16), One(MouseRecord(MOUSEEVENTF_MOVE, 5010, 0, 0)));
  // The last press of either wins.
  EXPECT_EQ(Pass(kButton0 | kButton1, 16), Calls{});
  EXPECT_EQ(joystick.speedOffset, -3);
  // The pass before this one left kMove out, because entry 6 has no rapid fire and needs a new
  // press to move. The step is 10 - 3 = 7.
  EXPECT_EQ(Pass(kButton0 | kButton1 | kMove, 16), One(MouseRecord(MOUSEEVENTF_MOVE, 7, 0, 0)));
  // Letting go of either sets it back to 0, though the other is still held.
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(joystick.speedOffset, 0);
  EXPECT_EQ(Pass(kButton0 | kMove, 16), One(MouseRecord(MOUSEEVENTF_MOVE, 10, 0, 0)));
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(joystick.speedOffset, 0);
}

TEST_F(Actions, CursorPlacementsActOnPressOnly) {
  MappingEntry& pos = Rapid(ACT_CURSOR_POS);
  pos.posX = 100;
  pos.posY = 200;
  ExpectPressRepeatRelease(Calls{}, Calls{}, Calls{});
  // One placement after three passes shows that neither the repeat nor the release moved the
  // cursor. Taking the list also empties it for the second half.
  EXPECT_EQ(hooks.TakeCursorMoves(), (std::vector<POINT>{{100, 200}}));

  ScreenScript screen;
  // Odd sizes show the rounding: 1023 / 2 gives 511 and 767 / 2 gives 383.
  screen.width = 1023;
  screen.height = 767;
  hooks.SetScreen(screen);
  Rapid(ACT_SCREEN_CENTRE);
  ExpectPressRepeatRelease(Calls{}, Calls{}, Calls{});
  EXPECT_EQ(hooks.TakeCursorMoves(), (std::vector<POINT>{{511, 383}}));
}

TEST_F(Actions, AutomaticPressesOfModeTwoPlaceTheCursorAgain) {
  MappingEntry& pos = KeyEntry(4, 0);
  pos.type = ACT_CURSOR_POS;
  pos.posX = 3;
  pos.posY = 4;
  pos.mode = MODE_AUTOREPEAT;
  // With both times 0 the automatic press changes phase on every pass, so five passes hold three
  // presses and two releases, and only the presses place the cursor.
  pos.pressTime = 0;
  pos.releaseTime = 0;
  for (int pass = 0; pass < 5; ++pass) Pass(kButton0, 16);  // press, release, press, release, press
  EXPECT_EQ(hooks.TakeCursorMoves(), (std::vector<POINT>{{3, 4}, {3, 4}, {3, 4}}));
}

TEST_F(Actions, CentreOfTheWindowUnderTheCursor) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1230));
  struct Case {
    const char* name;
    bool cursorKnown;
    HWND under;
    bool rectKnown;
    std::vector<POINT> moves;
  };
  const Case cases[] = {
      {"centred", true, window, true, {{-1, 25}}},
      {"no cursor position", false, window, true, {}},
      {"no window under the cursor", true, nullptr, true, {}},
      {"no rectangle", true, window, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenScript screen;
    screen.cursorKnown = c.cursorKnown;
    screen.cursor = {10, 20};
    screen.windowAtCursor = c.under;
    screen.rectKnown = c.rectKnown;
    // A left edge below 0 and odd sizes pin the rounding down. The width 201 halves to 100, and
    // -101 + 100 = -1, where (-101 + 100) / 2 in C++ would give 0. The height 51 halves to 25.
    screen.windowRect = {-101, 0, 100, 51};
    hooks.SetScreen(screen);
    Rapid(ACT_WINDOW_CENTRE);
    ExpectPressRepeatRelease(Calls{}, Calls{}, Calls{});
    EXPECT_EQ(hooks.TakeCursorMoves(), c.moves);
    std::vector<POINT> queries;
    // The window is looked up at the cursor's position, so without a position there is no lookup.
    // In the other failing cases the lookup still happens, and only the move is missing.
    if (c.cursorKnown) queries.push_back({10, 20});
    EXPECT_EQ(hooks.TakeWindowQueries(), queries);
  }
}

TEST_F(Actions, NoActionSendsNothing) {
  // The entry still has a key code and rapid fire, so the type alone must keep it silent.
  Rapid(ACT_NONE);
  ExpectPressRepeatRelease(Calls{}, Calls{}, Calls{});
  EXPECT_EQ(hooks.TakeCursorMoves(), std::vector<POINT>{});
}

// A pass's steps go out in entry order, the cursor jumps in their places among the
// SendInput calls, and a window centre is measured where the jump before it put the cursor.
TEST_F(Actions, APassSendsInEntryOrderWithItsJumpsInPlace) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1230));
  ScreenScript screen;
  screen.cursor = {10, 20};
  screen.windowAtCursor = window;
  screen.windowRect = {0, 0, 200, 100};
  hooks.SetScreen(screen);
  KeyEntry(4, kKeyA);
  MappingEntry& jump = KeyEntry(5, 0);
  jump.type = ACT_CURSOR_POS;
  jump.posX = 300;
  jump.posY = 400;
  KeyEntry(6, 0).type = ACT_MOUSE_LEFT;
  KeyEntry(7, 0).type = ACT_WINDOW_CENTRE;
  KeyEntry(8, VK_RETURN);
  // Empties the order record, so that the string checked below covers this one pass.
  hooks.TakeCallOrder();
  EXPECT_EQ(Pass(0x1Fu << 4), (Calls{{KeyDown(kKeyA, kScanA)}, {MouseRecord(MOUSEEVENTF_LEFTDOWN)}, {KeyDown(VK_RETURN, 0x1C)}}));
  EXPECT_EQ(hooks.TakeCallOrder(), "ICICI");
  EXPECT_EQ(hooks.TakeCursorMoves(), (std::vector<POINT>{{300, 400}, {100, 50}}));
  // The lookup uses 300,400, where entry 5 has just put the cursor, and not the 10,20 it started
  // from. Reading the position once at the start of the pass would break this.
  EXPECT_EQ(hooks.TakeWindowQueries(), (std::vector<POINT>{{300, 400}}));
}

}  // namespace
