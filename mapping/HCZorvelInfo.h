// The live mapping table with its defaults and its settings file.
#pragma once
#include <windows.h>

#include "mapping/HCFile.h"
#include "mapping/MappingTable.h"

// What a load of a settings file found. A file that is there but could not be read
// (held by another program, damaged, written by another version) is still the user's:
// it must not be written over as if there had been none.
enum LoadOutcome {
  LOAD_NO_FILE,
  LOAD_UNREADABLE,
  LOAD_DONE,
  LOAD_FIRST_PART,  // its first part taken, its extension block damaged: also not read
};

// What an open for a load that failed with `error` means: only a name that leads to
// nothing is no file; any other refusal is a file that could not be read.
LoadOutcome OutcomeOfFailedOpen(DWORD error);

// What a read through an open file made of it.
enum ReadResult {
  READ_REFUSED = 0,            // nothing of the file taken
  READ_WHOLE = 1,              // every part of it taken
  READ_EXTENSION_DAMAGED = 2,  // its first part good, its extension block damaged
};

class HCZorvelInfo {
 public:
  HCZorvelInfo() { SetDefault(); }
  virtual ~HCZorvelInfo() {}

  void SetDefault();
  void ClearStamps();
  // The whole file through an open one: the first part, then its extension block where
  // it has one (without one the extension takes its defaults). A LoadOutcome; the table
  // changes only for READ_WHOLE.
  int ReadFrom(HCFile& file);
  // Both parts in one write.
  int WriteTo(HCFile& file);
  // Reads the file into this table, all or nothing. Whatever ReadFrom does not take
  // whole counts as a file that could not be read.
  LoadOutcome Load(const WCHAR* path);
  int LoadFile(const WCHAR* path) { return Load(path) == LOAD_DONE; }
  // As Load, except that a file whose only fault is a damaged extension block still
  // gives its first part, the extension taking its defaults (LOAD_FIRST_PART).
  LoadOutcome LoadFirstPart(const WCHAR* path);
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
  // Both parts into `incoming`, which holds the defaults; a LoadOutcome.
  static int ReadParts(HCFile& file, MappingTable& incoming);

 public:
  MappingTable table;
};
