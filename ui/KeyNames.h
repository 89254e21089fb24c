// Display names of virtual-key codes for the configuration dialogs.
#pragma once
#include <windows.h>

struct KeyNameRule;
typedef int (*KeyNameMatch)(const KeyNameRule& rule, UINT code, WCHAR* buffer, int count);

// An exact rule names the key in the low byte of `code`; a range rule covers the
// low byte to the next byte (both inclusive) and builds "<'c'>" itself.
struct KeyNameRule {
  UINT code;
  const WCHAR* text;
  KeyNameMatch match;
};

int MatchExact(const KeyNameRule& rule, UINT code, WCHAR* buffer, int count);
int MatchRange(const KeyNameRule& rule, UINT code, WCHAR* buffer, int count);

// Writes the name of the low byte of `code` (at most `count` characters and a
// terminator; the buffer holds count + 1). 0, with the buffer untouched, for a
// key that no rule and no layout character names.
int GetVirtualKeyName(UINT code, WCHAR* buffer, int count);

// The rules in order, ended by a row without a match operation.
const KeyNameRule* KeyNameRules();
