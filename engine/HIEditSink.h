// Where the engine's configuring dispatch sends its requests for an input's editor.
// The open configuration dialog implements it; the engine knows nothing else of it.
#pragma once
#include <windows.h>

class HIEditSink {
 public:
  // Polling thread, under the engine lock: asks for the editor of input `index`
  // (0 to 43) without waiting for it.
  virtual BOOL RequestEdit(int index) = 0;

 protected:
  ~HIEditSink() {}
};
