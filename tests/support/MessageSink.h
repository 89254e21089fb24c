// A window whose posted messages a test takes, on both lanes: a text window of the
// stand-in natively, a message-only window of the test's thread under Wine.
#pragma once
#include <windows.h>

#include <ostream>
#include <vector>

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
bool operator==(const Posted& a, const Posted& b);
void PrintTo(const Posted& posted, std::ostream* out);

class MessageSink {
 public:
  MessageSink();
  ~MessageSink();
  MessageSink(const MessageSink&) = delete;
  MessageSink& operator=(const MessageSink&) = delete;

  HWND Window() const { return window_; }
  // What was posted to the window since the last take, oldest first.
  std::vector<Posted> Take();
  // The window goes; posting to it fails from then on.
  void Close();

 private:
  HWND window_ = nullptr;
};
