// While the configuration dialog has dispatch, each released input asks the dialog's
// window for its editor, and nothing else happens.
#include <gtest/gtest.h>

#include <cstring>

#include "support/JoystickFixture.h"
#include "support/MessageSink.h"
#include "ui/EditRequest.h"

namespace {

const uint32_t kButton0 = 1u << 4;

class ConfiguringDispatch : public JoystickTest {
 protected:
  // The requests go where the dialog sends them: to the sink's window.
  HIEditSink* Dialog() { return &dialogStandIn; }
  std::vector<Posted> Requests(std::initializer_list<int> inputs) {
    std::vector<Posted> out;
    for (int i : inputs) out.push_back({HCM_EDITENTRY, static_cast<WPARAM>(i), 0});
    return out;
  }

  MessageSink sink;
  PostedEditRequests dialogStandIn{sink.Window()};
};

TEST_F(ConfiguringDispatch, EachReleasedInputAsksForItsEditorLowestFirst) {
  for (int i = 0; i < kInputCount; ++i) KeyEntry(i, 0x41 + i);
  joystick.SetDispatchConfiguring(Dialog());
  MappingTable before = table;
  EXPECT_EQ(Pass(kButton0 | 1u << 0 | 1u << 19), Calls{});
  EXPECT_EQ(Pass(kButton0 | 1u << 0 | 1u << 19, 500), Calls{});
  EXPECT_EQ(sink.Take(), Requests({})) << "presses and held inputs ask for nothing";
  EXPECT_EQ(Pass(kButton0, 16), Calls{});
  EXPECT_EQ(sink.Take(), Requests({0, 19}));
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(sink.Take(), Requests({4}));
  EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0) << "no entry read into or stamped";
}

// Buttons 16 to 27, the hat and the extra axes are edited as the twenty are.
TEST_F(ConfiguringDispatch, EveryOneOfTheFortyFourInputsAsksForItsEditor) {
  WholePad();
  joystick.SetDispatchConfiguring(Dialog());
  // Buttons 16 and 23, the hat up and left, Z above its rest, Rz below, button 27.
  const uint64_t down = 1u << 20 | 1u << 27 | 1ull << 34 | 1ull << 32 | 1ull << 37 | 1ull << 42 | 1ull << 31;
  EXPECT_EQ(Pass(down), Calls{});
  EXPECT_EQ(sink.Take(), Requests({}));
  EXPECT_EQ(Pass(1ull << 42, 16), Calls{});
  EXPECT_EQ(sink.Take(), Requests({20, 27, 31, 32, 34, 37}));
  EXPECT_EQ(Pass(1ull << 43, 16), Calls{});
  EXPECT_EQ(sink.Take(), Requests({42}));
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(sink.Take(), Requests({43}));
}

TEST_F(ConfiguringDispatch, WithoutADialogOrAfterItHandsBackNothingIsAsked) {
  KeyEntry(4, kKeyA);
  joystick.SetDispatchConfiguring(nullptr);
  Pass(kButton0);
  Pass(0, 16);
  EXPECT_EQ(sink.Take(), Requests({}));

  joystick.SetDispatchConfiguring(Dialog());
  joystick.SetDispatchNormal();
  EXPECT_EQ(joystick.configDialog, nullptr);
  EXPECT_EQ(Pass(kButton0, 16), One(KeyDown(kKeyA, kScanA)));
  EXPECT_EQ(Pass(0, 16), One(KeyUp(kKeyA, kScanA)));
  EXPECT_EQ(sink.Take(), Requests({}));
}

// The dialog's window may be gone before the dialog hands dispatch back: the request
// fails there and the pass goes on.
TEST_F(ConfiguringDispatch, AWindowThatIsGoneIsHarmless) {
  joystick.SetDispatchConfiguring(Dialog());
  Pass(kButton0 | 1u << 1);
  sink.Close();
  EXPECT_EQ(Pass(0, 16), Calls{});
  EXPECT_EQ(joystick.prevMask, 0u);
}

}  // namespace
