// The mapping table: a file format, so every offset below is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

const int kInputCount = 44;      // inputs and mapping entries
const int kFileInputCount = 20;  // entries stored in the first 1064 bytes of the file
const int kStickCount = 3;       // X/Y (main stick), Z/Rz, Rx/Ry

// MappingEntry::type: what the entry's input does.
enum ActionType {
  ACT_NONE = 0,
  ACT_KEY = 1,
  ACT_MOUSE_LEFT = 2,
  ACT_MOUSE_RIGHT = 3,
  ACT_MOUSE_MIDDLE = 4,
  ACT_WHEEL_UP = 5,
  ACT_WHEEL_DOWN = 6,
  ACT_CURSOR_LEFT = 7,
  ACT_CURSOR_RIGHT = 8,
  ACT_CURSOR_UP = 9,
  ACT_CURSOR_DOWN = 10,
  ACT_SPEED_UP = 11,
  ACT_SPEED_DOWN = 12,
  ACT_CURSOR_POS = 13,
  ACT_SCREEN_CENTRE = 14,
  ACT_WINDOW_CENTRE = 15,
  ACT_COUNT = 16
};

// MappingEntry::mode: what happens while the input stays down.
enum TimingMode { MODE_NONE = 0, MODE_AUTORELEASE = 1, MODE_AUTOREPEAT = 2, MODE_COUNT = 3 };

// One input's mapping. The first ten fields are settings, the last three the
// engine's runtime stamps (timeGetTime readings, 0 = not set).
struct MappingEntry {
  int32_t type;     // ActionType
  int32_t keyCode;  // only the low byte is a key; the rest travels as found
  int32_t moveAmount;
  int32_t posX;
  int32_t posY;
  int32_t mode;  // TimingMode
  int32_t pressTime;
  int32_t releaseTime;
  int32_t rapidFire;
  int32_t rapidInterval;
  uint32_t pressStamp;
  uint32_t releaseStamp;
  uint32_t fireStamp;
};

// Limits of the fields, each written here alone: the engine, the dialogs and their
// fields all keep these.
const int32_t kPollIntervalMin = 10;  // milliseconds between passes
const int32_t kPollIntervalMax = 100;
const int32_t kMoveAmountMin = 1;
const int32_t kMoveAmountMax = 999;
const int32_t kHoldTimeMax = 10000;     // pressTime and releaseTime, from 0
const int32_t kRapidIntervalMax = 999;  // from 0
const uint32_t kKeyCodeMask = 0xFF;     // a keyCode's key: its low byte

// How one pair of axes is read: as the four directions of its entries, or as a mouse.
struct StickSettings {
  int32_t mode;         // StickMode: 0 directions, 1 cursor, 2 wheel; others act as 0
  int32_t deadZone;     // per mille of the half range
  int32_t cursorSpeed;  // pixels per second at full tilt
  int32_t wheelSpeed;   // notches per second at full tilt
  int32_t curve;        // 0 linear, 1 quadratic, 2 cubic
  int32_t invertY;      // 0 or 1
  int32_t reserved[2];
};

// Limits of the stick settings' fields (the dead zone from 0).
const int32_t kDeadZoneMaxPerMille = 900;
const int32_t kCursorSpeedMin = 10;
const int32_t kCursorSpeedMax = 5000;
const int32_t kWheelSpeedMin = 1;
const int32_t kWheelSpeedMax = 60;

// The first kSettingsTableSize bytes are the table of the settings file's first part;
// the entries from kFileInputCount on and the sticks travel in its extension block.
struct MappingTable {
  int32_t deviceIndex;
  int32_t pollInterval;
  MappingEntry entries[kInputCount];  // entry i belongs to bit i of the input mask
  StickSettings sticks[kStickCount];
};

// Header of the settings file; the table follows at offset 16.
struct SettingsHeader {
  uint16_t magic;       // "ZV"
  uint16_t headerSize;  // 16
  uint32_t tableSize;   // 1048
  uint16_t formatVersion[4];  // UTF-16 "1.0" and a zero
};

const uint16_t kSettingsMagic = 0x565A;
const uint16_t kSettingsHeaderSize = 16;
const uint32_t kSettingsTableSize = 1048;
const uint32_t kSettingsFileSize = kSettingsHeaderSize + kSettingsTableSize;

// The extension block at offset kSettingsFileSize: this header, then the body. Earlier
// versions read the first kSettingsFileSize bytes and ignore what follows.
struct ExtensionHeader {
  uint16_t magic;       // "ZX"
  uint16_t headerSize;  // 16; the body starts this far into the block
  uint32_t bodySize;    // 1352 for layout 1
  uint32_t layout;      // 1; a later layout keeps these fields first
  uint32_t crc;         // CRC-32 of the body's bodySize bytes
};

// Layout 1 of the body.
struct ExtensionBody {
  MappingEntry entries[kInputCount - kFileInputCount];  // stamps written as 0
  StickSettings sticks[kStickCount];
  int32_t reserved[2];
};

const uint16_t kExtensionMagic = 0x585A;
const uint32_t kExtensionLayout = 1;
const uint32_t kExtensionBodySize = 1352;
const uint32_t kExtensionBodyLimit = 65536;  // a longer body is a damaged block
const uint16_t kExtensionHeaderSize = 16;
const uint32_t kSettingsFileSizeV2 = kSettingsFileSize + kExtensionHeaderSize + kExtensionBodySize;

static_assert(sizeof(MappingEntry) == 52, "entry layout is part of the file format");
static_assert(offsetof(MappingEntry, keyCode) == 4 && offsetof(MappingEntry, moveAmount) == 8 &&
                  offsetof(MappingEntry, posX) == 12 && offsetof(MappingEntry, posY) == 16 &&
                  offsetof(MappingEntry, mode) == 20 && offsetof(MappingEntry, pressTime) == 24 &&
                  offsetof(MappingEntry, releaseTime) == 28 && offsetof(MappingEntry, rapidFire) == 32 &&
                  offsetof(MappingEntry, rapidInterval) == 36 && offsetof(MappingEntry, pressStamp) == 40 &&
                  offsetof(MappingEntry, releaseStamp) == 44 && offsetof(MappingEntry, fireStamp) == 48,
              "entry offsets are part of the file format");
static_assert(offsetof(MappingTable, entries[kFileInputCount]) == kSettingsTableSize,
              "the table's first part is the file's table, byte for byte");
static_assert(offsetof(MappingTable, pollInterval) == 4 && offsetof(MappingTable, entries) == 8,
              "table offsets are part of the file format");
static_assert(sizeof(StickSettings) == 32 && offsetof(StickSettings, deadZone) == 4 &&
                  offsetof(StickSettings, cursorSpeed) == 8 && offsetof(StickSettings, wheelSpeed) == 12 &&
                  offsetof(StickSettings, curve) == 16 && offsetof(StickSettings, invertY) == 20 &&
                  offsetof(StickSettings, reserved) == 24,
              "stick settings are part of the file format");
static_assert(sizeof(MappingTable) == kSettingsTableSize + (kInputCount - kFileInputCount) * 52 + kStickCount * 32,
              "the rest of the table is the extension's entries and the sticks, unpadded");
static_assert(sizeof(ExtensionHeader) == kExtensionHeaderSize && offsetof(ExtensionHeader, headerSize) == 2 &&
                  offsetof(ExtensionHeader, bodySize) == 4 && offsetof(ExtensionHeader, layout) == 8 &&
                  offsetof(ExtensionHeader, crc) == 12,
              "extension header layout is part of the file format");
static_assert(sizeof(ExtensionBody) == kExtensionBodySize && offsetof(ExtensionBody, sticks) == 1248 &&
                  offsetof(ExtensionBody, reserved) == 1344,
              "extension body layout is part of the file format");
static_assert(kSettingsFileSizeV2 == 2432, "a saved file's size");
static_assert(sizeof(SettingsHeader) == kSettingsHeaderSize && offsetof(SettingsHeader, tableSize) == 4 &&
                  offsetof(SettingsHeader, formatVersion) == 8,
              "header layout is part of the file format");
