#include "ui/HCDlgSticks.h"

#include <cmath>

#include "base/Foreground.h"
#include "res/ResourceIds.h"

const MsgEntry HCDlgSticks::messageTable[] = {
    CommandRow(IDC_STICK_MODE + 0, CBN_SELCHANGE, &HCDlgSticks::OnModeChanged),
    CommandRow(IDC_STICK_MODE + 1, CBN_SELCHANGE, &HCDlgSticks::OnModeChanged),
    CommandRow(IDC_STICK_MODE + 2, CBN_SELCHANGE, &HCDlgSticks::OnModeChanged),
    CommandRow(IDC_STICK_DEADZONE + 0, EN_CHANGE, &HCDlgSticks::OnDeadZoneChanged),
    CommandRow(IDC_STICK_DEADZONE + 1, EN_CHANGE, &HCDlgSticks::OnDeadZoneChanged),
    CommandRow(IDC_STICK_DEADZONE + 2, EN_CHANGE, &HCDlgSticks::OnDeadZoneChanged),
    MsgRow(WM_TIMER, &HCDlgSticks::OnTimer),
    MsgRow(WM_DRAWITEM, &HCDlgSticks::OnDrawItem),
    MsgTableEnd(),
};

namespace {

const WCHAR* const kStickModeTexts[STICK_MODE_COUNT] = {L"4方向の入力", L"マウスカーソル", L"マウスホイール"};
const WCHAR* const kCurveTexts[3] = {L"直線", L"2乗", L"3乗"};
const WCHAR kNoPadText[] = L"パッドが接続されていません";
const WCHAR kPairAbsentText[] = L"このパッドにはありません";

// The inputs of each pair's axes: the main stick's four directions, Z and Rz, Rx and Ry.
const uint64_t kPairInputs[kStickCount] = {0xF, uint64_t{0x3} << 36 | uint64_t{0x3} << 42, uint64_t{0xF} << 38};

const UINT_PTR kViewTimer = 1;
const UINT kViewRefreshMs = 50;
const int kDotRadius = 3;  // pixels

void FillList(HCComboBox& list, const WCHAR* const* texts, int count, int32_t selected) {
  for (int i = 0; i < count; ++i) list.AddString(texts[i]);
  list.SetCurSel(selected >= 0 && selected < count ? selected : -1);
}

// A list's choice, or what was stored when it shows nothing.
int32_t Chosen(const HCComboBox& list, int32_t stored) {
  int selected = list.GetCurSel();
  return selected == CB_ERR ? stored : selected;
}

bool UsesMotion(int mode) { return mode == STICK_CURSOR || mode == STICK_WHEEL; }

}  // namespace

int HCDlgSticks::TemplateId() { return IDD_STICKS; }

bool HCDlgSticks::PairPresent(uint64_t available, int pair) {
  return (available & kPairInputs[pair]) == kPairInputs[pair];
}

void HCDlgSticks::OnInitDialog() {
  uint64_t available = joystick->AvailableInputs();
  for (int p = 0; p < kStickCount; ++p) {
    PairFields& f = fields[p];
    const StickSettings& s = sticks[p];
    f.mode.Attach(GetDlgItem(hwnd, IDC_STICK_MODE + p));
    f.deadZone.Attach(GetDlgItem(hwnd, IDC_STICK_DEADZONE + p));
    f.cursorSpeed.Attach(GetDlgItem(hwnd, IDC_STICK_CURSOR + p));
    f.wheelSpeed.Attach(GetDlgItem(hwnd, IDC_STICK_WHEEL + p));
    f.curve.Attach(GetDlgItem(hwnd, IDC_STICK_CURVE + p));
    f.invert.Attach(GetDlgItem(hwnd, IDC_STICK_INVERT + p));
    FillList(f.mode, kStickModeTexts, STICK_MODE_COUNT, s.mode);
    FillList(f.curve, kCurveTexts, 3, s.curve);
    // Per mille stored, whole percent shown, rounded to the nearest.
    int32_t percent = s.deadZone < 0 ? 0 : s.deadZone > kDeadZoneMaxPerMille ? 90 : (s.deadZone + 5) / 10;
    shownPercent[p] = percent;
    f.deadZone.SetValue(percent, 0, kDeadZoneMaxPerMille / 10, 2);
    f.cursorSpeed.SetValue(s.cursorSpeed, kCursorSpeedMin, kCursorSpeedMax, 4);
    f.wheelSpeed.SetValue(s.wheelSpeed, kWheelSpeedMin, kWheelSpeedMax, 2);
    // An empty field reads as its least value, as the editor's read as 0.
    f.cursorSpeed.fallback = kCursorSpeedMin;
    f.wheelSpeed.fallback = kWheelSpeedMin;
    f.invert.SetCheck(s.invertY != 0);
    const WCHAR* absent = !available ? kNoPadText : PairPresent(available, p) ? L"" : kPairAbsentText;
    SetDlgItemTextW(hwnd, IDC_STICK_ABSENT + p, absent);
    UpdateEnabled(p);
  }
  SetTimer(hwnd, kViewTimer, kViewRefreshMs, nullptr);
  ForceFocus(fields[0].mode.hwnd);
}

void HCDlgSticks::OnDestroy() { KillTimer(hwnd, kViewTimer); }

void HCDlgSticks::UpdateEnabled(int pair) {
  PairFields& f = fields[pair];
  int mode = f.mode.GetCurSel();
  f.deadZone.Enable(UsesMotion(mode));
  f.cursorSpeed.Enable(mode == STICK_CURSOR);
  f.wheelSpeed.Enable(mode == STICK_WHEEL);
  f.curve.Enable(UsesMotion(mode));
  f.invert.Enable(UsesMotion(mode));
  InvalidateRect(GetDlgItem(hwnd, IDC_STICK_VIEW + pair), nullptr, FALSE);
}

// Every field is read, enabled or not: a greyed field stores what it shows.
int HCDlgSticks::OnOK() {
  for (int p = 0; p < kStickCount; ++p) {
    PairFields& f = fields[p];
    StickSettings& s = sticks[p];
    s.mode = Chosen(f.mode, s.mode);
    s.curve = Chosen(f.curve, s.curve);
    // The percent shown rounds the per mille: left as shown, a stored value within the
    // limits is kept.
    int32_t percent = f.deadZone.GetValue();
    if (percent != shownPercent[p] || s.deadZone < 0 || s.deadZone > kDeadZoneMaxPerMille) s.deadZone = percent * 10;
    s.cursorSpeed = f.cursorSpeed.GetValue();
    s.wheelSpeed = f.wheelSpeed.GetValue();
    s.invertY = f.invert.IsChecked() ? 1 : 0;
  }
  return 1;
}

double HCDlgSticks::ShownDeadZone(int pair) {
  if (!UsesMotion(fields[pair].mode.GetCurSel())) return 0;
  return fields[pair].deadZone.GetValue() / 100.0;
}

LRESULT HCDlgSticks::OnModeChanged(UINT id, UINT, HWND) {
  UpdateEnabled(static_cast<int>(id - IDC_STICK_MODE));
  return handledResult;
}

LRESULT HCDlgSticks::OnDeadZoneChanged(UINT id, UINT, HWND) {
  InvalidateRect(GetDlgItem(hwnd, IDC_STICK_VIEW + (id - IDC_STICK_DEADZONE)), nullptr, FALSE);
  return handledResult;
}

// A view is drawn again only when what it shows has changed.
LRESULT HCDlgSticks::OnTimer(UINT, WPARAM wParam, LPARAM) {
  if (wParam != kViewTimer) return 0;
  for (int p = 0; p < kStickCount; ++p) {
    StickDeflection d;
    bool dot = joystick->LatestDeflection(p, &d) != 0;
    if (dot == viewHasDot[p] && (!dot || (d.x == viewDeflection[p].x && d.y == viewDeflection[p].y))) continue;
    InvalidateRect(GetDlgItem(hwnd, IDC_STICK_VIEW + p), nullptr, FALSE);
  }
  return handledResult;
}

LRESULT HCDlgSticks::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam) {
  const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  int pair = static_cast<int>(wParam) - IDC_STICK_VIEW;
  if (!item || pair < 0 || pair >= kStickCount) return 0;
  DrawView(pair, *item);
  return handledResult;
}

// The stick's whole travel as a circle, the dead zone as a grey disc in it, and the
// stick as a dot: grey inside the dead zone, black outside it.
void HCDlgSticks::DrawView(int pair, const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  int width = r.right - r.left, height = r.bottom - r.top;
  int size = (width < height ? width : height) - 2;
  if (size <= 2 * kDotRadius) return;
  int cx = r.left + width / 2, cy = r.top + height / 2, radius = size / 2;
  StickDeflection d;
  bool dot = joystick->LatestDeflection(pair, &d) != 0;
  double deadZone = ShownDeadZone(pair);
  viewHasDot[pair] = dot;
  viewDeflection[pair] = d;
  viewDeadZone[pair] = deadZone;

  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
  if (deadZone > 0) {
    int inner = static_cast<int>(std::lround(radius * deadZone));
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    Ellipse(dc, cx - inner, cy - inner, cx + inner + 1, cy + inner + 1);
  }
  if (dot) {
    int travel = radius - kDotRadius;
    int x = cx + static_cast<int>(std::lround(d.x * travel));
    int y = cy + static_cast<int>(std::lround(d.y * travel));
    bool outside = std::sqrt(d.x * d.x + d.y * d.y) > deadZone;
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(outside ? BLACK_BRUSH : GRAY_BRUSH));
    Ellipse(dc, x - kDotRadius, y - kDotRadius, x + kDotRadius + 1, y + kDotRadius + 1);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}
