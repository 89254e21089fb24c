#include "mapping/HCZorvelInfo.h"

#include <atomic>
#include <cstring>

#include "base/Text.h"

namespace {

const WCHAR kTempSuffix[] = L".tmp";
const int kTagLength = 9;  // "." and 8 hex digits
const int kTempTries = 16;
const WCHAR kHexDigits[] = L"0123456789abcdef";

bool TemporaryFits(const WCHAR* path) { return TextLength(path) + kTagLength + TextLength(kTempSuffix) < MAX_PATH; }

// "<path>.<8 hex digits>.tmp", created new so that no file of the user's is ever
// overwritten (not even a "<path>.tmp"). 1 with `file` open on it; 0 when no such
// name fits in MAX_PATH or the folder refused it.
int CreateTemporary(const WCHAR* path, WCHAR (&temp)[MAX_PATH], HCFile& file) {
  static std::atomic<DWORD> sequence{0};
  if (!TemporaryFits(path)) return 0;
  int length = TextLength(path);
  TextCopy(temp, path);
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    DWORD tag = GetCurrentProcessId() * 0x9E3779B1u + ++sequence * 0x85EBCA6Bu;
    WCHAR* at = temp + length;
    *at++ = L'.';
    for (int shift = 28; shift >= 0; shift -= 4) *at++ = kHexDigits[tag >> shift & 0xF];
    TextCopy(at, kTempSuffix);
    if (file.Open(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)) return 1;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return 0;
  }
  return 0;
}

// The platform's replace keeps the target's attributes and security (the attributes
// are set again where an implementation drops them). Where it fails having removed
// the target already, the new file is moved into its place.
int ReplaceTarget(const WCHAR* path, const WCHAR* temp, DWORD attributes) {
  if (ReplaceFileW(path, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    if (GetFileAttributesW(path) != attributes) SetFileAttributesW(path, attributes);
    return 1;
  }
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES || GetFileAttributesW(temp) == INVALID_FILE_ATTRIBUTES)
    return 0;
  return MoveFileExW(temp, path, MOVEFILE_WRITE_THROUGH);
}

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
  // The hat's left, right, up and down type the arrow keys, as the stick's do.
  const int kHatFirst = 32;
  for (int i = 0; i < 4; ++i) {
    table.entries[kHatFirst + i].type = ACT_KEY;
    table.entries[kHatFirst + i].keyCode = kDefaultActions[i].keyCode;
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
  // Only the first kSettingsTableSize bytes of the table are the file's.
  MappingTable incoming = table;
  if (!file.Read(&incoming, kSettingsTableSize)) return 0;
  table = incoming;
  ClearStamps();
  return 1;
}

int HCZorvelInfo::WriteTo(HCFile& file) {
  SettingsHeader header = {kSettingsMagic, 16, kSettingsTableSize, {L'1', L'.', L'0', 0}};
  if (!file.Write(&header, sizeof header)) return 0;
  return file.Write(&table, kSettingsTableSize);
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
  if (!path || !*path || TextLength(path) > MAX_PATH) return 0;
  // A read-only target stays as it is, as a direct overwrite would have left it;
  // a replace alone does not refuse it everywhere.
  DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return 0;
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;

  WCHAR temp[MAX_PATH];
  HCFile file;
  if (!CreateTemporary(path, temp, file)) {
    // No name for a temporary fits, or the folder takes no new file: written in place
    // as ever, the one save that a failure part-way can leave short.
    if (!TemporaryFits(path) || (exists && GetLastError() == ERROR_ACCESS_DENIED)) return WriteInPlace(path, exists);
    return 0;
  }
  // The bytes must be on the disk before the name points at them.
  int written = WriteTo(file) && FlushFileBuffers(file.handle.Get());
  file.Close();
  if (written && (exists ? ReplaceTarget(path, temp, attributes) : MoveFileExW(temp, path, MOVEFILE_WRITE_THROUGH))) return 1;
  DeleteFileW(temp);
  return 0;
}

int HCZorvelInfo::WriteInPlace(const WCHAR* path, bool exists) {
  HCFile file;
  // Truncated only once it is open for writing; never created over a file that appeared.
  if (!file.Open(path, GENERIC_WRITE, 0, nullptr, exists ? TRUNCATE_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                 nullptr))
    return 0;
  return WriteTo(file) && FlushFileBuffers(file.handle.Get());
}
