/*
 * Runs controller looks on a thread of its own, so a slow enumeration holds up neither a polling
 * pass nor the engine lock. Order leaves one request and wakes the thread, which builds the
 * connection with no lock held and parks it in a single slot until TakeBuilt collects it. On
 * Windows the same thread owns a window that turns device arrivals into a flag and a set event.
 * End and the thread each give up one share of the object, and the last to do so deletes it.
 */
#include "input/HCDeviceSearch.h"

#include <new>

#include "input/HCDXInput.h"
#ifdef _WIN32
#include <dbt.h>

#include "wnd/HCWnd.h"
#endif

#ifdef _WIN32
namespace {

// GUID_DEVINTERFACE_HID: game controllers arrive as HID interfaces.
const GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// A message-only window that hears device arrivals for the search thread.
class HCArrivalWindow : public HCWndChain<HCArrivalWindow, HCWnd> {
 public:
  explicit HCArrivalWindow(HCDeviceSearch* search) : search(search) {}
  ~HCArrivalWindow() override {
    if (notification) UnregisterDeviceNotification(notification);
    Destroy();
  }
  // A static control's class: nothing to register, so nothing is left registered
  // in the process after the library goes.
  void Open(HINSTANCE module) {
    HWND window = CreateWindowExW(0, L"STATIC", L"ZorvelixDeviceSearch", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  module, nullptr);
    if (!window) return;
    if (!Attach(window)) {
      DestroyWindow(window);
      return;
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    // A message-only window gets no broadcasts, so arrivals reach it only through this
    // registration. Where it fails, looks still come by the clock.
    notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  }

  static const MsgEntry messageTable[];

 private:
  LRESULT OnDeviceChange(UINT, WPARAM wParam, LPARAM) {
    if (wParam == DBT_DEVICEARRIVAL) search->NoteArrival();
    return TRUE;
  }
  HCDeviceSearch* search;
  HDEVNOTIFY notification = nullptr;
};

const MsgEntry HCArrivalWindow::messageTable[] = {
    MsgRow(WM_DEVICECHANGE, &HCArrivalWindow::OnDeviceChange),
    MsgTableEnd(),
};

}  // namespace
#endif

HCDeviceSearch* HCDeviceSearch::Start(HINSTANCE module, HANDLE changeEvent) {
  HCDeviceSearch* search = new (std::nothrow) HCDeviceSearch(module);
  if (!search) return nullptr;
  HANDLE own = nullptr;
  // A handle of its own lets the thread set the event even after the object that ordered the looks
  // is gone.
  if (changeEvent && DuplicateHandle(GetCurrentProcess(), changeEvent, GetCurrentProcess(), &own, 0, FALSE,
                                     DUPLICATE_SAME_ACCESS))
    search->changeEvent.Attach(own);
  search->wake.Attach(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // Manual reset: once set, stop stays set for every later wait, while wake is used up by one.
  search->stop.Attach(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (search->wake && search->stop) search->thread.Attach(CreateThread(nullptr, 0, ThreadProc, search, 0, nullptr));
  if (!search->thread) {
    delete search;
    return nullptr;
  }
  return search;
}

void HCDeviceSearch::Order(HCDXInput::LookOrder& next) {
  // Declared before the guard, so an order that was never started is released after the lock is
  // let go. The newest order wins.
  HCDXInput::LookOrder replaced;
  {
    HCLockGuard guard(lock);
    replaced = std::move(order);
    order = std::move(next);
  }
  SetEvent(wake.Get());
}

int HCDeviceSearch::TakeBuilt(HCDXInput::PendingConnection& out, int* kind) {
  HCLockGuard guard(lock);
  ready.store(false);
  if (!built.record.directInput) return 0;
  out.record = built.Detach();
  *kind = builtKind;
  return 1;
}

void HCDeviceSearch::NoteArrival() {
  // The flag goes up before the event, so whoever the event wakes finds it.
  arrived.store(true);
  if (changeEvent) SetEvent(changeEvent.Get());
}

int HCDeviceSearch::End(DWORD wait) {
  bool searching;
  HCDXInput::LookOrder dropped;
  HCDXInput::PendingConnection unused;
  {
    HCLockGuard guard(lock);
    // Set under the lock LookOnce takes: either it sees the stop and builds nothing, or its build
    // shows here and the wait is bounded.
    stopped = true;
    searching = building;
    dropped = std::move(order);
    unused.record = built.Detach();
  }
  SetEvent(stop.Get());
  // Out of a search the thread ends at once; in one, it may never come back.
  int ended = WaitForSingleObject(thread.Get(), searching ? wait : INFINITE) == WAIT_OBJECT_0;
#ifdef _WIN32
  // The thread returns into this library whenever its search comes back.
  HMODULE self = nullptr;
  if (!ended)
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&ThreadProc), &self);
#endif
  LetGo();
  return ended;
}

void HCDeviceSearch::LetGo() {
  if (shares.fetch_sub(1) == 1) delete this;
}

DWORD WINAPI HCDeviceSearch::ThreadProc(LPVOID search) {
  static_cast<HCDeviceSearch*>(search)->Run();
  return 0;
}

void HCDeviceSearch::Run() {
  {
#ifdef _WIN32
    // The inner block destroys the window on the thread that created it, and before LetGo, which
    // may delete the object the window points to.
    HCArrivalWindow window(this);
    window.Open(module);
#endif
    while (WaitForWork()) LookOnce();
  }
  LetGo();
}

int HCDeviceSearch::WaitForWork() {
  // Stop comes first because the lowest signalled index is reported: with both set, the thread
  // ends.
  HANDLE handles[2] = {stop.Get(), wake.Get()};
  for (;;) {
#ifdef _WIN32
    DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, kSearchWakeMs, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0 + 2) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      continue;
    }
#else
    DWORD woken = WaitForMultipleObjects(2, handles, FALSE, kSearchWakeMs);
#endif
    // A timeout also counts as work, harmless since LookOnce returns when no order is there. Stop
    // or a failed wait gives 0 and ends the thread.
    return woken == WAIT_OBJECT_0 + 1 || woken == WAIT_TIMEOUT;
  }
}

void HCDeviceSearch::LookOnce() {
  HCDXInput::LookOrder mine;
  {
    HCLockGuard guard(lock);
    if (stopped || !order.kind) return;
    mine = std::move(order);
    // Moving the order only copies its kind, so without this the next wake would run the same look
    // again with no input.
    order.kind = 0;
    building = true;
  }
  int kind = mine.kind;
  HCDXInput::PendingConnection local;
  int opened = HCDXInput::BuildLook(mine, local);
  HCDXInput::PendingConnection older;  // released after the lock is let go
  {
    HCLockGuard guard(lock);
    building = false;
    if (!opened || stopped) return;
    // A connection nobody collected yet gives way to the newer one.
    older.record = built.Detach();
    built.record = local.Detach();
    builtKind = kind;
    ready.store(true);
  }
  // The polling thread swaps it in at once rather than at its next deadline.
  if (changeEvent) SetEvent(changeEvent.Get());
}
