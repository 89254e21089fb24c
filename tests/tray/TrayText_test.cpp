// zorvelix-host's texts and names: the tooltip, the logon command, the instance name,
// the fault messages and the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray/TrayText.h"

namespace {

// Shared by the tooltip and about-box tests. It prints as "1.0.1a": the three numbers are joined
// by dots and the suffix follows with no separator.
const UnitVersion kVersion = {1, 0, 1, L"a"};

// The controller's name shows only while the unit is in use. The waiting and stopped rows pass a
// name as well, to prove that it is left out there. An empty name in use still leaves the trailing
// "- ".
TEST(TrayText, TooltipNamesTheUnitItsVersionAndItsState) {
  const struct {
    UnitState state;
    const wchar_t* controller;
    const wchar_t* tip;
  } cases[] = {
      {STATE_IN_USE, L"Wireless Gamepad", L"ゾルベル 1.0.1a 動作中 - Wireless Gamepad"},
      {STATE_WAITING, L"Wireless Gamepad", L"ゾルベル 1.0.1a 動作中 - コントローラ待ち"},
      {STATE_STOPPED, L"Wireless Gamepad", L"ゾルベル 1.0.1a 停止中"},
      {STATE_IN_USE, L"", L"ゾルベル 1.0.1a 動作中 - "},
  };
  for (const auto& c : cases) EXPECT_EQ(TooltipText(L"ゾルベル", kVersion, c.state, c.controller), c.tip) << c.state;
  // An empty suffix adds nothing, and numbers of more than one digit print as they are, without
  // padding.
  EXPECT_EQ(VersionText({12, 3, 40, L""}), L"12.3.40");
}

TEST(TrayText, TooltipIsCutToWhatTheNotificationAreaHolds) {
  // The shell's tooltip field holds 128 characters with its terminator.
  const size_t kShown = 127;
  const std::wstring head = L"ゾルベル 1.0.1a 動作中 - ";  // 18 characters
  // The rows sit on both sides of the limit: 18 + 109 = 127 characters fit whole, while 18 + 110 =
  // 128 must be cut.
  const struct {
    size_t controller;  // characters of the controller's name
    bool cut;
  } cases[] = {{kShown - 18, false}, {kShown - 17, true}, {200, true}};
  for (const auto& c : cases) {
    std::wstring name(c.controller, L'x');
    std::wstring tip = TooltipText(L"ゾルベル", kVersion, STATE_IN_USE, name);
    EXPECT_EQ(tip.size(), c.cut ? kShown : head.size() + name.size()) << c.controller;
    // The ellipsis counts towards the limit, so a cut tip keeps 126 characters of the text and
    // ends in "…", 127 in all.
    EXPECT_EQ(tip, c.cut ? (head + name).substr(0, kShown - 1) + L"…" : head + name) << c.controller;
  }
  // Text exactly as long as the limit stays untouched. One character more costs two, since the
  // ellipsis needs a place: "abcd" at 3 becomes "ab…".
  EXPECT_EQ(CutText(L"abc", 3), L"abc");
  EXPECT_EQ(CutText(L"abcd", 3), L"ab…");
}

TEST(TrayText, NotesSayWhatHappenedAndWhatToDo) {
  EXPECT_EQ(ControllerTakenNote(L"Wireless Gamepad"), L"Wireless Gamepad を使います");
  EXPECT_EQ(std::wstring(kControllerLostNote), L"コントローラが外れました。つなぎ直すと再開します。");
  EXPECT_EQ(std::wstring(kAlreadyRunningNote), L"すでに動作中です");
  EXPECT_EQ(std::wstring(kProductName), L"ゾルベル");
  const std::wstring first = kFirstStartNote;
  // Only key words are looked for, so the sentences around them can be reworded without breaking
  // the test.
  for (const wchar_t* words : {L"通知領域", L"左クリック", L"プラグインのメニュー", L"右クリック"})
    EXPECT_NE(first.find(words), std::wstring::npos) << first.size();
  EXPECT_LE(first.size(), kNoteLimit);
  // The name comes from outside the program and can have any length, so the note built around it
  // has to be bounded too.
  EXPECT_LE(ControllerTakenNote(std::wstring(300, L'n')).size(), kNoteLimit);

  EXPECT_EQ(SettingsPathBeside(L"C:\\Program Files\\zorvelix\\zorvelix.dll"),
            L"C:\\Program Files\\zorvelix\\zorvelix.cfg");
  // With no library path there is no folder to put in front, so the bare file name comes back.
  EXPECT_EQ(SettingsPathBeside(L""), L"zorvelix.cfg");
  const std::wstring cfg = L"C:\\Program Files\\zorvelix\\zorvelix.cfg";
  std::wstring failed = SaveFailedNote(cfg);
  EXPECT_NE(failed.find(L"保存できませんでした"), std::wstring::npos);
  EXPECT_NE(failed.find(L"\n" + cfg + L"\n"), std::wstring::npos) << "the file, on a line of its own";
  EXPECT_NE(failed.find(L"書き込めるフォルダ"), std::wstring::npos) << "what to do";
  // A path too long for the note loses its start, never the advice after it.
  const std::wstring deep = L"C:\\" + std::wstring(400, L'd') + L"\\zorvelix.cfg";
  std::wstring cut = SaveFailedNote(deep);
  EXPECT_EQ(cut.size(), 255u) << "the shell's 256 characters, its terminator among them";
  EXPECT_NE(cut.find(L"…d"), std::wstring::npos);
  // The last 20 characters match those of the uncut note, so the advice after the path survives
  // the cut.
  EXPECT_EQ(cut.substr(cut.size() - 20), failed.substr(failed.size() - 20));
  // The end of the path is kept up to its line break, so the file's name can still be read.
  EXPECT_NE(cut.find(L"d\\zorvelix.cfg\n"), std::wstring::npos);
  // Builds the longest path that needs no cut. The difference of the two sizes is the fixed text
  // around the path, and the 3 is the length of "C:\", so the note comes out at exactly
  // kNoteLimit.
  const std::wstring fits = L"C:\\" + std::wstring(kNoteLimit - (failed.size() - cfg.size()) - 3, L'f');
  EXPECT_EQ(SaveFailedNote(fits).size(), kNoteLimit);
  EXPECT_NE(SaveFailedNote(fits).find(fits), std::wstring::npos) << "a path that fits is kept whole";
}

TEST(TrayText, AboutNamesEverything) {
  EXPECT_EQ(AboutText(L"ゾルベル", kVersion, L"ゾルベル工房", L"C:\\pads\\zorvelix.dll"),
            L"ゾルベル\nバージョン 1.0.1a\n作者: ゾルベル工房\n\nプラグイン: C:\\pads\\zorvelix.dll\nライセンス: MIT ライセンス");
}

TEST(TrayText, LogonCommandQuotesEveryPath) {
  const std::wstring program = L"C:\\Program Files\\zorvelix\\zorvelix-host.exe";
  // An empty library path adds no argument at all. An empty pair of quotes would reach
  // ParseArguments as an empty argument, which it rejects.
  EXPECT_EQ(LogonCommand(program, L""), L"\"C:\\Program Files\\zorvelix\\zorvelix-host.exe\" --logon");
  EXPECT_EQ(LogonCommand(program, L"D:\\My Pads\\zorvelix.dll"),
            L"\"C:\\Program Files\\zorvelix\\zorvelix-host.exe\" --logon \"D:\\My Pads\\zorvelix.dll\"");
}

TEST(TrayText, InstanceNameIsAFixedWidthHashOfThePath) {
  // FNV-1a 64 of no bytes, and of these paths in UTF-16LE: the folder of the second
  // has characters whose high bytes are not 0, which every build must hash alike.
  EXPECT_EQ(InstanceName(L""), L"zorvelix-host-cbf29ce484222325");
  EXPECT_EQ(InstanceName(L"C:\\ZORVELIX\\ZORVELIX.DLL"), L"zorvelix-host-35ba5b397463a9be");
  EXPECT_EQ(InstanceName(L"C:\\ゾルベル\\ZORVELIX.DLL"), L"zorvelix-host-5b8b86e44d672fe8");
  EXPECT_EQ(InstanceMutexName(L"C:\\ZORVELIX\\ZORVELIX.DLL"), L"Local\\zorvelix-host-35ba5b397463a9be");

  // Near misses of the first path: one letter changed, another drive, one character shorter. The
  // last is far longer than a kernel object's name may be, which is why the path is hashed and not
  // used itself.
  const std::wstring paths[] = {L"C:\\ZORVELIX\\ZORVELIX.DLL", L"C:\\ZORVELIX\\ZORVELIY.DLL",
                                L"D:\\ZORVELIX\\ZORVELIX.DLL", L"C:\\ZORVELIX\\ZORVELIX.DL",
                                L"C:\\" + std::wstring(2000, L'A') + L"\\ZORVELIX.DLL"};
  std::vector<std::wstring> names;
  for (const std::wstring& path : paths) {
    std::wstring name = InstanceName(path);
    // "zorvelix-host-" is 14 characters and the 64-bit hash is 16 hex digits, leading zeros
    // included.
    EXPECT_EQ(name.size(), 30u) << name;
    // A backslash in a kernel object's name is allowed only after a namespace prefix such as
    // Local\.
    EXPECT_EQ(name.find(L'\\'), std::wstring::npos) << name;
    for (const std::wstring& other : names) EXPECT_NE(name, other);
    names.push_back(name);
  }
}

// One library file, one key: its volume's serial number and its 64-bit index, each
// part in full, and never the text of a path (no path holds '|').
TEST(TrayText, FileIdentityKeyHoldsTheVolumeAndTheFileIndex) {
  // The arguments are the volume's serial number, then the high and the low half of the index. The
  // key writes the high half first and pads each part with zeros.
  EXPECT_EQ(FileIdentityKey(0x43000000u, 0, 0x0051458au), L"file|43000000|000000000051458a");
  EXPECT_EQ(FileIdentityKey(0xfedcba98u, 0x89abcdefu, 0x01234567u), L"file|fedcba98|89abcdef01234567");
  // The same small values in different places must give different names, and so must a key and an
  // ordinary path, since InstanceName takes both.
  const std::wstring keys[] = {FileIdentityKey(1, 0, 0), FileIdentityKey(0, 1, 0), FileIdentityKey(0, 0, 1),
                               FileIdentityKey(0, 0, 0x10), FileIdentityKey(0, 0x10000000u, 0),
                               L"C:\\ZORVELIX\\ZORVELIX.DLL"};
  std::vector<std::wstring> names;
  for (const std::wstring& key : keys) {
    std::wstring name = InstanceName(key);
    for (const std::wstring& other : names) EXPECT_NE(name, other);
    names.push_back(name);
  }
}

struct FaultCase {
  HostFault fault;
  const wchar_t* words;
};

TEST(TrayText, EachFaultNamesTheFileAndWhatWentWrong) {
  // The order matters: the checks after the loop read seen[0] as FAULT_MISSING and seen[2] as
  // FAULT_VERSION.
  const FaultCase cases[] = {
      {FAULT_MISSING, L"同じフォルダに置いてください"},
      {FAULT_NOT_LOADABLE, L"読み込めません"},
      {FAULT_VERSION, L"いっしょに使うプラグインではありません"},
      {FAULT_NO_UNIT, L"ユニットを作成できません"},
      {FAULT_NO_WINDOW, L"ウィンドウを作成できません"},
  };
  const std::wstring path = L"C:\\pads\\zorvelix.dll";
  std::vector<std::wstring> seen;
  for (const FaultCase& c : cases) {
    std::wstring text = FaultText(c.fault, path);
    // The text opens with the path and a blank line; the 2 counts the two line breaks.
    EXPECT_EQ(text.compare(0, path.size() + 2, path + L"\n\n"), 0) << c.fault;
    EXPECT_NE(text.find(c.words), std::wstring::npos) << c.fault;
    for (const std::wstring& other : seen) EXPECT_NE(text, other);
    seen.push_back(text);
  }
  // Where it was looked for, and the plug-in from the same zip to put there.
  EXPECT_NE(seen[0].find(L"ここに zorvelix.dll が見つかりません"), std::wstring::npos);
  EXPECT_NE(seen[0].find(L"同じ zip"), std::wstring::npos);
  EXPECT_EQ(seen[2].find(L"インターフェース"), std::wstring::npos) << "words a user does not know";
  // The usage text is checked apart from the table because it concerns no file, so its path is
  // empty.
  EXPECT_NE(FaultText(FAULT_USAGE, L"").find(L"--exit"), std::wstring::npos);
}

// One command line without the program's own name, and the fields expected from it. A rejected
// line still has expected values: "x.dll y.dll" is invalid yet keeps x.dll as its library.
struct ArgumentsCase {
  std::vector<std::wstring> args;
  bool exit;
  bool logon;
  const wchar_t* library;
  bool valid;
};

TEST(TrayText, CommandLine) {
  // Options and the library path may come in either order. A repeated option, a second path, an
  // unknown option and an empty argument each make the line invalid, and "--quit" is not taken for
  // a library path.
  const ArgumentsCase cases[] = {
      {{}, false, false, L"", true},
      {{L"--exit"}, true, false, L"", true},
      {{L"D:\\a b\\zorvelix.dll"}, false, false, L"D:\\a b\\zorvelix.dll", true},
      {{L"--exit", L"x.dll"}, true, false, L"x.dll", true},
      {{L"x.dll", L"--exit"}, true, false, L"x.dll", true},
      {{L"x.dll", L"y.dll"}, false, false, L"x.dll", false},
      {{L"--exit", L"--exit"}, true, false, L"", false},
      {{L"--quit"}, false, false, L"", false},
      {{L""}, false, false, L"", false},
      {{L"--logon"}, false, true, L"", true},
      {{L"--logon", L"x.dll"}, false, true, L"x.dll", true},
      {{L"--logon", L"--logon"}, false, true, L"", false},
  };
  for (const ArgumentsCase& c : cases) {
    HostArguments parsed = ParseArguments(c.args);
    std::string what = std::to_string(c.args.size()) + " arguments";
    EXPECT_EQ(parsed.exit, c.exit) << what;
    EXPECT_EQ(parsed.logon, c.logon) << what;
    EXPECT_EQ(parsed.library, c.library) << what;
    EXPECT_EQ(parsed.valid, c.valid) << what;
  }
}

}  // namespace
