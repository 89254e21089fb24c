// The interface a host drives a plug-in unit through, and the records it exchanges.
// The host calls through the virtual table, so the order of the operations below is
// part of the contract and must never change; every default body reports "not supported".
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct DllText {
  int32_t reserved;    // always 0 from us
  const WCHAR* text;   // belongs to the library, lives as long as it is loaded
};

struct DllVersion {
  int32_t major;
  int32_t minor;
  int32_t revision;
  WCHAR suffix[4];     // zero-terminated
};

struct DllBuffer {
  uint32_t capacity;   // wide characters the host's buffer holds
  WCHAR* text;         // the host's buffer; may be null
};

struct DllIcon {
  HICON icon;          // shared: the host must not destroy it
  int32_t reserved;
};

#ifdef _WIN32
// The host sees these through a 32-bit Windows ABI.
static_assert(sizeof(void*) == 4, "the plug-in is a 32-bit library");
static_assert(sizeof(DllText) == 8 && offsetof(DllText, text) == 4, "DllText layout");
static_assert(sizeof(DllVersion) == 20 && offsetof(DllVersion, minor) == 4 && offsetof(DllVersion, revision) == 8 &&
                  offsetof(DllVersion, suffix) == 12,
              "DllVersion layout");
static_assert(sizeof(DllBuffer) == 8 && offsetof(DllBuffer, text) == 4, "DllBuffer layout");
static_assert(sizeof(DllIcon) == 8 && offsetof(DllIcon, reserved) == 4, "DllIcon layout");
#endif

// The host's compiler calls its members with `this` in ECX and the callee removing the
// arguments; ours does the same on 32-bit Windows, said here where the host relies on it.
#if defined(_WIN32) && defined(__i386__)
#define ZV_THISCALL __attribute__((thiscall))
#else
#define ZV_THISCALL
#endif

// "Value" arguments are 32-bit values the unit never looks at, but for this one:
// ShowMenu given it runs the configuration command at once, with no popup menu.
const int32_t kShowMenuConfig = 0x5A560300;

class ITarnDll {
 public:
  virtual int GetName(DllText* name) { return 0; }
  virtual int GetInfo(DllVersion* version, DllBuffer* path, DllText* maker, DllText* category) { return 0; }
  virtual int Start(HWND hostWindow, int32_t value) { return 0; }
  virtual int Stop() { return 0; }
  virtual int Save() { return 0; }
  virtual int GetIcon(DllIcon* icon) { return 0; }
  virtual int GetNumber(int32_t* number) { return 0; }
  virtual int GetNumberFor(int32_t* number, int32_t value) { return 0; }
  virtual int Reserved1(int32_t value1, int32_t value2) { return 0; }
  virtual int Reserved2(int32_t value1, int32_t value2) { return 0; }
  virtual int ShowMenu(int32_t value, HWND* hostWindow) { return 0; }
  virtual int Reserved3(int32_t value1, int32_t value2) { return 0; }
  virtual int Reserved4(int32_t value1, int32_t value2) { return 0; }
  virtual int Reserved5(int32_t value1, int32_t value2) { return 0; }
  virtual int Reserved6(int32_t value1, int32_t value2) { return 0; }
  virtual int Reserved7(int32_t value) { return 0; }
  virtual int Reserved8(int32_t value1, int32_t value2) { return 0; }
  // The last place is the one the host's compiler gives a virtual destructor: a single
  // deleting destructor, which a `delete unit` of the host calls with flags 1. It ends
  // the object, frees its memory when bit 0 of `flags` is set, and answers the object's
  // address. Ours would lay out two places, so the interface declares no destructor of
  // its own in the table; no default, as only the unit knows how it goes.
  virtual void* ZV_THISCALL Destroy(uint32_t flags) = 0;

 protected:
  ~ITarnDll() = default;
};

// Bit 0 of Destroy's flags: free the memory as well.
const uint32_t kDestroyFree = 1;

// Positions in the virtual table as the host counts them (the destructor comes last).
enum TarnSlot {
  SLOT_GET_NAME = 0,
  SLOT_GET_INFO,
  SLOT_START,
  SLOT_STOP,
  SLOT_SAVE,
  SLOT_GET_ICON,
  SLOT_GET_NUMBER,
  SLOT_GET_NUMBER_FOR,
  SLOT_RESERVED1,
  SLOT_RESERVED2,
  SLOT_SHOW_MENU,
  SLOT_RESERVED3,
  SLOT_RESERVED4,
  SLOT_RESERVED5,
  SLOT_RESERVED6,
  SLOT_RESERVED7,
  SLOT_RESERVED8,
  SLOT_DESTRUCTOR,
  SLOT_COUNT
};

extern "C" {
int IsDllLoad(int32_t hostValue, const WCHAR* version);
ITarnDll* CreateTarnDll(HINSTANCE instance, int32_t value);
void ReleaseTarnDll(ITarnDll* unit);
}
