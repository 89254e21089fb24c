// The bytes a saved settings file must hold for a table, put together field by field
// from the file's layout rather than by the code under test.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "mapping/Crc32.h"
#include "mapping/MappingTable.h"

inline void PutLE(std::vector<unsigned char>& bytes, uint32_t value, int size = 4) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> 8 * i));
}

inline void PutEntry(std::vector<unsigned char>& bytes, const MappingEntry& e, bool stamps) {
  const int32_t fields[] = {e.type, e.keyCode, e.moveAmount, e.posX, e.posY,
                            e.mode, e.pressTime, e.releaseTime, e.rapidFire, e.rapidInterval};
  for (int32_t f : fields) PutLE(bytes, static_cast<uint32_t>(f));
  PutLE(bytes, stamps ? e.pressStamp : 0);
  PutLE(bytes, stamps ? e.releaseStamp : 0);
  PutLE(bytes, stamps ? e.fireStamp : 0);
}

// The first 1064 bytes, as every version before the extension block wrote them.
inline std::vector<unsigned char> FirstPartBytes(const MappingTable& table) {
  std::vector<unsigned char> bytes = {0x5A, 0x56, 16, 0, 0x18, 0x04, 0, 0, '1', 0, '.', 0, '0', 0, 0, 0};
  PutLE(bytes, static_cast<uint32_t>(table.deviceIndex));
  PutLE(bytes, static_cast<uint32_t>(table.pollInterval));
  for (int i = 0; i < kFileInputCount; ++i) PutEntry(bytes, table.entries[i], true);
  return bytes;
}

// The extension block's body, layout 1.
inline std::vector<unsigned char> ExtensionBodyBytes(const MappingTable& table) {
  std::vector<unsigned char> body;
  for (int i = kFileInputCount; i < kInputCount; ++i) PutEntry(body, table.entries[i], false);
  for (const StickSettings& s : table.sticks) {
    const int32_t fields[] = {s.mode, s.deadZone, s.cursorSpeed, s.wheelSpeed, s.curve, s.invertY,
                              s.reserved[0], s.reserved[1]};
    for (int32_t f : fields) PutLE(body, static_cast<uint32_t>(f));
  }
  body.insert(body.end(), 8, 0);
  return body;
}

// A block of any header: magic, header size, body size, layout, CRC, then `body`.
inline std::vector<unsigned char> BlockBytes(const std::vector<unsigned char>& body, uint32_t layout = 1,
                                             uint16_t headerSize = 16) {
  std::vector<unsigned char> block = {0x5A, 0x58};
  PutLE(block, headerSize, 2);
  PutLE(block, static_cast<uint32_t>(body.size()));
  PutLE(block, layout);
  PutLE(block, Crc32(body.data(), body.size()));
  block.resize(headerSize, 0);
  block.insert(block.end(), body.begin(), body.end());
  return block;
}

// The whole file this version saves for `table`: 2432 bytes.
inline std::vector<unsigned char> SavedBytes(const MappingTable& table) {
  std::vector<unsigned char> bytes = FirstPartBytes(table);
  std::vector<unsigned char> block = BlockBytes(ExtensionBodyBytes(table));
  bytes.insert(bytes.end(), block.begin(), block.end());
  return bytes;
}
