#include "vjoy/VirtualControllers.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct Device {
  VjDeviceInfo info;
  VjState state;
};

struct Model {
  std::mutex lock;
  std::vector<Device> devices;
  int32_t globalResult[VJ_GLOBAL_OP_COUNT] = {};
  int32_t globalCalls[VJ_GLOBAL_OP_COUNT] = {};
  int32_t liveDirectInputs = 0;
};

Model& model() {
  static Model m;
  return m;
}

Device* Find(Model& m, int device) {
  return device >= 0 && device < static_cast<int>(m.devices.size()) ? &m.devices[device] : nullptr;
}

// Runs `change` on the device under the model's lock; an unknown index is ignored.
template <class Change>
void WithDevice(int device, Change change) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  if (Device* d = Find(m, device)) change(*d);
}

}  // namespace

VJ_API void VjReset() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  m.devices.clear();
  std::memset(m.globalResult, 0, sizeof m.globalResult);
  std::memset(m.globalCalls, 0, sizeof m.globalCalls);
  // Live objects are not forgotten: a leak across tests must stay visible.
}

VJ_API void VjSetGlobalResult(int op, int32_t hresult) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  if (op >= 0 && op < VJ_GLOBAL_OP_COUNT) m.globalResult[op] = hresult;
}

VJ_API int32_t VjGlobalCalls(int op) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  return op >= 0 && op < VJ_GLOBAL_OP_COUNT ? m.globalCalls[op] : 0;
}

VJ_API int32_t VjLiveDirectInputs() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  return m.liveDirectInputs;
}

VJ_API int VjAddDevice() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device d;
  std::memset(&d, 0, sizeof d);
  d.info.axisCount = 2;
  d.info.axisMin = 0;
  d.info.axisMax = 65535;
  d.state.lX = d.state.lY = 32767;
  for (uint32_t& pov : d.state.rgdwPOV) pov = 0xFFFFFFFFu;
  m.devices.push_back(d);
  return static_cast<int>(m.devices.size()) - 1;
}

VJ_API int VjDeviceCount() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  return static_cast<int>(m.devices.size());
}

VJ_API void VjSetResult(int device, int op, int32_t hresult) {
  WithDevice(device, [&](Device& d) {
    if (op >= 0 && op < VJ_OP_COUNT) d.info.result[op] = hresult;
  });
}

VJ_API void VjSetRange(int device, int32_t axisMin, int32_t axisMax) {
  WithDevice(device, [&](Device& d) {
    d.info.axisMin = axisMin;
    d.info.axisMax = axisMax;
  });
}

VJ_API void VjSetAxisCount(int device, int32_t axes) {
  WithDevice(device, [&](Device& d) { d.info.axisCount = axes; });
}

VJ_API void VjSetState(int device, const VjState* state) {
  if (state) WithDevice(device, [&](Device& d) { d.state = *state; });
}

VJ_API void VjSetAxes(int device, int32_t x, int32_t y) {
  WithDevice(device, [&](Device& d) {
    d.state.lX = x;
    d.state.lY = y;
  });
}

VJ_API void VjSetButton(int device, int button, int down) {
  if (button >= 0 && button < 32) WithDevice(device, [&](Device& d) { d.state.rgbButtons[button] = down ? 0x80 : 0; });
}

VJ_API int VjGetInfo(int device, VjDeviceInfo* out) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = Find(m, device);
  if (!d || !out) return 0;
  *out = d->info;
  return 1;
}

VJ_API int32_t VjDeviceCall(int device, int op, VjState* out) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = Find(m, device);
  if (!d || op < 0 || op >= VJ_OP_COUNT) return static_cast<int32_t>(0x80004005u);  // E_FAIL
  ++d->info.calls[op];
  int32_t result = d->info.result[op];
  if (op == VJ_POLL || op == VJ_GET_STATE) d->info.pollThreadId = GetCurrentThreadId();
  if (op == VJ_ACQUIRE && result >= 0) d->info.acquired = 1;
  if (op == VJ_UNACQUIRE) d->info.acquired = 0;
  if (op == VJ_GET_STATE && result == 0 && out) *out = d->state;
  return result;
}

VJ_API int32_t VjGlobalCall(int op) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  if (op < 0 || op >= VJ_GLOBAL_OP_COUNT) return static_cast<int32_t>(0x80004005u);
  ++m.globalCalls[op];
  return m.globalResult[op];
}

VJ_API void VjObjectCreated(int device, int delta) {
  WithDevice(device, [&](Device& d) {
    d.info.liveObjects += delta;
    if (delta < 0 && d.info.liveObjects == 0) d.info.acquired = 0;
  });
}

VJ_API void VjDirectInputCreated(int delta) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  m.liveDirectInputs += delta;
}
