// The owners close what they hold exactly once: when replaced, when they go, never
// after handing it over; a moved COM reference is released by its new owner only.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/HCComPtr.h"
#include "base/HCOwner.h"

namespace {

std::vector<int>& Closed() {
  static std::vector<int> closed;
  return closed;
}

// Handles are small numbers; 0 is the sentinel.
struct CountedTraits {
  typedef int Type;
  static int None() { return 0; }
  static void Close(int value) { Closed().push_back(value); }
};
typedef HCOwner<CountedTraits> CountedOwner;

struct Counted {
  int releases = 0;
  unsigned long Release() { return static_cast<unsigned long>(++releases); }
};

TEST(Owners, AnOwnerClosesWhatItHoldsOnceWhenReplacedOrGone) {
  Closed().clear();
  {
    CountedOwner owner(5);
    EXPECT_TRUE(static_cast<bool>(owner));
    owner.Attach(6);
    EXPECT_EQ(Closed(), std::vector<int>{5});
    EXPECT_EQ(owner.Detach(), 6);
    EXPECT_FALSE(static_cast<bool>(owner));
    owner.Close();  // nothing held: nothing closed
    owner.Attach(7);
  }
  EXPECT_EQ(Closed(), (std::vector<int>{5, 7}));
}

TEST(Owners, AComPointerReleasesOnceWhereverTheReferenceWent) {
  Counted a, b;
  {
    HCComPtr<Counted> first(&a);
    HCComPtr<Counted> second(std::move(first));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(a.releases, 0);
    HCComPtr<Counted> third(&b);
    third = std::move(second);  // b's reference goes, a's is third's now
    EXPECT_EQ(b.releases, 1);
    EXPECT_EQ(a.releases, 0);
    third.Swap(second);
    EXPECT_EQ(second.Get(), &a);
    EXPECT_EQ(third.Get(), nullptr);
  }
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(b.releases, 1);
  HCComPtr<Counted> kept(&a);
  EXPECT_EQ(kept.Detach(), &a);
  EXPECT_EQ(a.releases, 1) << "handed over, not released";
}

// A creating call stores its new reference through Out(): the one held before goes
// first, and the new one is released in its turn.
TEST(Owners, AComPointerGivenToACreatingCallReleasesWhatItHeld) {
  Counted a, b;
  {
    HCComPtr<Counted> p(&a);
    Counted** out = p.Out();
    EXPECT_EQ(a.releases, 1);
    ASSERT_EQ(*out, nullptr);
    *out = &b;
    EXPECT_EQ(p.Get(), &b);
  }
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(b.releases, 1);
}

}  // namespace
