/*
 * Computes a CRC-32 bit by bit, without a lookup table.
 */
#include "mapping/Crc32.h"

uint32_t Crc32(const void* data, size_t size, uint32_t previous) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // Undoes the previous call's final inversion; 0 gives the all-ones start.
  uint32_t crc = ~previous;
  for (size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}
