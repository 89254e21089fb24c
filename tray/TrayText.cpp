#include "tray/TrayText.h"

#include <cwchar>

#include "res/Version.h"

const wchar_t kProductName[] = L"" ZV_PRODUCT_NAME;
const wchar_t kFirstStartNote[] =
    L"通知領域で動いています。アイコンを左クリックするとプラグインのメニュー、"
    L"右クリックするとこのプログラムのメニューが開きます。";
const wchar_t kAlreadyRunningNote[] = L"すでに動作中です";
const wchar_t kControllerLostNote[] = L"コントローラが外れました。つなぎ直すと再開します。";
const wchar_t kLogonFlag[] = L"--logon";

namespace {

const wchar_t kRunning[] = L"動作中";
const wchar_t kStopped[] = L"停止中";
const wchar_t kWaiting[] = L"コントローラ待ち";
const wchar_t kEllipsis[] = L"…";
const wchar_t kSettingsName[] = L"zorvelix.cfg";
const wchar_t kSaveFailedHead[] = L"設定を保存できませんでした。\n";
const wchar_t kSaveFailedTail[] =
    L"\nフォルダに書き込めないか、ファイルが読み取り専用です。"
    L"このプログラムのフォルダを、書き込めるフォルダ（「ドキュメント」の下など）へ移してください。";
const wchar_t kLicence[] = L"MIT ライセンス";
const wchar_t kInstancePrefix[] = L"zorvelix-host-";
const wchar_t kSessionNamespace[] = L"Local\\";
const wchar_t kIdentityPrefix[] = L"file|";

struct FaultRow {
  HostFault fault;
  const wchar_t* text;
};
const FaultRow kFaultRows[] = {
    {FAULT_MISSING,
     L"ここに zorvelix.dll が見つかりません。このプログラムと同じ zip に入っていた zorvelix.dll を、"
     L"このプログラムと同じフォルダに置いてください。"},
    {FAULT_NOT_LOADABLE, L"プラグインとして読み込めません。壊れているか、32 ビットの zorvelix.dll ではありません。"},
    {FAULT_VERSION,
     L"このプログラムといっしょに使うプラグインではありません。このプログラムと同じ zip に入っていた "
     L"zorvelix.dll を使ってください。"},
    {FAULT_NO_UNIT, L"プラグインのユニットを作成できません。"},
    {FAULT_NO_WINDOW, L"プラグインを動かすウィンドウを作成できません。"},
    {FAULT_USAGE, L"使い方: zorvelix-host.exe [--exit] [zorvelix.dll のパス]"},
};

std::wstring Decimal(int32_t value) { return std::to_wstring(value); }

// FNV-1a over the UTF-16 code units, low byte first: the same name from every build.
uint64_t Fnv1a(const std::wstring& text) {
  uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : text) {
    // Keeps 16 bits even where wchar_t is wider; L'A' gives the bytes 0x41 and 0x00.
    unsigned unit = static_cast<unsigned>(c) & 0xFFFF;
    const unsigned bytes[2] = {unit & 0xFF, unit >> 8};
    for (unsigned b : bytes) {
      hash ^= b;
      // Unsigned overflow wraps, keeping the low 64 bits as the hash needs.
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// `bits` of `value` as lower-case hex digits, the highest first.
std::wstring Hex(uint64_t value, int bits) {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring digits;
  for (int shift = bits - 4; shift >= 0; shift -= 4) digits += kHex[(value >> shift) & 0xF];
  return digits;
}

}  // namespace

std::wstring VersionText(const UnitVersion& version) {
  return Decimal(version.major) + L"." + Decimal(version.minor) + L"." + Decimal(version.revision) + version.suffix;
}

std::wstring CutText(const std::wstring& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit - 1) + kEllipsis;
}

std::wstring TooltipText(const std::wstring& name, const UnitVersion& version, UnitState state,
                         const std::wstring& controller) {
  std::wstring tip = name + L" " + VersionText(version) + L" ";
  if (state == STATE_STOPPED) tip += kStopped;
  else tip += std::wstring(kRunning) + L" - " + (state == STATE_IN_USE ? controller : std::wstring(kWaiting));
  return CutText(tip, kTooltipLimit);
}

std::wstring ControllerTakenNote(const std::wstring& controller) {
  return CutText(controller + L" を使います", kNoteLimit);
}

std::wstring SaveFailedNote(const std::wstring& settingsPath) {
  const size_t room = kNoteLimit - std::wcslen(kSaveFailedHead) - std::wcslen(kSaveFailedTail);
  std::wstring path = settingsPath;
  if (path.size() > room) path = kEllipsis + path.substr(path.size() - (room - 1));
  return kSaveFailedHead + path + kSaveFailedTail;
}

std::wstring SettingsPathBeside(const std::wstring& libraryPath) {
  return libraryPath.substr(0, libraryPath.find_last_of(L"\\/") + 1) + kSettingsName;
}

std::wstring AboutText(const std::wstring& name, const UnitVersion& version, const std::wstring& maker,
                       const std::wstring& libraryPath) {
  return name + L"\nバージョン " + VersionText(version) + L"\n作者: " + maker + L"\n\nプラグイン: " + libraryPath +
         L"\nライセンス: " + kLicence;
}

std::wstring LogonCommand(const std::wstring& program, const std::wstring& library) {
  std::wstring command = L"\"" + program + L"\" " + kLogonFlag;
  if (!library.empty()) command += L" \"" + library + L"\"";
  return command;
}

std::wstring FileIdentityKey(uint32_t volumeSerial, uint32_t indexHigh, uint32_t indexLow) {
  return kIdentityPrefix + Hex(volumeSerial, 32) + L"|" + Hex(indexHigh, 32) + Hex(indexLow, 32);
}

std::wstring InstanceName(const std::wstring& key) { return kInstancePrefix + Hex(Fnv1a(key), 64); }

std::wstring InstanceMutexName(const std::wstring& key) { return kSessionNamespace + InstanceName(key); }

std::wstring FaultText(HostFault fault, const std::wstring& path) {
  for (const FaultRow& row : kFaultRows)
    if (row.fault == fault) return fault == FAULT_USAGE ? std::wstring(row.text) : path + L"\n\n" + row.text;
  // Reached for a fault without a row, such as FAULT_NONE.
  return path;
}

HostArguments ParseArguments(const std::vector<std::wstring>& args) {
  HostArguments parsed;
  for (const std::wstring& arg : args) {
    if (arg == L"--exit" && !parsed.exit) {
      parsed.exit = true;
    } else if (arg == kLogonFlag && !parsed.logon) {
      parsed.logon = true;
    } else if (arg.empty() || arg.compare(0, 2, L"--") == 0 || !parsed.library.empty()) {
      parsed.valid = false;
    } else {
      parsed.library = arg;
    }
  }
  return parsed;
}
