// Arbitrary bytes as a settings file: both readers either take exactly the file's
// table (stamps cleared) or leave the table exactly as it was.
#include <standin/control.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  standin::PutFile(kPath, bytes);

  bool good = size >= kSettingsFileSize && data[0] == 0x5A && data[1] == 0x56 && data[4] == 0x18 &&
              data[5] == 0x04 && data[6] == 0 && data[7] == 0;
  for (int replace = 0; replace < 2; ++replace) {
    HCZorvelInfo info;
    Fill(info);
    MappingTable before = info.table;
    // The file holds the first kSettingsTableSize bytes; a load leaves the rest as it
    // was, a replace takes the defaults for it.
    MappingTable expected = replace ? HCZorvelInfo().table : before;
    if (good) {
      std::memcpy(&expected, data + 16, kSettingsTableSize);
      for (MappingEntry& e : expected.entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
    }
    int result = replace ? info.ReplaceFromFile(kPath) : info.LoadFile(kPath);
    Check(result == (good ? 1 : 0));
    Check(std::memcmp(&info.table, good ? &expected : &before, sizeof before) == 0);
    Check(standin::OpenHandleCount() == 0);
  }

  // Whatever was loaded saves and loads back to the same table.
  HCZorvelInfo info;
  if (info.LoadFile(kPath)) {
    Check(info.SaveFile(kPath) == 1);
    HCZorvelInfo again;
    Check(again.LoadFile(kPath) == 1);
    Check(std::memcmp(&again.table, &info.table, sizeof info.table) == 0);
  }
  return 0;
}
