// The VERSIONINFO of the files we ship, read back through the platform's own version
// functions (what Explorer's details show), against the one place the version is written.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

#include "res/Version.h"
#include "support/TestFiles.h"

namespace {

struct Shipped {
  const wchar_t* name;
  DWORD fileType;
};
// Every TEST_P below runs once for each entry, with the file type its fixed part must state.
const Shipped kShipped[] = {{L"zorvelix.dll", VFT_DLL}, {L"zorvelix-host.exe", VFT_APP}};

// Found by googletest when it prints a parameter; without it a failure would show the struct's raw
// bytes. Narrowing by cast suits names in plain ASCII only.
void PrintTo(const Shipped& file, std::ostream* out) {
  for (const wchar_t* c = file.name; *c; ++c) *out << static_cast<char>(*c);
}

class VersionInfo : public ::testing::TestWithParam<Shipped> {
 protected:
  // Loads the file's whole version resource into block. A fatal failure here keeps the test body
  // from running, so the tests can rely on a filled block.
  void SetUp() override {
    std::wstring path = BesideTests(GetParam().name);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no VERSIONINFO, error " << GetLastError();
    block.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  }

  // A value of the Japanese string table, UTF-16 (code page 1200).
  std::wstring Text(const wchar_t* key) {
    // The table's name is the language and the code page in hexadecimal: 0411, then 04b0, which is
    // 1200.
    std::wstring query = std::wstring(L"\\StringFileInfo\\041104b0\\") + key;
    void* value = nullptr;
    UINT length = 0;
    // A missing key gets a text of its own, so it can be told from a value that is present but
    // empty.
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return L"<missing>";
    return static_cast<const wchar_t*>(value);
  }

  // VerQueryValueW hands out pointers into this buffer, so it must stay unchanged while they are
  // in use.
  std::vector<BYTE> block;
};

TEST_P(VersionInfo, FixedPartCarriesTheVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // Two 16-bit parts to each DWORD: version 1.2.3 gives high 0x00010002 and low 0x00030000, its
  // fourth part being zero.
  const DWORD high = ZV_VERSION_MAJOR << 16 | ZV_VERSION_MINOR, low = ZV_VERSION_REVISION << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileFlags, 0u) << "neither a debug nor a pre-release build";
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, GetParam().fileType);
  EXPECT_EQ(fixed->dwFileDateMS | fixed->dwFileDateLS, 0u) << "no build date";
}

TEST_P(VersionInfo, OneJapaneseTableInUtf16) {
  struct Translation {
    WORD language, codePage;
  }* translations = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
  // One pair is 4 bytes; a second translation would make the length 8.
  ASSERT_EQ(length, sizeof *translations);
  EXPECT_EQ(translations->language, 0x0411);
  EXPECT_EQ(translations->codePage, 1200);
}

TEST_P(VersionInfo, TextsComeFromTheVersionHeader) {
  struct Row {
    const wchar_t* key;
    std::wstring value;
  };
  // The empty wide literal in front joins with the header's narrow one and makes the whole text
  // wide.
  const Row rows[] = {
      {L"CompanyName", L"" ZV_MAKER},
      {L"FileVersion", L"" ZV_VERSION_TEXT},
      {L"ProductVersion", L"" ZV_VERSION_TEXT},
      {L"ProductName", L"" ZV_PRODUCT_NAME},
      {L"LegalCopyright", L"" ZV_COPYRIGHT},
      {L"OriginalFilename", GetParam().name},
  };
  for (const Row& row : rows) EXPECT_EQ(Text(row.key), row.value) << testing::PrintToString(std::wstring(row.key));
  // Checked only for being there and not empty, since no expected text is given here.
  EXPECT_NE(Text(L"FileDescription"), L"<missing>");
  EXPECT_NE(Text(L"FileDescription"), L"");
}

// Test names may hold only letters, digits and underscores, so "zorvelix-host.exe" becomes
// "zorvelix_host_exe".
std::string Name(const testing::TestParamInfo<Shipped>& info) {
  std::string name;
  for (const wchar_t* c = info.param.name; *c; ++c) name += iswalnum(*c) ? static_cast<char>(*c) : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionInfo, testing::ValuesIn(kShipped), Name);

// What the header derives, from its parts: a slip in the derivation would show in
// every file at once and pass the comparisons above.
TEST(VersionHeader, DerivedTexts) {
  char text[32];
  // Puts the text together again from the numbers: parts 1, 2, 3 and a suffix "b" would give
  // "1.2.3b".
  wsprintfA(text, "%d.%d.%d%s", ZV_VERSION_MAJOR, ZV_VERSION_MINOR, ZV_VERSION_REVISION, ZV_VERSION_SUFFIX);
  EXPECT_STREQ(ZV_VERSION_TEXT, text);
  EXPECT_EQ(std::string(ZV_COPYRIGHT), std::string("Copyright (C) ") + ZV_COPYRIGHT_YEAR + " " + ZV_MAKER);
}

}  // namespace
