#include "ui/HCStaticName.h"

#include "ui/EditRequest.h"

const MsgEntry HCStaticName::messageTable[] = {
    MsgRow(WM_LBUTTONUP, &HCStaticName::OnLButtonUp),
    MsgTableEnd(),
};

int HCStaticName::AttachRow(HWND dialog, int id, int rowIndex) {
  row = rowIndex;
  if (!dialog) return 0;
  return Attach(GetDlgItem(dialog, id));
}

// The static control's own procedure does not see the release.
LRESULT HCStaticName::OnLButtonUp(UINT, WPARAM, LPARAM) {
  PostEditRequest(GetParent(hwnd), row);
  return handledResult;
}
