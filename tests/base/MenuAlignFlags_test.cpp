// Which way a popup menu opens from a point: towards the middle of the screen.
#include <gtest/gtest.h>

#include "base/TrackMenu.h"
#include "support/PlatformHooks.h"

namespace {

TEST(MenuAlignFlags, OpensTowardsTheMiddleOfA1920By1080Screen) {
  PlatformHooks hooks;
  ScreenScript screen;
  screen.width = 1920;
  screen.height = 1080;
  hooks.SetScreen(screen);
  struct Case {
    LONG x, y;
    UINT flags;
  };
  const Case cases[] = {
      {0, 0, 0},
      {960, 540, 0},  // on both half lines: left and top
      {961, 540, TPM_RIGHTALIGN},
      {960, 541, TPM_BOTTOMALIGN},
      {961, 541, TPM_RIGHTALIGN | TPM_BOTTOMALIGN},
      {1919, 1079, TPM_RIGHTALIGN | TPM_BOTTOMALIGN},
      {100, 1000, TPM_BOTTOMALIGN},
      {1800, 20, TPM_RIGHTALIGN},
      {-50, -50, 0},  // a monitor left of or above the main one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(MenuAlignFlags(POINT{c.x, c.y}), c.flags);
  }
}

TEST(MenuAlignFlags, OddSizesHalveRoundingDown) {
  PlatformHooks hooks;
  ScreenScript screen;
  screen.width = 1023;  // half: 511
  screen.height = 767;  // half: 383
  hooks.SetScreen(screen);
  EXPECT_EQ(MenuAlignFlags(POINT{511, 383}), 0u);
  EXPECT_EQ(MenuAlignFlags(POINT{512, 384}), UINT(TPM_RIGHTALIGN | TPM_BOTTOMALIGN));
}

}  // namespace
