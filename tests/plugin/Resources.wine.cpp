// zorvelix.dll as a host finds it beside the tests: its resources, and that it
// needs nothing but the system's own DLLs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

// Checks the resources inside zorvelix.dll against values written out by hand, and the import
// lists of three built files. The fixture loads the DLL for a test and hands out a resource as a
// copy of its bytes, which the icon, manifest and dialog tests then decode by offset. For dialogs,
// ReadTemplate runs a TemplateReader over those bytes to fill a Template, and ExpectFrame and
// ExpectItems compare the frame and the controls with the wanted ones. The menu and the loaded
// icons go through the system's own calls instead. The import test needs no loaded module:
// ImportedDlls parses the files as they lie on disk.
class PluginResources : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_ = LoadLibraryW(BesideTests(L"zorvelix.dll").c_str());
    ASSERT_NE(dll_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the handle can still be
    // null here.
    if (dll_) FreeLibrary(dll_);
  }

  // The bytes of one resource, empty when it is missing.
  Bytes Resource(const WCHAR* name, const WCHAR* type) {
    // FindResourceW takes the name before the type. The bytes it leads to belong to the loaded
    // module, so they are copied out and the result does not depend on the module staying loaded.
    HRSRC found = FindResourceW(dll_, name, type);
    if (!found) return Bytes();
    const unsigned char* data = static_cast<const unsigned char*>(LockResource(LoadResource(dll_, found)));
    return data ? Bytes(data, data + SizeofResource(dll_, found)) : Bytes();
  }

  HMODULE dll_ = nullptr;
};

// Low byte first: 0x34, 0x12 gives 0x1234. A read that runs over the end gives 0xFFFFFFFF, which
// no 16-bit field can hold, so a comparison with an expected field fails instead of passing by
// chance.
unsigned Word(const Bytes& b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0xFFFFFFFFu; }
// Built from two Word reads, low half first. Here the value for a read past the end is also a
// possible field value, so callers compare with a definite number or check a range.
unsigned Dword(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? Word(b, at) | Word(b, at + 2) << 16 : 0xFFFFFFFFu;
}

TEST_F(PluginResources, IconLoadsAt32And16Pixels) {
  struct Case {
    int size;
    UINT flags;
  };
  // A shared load returns the first image cached for the name, whatever the
  // size asked, so the small one is loaded unshared.
  const Case cases[] = {{32, LR_SHARED}, {16, LR_DEFAULTCOLOR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // LoadImageW picks or scales an image to the size asked, so success alone does not prove that
    // a 16x16 image exists; the group test below checks that.
    HICON icon = static_cast<HICON>(LoadImageW(dll_, MAKEINTRESOURCEW(101), IMAGE_ICON, c.size, c.size, c.flags));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    // GetIconInfo creates two new bitmaps that the caller owns, which is why both are deleted
    // below, for a shared icon too.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP colour = {};
    // A black-and-white icon has no colour bitmap and gives null here.
    ASSERT_NE(info.hbmColor, nullptr);
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, c.size);
    EXPECT_EQ(colour.bmHeight, c.size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A shared icon belongs to the system and must not be destroyed; the one loaded unshared is
    // ours to free.
    if (!(c.flags & LR_SHARED)) DestroyIcon(icon);
  }
}

// The group holds exactly two 16-colour images, 32x32 then 16x16, and each
// image is a 4-bit bitmap of that size (colour and mask: twice the height).
TEST_F(PluginResources, IconGroupIsTwoSixteenColourImages) {
  Bytes group = Resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
  // The directory is a 6-byte header and 14 bytes per image, so two images make 34 bytes. A third
  // image would fail here before any entry is read.
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(Word(group, 0), 0u);
  EXPECT_EQ(Word(group, 2), 1u);  // icons, not cursors
  ASSERT_EQ(Word(group, 4), 2u);
  const unsigned sizes[] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(sizes[i]);
    // The entries start at bytes 6 and 20.
    size_t entry = 6 + 14 * i;
    EXPECT_EQ(group[entry], sizes[i]);
    EXPECT_EQ(group[entry + 1], sizes[i]);
    EXPECT_EQ(group[entry + 2], 16u);      // colours
    EXPECT_EQ(Word(group, entry + 4), 1u);  // planes
    EXPECT_EQ(Word(group, entry + 6), 4u);  // bits per pixel
    // The last word of an entry is the id of the RT_ICON resource that holds the image. The linker
    // or resource compiler chooses these ids, so the test follows the entry rather than fix a
    // number.
    Bytes image = Resource(MAKEINTRESOURCEW(Word(group, entry + 12)), RT_ICON);
    ASSERT_EQ(Dword(group, entry + 8), image.size());
    EXPECT_EQ(Dword(image, 0), sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(Dword(image, 4), sizes[i]);
    // The bitmap header counts the colour rows and the mask rows together: 64 for the 32-pixel
    // image, 32 for the 16-pixel one.
    EXPECT_EQ(Dword(image, 8), 2 * sizes[i]);
    EXPECT_EQ(Word(image, 14), 4u);
    EXPECT_EQ(Dword(image, 16), static_cast<unsigned>(BI_RGB));
  }
}

// The manifest is searched as plain text, so another spacing or attribute order in the execution
// level element fails the test even where its meaning is the same.
TEST_F(PluginResources, ManifestAsksForNoElevatedRights) {
  Bytes manifest = Resource(MAKEINTRESOURCEW(2), RT_MANIFEST);  // a DLL's, ISOLATIONAWARE_MANIFEST_RESOURCE_ID
  ASSERT_FALSE(manifest.empty());
  std::string text(manifest.begin(), manifest.end());
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("requireAdministrator"), std::string::npos);
  EXPECT_EQ(text.find("Common-Controls"), std::string::npos) << "no dependency is asked for";
  EXPECT_TRUE(Resource(MAKEINTRESOURCEW(1), RT_MANIFEST).empty()) << "an executable's manifest id";
}

// The names in a PE32 file's import directory, read from the file on disk.
bool ImportedDlls(const Bytes& pe, std::vector<std::string>* names, unsigned* delayImports) {
  // The DWORD at 0x3C of the DOS header gives the offset of the PE signature; the later offsets
  // are counted from there.
  unsigned nt = Dword(pe, 0x3C);
  // Checks "MZ", then "PE" with two zero bytes, then the PE32 magic. A 64-bit file has 0x20B in
  // the last place and is refused, as its directories start at another offset.
  if (Word(pe, 0) != 0x5A4D || Dword(pe, nt) != 0x4550 || Word(pe, nt + 24) != 0x10B) return false;
  unsigned sectionCount = Word(pe, nt + 6);
  // The section table follows the 4-byte signature, the 20-byte file header and an optional header
  // whose length stands at nt + 20.
  unsigned sections = nt + 24 + Word(pe, nt + 20);
  // In PE32 the data directories start 96 bytes into the optional header, 8 bytes for each: an
  // address, then a size.
  unsigned directories = nt + 24 + 96;
  // Directories hold addresses in the loaded image, while the file is laid out differently, so an
  // address is mapped through its section. With a section at 0x2000 whose data starts at 0x600 in
  // the file, 0x2010 becomes 0x600 + 0x10 = 0x610.
  auto fileOffset = [&](unsigned rva) -> size_t {
    for (unsigned s = 0; s < sectionCount; ++s) {
      unsigned at = sections + 40 * s;
      unsigned virtualAddress = Dword(pe, at + 12), rawSize = Dword(pe, at + 16), raw = Dword(pe, at + 20);
      // The size in the file bounds the match, not the size in memory, because bytes beyond it
      // have no place in the file.
      if (rva >= virtualAddress && rva < virtualAddress + rawSize) return raw + (rva - virtualAddress);
    }
    // An address in no section becomes the end of the file, which makes the descriptor loop stop
    // at once and the name loop give an empty name.
    return pe.size();
  };
  *delayImports = Dword(pe, directories + 8 * IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT + 4);
  size_t descriptor = fileOffset(Dword(pe, directories + 8 * IMAGE_DIRECTORY_ENTRY_IMPORT));
  // An import descriptor is 20 bytes long, with the address of the DLL's name at byte 12.
  for (; descriptor + 20 <= pe.size(); descriptor += 20) {
    unsigned nameRva = Dword(pe, descriptor + 12);
    if (!nameRva) return true;  // the zero descriptor ends the list
    size_t at = fileOffset(nameRva);
    std::string name;
    while (at < pe.size() && pe[at]) name += static_cast<char>(pe[at++]);
    names->push_back(name);
  }
  // The file ended before a zero descriptor was met, so the list cannot be taken as complete.
  return false;
}

TEST(PluginImports, OnlySystemDllsAreImported) {
  WCHAR system[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  // The host program and zvjoy.dll are held to the same rule as the plugin's DLL.
  for (const wchar_t* file : {L"zorvelix.dll", L"zorvelix-host.exe", L"zvjoy.dll"}) {
    SCOPED_TRACE(testing::Message() << file);
    Bytes pe;
    ASSERT_TRUE(ReadBytes(BesideTests(file), &pe));
    std::vector<std::string> names;
    unsigned delayImports = 0;
    ASSERT_TRUE(ImportedDlls(pe, &names, &delayImports));
    EXPECT_EQ(delayImports, 0u);
    bool kernel = false;
    for (const std::string& name : names) {
      // Import names may be in any letter case, so the comparisons below work on a lower-case
      // copy.
      std::wstring lower;
      for (char ch : name) lower += static_cast<wchar_t>(std::towlower(static_cast<unsigned char>(ch)));
      SCOPED_TRACE(name);
      // Guards against a parse that yields no names: the loop would then check nothing, and this
      // flag would stay false.
      kernel = kernel || lower == L"kernel32.dll";
      EXPECT_NE(lower.compare(0, 3, L"lib"), 0) << "a runtime DLL of the compiler";
      // Asks only whether a file of that name exists in the system folder; the DLL is not loaded
      // for it.
      EXPECT_NE(GetFileAttributesW((std::wstring(system) + L"\\" + lower).c_str()), INVALID_FILE_ATTRIBUTES)
          << "not in the system folder";
    }
    EXPECT_TRUE(kernel) << "every program imports kernel32.dll";
  }
}

// ---- The menu and the two dialog templates, field by field.

const DWORD kChild = WS_CHILD | WS_VISIBLE;
// These constants are the full style bits as stored in the template, including the child and
// visible bits that a resource script adds unasked. Items are compared for equality, so one bit
// too many or too few fails.
const DWORD kLabel = SS_LEFT | WS_GROUP | kChild;
const DWORD kGroup = BS_GROUPBOX | kChild;
// Holds no WS_TABSTOP: dialogs 300 and 303 add it to their lists, while the lists of dialog 301 go
// without.
const DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | kChild;
const DWORD kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild;
const DWORD kSummary = ES_READONLY | ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild;
// An ordinary push button without a tab stop. The OK buttons use it too, so none of them is stored
// as a default button.
const DWORD kPush = BS_PUSHBUTTON | kChild;
// DS_SETFONT matters to the reader as well: with it, the template carries font fields that must be
// read before the items.
const DWORD kDialog = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;

// One control of a dialog, used both for what the template holds and for what is wanted. Positions
// and sizes are in dialog units, and an id of -1 marks controls that share no id of their own.
struct Item {
  int id;
  std::wstring kind;  // window class
  std::wstring text;
  int x, y, cx, cy;
  DWORD style;
};

// EXPECT_EQ in ExpectItems uses this. All fields count, and only the window class ignores letter
// case.
bool operator==(const Item& a, const Item& b) {
  // A class may be stored by name (in any case) or by its predefined ordinal.
  return a.id == b.id && lstrcmpiW(a.kind.c_str(), b.kind.c_str()) == 0 && a.text == b.text && a.x == b.x && a.y == b.y && a.cx == b.cx &&
         a.cy == b.cy && a.style == b.style;
}
// GoogleTest finds this by its name and argument type and prints an item with it when a comparison
// fails. Characters outside ASCII come out as '?', so a wrong Japanese label is better told by its
// id and position.
void PrintTo(const Item& item, std::ostream* out) {
  std::string text;
  for (wchar_t c : item.text) text += c < 128 ? static_cast<char>(c) : '?';
  std::string kind(item.kind.begin(), item.kind.end());
  *out << "{" << item.id << " " << kind << " \"" << text << "\" " << item.x << "," << item.y << " " << item.cx << "x"
       << item.cy << " style=0x" << std::hex << item.style << std::dec << "}";
}

// A decoded dialog. The defaults stand for what the template may leave out, such as the font when
// DS_SETFONT is missing.
struct Template {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::wstring menu, windowClass, caption, font;
  int points = 0;
  std::vector<Item> items;
};

// A DLGTEMPLATEEX and its items.
class TemplateReader {
 public:
  // Keeps the pointer without copying, so the bytes must outlive the reader.
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  // Reads the fields strictly in stored order, as the strings vary in length and each field's
  // place depends on those before it. Gives false for another format, an item with an extended
  // style, or data that ends too soon; the Template may then be partly filled.
  bool Read(Template* t) {
    // The extended format opens with version 1 and the signature 0xFFFF; the older DLGTEMPLATE
    // begins with its style instead.
    if (Word() != 1 || Word() != 0xFFFF) return false;
    Dword();  // help id
    t->exStyle = Dword();
    t->style = Dword();
    int count = Word();
    t->x = Short(), t->y = Short(), t->cx = Short(), t->cy = Short();
    t->menu = NameOrOrdinal();
    t->windowClass = NameOrOrdinal();
    t->caption = Text();
    // The font fields exist only with this style. Reading them without it, or leaving them unread
    // with it, would shift everything after them.
    if (t->style & DS_SETFONT) {
      t->points = Word();
      Word();  // weight
      at_ += 2;  // italic, charset
      t->font = Text();
    }
    for (int i = 0; i < count && ok_; ++i) {
      // An item starts on a 4-byte boundary, counted from the start of the template: an offset of
      // 45 or 46 moves up to 48, and 48 stays.
      at_ = (at_ + 3) & ~size_t(3);
      Item item;
      Dword();  // help id
      if (Dword() != 0) return false;  // no item has an extended style
      item.style = Dword();
      item.x = Short(), item.y = Short(), item.cx = Short(), item.cy = Short();
      // Ids take 32 bits here, so a stored 0xFFFFFFFF becomes the -1 of the wanted lists.
      item.id = static_cast<int>(Dword());
      item.kind = NameOrOrdinal();
      item.text = NameOrOrdinal();
      // The word counts the bytes of creation data after it; they are skipped, and a count of zero
      // skips nothing.
      at_ += Word();  // creation data
      t->items.push_back(item);
    }
    return ok_;
  }

 private:
  unsigned Word() {
    // Running out of data clears ok_ and gives 0 without moving on. The callers need no check of
    // their own: Text stops at the 0, and Read reports the failure at its end.
    if (at_ + 2 > size_) return ok_ = false, 0;
    unsigned v = data_[at_] | data_[at_ + 1] << 8;
    at_ += 2;
    return v;
  }
  // Sign-extends, so 0xFFFF reads as -1; positions in a template may be negative.
  int Short() { return static_cast<short>(Word()); }
  DWORD Dword() { return Word() | Word() << 16; }
  std::wstring Text() {
    std::wstring s;
    for (unsigned c = Word(); ok_ && c; c = Word()) s += static_cast<wchar_t>(c);
    return s;
  }
  // A predefined class by its ordinal comes back as its name.
  std::wstring NameOrOrdinal() {
    // The first word decides the form: 0 is an empty name, 0xFFFF announces an ordinal in the next
    // word, and anything else is already the first character of a string.
    unsigned first = Word();
    if (first == 0) return L"";
    if (first == 0xFFFF) {
      switch (Word()) {
        case 0x80: return L"Button";
        case 0x81: return L"Edit";
        case 0x82: return L"Static";
        case 0x83: return L"ListBox";
        case 0x84: return L"ScrollBar";
        case 0x85: return L"ComboBox";
        default: return L"#?";
      }
    }
    // Steps back over that first character so that Text reads the string whole.
    at_ -= 2;
    return Text();
  }

  const BYTE* data_;
  size_t size_;
  size_t at_ = 0;
  // Once false it stays false, so a failure anywhere in the template survives to the end of Read.
  bool ok_ = true;
};

// A resource that is missing comes as empty bytes and gives false here, so the caller's
// ASSERT_TRUE reports it.
bool ReadTemplate(const Bytes& data, Template* t) {
  return !data.empty() && TemplateReader(data.data(), data.size()).Read(t);
}

// The part that all four dialogs have in common; only the caption and the size differ between
// them.
void ExpectFrame(const Template& t, const wchar_t* caption, int cx, int cy) {
  EXPECT_EQ(t.style, kDialog) << std::hex << t.style;  // no system menu, no close box
  EXPECT_EQ(t.exStyle, 0u);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(t.cx, cx);
  EXPECT_EQ(t.cy, cy);
  EXPECT_EQ(t.menu, L"");
  EXPECT_EQ(t.windowClass, L"");
  EXPECT_EQ(t.caption, caption);
  EXPECT_EQ(t.font, L"ＭＳ Ｐゴシック");
  EXPECT_EQ(t.points, 9);
}

void ExpectItems(const Template& t, const std::vector<Item>& want) {
  // The count must match first, or the loop would index past the shorter list. This ends only the
  // helper, not the test that called it.
  ASSERT_EQ(t.items.size(), want.size());
  // Order counts as well as content: the order of controls in a template sets the tab order and
  // the extent of groups.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(t.items[i], want[i]) << "item " << i;
}

TEST_F(PluginResources, ConfigurationDialogTemplate300) {
  Template t;
  ASSERT_TRUE(ReadTemplate(Resource(MAKEINTRESOURCEW(300), RT_DIALOG), &t));
  ExpectFrame(t, L"コンフィグ", 246, 359);
  // The wanted items stand in template order: the captions first, then the rows column by column,
  // then the boxes and buttons.
  std::vector<Item> want = {
      {-1, L"Static", L"使用機器", 42, 14, 28, 8, kLabel},
      {1102, L"ComboBox", L"", 13, 24, 92, 70, kList | WS_TABSTOP},
      {-1, L"Static", L"ポーリング時間", 117, 14, 46, 8, kLabel},
      {1103, L"Edit", L"", 117, 24, 33, 13, kNumber},
      {-1, L"Static", L"ms", 154, 26, 9, 8, kLabel},
      {-1, L"Button", L"デバイス", 2, 2, 241, 42, kGroup},
      {-1, L"Static", L"入力選択", 9, 61, 28, 8, kLabel},
      {-1, L"Static", L"入力選択", 8, 149, 28, 8, kLabel},
      {-1, L"Static", L"動作内容", 70, 61, 28, 8, kLabel},
      {-1, L"Static", L"動作内容", 70, 149, 28, 8, kLabel},
      {-1, L"Static", L"動作モード", 159, 61, 33, 8, kLabel},
      {-1, L"Static", L"動作モード", 159, 149, 33, 8, kLabel},
      {-1, L"Static", L"連射", 222, 61, 14, 8, kLabel},
      {-1, L"Static", L"連射", 222, 149, 14, 8, kLabel},
  };
  // The rows are not evenly spaced, so they are listed and not computed: the labels go 202, 215,
  // 229, 244, steps of 13, 14 and 15.
  const int labelY[16] = {72, 86, 100, 114, 160, 174, 188, 202, 215, 229, 244, 258, 272, 286, 300, 314};
  const int editY[16] = {71, 85, 99, 113, 159, 173, 187, 201, 215, 229, 243, 257, 271, 285, 299, 313};
  const int boxY[16] = {73, 87, 101, 115, 161, 175, 189, 203, 217, 231, 245, 259, 273, 287, 301, 314};
  const wchar_t* const stick[4] = {L"←", L"→", L"↑", L"↓"};
  // Rows 0 to 3 are the stick's directions and rows 4 to 15 the buttons, numbered from zero: row 4
  // is ボタン00, row 15 ボタン11.
  for (int r = 0; r < 16; ++r) {
    wchar_t label[16];
    if (r < 4)
      wsprintfW(label, L"%s", stick[r]);
    else
      wsprintfW(label, L"ボタン%02d", r - 4);
    // A row's number is added to a base for each column, so row 5 has 1205, 1305, 1405 and 1505.
    want.push_back({1200 + r, L"Static", label, 8, labelY[r], 29, 12,
                    SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY | SS_SUNKEN | WS_GROUP | kChild});
  }
  for (int r = 0; r < 16; ++r) want.push_back({1300 + r, L"Edit", L"", 38, editY[r], 93, 13, kSummary});
  for (int r = 0; r < 16; ++r) want.push_back({1400 + r, L"Edit", L"", 132, editY[r], 87, 13, kSummary});
  for (int r = 0; r < 16; ++r)
    want.push_back({1500 + r, L"Button", L"", 225, boxY[r], 8, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED | kChild});
  want.push_back({-1, L"Button", L"スティック", 2, 49, 241, 83, kGroup});
  want.push_back({-1, L"Button", L"ボタン", 2, 137, 241, 196, kGroup});
  want.push_back({IDOK, L"Button", L"OK", 69, 339, 50, 18, kPush});
  want.push_back({IDCANCEL, L"Button", L"キャンセル", 127, 339, 50, 18, kPush});
  want.push_back({1104, L"Button", L"拡張入力(&E)...", 176, 23, 60, 14, kPush});
  want.push_back({1105, L"Button", L"スティック(&S)...", 183, 339, 58, 18, kPush});
  ExpectItems(t, want);
}

TEST_F(PluginResources, ExtendedInputsDialogTemplate302) {
  Template t;
  ASSERT_TRUE(ReadTemplate(Resource(MAKEINTRESOURCEW(302), RT_DIALOG), &t));
  ExpectFrame(t, L"拡張入力", 246, 422);
  std::vector<Item> want = {
      {-1, L"Static", L"入力選択", 14, 4, 28, 8, kLabel},
      {-1, L"Static", L"動作内容", 78, 4, 28, 8, kLabel},
      {-1, L"Static", L"動作モード", 162, 4, 33, 8, kLabel},
      {-1, L"Static", L"連射", 222, 4, 14, 8, kLabel},
  };
  const wchar_t* const named[12] = {L"十字キー←", L"十字キー→", L"十字キー↑", L"十字キー↓", L"Z軸-",   L"Z軸+",
                                    L"X回転-",    L"X回転+",    L"Y回転-",    L"Y回転+",    L"Z回転-", L"Z回転+"};
  // Rows 14 units apart in three groups: buttons 16 to 27, the hat, the further axes.
  auto rowY = [](int r) { return r < 12 ? 24 + 14 * r : r < 16 ? 208 + 14 * (r - 12) : 280 + 14 * (r - 16); };
  // Rows 0 to 11 are ボタン16 to ボタン27; row 12 takes the first of the named labels. The ids start at
  // 1200 again, as in dialog 300, so an id alone does not tell the two dialogs apart.
  for (int r = 0; r < 24; ++r) {
    std::wstring label = r < 12 ? L"ボタン" + std::to_wstring(16 + r) : named[r - 12];
    want.push_back({1200 + r, L"Static", label, 8, rowY(r), 40, 12,
                    SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY | SS_SUNKEN | WS_GROUP | kChild});
  }
  // The edits sit one unit above the label and the check boxes one below: in row 0 the label is at
  // 24, the edits at 23, the box at 25.
  for (int r = 0; r < 24; ++r) want.push_back({1300 + r, L"Edit", L"", 49, rowY(r) - 1, 86, 13, kSummary});
  for (int r = 0; r < 24; ++r) want.push_back({1400 + r, L"Edit", L"", 136, rowY(r) - 1, 84, 13, kSummary});
  for (int r = 0; r < 24; ++r)
    want.push_back({1500 + r, L"Button", L"", 225, rowY(r) + 1, 8, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED | kChild});
  want.push_back({-1, L"Button", L"ボタン", 2, 14, 241, 182, kGroup});
  want.push_back({-1, L"Button", L"十字キー", 2, 198, 241, 70, kGroup});
  want.push_back({-1, L"Button", L"軸", 2, 270, 241, 126, kGroup});
  want.push_back({IDOK, L"Button", L"OK", 69, 401, 50, 18, kPush});
  want.push_back({IDCANCEL, L"Button", L"キャンセル", 127, 401, 50, 18, kPush});
  ExpectItems(t, want);
}

// Per pair of axes, a group of the same controls, 80 units below the one before.
TEST_F(PluginResources, StickDialogTemplate303) {
  Template t;
  ASSERT_TRUE(ReadTemplate(Resource(MAKEINTRESOURCEW(303), RT_DIALOG), &t));
  ExpectFrame(t, L"スティック設定", 246, 266);
  const wchar_t* const groups[3] = {L"スティック (X/Y)", L"Z軸 / Z回転", L"X回転 / Y回転"};
  // Enabled from the start, unlike the check boxes of dialogs 300 and 302, which are stored
  // disabled.
  const DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kChild;
  std::vector<Item> want;
  // The groups start at 2, 82 and 162. The ids grow by one per group instead, so the second
  // group's combo box is 1701.
  for (int p = 0; p < 3; ++p) {
    int y = 2 + 80 * p;
    const std::vector<Item> pair = {
        {-1, L"Button", groups[p], 2, y, 241, 76, kGroup},
        {-1, L"Static", L"動作", 8, y + 12, 40, 8, kLabel},
        {1700 + p, L"ComboBox", L"", 8, y + 22, 76, 60, kList | WS_TABSTOP},
        {-1, L"Static", L"デッドゾーン", 90, y + 12, 36, 8, kLabel},
        {1710 + p, L"Edit", L"", 90, y + 22, 18, 13, kNumber},
        {-1, L"Static", L"%", 111, y + 24, 10, 8, kLabel},
        {-1, L"Static", L"カーブ", 128, y + 12, 40, 8, kLabel},
        {1740 + p, L"ComboBox", L"", 128, y + 22, 50, 60, kList | WS_TABSTOP},
        {-1, L"Static", L"カーソル速度", 8, y + 40, 50, 8, kLabel},
        {1720 + p, L"Edit", L"", 8, y + 50, 30, 13, kNumber},
        {-1, L"Static", L"ドット/秒", 41, y + 52, 40, 8, kLabel},
        {-1, L"Static", L"ホイール速度", 90, y + 40, 50, 8, kLabel},
        {1730 + p, L"Edit", L"", 90, y + 50, 18, 13, kNumber},
        {-1, L"Static", L"段/秒", 111, y + 52, 18, 8, kLabel},
        {1750 + p, L"Button", L"上下を逆にする", 131, y + 50, 56, 12, kCheck},
        {1760 + p, L"Static", L"", 8, y + 65, 176, 8, kLabel},
        {1770 + p, L"Static", L"", 188, y + 12, 50, 58, SS_OWNERDRAW | kChild},
    };
    // Appended group by group, so all controls of one pair of axes come before those of the next.
    want.insert(want.end(), pair.begin(), pair.end());
  }
  want.push_back({IDOK, L"Button", L"OK", 69, 245, 50, 18, kPush});
  want.push_back({IDCANCEL, L"Button", L"キャンセル", 127, 245, 50, 18, kPush});
  ExpectItems(t, want);
}

TEST_F(PluginResources, InputEditorTemplate301) {
  Template t;
  ASSERT_TRUE(ReadTemplate(Resource(MAKEINTRESOURCEW(301), RT_DIALOG), &t));
  ExpectFrame(t, L"入力情報", 191, 128);
  // OK and Cancel have the ids 1610 and 1611 here, not IDOK and IDCANCEL as in the other three
  // dialogs.
  const std::vector<Item> want = {
      {-1, L"Static", L"動作タイプ", 2, 5, 32, 8, kLabel},
      {1600, L"ComboBox", L"", 36, 2, 69, 178, kList},
      {-1, L"Static", L"キーコード", 21, 28, 32, 8, kLabel},
      {-1, L"Static", L"移動", 69, 28, 15, 8, kLabel},
      {-1, L"Static", L"X座標", 91, 28, 19, 8, kLabel},
      {-1, L"Static", L"Y座標", 113, 28, 19, 8, kLabel},
      {1601, L"Edit", L"", 8, 38, 58, 13, kSummary},
      {1602, L"Edit", L"", 67, 38, 21, 13, kNumber},
      {1603, L"Edit", L"", 89, 38, 21, 13, kNumber},
      {1604, L"Edit", L"", 112, 38, 21, 13, kNumber},
      {-1, L"Button", L"", 2, 19, 141, 39, kGroup},
      {-1, L"Static", L"動作モード", 25, 72, 32, 8, kLabel},
      {-1, L"Static", L"押し時間", 77, 72, 27, 8, kLabel},
      {-1, L"Static", L"離し時間", 109, 72, 27, 8, kLabel},
      {1605, L"ComboBox", L"", 8, 82, 66, 44, kList},
      {1606, L"Edit", L"", 75, 82, 30, 13, kNumber},
      {1607, L"Edit", L"", 106, 82, 30, 13, kNumber},
      {-1, L"Button", L"", 2, 62, 141, 39, kGroup},
      {-1, L"Static", L"連射", 160, 35, 14, 8, kLabel},
      {-1, L"Static", L"連射間隔", 153, 65, 28, 8, kLabel},
      {1608, L"Button", L"", 163, 45, 8, 12, BS_AUTOCHECKBOX | WS_TABSTOP | kChild},
      {1609, L"Edit", L"", 151, 75, 32, 13, kNumber},
      {-1, L"Button", L"", 145, 19, 45, 82, kGroup},
      {1610, L"Button", L"OK", 42, 108, 50, 18, kPush},
      {1611, L"Button", L"キャンセル", 100, 108, 50, 18, kPush},
  };
  ExpectItems(t, want);
}

std::wstring ItemText(HMENU menu, int position) {
  // Filled with zeros, so an item without text gives an empty string.
  wchar_t text[64] = {0};
  GetMenuStringW(menu, position, text, 63, MF_BYPOSITION);
  return text;
}

TEST_F(PluginResources, Menu200HoldsOnePopupWithThreeCommands) {
  HMENU menu = LoadMenuW(dll_, MAKEINTRESOURCEW(200));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(ItemText(menu, 0), L"基本");
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  // The separator takes a position too, so three commands make four items.
  ASSERT_EQ(GetMenuItemCount(popup), 4);
  struct Row {
    UINT id;
    const wchar_t* text;
  };
  // A row without text stands for the separator, whose id is not checked.
  const Row rows[4] = {{40001, L"コンフィグ"}, {0, nullptr}, {40002, L"設定を保存"}, {40003, L"設定を読み込む"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    // MIIM_FTYPE asks for the type without the text, so a plain command must give exactly
    // MFT_STRING; ItemText reads the text separately.
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(popup, i, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, nullptr);
    if (!rows[i].text) {
      EXPECT_TRUE(info.fType & MFT_SEPARATOR);
      continue;
    }
    EXPECT_EQ(info.fType, static_cast<UINT>(MFT_STRING));
    EXPECT_EQ(info.wID, rows[i].id);
    EXPECT_EQ(ItemText(popup, i), rows[i].text);
  }
  // A menu that belongs to no window is not freed by the system while the program runs. Destroying
  // it takes its popup with it.
  DestroyMenu(menu);
}

}  // namespace
