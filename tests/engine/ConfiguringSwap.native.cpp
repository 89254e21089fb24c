// The dialog takes dispatch and hands it back while passes run on another thread:
// once the hand-back has returned, no pass asks the dialog's window for anything,
// and (under ThreadSanitizer) the swap does not race with a pass.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "input/HCJoystick.h"
#include "support/MessageSink.h"
#include "support/PlatformHooks.h"
#include "vjoy/VirtualControllers.h"

namespace {

TEST(ConfiguringSwap, NoRequestAfterTheDialogHandsBack) {
  PlatformHooks hooks;
  VjReset();
  int pad = VjAddDevice();
  MappingTable table;
  std::memset(&table, 0, sizeof table);
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  MessageSink sink;
  PostedEditRequests dialog(sink.Window());

  std::atomic<bool> running{true};
  std::atomic<int> passes{0};
  std::thread polling([&] {
    DIJOYSTATE state;
    for (int pass = 0; running; ++pass) {
      VjState s;
      std::memset(&s, 0, sizeof s);
      s.lX = s.lY = 32767;
      if (pass % 2) std::memset(s.rgbButtons, 0x80, 16);  // inputs 4 to 19 down, then up
      VjSetState(pad, &s);
      joystick.Sample(&table, &state);
      ++passes;
    }
  });

  int asked = 0, late = 0;
  for (int i = 0; i < 300; ++i) {
    joystick.SetDispatchConfiguring(&dialog);
    for (int until = passes + 2; passes < until;) std::this_thread::yield();
    joystick.SetDispatchNormal();
    asked += static_cast<int>(sink.Take().size());
    for (int until = passes + 3; passes < until;) std::this_thread::yield();
    late += static_cast<int>(sink.Take().size());
  }
  running = false;
  polling.join();
  EXPECT_GT(asked, 0);
  EXPECT_EQ(late, 0) << "requests posted after the dialog handed dispatch back";
}

// A pass holds the engine lock from start to end: a swap waits for it, and nothing
// of the swap is seen by the pass under way.
TEST(ConfiguringSwap, ASwapWaitsForThePassUnderWay) {
  PlatformHooks hooks;
  HCJoystick joystick;
  MessageSink sink;
  PostedEditRequests dialog(sink.Window());
  HIEditSink* open = &dialog;
  for (int handBack = 0; handBack < 2; ++handBack) {
    SCOPED_TRACE(handBack ? "hand back" : "take over");
    if (handBack) joystick.SetDispatchConfiguring(open);
    HIEditSink* before = joystick.configDialog;
    joystick.EngineLock().Enter();
    std::atomic<bool> done{false};
    std::thread host([&] {
      if (handBack)
        joystick.SetDispatchNormal();
      else
        joystick.SetDispatchConfiguring(open);
      done = true;
    });
    Sleep(50);
    EXPECT_FALSE(done);
    EXPECT_EQ(joystick.configDialog, before);
    joystick.EngineLock().Leave();
    host.join();
    EXPECT_EQ(joystick.configDialog, handBack ? nullptr : open);
  }
}

}  // namespace
