// The message-table scan on tables of its own, without a window: which row takes a
// message, what its handler is given, and where a table ends.
#include <gtest/gtest.h>

#include <windows.h>

#include "wnd/HCWnd.h"

namespace {

const UINT WM_FIRST = WM_USER + 1;
const UINT WM_TWICE = WM_USER + 2;  // two rows: the first one takes it
const UINT WM_PAST_END = WM_USER + 3;
const UINT WM_NO_ROW = WM_USER + 4;

// Each handler notes its row and what it was given, and answers 100 + its row.
class Rows : public HCWnd {
 public:
  int row = -1;
  UINT message = 0, id = 0, code = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  HWND control = nullptr;
  NMHDR* header = nullptr;

  template <int Row>
  LRESULT OnMsg(UINT m, WPARAM w, LPARAM l) {
    row = Row;
    message = m;
    wParam = w;
    lParam = l;
    return 100 + Row;
  }
  template <int Row>
  LRESULT OnCommand(UINT i, UINT c, HWND from) {
    row = Row;
    id = i;
    code = c;
    control = from;
    return 100 + Row;
  }
  template <int Row>
  LRESULT OnNotify(WPARAM w, UINT_PTR from, UINT c, NMHDR* h) {
    row = Row;
    wParam = w;
    id = static_cast<UINT>(from);
    code = c;
    header = h;
    return 100 + Row;
  }
};

const MsgEntry kTable[] = {
    MsgRow(WM_FIRST, &Rows::OnMsg<0>),
    CommandRow(10, 5, &Rows::OnCommand<1>),
    CommandRow(10, 0, &Rows::OnCommand<2>),
    NotifyRow(20, 7, &Rows::OnNotify<3>),
    NotifyRow(20, 0, &Rows::OnNotify<4>),
    MsgRow(WM_TWICE, &Rows::OnMsg<5>),
    MsgRow(WM_TWICE, &Rows::OnMsg<6>),
    MsgTableEnd(),
    MsgRow(WM_PAST_END, &Rows::OnMsg<7>),
};

TEST(MessageTable, TheFirstRowThatMatchesTakesTheMessage) {
  // Every message carries a real header, so a row that took a WM_COMMAND for a
  // notification (or the other way round) would be seen, not crash.
  NMHDR header = {};
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    UINT_PTR idFrom;
    UINT code;
    int row;  // -1: no row takes it
  };
  const Case cases[] = {
      {"message row", WM_FIRST, 3, 0, 0, 0},
      {"first of two rows", WM_TWICE, 0, 0, 0, 5},
      {"row past the end", WM_PAST_END, 0, 0, 0, -1},
      {"no row", WM_NO_ROW, 0, 0, 0, -1},
      {"the end row's message", WM_NULL, 0, 0, 0, -1},
      {"command with its code", WM_COMMAND, MAKEWPARAM(10, 5), 20, 7, 1},
      {"command, any code", WM_COMMAND, MAKEWPARAM(10, 6), 20, 7, 2},
      {"command, code 0", WM_COMMAND, MAKEWPARAM(10, 0), 20, 7, 2},
      {"command of another id", WM_COMMAND, MAKEWPARAM(11, 5), 20, 7, -1},
      {"command of a notify row's id", WM_COMMAND, MAKEWPARAM(20, 7), 20, 7, -1},
      {"notify with its code", WM_NOTIFY, 20, 20, 7, 3},
      {"notify, any code", WM_NOTIFY, 20, 20, 8, 4},
      {"notify of another id", WM_NOTIFY, 21, 21, 7, -1},
      {"notify of a command row's id", WM_NOTIFY, 10, 10, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    header.hwndFrom = nullptr;
    header.idFrom = c.idFrom;
    header.code = c.code;
    LPARAM lParam = reinterpret_cast<LPARAM>(&header);
    Rows rows;
    LRESULT result = -1;
    EXPECT_EQ(DispatchMsgTable(&rows, kTable, c.message, c.wParam, lParam, &result), c.row >= 0);
    EXPECT_EQ(rows.row, c.row);
    if (c.row < 0) continue;
    EXPECT_EQ(result, 100 + c.row);
    if (c.message == WM_COMMAND) {
      EXPECT_EQ(rows.id, LOWORD(c.wParam));
      EXPECT_EQ(rows.code, HIWORD(c.wParam));
      EXPECT_EQ(rows.control, reinterpret_cast<HWND>(lParam));
    } else if (c.message == WM_NOTIFY) {
      EXPECT_EQ(rows.wParam, c.wParam);
      EXPECT_EQ(rows.id, c.idFrom);
      EXPECT_EQ(rows.code, c.code);
      EXPECT_EQ(rows.header, &header);
    } else {
      EXPECT_EQ(rows.message, c.message);
      EXPECT_EQ(rows.wParam, c.wParam);
      EXPECT_EQ(rows.lParam, lParam);
    }
  }
}

TEST(MessageTable, ANotificationWithoutHeaderGoesToNoRow) {
  Rows rows;
  LRESULT result = -1;
  EXPECT_FALSE(DispatchMsgTable(&rows, kTable, WM_NOTIFY, 20, 0, &result));
  EXPECT_EQ(rows.row, -1);
}

// A command or notify row with no handler ends its table like the end row does.
TEST(MessageTable, ARowWithoutHandlerEndsTheTable) {
  const MsgEntry commandEnd[] = {
      {WM_COMMAND, 0, 0, MsgHandler()},
      CommandRow(10, 0, &Rows::OnCommand<1>),
      NotifyRow(20, 0, &Rows::OnNotify<2>),
      MsgRow(WM_FIRST, &Rows::OnMsg<3>),
      MsgTableEnd(),
  };
  const MsgEntry notifyEnd[] = {
      {WM_NOTIFY, 0, 0, MsgHandler()},
      CommandRow(10, 0, &Rows::OnCommand<1>),
      NotifyRow(20, 0, &Rows::OnNotify<2>),
      MsgRow(WM_FIRST, &Rows::OnMsg<3>),
      MsgTableEnd(),
  };
  NMHDR header = {nullptr, 20, 7};
  LPARAM lParam = reinterpret_cast<LPARAM>(&header);
  struct Message {
    UINT message;
    WPARAM wParam;
  };
  const Message messages[] = {{WM_COMMAND, MAKEWPARAM(10, 5)}, {WM_NOTIFY, 20}, {WM_FIRST, 0}};
  for (const MsgEntry* table : {commandEnd, notifyEnd}) {
    for (const Message& m : messages) {
      SCOPED_TRACE(m.message);
      Rows rows;
      LRESULT result = -1;
      EXPECT_FALSE(DispatchMsgTable(&rows, table, m.message, m.wParam, lParam, &result));
      EXPECT_EQ(rows.row, -1);
    }
  }
}

}  // namespace
