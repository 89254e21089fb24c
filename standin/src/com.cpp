// COM apartments and object creation of the native stand-in. The one class registered
// is CLSID_DirectInput8, served by the in-process server linked into the program: the
// virtual controller's (vjoy/), as the private prefix registers zvjoy.dll under Wine.
#include <objbase.h>

#include <dinput.h>

#include <map>
#include <mutex>

#include "standin/control.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// COM apartments by thread, so a test can ask any thread's count.
struct Apartment {
  int count = 0;
  DWORD model = 0;
};
std::mutex apartmentsLock;
std::map<DWORD, Apartment>& apartments() {
  static std::map<DWORD, Apartment> byThread;
  return byThread;
}

}  // namespace

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD model) {
  std::lock_guard<std::mutex> g(apartmentsLock);
  Apartment& apartment = apartments()[GetCurrentThreadId()];
  model &= COINIT_APARTMENTTHREADED;
  if (apartment.count > 0) {
    if (apartment.model != model) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
  }
  apartment.model = model;
  apartment.count = 1;
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize() {
  std::lock_guard<std::mutex> g(apartmentsLock);
  Apartment& apartment = apartments()[GetCurrentThreadId()];
  if (apartment.count > 0) --apartment.count;
}

int standin::ApartmentCount(DWORD thread) {
  std::lock_guard<std::mutex> g(apartmentsLock);
  auto it = apartments().find(thread);
  return it == apartments().end() ? 0 : it->second.count;
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (standin::ApartmentCount(GetCurrentThreadId()) == 0) return CO_E_NOTINITIALIZED;
  if (clsid != CLSID_DirectInput8 || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  IClassFactory* factory = nullptr;
  HRESULT hr = DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return hr;
}
