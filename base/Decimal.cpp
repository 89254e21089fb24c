#include "base/Decimal.h"

#include "base/Text.h"

int IsDecimalWithin(const WCHAR* text, const WCHAR* limit) {
  if (!text) return 0;
  for (const WCHAR* p = text; *p; ++p)
    if (*p < L'0' || *p > L'9') return 0;
  int n = TextLength(text), m = TextLength(limit);
  // Fewer digits mean a smaller number, so 99 is within 100 without comparing text; at equal
  // lengths, text order is numeric order. An empty text has length 0 and counts as within.
  if (n != m) return n < m ? 1 : 0;
  return TextCompare(text, limit) <= 0 ? 1 : 0;
}

int IsSignedDecimalWithin(const WCHAR* text, const WCHAR* positiveLimit, const WCHAR* negativeLimit) {
  if (!text) return 0;
  if (*text == L'+') return IsDecimalWithin(text + 1, positiveLimit);
  if (*text == L'-') return IsDecimalWithin(text + 1, negativeLimit);
  return IsDecimalWithin(text, positiveLimit);
}

int32_t ParseInt32(const WCHAR* text, int* ok) {
  if (ok) *ok = 0;
  if (!IsSignedDecimalWithin(text, L"2147483647", L"2147483648")) return 0;
  if (ok) *ok = 1;
  bool negative = *text == L'-';
  if (*text == L'+' || *text == L'-') ++text;
  // Accumulate the magnitude unsigned, so -2147483648 needs no signed overflow.
  uint32_t magnitude = 0;
  for (; *text; ++text) magnitude = magnitude * 10u + static_cast<uint32_t>(*text - L'0');
  // Unsigned negation wraps modulo 2^32: a magnitude of 2147483648 stays 0x80000000, which
  // converts to -2147483648.
  return negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
}

uint32_t ParseUInt32(const WCHAR* text, int* ok) {
  if (ok) *ok = 0;
  if (!IsDecimalWithin(text, L"4294967295")) return 0;
  if (ok) *ok = 1;
  uint32_t value = 0;
  for (; *text; ++text) value = value * 10u + static_cast<uint32_t>(*text - L'0');
  return value;
}

int DecimalDigits(uint32_t value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}
