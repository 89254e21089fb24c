// zorvelix.dll released by its host while the unit's popup menu or one of its dialogs
// is open: from a message that the open window's own modal loop dispatched, as a host
// that closes with a dialog open does, with FreeLibrary right after. And ShowMenu
// called again while a dialog of the unit is open.
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "support/KeyboardHook.h"
#include "support/TestFiles.h"
#include "ui/EditRequest.h"

namespace {

const DWORD kDeliveryMs = 1000;
const int kHeldKey = 'Q';  // button 0 in the table the unit starts with

// Whether `key` came up among the events seen since `from`.
bool CameUpSince(size_t from, DWORD key) {
  for (size_t i = from; i < hookedKeys.size(); ++i)
    if (hookedKeys[i].first == key && hookedKeys[i].second) return true;
  return false;
}

// The files (or the folders) in a folder, by full path.
std::vector<std::wstring> Entries(const std::wstring& dir, bool folders) {
  std::vector<std::wstring> paths;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return paths;
  do {
    bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::wstring name = found.cFileName;
    if (folder == folders && name != L"." && name != L"..") paths.push_back(dir + L"\\" + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return paths;
}

// Every file of a folder with its bytes.
std::map<std::wstring, Bytes> FolderFiles(const std::wstring& dir) {
  std::map<std::wstring, Bytes> files;
  for (const std::wstring& path : Entries(dir, false)) ReadBytes(path, &files[path]);
  return files;
}

// A release pins the library: its copy stays loaded, and on disk, until the process
// ends. The release cases keep their files in folders under one root, which each run
// first clears of what the runs before it left.
class PinnedFolder {
 public:
  explicit PinnedFolder(int index) {
    CreateDirectoryW(Root().c_str(), nullptr);
    dir_ = Root() + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(index);
    CreateDirectoryW(dir_.c_str(), nullptr);
    for (const std::wstring& file : Entries(dir_, false)) DeleteFileW(file.c_str());
  }
  const std::wstring& Dir() const { return dir_; }
  std::wstring Path(const std::wstring& name) const { return dir_ + L"\\" + name; }

  static void ClearEarlierRuns() {
    for (const std::wstring& dir : Entries(Root(), true)) {
      for (const std::wstring& file : Entries(dir, false)) DeleteFileW(file.c_str());
      RemoveDirectoryW(dir.c_str());
    }
  }

 private:
  static std::wstring Root() {
    WCHAR temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring root(temp, n);
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    return root + L"\\zvtest-pinned";
  }
  std::wstring dir_;
};

class HostedRelease : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PinnedFolder::ClearEarlierRuns();
    if (!shared) {
      shared = new HostWindow;
      shared->Create(L"zorvelix release host");
    }
  }

  void SetUp() override {
    ASSERT_NE(window.Handle(), nullptr);
    hook = HookKeyboard();
    ASSERT_NE(hook, nullptr);
    ASSERT_TRUE(pad.Load(ProgramFolder()));
    pad.Reset();
    device = pad.AddDevice();
  }

  // The library copied into `folder` beside a settings file whose button 0 types Q.
  template <class Folder>
  void Install(Folder& folder, TarnLibrary& library, std::wstring* dll) {
    *dll = folder.Path(L"zorvelix.dll");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix.dll").c_str(), dll->c_str(), FALSE));
    HCZorvelInfo info;
    info.table.entries[4].type = ACT_KEY;
    info.table.entries[4].keyCode = kHeldKey;
    ASSERT_EQ(info.SaveFile(folder.Path(L"zorvelix.cfg").c_str()), 1);
    ASSERT_TRUE(library.Load(*dll));
  }

  bool WaitMessage(UINT message, WPARAM wParam) {
    return window.WaitFor([&] { return window.Count(message, wParam) >= 1; }, kDeliveryMs);
  }

  // Started with button 0 held: Q is down at the host's window.
  void StartHoldingTheKey(TarnUnit& unit) {
    window.Take();
    window.KeepForeground();
    ASSERT_EQ(unit.Start(window.Handle()), 1);
    pad.SetButton(device, 0, true);
    ASSERT_TRUE(WaitMessage(WM_KEYDOWN, kHeldKey));
  }

  void TearDown() override {
    if (hook) UnhookWindowsHookEx(hook);
    hookedKeys.clear();
  }

  static HostWindow* shared;
  HostWindow& window = *shared;
  HHOOK hook = nullptr;
  VirtualPad pad;
  int device = 0;
};

HostWindow* HostedRelease::shared = nullptr;

// Picks the menu's item with the keyboard: コンフィグ, 設定を保存, 設定を読み込む.
DialogDriver::Step MenuItem(std::vector<int> keys) {
  return [keys](HWND, const SeenDialog& seen) {
    if (!seen.menu) return false;
    for (int key : keys) SendKeys({key});
    return true;
  };
}

const std::vector<int> kConfigItem = {VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN};
const std::vector<int> kSaveItem = {VK_DOWN, -VK_DOWN, VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN};
const std::vector<int> kLoadItem = {VK_UP, -VK_UP, VK_RETURN, -VK_RETURN};

// Each case: the steps that open the window the release is made in, the last of them
// calling `release`, and what ShowMenu gives back. Whatever was open ends as cancelled,
// the unit stops at once (the held key comes up before ReleaseTarnDll returns, or has
// as the configuration dialog opened), nothing
// is written after the release, the library stays loaded although the host freed it,
// and a unit made afterwards works.
TEST_F(HostedRelease, AReleaseWhileTheMenuOrADialogIsOpen) {
  typedef std::function<bool()> Release;
  struct Case {
    const char* name;
    std::function<void(DialogDriver&, const Release&, PinnedFolder&)> steps;
    uint32_t result;
    bool upOnOpen;  // the configuration dialog lets go of held keys as it opens
  };
  const Case cases[] = {
      {"popup menu",
       [](DialogDriver& d, const Release& release, PinnedFolder&) {
         d.Then([release](HWND, const SeenDialog& seen) { return seen.menu && release(); });
       },
       0, false},
      {"configuration dialog",
       [](DialogDriver& d, const Release& release, PinnedFolder&) {
         d.Then(MenuItem(kConfigItem));
         d.Then([release](HWND dialog, const SeenDialog& seen) {
           if (seen.title != L"コンフィグ") return false;
           SetDlgItemTextW(dialog, IDC_POLL_TIME, L"50");
           return release();
         });
       },
       1, true},
      // A request from the controller still queued as the release comes, dispatched by
      // a loop of the host's own: no editor opens for the released unit.
      {"configuration dialog with a request queued",
       [](DialogDriver& d, const Release& release, PinnedFolder&) {
         d.Then(MenuItem(kConfigItem));
         d.Then([release](HWND dialog, const SeenDialog& seen) {
           if (seen.title != L"コンフィグ") return false;
           PostMessageW(dialog, HCM_EDITENTRY, 0, 0);
           release();
           MSG msg;
           while (PeekMessageW(&msg, dialog, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
           return true;
         });
       },
       1, true},
      {"input editor",
       [](DialogDriver& d, const Release& release, PinnedFolder&) {
         d.Then(MenuItem(kConfigItem));
         d.Then([](HWND dialog, const SeenDialog& seen) {
           return seen.title == L"コンフィグ" &&
                  PostMessageW(GetDlgItem(dialog, IDC_ROW_LABEL), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         });
         d.Then([release](HWND editor, const SeenDialog& seen) {
           if (seen.title != L"入力(←)") return false;
           SendDlgItemMessageW(editor, IDC_ENTRY_TYPE, CB_SETCURSEL, ACT_MOUSE_RIGHT, 0);
           return release();
         });
       },
       1, true},
      {"save dialog",
       [](DialogDriver& d, const Release& release, PinnedFolder&) {
         d.Then(MenuItem(kSaveItem));
         d.Then([release](HWND, const SeenDialog& seen) { return seen.fileDialog && release(); });
       },
       1, false},
      // The save was confirmed over an existing file; the release comes in the prompt
      // that asks whether to replace it.
      {"overwrite prompt",
       [](DialogDriver& d, const Release& release, PinnedFolder& folder) {
         std::wstring existing = folder.Path(L"existing.cfg");
         WriteBytes(existing, Bytes(1064, 0x5A));
         d.Then(MenuItem(kSaveItem));
         d.ThenChooseFile(existing);
         d.Then([release](HWND, const SeenDialog& seen) { return !seen.fileDialog && !seen.menu && release(); });
       },
       1, false},
      {"load dialog",
       [](DialogDriver& d, const Release& release, PinnedFolder&) {
         d.Then(MenuItem(kLoadItem));
         d.Then([release](HWND, const SeenDialog& seen) { return seen.fileDialog && release(); });
       },
       1, false},
      {"result box",
       [](DialogDriver& d, const Release& release, PinnedFolder& folder) {
         std::wstring saved = folder.Path(L"saved.cfg");
         d.Then(MenuItem(kSaveItem));
         d.ThenChooseFile(saved);
         d.Then([release](HWND, const SeenDialog& seen) {
           return seen.text == L"キーコンフィグを保存しました。" && release();
         });
       },
       1, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PinnedFolder folder(++index);
    TarnLibrary library;
    std::wstring dll;
    Install(folder, library, &dll);
    if (HasFatalFailure()) return;
    void* created = library.CreateTarnDll(0);
    ASSERT_NE(created, nullptr);
    TarnUnit unit(created);
    hookedKeys.clear();
    StartHoldingTheKey(unit);
    if (HasFatalFailure()) return;

    bool released = false, upAtOnce = false;
    std::map<std::wstring, Bytes> filesAtRelease;
    Release release = [&] {
      filesAtRelease = FolderFiles(folder.Dir());
      size_t seen = hookedKeys.size();
      library.ReleaseTarnDll(created);
      upAtOnce = CameUpSince(c.upOnOpen ? 0 : seen, kHeldKey);
      library.Unload();  // the host frees the library as soon as its unit is gone
      released = true;
      return true;
    };
    DialogDriver driver;
    c.steps(driver, release, folder);
    HWND owner = window.Handle();
    EXPECT_EQ(unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner)), c.result);
    EXPECT_EQ(unit.unbalancedCalls, 0);
    EXPECT_TRUE(released);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0) << "a window of the released unit stayed open";
    EXPECT_TRUE(upAtOnce) << "the held key was still down after ReleaseTarnDll returned";
    window.PumpFor(50);
    EXPECT_TRUE(FolderFiles(folder.Dir()) == filesAtRelease) << "a file was written after the release";
    EXPECT_NE(GetModuleHandleW(dll.c_str()), nullptr) << "the library was unloaded under its own loops";

    // A unit made afterwards from the same library types again.
    pad.SetButton(device, 0, false);
    ASSERT_TRUE(library.Load(dll));
    TarnUnit next(library.CreateTarnDll(0));
    ASSERT_NE(next.Pointer(), nullptr);
    window.Take();
    window.KeepForeground();
    ASSERT_EQ(next.Start(window.Handle()), 1);
    pad.SetButton(device, 0, true);
    EXPECT_TRUE(WaitMessage(WM_KEYDOWN, kHeldKey));
    pad.SetButton(device, 0, false);
    EXPECT_TRUE(WaitMessage(WM_KEYUP, kHeldKey));
    EXPECT_EQ(next.Stop(), 1);
    library.ReleaseTarnDll(next.Pointer());
  }
}

// A host that releases the unit again while the first release waits for the menu to
// return: the second does nothing more, and the unit is freed once, as ShowMenu returns.
TEST_F(HostedRelease, ASecondReleaseWhileTheMenuIsOpenDoesNothingMore) {
  PinnedFolder folder(100);
  TarnLibrary library;
  std::wstring dll;
  Install(folder, library, &dll);
  if (HasFatalFailure()) return;
  void* created = library.CreateTarnDll(0);
  ASSERT_NE(created, nullptr);
  HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  SIZE_T size = HeapSize(heap, 0, created);
  ASSERT_NE(size, static_cast<SIZE_T>(-1));
  TarnUnit unit(created);
  hookedKeys.clear();
  StartHoldingTheKey(unit);
  if (HasFatalFailure()) return;
  SIZE_T whileOpen = 0;
  DialogDriver driver;
  driver.Then(MenuItem(kConfigItem));
  driver.Then([&](HWND, const SeenDialog& seen) {
    if (seen.title != L"コンフィグ") return false;
    library.ReleaseTarnDll(created);
    library.ReleaseTarnDll(created);
    whileOpen = HeapSize(heap, 0, created);
    return true;
  });
  HWND owner = window.Handle();
  EXPECT_EQ(unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner)), 1u);
  EXPECT_EQ(HeapSize(heap, 0, created), static_cast<SIZE_T>(-1)) << "the unit was not freed";
  EXPECT_EQ(whileOpen, size) << "freed under its own menu";
  EXPECT_EQ(unit.unbalancedCalls, 0);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(driver.Unexpected(), 0);
  EXPECT_TRUE(CameUpSince(0, kHeldKey));
}

// Each case: the steps up to the window in which the host calls ShowMenu again, and
// how that window is closed after. The call answers 0 at once and opens nothing, the
// open dialog comes to the front, and once the first menu is done a new one opens.
TEST_F(HostedRelease, ShowMenuWhileAMenuOrDialogOfTheUnitIsOpen) {
  struct Case {
    const char* name;
    std::vector<int> item;  // keys in the menu; none: the second call is made in the menu
    std::wstring title;     // the dialog the second call is made in
    std::vector<std::pair<std::wstring, int>> closing;  // after it: titles and the button pressed
    bool front;             // a dialog to bring to the front
    uint32_t result;
  };
  const Case cases[] = {
      {"popup menu", {}, L"", {}, false, 0},
      {"configuration dialog", kConfigItem, L"コンフィグ", {{L"コンフィグ", IDCANCEL}}, true, 1},
      {"input editor", kConfigItem, L"入力(←)", {{L"入力(←)", IDC_ENTRY_CANCEL}, {L"コンフィグ", IDCANCEL}}, true, 1},
      {"save dialog", kSaveItem, L"", {{L"", IDCANCEL}}, true, 1},
  };
  TempFolder folder;
  TarnLibrary library;
  std::wstring dll;
  Install(folder, library, &dll);
  if (HasFatalFailure()) return;
  TarnUnit unit(library.CreateTarnDll(0));
  ASSERT_NE(unit.Pointer(), nullptr);
  HWND owner = window.Handle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.KeepForeground();
    bool nested = false, called = false;
    uint32_t second = 99;
    HWND front = nullptr, shown = nullptr;
    // The second call: a menu it opened would come to the step below while `nested`
    // holds, be refused, and be closed by the driver as unexpected.
    auto callAgain = [&](HWND open) {
      if (nested) return false;
      shown = open;
      SetForegroundWindow(owner);
      nested = true;
      second = unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner));
      nested = false;
      front = GetForegroundWindow();
      called = true;
      return true;
    };
    DialogDriver driver;
    if (c.item.empty()) {
      driver.Then([&](HWND menu, const SeenDialog& seen) { return seen.menu && callAgain(menu); });
      driver.ThenOnSame([](HWND, const SeenDialog&) {
        SendKeys({VK_ESCAPE, -VK_ESCAPE});
        return true;
      });
    } else {
      driver.Then(MenuItem(c.item));
      if (c.title == L"入力(←)")
        driver.Then([](HWND dialog, const SeenDialog& seen) {
          return seen.title == L"コンフィグ" &&
                 PostMessageW(GetDlgItem(dialog, IDC_ROW_LABEL), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        });
      driver.Then([&](HWND dialog, const SeenDialog& seen) {
        return (c.title.empty() ? seen.fileDialog : seen.title == c.title) && callAgain(dialog);
      });
      for (size_t i = 0; i < c.closing.size(); ++i) {
        std::pair<std::wstring, int> step = c.closing[i];
        auto close = [step](HWND dialog, const SeenDialog& seen) {
          return (step.first.empty() ? seen.fileDialog : seen.title == step.first) && Press(dialog, step.second);
        };
        if (i == 0)
          driver.ThenOnSame(close);
        else
          driver.Then(close);
      }
    }
    EXPECT_EQ(unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner)), c.result);
    EXPECT_TRUE(called);
    EXPECT_EQ(second, 0u);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0) << "the second call opened a menu";
    if (c.front) EXPECT_EQ(front, shown) << "the open dialog was not brought to the front";
  }
  // The first menu done, the next call opens one again.
  DialogDriver driver;
  driver.Then([](HWND, const SeenDialog& seen) {
    if (!seen.menu) return false;
    SendKeys({VK_ESCAPE, -VK_ESCAPE});
    return true;
  });
  EXPECT_EQ(unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner)), 0u);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(driver.Unexpected(), 0);
  library.ReleaseTarnDll(unit.Pointer());
}

}  // namespace
