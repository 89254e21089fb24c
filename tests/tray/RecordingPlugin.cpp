// A plug-in that notes every call its host makes, in order, for tests of what
// zorvelix-host calls when: "GetName GetInfo GetIcon Start(0) ... Release". Its
// Start answers 0, as the real unit's does with no controller attached; Save answers
// what the test sets.
#include <windows.h>

#include <string>

#include "plugin/ITarnDll.h"
#include "tests/tray/StartHold.h"

namespace {

std::string calls;
typedef void(__cdecl* MenuAction)(HWND owner);
MenuAction menuAction = nullptr;
int saveResult = 1;
bool fillPath = false;  // GetInfo writes the whole path buffer, with no zero after it

void Note(const char* call) {
  if (!calls.empty()) calls += ' ';
  calls += call;
}

class RecordingUnit final : public ITarnDll {
 public:
  int GetName(DllText* name) override {
    Note("GetName");
    name->reserved = 0;
    name->text = L"記録";
    return 1;
  }
  int GetInfo(DllVersion* version, DllBuffer* path, DllText* maker, DllText*) override {
    Note("GetInfo");
    *version = DllVersion{2, 3, 4, {L'b', 0, 0, 0}};
    if (path->text && fillPath) {
      for (uint32_t i = 0; i < path->capacity; ++i) path->text[i] = L'p';
    } else if (path->text && path->capacity > 32) {
      lstrcpynW(path->text, L"C:\\pads\\zvrecording.dll", path->capacity);
    }
    maker->reserved = 0;
    maker->text = L"記録工房";
    return 1;
  }
  int Start(HWND window, int32_t) override {
    Note(window ? "Start(0)" : "Start(no window)");
    return 0;
  }
  int Stop() override {
    Note("Stop");
    return 1;
  }
  int Save() override {
    Note("Save");
    return saveResult;
  }
  int GetIcon(DllIcon* icon) override {
    Note("GetIcon");
    icon->icon = LoadIconW(nullptr, IDI_APPLICATION);
    icon->reserved = 0;
    return 1;
  }
  int ShowMenu(int32_t value, HWND* owner) override {
    Note(value == kShowMenuConfig ? "ShowMenu(config)" : value ? "ShowMenu(other)" : "ShowMenu");
    // Once: what the user does while the menu or its dialog is open.
    if (MenuAction action = menuAction) {
      menuAction = nullptr;
      action(*owner);
    }
    return 0;
  }
  void* Destroy(uint32_t flags) override {
    void* self = this;
    Note("Release");
    if (flags & kDestroyFree) delete this;
    return self;
  }
};

}  // namespace

#ifdef ZV_HOLDS_START
// zvholding.dll: its host is held between taking its instance's mutex and making its
// window for as long as the test holds the event (never more than a few seconds).
extern "C" int IsDllLoad(int32_t, const WCHAR*) {
  if (HANDLE hold = OpenEventW(SYNCHRONIZE, FALSE, kStartHoldEvent)) {
    WaitForSingleObject(hold, 10000);
    CloseHandle(hold);
  }
  return 1;
}
#else
extern "C" int IsDllLoad(int32_t, const WCHAR*) { return 1; }
#endif
extern "C" ITarnDll* CreateTarnDll(HINSTANCE, int32_t) { return new RecordingUnit; }
extern "C" void ReleaseTarnDll(ITarnDll* unit) { unit->Destroy(kDestroyFree); }
// What was called since the last take.
extern "C" const char* TakeRecordedCalls() {
  static std::string taken;
  taken.swap(calls);
  calls.clear();
  return taken.c_str();
}
// What Save answers from now on.
extern "C" void SetSaveResult(int result) { saveResult = result; }
// Whether GetInfo fills the whole path buffer from now on.
extern "C" void SetPathFill(int on) { fillPath = on != 0; }
// Run by the next ShowMenu, with the owner it is given, before it returns.
extern "C" void SetMenuAction(MenuAction action) { menuAction = action; }
