// zorvelix-host's texts and names: the tooltip, the logon command, the instance name,
// the fault messages and the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray/TrayText.h"

namespace {

const UnitVersion kVersion = {1, 0, 1, L"a"};

TEST(TrayText, TooltipNamesTheUnitItsVersionAndItsState) {
  EXPECT_EQ(TooltipText(L"ゾルベル", kVersion, true), L"ゾルベル 1.0.1a 動作中");
  EXPECT_EQ(TooltipText(L"ゾルベル", kVersion, false), L"ゾルベル 1.0.1a 停止中");
  EXPECT_EQ(VersionText({12, 3, 40, L""}), L"12.3.40");
}

TEST(TrayText, TooltipIsCutToWhatTheNotificationAreaHolds) {
  // The shell's tooltip field holds 128 characters with its terminator.
  const size_t kShown = 127;
  std::wstring name(200, L'x');
  std::wstring tip = TooltipText(name, kVersion, true);
  EXPECT_EQ(tip.size(), kShown);
  EXPECT_EQ(tip, name.substr(0, kShown));
  std::wstring fits(kShown - 13, L'y');  // " 1.0.1a 動作中" is 13 characters
  EXPECT_EQ(TooltipText(fits, kVersion, true), fits + L" 1.0.1a 動作中");
}

TEST(TrayText, LogonCommandQuotesEveryPath) {
  const std::wstring program = L"C:\\Program Files\\zorvelix\\zorvelix-host.exe";
  EXPECT_EQ(LogonCommand(program, L""), L"\"C:\\Program Files\\zorvelix\\zorvelix-host.exe\"");
  EXPECT_EQ(LogonCommand(program, L"D:\\My Pads\\zorvelix.dll"),
            L"\"C:\\Program Files\\zorvelix\\zorvelix-host.exe\" \"D:\\My Pads\\zorvelix.dll\"");
}

TEST(TrayText, InstanceNameIsAFixedWidthHashOfThePath) {
  // FNV-1a 64 of no bytes, and of these paths in UTF-16LE: the folder of the second
  // has characters whose high bytes are not 0, which every build must hash alike.
  EXPECT_EQ(InstanceName(L""), L"zorvelix-host-cbf29ce484222325");
  EXPECT_EQ(InstanceName(L"C:\\ZORVELIX\\ZORVELIX.DLL"), L"zorvelix-host-35ba5b397463a9be");
  EXPECT_EQ(InstanceName(L"C:\\ゾルベル\\ZORVELIX.DLL"), L"zorvelix-host-5b8b86e44d672fe8");
  EXPECT_EQ(InstanceMutexName(L"C:\\ZORVELIX\\ZORVELIX.DLL"), L"Local\\zorvelix-host-35ba5b397463a9be");

  const std::wstring paths[] = {L"C:\\ZORVELIX\\ZORVELIX.DLL", L"C:\\ZORVELIX\\ZORVELIY.DLL",
                                L"D:\\ZORVELIX\\ZORVELIX.DLL", L"C:\\ZORVELIX\\ZORVELIX.DL",
                                L"C:\\" + std::wstring(2000, L'A') + L"\\ZORVELIX.DLL"};
  std::vector<std::wstring> names;
  for (const std::wstring& path : paths) {
    std::wstring name = InstanceName(path);
    EXPECT_EQ(name.size(), 30u) << name;
    EXPECT_EQ(name.find(L'\\'), std::wstring::npos) << name;
    for (const std::wstring& other : names) EXPECT_NE(name, other);
    names.push_back(name);
  }
}

// One library file, one key: its volume's serial number and its 64-bit index, each
// part in full, and never the text of a path (no path holds '|').
TEST(TrayText, FileIdentityKeyHoldsTheVolumeAndTheFileIndex) {
  EXPECT_EQ(FileIdentityKey(0x43000000u, 0, 0x0051458au), L"file|43000000|000000000051458a");
  EXPECT_EQ(FileIdentityKey(0xfedcba98u, 0x89abcdefu, 0x01234567u), L"file|fedcba98|89abcdef01234567");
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
  const FaultCase cases[] = {
      {FAULT_MISSING, L"見つかりません"},
      {FAULT_NOT_LOADABLE, L"読み込めません"},
      {FAULT_VERSION, L"1.0.0 に対応していません"},
      {FAULT_NO_UNIT, L"ユニットを作成できません"},
      {FAULT_NO_WINDOW, L"ウィンドウを作成できません"},
  };
  const std::wstring path = L"C:\\pads\\zorvelix.dll";
  std::vector<std::wstring> seen;
  for (const FaultCase& c : cases) {
    std::wstring text = FaultText(c.fault, path);
    EXPECT_EQ(text.compare(0, path.size() + 2, path + L"\n\n"), 0) << c.fault;
    EXPECT_NE(text.find(c.words), std::wstring::npos) << c.fault;
    for (const std::wstring& other : seen) EXPECT_NE(text, other);
    seen.push_back(text);
  }
  EXPECT_NE(FaultText(FAULT_USAGE, L"").find(L"--exit"), std::wstring::npos);
}

struct ArgumentsCase {
  std::vector<std::wstring> args;
  bool exit;
  const wchar_t* library;
  bool valid;
};

TEST(TrayText, CommandLine) {
  const ArgumentsCase cases[] = {
      {{}, false, L"", true},
      {{L"--exit"}, true, L"", true},
      {{L"D:\\a b\\zorvelix.dll"}, false, L"D:\\a b\\zorvelix.dll", true},
      {{L"--exit", L"x.dll"}, true, L"x.dll", true},
      {{L"x.dll", L"--exit"}, true, L"x.dll", true},
      {{L"x.dll", L"y.dll"}, false, L"x.dll", false},
      {{L"--exit", L"--exit"}, true, L"", false},
      {{L"--quit"}, false, L"", false},
      {{L""}, false, L"", false},
  };
  for (const ArgumentsCase& c : cases) {
    HostArguments parsed = ParseArguments(c.args);
    std::string what = std::to_string(c.args.size()) + " arguments";
    EXPECT_EQ(parsed.exit, c.exit) << what;
    EXPECT_EQ(parsed.library, c.library) << what;
    EXPECT_EQ(parsed.valid, c.valid) << what;
  }
}

}  // namespace
