/*
 * Basic operations on zero-terminated texts, each checking for null before it reads or writes. The
 * end and backward-search functions find their starting point with TextLength.
 */
#include "base/Text.h"

int TextLength(const WCHAR* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n]) ++n;
  return n;
}

int TextCompare(const WCHAR* a, const WCHAR* b) {
  // A null never compares equal, not even to another null.
  if (!a || !b) return -1;
  for (;; ++a, ++b) {
    // Code units compare as unsigned 16-bit values, whatever WCHAR's signedness.
    unsigned ua = static_cast<unsigned>(*a) & 0xFFFFu, ub = static_cast<unsigned>(*b) & 0xFFFFu;
    if (ua != ub) return ua < ub ? -1 : 1;
    if (!ua) return 0;
  }
}

void TextCopy(WCHAR* destination, const WCHAR* source) {
  if (!destination || !source) return;
  while ((*destination++ = *source++)) {
  }
}

void TextCopyN(WCHAR* destination, const WCHAR* source, int count) {
  if (!destination || !source) return;
  int n = 0;
  for (; n < count && source[n]; ++n) destination[n] = source[n];
  // The terminator comes after up to count copied units, so the destination needs room for count +
  // 1.
  destination[n] = 0;
}

const WCHAR* TextEnd(const WCHAR* text) { return text ? text + TextLength(text) : nullptr; }
WCHAR* TextEnd(WCHAR* text) { return text ? text + TextLength(text) : nullptr; }

const WCHAR* TextFindLast(const WCHAR* text, WCHAR sought, WCHAR stop) {
  if (!text) return nullptr;
  // Starts at the terminator and steps back before reading, so an empty text gives null.
  for (const WCHAR* p = text + TextLength(text); p != text;) {
    --p;
    // The sought unit is tested first, so if it equals stop it still counts as found.
    if (*p == sought) return p;
    if (*p == stop) return nullptr;
  }
  return nullptr;
}

WCHAR* TextFindLast(WCHAR* text, WCHAR sought, WCHAR stop) {
  return const_cast<WCHAR*>(TextFindLast(static_cast<const WCHAR*>(text), sought, stop));
}
