// The texts and names zorvelix-host builds from what it knows: the icon's tooltip, the
// logon command, the name its single instance goes by, its messages and its command line.
// Plain logic over wide strings, so both test lanes check it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The unit's version record as the plug-in reports it.
struct UnitVersion {
  int32_t major = 0, minor = 0, revision = 0;
  std::wstring suffix;
};

// The product's name, the caption of the program's message boxes and the title of its notes.
extern const wchar_t kProductName[];

// "1.0.1a".
std::wstring VersionText(const UnitVersion& version);
// `text` when it fits in `limit` characters, else its start and "…" in exactly `limit`.
std::wstring CutText(const std::wstring& text, size_t limit);

// What the unit is doing, as the icon shows it.
enum UnitState {
  STATE_STOPPED,  // paused, or not started
  STATE_WAITING,  // running, waiting for a controller
  STATE_IN_USE,   // running, with a controller
};
// "ゾルベル 1.0.1a 動作中 - <controller>", "... 動作中 - コントローラ待ち" or "... 停止中", cut to
// what the notification area shows (127 characters).
std::wstring TooltipText(const std::wstring& name, const UnitVersion& version, UnitState state,
                         const std::wstring& controller);
const size_t kTooltipLimit = 127;
// A note's text, as the shell holds it (terminator not counted).
const size_t kNoteLimit = 255;

// The notes the program shows beside its icon.
extern const wchar_t kFirstStartNote[];
extern const wchar_t kAlreadyRunningNote[];
extern const wchar_t kControllerLostNote[];
std::wstring ControllerTakenNote(const std::wstring& controller);
// Which file could not be written and what to do; a long path loses its start.
std::wstring SaveFailedNote(const std::wstring& settingsPath);
// zorvelix.cfg beside the library at `libraryPath`.
std::wstring SettingsPathBeside(const std::wstring& libraryPath);
// The text of バージョン情報: name, version, maker, the library's path and the licence.
std::wstring AboutText(const std::wstring& name, const UnitVersion& version, const std::wstring& maker,
                       const std::wstring& libraryPath);

// The command the Run key starts at logon: the program quoted, the logon flag, and the
// library quoted after it when it is not the one beside the program. Windows paths
// hold no quotes.
std::wstring LogonCommand(const std::wstring& program, const std::wstring& library);

// What tells one library file from every other, however its path is spelled: the
// volume's serial number and the file's index on it. No path reads the same (a path
// holds no '|').
std::wstring FileIdentityKey(uint32_t volumeSerial, uint32_t indexHigh, uint32_t indexLow);

// The name one running instance per library goes by: the library's key (its file
// identity, or its full path folded to one case when the file cannot be opened)
// reduced to a fixed-width hash (a mutex or window name allows no backslash and has a
// length limit that a path does not).
std::wstring InstanceName(const std::wstring& key);
// The same in the session's own namespace, for the mutex.
std::wstring InstanceMutexName(const std::wstring& key);

// Why the library could not be hosted.
enum HostFault {
  FAULT_NONE = 0,
  FAULT_MISSING,      // no file at the path
  FAULT_NOT_LOADABLE, // the loader refused it, or it lacks the plug-in's functions
  FAULT_VERSION,      // it does not speak interface version 1.0.0
  FAULT_NO_UNIT,      // it gave no unit
  FAULT_NO_WINDOW,    // the program's own window could not be made
  FAULT_USAGE,        // the command line made no sense
};
// The message box text: the file, then what went wrong.
std::wstring FaultText(HostFault fault, const std::wstring& path);

// What the Run key passes, so a start at logon shows no first-start note.
extern const wchar_t kLogonFlag[];

struct HostArguments {
  bool exit = false;      // --exit: end the running instance for this library
  bool logon = false;     // started by the Run key
  std::wstring library;   // empty: zorvelix.dll beside the program
  bool valid = true;
};
// The arguments after the program's own name.
HostArguments ParseArguments(const std::vector<std::wstring>& args);
