// The demo host: loads zorvelix.dll the way the host application does, starts the
// unit for its window and prints every keyboard and mouse message the window gets.
//
//   zorvelix_demo.exe [--dll path] [seconds]
//
// With zvjoy.dll beside the program (the Wine lane's virtual controller) it plays a
// short scripted session on the virtual controller; without it (a real Windows
// machine) it uses the first attached controller and logs for `seconds` (default 20).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"

namespace {

// Passing -1 as the length makes n include the terminator: "abc" gives n = 4 and a string of 3,
// and the fourth byte written is the zero at its end. A failed conversion gives an empty string.
std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

// Run drives the whole session and calls Close whether or not Open succeeded. The unit is owned
// from Open to Close, and the window outlives it, so messages can still be counted at the end.
class Demo {
 public:
  Demo() : unit(nullptr), shown(0) {}

  int Run(const std::wstring& dllPath, int seconds);

 private:
  bool Open(const std::wstring& dllPath);
  void Describe();
  void Close();
  // Pumps for `ms` and prints what arrived meanwhile.
  void Watch(DWORD ms);
  void Note(const char* what);
  void Flush();
  int Scripted(const std::wstring& dllPath);
  int Live(int seconds);
  bool WriteRapidFireTable(const std::wstring& dllPath);

  TarnLibrary library;
  HostWindow window;
  VirtualPad pad;
  TarnUnit* unit;
  // Index of the first message not yet printed. It relies on the log only growing: a Take() on the
  // window would leave it pointing past new arrivals.
  size_t shown;
};

// Prints the pending messages first, so that they stand above the heading of the next step.
void Demo::Note(const char* what) {
  Flush();
  std::printf("%9.1f ms  -- %s\n", window.Now(), what);
  std::fflush(stdout);
}

void Demo::Flush() {
  const std::vector<HostMessage>& all = window.Messages();
  for (; shown < all.size(); ++shown)
    std::printf("%9.1f ms     %s\n", all[shown].ms, HostWindow::Describe(all[shown]).c_str());
  std::fflush(stdout);
}

void Demo::Watch(DWORD ms) {
  window.PumpFor(ms);
  Flush();
}

// A failure at any step returns at once and leaves the cleaning up to Close, which copes with a
// missing unit.
bool Demo::Open(const std::wstring& dllPath) {
  if (!window.Create(L"zorvelix demo host")) {
    std::printf("cannot create the host window\n");
    return false;
  }
  if (!library.Load(dllPath)) {
    std::printf("cannot load %s with its three exports\n", Utf8(dllPath).c_str());
    return false;
  }
  int accepted = library.IsDllLoad(1, L"1.0.0");
  std::printf("IsDllLoad(1, \"1.0.0\") = %d\n", accepted);
  if (!accepted) return false;
  void* created = library.CreateTarnDll(0);
  if (!created) {
    std::printf("CreateTarnDll gave no unit\n");
    return false;
  }
  unit = new TarnUnit(created);
  return true;
}

void Demo::Describe() {
  DllText name = {0, nullptr};
  unit->GetName(&name);
  DllVersion version = {};
  WCHAR path[MAX_PATH + 1] = {};
  // The size counts characters, terminator included, and matches the array above, which starts
  // zeroed so that an unfilled path prints as empty.
  DllBuffer buffer = {MAX_PATH + 1, path};
  DllText maker = {0, nullptr}, category = {0, nullptr};
  unit->GetInfo(&version, &buffer, &maker, &category);
  int32_t number = 0, numberFor = 0;
  unit->GetNumber(&number);
  unit->GetNumberFor(&numberFor, 0);
  DllIcon icon = {nullptr, 0};
  int hasIcon = unit->GetIcon(&icon);
  std::printf("unit \"%s\" %d.%d.%d%s by %s, category \"%s\", numbers %d/%d, icon %s\n",
              Utf8(name.text ? name.text : L"").c_str(), version.major, version.minor, version.revision,
              Utf8(version.suffix).c_str(), Utf8(maker.text ? maker.text : L"").c_str(),
              Utf8(category.text ? category.text : L"").c_str(), number, numberFor, hasIcon ? "yes" : "no");
  std::printf("library %s\n\n", Utf8(path).c_str());
}

void Demo::Close() {
  if (unit) {
    unit->Stop();
    // Prints what Stop still sent to the window, such as key releases, while the unit exists.
    // Release then comes before Unload, because it calls into the library.
    Watch(50);
    library.ReleaseTarnDll(unit->Pointer());
    if (unit->unbalancedCalls) std::printf("warning: %d calls left the stack unbalanced\n", unit->unbalancedCalls);
    delete unit;
    unit = nullptr;
  }
  library.Unload();
}

// Button 3 gives 'X' with rapid fire every 100 ms, the trigger (Z above its rest) 'T';
// everything else stays as the defaults.
bool Demo::WriteRapidFireTable(const std::wstring& dllPath) {
  std::wstring cfg = dllPath.substr(0, dllPath.find_last_of(L'.')) + L".cfg";
  HCZorvelInfo table;
  MappingEntry& e = table.table.entries[4 + 3];
  e.type = 1;
  e.keyCode = 'X';
  e.rapidFire = 1;
  e.rapidInterval = 100;
  MappingEntry& trigger = table.table.entries[37];
  trigger.type = 1;
  trigger.keyCode = 'T';
  return table.SaveFile(cfg.c_str()) == 1;
}

int Demo::Scripted(const std::wstring& dllPath) {
  std::printf("virtual controller: zvjoy.dll (scripted session)\n\n");
  pad.Reset();
  int device = pad.AddDevice();
  // A pad with a d-pad (a hat) and a trigger on Z, resting at its minimum.
  pad.SetShape(device, 1u << VJ_AXIS_X | 1u << VJ_AXIS_Y | 1u << VJ_AXIS_Z, 1, 0);
  std::wstring cfg = dllPath.substr(0, dllPath.find_last_of(L'.')) + L".cfg";
  DeleteFileW(cfg.c_str());  // the session starts from the default table
  window.KeepForeground();
  int started = unit->Start(window.Handle());
  std::printf("Start = %d (default table: stick and d-pad = arrows, button 0 = Enter, 1 = left, 2 = right mouse "
              "button)\n\n",
              started);
  if (!started) return 1;
  Watch(100);

  struct Step {
    const char* what;
    int button;  // kStick: x, y; kHat: x is its angle
    int x, y;
    bool down;
    DWORD hold;
  };
  const int kStick = -1, kHat = -2;
  const int kCentred = static_cast<int>(0xFFFFFFFFu);
  const Step steps[] = {
      {"press button 0", 0, 0, 0, true, 120},     {"release button 0", 0, 0, 0, false, 120},
      {"stick left", kStick, 0, 32767, true, 150},    {"stick centre", kStick, 32767, 32767, false, 120},
      {"stick up", kStick, 32767, 0, true, 150},      {"stick centre", kStick, 32767, 32767, false, 120},
      {"d-pad up", kHat, 0, 0, true, 150},            {"d-pad centre", kHat, kCentred, 0, false, 120},
      {"d-pad down and right", kHat, 13500, 0, true, 150}, {"d-pad centre", kHat, kCentred, 0, false, 120},
      {"press button 1", 1, 0, 0, true, 120},     {"release button 1", 1, 0, 0, false, 120},
      {"press button 2", 2, 0, 0, true, 120},     {"release button 2", 2, 0, 0, false, 120},
  };
  for (const Step& s : steps) {
    Note(s.what);
    if (s.button >= 0) {
      pad.SetButton(device, s.button, s.down);
    } else if (s.button == kHat) {
      pad.SetPov(device, static_cast<uint32_t>(s.x));
    } else {
      pad.SetAxes(device, s.x, s.y);
    }
    Watch(s.hold);
  }

  Note("press button 0, then unplug the controller while it is held");
  pad.SetButton(device, 0, true);
  Watch(120);
  pad.Unplug(device);
  Watch(700);
  Note("plug it back in, button 0 still held (given nothing until pressed again)");
  pad.Replug(device, false);
  Watch(1300);
  pad.SetButton(device, 0, false);
  Watch(50);
  Note("press button 0");
  pad.SetButton(device, 0, true);
  Watch(120);
  Note("release button 0");
  pad.SetButton(device, 0, false);
  Watch(120);

  Note("write zorvelix.cfg: button 3 = 'X' with rapid fire every 100 ms, the trigger (Z) 'T'; Stop and Start again");
  if (!WriteRapidFireTable(dllPath)) std::printf("cannot write %s\n", Utf8(cfg).c_str());
  unit->Stop();
  started = unit->Start(window.Handle());
  std::printf("%9.1f ms  -- Start = %d\n", window.Now(), started);
  Watch(100);
  Note("press and hold button 3 for 550 ms");
  pad.SetButton(device, 3, true);
  Watch(550);
  Note("release button 3");
  pad.SetButton(device, 3, false);
  Watch(150);
  Note("pull the trigger a quarter of the way (nothing yet)");
  pad.SetAxis(device, VJ_AXIS_Z, 16383);
  Watch(120);
  Note("pull the trigger all the way");
  pad.SetAxis(device, VJ_AXIS_Z, 65535);
  Watch(120);
  Note("let go of the trigger");
  pad.SetAxis(device, VJ_AXIS_Z, 0);
  Watch(120);
  Note("press button 0 and Stop while it is held");
  pad.SetButton(device, 0, true);
  Watch(120);
  unit->Stop();
  Note("Stop returned");
  Watch(100);
  pad.SetButton(device, 0, false);
  DeleteFileW(cfg.c_str());
  return 0;
}

int Demo::Live(int seconds) {
  std::printf("no virtual controller here: using the first attached game controller\n");
  window.KeepForeground();
  int started = unit->Start(window.Handle());
  std::printf("Start = %d%s\n", started, started ? "" : " (no game controller could be opened)");
  if (!started) return 1;
  std::printf("logging what the window receives for %d s; keep it in front\n\n", seconds);
  // No Stop follows here: Close makes that call and prints the messages it causes.
  Watch(static_cast<DWORD>(seconds) * 1000);
  Note("Stop");
  return 0;
}

int Demo::Run(const std::wstring& dllPath, int seconds) {
  if (!Open(dllPath)) {
    Close();
    return 1;
  }
  Describe();
  // Whether zvjoy.dll loads from the program's folder decides the session; `seconds` matters only
  // to the live one.
  int result = pad.Load(ProgramFolder()) ? Scripted(dllPath) : Live(seconds);
  Close();
  Flush();
  std::printf("\n%zu messages received\n", window.Messages().size());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring dll = ProgramFolder() + L"zorvelix.dll";
  int seconds = 20;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dll" && i + 1 < argc) {
      std::string p = argv[++i];
      int n = MultiByteToWideChar(CP_UTF8, 0, p.c_str(), -1, nullptr, 0);
      std::wstring w(n > 0 ? n - 1 : 0, L'\0');
      if (n > 1) MultiByteToWideChar(CP_UTF8, 0, p.c_str(), -1, &w[0], n);
      dll = w;
    } else {
      // Anything that is not --dll with a value is read as the number of seconds. Text, zero and
      // negative numbers all give 20.
      seconds = std::atoi(argv[i]);
      if (seconds <= 0) seconds = 20;
    }
  }
  WCHAR full[MAX_PATH + 1];
  DWORD n = GetFullPathNameW(dll.c_str(), MAX_PATH + 1, full, nullptr);
  // On success n is the length without the terminator; when the buffer is too small it is the size
  // needed, which is above MAX_PATH. In that case, or on failure with 0, the path stays as given.
  if (n > 0 && n <= MAX_PATH) dll = full;
  Demo demo;
  return demo.Run(dll, seconds);
}
