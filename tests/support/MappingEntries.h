// Entries as tests start them, before setting what the test is about.
#pragma once
#include <cstring>
#include <vector>

#include "mapping/MappingTable.h"

// `type` and `keyCode` with an entry's usual amounts: mode 0, a move of 10, press and
// release times of 1000, no rapid fire; every other field zero.
inline MappingEntry PlainEntry(int type, int keyCode = 0) {
  MappingEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.type = type;
  entry.keyCode = keyCode;
  entry.moveAmount = 10;
  entry.pressTime = 1000;
  entry.releaseTime = 1000;
  return entry;
}

