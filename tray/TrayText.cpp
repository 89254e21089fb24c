#include "tray/TrayText.h"

namespace {

const wchar_t kRunning[] = L"動作中";
const wchar_t kStopped[] = L"停止中";
const wchar_t kInstancePrefix[] = L"zorvelix-host-";
const wchar_t kSessionNamespace[] = L"Local\\";
const wchar_t kIdentityPrefix[] = L"file|";

struct FaultRow {
  HostFault fault;
  const wchar_t* text;
};
const FaultRow kFaultRows[] = {
    {FAULT_MISSING, L"ファイルが見つかりません。"},
    {FAULT_NOT_LOADABLE, L"プラグインとして読み込めません。壊れているか、32 ビットの zorvelix.dll ではありません。"},
    {FAULT_VERSION, L"このプラグインはインターフェース 1.0.0 に対応していません。"},
    {FAULT_NO_UNIT, L"プラグインのユニットを作成できません。"},
    {FAULT_NO_WINDOW, L"プラグインを動かすウィンドウを作成できません。"},
    {FAULT_USAGE, L"使い方: zorvelix-host.exe [--exit] [zorvelix.dll のパス]"},
};

std::wstring Decimal(int32_t value) { return std::to_wstring(value); }

// FNV-1a over the UTF-16 code units, low byte first: the same name from every build.
uint64_t Fnv1a(const std::wstring& text) {
  uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : text) {
    unsigned unit = static_cast<unsigned>(c) & 0xFFFF;
    const unsigned bytes[2] = {unit & 0xFF, unit >> 8};
    for (unsigned b : bytes) {
      hash ^= b;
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

std::wstring TooltipText(const std::wstring& name, const UnitVersion& version, bool running) {
  std::wstring tip = name + L" " + VersionText(version) + L" " + (running ? kRunning : kStopped);
  if (tip.size() > kTooltipLimit) tip.resize(kTooltipLimit);
  return tip;
}

std::wstring LogonCommand(const std::wstring& program, const std::wstring& library) {
  std::wstring command = L"\"" + program + L"\"";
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
  return path;
}

HostArguments ParseArguments(const std::vector<std::wstring>& args) {
  HostArguments parsed;
  for (const std::wstring& arg : args) {
    if (arg == L"--exit" && !parsed.exit) {
      parsed.exit = true;
    } else if (arg.empty() || arg.compare(0, 2, L"--") == 0 || !parsed.library.empty()) {
      parsed.valid = false;
    } else {
      parsed.library = arg;
    }
  }
  return parsed;
}
