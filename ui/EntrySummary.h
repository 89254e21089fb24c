// One-line texts of a mapping entry and its input, as the dialogs show them.
#pragma once
#include <windows.h>

#include "mapping/MappingTable.h"

const int kSummaryLength = 128;
const int kKeyNameLength = 24;  // a key name's buffer; names are cut at kKeyNameLength - 1
const int kLabelLength = 16;
const int kTitleLength = 32;

// Action type and its parameters, e.g. "キーボード <Left>" or "カーソル左移動 移動:10".
void FormatActionSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]);
// Timing mode and its times, e.g. "自動離 押:1000 離:1000".
void FormatModeSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]);
// The name of the key in the low byte of `code`, or "<0x14>" for a key without one.
void FormatKeyName(UINT code, WCHAR (&out)[kKeyNameLength]);
// Row label of input i in the configuration dialogs: "←", "→", "↑", "↓", then
// "ボタン00" to "ボタン27", then the hat's and the further axes' names ("十字キー←" ...).
void FormatInputLabel(int input, WCHAR (&out)[kLabelLength]);
// The input editor's title: "入力(←)" to "入力(↓)", "入力(ボタン0)" to "入力(ボタン27)",
// then "入力(十字キー←)" to "入力(Z回転+)".
void FormatEditorTitle(int input, WCHAR (&out)[kTitleLength]);
