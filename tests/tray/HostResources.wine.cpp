// zorvelix-host.exe as it lies beside the DLL: a windowed program with no console,
// a manifest that asks for no elevation and declares DPI awareness, and the plug-in's
// own icon as its icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

// Takes the running test program's own path, keeps it up to and including the last backslash and
// appends `name`, so the result does not depend on the current folder.
std::wstring Beside(const wchar_t* name) {
  WCHAR exe[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

// Copies the resource's bytes out, so the result stays valid after the module is freed. A resource
// that is not found or cannot be loaded comes back as empty bytes.
Bytes Resource(HMODULE module, const WCHAR* name, const WCHAR* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return Bytes();
  const unsigned char* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  return data ? Bytes(data, data + SizeofResource(module, found)) : Bytes();
}

// An icon group's images, each as its RT_ICON bytes, in the group's order.
std::vector<Bytes> IconImages(HMODULE module, const WCHAR* group) {
  std::vector<Bytes> images;
  Bytes dir = Resource(module, group, RT_GROUP_ICON);
  if (dir.size() < 6) return images;
  // The group starts with a 6-byte header whose last two bytes are the image count, low byte
  // first. Entries of 14 bytes follow, each ending in the id of its RT_ICON resource: for i = 1
  // the entry starts at 20 and the id is at 32 and 33. The loop also stops at the first entry that
  // does not fit in the data, whatever the count says.
  unsigned count = dir[4] | dir[5] << 8;
  for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= dir.size(); ++i) {
    size_t at = 6 + 14 * i;
    unsigned id = dir[at + 12] | dir[at + 13] << 8;
    images.push_back(Resource(module, MAKEINTRESOURCEW(id), RT_ICON));
  }
  return images;
}

class HostResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data files, both can be searched for resources without any of their code running.
    program = LoadLibraryExW(Beside(L"zorvelix-host.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    plugin = LoadLibraryExW(Beside(L"zorvelix.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so either handle may still be null.
    if (program) FreeLibrary(program);
    if (plugin) FreeLibrary(plugin);
  }
  HMODULE program = nullptr, plugin = nullptr;
};

TEST_F(HostResources, ManifestAsksForNoElevationAndIsDpiAware) {
  Bytes manifest = Resource(program, MAKEINTRESOURCEW(1), RT_MANIFEST);  // a program's manifest id
  ASSERT_FALSE(manifest.empty());
  std::string text(manifest.begin(), manifest.end());
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
      << text;
  EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos) << text;
  EXPECT_EQ(text.find("Common-Controls"), std::string::npos) << "the plug-in's dialogs look as in any host";
}

TEST_F(HostResources, ItsIconIsThePluginsIcon) {
  std::vector<Bytes> own = IconImages(program, MAKEINTRESOURCEW(1));
  std::vector<Bytes> plugins = IconImages(plugin, MAKEINTRESOURCEW(101));
  // The exact count comes first, since two empty lists would otherwise compare as equal.
  ASSERT_EQ(plugins.size(), 2u);
  ASSERT_EQ(own.size(), plugins.size());
  for (size_t i = 0; i < own.size(); ++i) EXPECT_TRUE(own[i] == plugins[i]) << "image " << i;
}

TEST(HostProgramFile, IsAWindowedProgramWithoutAConsole) {
  Bytes pe;
  ASSERT_TRUE(ReadBytes(Beside(L"zorvelix-host.exe"), &pe));
  ASSERT_GT(pe.size(), 0x40u);
  // The four bytes at 0x3C hold the offset of the PE signature, low byte first.
  size_t nt = pe[0x3C] | pe[0x3D] << 8 | pe[0x3E] << 16 | pe[0x3F] << 24;
  // The signature (4 bytes) and file header (20) put the optional header at nt + 24. Its subsystem
  // field is at 68 and 69, so this bound covers every read below.
  ASSERT_LT(nt + 24 + 70, pe.size());
  EXPECT_EQ(pe[nt + 24] | pe[nt + 25] << 8, 0x10B) << "PE32, for the 32-bit plug-in";
  EXPECT_EQ(pe[nt + 24 + 68] | pe[nt + 24 + 69] << 8, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
