// A fixed US keyboard layout for MapVirtualKeyW, and wsprintfW's formatting.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cwchar>
#include <cstring>
#include <mutex>

#include "standin/control.h"
#include "state.h"

namespace {

// Answers key mapping from one fixed table and formats text without the platform's own wsprintfW.
// MapVirtualKeyW first waits until the layout is not held, then lets a scripted scan code override
// the table, and otherwise searches kUsLayout. HoldLayout and HeldInLayout let a test stop threads
// inside that call and see that they have arrived. The hold and its waiter count are guarded by
// layoutLock, while the scripted codes are atomics read without it. ResetKeyboard drops the
// scripted codes and lets waiting threads go.
struct KeyRow {
  unsigned char vk;
  unsigned char scan;
  wchar_t ch;
};

// Virtual key, set-1 scan code (without the E0 prefix), unshifted character.
const KeyRow kUsLayout[] = {
    {0x08, 0x0E, 0x08}, {0x09, 0x0F, 0x09}, {0x0D, 0x1C, 0x0D}, {0x10, 0x2A, 0},    {0x11, 0x1D, 0},
    {0x12, 0x38, 0},    {0x13, 0x45, 0},    {0x14, 0x3A, 0},    {0x1B, 0x01, 0x1B}, {0x20, 0x39, L' '},
    {0x21, 0x49, 0},    {0x22, 0x51, 0},    {0x23, 0x4F, 0},    {0x24, 0x47, 0},    {0x25, 0x4B, 0},
    {0x26, 0x48, 0},    {0x27, 0x4D, 0},    {0x28, 0x50, 0},    {0x2C, 0x54, 0},    {0x2D, 0x52, 0},
    {0x2E, 0x53, 0},    {0x30, 0x0B, L'0'}, {0x31, 0x02, L'1'}, {0x32, 0x03, L'2'}, {0x33, 0x04, L'3'},
    {0x34, 0x05, L'4'}, {0x35, 0x06, L'5'}, {0x36, 0x07, L'6'}, {0x37, 0x08, L'7'}, {0x38, 0x09, L'8'},
    {0x39, 0x0A, L'9'}, {0x41, 0x1E, L'A'}, {0x42, 0x30, L'B'}, {0x43, 0x2E, L'C'}, {0x44, 0x20, L'D'},
    {0x45, 0x12, L'E'}, {0x46, 0x21, L'F'}, {0x47, 0x22, L'G'}, {0x48, 0x23, L'H'}, {0x49, 0x17, L'I'},
    {0x4A, 0x24, L'J'}, {0x4B, 0x25, L'K'}, {0x4C, 0x26, L'L'}, {0x4D, 0x32, L'M'}, {0x4E, 0x31, L'N'},
    {0x4F, 0x18, L'O'}, {0x50, 0x19, L'P'}, {0x51, 0x10, L'Q'}, {0x52, 0x13, L'R'}, {0x53, 0x1F, L'S'},
    {0x54, 0x14, L'T'}, {0x55, 0x16, L'U'}, {0x56, 0x2F, L'V'}, {0x57, 0x11, L'W'}, {0x58, 0x2D, L'X'},
    {0x59, 0x15, L'Y'}, {0x5A, 0x2C, L'Z'}, {0x5B, 0x5B, 0},    {0x5C, 0x5C, 0},    {0x5D, 0x5D, 0},
    {0x60, 0x52, L'0'}, {0x61, 0x4F, L'1'}, {0x62, 0x50, L'2'}, {0x63, 0x51, L'3'}, {0x64, 0x4B, L'4'},
    {0x65, 0x4C, L'5'}, {0x66, 0x4D, L'6'}, {0x67, 0x47, L'7'}, {0x68, 0x48, L'8'}, {0x69, 0x49, L'9'},
    {0x6A, 0x37, L'*'}, {0x6B, 0x4E, L'+'}, {0x6D, 0x4A, L'-'}, {0x6E, 0x53, L'.'}, {0x6F, 0x35, L'/'},
    {0x70, 0x3B, 0},    {0x71, 0x3C, 0},    {0x72, 0x3D, 0},    {0x73, 0x3E, 0},    {0x74, 0x3F, 0},
    {0x75, 0x40, 0},    {0x76, 0x41, 0},    {0x77, 0x42, 0},    {0x78, 0x43, 0},    {0x79, 0x44, 0},
    {0x7A, 0x57, 0},    {0x7B, 0x58, 0},    {0x7C, 0x64, 0},    {0x7D, 0x65, 0},    {0x7E, 0x66, 0},
    {0x7F, 0x67, 0},    {0x80, 0x68, 0},    {0x81, 0x69, 0},    {0x82, 0x6A, 0},    {0x83, 0x6B, 0},
    {0x84, 0x6C, 0},    {0x85, 0x6D, 0},    {0x86, 0x6E, 0},    {0x87, 0x76, 0},    {0x0C, 0x4C, 0},
    {0x90, 0x45, 0},    {0x91, 0x46, 0},    {0xA0, 0x2A, 0},
    {0xA1, 0x36, 0},    {0xA2, 0x1D, 0},    {0xA3, 0x1D, 0},    {0xA4, 0x38, 0},    {0xA5, 0x38, 0},
    {0xBA, 0x27, L';'}, {0xBB, 0x0D, L'='}, {0xBC, 0x33, L','}, {0xBD, 0x0C, L'-'}, {0xBE, 0x34, L'.'},
    {0xBF, 0x35, L'/'}, {0xC0, 0x29, L'`'}, {0xDB, 0x1A, L'['}, {0xDC, 0x2B, L'\\'}, {0xDD, 0x1B, L']'},
    {0xDE, 0x28, L'\''},
    // Keys sent with the E0 prefix: Ctrl+Break, then the browser, volume, media and
    // launch keys. Their codes without the prefix are those of other keys, so a scan
    // code maps back to the plain key listed above.
    {0x03, 0x46, 0},    {0xA6, 0x6A, 0},    {0xA7, 0x69, 0},    {0xA8, 0x67, 0},    {0xA9, 0x68, 0},
    {0xAA, 0x65, 0},    {0xAB, 0x66, 0},    {0xAC, 0x32, 0},    {0xAD, 0x20, 0},    {0xAE, 0x2E, 0},
    {0xAF, 0x30, 0},    {0xB0, 0x19, 0},    {0xB1, 0x10, 0},    {0xB2, 0x24, 0},    {0xB3, 0x22, 0},
    {0xB4, 0x6C, 0},    {0xB5, 0x6D, 0},    {0xB6, 0x6B, 0},    {0xB7, 0x21, 0},
};

// A test's answers in place of the layout's, per virtual key: the scan code plus one,
// 0 where the layout answers.
std::atomic<int> scriptedScan[256];

// Returns a pointer into the static table, or null for a key it does not list.
const KeyRow* FindKey(UINT vk) {
  for (const KeyRow& row : kUsLayout)
    if (row.vk == vk) return &row;
  return nullptr;
}

// MapVirtualKeyW waits while the layout is held.
std::mutex layoutLock;
// Signalled by HoldLayout after each change of layoutHeld; the waiters test the flag again
// themselves.
std::condition_variable layoutLetGo;
bool layoutHeld = false;
// Changed and read under layoutLock. The wait gives up that lock only while a thread is blocked,
// so a call that passes straight through is not seen in the count.
int layoutWaiters = 0;

}  // namespace

UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType) {
  {
    // The lock lasts only for this block, so the lookup below runs without it and a later hold
    // does not stop a thread already past this point.
    std::unique_lock<std::mutex> g(layoutLock);
    ++layoutWaiters;
    layoutLetGo.wait(g, [] { return !layoutHeld; });
    --layoutWaiters;
  }
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
    case MAPVK_VK_TO_VSC_EX: {
      // The range test comes first because scriptedScan has 256 entries.
      int scripted = code <= 0xFF ? scriptedScan[code].load() : 0;
      if (scripted) return static_cast<UINT>(scripted - 1);
      const KeyRow* row = code <= 0xFF ? FindKey(code) : nullptr;
      return row ? row->scan : 0;
    }
    case MAPVK_VK_TO_CHAR: {
      const KeyRow* row = code <= 0xFF ? FindKey(code) : nullptr;
      return row ? static_cast<UINT>(row->ch) : 0;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
      // The first matching row wins, so the order of the table matters: 0x1D gives 0x11, not the
      // later 0xA2 or 0xA3, and 0x52 gives 0x2D before 0x60. Scripted codes play no part in this
      // direction.
      for (const KeyRow& row : kUsLayout)
        if (row.scan == code) return row.vk;
      return 0;
    default:
      return 0;
  }
}

void standin_internal::ResetKeyboard() {
  for (std::atomic<int>& scripted : scriptedScan) scripted = 0;
  // Releases threads still waiting in MapVirtualKeyW, which would otherwise stay blocked into the
  // next test.
  standin::HoldLayout(false);
}

void standin::HoldLayout(bool hold) {
  {
    // The flag changes under the lock so that a thread cannot test it, miss the change and then
    // sleep through the notification.
    std::lock_guard<std::mutex> g(layoutLock);
    layoutHeld = hold;
  }
  layoutLetGo.notify_all();
}

// Lets a test wait until another thread has really stopped in MapVirtualKeyW before it goes on.
int standin::HeldInLayout() {
  std::lock_guard<std::mutex> g(layoutLock);
  return layoutWaiters;
}

void standin::SetLayoutScanCode(UINT vk, int scan) {
  // The shift by one keeps "scripted as 0" apart from "not scripted": scan 0 stores 1 and maps to
  // 0, while a negative scan stores 0 and brings the table's answer back. Keys above 0xFF are
  // ignored.
  if (vk <= 0xFF) scriptedScan[vk] = scan < 0 ? 0 : scan + 1;
}

// wsprintfW: %[-][0][width]{c,s,d,i,u,x,X} with optional l/h size prefixes, and %%.
// %c takes a wide character and %s a wide text; output stops at 1024 characters.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  const int kLimit = 1024;
  va_list args;
  va_start(args, format);
  int n = 0;
  auto put = [&](wchar_t c) {
    // Stores at most 1023 characters, which leaves room for the terminator. Further characters are
    // dropped, but the format is still read to its end.
    if (n < kLimit - 1) buffer[n++] = c;
  };
  for (const wchar_t* f = format; *f; ++f) {
    if (*f != L'%') {
      put(*f);
      continue;
    }
    ++f;
    if (*f == L'%') {
      put(L'%');
      continue;
    }
    bool left = false, zero = false;
    // Takes the flags in any order and number; the first digit from 1 to 9 ends them and starts
    // the width.
    for (; *f == L'-' || *f == L'0'; ++f) (*f == L'-' ? left : zero) = true;
    int width = 0;
    for (; *f >= L'0' && *f <= L'9'; ++f) width = width * 10 + (*f - L'0');
    while (*f == L'l' || *f == L'h') ++f;
    wchar_t text[40];
    const wchar_t* s = text;
    int length = 0;
    switch (*f) {
      case L'c':
        text[0] = static_cast<wchar_t>(va_arg(args, int) & 0xFFFF);
        length = 1;
        break;
      case L's':
        s = va_arg(args, const wchar_t*);
        if (!s) s = L"(null)";
        length = static_cast<int>(wcslen(s));
        break;
      case L'd':
      case L'i':
      case L'u':
      case L'x':
      case L'X': {
        uint32_t raw = static_cast<uint32_t>(va_arg(args, int));
        bool negative = (*f == L'd' || *f == L'i') && static_cast<int32_t>(raw) < 0;
        // Negating as unsigned also works for the lowest value: 0x80000000 stays 0x80000000,
        // printed as 2147483648 after the minus sign.
        uint32_t value = negative ? 0u - raw : raw;
        unsigned base = (*f == L'x' || *f == L'X') ? 16 : 10;
        const wchar_t* digits = *f == L'X' ? L"0123456789ABCDEF" : L"0123456789abcdef";
        wchar_t reversed[16];
        int r = 0;
        // The digits come out lowest first and are turned round below. The body runs at least
        // once, so 0 prints as "0".
        do {
          reversed[r++] = digits[value % base];
          value /= base;
        } while (value);
        if (negative) text[length++] = L'-';
        while (r) text[length++] = reversed[--r];
        break;
      }
      case 0:
        // The format ended inside a specifier. Stepping back makes the loop's own increment land
        // on the terminator again instead of beyond it.
        --f;
        continue;
      default:
        // An unknown letter is printed without its percent sign and takes no argument.
        put(*f);
        continue;
    }
    int pad = width > length ? width - length : 0;
    bool zeroPad = zero && !left && *f != L's' && *f != L'c';
    if (!left) {
      // Zeros go between the sign and the digits: "%05d" with -42 has two characters to pad and
      // gives "-0042". The padding was computed before the sign was taken off, so the total width
      // stays right.
      if (zeroPad && s == text && length && text[0] == L'-') {
        put(L'-');
        ++s;
        --length;
      }
      for (int i = 0; i < pad; ++i) put(zeroPad ? L'0' : L' ');
    }
    for (int i = 0; i < length; ++i) put(s[i]);
    if (left)
      for (int i = 0; i < pad; ++i) put(L' ');
  }
  buffer[n] = 0;
  va_end(args);
  // The count leaves out the terminator.
  return n;
}
