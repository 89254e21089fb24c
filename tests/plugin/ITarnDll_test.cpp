// The interface's table as the host counts it: each operation at its place, Destroy
// the last, and no destructor of ours after it. Read from member pointers, which in
// this compiler's ABI (on both lanes) carry a virtual operation's offset in the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "plugin/HCZorvelUnit.h"
#include "plugin/ITarnDll.h"

namespace {

// A virtual operation's member pointer holds 1 + its byte offset in the table.
template <class Member>
ptrdiff_t PlaceOf(Member member) {
  struct {
    uintptr_t address;
    ptrdiff_t adjust;
  } parts;
  static_assert(sizeof parts == sizeof member, "a member pointer is an address and an adjustment");
  std::memcpy(&parts, &member, sizeof parts);
  EXPECT_EQ(parts.address % sizeof(void*), 1u) << "not a virtual operation";
  return static_cast<ptrdiff_t>(parts.address - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

// An operation added by a class built on the interface takes the first free place.
class Extended final : public ITarnDll {
 public:
  virtual int Added() { return 0; }
  void* Destroy(uint32_t) override { return this; }
};

static_assert(SLOT_COUNT == 18, "the host counts 18 places");
static_assert(!std::has_virtual_destructor<ITarnDll>::value && !std::has_virtual_destructor<HCZorvelUnit>::value,
              "a destructor in the table would take two places after Destroy");
static_assert(!std::is_destructible<ITarnDll>::value, "a unit ends through Destroy, never a delete of the interface");

TEST(TarnTable, EveryOperationAtItsPlaceAndDestroyTheLast) {
  EXPECT_EQ(PlaceOf(&ITarnDll::GetName), SLOT_GET_NAME);
  EXPECT_EQ(PlaceOf(&ITarnDll::GetInfo), SLOT_GET_INFO);
  EXPECT_EQ(PlaceOf(&ITarnDll::Start), SLOT_START);
  EXPECT_EQ(PlaceOf(&ITarnDll::Stop), SLOT_STOP);
  EXPECT_EQ(PlaceOf(&ITarnDll::Save), SLOT_SAVE);
  EXPECT_EQ(PlaceOf(&ITarnDll::GetIcon), SLOT_GET_ICON);
  EXPECT_EQ(PlaceOf(&ITarnDll::GetNumber), SLOT_GET_NUMBER);
  EXPECT_EQ(PlaceOf(&ITarnDll::GetNumberFor), SLOT_GET_NUMBER_FOR);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved1), SLOT_RESERVED1);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved2), SLOT_RESERVED2);
  EXPECT_EQ(PlaceOf(&ITarnDll::ShowMenu), SLOT_SHOW_MENU);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved3), SLOT_RESERVED3);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved4), SLOT_RESERVED4);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved5), SLOT_RESERVED5);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved6), SLOT_RESERVED6);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved7), SLOT_RESERVED7);
  EXPECT_EQ(PlaceOf(&ITarnDll::Reserved8), SLOT_RESERVED8);
  EXPECT_EQ(PlaceOf(&ITarnDll::Destroy), SLOT_DESTRUCTOR);
  EXPECT_EQ(PlaceOf(&HCZorvelUnit::Destroy), SLOT_DESTRUCTOR);
  EXPECT_EQ(PlaceOf(&Extended::Added), SLOT_COUNT) << "the interface's table is not 18 places long";
}

}  // namespace
