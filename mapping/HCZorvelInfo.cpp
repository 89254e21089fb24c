#include "mapping/HCZorvelInfo.h"

#include <atomic>
#include <cstring>

#include "base/Text.h"
#include "mapping/Crc32.h"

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

// Hat 0's left, right, up and down: the d-pad types the arrow keys as the stick does.
const int kHatLeftEntry = 32;
const DefaultAction kHatActions[] = {{ACT_KEY, VK_LEFT}, {ACT_KEY, VK_RIGHT}, {ACT_KEY, VK_UP}, {ACT_KEY, VK_DOWN}};

const StickSettings kDefaultStick = {0, 150, 800, 10, 1, 0, {0, 0}};

const DWORD kSkipChunk = 1024;

// Reads and discards `count` bytes, all of which the file must hold, into the running CRC.
int ReadOver(HCFile& file, DWORD count, uint32_t* crc) {
  unsigned char chunk[kSkipChunk];
  while (count) {
    DWORD part = count < kSkipChunk ? count : kSkipChunk;
    if (!file.Read(chunk, part)) return 0;
    if (crc) *crc = Crc32(chunk, part, *crc);
    count -= part;
  }
  return 1;
}

// The block after the first part: 1 for none, or one accepted and copied into `incoming`;
// 0 for a damaged one, `incoming` then untouched.
int ReadExtension(HCFile& file, MappingTable& incoming) {
  ExtensionHeader header = {};
  DWORD got = 0;
  if (!file.ReadUpTo(&header, sizeof header, &got)) return 0;
  if (got < sizeof header.magic || header.magic != kExtensionMagic) return 1;
  if (got < sizeof header) return 0;
  if (header.headerSize < sizeof header || header.bodySize < kExtensionBodySize ||
      header.bodySize > kExtensionBodyLimit || header.layout < kExtensionLayout)
    return 0;
  if (!ReadOver(file, header.headerSize - sizeof header, nullptr)) return 0;
  // A later layout keeps these fields first; what follows them is only checked.
  ExtensionBody body;
  if (!file.Read(&body, sizeof body)) return 0;
  uint32_t crc = Crc32(&body, sizeof body);
  if (!ReadOver(file, header.bodySize - sizeof body, &crc) || crc != header.crc) return 0;
  std::memcpy(&incoming.entries[kFileInputCount], body.entries, sizeof body.entries);
  std::memcpy(incoming.sticks, body.sticks, sizeof body.sticks);
  return 1;
}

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
  for (int i = 0; i < 4; ++i) {
    table.entries[kHatLeftEntry + i].type = kHatActions[i].type;
    table.entries[kHatLeftEntry + i].keyCode = kHatActions[i].keyCode;
  }
  for (StickSettings& stick : table.sticks) stick = kDefaultStick;
}

void HCZorvelInfo::ClearStamps() {
  for (MappingEntry& e : table.entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
}

int HCZorvelInfo::ReadParts(HCFile& file, MappingTable& incoming) {
  SettingsHeader header;
  if (!file.Read(&header, sizeof header)) return READ_REFUSED;
  if (header.magic != kSettingsMagic || header.tableSize != kSettingsTableSize) return READ_REFUSED;
  if (!file.Read(&incoming, kSettingsTableSize)) return READ_REFUSED;
  return ReadExtension(file, incoming) ? READ_WHOLE : READ_EXTENSION_DAMAGED;
}

int HCZorvelInfo::ReadFrom(HCFile& file) {
  // Read aside: a short or damaged file must not leave a half-old, half-new table.
  HCZorvelInfo incoming;
  int outcome = ReadParts(file, incoming.table);
  if (outcome != READ_WHOLE) return outcome;
  table = incoming.table;
  ClearStamps();
  return outcome;
}

int HCZorvelInfo::WriteTo(HCFile& file) {
  unsigned char bytes[kSettingsFileSizeV2];
  SettingsHeader header = {kSettingsMagic, kSettingsHeaderSize, kSettingsTableSize, {L'1', L'.', L'0', 0}};
  ExtensionBody body = {};
  std::memcpy(body.entries, &table.entries[kFileInputCount], sizeof body.entries);
  for (MappingEntry& e : body.entries) e.pressStamp = e.releaseStamp = e.fireStamp = 0;
  std::memcpy(body.sticks, table.sticks, sizeof body.sticks);
  ExtensionHeader extension = {kExtensionMagic, sizeof extension, sizeof body, kExtensionLayout,
                               Crc32(&body, sizeof body)};
  unsigned char* at = bytes;
  std::memcpy(at, &header, sizeof header);
  std::memcpy(at += sizeof header, &table, kSettingsTableSize);
  std::memcpy(at += kSettingsTableSize, &extension, sizeof extension);
  std::memcpy(at += sizeof extension, &body, sizeof body);
  return file.Write(bytes, sizeof bytes);
}

LoadOutcome OutcomeOfFailedOpen(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LOAD_NO_FILE : LOAD_UNREADABLE;
}

LoadOutcome HCZorvelInfo::Load(const WCHAR* path) {
  if (!path) return LOAD_NO_FILE;
  HCFile file;
  if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    return OutcomeOfFailedOpen(GetLastError());
  return ReadFrom(file) == READ_WHOLE ? LOAD_DONE : LOAD_UNREADABLE;
}

LoadOutcome HCZorvelInfo::LoadFirstPart(const WCHAR* path) {
  if (!path) return LOAD_NO_FILE;
  HCFile file;
  if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    return OutcomeOfFailedOpen(GetLastError());
  HCZorvelInfo incoming;
  int result = ReadParts(file, incoming.table);
  if (result == READ_REFUSED) return LOAD_UNREADABLE;
  table = incoming.table;
  ClearStamps();
  return result == READ_WHOLE ? LOAD_DONE : LOAD_FIRST_PART;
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
