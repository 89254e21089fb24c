/*
 * Reads the text of real windows through ReadWindowText, into a growing HCStringTemp and a
 * fixed-size HCStringPath. The result is 1 when the read went through, even if it leaves an empty
 * string, and 0 when the text does not fit. Two window procedures give a length that disagrees
 * with the text they then copy, which fixes what the reader does when the two messages contradict
 * each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/HCStringTemp.h"
#include "base/ReadWindowText.h"
#include "mapping/HCStringPath.h"

namespace {

HWND MakeWindow(const WCHAR* text) {
  // No WS_VISIBLE: the text can be read without the window ever being shown.
  return CreateWindowExW(0, L"STATIC", text, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

TEST(ReadWindowTextOnWindows, ReadsARealWindowsText) {
  for (const WCHAR* text : {L"入力(←) 100", L"7"}) {
    HWND w = MakeWindow(text);
    ASSERT_NE(w, nullptr);
    HCStringTemp s;
    ASSERT_EQ(ReadWindowText(s, w), 1);
    ASSERT_NE(s.Get(), nullptr);
    EXPECT_EQ(std::wstring(s.Get()), text);
    HCStringPath fixed;  // any HIString will do
    ASSERT_EQ(ReadWindowText(fixed, w), 1);
    EXPECT_EQ(std::wstring(fixed.Get()), text);
    DestroyWindow(w);
  }
}

TEST(ReadWindowTextOnWindows, EmptyTitleGivesAnEmptyString) {
  HWND w = MakeWindow(L"");
  ASSERT_NE(w, nullptr);
  HCStringTemp s;
  // Gives the string a buffer first, so the null Get() below shows that the read cleared it.
  ASSERT_NE(s.Reserve(3), nullptr);
  ASSERT_EQ(ReadWindowText(s, w), 1);
  EXPECT_EQ(s.Get(), nullptr);
  DestroyWindow(w);
}

TEST(ReadWindowTextOnWindows, TextLongerThanAPathDoesNotFitTheFixedBuffer) {
  // 400 characters is more than MAX_PATH (260): the fixed string refuses the text as a whole,
  // while HCStringTemp grows to take it.
  std::wstring longText(400, L'x');
  HWND w = MakeWindow(longText.c_str());
  ASSERT_NE(w, nullptr);
  HCStringPath fixed;
  EXPECT_EQ(ReadWindowText(fixed, w), 0);
  HCStringTemp s;
  ASSERT_EQ(ReadWindowText(s, w), 1);
  EXPECT_EQ(std::wstring(s.Get()), longText);
  DestroyWindow(w);
}

// Reports a length but copies nothing, as a window that refuses its text may.
LRESULT CALLBACK NoTextProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_GETTEXTLENGTH) return 3;
  if (m == WM_GETTEXT) return 0;
  return DefWindowProcW(w, m, wp, lp);
}

TEST(ReadWindowTextOnWindows, AWindowThatHandsNoTextGivesAnEmptyStringNotWhatTheBufferHeld) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = NoTextProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZvNoText";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"ZvNoText", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  // The old text has three characters, the length NoTextProc reports. A reader that trusted that
  // length without looking at what was copied would give "abc" again.
  HWND old = MakeWindow(L"abc");
  HCStringPath fixed;  // its buffer keeps what the last read left in it
  ASSERT_EQ(ReadWindowText(fixed, old), 1);
  ASSERT_EQ(ReadWindowText(fixed, w), 1);
  EXPECT_EQ(std::wstring(fixed.Get()), L"");
  DestroyWindow(old);
  DestroyWindow(w);
}

// Answers a shorter length than the text it then hands, as a window whose text grows
// between the two messages does; it copies as much as the buffer it is told holds.
LRESULT CALLBACK GrowingTextProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const WCHAR* text = L"abcdef";
  if (m == WM_GETTEXTLENGTH) return 2;
  if (m == WM_GETTEXT) {
    if (wp == 0) return 0;
    WPARAM n = 0;
    // Leaves room for the terminator: told of 3 characters, it copies "ab", stops at n = 2, ends
    // the text there and returns 2.
    for (; n + 1 < wp && text[n]; ++n) reinterpret_cast<WCHAR*>(lp)[n] = text[n];
    reinterpret_cast<WCHAR*>(lp)[n] = 0;
    return static_cast<LRESULT>(n);
  }
  return DefWindowProcW(w, m, wp, lp);
}

TEST(ReadWindowTextOnWindows, ATextThatGrewIsCutAtTheLengthFirstAnswered) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = GrowingTextProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZvGrowingText";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"ZvGrowingText", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  HCStringTemp s;
  ASSERT_EQ(ReadWindowText(s, w), 1);
  EXPECT_EQ(std::wstring(s.Get()), L"ab");
  DestroyWindow(w);
}

}  // namespace
