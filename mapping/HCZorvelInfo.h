// The live mapping table with its defaults and its settings file.
#pragma once
#include <windows.h>

#include "mapping/HCFile.h"
#include "mapping/MappingTable.h"

// What a load made of a file.
enum LoadOutcome {
  LOAD_REFUSED = 0,            // nothing of the file taken
  LOAD_WHOLE = 1,              // every part of it taken
  LOAD_EXTENSION_DAMAGED = 2,  // its first part good, its extension block damaged
};

class HCZorvelInfo {
 public:
  HCZorvelInfo() { SetDefault(); }
  virtual ~HCZorvelInfo() {}

  void SetDefault();
  void ClearStamps();
  // The whole file through an open one: the first part, then its extension block where
  // it has one (without one the extension takes its defaults). A LoadOutcome; the table
  // changes only for LOAD_WHOLE.
  int ReadFrom(HCFile& file);
  // Both parts in one write.
  int WriteTo(HCFile& file);
  // Reads the file into this table, all or nothing; 1 or 0.
  int LoadFile(const WCHAR* path);
  // As LoadFile, except that a file whose only fault is a damaged extension block still
  // gives its first part, the extension taking its defaults. A LoadOutcome.
  int LoadFirstPart(const WCHAR* path);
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
