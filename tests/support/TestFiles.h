// File fixtures that work through the Win32 file API, so the same test runs on
// the stand-in's volume and on Wine's real one.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// A fresh folder under the temporary path; the files named through Path() (and
// their ".tmp" companions) and the folder are removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& Dir() const { return dir_; }
  std::wstring Path(const std::wstring& name);

 private:
  std::wstring dir_;
  std::vector<std::wstring> names_;
};

bool ReadBytes(const std::wstring& path, Bytes* bytes);
bool WriteBytes(const std::wstring& path, const Bytes& bytes);
bool Exists(const std::wstring& path);

// A file in the test program's own folder, where the build puts the DLLs it tests.
std::wstring BesideTests(const wchar_t* name);

// Hex dump for readable assertion failures.
std::string Hex(const Bytes& bytes, size_t limit = 64);

#ifdef _WIN32
// The same path on Y:, which the Wine prefix of the tests makes a second letter for C:.
std::wstring OnSecondDrive(const std::wstring& path);

// A wide text as UTF-8, so an assertion failure shows Japanese texts as they are.
std::string Utf8(const std::wstring& text);
#endif
