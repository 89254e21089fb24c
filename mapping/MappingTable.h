// The mapping table: a file format, so every offset below is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

const int kInputCount = 44;       // inputs and mapping entries
const int kFileInputCount = 20;   // entries stored in the first 1064 bytes of the file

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

// One stick's settings: the main stick (X/Y), Z/Rz and Rx/Ry.
struct StickSettings {
  int32_t mode;  // 0: the four directions of its entries
  int32_t deadZone;     // per mille of the half range
  int32_t cursorSpeed;  // pixels per second at full tilt
  int32_t wheelSpeed;   // notches per second at full tilt
  int32_t curve;        // 0 linear, 1 quadratic, 2 cubic
  int32_t invertY;
  int32_t reserved[2];
};

const int kStickCount = 3;  // X/Y (main stick), Z/Rz, Rx/Ry

// The first kSettingsTableSize bytes are the file's table; the rest travels apart.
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
const uint32_t kSettingsTableSize = 1048;
const uint32_t kSettingsFileSize = 16 + kSettingsTableSize;

static_assert(sizeof(MappingEntry) == 52, "entry layout is part of the file format");
static_assert(offsetof(MappingEntry, mode) == 20 && offsetof(MappingEntry, rapidInterval) == 36 &&
                  offsetof(MappingEntry, pressStamp) == 40 && offsetof(MappingEntry, fireStamp) == 48,
              "entry offsets are part of the file format");
static_assert(sizeof(StickSettings) == 32, "stick settings layout is part of the file format");
static_assert(offsetof(MappingTable, entries[kFileInputCount]) == kSettingsTableSize,
              "the file's table is the first kSettingsTableSize bytes of the table");
static_assert(offsetof(MappingTable, pollInterval) == 4 && offsetof(MappingTable, entries) == 8,
              "table offsets are part of the file format");
static_assert(sizeof(SettingsHeader) == 16 && offsetof(SettingsHeader, tableSize) == 4 &&
                  offsetof(SettingsHeader, formatVersion) == 8,
              "header layout is part of the file format");
