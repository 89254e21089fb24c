// The base of every window object: binds one object to one window through the
// "WNDPROP" property and routes the window's messages through a constant message
// table per class, then the default procedure of the binding kind.
#pragma once
#include <windows.h>

#include <type_traits>

// Colour request reflected from a parent to the child named by a WM_CTLCOLOR* message:
// wParam the device context, lParam the child; the answer is a brush or 0.
const UINT HCM_CTLCOLOR = 0xBF00;

// Binding kinds (HCWnd::kind), the index of the default-procedure table. The spare
// kinds are never assigned; they keep their rows of that table.
const int WK_SPARE_WINDOW = 0;
const int WK_UNBOUND = 1;
const int WK_SPARE_CREATED = 2;
const int WK_SUBCLASSED = 3;
const int WK_MODAL = 4;
const int WK_SPARE_DIALOG = 5;
const int WK_COUNT = 6;

// Kinds bound as dialogs: what no row handles is left to the dialog manager.
inline bool IsDialogKind(LONG kind) { return kind == WK_MODAL || kind == WK_SPARE_DIALOG; }

class HCWnd;

// A row's handler, in the form its message calls for: WM_COMMAND rows get the id, the
// code and the control; WM_NOTIFY rows wParam, idFrom, code and the NMHDR; others the
// message and both parameters.
typedef LRESULT (HCWnd::*MsgHandlerFn)(UINT message, WPARAM wParam, LPARAM lParam);
typedef LRESULT (HCWnd::*CommandHandlerFn)(UINT id, UINT code, HWND control);
typedef LRESULT (HCWnd::*NotifyHandlerFn)(WPARAM wParam, UINT_PTR idFrom, UINT code, NMHDR* header);

union MsgHandler {
  constexpr MsgHandler() : message(nullptr) {}
  constexpr MsgHandler(MsgHandlerFn h) : message(h) {}
  constexpr MsgHandler(CommandHandlerFn h) : command(h) {}
  constexpr MsgHandler(NotifyHandlerFn h) : notify(h) {}
  MsgHandlerFn message;
  CommandHandlerFn command;
  NotifyHandlerFn notify;
};

// One row of a message table; a row with a null handler ends the table. For WM_COMMAND
// and WM_NOTIFY rows `id` must equal the control id and `code` the notification code,
// where code 0 matches any; other rows match on the message alone.
struct MsgEntry {
  UINT message;
  UINT id;
  UINT code;
  MsgHandler handler;
};

// Rows for handlers of class C (or a base of it), and the row that ends a table.
template <class C>
constexpr MsgEntry MsgRow(UINT message, LRESULT (C::*h)(UINT, WPARAM, LPARAM)) {
  return {message, 0, 0, MsgHandler(static_cast<MsgHandlerFn>(h))};
}
template <class C>
constexpr MsgEntry CommandRow(UINT id, UINT code, LRESULT (C::*h)(UINT, UINT, HWND)) {
  return {WM_COMMAND, id, code, MsgHandler(static_cast<CommandHandlerFn>(h))};
}
template <class C>
constexpr MsgEntry NotifyRow(UINT id, UINT code, LRESULT (C::*h)(WPARAM, UINT_PTR, UINT, NMHDR*)) {
  return {WM_NOTIFY, id, code, MsgHandler(static_cast<NotifyHandlerFn>(h))};
}
constexpr MsgEntry MsgTableEnd() { return {0, 0, 0, MsgHandler()}; }

// Scans `table` for the first row that takes the message and calls its handler on
// `object`; true, with the handler's answer in *result, when a row took it.
bool DispatchMsgTable(HCWnd* object, const MsgEntry* table, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result);

class HCWnd {
 public:
  HCWnd() : HCWnd(0) {}
  explicit HCWnd(LONG handled) : handledResult(handled), hwnd(nullptr), prevProc(nullptr), kind(WK_UNBOUND) {}
  HCWnd(const HCWnd&) = delete;
  HCWnd& operator=(const HCWnd&) = delete;

  // This class's table, then the default procedure of `kind`.
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Placement hooks for a window that places itself; none of the library's windows
  // does, so nothing calls them, and they keep their places in the virtual table.
  virtual BOOL SetPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  virtual BOOL AdjustPlacement();
  virtual ~HCWnd();
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  virtual void OnDetached() {}
  virtual void OnCreate() {}
  virtual void OnDestroy() {}
  virtual HBRUSH OnCtlColor(HDC dc) { return nullptr; }
  virtual void OnPaint(HDC dc) {}

  // Binds the object to an existing window by subclassing it; a window bound before
  // is destroyed first. 1 on success, 0 with nothing left behind on failure.
  int Attach(HWND window);
  // Unbinds without destroying the window; 1 if something was bound.
  int Detach();
  // Unbinds and destroys the window (ends it, for a modal dialog). Calls no hooks.
  void Destroy();
  // Ends a modal dialog with `result`, or destroys any other window.
  static void EndWindow(HWND window, int kind, INT_PTR result);
  void Paint();
  // Lets the window take input, or greys it out.
  void Enable(bool enable) { EnableWindow(hwnd, enable ? TRUE : FALSE); }

  // The window procedure Attach installs.
  static LRESULT CALLBACK SharedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The name of the binding property: the atom, or the text when there is none.
  static LPCWSTR PropName();

  LONG handledResult;
  HWND hwnd;
  WNDPROC prevProc;
  LONG kind;

 protected:
  LRESULT CallDefProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT CallPrevProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT NoDefault(UINT message, WPARAM wParam, LPARAM lParam);
  // The default procedure of the current binding kind.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMsgCreate(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMsgPaint(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMsgDestroy(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMsgNcDestroy(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMsgCtlColorChild(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMsgCtlColor(UINT message, WPARAM wParam, LPARAM lParam);

  static const MsgEntry messageTable[];
  static const MsgHandlerFn defaultProcs[WK_COUNT];
};

// The dispatcher of a class with a table of its own: `Self::messageTable` first, then
// `Base`'s WindowProc (a non-virtual call), and so on down to HCWnd and the default
// procedure of the binding kind. A class derives from HCWndChain<itself, its base>
// and states its table, nothing more.
template <class Self, class Base>
class HCWndChain : public Base {
 public:
  using Base::Base;

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    static_assert(std::is_base_of<HCWndChain, Self>::value, "HCWndChain<Self, Base> is Self's own base");
    LRESULT result;
    if (DispatchMsgTable(this, Self::messageTable, message, wParam, lParam, &result)) return result;
    return Base::WindowProc(window, message, wParam, lParam);
  }
};
