// The decimal parsers against a plain reference: same value, same ok flag.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Decimal.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Digits only (maybe none), and the limit's rule: shorter passes, equal length compares.
bool DigitsWithin(const std::wstring& digits, const std::wstring& limit) {
  for (wchar_t c : digits)
    if (c < L'0' || c > L'9') return false;
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

long long Value(const std::wstring& digits) {
  long long v = 0;
  for (wchar_t c : digits) v = v * 10 + (c - L'0');
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Mostly digits and signs, now and then any code unit.
  static const wchar_t kAlphabet[] = L"0123456789012345+-0 9";
  std::wstring text;
  for (size_t i = 0; i < size && text.size() < 24; ++i) {
    uint8_t b = data[i];
    if (b >= 0xF0 && i + 1 < size) {
      text += static_cast<wchar_t>((b << 8 | data[++i]) & 0xFFFF);
    } else {
      text += kAlphabet[b % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
    }
  }

  int ok = -1;
  uint32_t u = ParseUInt32(text.c_str(), &ok);
  bool uOk = DigitsWithin(text, L"4294967295");
  Check(ok == (uOk ? 1 : 0));
  Check(u == (uOk ? static_cast<uint32_t>(Value(text)) : 0u));

  ok = -1;
  int32_t s = ParseInt32(text.c_str(), &ok);
  bool negative = !text.empty() && text[0] == L'-';
  std::wstring rest = (!text.empty() && (text[0] == L'+' || text[0] == L'-')) ? text.substr(1) : text;
  bool sOk = DigitsWithin(rest, negative ? L"2147483648" : L"2147483647");
  Check(ok == (sOk ? 1 : 0));
  long long expected = sOk ? (negative ? -Value(rest) : Value(rest)) : 0;
  Check(static_cast<long long>(s) == expected);
  Check(ParseInt32(text.c_str(), nullptr) == s);
  return 0;
}
