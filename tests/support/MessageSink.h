// A window whose posted messages a test takes, on both lanes: a text window of the
// stand-in natively, a message-only window of the test's thread under Wine.
#pragma once
#include <windows.h>

#include <ostream>
#include <vector>

#include "engine/HIEditSink.h"
#include "ui/EditRequest.h"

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

// Takes the engine's edit requests as the configuration dialog does: posted to a window.
class PostedEditRequests : public HIEditSink {
 public:
  explicit PostedEditRequests(HWND target) : window(target) {}
  BOOL RequestEdit(int index) override { return PostEditRequest(window, index); }

  HWND window;
};
