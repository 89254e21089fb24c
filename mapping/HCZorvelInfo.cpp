#include "mapping/HCZorvelInfo.h"

#include <cstring>

#include "base/Text.h"

namespace {

const WCHAR kTempSuffix[] = L".tmp";

// The first entries of a fresh table; the others do nothing.
struct DefaultAction {
  int32_t type;
  int32_t keyCode;
};
const DefaultAction kDefaultActions[] = {
    {ACT_KEY, VK_LEFT},     // stick left
    {ACT_KEY, VK_RIGHT},    // stick right
    {ACT_KEY, VK_UP},       // stick up
    {ACT_KEY, VK_DOWN},     // stick down
    {ACT_KEY, VK_RETURN},   // button 0
    {ACT_MOUSE_LEFT, 0},    // button 1
    {ACT_MOUSE_RIGHT, 0},   // button 2
};
const int kDefaultActionCount = sizeof kDefaultActions / sizeof kDefaultActions[0];

}  // namespace

void HCZorvelInfo::SetDefault() {
  std::memset(&table, 0, sizeof table);
  table.deviceIndex = 0;
  table.pollInterval = 16;
  for (MappingEntry& e : table.entries) {
    e.moveAmount = 10;
    e.pressTime = 1000;
    e.releaseTime = 1000;
    e.rapidInterval = 0;
  }
  for (int i = 0; i < kDefaultActionCount; ++i) {
    table.entries[i].type = kDefaultActions[i].type;
    table.entries[i].keyCode = kDefaultActions[i].keyCode;
  }
}

void HCZorvelInfo::ClearStamps() {
  for (MappingEntry& e : table.entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
}

int HCZorvelInfo::ReadFrom(HCFile& file) {
  SettingsHeader header;
  if (!file.Read(&header, sizeof header)) return 0;
  if (header.magic != kSettingsMagic || header.tableSize != kSettingsTableSize) return 0;
  // The table is read aside: a short file must not leave a half-old, half-new table.
  MappingTable incoming;
  if (!file.Read(&incoming, sizeof incoming)) return 0;
  table = incoming;
  ClearStamps();
  return 1;
}

int HCZorvelInfo::WriteTo(HCFile& file) {
  SettingsHeader header = {kSettingsMagic, 16, kSettingsTableSize, {L'1', L'.', L'0', 0}};
  if (!file.Write(&header, sizeof header)) return 0;
  return file.Write(&table, sizeof table);
}

int HCZorvelInfo::LoadFile(const WCHAR* path) {
  HCFile file;
  if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    return 0;
  return ReadFrom(file);
}

int HCZorvelInfo::ReplaceFromFile(const WCHAR* path) {
  HCZorvelInfo incoming;
  if (!incoming.LoadFile(path)) return 0;
  table = incoming.table;
  return 1;
}

int HCZorvelInfo::SaveFile(const WCHAR* path) {
  if (!path || !*path) return 0;
  int length = TextLength(path);
  if (length > MAX_PATH) return 0;
  WCHAR temp[MAX_PATH + sizeof kTempSuffix / sizeof(WCHAR)];
  TextCopy(temp, path);
  TextCopy(temp + length, kTempSuffix);

  // A read-only target stays as it is, as a direct overwrite would have left it;
  // a rename alone does not refuse it everywhere.
  DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return 0;

  HCFile file;
  if (!file.Open(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) return 0;
  // The bytes must be on the disk before the name points at them.
  int written = WriteTo(file) && FlushFileBuffers(file.handle);
  file.Close();
  if (written && MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
  DeleteFileW(temp);
  return 0;
}
