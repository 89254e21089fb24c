/*
 * Carries a window's messages to the object bound to it. Attach stores the object in a window
 * property and installs SharedWndProc, which looks the object up for each message and calls its
 * WindowProc. That scans the message table and leaves what no row takes to the default procedure
 * of the binding kind. Detach and Destroy both clear the binding fields, but Detach runs the
 * OnDetach hook and leaves the window alive, while Destroy skips the hooks and ends the window.
 */
#include "wnd/HCWnd.h"

#include "base/LibraryObjects.h"

const MsgEntry HCWnd::messageTable[] = {
    MsgRow(WM_CREATE, &HCWnd::OnMsgCreate),
    MsgRow(WM_PAINT, &HCWnd::OnMsgPaint),
    MsgRow(WM_DESTROY, &HCWnd::OnMsgDestroy),
    MsgRow(WM_NCDESTROY, &HCWnd::OnMsgNcDestroy),
    MsgRow(WM_CTLCOLOREDIT, &HCWnd::OnMsgCtlColorChild),
    MsgRow(WM_CTLCOLORSTATIC, &HCWnd::OnMsgCtlColorChild),
    MsgRow(HCM_CTLCOLOR, &HCWnd::OnMsgCtlColor),
    MsgTableEnd(),
};

// Indexed by `kind`, so the rows must stay in the order of the WK_ constants.
const MsgHandlerFn HCWnd::defaultProcs[WK_COUNT] = {
    &HCWnd::CallDefProc,   // WK_SPARE_WINDOW
    &HCWnd::CallDefProc,   // WK_UNBOUND
    &HCWnd::CallDefProc,   // WK_SPARE_CREATED
    &HCWnd::CallPrevProc,  // WK_SUBCLASSED
    &HCWnd::NoDefault,     // WK_MODAL
    &HCWnd::NoDefault,     // WK_SPARE_DIALOG
};

bool DispatchMsgTable(HCWnd* object, const MsgEntry* table, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result) {
  for (const MsgEntry* row = table;; ++row) {
    // The row's own message picks the handler's form, since the union does not record which member
    // is set. The end row has message 0 and so stops the scan in the default case.
    switch (row->message) {
      case WM_COMMAND: {
        if (!row->handler.command) return false;
        if (message != WM_COMMAND || row->id != LOWORD(wParam)) continue;
        // Code 0 is a wildcard: a row for IDOK with code 0 takes that id whatever the high word of
        // wParam holds. `continue` here moves on to the next row.
        if (row->code != 0 && row->code != HIWORD(wParam)) continue;
        *result = (object->*row->handler.command)(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return true;
      }
      case WM_NOTIFY: {
        if (!row->handler.notify) return false;
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (message != WM_NOTIFY || !header || row->id != header->idFrom) continue;
        if (row->code != 0 && row->code != header->code) continue;
        *result = (object->*row->handler.notify)(wParam, header->idFrom, header->code, header);
        return true;
      }
      default:
        if (!row->handler.message) return false;
        if (row->message != message) continue;
        *result = (object->*row->handler.message)(message, wParam, lParam);
        return true;
    }
  }
}

// Deleting the object also ends its window; call Detach first to keep the window.
HCWnd::~HCWnd() { Destroy(); }

LRESULT HCWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  if (DispatchMsgTable(this, messageTable, message, wParam, lParam, &result)) return result;
  return DefaultProc(message, wParam, lParam);
}

BOOL HCWnd::SetPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
  return 1;
}

BOOL HCWnd::AdjustPlacement() { return 1; }

LPCWSTR HCWnd::PropName() { return wndPropAtom ? MAKEINTATOM(wndPropAtom) : L"WNDPROP"; }

LRESULT HCWnd::CallDefProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT HCWnd::CallPrevProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(prevProc, hwnd, message, wParam, lParam);
}

LRESULT HCWnd::NoDefault(UINT, WPARAM, LPARAM) { return 0; }

LRESULT HCWnd::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  MsgHandlerFn proc = kind >= 0 && kind < WK_COUNT ? defaultProcs[kind] : &HCWnd::CallDefProc;
  return (this->*proc)(message, wParam, lParam);
}

LRESULT HCWnd::OnMsgCreate(UINT message, WPARAM wParam, LPARAM lParam) {
  OnCreate();
  if (kind == WK_SUBCLASSED) return DefaultProc(message, wParam, lParam);
  return handledResult;
}

LRESULT HCWnd::OnMsgPaint(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed control paints itself through its previous procedure, so OnPaint is not called
  // for it.
  if (kind == WK_SUBCLASSED) return CallPrevProc(message, wParam, lParam);
  Paint();
  return IsDialogKind(kind) ? 0 : handledResult;
}

LRESULT HCWnd::OnMsgDestroy(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = handledResult;
  // The hook runs while the object is still bound, so `hwnd` can be used in it; unbinding waits
  // for WM_NCDESTROY.
  OnDestroy();
  DefaultProc(message, wParam, lParam);
  return result;
}

// The last message of a window. What was bound under the object still gets it, so
// a control frees its own state in its own procedure and the dialog manager (told by
// the answer 0) frees the dialog's.
LRESULT HCWnd::OnMsgNcDestroy(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = handledResult;
  // Detach clears these fields, so they are copied first. After OnDetached only the copies are
  // used.
  HWND window = hwnd;
  WNDPROC own = prevProc;
  LONG wasKind = kind;
  Detach();
  OnDetached();
  if (wasKind == WK_SUBCLASSED && own) CallWindowProcW(own, window, message, wParam, lParam);
  return IsDialogKind(wasKind) ? 0 : result;
}

LRESULT HCWnd::OnMsgCtlColorChild(UINT, WPARAM wParam, LPARAM lParam) {
  // Sent rather than posted, because the brush is this message's answer and the child must set its
  // colours in the device context before the parent returns.
  return SendMessageW(reinterpret_cast<HWND>(lParam), HCM_CTLCOLOR, wParam, lParam);
}

LRESULT HCWnd::OnMsgCtlColor(UINT, WPARAM wParam, LPARAM) {
  return reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam)));
}

// No C++ exception may unwind into the platform's frames; a message whose handler
// failed is answered as if no object were bound.
LRESULT CALLBACK HCWnd::SharedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HCWnd* object = static_cast<HCWnd*>(GetPropW(window, PropName()));
  if (object) {
    try {
      return object->WindowProc(window, message, wParam, lParam);
    } catch (...) {
    }
  }
  // Reached when no object is bound and also when a handler threw.
  return DefWindowProcW(window, message, wParam, lParam);
}

int HCWnd::Attach(HWND window) {
  // Rebinding destroys the earlier window, even if the new handle then turns out to be null.
  if (hwnd) Destroy();
  if (!window) return 0;
  // A window bound to another object would make this one's previous procedure the
  // shared one, and every unhandled message would loop back into it.
  if (GetPropW(window, PropName())) return 0;
  // The property goes in before the procedure is swapped, so SharedWndProc can find the object
  // from its first message on. If the swap fails, the property is taken out again.
  if (!SetPropW(window, PropName(), this)) return 0;
  LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HCWnd::SharedWndProc));
  if (!previous) {
    RemovePropW(window, PropName());
    return 0;
  }
  prevProc = reinterpret_cast<WNDPROC>(previous);
  hwnd = window;
  kind = WK_SUBCLASSED;
  OnAttach();
  return 1;
}

int HCWnd::Detach() {
  if (!hwnd) {
    prevProc = nullptr;
    kind = WK_UNBOUND;
    return 0;
  }
  // Called before anything is undone, so the hook still sees the window and its binding.
  OnDetach();
  RemovePropW(hwnd, PropName());
  // A modal dialog has no previous procedure, so there is nothing to restore for it.
  if (prevProc) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevProc));
  hwnd = nullptr;
  prevProc = nullptr;
  kind = WK_UNBOUND;
  return 1;
}

void HCWnd::Destroy() {
  LONG wasKind = kind;
  HWND window = hwnd;
  if (window) {
    // The window is unbound before it is ended, so its closing messages go to the original
    // procedure and not to this object, which may be in the middle of its destructor.
    if (prevProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevProc));
    RemovePropW(window, PropName());
  }
  hwnd = nullptr;
  prevProc = nullptr;
  kind = WK_UNBOUND;
  // `kind` is already reset here; the saved value decides between EndDialog and DestroyWindow.
  EndWindow(window, wasKind, IDCANCEL);
}

void HCWnd::EndWindow(HWND window, int kind, INT_PTR result) {
  if (!window) return;
  if (kind == WK_MODAL)
    EndDialog(window, result);
  else
    DestroyWindow(window);
}

void HCWnd::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  OnPaint(dc);
  EndPaint(hwnd, &ps);
}
