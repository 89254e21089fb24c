/*
 * Holds the display texts as tables indexed by action type and timing mode, so entries must keep
 * enum order.
 */
#include "ui/ActionNames.h"

const WCHAR* const kActionTypeTexts[ACT_COUNT] = {
    L"動作無し",         L"キーボード",       L"マウス左ボタン",   L"マウス右ボタン",
    L"マウス中央ボタン", L"マウスホイール上", L"マウスホイール下", L"カーソル左移動",
    L"カーソル右移動",   L"カーソル上移動",   L"カーソル下移動",   L"カーソル移動加算",
    L"カーソル移動減算", L"カーソル位置",     L"スクリーン中央",   L"ウィンドウ中央",
};

const WCHAR* const kTimingModeTexts[MODE_COUNT] = {L"無し", L"自動離", L"自動離押"};
