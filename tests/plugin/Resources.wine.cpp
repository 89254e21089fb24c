// zorvelix.dll as a host finds it beside the tests: its resources, and that it
// needs nothing but the system's own DLLs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

std::wstring BesideTests(const wchar_t* name) {
  WCHAR exe[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

class PluginResources : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_ = LoadLibraryW(BesideTests(L"zorvelix.dll").c_str());
    ASSERT_NE(dll_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (dll_) FreeLibrary(dll_);
  }

  // The bytes of one resource, empty when it is missing.
  Bytes Resource(const WCHAR* name, const WCHAR* type) {
    HRSRC found = FindResourceW(dll_, name, type);
    if (!found) return Bytes();
    const unsigned char* data = static_cast<const unsigned char*>(LockResource(LoadResource(dll_, found)));
    return data ? Bytes(data, data + SizeofResource(dll_, found)) : Bytes();
  }

  HMODULE dll_ = nullptr;
};

unsigned Word(const Bytes& b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0xFFFFFFFFu; }
unsigned Dword(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? Word(b, at) | Word(b, at + 2) << 16 : 0xFFFFFFFFu;
}

TEST_F(PluginResources, IconLoadsAt32And16Pixels) {
  struct Case {
    int size;
    UINT flags;
  };
  // A shared load returns the first image cached for the name, whatever the
  // size asked, so the small one is loaded unshared.
  const Case cases[] = {{32, LR_SHARED}, {16, LR_DEFAULTCOLOR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    HICON icon = static_cast<HICON>(LoadImageW(dll_, MAKEINTRESOURCEW(101), IMAGE_ICON, c.size, c.size, c.flags));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP colour = {};
    ASSERT_NE(info.hbmColor, nullptr);
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, c.size);
    EXPECT_EQ(colour.bmHeight, c.size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (!(c.flags & LR_SHARED)) DestroyIcon(icon);
  }
}

// The group holds exactly two 16-colour images, 32x32 then 16x16, and each
// image is a 4-bit bitmap of that size (colour and mask: twice the height).
TEST_F(PluginResources, IconGroupIsTwoSixteenColourImages) {
  Bytes group = Resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(Word(group, 0), 0u);
  EXPECT_EQ(Word(group, 2), 1u);  // icons, not cursors
  ASSERT_EQ(Word(group, 4), 2u);
  const unsigned sizes[] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(sizes[i]);
    size_t entry = 6 + 14 * i;
    EXPECT_EQ(group[entry], sizes[i]);
    EXPECT_EQ(group[entry + 1], sizes[i]);
    EXPECT_EQ(group[entry + 2], 16u);      // colours
    EXPECT_EQ(Word(group, entry + 4), 1u);  // planes
    EXPECT_EQ(Word(group, entry + 6), 4u);  // bits per pixel
    Bytes image = Resource(MAKEINTRESOURCEW(Word(group, entry + 12)), RT_ICON);
    ASSERT_EQ(Dword(group, entry + 8), image.size());
    EXPECT_EQ(Dword(image, 0), sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(Dword(image, 4), sizes[i]);
    EXPECT_EQ(Dword(image, 8), 2 * sizes[i]);
    EXPECT_EQ(Word(image, 14), 4u);
    EXPECT_EQ(Dword(image, 16), static_cast<unsigned>(BI_RGB));
  }
}

TEST_F(PluginResources, ManifestAsksForNoElevatedRights) {
  Bytes manifest = Resource(MAKEINTRESOURCEW(2), RT_MANIFEST);  // a DLL's, ISOLATIONAWARE_MANIFEST_RESOURCE_ID
  ASSERT_FALSE(manifest.empty());
  std::string text(manifest.begin(), manifest.end());
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("requireAdministrator"), std::string::npos);
  EXPECT_EQ(text.find("Common-Controls"), std::string::npos) << "no dependency is asked for";
  EXPECT_TRUE(Resource(MAKEINTRESOURCEW(1), RT_MANIFEST).empty()) << "an executable's manifest id";
}

// The names in a PE32 file's import directory, read from the file on disk.
bool ImportedDlls(const Bytes& pe, std::vector<std::string>* names, unsigned* delayImports) {
  unsigned nt = Dword(pe, 0x3C);
  if (Word(pe, 0) != 0x5A4D || Dword(pe, nt) != 0x4550 || Word(pe, nt + 24) != 0x10B) return false;
  unsigned sectionCount = Word(pe, nt + 6);
  unsigned sections = nt + 24 + Word(pe, nt + 20);
  unsigned directories = nt + 24 + 96;
  auto fileOffset = [&](unsigned rva) -> size_t {
    for (unsigned s = 0; s < sectionCount; ++s) {
      unsigned at = sections + 40 * s;
      unsigned virtualAddress = Dword(pe, at + 12), rawSize = Dword(pe, at + 16), raw = Dword(pe, at + 20);
      if (rva >= virtualAddress && rva < virtualAddress + rawSize) return raw + (rva - virtualAddress);
    }
    return pe.size();
  };
  *delayImports = Dword(pe, directories + 8 * IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT + 4);
  size_t descriptor = fileOffset(Dword(pe, directories + 8 * IMAGE_DIRECTORY_ENTRY_IMPORT));
  for (; descriptor + 20 <= pe.size(); descriptor += 20) {
    unsigned nameRva = Dword(pe, descriptor + 12);
    if (!nameRva) return true;  // the zero descriptor ends the list
    size_t at = fileOffset(nameRva);
    std::string name;
    while (at < pe.size() && pe[at]) name += static_cast<char>(pe[at++]);
    names->push_back(name);
  }
  return false;
}

TEST(PluginImports, OnlySystemDllsAreImported) {
  WCHAR system[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  for (const wchar_t* file : {L"zorvelix.dll", L"zvjoy.dll"}) {
    SCOPED_TRACE(testing::Message() << file);
    Bytes pe;
    ASSERT_TRUE(ReadBytes(BesideTests(file), &pe));
    std::vector<std::string> names;
    unsigned delayImports = 0;
    ASSERT_TRUE(ImportedDlls(pe, &names, &delayImports));
    EXPECT_EQ(delayImports, 0u);
    bool kernel = false;
    for (const std::string& name : names) {
      std::wstring lower;
      for (char ch : name) lower += static_cast<wchar_t>(std::towlower(static_cast<unsigned char>(ch)));
      SCOPED_TRACE(name);
      kernel = kernel || lower == L"kernel32.dll";
      EXPECT_NE(lower.compare(0, 3, L"lib"), 0) << "a runtime DLL of the compiler";
      EXPECT_NE(GetFileAttributesW((std::wstring(system) + L"\\" + lower).c_str()), INVALID_FILE_ATTRIBUTES)
          << "not in the system folder";
    }
    EXPECT_TRUE(kernel) << "every program imports kernel32.dll";
  }
}

}  // namespace
