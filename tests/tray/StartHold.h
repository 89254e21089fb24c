// The event a test holds zorvelix-host's start on: while it exists unset, zvholding.dll
// (a recording plug-in) answers its host's version check only once it is set.
#pragma once

const wchar_t kStartHoldEvent[] = L"Local\\zorvelix-test-start-hold";
