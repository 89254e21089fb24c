// The control classes bound to the test dialog's real controls, driven from inside
// its modal loop.
#include "wnd/WndTestSupport.h"

#include <string>

namespace {

using namespace wndtest;

std::wstring TextOf(HWND w) {
  WCHAR text[64] = {};
  GetWindowTextW(w, text, 64);
  return text;
}

// Runs `steps` in the test dialog and checks that the last one ended it.
void RunDialog(TestDialog& dialog, std::vector<std::function<void()>> steps) {
  // The steps capture the caller's locals by reference, which works because Run does not return
  // until the modal loop has ended.
  steps.push_back([&dialog] { dialog.End(IDOK); });
  dialog.steps = std::move(steps);
  EXPECT_EQ(dialog.Run(), IDOK);
}

TEST(EditNumber, SetValueClampsIntoTheRangeAndShowsTheValue) {
  struct Case {
    int32_t value, min, max;
    const wchar_t* shown;
    int32_t minStored, maxStored;
  };
  // In the first row 5 lies below 10 and is shown as 10. The last row spans the whole int32_t
  // range, so the value passes unclamped and must appear in full, with its sign and ten digits.
  const Case cases[] = {
      {5, 10, 100, L"10", 10, 100},
      {250, 10, 100, L"100", 10, 100},
      {42, 10, 100, L"42", 10, 100},
      {-7, -10, 10, L"-7", -10, 10},
      {0, 50, 20, L"20", 20, 20},  // min above max: both bounds become max
      {99, 50, 20, L"20", 20, 20},
      {INT32_MIN, INT32_MIN, INT32_MAX, L"-2147483648", INT32_MIN, INT32_MAX},
  };
  TestDialog dialog;
  RunDialog(dialog, {[&] {
              HCEditNumber& number = dialog.number;
              // One control serves all the rows, so each SetValue has to replace the range left by
              // the row before, including the collapsed one of 20 to 20.
              for (const Case& c : cases) {
                SCOPED_TRACE(c.value);
                number.SetValue(c.value, c.min, c.max, 0);
                EXPECT_EQ(TextOf(number.hwnd), c.shown);
                EXPECT_EQ(number.minValue, c.minStored);
                EXPECT_EQ(number.maxValue, c.maxStored);
              }
            }});
}

TEST(EditNumber, SetValueMakesTheFieldDigitsOnlyAndLimitsItsLength) {
  TestDialog dialog;
  RunDialog(dialog, {[&] {
              HWND w = dialog.number.hwnd;
              EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & ES_NUMBER, 0);
              // Read from the control instead of written as a number, since the default limit
              // belongs to the edit control.
              LRESULT unlimited = SendMessageW(w, EM_GETLIMITTEXT, 0, 0);
              dialog.number.SetValue(12, 0, 100, 0);
              EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & ES_NUMBER, ES_NUMBER);
              EXPECT_EQ(SendMessageW(w, EM_GETLIMITTEXT, 0, 0), unlimited);  // 0 leaves it
              dialog.number.SetValue(12, 0, 100, 3);
              EXPECT_EQ(SendMessageW(w, EM_GETLIMITTEXT, 0, 0), 3);
              dialog.number.SetValue(5, 0, 9, 1);  // a field of one digit
              EXPECT_EQ(SendMessageW(w, EM_GETLIMITTEXT, 0, 0), 1);
              // Typed characters other than digits are refused by the control now.
              SendMessageW(w, WM_CHAR, 'a', 0);
              EXPECT_EQ(TextOf(w).find(L'a'), std::wstring::npos);
            }});
}

TEST(EditNumber, GetValueReadsClampsAndFallsBack) {
  struct Case {
    const wchar_t* text;
    int32_t min, max;
    int32_t value;
  };
  // Text that is not a whole 32-bit number gives the fallback 0 without clamping, even where 0 is
  // outside the range: "123456789012" gives 0 for 10 to 100. A number that does parse is clamped,
  // so "3" gives 10.
  const Case cases[] = {
      {L"", 10, 100, 0},              // empty: the fallback, not clamped
      {L"50", 10, 100, 50},
      {L"250", 10, 100, 100},
      {L"3", 10, 100, 10},
      {L"123456789012", 10, 100, 0},  // twelve digits are no 32-bit value
      {L"2147483648", 0, INT32_MAX, 0},
      {L"2147483647", 0, INT32_MAX, INT32_MAX},
      {L"-5", 10, 100, 10},           // set or pasted: below the range
      {L"-5", -10, 10, -5},
      {L"+7", 0, 10, 7},
      {L"12a", 0, 100, 0},
      {L" 12", 0, 100, 0},
  };
  TestDialog dialog;
  RunDialog(dialog, {[&] {
              HCEditNumber& number = dialog.number;
              for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "\"" << std::wstring(c.text).size() << "\" " << c.min);
                // This call is here for the range. The text then goes in through SetWindowTextW,
                // which ES_NUMBER does not filter, so signs, letters and blanks reach GetValue.
                number.SetValue(0, c.min, c.max, 0);
                SetWindowTextW(number.hwnd, c.text);
                EXPECT_EQ(number.GetValue(), c.value);
              }
              int ok = -1;
              SetWindowTextW(number.hwnd, L"4294967295");
              // With 0 as the second argument the text is parsed as unsigned, so 4294967295 is
              // accepted as 0xFFFFFFFF and comes back as -1. With 1 it is parsed as signed, does
              // not fit, and gives 0 with ok cleared. Starting ok at -1 shows that it was written.
              EXPECT_EQ(number.ReadNumber(&ok, 0), -1);  // unsigned, taken as signed
              EXPECT_EQ(ok, 1);
              EXPECT_EQ(number.ReadNumber(&ok, 1), 0);
              EXPECT_EQ(ok, 0);
            }});
}

TEST(EditNumber, APastedMinusSignIsClampedToTheRange) {
  TestDialog dialog;
  RunDialog(dialog, {[&] {
              HCEditNumber& number = dialog.number;
              number.SetValue(50, 10, 100, 0);
              ASSERT_TRUE(OpenClipboard(dialog.hwnd));
              EmptyClipboard();
              const wchar_t text[] = L"-30";
              // The clipboard requires a movable block, and sizeof text counts the terminating
              // zero that CF_UNICODETEXT needs.
              HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
              memcpy(GlobalLock(block), text, sizeof text);
              GlobalUnlock(block);
              // After a successful call the system owns the block, so it must not be freed here.
              SetClipboardData(CF_UNICODETEXT, block);
              CloseClipboard();
              // Selecting everything makes the paste replace "50" instead of inserting into it.
              SendMessageW(number.hwnd, EM_SETSEL, 0, -1);
              SendMessageW(number.hwnd, WM_PASTE, 0, 0);
              ASSERT_EQ(TextOf(number.hwnd), L"-30");
              EXPECT_EQ(number.GetValue(), 10);
            }});
}

TEST(EditNumber, UnboundStoresTheRangeOnly) {
  HCEditNumber number;
  // Without a window the 5 is not kept anywhere: the bounds are stored, and GetValue returns the
  // fallback, which is still 0.
  number.SetValue(5, 10, 100, 4);
  EXPECT_EQ(number.minValue, 10);
  EXPECT_EQ(number.maxValue, 100);
  EXPECT_EQ(number.GetValue(), 0);
  EXPECT_EQ(number.fallback, 0);
}

// Start and end are character positions. Equal values mean a bare caret with nothing selected.
DWORD SelectionStart(HWND edit, DWORD* end) {
  DWORD start = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(end));
  return start;
}

TEST(Edit, ClickingIntoTheEditSelectsItsWholeText) {
  TestDialog dialog;
  HWND edit = nullptr;
  DWORD end = 0;
  // The work is split into steps so that messages posted during one can be handled by the modal
  // loop before a later step looks at the result.
  RunDialog(dialog, {
                        [&] {
                          edit = dialog.edit.hwnd;
                          SetWindowTextW(edit, L"123456789");
                          SetFocus(dialog.button.hwnd);
                          SendMessageW(edit, EM_SETSEL, 2, 2);
                          // A click in the middle of the text: the control puts the caret there.
                          LPARAM at = MAKELPARAM(20, 5);
                          // Posted, not sent, so the click arrives through the message loop once
                          // this step is over, while the focus is still on the button.
                          PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, at);
                          PostMessageW(edit, WM_LBUTTONUP, 0, at);
                        },
                        [] {},  // the click is handled here; what it posted comes next
                        [&] {
                          EXPECT_EQ(GetFocus(), edit);
                          EXPECT_EQ(SelectionStart(edit, &end), 0u);
                          EXPECT_EQ(end, 9u);
                          // The selection waits until what moved the focus has finished.
                          SetFocus(dialog.button.hwnd);
                          SendMessageW(edit, EM_SETSEL, 3, 3);
                          SetFocus(edit);
                          EXPECT_EQ(SelectionStart(edit, &end), 3u);
                          EXPECT_EQ(end, 3u);
                        },
                        [&] {
                          EXPECT_EQ(SelectionStart(edit, &end), 0u);
                          EXPECT_EQ(end, 9u);
                        },
                    });
}

TEST(Colours, RequestsAnswerNullAndLeaveTheColoursAlone) {
  TestDialog dialog;
  RunDialog(dialog, {[&] {
              HDC dc = GetDC(dialog.hwnd);
              // Two distinct marker colours, so a handler that changed either of them would be
              // noticed after the request.
              SetTextColor(dc, RGB(1, 2, 3));
              SetBkColor(dc, RGB(4, 5, 6));
              const struct {
                UINT message;
                HWND child;
              } requests[] = {
                  {WM_CTLCOLOREDIT, dialog.edit.hwnd},
                  {WM_CTLCOLOREDIT, dialog.number.hwnd},
                  {WM_CTLCOLORSTATIC, dialog.label.hwnd},
                  {WM_CTLCOLORSTATIC, GetDlgItem(dialog.hwnd, IDC_TEST_PLAIN)},  // not bound
              };
              for (const auto& r : requests) {
                SCOPED_TRACE(GetDlgCtrlID(r.child));
                EXPECT_EQ(dialog.WindowProc(dialog.hwnd, r.message, reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(r.child)),
                          0);
                EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
                EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
              }
              EXPECT_EQ(dialog.edit.OnCtlColor(nullptr), nullptr);
              ReleaseDC(dialog.hwnd, dc);
            }});
}

// The reflection path itself: a control with colours of its own gets them applied
// when its parent is asked, as the control's real painting asks it.
class ColouredEdit : public HCEdit {
 public:
  // Counts the request and then hands it to the base class, so the control's colours are still
  // applied.
  HBRUSH OnCtlColor(HDC dc) override {
    ++requests;
    return HCEdit::OnCtlColor(dc);
  }
  int requests = 0;
};

TEST(Colours, AControlsOwnColoursReachTheDeviceContext) {
  TestDialog dialog;
  ColouredEdit coloured;
  HBRUSH brush = CreateSolidBrush(RGB(200, 10, 10));
  RunDialog(dialog, {[&] {
              ASSERT_EQ(coloured.Attach(GetDlgItem(dialog.hwnd, IDC_TEST_PLAIN)), 1);
              // Ownership of the brush passes to colors here. The local handle is kept for
              // comparison and must not be deleted by the test.
              coloured.colors.brush.Attach(brush);
              coloured.colors.textColor = RGB(9, 8, 7);
              HDC dc = GetDC(dialog.hwnd);
              SetTextColor(dc, RGB(1, 2, 3));
              SetBkColor(dc, RGB(4, 5, 6));
              EXPECT_EQ(dialog.WindowProc(dialog.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(coloured.hwnd)),
                        reinterpret_cast<LRESULT>(brush));
              EXPECT_EQ(GetTextColor(dc), RGB(9, 8, 7));
              EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));  // unset: untouched
              EXPECT_EQ(coloured.colors.Apply(nullptr), nullptr);  // no device context, no brush
              ReleaseDC(dialog.hwnd, dc);
              int before = coloured.requests;
              // Invalidating only marks the control for painting. UpdateWindow has the paint
              // handled before it returns, so the count is already up to date at the check below.
              InvalidateRect(coloured.hwnd, nullptr, TRUE);
              UpdateWindow(coloured.hwnd);
              EXPECT_GT(coloured.requests, before);
            }});
  // Ending the dialog destroyed the control, and the wrapper must have let go of its handle. Its
  // colours stay until Reset.
  EXPECT_EQ(coloured.hwnd, nullptr);
  // Reset deletes the brush it owns.
  coloured.colors.Reset();
  EXPECT_EQ(coloured.colors.brush.Get(), nullptr);
  // A stored -1 means that no colour is set, a value RGB cannot produce, so even black can be told
  // apart from unset.
  EXPECT_EQ(coloured.colors.textColor, -1);
  EXPECT_EQ(coloured.colors.bkColor, -1);
  // GetObjectType returns 0 for a handle that is no longer a GDI object, which shows that the
  // brush was deleted and not merely forgotten.
  EXPECT_EQ(GetObjectType(brush), 0u);
}

}  // namespace
