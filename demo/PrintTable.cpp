// Prints a mapping table in readable form: the defaults, or the settings file named
// on the command line. One row per input: label, action, mode and times, rapid fire.
#include <windows.h>

#include <cstdio>
#include <string>

#include "mapping/HCZorvelInfo.h"
#include "ui/EntrySummary.h"

namespace {

std::string Utf8(const WCHAR* text) {
  std::string out;
  for (; *text; ++text) {
    unsigned c = static_cast<unsigned>(*text);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Pads to a column of `width` terminal cells; CJK and full-width characters take two.
std::string Column(const WCHAR* text, int width) {
  int cells = 0;
  for (const WCHAR* p = text; *p; ++p) cells += (*p >= 0x1100 && !(*p >= 0x2190 && *p <= 0x21FF)) ? 2 : 1;
  std::string out = Utf8(text);
  for (; cells < width; ++cells) out += ' ';
  return out + "  ";
}

}  // namespace

int main(int argc, char** argv) {
  HCZorvelInfo info;
  if (argc > 1) {
    // The stand-in volume is empty: copy the host file in under a Windows name.
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
      std::fprintf(stderr, "cannot open %s\n", argv[1]);
      return 1;
    }
    unsigned char bytes[4096];
    size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    HANDLE h = CreateFileW(L"C:\\Temp\\zorvelix.cfg", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, bytes, static_cast<DWORD>(n), &done, nullptr);
    CloseHandle(h);
    if (!info.LoadFile(L"C:\\Temp\\zorvelix.cfg")) {
      std::fprintf(stderr, "%s is not a settings file; showing the defaults\n", argv[1]);
    }
  }
  std::printf("controller %d, polling every %d ms\n\n", info.table.deviceIndex, info.table.pollInterval);
  std::printf("%s%s%s%s\n", Column(L"入力", 8).c_str(), Column(L"動作タイプ", 30).c_str(),
              Column(L"動作モード", 24).c_str(), Utf8(L"連射").c_str());
  for (int i = 0; i < kInputCount; ++i) {
    const MappingEntry& e = info.table.entries[i];
    WCHAR label[16], action[kSummaryLength], mode[kSummaryLength], rapid[64];
    FormatInputLabel(i, label);
    FormatActionSummary(e, action);
    FormatModeSummary(e, mode);
    if (e.rapidFire)
      wsprintfW(rapid, L"有 連射間隔:%d", e.rapidInterval);
    else
      wsprintfW(rapid, L"無");
    std::printf("%s%s%s%s\n", Column(label, 8).c_str(), Column(action, 30).c_str(), Column(mode, 24).c_str(),
                Utf8(rapid).c_str());
  }
  return 0;
}
