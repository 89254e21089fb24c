// Arbitrary bytes as a settings file: every reader either takes exactly what a model of
// the format reads from the file (stamps cleared) or leaves the table exactly as it was.
// The input's first byte steers: bit 0 sets the extension block's CRC right before the
// file is written, so that accepted blocks with mutated headers, sizes and layouts are
// reached, not only damaged ones. The model reads the file through bounds-checked
// accessors, so a read past its end would abort.
#include <standin/control.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mapping/Crc32.h"
#include "mapping/HCZorvelInfo.h"

namespace {

const wchar_t kPath[] = L"C:\\Temp\\fuzz.cfg";

void Check(bool condition) {
  if (!condition) std::abort();
}

void Fill(HCZorvelInfo& info) {
  unsigned char* p = reinterpret_cast<unsigned char*>(&info.table);
  for (size_t i = 0; i < sizeof info.table; ++i) p[i] = static_cast<unsigned char>(i * 7 + 3);
}

uint32_t Get(const std::vector<unsigned char>& file, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | file.at(at + i);
  return value;
}

// Where the claimed body lies whole in the file, its CRC is written into the header.
void MendCrc(std::vector<unsigned char>& file) {
  const size_t block = kSettingsFileSize;
  if (file.size() < block + 16) return;
  uint64_t start = block + Get(file, block + 2, 2);
  uint64_t end = start + Get(file, block + 4, 4);
  if (end > file.size()) return;
  uint32_t crc = Crc32(file.data() + start, end - start);
  for (int i = 0; i < 4; ++i) file[block + 12 + i] = static_cast<unsigned char>(crc >> 8 * i);
}

// The format read from the bytes themselves: a LoadOutcome, and the table a load at Start takes.
int Model(const std::vector<unsigned char>& file, MappingTable* table) {
  if (file.size() < kSettingsFileSize || Get(file, 0, 2) != kSettingsMagic || Get(file, 4, 4) != kSettingsTableSize)
    return READ_REFUSED;
  HCZorvelInfo defaults;
  *table = defaults.table;
  std::memcpy(table, file.data() + 16, kSettingsTableSize);
  for (MappingEntry& e : table->entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
  const size_t block = kSettingsFileSize;
  if (file.size() < block + 2 || Get(file, block, 2) != kExtensionMagic) return READ_WHOLE;
  if (file.size() < block + 16) return READ_EXTENSION_DAMAGED;
  uint32_t headerSize = Get(file, block + 2, 2);
  uint32_t bodySize = Get(file, block + 4, 4);
  if (headerSize < 16 || bodySize < kExtensionBodySize || bodySize > kExtensionBodyLimit ||
      Get(file, block + 8, 4) < 1 || file.size() - block < headerSize + bodySize)
    return READ_EXTENSION_DAMAGED;
  const unsigned char* body = file.data() + block + headerSize;
  if (Crc32(body, bodySize) != Get(file, block + 12, 4)) return READ_EXTENSION_DAMAGED;
  const size_t entriesSize = sizeof(MappingEntry) * (kInputCount - kFileInputCount);
  std::memcpy(&table->entries[kFileInputCount], body, entriesSize);
  std::memcpy(table->sticks, body + entriesSize, sizeof table->sticks);
  for (MappingEntry& e : table->entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
  return READ_WHOLE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<unsigned char> file(data + 1, data + size);
  if (data[0] & 1) MendCrc(file);
  standin::PutFile(kPath, file);
  MappingTable expected;
  int outcome = Model(file, &expected);

  for (int reader = 0; reader < 3; ++reader) {
    HCZorvelInfo info;
    Fill(info);
    MappingTable before = info.table;
    int result = reader == 0 ? info.LoadFile(kPath) : reader == 1 ? info.ReplaceFromFile(kPath) : info.LoadFirstPart(kPath);
    // The menu's readers take all of a whole file or nothing; the one at Start also
    // takes the first part of a file whose block is damaged.
    bool takes = reader == 2 ? outcome != READ_REFUSED : outcome == READ_WHOLE;
    const int kAtStart[] = {LOAD_UNREADABLE, LOAD_DONE, LOAD_FIRST_PART};  // by ReadResult
    Check(result == (reader == 2 ? kAtStart[outcome] : outcome == READ_WHOLE));
    Check(std::memcmp(&info.table, takes ? &expected : &before, sizeof before) == 0);
    Check(standin::OpenHandleCount() == 0);
  }

  // Whatever was loaded saves and loads back to the same table.
  HCZorvelInfo info;
  if (info.LoadFirstPart(kPath)) {
    Check(info.SaveFile(kPath) == 1);
    HCZorvelInfo again;
    Check(again.LoadFile(kPath) == 1);
    Check(std::memcmp(&again.table, &info.table, sizeof info.table) == 0);
  }
  return 0;
}
