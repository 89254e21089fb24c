/*
 * Queues an edit request for the dialog's window and hands back PostMessageW's result.
 */
#include "ui/EditRequest.h"

BOOL PostEditRequest(HWND dialog, int index) {
  return PostMessageW(dialog, HCM_EDITENTRY, static_cast<WPARAM>(index), 0);
}
