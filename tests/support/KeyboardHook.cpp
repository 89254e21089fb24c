#ifdef _WIN32

#include "support/KeyboardHook.h"

std::vector<HookedKey> hookedKeys;

namespace {

LRESULT CALLBACK RecordKey(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    hookedKeys.push_back({key->vkCode, (key->flags & LLKHF_UP) != 0});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

HHOOK HookKeyboard() { return SetWindowsHookExW(WH_KEYBOARD_LL, RecordKey, GetModuleHandleW(nullptr), 0); }

#endif
