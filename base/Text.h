// Functions over zero-terminated UTF-16 texts. Null arguments are tolerated.
#pragma once
#include <windows.h>

int TextLength(const WCHAR* text);
int TextCompare(const WCHAR* a, const WCHAR* b);
void TextCopy(WCHAR* destination, const WCHAR* source);
void TextCopyN(WCHAR* destination, const WCHAR* source, int count);
const WCHAR* TextEnd(const WCHAR* text);
WCHAR* TextEnd(WCHAR* text);
// The last `sought` before any `stop`, searching from the end; null when none.
const WCHAR* TextFindLast(const WCHAR* text, WCHAR sought, WCHAR stop);
WCHAR* TextFindLast(WCHAR* text, WCHAR sought, WCHAR stop);
