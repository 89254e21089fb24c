// CRC-32 as zip and PNG use it (reflected polynomial 0xEDB88320, initial value and
// final xor 0xFFFFFFFF). Pass the previous result to go on over the next bytes.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t size, uint32_t previous = 0);
