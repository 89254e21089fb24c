// Keys and mouse buttons from the real zorvelix.dll, read the ways games read them:
// zorvelix_inputreader.exe, in a process of its own with the platform's own
// DirectInput, has the foreground and reads DirectInput's keyboard and mouse, Raw
// Input for the keyboard and its key messages, while this host drives the unit with
// the virtual controller, one button at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"
#include "reader/ReaderProtocol.h"
#include "support/MappingEntries.h"
#include "support/TestFiles.h"

namespace {

const bool E0 = true;

// What one entry sends, and how each reader must see it. A key's message carries its
// make code in bits 16 to 23 and E0 in bit 24; Shift, Ctrl and Alt come to the window
// as the keys of either side.
struct Row {
  const char* name;
  int type;     // ACT_KEY or a mouse button
  WORD vk;      // the entry's key code
  BYTE dik;     // DirectInput's key code (make code, 0x80 for E0), or its mouse button
  BYTE make;    // Raw Input's make code and the message's scan code
  bool e0;
  WORD message;  // the key messages' wParam, and Raw Input's VKey
  // Where this Wine's DirectInput keyboard reports nothing for the key's code (it has no
  // object for it, though DIK_WEBBACK 0xEA and DIK_MAIL 0xEC are documented key codes):
  // DirectInput is not checked for the row here; the record it would read the code from
  // is checked on the native lane (ScanCodes.WithoutTheLayoutsCodeAFixedKeyGetsItsPlacesCode).
  bool noDikUnderWine = false;
};

const Row kRows[] = {
    {"A", ACT_KEY, 'A', 0x1E, 0x1E, false, 'A'},
    {"M", ACT_KEY, 'M', 0x32, 0x32, false, 'M'},
    {"Z", ACT_KEY, 'Z', 0x2C, 0x2C, false, 'Z'},
    {"1", ACT_KEY, '1', 0x02, 0x02, false, '1'},
    {"0", ACT_KEY, '0', 0x0B, 0x0B, false, '0'},
    {"Enter", ACT_KEY, VK_RETURN, 0x1C, 0x1C, false, VK_RETURN},
    {"Space", ACT_KEY, VK_SPACE, 0x39, 0x39, false, VK_SPACE},
    {"Escape", ACT_KEY, VK_ESCAPE, 0x01, 0x01, false, VK_ESCAPE},
    {"Tab", ACT_KEY, VK_TAB, 0x0F, 0x0F, false, VK_TAB},
    {"Backspace", ACT_KEY, VK_BACK, 0x0E, 0x0E, false, VK_BACK},
    // Numpad: Wine's layout knows no code for the digits, so theirs come from the places.
    {"numpad 0", ACT_KEY, VK_NUMPAD0, 0x52, 0x52, false, VK_NUMPAD0},
    {"numpad 1", ACT_KEY, VK_NUMPAD1, 0x4F, 0x4F, false, VK_NUMPAD1},
    {"numpad 2", ACT_KEY, VK_NUMPAD2, 0x50, 0x50, false, VK_NUMPAD2},
    {"numpad 3", ACT_KEY, VK_NUMPAD3, 0x51, 0x51, false, VK_NUMPAD3},
    {"numpad 4", ACT_KEY, VK_NUMPAD4, 0x4B, 0x4B, false, VK_NUMPAD4},
    {"numpad 5", ACT_KEY, VK_NUMPAD5, 0x4C, 0x4C, false, VK_NUMPAD5},
    {"numpad 6", ACT_KEY, VK_NUMPAD6, 0x4D, 0x4D, false, VK_NUMPAD6},
    {"numpad 7", ACT_KEY, VK_NUMPAD7, 0x47, 0x47, false, VK_NUMPAD7},
    {"numpad 8", ACT_KEY, VK_NUMPAD8, 0x48, 0x48, false, VK_NUMPAD8},
    {"numpad 9", ACT_KEY, VK_NUMPAD9, 0x49, 0x49, false, VK_NUMPAD9},
    {"numpad .", ACT_KEY, VK_DECIMAL, 0x53, 0x53, false, VK_DECIMAL},
    {"numpad +", ACT_KEY, VK_ADD, 0x4E, 0x4E, false, VK_ADD},
    {"numpad -", ACT_KEY, VK_SUBTRACT, 0x4A, 0x4A, false, VK_SUBTRACT},
    {"numpad *", ACT_KEY, VK_MULTIPLY, 0x37, 0x37, false, VK_MULTIPLY},
    {"numpad /", ACT_KEY, VK_DIVIDE, 0xB5, 0x35, E0, VK_DIVIDE},
    // Navigation
    {"left", ACT_KEY, VK_LEFT, 0xCB, 0x4B, E0, VK_LEFT},
    {"up", ACT_KEY, VK_UP, 0xC8, 0x48, E0, VK_UP},
    {"right", ACT_KEY, VK_RIGHT, 0xCD, 0x4D, E0, VK_RIGHT},
    {"down", ACT_KEY, VK_DOWN, 0xD0, 0x50, E0, VK_DOWN},
    {"Home", ACT_KEY, VK_HOME, 0xC7, 0x47, E0, VK_HOME},
    {"End", ACT_KEY, VK_END, 0xCF, 0x4F, E0, VK_END},
    {"Page Up", ACT_KEY, VK_PRIOR, 0xC9, 0x49, E0, VK_PRIOR},
    {"Page Down", ACT_KEY, VK_NEXT, 0xD1, 0x51, E0, VK_NEXT},
    {"Insert", ACT_KEY, VK_INSERT, 0xD2, 0x52, E0, VK_INSERT},
    {"Delete", ACT_KEY, VK_DELETE, 0xD3, 0x53, E0, VK_DELETE},
    // Function keys: Wine's layout knows none past F12.
    {"F1", ACT_KEY, VK_F1, 0x3B, 0x3B, false, VK_F1},
    {"F10", ACT_KEY, VK_F10, 0x44, 0x44, false, VK_F10},
    {"F12", ACT_KEY, VK_F12, 0x58, 0x58, false, VK_F12},
    {"F13", ACT_KEY, VK_F13, 0x64, 0x64, false, VK_F13},
    {"F15", ACT_KEY, VK_F15, 0x66, 0x66, false, VK_F15},
    {"F24", ACT_KEY, VK_F24, 0x76, 0x76, false, VK_F24, true},  // Wine: no object for code 0x76
    // Modifiers: either side, as the input editor takes them, then left and right
    {"Shift", ACT_KEY, VK_SHIFT, 0x2A, 0x2A, false, VK_SHIFT},
    {"Ctrl", ACT_KEY, VK_CONTROL, 0x1D, 0x1D, false, VK_CONTROL},
    {"Alt", ACT_KEY, VK_MENU, 0x38, 0x38, false, VK_MENU},
    {"left Shift", ACT_KEY, VK_LSHIFT, 0x2A, 0x2A, false, VK_SHIFT},
    {"right Shift", ACT_KEY, VK_RSHIFT, 0x36, 0x36, false, VK_SHIFT},
    {"left Ctrl", ACT_KEY, VK_LCONTROL, 0x1D, 0x1D, false, VK_CONTROL},
    {"right Ctrl", ACT_KEY, VK_RCONTROL, 0x9D, 0x1D, E0, VK_CONTROL},
    {"left Alt", ACT_KEY, VK_LMENU, 0x38, 0x38, false, VK_MENU},
    {"right Alt", ACT_KEY, VK_RMENU, 0xB8, 0x38, E0, VK_MENU},
    {"left Windows", ACT_KEY, VK_LWIN, 0xDB, 0x5B, E0, VK_LWIN},
    {"right Windows", ACT_KEY, VK_RWIN, 0xDC, 0x5C, E0, VK_RWIN},
    {"Applications", ACT_KEY, VK_APPS, 0xDD, 0x5D, E0, VK_APPS},
    // Volume, media, browser and launch keys: all from the places under Wine.
    {"volume mute", ACT_KEY, VK_VOLUME_MUTE, 0xA0, 0x20, E0, VK_VOLUME_MUTE},
    {"volume down", ACT_KEY, VK_VOLUME_DOWN, 0xAE, 0x2E, E0, VK_VOLUME_DOWN},
    {"volume up", ACT_KEY, VK_VOLUME_UP, 0xB0, 0x30, E0, VK_VOLUME_UP},
    {"next track", ACT_KEY, VK_MEDIA_NEXT_TRACK, 0x99, 0x19, E0, VK_MEDIA_NEXT_TRACK},
    {"previous track", ACT_KEY, VK_MEDIA_PREV_TRACK, 0x90, 0x10, E0, VK_MEDIA_PREV_TRACK},
    {"media stop", ACT_KEY, VK_MEDIA_STOP, 0xA4, 0x24, E0, VK_MEDIA_STOP},
    {"play/pause", ACT_KEY, VK_MEDIA_PLAY_PAUSE, 0xA2, 0x22, E0, VK_MEDIA_PLAY_PAUSE},
    {"browser back", ACT_KEY, VK_BROWSER_BACK, 0xEA, 0x6A, E0, VK_BROWSER_BACK, true},  // Wine: none for 0xEA
    {"browser home", ACT_KEY, VK_BROWSER_HOME, 0xB2, 0x32, E0, VK_BROWSER_HOME},
    {"mail", ACT_KEY, VK_LAUNCH_MAIL, 0xEC, 0x6C, E0, VK_LAUNCH_MAIL, true},  // Wine: none for 0xEC
    {"launch app 2", ACT_KEY, VK_LAUNCH_APP2, 0xA1, 0x21, E0, VK_LAUNCH_APP2},
    // Mouse buttons, on DirectInput's mouse
    {"left button", ACT_MOUSE_LEFT, 0, 0, 0, false, 0},
    {"right button", ACT_MOUSE_RIGHT, 0, 1, 0, false, 0},
    {"middle button", ACT_MOUSE_MIDDLE, 0, 2, 0, false, 0},
};

const int kButtons = 16;  // a batch of rows: one per controller button
const DWORD kReaderMs = 40000;  // far beyond the reader's own limit

std::string Line(const char* format, unsigned a, unsigned b, unsigned c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// zorvelix_inputreader.exe with the platform's own DirectInput, its output on a pipe.
class ReaderProcess {
 public:
  ~ReaderProcess() {
    if (process) {
      if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 3);
      CloseHandle(process);
    }
    if (output) CloseHandle(output);
  }

  bool Start(const std::wstring& program) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&output, &write, &inherit, 0)) return false;
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    std::wstring commandLine = L"\"" + program + L"\"";
    std::wstring environment = OwnDirectInputEnvironment();
    PROCESS_INFORMATION info = {};
    BOOL made = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                               &environment[0], nullptr, &startup, &info);
    CloseHandle(write);
    if (!made) return false;
    CloseHandle(info.hThread);
    process = info.hProcess;
    return true;
  }

  // The next line, or "" once the reader has ended or `ms` have passed.
  std::string NextLine(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
      size_t end = pending.find('\n');
      if (end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr)) return std::string();  // it ended
      if (available) {
        char chunk[4096];
        DWORD got = 0;
        if (!ReadFile(output, chunk, available < sizeof chunk ? available : sizeof chunk, &got, nullptr))
          return std::string();
        pending.append(chunk, got);
        continue;
      }
      if (GetTickCount() - start > ms) return std::string();
      Sleep(2);
    }
  }

  // Every line up to "end" (not included), or what came before the reader stopped.
  std::vector<std::string> Report(DWORD ms) {
    std::vector<std::string> lines;
    for (std::string line = NextLine(ms); !line.empty() && line != "end"; line = NextLine(ms)) lines.push_back(line);
    return lines;
  }

 private:
  // This process's environment with WINEDLLOVERRIDES=dinput8=b: under Wine, its
  // own dinput8.dll, whatever a test prefix puts in its place.
  static std::wstring OwnDirectInputEnvironment() {
    std::wstring block;
    LPWCH all = GetEnvironmentStringsW();
    for (LPWCH entry = all; *entry; entry += lstrlenW(entry) + 1)
      if (_wcsnicmp(entry, L"WINEDLLOVERRIDES=", 17) != 0) block.append(entry).push_back(L'\0');
    FreeEnvironmentStringsW(all);
    block.append(L"WINEDLLOVERRIDES=dinput8=b").push_back(L'\0');
    block.push_back(L'\0');
    return block;
  }

  HANDLE process = nullptr;
  HANDLE output = nullptr;
  std::string pending;
};

class GameReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pad.Load(ProgramFolder())) << "zvjoy.dll beside the test host";
    pad.Reset();
    device = pad.AddDevice();
    std::wstring dllPath = folder.Path(L"zorvelix.dll");
    cfgPath = folder.Path(L"zorvelix.cfg");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix.dll").c_str(), dllPath.c_str(), FALSE));
    ASSERT_TRUE(library.Load(dllPath));
    // The unit's window: the host's, out of sight, so the reader keeps the foreground.
    window = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (unit) library.ReleaseTarnDll(unit);
    library.Unload();
    if (window) DestroyWindow(window);
  }

  // Until the polling thread has read the controller `n` more times.
  bool WaitPasses(int n) {
    int start = pad.Calls(device, VJ_GET_STATE);
    DWORD begin = GetTickCount();
    while (pad.Calls(device, VJ_GET_STATE) < start + n) {
      if (GetTickCount() - begin > 2000) return false;
      Sleep(1);
    }
    return true;
  }

  // Each row on a button of its own, pressed and let go in turn, up to 16 a run of the unit.
  void SendRows(const Row* rows, size_t count) {
    for (size_t first = 0; first < count; first += kButtons) {
      HCZorvelInfo info;
      for (MappingEntry& entry : info.table.entries) entry = PlainEntry(ACT_NONE);
      size_t n = count - first < kButtons ? count - first : kButtons;
      for (size_t i = 0; i < n; ++i) info.table.entries[4 + i] = PlainEntry(rows[first + i].type, rows[first + i].vk);
      ASSERT_EQ(info.SaveFile(cfgPath.c_str()), 1);
      TarnUnit u(unit);
      ASSERT_EQ(u.Start(window), 1);
      ASSERT_TRUE(WaitPasses(2));
      for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[first + i].name);
        pad.SetButton(device, static_cast<int>(i), true);
        ASSERT_TRUE(WaitPasses(2));
        pad.SetButton(device, static_cast<int>(i), false);
        ASSERT_TRUE(WaitPasses(2));
      }
      ASSERT_EQ(u.Stop(), 1);
      EXPECT_EQ(u.unbalancedCalls, 0);
    }
  }

  // The end marker, from this process after everything the unit sent.
  static void SendEndMarker() {
    INPUT records[3];
    std::memset(records, 0, sizeof records);
    records[0].type = records[1].type = INPUT_KEYBOARD;
    records[0].ki.wVk = records[1].ki.wVk = kEndKey;
    records[0].ki.wScan = records[1].ki.wScan = kEndScan;
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
    records[2].type = INPUT_MOUSE;
    records[2].mi.dwFlags = MOUSEEVENTF_WHEEL;
    records[2].mi.mouseData = WHEEL_DELTA;
    SendInput(3, records, sizeof(INPUT));
  }

  VirtualPad pad;
  int device = -1;
  TempFolder folder;
  std::wstring cfgPath;
  TarnLibrary library;
  void* unit = nullptr;
  HWND window = nullptr;
};

// What each reader saw, in order, one text per event; the end marker is left out.
struct Seen {
  std::vector<std::string> dik, button, raw, message, left;  // `left`: anything else the reader said
};

std::string Down(bool down) { return down ? "down" : "up"; }

Seen Sort(const std::vector<std::string>& lines) {
  Seen seen;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind;
    unsigned a = 0, b = 0, c = 0, d = 0;
    in >> kind >> std::hex >> a >> b >> c >> d;
    if (kind == "dik" && a != kEndScan) {
      seen.dik.push_back(Line("dik %02x ", a, 0) + Down(b));
    } else if (kind == "btn") {
      seen.button.push_back(Line("button %u ", a, 0) + Down(b));
    } else if (kind == "raw" && a != kEndScan) {
      // Flags: RI_KEY_BREAK 1, RI_KEY_E0 2.
      seen.raw.push_back(Line("make %02x e0 %u vk %02x ", a, (b >> 1) & 1, c) + Down(!(b & 1)));
    } else if (kind == "msg" && b != kEndKey) {
      // lParam: repeat count 1, scan code in bits 16 to 23, E0 in 24, the key's previous
      // state in 30 and the transition in 31, both 0 going down and 1 going up.
      bool down = a == WM_KEYDOWN || a == WM_SYSKEYDOWN;
      bool up = a == WM_KEYUP || a == WM_SYSKEYUP;
      unsigned state = c >> 30;
      std::string how = down && state == 0 ? "down" : up && state == 3 ? "up" : Line("message %x state %u", a, state);
      if ((c & 0xFFFF) != 1) how += " repeated";
      seen.message.push_back(Line("key %02x scan %02x e0 %u ", b, (c >> 16) & 0xFF, (c >> 24) & 1) + how);
    } else if (kind != "dik" && kind != "raw" && kind != "msg") {
      seen.left.push_back(line);  // nothing held, no overflow, no timeout
    }
  }
  return seen;
}

// Rows `rows` as each reader must see them: down then up, row after row.
Seen Expected(const Row* rows, size_t count) {
  Seen seen;
  for (size_t i = 0; i < count; ++i) {
    const Row& r = rows[i];
    for (bool down : {true, false}) {
      if (r.type != ACT_KEY) {
        seen.button.push_back(Line("button %u ", r.dik, 0) + Down(down));
        continue;
      }
      if (!r.noDikUnderWine) seen.dik.push_back(Line("dik %02x ", r.dik, 0) + Down(down));
      seen.raw.push_back(Line("make %02x e0 %u vk %02x ", r.make, r.e0, r.message) + Down(down));
      seen.message.push_back(Line("key %02x scan %02x e0 %u ", r.message, r.make, r.e0) + Down(down));
    }
  }
  return seen;
}

// The row each expected event of a reader belongs to, to name it in a failure.
std::vector<const char*> Owners(const Row* rows, size_t count, bool (*has)(const Row&)) {
  std::vector<const char*> names;
  for (size_t i = 0; i < count; ++i)
    if (has(rows[i])) names.insert(names.end(), 2, rows[i].name);
  return names;
}

// The first event where a reader's sequence leaves the expected one, named by its row.
void ExpectSequence(const char* reader, const std::vector<std::string>& seen, const std::vector<std::string>& expected,
                    const std::vector<const char*>& names) {
  size_t i = 0;
  while (i < seen.size() && i < expected.size() && seen[i] == expected[i]) ++i;
  if (i == seen.size() && i == expected.size()) return;
  std::string got = i < seen.size() ? seen[i] : "nothing more";
  std::string want = i < expected.size() ? expected[i] + " (" + names[i] + ")" : "nothing more";
  ADD_FAILURE() << reader << ", event " << i << " of " << seen.size() << " (" << expected.size()
                << " expected): saw \"" << got << "\", expected \"" << want << "\"";
}

TEST_F(GameReaders, EveryKeyAndButtonReachesEveryReaderOnceWithItsCodes) {
  ReaderProcess reader;
  ASSERT_TRUE(reader.Start(ProgramFolder() + L"zorvelix_inputreader.exe"));
  ASSERT_EQ(reader.NextLine(kReaderMs), "ready");
  unit = library.CreateTarnDll(0);
  ASSERT_NE(unit, nullptr);
  const size_t count = sizeof kRows / sizeof kRows[0];
  SendRows(kRows, count);
  SendEndMarker();
  Seen seen = Sort(reader.Report(kReaderMs));
  Seen expected = Expected(kRows, count);
  ExpectSequence("DirectInput keyboard", seen.dik, expected.dik,
                 Owners(kRows, count, [](const Row& r) { return r.type == ACT_KEY && !r.noDikUnderWine; }));
  auto isKey = [](const Row& r) { return r.type == ACT_KEY; };
  ExpectSequence("Raw Input", seen.raw, expected.raw, Owners(kRows, count, isKey));
  ExpectSequence("key messages", seen.message, expected.message, Owners(kRows, count, isKey));
  ExpectSequence("DirectInput mouse", seen.button, expected.button,
                 Owners(kRows, count, [](const Row& r) { return r.type != ACT_KEY; }));
  EXPECT_EQ(seen.left, std::vector<std::string>()) << "keys or buttons left down, or lost";
}

}  // namespace
