// The live mapping table with its defaults and its settings file.
#pragma once
#include <windows.h>

#include "mapping/HCFile.h"
#include "mapping/MappingTable.h"

// What a load of a settings file found. A file that is there but could not be read
// (held by another program, damaged, written by another version) is still the user's:
// it must not be written over as if there had been none.
enum LoadOutcome { LOAD_NO_FILE, LOAD_UNREADABLE, LOAD_DONE };

// What an open for a load that failed with `error` means: only a name that leads to
// nothing is no file; any other refusal is a file that could not be read.
LoadOutcome OutcomeOfFailedOpen(DWORD error);

class HCZorvelInfo {
 public:
  HCZorvelInfo() { SetDefault(); }
  virtual ~HCZorvelInfo() {}

  void SetDefault();
  void ClearStamps();
  // Header and table through an open file; 1 or 0. A read that fails leaves the table as it was.
  int ReadFrom(HCFile& file);
  int WriteTo(HCFile& file);
  // Reads the file into this table, all or nothing. Whatever ReadFrom refuses counts
  // as a file that could not be read.
  LoadOutcome Load(const WCHAR* path);
  int LoadFile(const WCHAR* path) { return Load(path) == LOAD_DONE; }
  // Reads the file aside and copies it over this table only when all of it was good.
  int ReplaceFromFile(const WCHAR* path);
  // Writes a temporary file of a name of its own beside `path` and, once complete,
  // replaces `path` with it (keeping the target's attributes and security) or moves it
  // into place, so a failure at any point leaves the previous file as it was. Where no
  // temporary can be made (its name would pass MAX_PATH, or the folder refuses new
  // files while the target is writable) the file is written in place.
  int SaveFile(const WCHAR* path);

 private:
  int WriteInPlace(const WCHAR* path, bool exists);

 public:
  MappingTable table;
};
