/*
 * Collects the messages posted to one window as plain values that a test can compare and gtest can
 * print. Comparison and printing are common to both builds, while creating, draining and closing
 * the window differ by platform.
 */
#include "support/MessageSink.h"

#include <ostream>

bool operator==(const Posted& a, const Posted& b) {
  return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

void PrintTo(const Posted& posted, std::ostream* out) {
  *out << "{0x" << std::hex << posted.message << std::dec << " " << posted.wParam << " " << posted.lParam << "}";
}

#ifndef _WIN32

#include <standin/control.h>

MessageSink::MessageSink() : window_(standin::CreateTextWindow(L"")) {}
MessageSink::~MessageSink() { Close(); }

std::vector<Posted> MessageSink::Take() {
  std::vector<Posted> out;
  for (const standin::PostedMessage& m : standin::TakePostedMessages())
    if (m.window == window_) out.push_back({m.message, m.wParam, m.lParam});
  return out;
}

void MessageSink::Close() {
  if (window_) standin::DestroyTextWindow(window_);
  window_ = nullptr;
}

#else

MessageSink::MessageSink()
    : window_(CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
MessageSink::~MessageSink() { Close(); }

std::vector<Posted> MessageSink::Take() {
  std::vector<Posted> out;
  // After Close the handle is null, and PeekMessageW would then remove messages of any window of
  // this thread, so the loop tests the handle first.
  MSG msg;
  while (window_ && PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) out.push_back({msg.message, msg.wParam, msg.lParam});
  return out;
}

void MessageSink::Close() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

#endif
