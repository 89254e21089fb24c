#pragma once
#include "mapping/HIString.h"

// Loads the window's text into `string`; 1 on success, 0 (string kept) on failure.
int ReadWindowText(HIString& string, HWND window);
