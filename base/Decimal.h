// Validated decimal parsing that rejects what would overflow before converting.
#pragma once
#include <windows.h>

#include <cstdint>

// 1 when `text` holds only the digits 0-9 and, as a number, is not above `limit`
// (a digit text of the same kind). Leading zeros count toward the length.
int IsDecimalWithin(const WCHAR* text, const WCHAR* limit);
// As IsDecimalWithin after one optional '+' (checked against `positiveLimit`)
// or '-' (checked against `negativeLimit`).
int IsSignedDecimalWithin(const WCHAR* text, const WCHAR* positiveLimit, const WCHAR* negativeLimit);
// 0 with *ok = 0 when the text is not a 32-bit decimal; ok may be null.
int32_t ParseInt32(const WCHAR* text, int* ok);
uint32_t ParseUInt32(const WCHAR* text, int* ok);
// How many digits `value` takes in decimal: 1 for 0, 3 for 999, 5 for 10000.
int DecimalDigits(uint32_t value);
