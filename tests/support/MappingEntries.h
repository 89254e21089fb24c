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

// The bytes of a settings file holding `table`: the 16-byte header, then the table as it is.
inline std::vector<unsigned char> SettingsFileOf(const MappingTable& table) {
  const unsigned char header[16] = {0x5A, 0x56, 16, 0, 0x18, 0x04, 0, 0, '1', 0, '.', 0, '0', 0, 0, 0};
  std::vector<unsigned char> bytes(sizeof header + kSettingsTableSize);
  std::memcpy(bytes.data(), header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, &table, kSettingsTableSize);
  return bytes;
}
