// The server's entry points: the class factory of CLSID_DirectInput8, the
// COM exports and DirectInput8Create.
#include "vjoy/ComServer.h"

#include <new>

namespace vjoy {

namespace {

// ModuleInUse reads both counts. They are atomic because objects and locks may come and go on
// different threads.
std::atomic<LONG> liveObjects{0};
std::atomic<LONG> serverLocks{0};

// {5A564A59-0000-4000-8000-00000000xxxx}: xxxx is the enumeration index.
const GUID kInstanceBase = {0x5A564A59, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

// Lives for the whole process: COM keeps it only through its references.
class ClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      // No AddRef is needed, since the factory is a static object whose reference count is a fixed
      // fiction.
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Constant results: nothing is counted, and Release can never free the static factory.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // The new object is handed out without a call to Initialize; that is left to the caller, unlike
  // in DirectInput8Create.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    HRESULT scripted = VjGlobalCall(VJ_CO_CREATE);
    if (FAILED(scripted)) return scripted;
    VirtualDirectInput* object = new (std::nothrow) VirtualDirectInput();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, out);
    // Drops the reference the object was born with. After a successful QueryInterface the count
    // goes from 2 to 1, the caller's; after a failed one it goes from 1 to 0 and the object is
    // deleted.
    object->Release();
    return hr;
  }

  STDMETHODIMP LockServer(BOOL lock) override {
    serverLocks += lock ? 1 : -1;
    return S_OK;
  }
};

ClassFactory factory;

}  // namespace

void ModuleObjectCreated(int delta) { liveObjects += delta; }

bool ModuleInUse() { return liveObjects.load() != 0 || serverLocks.load() != 0; }

const GUID kProductGuid = {0x5A564A59, 0x0001, 0x4000, {0x80, 0x00, 'Z', 'V', 'J', 'O', 'Y', 0x00}};

// The index goes into the last two bytes, high byte first: 0x0102 is stored as 01, 02. Only its
// low 16 bits survive.
GUID InstanceGuid(int device) {
  GUID guid = kInstanceBase;
  guid.Data4[6] = static_cast<BYTE>(device >> 8);
  guid.Data4[7] = static_cast<BYTE>(device);
  return guid;
}

// Rebuilds the whole GUID from the index it seems to hold and compares. kProductGuid, for one,
// would read as 0x5900 but differs in Data2, so it gives -1.
int DeviceFromGuid(REFGUID guid) {
  int device = (guid.Data4[6] << 8) | guid.Data4[7];
  return IsEqualGUID(guid, InstanceGuid(device)) ? device : -1;
}

}  // namespace vjoy

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_DirectInput8)) return CLASS_E_CLASSNOTAVAILABLE;
  return vjoy::factory.QueryInterface(riid, out);
}

// A factory pointer alone does not keep the module loaded, as the factory counts no references;
// LockServer does.
STDAPI DllCanUnloadNow() { return vjoy::ModuleInUse() ? S_FALSE : S_OK; }

// The direct way in, without COM: one object, already initialised. The
// creation is scripted by the same result as CoCreateInstance's.
HRESULT WINAPI DirectInput8Create(HINSTANCE module, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  HRESULT scripted = VjGlobalCall(VJ_CO_CREATE);
  if (FAILED(scripted)) return scripted;
  vjoy::VirtualDirectInput* object = new (std::nothrow) vjoy::VirtualDirectInput();
  if (!object) return DIERR_OUTOFMEMORY;
  // Initialize comes before QueryInterface, so the caller never receives an object whose
  // initialisation failed: `out` is still null then, and the Release below frees the object.
  HRESULT hr = object->Initialize(module, version);
  if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, out);
  object->Release();
  return hr;
}

}  // extern "C"
