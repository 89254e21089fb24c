// Drives the dialogs and popup menus that a modal call opens on the test's thread, as
// a user would: a timer of that thread, run by the modal loop's own message dispatch,
// finds the active dialog or menu, reads what it shows, types and presses its buttons.
// Under Wine only: the windows are the platform's real ones.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// What a step saw of the dialog it handled.
struct SeenDialog {
  HWND owner = nullptr;
  std::wstring title;
  std::wstring text;   // a message box's text
  std::wstring path;   // a file dialog's proposed path, before the step typed anything
  int icon = 0;        // a message box's icon: MB_ICONINFORMATION, MB_ICONERROR, or 0
  bool fileDialog = false;
  bool menu = false;   // a popup menu
};

class DialogDriver {
 public:
  // A step gets the active dialog and what was seen of it; it answers whether it is done.
  typedef std::function<bool(HWND dialog, const SeenDialog& seen)> Step;

  DialogDriver();
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Steps run in order, each on the next dialog that becomes active; a step keeps
  // being offered the dialog until it says it is done.
  void Then(Step step);
  // A step on the dialog the step before handled, still open.
  void ThenOnSame(Step step);
  // Types `path` into a file dialog's name field and confirms it; a folder's path
  // takes the dialog into that folder, where it stays open for a step on the same one.
  void ThenChooseFile(const std::wstring& path, bool sameDialog = false);
  // Cancels a file dialog.
  void ThenCancelFile();
  // Presses the message box button with this id (IDOK, IDYES, ...).
  void ThenPress(int button);

  // The dialogs the steps handled, in order, and whether every step ran. A dialog
  // that stays without a step for 5 s is cancelled, so a test never hangs on it.
  const std::vector<SeenDialog>& Seen() const { return seen_; }
  bool Done() const { return next_ == steps_.size(); }
  int Unexpected() const { return unexpected_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void OnTick();

  struct Entry {
    Step step;
    bool same;
  };
  UINT_PTR timer_ = 0;
  std::vector<Entry> steps_;
  size_t next_ = 0;
  HWND handled_ = nullptr;  // the dialog the last step finished with
  DWORD idleSince_ = 0;
  std::vector<SeenDialog> seen_;
  int unexpected_ = 0;
};

// The text of a window.
std::wstring WindowText(HWND window);
// Keys as the keyboard sends them to the focused window of the foreground thread:
// a positive code goes down, a negative one comes up ({VK_SHIFT, 'A', -'A', -VK_SHIFT}).
void SendKeys(std::initializer_list<int> keys);
// A click on a dialog's button, posted, so the dialog reacts in its own loop after the
// step returns; false when the dialog has no such button.
bool Press(HWND dialog, int id);
