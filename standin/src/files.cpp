// In-memory volume behind CreateFileW and friends, with faults a test can inject.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "standin/control.h"
#include "state.h"

namespace {

// Keeps files as byte vectors in one process-wide Volume and answers the Win32 file calls from it,
// so no real disk is touched. A path is folded to a key first; CreateFileW ties that key to a
// handle with its access, sharing and position, and the calls that take a handle go from it to the
// key and then to the FileNode. Code that uses the Volume holds its lock for the whole call. The
// functions in namespace standin fill and inspect the volume and arm faults, which stay armed
// until they are changed or ResetFiles clears them.
struct FileNode {
  std::wstring name;  // as created
  std::vector<unsigned char> bytes;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  bool unflushed = false;  // written since the last FlushFileBuffers: not yet on the disk
};

// What one handle may do and where it stands. It holds the key and not the node, which works
// because an open file is refused by move, replace and delete, so the key keeps naming an entry in
// Volume::files. Two handles on one file share its bytes but each has its own position.
struct OpenFile {
  std::wstring key;
  DWORD access;
  DWORD share;
  size_t position = 0;
};

struct Volume {
  // Not recursive: the helpers that take a Volume& expect the caller to hold it and must not lock
  // it again.
  std::mutex lock;
  std::map<std::wstring, std::shared_ptr<FileNode>> files;  // by folded path
  std::set<std::wstring> folders;                            // folded, no trailing '\'
  std::map<HANDLE, OpenFile> handles;
  // Grows by 4 with each open and is not put back by ResetFiles, so a handle kept from before a
  // reset stays invalid instead of matching a new file.
  uintptr_t nextHandle = 0x1000;
  std::function<bool(const std::wstring&, DWORD)> failCreate;
  DWORD failCreateError = ERROR_ACCESS_DENIED;
  // Bytes WriteFile still stores; negative means no limit. writeReportsError decides whether the
  // write that runs over it fails or returns TRUE with a short count.
  long long writeBudget = -1;
  bool writeReportsError = true;
  bool failMoves = false;
  // The error ReplaceFileW fails with; 0 lets it go through.
  DWORD failReplaces = 0;
  bool failReads = false;
  long long readBudget = -1;  // bytes ReadFile still transfers before it fails; negative: no limit
  // Paths as DeleteFileW received them, refused deletions included.
  std::vector<std::wstring> deleteRequests;
  bool failFlushes = false;
  std::wstring currentDirectory = L"C:\\Temp";
  bool failCurrentDirectory = false;
};

Volume& volume() {
  static Volume v;
  // Runs once, on the first call, so C:\Temp is there even if ResetFiles was never called. The
  // comma drops what insert returns and gives the static its value.
  static bool booted = (v.folders.insert(L"c:\\temp"), true);
  (void)booted;
  return v;
}

// Makes the key under which files and folders are stored, so "C:/Temp/" and "c:\temp" meet as
// "c:\temp". Only the letters A to Z are lowered. Trailing backslashes go, but not below three
// characters, so the root "c:\" keeps its own.
std::wstring Fold(const std::wstring& path) {
  std::wstring out = path;
  for (auto& c : out) {
    if (c == L'/') c = L'\\';
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  while (out.size() > 3 && out.back() == L'\\') out.pop_back();
  return out;
}

// Expects a folded path. "c:\temp\a.txt" gives "c:\temp"; "c:\a.txt" gives "c:\" with its
// backslash, the form FolderExists knows as a root. A name without a backslash gives an empty
// string, which is no folder, so CreateFileW answers ERROR_PATH_NOT_FOUND for it.
std::wstring ParentOf(const std::wstring& folded) {
  size_t slash = folded.find_last_of(L'\\');
  if (slash == std::wstring::npos) return std::wstring();
  if (slash == 2) return folded.substr(0, 3);  // "c:\"
  return folded.substr(0, slash);
}

bool FolderExists(Volume& v, const std::wstring& folded) {
  // A drive root exists for every letter and is not kept in folders, which is also why
  // RemoveDirectoryW cannot find one.
  if (folded.size() == 3 && folded[1] == L':') return true;
  return v.folders.count(folded) != 0;
}

// Sharing rules: every open must allow what the others do, both ways.
bool SharingAllows(Volume& v, const std::wstring& key, DWORD access, DWORD share) {
  for (auto& [h, f] : v.handles) {
    if (f.key != key) continue;
    // First direction: the new access against what the earlier handle shares.
    if ((access & GENERIC_READ) && !(f.share & FILE_SHARE_READ)) return false;
    if ((access & GENERIC_WRITE) && !(f.share & FILE_SHARE_WRITE)) return false;
    // Second direction: the earlier handle's access against what the new one shares. With a writer
    // open that shares reading, a reader passing just FILE_SHARE_READ gets through the checks
    // above and is refused here, as it does not allow the writer.
    if ((f.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
    if ((f.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
  }
  return true;
}

// True for a handle of any access; unlike an open, a move, replace or delete does not look at the
// sharing flags.
bool IsOpen(Volume& v, const std::wstring& key) {
  for (auto& [h, f] : v.handles)
    if (f.key == key) return true;
  return false;
}

}  // namespace

void standin_internal::ResetFiles() {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.files.clear();
  v.folders.clear();
  v.handles.clear();
  // Without this folder, opening a file in C:\Temp after a reset would fail with
  // ERROR_PATH_NOT_FOUND.
  v.folders.insert(L"c:\\temp");
  v.failCreate = nullptr;
  v.writeBudget = -1;
  v.writeReportsError = true;
  v.failMoves = false;
  v.failReplaces = 0;
  v.failReads = false;
  v.readBudget = -1;
  v.deleteRequests.clear();
  v.failFlushes = false;
  v.currentDirectory = L"C:\\Temp";
  v.failCurrentDirectory = false;
}

// Checks run from the injected fault through path, disposition and read-only attribute to sharing,
// and the first to fail picks the error. Nothing in the volume changes until they have all passed,
// so a refused CREATE_ALWAYS leaves the old bytes in place.
HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                          DWORD, HANDLE) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring key = Fold(name);
  // The predicate sees the name as the caller wrote it, not folded. It runs with the volume
  // locked, so it must not call back into functions that take the same lock.
  if (v.failCreate && v.failCreate(name, access)) {
    SetLastError(v.failCreateError);
    return INVALID_HANDLE_VALUE;
  }
  // Two refusals share this test: a missing parent folder, and a path that is itself a folder,
  // which is told apart by ERROR_ACCESS_DENIED.
  if (!FolderExists(v, ParentOf(key)) || FolderExists(v, key)) {
    SetLastError(FolderExists(v, key) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto it = v.files.find(key);
  bool exists = it != v.files.end();
  switch (disposition) {
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (exists && (access & GENERIC_WRITE) && (it->second->attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (!SharingAllows(v, key, access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  if (!exists) {
    auto node = std::make_shared<FileNode>();
    node->name = name;
    v.files[key] = node;
  } else if (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
    it->second->bytes.clear();
  }
  HANDLE h = reinterpret_cast<HANDLE>(v.nextHandle);
  v.nextHandle += 4;
  v.handles[h] = OpenFile{key, access, share, 0};
  // An open that succeeds sets the last error too: with CREATE_ALWAYS and OPEN_ALWAYS it is how
  // the caller learns that the file was there before.
  SetLastError((exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
  return h;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (done) *done = 0;
  auto h = v.handles.find(file);
  if (h == v.handles.end() || !(h->second.access & GENERIC_READ)) {
    SetLastError(h == v.handles.end() ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto& bytes = v.files[h->second.key]->bytes;
  size_t pos = h->second.position;
  // The bytes really available, 0 at or past the end. Such a read still returns TRUE with *done at
  // 0, which is how the end of the file shows.
  size_t n = pos < bytes.size() ? std::min<size_t>(count, bytes.size() - pos) : 0;
  // A read that does not fit the budget fails whole and costs nothing. With a budget of 10, a read
  // of 8 leaves 2, and a following read with 5 bytes available transfers none. Asking for 4096
  // from a 6-byte file costs 6.
  if (v.failReads || (v.readBudget >= 0 && static_cast<long long>(n) > v.readBudget)) {
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  if (v.readBudget >= 0) v.readBudget -= static_cast<long long>(n);
  if (n) std::memcpy(buffer, bytes.data() + pos, n);
  h->second.position += n;
  if (done) *done = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (done) *done = 0;
  auto h = v.handles.find(file);
  if (h == v.handles.end() || !(h->second.access & GENERIC_WRITE)) {
    SetLastError(h == v.handles.end() ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  size_t n = count;
  bool shortWrite = false;
  // Unlike a read, a write over the budget stores the part that fits. With 10 allowed, a write of
  // 8 leaves 2; the next write of 5 stores 2 and sets *done to 2, and later ones store nothing.
  if (v.writeBudget >= 0 && static_cast<long long>(n) > v.writeBudget) {
    n = static_cast<size_t>(v.writeBudget);
    shortWrite = true;
  }
  if (v.writeBudget >= 0) v.writeBudget -= static_cast<long long>(n);
  FileNode& node = *v.files[h->second.key];
  // Stays set once raised, until FlushFileBuffers succeeds; a write that stored no bytes does not
  // raise it.
  node.unflushed = node.unflushed || n > 0;
  auto& bytes = node.bytes;
  size_t pos = h->second.position;
  // Grows the file only when the write passes its end. If another handle emptied the file
  // meanwhile, resize fills the gap up to this handle's position with zeros.
  if (bytes.size() < pos + n) bytes.resize(pos + n);
  if (n) std::memcpy(bytes.data() + pos, buffer, n);
  h->second.position += n;
  if (done) *done = static_cast<DWORD>(n);
  // The partial bytes and *done are already in place here. With reporting off the call returns
  // TRUE, and the count alone shows the short write.
  if (shortWrite && v.writeReportsError) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  auto h = v.handles.find(file);
  if (h == v.handles.end() || !(h->second.access & GENERIC_WRITE)) {
    SetLastError(h == v.handles.end() ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (v.failFlushes) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  // The flag belongs to the file, so this also covers bytes written through another handle.
  v.files[h->second.key]->unflushed = false;
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE object) {
  // Asked before the volume is locked, so threads and events are closed without holding this lock.
  if (standin_internal::CloseOtherHandle(object)) return TRUE;
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  // Closing removes the entry, so a second close of the same file handle fails here.
  if (!v.handles.erase(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD high) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  auto h = v.handles.find(file);
  if (h == v.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFFu;
  }
  if (high) *high = 0;
  return static_cast<DWORD>(v.files[h->second.key]->bytes.size());
}

// Moves the node itself to the new key, so bytes, attributes and the unflushed flag travel with
// it. The source must be closed, and an existing target needs MOVEFILE_REPLACE_EXISTING and must
// be closed and writable.
BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring a = Fold(from), b = Fold(to);
  auto src = v.files.find(a);
  if (src == v.files.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (v.failMoves || IsOpen(v, a)) {
    SetLastError(v.failMoves ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (!FolderExists(v, ParentOf(b))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  auto dst = v.files.find(b);
  // When both paths fold to one key, as in a change of letter case, the target is the source
  // itself and there is nothing to replace.
  if (dst != v.files.end() && a != b) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if ((dst->second->attributes & FILE_ATTRIBUTE_READONLY) || IsOpen(v, b)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  // This copy of the shared pointer keeps the node alive while its old entry is erased.
  auto node = src->second;
  v.files.erase(src);
  node->name = to;
  v.files[b] = node;
  return TRUE;
}

// The replaced file takes the replacement's bytes and keeps its own name and attributes.
BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  // A backup name is refused, as no backup copy is made here.
  if (!replaced || !replacement || backup) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring a = Fold(replaced), b = Fold(replacement);
  auto target = v.files.find(a), source = v.files.find(b);
  if (target == v.files.end() || source == v.files.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (IsOpen(v, a) || IsOpen(v, b)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (target->second->attributes & FILE_ATTRIBUTE_READONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (v.failReplaces) {
    // This error has an effect of its own: the replaced file is gone while the replacement stays
    // under its own name. Other injected errors leave both files as they were.
    if (v.failReplaces == ERROR_UNABLE_TO_MOVE_REPLACEMENT) v.files.erase(target);
    SetLastError(v.failReplaces);
    return FALSE;
  }
  target->second->bytes = source->second->bytes;
  v.files.erase(source);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR name) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Recorded before the checks, so DeleteRequests also shows attempts on missing, read-only or
  // open files.
  v.deleteRequests.push_back(name);
  std::wstring key = Fold(name);
  auto it = v.files.find(key);
  if (it == v.files.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if ((it->second->attributes & FILE_ATTRIBUTE_READONLY) || IsOpen(v, key)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  v.files.erase(it);
  return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!name) return INVALID_FILE_ATTRIBUTES;
  std::wstring key = Fold(name);
  // Folders carry no stored attributes, so each one answers with just the directory bit.
  if (FolderExists(v, key)) return FILE_ATTRIBUTE_DIRECTORY;
  auto it = v.files.find(key);
  if (it == v.files.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return it->second->attributes;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!name) return FALSE;
  auto it = v.files.find(Fold(name));
  if (it == v.files.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Zero is stored as FILE_ATTRIBUTE_NORMAL, so GetFileAttributesW does not report 0 for a file.
  it->second->attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!name) return FALSE;
  std::wstring key = Fold(name);
  if (FolderExists(v, key) || v.files.count(key)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // Makes one level at a time; PutFile is the call that fills in missing parents.
  if (!FolderExists(v, ParentOf(key))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  v.folders.insert(key);
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (!name) return FALSE;
  std::wstring key = Fold(name);
  if (!v.folders.count(key)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The added backslash keeps a sibling apart: a file in "c:\temp2" does not count as content of
  // "c:\temp".
  std::wstring prefix = key + L"\\";
  for (auto& [k, f] : v.files)
    if (k.compare(0, prefix.size(), prefix) == 0) {
      SetLastError(145);  // ERROR_DIR_NOT_EMPTY
      return FALSE;
    }
  v.folders.erase(key);
  return TRUE;
}

DWORD WINAPI GetTempPathW(DWORD count, LPWSTR buffer) {
  static const wchar_t kTemp[] = L"C:\\Temp\\";
  DWORD length = static_cast<DWORD>(wcslen(kTemp));
  // The text has 8 characters, so a count of 8 is too small and returns 9, while a count of 9
  // copies it with its terminator and returns 8.
  if (!buffer || count <= length) return length + 1;
  std::memcpy(buffer, kTemp, (length + 1) * sizeof(wchar_t));
  return length;
}

// As the platform: the length without the terminator, or the size needed with it
// when the buffer is too small (nothing written then), or 0 on failure.
DWORD WINAPI GetCurrentDirectoryW(DWORD count, LPWSTR buffer) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  if (v.failCurrentDirectory) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  DWORD length = static_cast<DWORD>(v.currentDirectory.size());
  // For "C:\Temp", 7 characters, a count of 7 returns 8 and a count of 8 returns 7.
  if (!buffer || count <= length) return length + 1;
  std::memcpy(buffer, v.currentDirectory.c_str(), (length + 1) * sizeof(wchar_t));
  return length;
}

namespace standin {

void SetCurrentDirectoryText(const std::wstring& directory, bool fail) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.currentDirectory = directory;
  v.failCurrentDirectory = fail;
}

// Ignores sharing, attributes and armed faults. An existing file gets a fresh node with normal
// attributes and no unflushed mark.
void PutFile(const std::wstring& path, const std::vector<unsigned char>& bytes) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  std::wstring key = Fold(path);
  // Make the folders on the way, as a test fixture would.
  for (std::wstring p = ParentOf(key); p.size() > 3 && !v.folders.count(p); p = ParentOf(p)) v.folders.insert(p);
  auto node = std::make_shared<FileNode>();
  node->name = path;
  node->bytes = bytes;
  v.files[key] = node;
}

// A null bytes pointer just asks whether the file is there, which FileExists uses; folders are not
// found.
bool FileBytes(const std::wstring& path, std::vector<unsigned char>* bytes) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  auto it = v.files.find(Fold(path));
  if (it == v.files.end()) return false;
  if (bytes) *bytes = it->second->bytes;
  return true;
}

bool FileExists(const std::wstring& path) { return FileBytes(path, nullptr); }

bool FileUnflushed(const std::wstring& path) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  auto it = v.files.find(Fold(path));
  return it != v.files.end() && it->second->unflushed;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  std::wstring key = Fold(folder);
  std::vector<std::wstring> out;
  // Lists direct children only, by their names as created, in the order of their folded paths.
  for (auto& [k, f] : v.files)
    if (ParentOf(k) == key) out.push_back(f->name);
  return out;
}

int OpenHandleCount() {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  return static_cast<int>(v.handles.size());
}

// An empty predicate switches the fault off.
void FailCreateWhen(std::function<bool(const std::wstring&, DWORD)> predicate, DWORD error) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.failCreate = std::move(predicate);
  v.failCreateError = error;
}

std::vector<std::wstring> DeleteRequests() {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  return v.deleteRequests;
}

void LimitWrites(long long bytes, bool reportError) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.writeBudget = bytes;
  v.writeReportsError = reportError;
}

void FailReplaces(DWORD error) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.failReplaces = error;
}

void FailMoves(bool fail) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.failMoves = fail;
}

void FailReadsAfter(long long bytes) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.readBudget = bytes;
}

void FailReads(bool fail) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.failReads = fail;
}

void FailFlushes(bool fail) {
  Volume& v = volume();
  std::lock_guard<std::mutex> g(v.lock);
  v.failFlushes = fail;
}

}  // namespace standin
