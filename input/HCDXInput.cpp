#include "input/HCDXInput.h"

#include <mmsystem.h>

#include <cstring>

#include "base/HCComPtr.h"
#include "input/HCDeviceSearch.h"

int32_t AxisMidpoint(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

int IsChosenId(int32_t id, int32_t deviceIndex) { return id == kNoJoystickId ? deviceIndex == 0 : id == deviceIndex; }

namespace {

// One enumeration's search: the chosen device, else the first that could be created.
struct DeviceSearch {
  DeviceConnection* record;
  int32_t deviceIndex;
  int chosenOnly;
  IDirectInputDevice8W* first;
  DIDEVCAPS firstCaps;
  int32_t firstId;
};

}  // namespace

HCDXInput::HCDXInput()
    : pollStep(&HCDXInput::PollDevice),
      openWindow(nullptr),
      readFailing(false),
      readFailStart(0),
      acquireFailing(false),
      reconnectStamp(0),
      lookDue(LOOK_NONE),
      search(nullptr),
      chosenId(0),
      onChosen(false),
      changeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  ClearConnection(connection);
}

// What the connection holds goes before COM does (the guard is a member).
HCDXInput::~HCDXInput() {
  EndSearches(kSearchEndWait);
  DeviceConnection previous;
  HCComPtr<IDirectInput8W> waiting;
  {
    HCLockGuard guard(lock);
    previous = std::move(connection);
    ClearConnection(connection);
    waiting.Swap(waitInput);
  }
  ReleaseConnection(previous);
}

// Releases what the record holds and zeroes the rest.
void HCDXInput::ClearConnection(DeviceConnection& record) { record = DeviceConnection{}; }

int HCDXInput::OpenController(HINSTANCE module, HWND window) {
  int32_t deviceIndex;
  {
    HCLockGuard guard(lock);
    openWindow = window;  // the host's latest, even when this open fails
    deviceIndex = chosenId;
  }
  PendingConnection local;
  if (!CreateDirectInput(local.record, module)) return 0;
  if (!OpenDevice(local.record, window, changeEvent.Get(), deviceIndex, 0)) {
    // Nothing to open now: with no connection in use, the looks wait with this object.
    // What is not kept (this one, or the one it replaces) goes outside the lock.
    HCComPtr<IDirectInput8W> kept(std::move(local.record.directInput));
    {
      HCLockGuard guard(lock);
      if (!connection.directInput) {
        waitInput.Swap(kept);
        reconnectStamp = timeGetTime();
      }
    }
    return 0;
  }
  // The host's start lets go of what is held and ignores the inputs down itself.
  return SwapIn(local, 0, LOOK_HOST);
}

void HCDXInput::SetChosenId(int32_t deviceIndex) {
  HCLockGuard guard(lock);
  chosenId = deviceIndex;
  onChosen = connection.directInput && IsChosenId(connection.joystickId, deviceIndex);
}

int HCDXInput::ChooseController(int32_t deviceIndex) {
  PendingConnection local;
  HWND window;
  {
    HCLockGuard guard(lock);
    if (deviceIndex == chosenId) return 0;
    SetChosenId(deviceIndex);
    // Not connected: the next open or look chooses by it. On it already: nothing to do.
    if (!connection.directInput || onChosen) return 0;
    reconnectStamp = timeGetTime();  // this is the look; the next comes a second later
    local.record.directInput = LookInput();
    window = openWindow;
  }
  if (!OpenDevice(local.record, window, changeEvent.Get(), deviceIndex, 1)) return 0;
  return SwapIn(local, 1, LOOK_HOST);
}

int HCDXInput::CanLook() {
  HCLockGuard guard(lock);
  return connection.directInput || waitInput;
}

int HCDXInput::ControllerInUse(int32_t* joystickId) {
  HCLockGuard guard(lock);
  *joystickId = kNoJoystickId;
  if (!connection.directInput) return 0;
  if (readFailing && acquireFailing && timeGetTime() - readFailStart >= kLostMs) return 0;
  *joystickId = connection.joystickId;
  return 1;
}

int HCDXInput::LookIfDue() {
  LookOrder order;
  if (!TakeLook(order)) return 0;
  PendingConnection local;
  if (!BuildLook(order, local)) return 0;
  return SwapIn(local, 1, order.kind);
}

int HCDXInput::TakeLook(LookOrder& order) {
  HCLockGuard guard(lock);
  int kind = lookDue;
  lookDue = LOOK_NONE;
  if (!MakeOrder(order, kind)) return 0;
  order.notify = changeEvent.Get();
  return 1;
}

int HCDXInput::MakeOrder(LookOrder& order, int kind) {
  // A host's open or choice may have changed the connection since that pass.
  if (!kind || LookNeeded() != kind) return 0;
  reconnectStamp = timeGetTime();
  // The DirectInput object in use enumerates anew, so the thread that builds needs no
  // COM of its own; the new connection holds its own reference.
  order.input = LookInput();
  order.kind = kind;
  order.window = openWindow;
  order.deviceIndex = chosenId;
  return order.input ? 1 : 0;
}

int HCDXInput::BuildLook(LookOrder& order, PendingConnection& built) {
  built.record.directInput = std::move(order.input);
  built.record.notifyOwned = std::move(order.notifyOwned);
  return OpenDevice(built.record, order.window, order.notify, order.deviceIndex, order.kind == LOOK_CHOSEN);
}

void HCDXInput::MarkLookDue(int kind) {
  lookDue = kind;
  HCLockGuard guard(searchLock);
  if (!search) return;
  LookOrder order;
  lookDue = LOOK_NONE;
  if (!MakeOrder(order, kind)) return;
  // The device notifies through a handle the connection owns, which stays valid for
  // as long as the device may set it, whatever becomes of this object meanwhile.
  HANDLE own = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), changeEvent.Get(), GetCurrentProcess(), &own, 0, FALSE,
                      DUPLICATE_SAME_ACCESS)) {
    order.notifyOwned.Attach(own);
    order.notify = own;
  }
  search->Order(order);
}

int HCDXInput::SwapInSearched() {
  PendingConnection local;
  int kind = LOOK_NONE;
  {
    HCLockGuard guard(searchLock);
    if (!search || !search->BuiltReady() || !search->TakeBuilt(local, &kind)) return 0;
  }
  return SwapIn(local, 1, kind);
}

int HCDXInput::StartSearches(HINSTANCE module) {
  HCLockGuard guard(searchLock);
  if (!search) search = HCDeviceSearch::Start(module, changeEvent.Get());
  return search ? 1 : 0;
}

void HCDXInput::EndSearches(DWORD wait) {
  HCDeviceSearch* ending;
  {
    HCLockGuard guard(searchLock);
    ending = search;
    search = nullptr;
  }
  if (ending) ending->End(wait);
}

int HCDXInput::LookNeeded() const {
  if (!connection.directInput) return waitInput ? LOOK_ANY : LOOK_NONE;
  if (readFailing) return LOOK_ANY;
  return onChosen ? LOOK_NONE : LOOK_CHOSEN;
}

int HCDXInput::ArrivalLook() const {
  if (connection.directInput && readFailing && !(acquireFailing && timeGetTime() - readFailStart >= kLostMs))
    return LOOK_NONE;
  return LookNeeded();
}

HCComPtr<IDirectInput8W> HCDXInput::LookInput() const {
  IDirectInput8W* input = connection.directInput ? connection.directInput.Get() : waitInput.Get();
  if (input) input->AddRef();
  return HCComPtr<IDirectInput8W>(input);
}

int HCDXInput::SwapIn(PendingConnection& built, int moving, int expected) {
  DeviceConnection previous;
  ClearConnection(previous);
  int swapped = GuardedExchange(built, previous, moving, expected);
  // No pass can reach the previous device any more.
  ReleaseConnection(previous);
  return swapped;
}

int HCDXInput::GuardedExchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected) {
  HCLockGuard guard(lock);
  return Exchange(built, previous, moving, expected);
}

int HCDXInput::Exchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected) {
  // Another look or open got there first: what was built goes with the previous one.
  if (expected != LOOK_HOST && LookNeeded() != expected) {
    previous = built.Detach();
    return 0;
  }
  pollStep = &HCDXInput::PollDevice;
  previous = std::move(connection);
  // Only kept while no connection was open, so released with the nothing it replaces.
  if (waitInput) previous.directInput = std::move(waitInput);
  connection = built.Detach();
  readFailing = acquireFailing = false;
  onChosen = IsChosenId(connection.joystickId, chosenId);
  reconnectStamp = timeGetTime();
  OnConnectionReplaced(moving);
  return 1;
}

int HCDXInput::CreateDirectInput(DeviceConnection& record, HINSTANCE module) {
  void* object = nullptr;
  if (CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8W, &object) < 0) return 0;
  record.directInput.Attach(static_cast<IDirectInput8W*>(object));
  return record.directInput->Initialize(module, 0x0800) >= 0;
}

int HCDXInput::OpenDevice(DeviceConnection& record, HWND window, HANDLE changeEvent, int32_t deviceIndex,
                          int chosenOnly) {
  DeviceSearch search;
  std::memset(&search, 0, sizeof search);
  search.record = &record;
  search.deviceIndex = deviceIndex;
  search.chosenOnly = chosenOnly;
  HRESULT listed =
      record.directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumDeviceProc, &search, DIEDFL_ATTACHEDONLY);
  HCComPtr<IDirectInputDevice8W> first;  // the fallback, released unless taken
  *first.Out() = search.first;
  if (listed != DI_OK) return 0;
  if (!record.device && first.Get()) {
    record.device = std::move(first);
    record.caps = search.firstCaps;
    record.joystickId = search.firstId;
  }
  if (!record.device) return 0;
  if (record.device->SetDataFormat(&c_dfDIJoystick) != DI_OK) return 0;
  if (record.device->EnumObjects(EnumAxisProc, &record, DIDFT_AXIS) != DI_OK) return 0;
  if (record.rangeFound != 1) return 0;
  ReadShape(record);
  if (record.device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND) != DI_OK) return 0;
  // Only before Acquire. Without it the loop simply polls on its schedule.
  if (changeEvent) record.device->SetEventNotification(changeEvent);
  return record.device->Acquire() == DI_OK;  // S_FALSE too fails
}

int32_t HCDXInput::ReadJoystickId(IDirectInputDevice8W* device) {
  DIPROPDWORD id;
  std::memset(&id, 0, sizeof id);
  id.diph.dwSize = sizeof id;
  id.diph.dwHeaderSize = sizeof id.diph;
  id.diph.dwObj = 0;
  id.diph.dwHow = DIPH_DEVICE;
  if (device->GetProperty(DIPROP_JOYSTICKID, &id.diph) != DI_OK) return kNoJoystickId;
  // WinMM numbers joysticks 0 to 15; anything else names no entry of the list.
  return id.dwData < 0x7FFFFFFF ? static_cast<int32_t>(id.dwData) : kNoJoystickId;
}

// The chosen device ends the enumeration; the first one that could be created waits
// in `first` in case the chosen one is not attached.
BOOL CALLBACK HCDXInput::EnumDeviceProc(LPCDIDEVICEINSTANCEW instance, LPVOID ref) {
  DeviceSearch& search = *static_cast<DeviceSearch*>(ref);
  DeviceConnection& record = *search.record;
  HCComPtr<IDirectInputDevice8W> device;
  if (record.directInput->CreateDevice(instance->guidInstance, device.Out(), nullptr) != DI_OK || !device.Get())
    return DIENUM_CONTINUE;
  DIDEVCAPS caps;
  std::memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
  if (device->GetCapabilities(&caps) != DI_OK) return DIENUM_CONTINUE;
  int32_t id = ReadJoystickId(device.Get());
  if (IsChosenId(id, search.deviceIndex)) {
    record.device = std::move(device);
    record.caps = caps;
    record.joystickId = id;
    return DIENUM_STOP;
  }
  if (!search.chosenOnly && !search.first) {
    search.first = device.Detach();
    search.firstCaps = caps;
    search.firstId = id;
  }
  return DIENUM_CONTINUE;
}

namespace {

// Offsets in the standard format, by ExtraAxis.
const DWORD kExtraAxisOffsets[EXTRA_AXIS_COUNT] = {DIJOFS_Z, DIJOFS_RX, DIJOFS_RY, DIJOFS_RZ};

}  // namespace

// By offset in the data format set before: what the format's slot takes from the device.
void HCDXInput::ReadShape(DeviceConnection& record) {
  record.hasHat = record.caps.dwPOVs >= 1;
  for (int a = 0; a < EXTRA_AXIS_COUNT; ++a) {
    AxisShape& axis = record.axes[a];
    DIDEVICEOBJECTINSTANCEW object;
    std::memset(&object, 0, sizeof object);
    object.dwSize = sizeof object;
    if (record.device->GetObjectInfo(&object, kExtraAxisOffsets[a], DIPH_BYOFFSET) != DI_OK) continue;
    axis.present = true;
    axis.min = 0;
    axis.max = 65535;
    DIPROPRANGE range;
    std::memset(&range, 0, sizeof range);
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = kExtraAxisOffsets[a];
    range.diph.dwHow = DIPH_BYOFFSET;
    // An empty or reversed range would press at rest: taken as no answer.
    if (record.device->GetProperty(DIPROP_RANGE, &range.diph) != DI_OK || range.lMin >= range.lMax) continue;
    axis.min = range.lMin;
    axis.max = range.lMax;
  }
}

BOOL CALLBACK HCDXInput::EnumAxisProc(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref) {
  DeviceConnection& record = *static_cast<DeviceConnection*>(ref);
  DIPROPRANGE range;
  std::memset(&range, 0, sizeof range);
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  range.diph.dwObj = object->dwType;
  range.diph.dwHow = DIPH_BYID;
  // Only the first axis reported is ever read, answer or not.
  if (record.device->GetProperty(DIPROP_RANGE, &range.diph) != DI_OK) return DIENUM_STOP;
  record.axisMin = range.lMin;
  record.axisMax = range.lMax;
  record.axisCentre = AxisMidpoint(range.lMin, range.lMax);
  record.rangeFound = 1;
  return DIENUM_STOP;
}

// The device lets go of the event before its reference goes; the old record's
// references go as it does, the device's first.
void HCDXInput::ReleaseConnection(DeviceConnection& record) {
  DeviceConnection old = std::move(record);
  ClearConnection(record);
  if (old.device) {
    old.device->Unacquire();
    old.device->SetEventNotification(nullptr);
  }
}

void HCDXInput::OrderOnArrival() {
  {
    HCLockGuard guard(searchLock);
    if (!search || !search->TakeArrival()) return;
  }
  if (int kind = ArrivalLook()) MarkLookDue(kind);
}

int HCDXInput::ReadState(DIJOYSTATE* state) {
  OrderOnArrival();
  if (!connection.directInput) {
    // Waiting for a controller: a look once a second.
    if (waitInput && timeGetTime() - reconnectStamp >= kReconnectMs) MarkLookDue(LOOK_ANY);
    return 0;
  }
  if ((this->*pollStep)() && connection.device->GetDeviceState(sizeof(DIJOYSTATE), state) == DI_OK) {
    readFailing = false;
    // On a fallback: a look for the chosen one once a second.
    if (!onChosen && timeGetTime() - reconnectStamp >= kReconnectMs) MarkLookDue(LOOK_CHOSEN);
    return 1;
  }
  // Whichever read failed: an input loss takes the acquisition with it, and a device that
  // needs polling would otherwise stay deaf. One attempt per pass; the next reads again.
  acquireFailing = connection.device->Acquire() < 0;
  DWORD now = timeGetTime();
  if (!readFailing) {
    readFailing = true;
    readFailStart = reconnectStamp = now;
  }
  if (acquireFailing && now - readFailStart >= kLostMs && now - reconnectStamp >= kReconnectMs) MarkLookDue(LOOK_ANY);
  return 0;
}

int HCDXInput::PollDevice() {
  HRESULT hr = connection.device->Poll();
  if (hr == DI_OK) return 1;
  if (hr != DI_NOEFFECT) return 0;
  pollStep = &HCDXInput::SkipPoll;  // the device needs no polling: never ask again
  return 1;
}

int HCDXInput::SkipPoll() { return 1; }
