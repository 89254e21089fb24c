#include "vjoy/VirtualControllers.h"

#include <windows.h>
#include <dinput.h>
#include <mmsystem.h>

#include <cstring>
#include <map>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Plain data throughout: VjAddDevice zeroes it with memset, so a member with a constructor of its
// own would not survive there.
struct Device {
  // liveObjects, acquired and notifying stay 0 in this stored copy; VjGetInfo works them out in
  // the caller's copy.
  VjDeviceInfo info;
  VjState state;
  int32_t plug;  // bumped by a replug that objects made before it do not survive
  // Nonzero makes Signal return before it sets or counts an event; acquisition is still lost as
  // usual.
  int32_t silent;
  wchar_t productName[128];
};

const uint32_t kJoystickIds = 16;  // the ids WinMM offers, 0 to 15
const wchar_t kDefaultProductName[] = L"zvjoy virtual controller";

// What one device object holds of its own.
struct Object {
  // An index, not a pointer, because the vector may move its devices when one is added.
  int device;
  int32_t plug;  // the device's plug when the object was made
  bool acquired;
  bool lost;     // acquisition taken away; the next read says so
  // Borrowed from the caller: set here, never closed.
  HANDLE event;  // notification event, or null
};

struct Model {
  // Taken before `lock` by whatever sets, changes or forgets an object's event, so that
  // the events of a change are set with `lock` free for the readers they wake.
  std::mutex signalling;
  std::mutex lock;
  std::vector<Device> devices;
  std::map<int, Object> objects;
  int nextObject = 1;
  int32_t globalResult[VJ_GLOBAL_OP_COUNT] = {};
  int32_t globalCalls[VJ_GLOBAL_OP_COUNT] = {};
  int32_t liveDirectInputs = 0;
  uint32_t enumDelayMs = 0;        // how long each EnumDevices takes before it lists
  bool holdEnums = false;          // EnumDevices does not return while set
  int32_t enumsUnderWay = 0;       // EnumDevices calls not yet returned
  std::condition_variable enumsLifted;
};

Model& model() {
  static Model m;
  return m;
}

// The pointer holds only under the lock and until a device is added or the list is cleared.
Device* Find(Model& m, int device) {
  return device >= 0 && device < static_cast<int>(m.devices.size()) ? &m.devices[device] : nullptr;
}

// Runs `change` on the device under the model's lock; an unknown index is ignored.
template <class Change>
void WithDevice(int device, Change change) {
  // The lock is held while `change` runs, so `change` must not call an exported function that
  // locks again.
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  if (Device* d = Find(m, device)) change(m, *d);
}

// Sets the notification event of every acquired object of the device, as a change of
// its state or the loss of acquisition does; into `later`, when given, each event to
// set once the model's lock is let go (under the signalling lock).
void Signal(Model& m, int device, std::vector<HANDLE>* later = nullptr) {
  Device* d = Find(m, device);
  if (!d || d->silent) return;
  for (const auto& entry : m.objects) {
    if (entry.second.device != device || !entry.second.acquired || !entry.second.event) continue;
    if (later)
      later->push_back(entry.second.event);
    else
      SetEvent(entry.second.event);
    ++d->info.signals;
  }
}

void LoseInput(Model& m, int device) {
  // Signalling comes first because Signal skips objects that are not acquired; after the loop
  // below no event would be set.
  Signal(m, device);
  for (auto& entry : m.objects) {
    Object& o = entry.second;
    // An object that was not acquired has nothing to lose, so its next read answers
    // DIERR_NOTACQUIRED, not DIERR_INPUTLOST.
    if (o.device != device || !o.acquired) continue;
    o.acquired = false;
    o.lost = true;
  }
}

// Sets the scripted state, signalling when it changed. The events are set outside the
// model's lock, as a driver's own thread would: a reader woken at once finds it free.
template <class Edit>
void ChangeState(int device, Edit edit) {
  // An event is not taken away or closed while it is being set.
  std::lock_guard<std::mutex> hold(model().signalling);
  std::vector<HANDLE> events;
  WithDevice(device, [&](Model& m, Device& d) {
    VjState before = d.state;
    edit(d.state);
    if (std::memcmp(&before, &d.state, sizeof before) != 0) Signal(m, device, &events);
  });
  for (HANDLE event : events) SetEvent(event);
}

// The state's axes at the shape's rest, its points of view centred.
void Rest(Device& d) {
  int32_t* axes = &d.state.lX;
  for (int a = 0; a < VJ_AXIS_COUNT; ++a) axes[a] = d.info.shape.rest[a];
  for (uint32_t& pov : d.state.rgdwPOV) pov = 0xFFFFFFFFu;
}

}  // namespace

VJ_API void VjReset() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  m.devices.clear();
  std::memset(m.globalResult, 0, sizeof m.globalResult);
  std::memset(m.globalCalls, 0, sizeof m.globalCalls);
  m.enumDelayMs = 0;
  m.holdEnums = false;
  m.enumsLifted.notify_all();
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
  VjDefaultShape(&d.info.shape);
  d.info.attached = 1;
  Rest(d);
  d.info.joystickId = static_cast<int32_t>(m.devices.size());
  std::memcpy(d.productName, kDefaultProductName, sizeof kDefaultProductName);
  m.devices.push_back(d);
  return static_cast<int>(m.devices.size()) - 1;
}

VJ_API int VjDeviceCount() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  return static_cast<int>(m.devices.size());
}

VJ_API void VjSetResult(int device, int op, int32_t hresult) {
  WithDevice(device, [&](Model&, Device& d) {
    if (op >= 0 && op < VJ_OP_COUNT) d.info.result[op] = hresult;
  });
}

VJ_API void VjSetRange(int device, int32_t axisMin, int32_t axisMax) {
  WithDevice(device, [&](Model&, Device& d) {
    for (int a = 0; a < VJ_AXIS_COUNT; ++a) {
      d.info.shape.axisMin[a] = axisMin;
      d.info.shape.axisMax[a] = axisMax;
    }
  });
}

VJ_API void VjSetAxisCount(int device, int32_t axes) {
  uint32_t bits = axes <= 0 ? 0 : axes >= VJ_AXIS_COUNT ? (1u << VJ_AXIS_COUNT) - 1 : (1u << axes) - 1;
  WithDevice(device, [&](Model&, Device& d) { d.info.shape.axes = bits; });
}

VJ_API void VjDefaultShape(VjShape* out) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  out->axes = 1u << VJ_AXIS_X | 1u << VJ_AXIS_Y;
  for (int a = 0; a < VJ_AXIS_COUNT; ++a) out->axisMax[a] = 65535;
  out->rest[VJ_AXIS_X] = out->rest[VJ_AXIS_Y] = 32767;
}

VJ_API void VjSetShape(int device, const VjShape* shape) {
  if (!shape) return;
  WithDevice(device, [&](Model& m, Device& d) {
    VjState before = d.state;
    d.info.shape = *shape;
    Rest(d);
    if (std::memcmp(&before, &d.state, sizeof before) != 0) Signal(m, device);
  });
}

VJ_API void VjSetAxis(int device, int axis, int32_t value) {
  if (axis >= 0 && axis < VJ_AXIS_COUNT) ChangeState(device, [&](VjState& s) { (&s.lX)[axis] = value; });
}

VJ_API void VjSetPov(int device, uint32_t value) {
  ChangeState(device, [&](VjState& s) { s.rgdwPOV[0] = value; });
}

VJ_API void VjSetState(int device, const VjState* state) {
  if (state) ChangeState(device, [&](VjState& s) { s = *state; });
}

VJ_API void VjSetAxes(int device, int32_t x, int32_t y) {
  // Both axes change in one edit, so a move signals once and a reader cannot see the new x with
  // the old y.
  ChangeState(device, [&](VjState& s) {
    s.lX = x;
    s.lY = y;
  });
}

VJ_API void VjSetButton(int device, int button, int down) {
  // The high bit marks a button as down, which is also the bit VjJoyGetPosEx tests.
  if (button >= 0 && button < 32) ChangeState(device, [&](VjState& s) { s.rgbButtons[button] = down ? 0x80 : 0; });
}

VJ_API int VjGetInfo(int device, VjDeviceInfo* out) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = Find(m, device);
  if (!d || !out) return 0;
  *out = d->info;
  // What the device's objects hold, counted as it is asked for.
  for (const auto& entry : m.objects) {
    const Object& o = entry.second;
    if (o.device != device) continue;
    ++out->liveObjects;
    // A flag, not a count: one acquired object is enough.
    if (o.acquired) out->acquired = 1;
    if (o.event) ++out->notifying;
  }
  return 1;
}

VJ_API void VjLoseInput(int device) {
  WithDevice(device, [&](Model& m, Device&) { LoseInput(m, device); });
}

VJ_API void VjUnplug(int device) {
  WithDevice(device, [&](Model& m, Device& d) {
    LoseInput(m, device);
    d.info.attached = 0;
  });
}

VJ_API void VjReplug(int device, int sameObjects) {
  WithDevice(device, [&](Model&, Device& d) {
    // Without an unplug before it, a replug changes nothing, so attached objects are not cut off.
    if (d.info.attached) return;
    d.info.attached = 1;
    // Objects keep the plug they were opened with. One opened at 0 no longer matches once this is
    // 1, and its Acquire answers DIERR_UNPLUGGED from then on.
    if (!sameObjects) ++d.plug;
  });
}

VJ_API void VjSetSilent(int device, int silent) {
  WithDevice(device, [&](Model&, Device& d) { d.silent = silent; });
}

VJ_API void VjSetJoystickId(int device, int32_t id) {
  WithDevice(device, [&](Model&, Device& d) { d.info.joystickId = id; });
}

VJ_API void VjSetProductName(int device, const wchar_t* name) {
  WithDevice(device, [&](Model&, Device& d) {
    // Clearing first terminates the copy below, which stops after 127 characters, and turns a null
    // name into an empty one.
    std::memset(d.productName, 0, sizeof d.productName);
    const size_t last = sizeof d.productName / sizeof d.productName[0] - 1;
    for (size_t i = 0; name && name[i] && i < last; ++i) d.productName[i] = name[i];
  });
}

VJ_API int VjProductName(int device, wchar_t* out, int capacity) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = Find(m, device);
  if (!d || !out || capacity < 1) return 0;
  int i = 0;
  // Leaves room for the terminator: a capacity of 1 gives an empty string, and a longer name is
  // cut.
  for (; i < capacity - 1 && d->productName[i]; ++i) out[i] = d->productName[i];
  out[i] = 0;
  return 1;
}

namespace {

// The attached controller that has joystick id `id`, under the model's lock.
Device* AttachedWithId(Model& m, uint32_t id) {
  // Ids need not be unique: the lowest index wins. A negative id converts to a huge number, which
  // the callers have already refused.
  for (Device& d : m.devices)
    if (d.info.attached && static_cast<uint32_t>(d.info.joystickId) == id) return &d;
  return nullptr;
}

}  // namespace

// The number of ids on offer, not of attached controllers.
VJ_API uint32_t VjJoyGetNumDevs() { return kJoystickIds; }

VJ_API uint32_t VjJoyGetPosEx(uint32_t id, void* joyInfoEx) {
  JOYINFOEX* out = static_cast<JOYINFOEX*>(joyInfoEx);
  if (!out || out->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
  if (id >= kJoystickIds) return JOYERR_PARMS;
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = AttachedWithId(m, id);
  if (!d) return JOYERR_UNPLUGGED;
  // Raw state values, not scaled to the scripted range. These reads use no scripted result and are
  // not counted in calls.
  out->dwXpos = static_cast<DWORD>(d->state.lX);
  out->dwYpos = static_cast<DWORD>(d->state.lY);
  out->dwButtons = 0;
  // Button n becomes bit n: buttons 0 and 3 held give 0x9.
  for (int n = 0; n < 32; ++n)
    if (d->state.rgbButtons[n] & 0x80) out->dwButtons |= 1u << n;
  return JOYERR_NOERROR;
}

VJ_API uint32_t VjJoyGetDevCaps(uint32_t id, void* joyCapsW, uint32_t size) {
  JOYCAPSW* out = static_cast<JOYCAPSW*>(joyCapsW);
  if (!out || size != sizeof(JOYCAPSW)) return MMSYSERR_INVALPARAM;
  if (id >= kJoystickIds) return JOYERR_PARMS;
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = AttachedWithId(m, id);
  if (!d) return JOYERR_UNPLUGGED;
  std::memset(out, 0, sizeof *out);
  // A name that fills the field is not terminated in it.
  for (int i = 0; i < MAXPNAMELEN && d->productName[i]; ++i) out->szPname[i] = d->productName[i];
  const wchar_t kRegKey[] = L"DINPUT.DLL";  // the platform names the driver's key here
  std::memcpy(out->szRegKey, kRegKey, sizeof kRegKey);
  // Fixed figures: VjSetRange and VjSetAxisCount do not show here.
  out->wXmax = out->wYmax = 65535;
  out->wNumButtons = out->wMaxButtons = 32;
  out->wNumAxes = out->wMaxAxes = 2;
  return JOYERR_NOERROR;
}

VJ_API int32_t VjDeviceCall(int device, int op) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = Find(m, device);
  if (!d || op < 0 || op >= VJ_OP_COUNT) return E_FAIL;
  // Counted before the attached check, so a refused creation shows in calls too.
  ++d->info.calls[op];
  // An unplugged controller cannot be created.
  if (op == VJ_CREATE && !d->info.attached) return DIERR_DEVICENOTREG;
  return d->info.result[op];
}

VJ_API void VjNoteWindow(int device, uint64_t window) {
  WithDevice(device, [&](Model&, Device& d) { d.info.window = window; });
}

VJ_API int VjObjectOpen(int device) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  Device* d = Find(m, device);
  if (!d) return -1;
  int id = m.nextObject++;
  // Taking the current plug is what lets an object opened after a replug be acquired.
  m.objects[id] = Object{device, d->plug, false, false, nullptr};
  return id;
}

VJ_API void VjObjectClose(int object) {
  Model& m = model();
  std::lock_guard<std::mutex> s(m.signalling);
  std::lock_guard<std::mutex> g(m.lock);
  m.objects.erase(object);
}

VJ_API int32_t VjObjectCall(int object, int op, void* event, VjState* out) {
  Model& m = model();
  std::unique_lock<std::mutex> s(m.signalling, std::defer_lock);
  if (op == VJ_NOTIFY) s.lock();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.objects.find(object);
  if (it == m.objects.end()) return E_FAIL;
  Object& o = it->second;
  Device* d = Find(m, o.device);
  if (!d || op < 0 || op >= VJ_OP_COUNT) return E_FAIL;
  int32_t result = d->info.result[op];
  switch (op) {
    case VJ_ACQUIRE:
      ++d->info.calls[op];
      if (!d->info.attached || o.plug != d->plug) {
        result = DIERR_UNPLUGGED;
      } else if (SUCCEEDED(result)) {
        if (result == DI_OK && o.acquired) result = S_FALSE;  // already acquired
        o.acquired = true;
        o.lost = false;
      }
      break;
    case VJ_UNACQUIRE:
      ++d->info.calls[op];
      o.acquired = o.lost = false;
      break;
    case VJ_POLL:
    case VJ_GET_STATE:
      // DirectInput itself answers for a device that is not acquired.
      if (o.lost) {
        o.lost = false;
        return DIERR_INPUTLOST;
      }
      if (!o.acquired) return DIERR_NOTACQUIRED;
      ++d->info.calls[op];
      d->info.pollThreadId = GetCurrentThreadId();
      // A scripted loss takes the acquisition too: the platform wants it acquired again.
      if (result == DIERR_INPUTLOST) o.acquired = false;
      if (op == VJ_GET_STATE && result == DI_OK && out) *out = d->state;
      break;
    case VJ_SET_DATA_FORMAT:
      if (o.acquired) return DIERR_ACQUIRED;
      ++d->info.calls[op];
      break;
    case VJ_NOTIFY:
      if (o.acquired) return DIERR_ACQUIRED;
      if (!event) {
        o.event = nullptr;
        result = DI_OK;
        break;
      }
      if (o.event && o.event != event) return DIERR_HANDLEEXISTS;
      ++d->info.calls[op];
      if (SUCCEEDED(result)) o.event = static_cast<HANDLE>(event);
      break;
    default:
      return E_FAIL;
  }
  return result;
}

VJ_API int32_t VjGlobalCall(int op) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  if (op < 0 || op >= VJ_GLOBAL_OP_COUNT) return E_FAIL;
  ++m.globalCalls[op];
  return m.globalResult[op];
}

VJ_API void VjDirectInputCreated(int delta) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  // VjReset leaves this total alone, so it runs on across tests.
  m.liveDirectInputs += delta;
}

VJ_API void VjSetEnumDelay(uint32_t milliseconds) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  m.enumDelayMs = milliseconds;
}

VJ_API void VjHoldEnums(int hold) {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  m.holdEnums = hold != 0;
  m.enumsLifted.notify_all();
}

VJ_API int32_t VjEnumsUnderWay() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  return m.enumsUnderWay;
}

VJ_API void VjEnumBegin() {
  Model& m = model();
  std::unique_lock<std::mutex> g(m.lock);
  ++m.enumsUnderWay;
  if (m.enumDelayMs) m.enumsLifted.wait_for(g, std::chrono::milliseconds(m.enumDelayMs), [] { return false; });
  m.enumsLifted.wait(g, [&] { return !m.holdEnums; });
}

VJ_API void VjEnumEnd() {
  Model& m = model();
  std::lock_guard<std::mutex> g(m.lock);
  --m.enumsUnderWay;
}
