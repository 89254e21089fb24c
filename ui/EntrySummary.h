// One-line summaries of a mapping entry, as the configuration dialog shows them.
#pragma once
#include <windows.h>

#include "mapping/MappingTable.h"

const int kSummaryLength = 128;

// Action type and its parameters, e.g. "キーボード <Left>" or "カーソル左移動 移動:10".
void FormatActionSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]);
// Timing mode and its times, e.g. "自動離 押:1000 離:1000".
void FormatModeSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]);
// Row label of input i: "←", "→", "↑", "↓", then "ボタン00" onwards.
void FormatInputLabel(int input, WCHAR (&out)[16]);
