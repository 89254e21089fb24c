// What zorvelix_inputreader.exe and the tests that run it agree on.
#pragma once
#include <windows.h>

// The end marker's key: the key beside left Shift on ISO keyboards, sent by the test
// with its scan code after everything else, so no key under test is confused with it.
const WORD kEndKey = 0xE2;  // VK_OEM_102
const WORD kEndScan = 0x56;
