#include "hosts/common/VirtualPad.h"

namespace {

template <class F>
bool Find(HMODULE module, const char* name, F* out) {
  *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *out != nullptr;
}

}  // namespace

VirtualPad::~VirtualPad() {
  if (module) FreeLibrary(module);
}

bool VirtualPad::Load(const std::wstring& folder) {
  if (module) return true;
  std::wstring path = folder + L"zvjoy.dll";
  // Only an existing file: the loader would otherwise search the system folders.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  module = LoadLibraryW(path.c_str());
  if (!module) return false;
  bool all = Find(module, "VjReset", &reset) && Find(module, "VjAddDevice", &addDevice) &&
             Find(module, "VjSetRange", &setRange) && Find(module, "VjSetAxes", &setAxes) &&
             Find(module, "VjSetButton", &setButton) && Find(module, "VjSetResult", &setResult) &&
             Find(module, "VjGetInfo", &getInfo) && Find(module, "VjUnplug", &unplug) &&
             Find(module, "VjReplug", &replug) && Find(module, "VjGlobalCalls", &globalCalls) &&
             Find(module, "VjDefaultShape", &defaultShape) && Find(module, "VjSetShape", &setShape) &&
             Find(module, "VjSetAxis", &setAxis) && Find(module, "VjSetPov", &setPov) &&
             Find(module, "VjSetEnumDelay", &setEnumDelay);
  if (!all) {
    FreeLibrary(module);
    module = nullptr;
  }
  return all;
}

void VirtualPad::SetShape(int device, uint32_t axes, int povs, int32_t rest) {
  VjShape shape;
  defaultShape(&shape);
  shape.axes = axes;
  shape.povs = povs;
  for (int a = VJ_AXIS_Z; a < VJ_AXIS_COUNT; ++a) shape.rest[a] = rest;
  setShape(device, &shape);
}

int VirtualPad::Calls(int device, int op) {
  VjDeviceInfo info;
  // -1 tells a failed query from a count of zero.
  return getInfo(device, &info) ? info.calls[op] : -1;
}
