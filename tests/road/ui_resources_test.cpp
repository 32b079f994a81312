// The sample family's user-interface resource libraries as the driver meets
// them: installed beside the description, loaded as data files, their page
// templates made into dialogs in both languages, their strings, pictures,
// cursors and version information read through the resource calls.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/sample_driver.h"

namespace {

namespace ui = kelp::sandbox::ui;

// One page of the list. Its items are the control ids found below its DIALOG line, up to the next
// such line.
struct PageLayout {
  int id = 0;
  std::string symbol;
  std::vector<int> items;
};

// The pages and their items as the UI designer lists them.
std::vector<PageLayout> DesignedPages() {
  // A list that cannot be opened gives no lines and so an empty vector; the page count asserted in
  // the test catches that.
  std::ifstream in(kelptest::SourceDir() + "/models/uires/dialogs.txt");
  std::vector<PageLayout> pages;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first;
    // A blank line yields no first field and is passed over.
    if (!(fields >> first)) continue;
    if (first == "DIALOG") {
      pages.emplace_back();
      fields >> pages.back().id >> pages.back().symbol;
    } else if (!pages.empty()) {
      // Only the leading number of an item line is kept. std::stoi throws when a line below a
      // DIALOG line starts with anything else, so the list can hold no remarks there; lines ahead
      // of the first DIALOG are ignored.
      pages.back().items.push_back(std::stoi(first));
    }
  }
  return pages;
}

// FALSE leaves every message to the dialog manager's default handling, so what a test sees comes
// from the template alone.
INT_PTR CALLBACK QuietPage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Fixture that installs the sample driver afresh for each test and reads its libraries from the
// driver directory. A failed installation ends SetUp before dir_ is set, and the test body is then
// not run. Modules loaded through LoadData belong to the test, which frees them itself.
class UiResourceLibraries : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ui::Reset();
    ASSERT_TRUE(kelptest::InstallSampleDriver(u"KELP 4520"));
    dir_ = kelp::sandbox::DriverDirectory();
  }
  void TearDown() override {
    ui::Reset();
    SandboxTest::TearDown();
  }
  // The two flags map the file for its resources without running its entry point. The result is
  // null on failure, so callers assert it before use.
  HMODULE LoadData(const std::u16string& file) {
    return LoadLibraryExW(reinterpret_cast<LPCWSTR>((dir_ + u"\\" + file).c_str()), nullptr,
                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  // LoadStringW returns the length without the terminator, and 0 for an id the module lacks. A
  // missing string and an empty one therefore both come back as "", which the tests rely on. Text
  // beyond 255 characters would be cut.
  static std::u16string String(HMODULE m, UINT id) {
    WCHAR buf[256] = {};
    int n = LoadStringW(m, id, buf, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buf), n > 0 ? n : 0);
  }
  static std::u16string Text(HWND w) {
    WCHAR buf[256] = {};
    int n = GetWindowTextW(w, buf, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buf), n);
  }

  // Kept without a trailing backslash; each user adds its own before the file name.
  std::u16string dir_;
};

TEST_F(UiResourceLibraries, EveryDesignedPageIsATemplateInBothLanguages) {
  std::vector<PageLayout> pages = DesignedPages();
  // Without this bound an unreadable list would let the loops below pass having checked nothing.
  ASSERT_GT(pages.size(), 70u);
  // Parent for the pages, since a template with the child style cannot be created without one. Its
  // width of 800 is also the limit the pages are measured against.
  HWND frame = CreateWindowExW(0, TEXT("Static"), TEXT("frame"), WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  struct Library {
    const char16_t* file;
    const char16_t* face;
    BYTE charset;
  };
  for (const Library& lib : {Library{u"KC52R1US.DLL", u"MS Shell Dlg", DEFAULT_CHARSET},
                             Library{u"KC52R1JP.DLL", u"MS UI Gothic", SHIFTJIS_CHARSET}}) {
    // Each file name is exactly 12 ASCII characters, so the range narrows to char without loss; a
    // name of another length needs another end.
    SCOPED_TRACE(std::string(lib.file, lib.file + 12));
    HMODULE m = LoadData(lib.file);
    ASSERT_NE(m, nullptr) << GetLastError();
    for (const PageLayout& page : pages) {
      SCOPED_TRACE(page.symbol);
      HWND dlg = CreateDialogParamW(m, MAKEINTRESOURCEW(page.id), frame, QuietPage, 0);
      ASSERT_NE(dlg, nullptr);
      // An expectation rather than an assertion, so one run names all the items a page lacks.
      for (int item : page.items) EXPECT_NE(GetDlgItem(dlg, item), nullptr) << "item " << item;
      LOGFONTW font{};
      // The dialog made this font from its template and owns it, so it is not deleted here. Should
      // no font come back, the zeroed structure fails the face comparison.
      GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(dlg, WM_GETFONT, 0, 0)), sizeof font, &font);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.lfFaceName)), lib.face);
      // DEFAULT_CHARSET names no particular character set, so only the Japanese library has a
      // definite value to compare.
      if (lib.charset == SHIFTJIS_CHARSET) {
        EXPECT_EQ(font.lfCharSet, lib.charset);
      }
      RECT r{};
      GetClientRect(dlg, &r);
      EXPECT_LE(r.right, 800) << "a page fits the sheet";
      // The page goes before the next is made, and all pages are gone before their module is freed
      // below.
      DestroyWindow(dlg);
    }
    FreeLibrary(m);
  }
  DestroyWindow(frame);
}

TEST_F(UiResourceLibraries, StringsPicturesCursorsAndVersionsOfEachLibrary) {
  HMODULE us = LoadData(u"KC52R1US.DLL");
  HMODULE jp = LoadData(u"KC52R1JP.DLL");
  HMODULE neutral = LoadData(u"KC52C1XX.DLL");
  ASSERT_TRUE(us && jp && neutral);
  EXPECT_EQ(GetProcAddress(us, "DllMain"), nullptr) << "loaded as data, nothing of it runs";

  EXPECT_EQ(String(us, 29), u"Output tray 1");
  EXPECT_EQ(String(jp, 29), u"排紙トレイ 1");
  EXPECT_EQ(String(us, 153), u"mm");
  EXPECT_EQ(String(us, 154), u"inch");
  EXPECT_EQ(String(neutral, 29), u"") << "the companion holds pictures only";

  HWND frame = CreateWindowExW(0, TEXT("Static"), TEXT("frame"), WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
  HWND page = CreateDialogParamW(jp, MAKEINTRESOURCEW(1001), frame, QuietPage, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(GetDlgItem(page, 2558)), u"部数");
  EXPECT_EQ(Text(page), u"お気に入り");
  // Destroying the frame takes the page with it, so the page needs no call of its own.
  DestroyWindow(frame);

  for (HMODULE m : {us, jp}) {
    for (int id : {220, 221, 222, 6001, 6002, 6003, 6004, 6005}) {
      HBITMAP b = LoadBitmapW(m, MAKEINTRESOURCEW(id));
      ASSERT_NE(b, nullptr) << id;
      BITMAP info{};
      // GetObjectW returns the number of bytes it filled in, which equals the size of BITMAP only
      // if the handle really is a bitmap.
      ASSERT_EQ(GetObjectW(b, sizeof info, &info), static_cast<int>(sizeof info));
      EXPECT_GT(info.bmWidth, 0);
      DeleteObject(b);
    }
    // Unlike the bitmaps, which are new objects the caller must delete, cursors and icons loaded
    // this way are shared and are not destroyed.
    EXPECT_NE(LoadCursorW(m, MAKEINTRESOURCEW(8000)), nullptr);
    EXPECT_NE(LoadCursorW(m, MAKEINTRESOURCEW(8001)), nullptr);
    EXPECT_NE(LoadIconW(m, MAKEINTRESOURCEW(1)), nullptr);
  }
  // The element type is spelled out because MAKEINTRESOURCEW and a string literal have different
  // types, from which none could be deduced. The last picture is found by name, the others by
  // number.
  for (LPCWSTR name : std::initializer_list<LPCWSTR>{MAKEINTRESOURCEW(6229), MAKEINTRESOURCEW(7005),
                                                     MAKEINTRESOURCEW(7006), TEXT("OPTION_FINISHER")}) {
    HBITMAP b = LoadBitmapW(neutral, name);
    EXPECT_NE(b, nullptr);
    DeleteObject(b);
  }

  for (const char16_t* file : {u"KC52R1US.DLL", u"KC52R1JP.DLL", u"KC52C1XX.DLL"}) {
    std::u16string path = dir_ + u"\\" + file;
    LPCWSTR p = reinterpret_cast<LPCWSTR>(path.c_str());
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(p, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(p, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The backslash asks for the root block, the fixed file information. The pointer received
    // leads into the block buffer, so it is valid only as long as that vector.
    ASSERT_TRUE(VerQueryValueW(block.data(), TEXT("\\"), reinterpret_cast<LPVOID*>(&fixed), &len));
    // The high word is the major and the low word the minor number: 0x0007 and 0x003E give 7.62.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x0007003Eu);
  }
  FreeLibrary(us);
  FreeLibrary(jp);
  FreeLibrary(neutral);
}

// Every message the driver shows by its string (the device query's progress
// and failure, the questions before a delete, the refusals and warnings of
// the pages and dialogs) has its text in both languages: no box is empty.
TEST_F(UiResourceLibraries, EveryMessageTheDriverShowsHasItsText) {
  HMODULE us = LoadData(u"KC52R1US.DLL");
  HMODULE jp = LoadData(u"KC52R1JP.DLL");
  ASSERT_TRUE(us && jp);
  for (UINT id : {7001u,  7002u,  10016u, 10023u, 10024u, 10029u, 10031u, 10032u, 10034u, 10041u,
                  10043u, 10049u, 10050u, 10051u, 10052u, 10056u, 10063u, 10064u, 10065u, 10066u,
                  10068u, 10073u, 10074u, 10077u, 10079u, 10081u, 10082u, 12001u, 12013u, 12014u,
                  12034u, 12041u, 12045u, 12046u, 12047u, 12060u, 12065u})
    for (HMODULE m : {us, jp})
      EXPECT_FALSE(String(m, id).empty()) << id << (m == us ? " English" : " Japanese");
  FreeLibrary(us);
  FreeLibrary(jp);
}

// The two language libraries loaded and freed in turn, as modules and as data
// files: each load reads its own strings, never those of a library freed
// before it (whose memory the next load often takes).
TEST_F(UiResourceLibraries, ALibraryFreedAndAnotherLoadedReadsTheNewOnesStrings) {
  for (DWORD flags : {DWORD{0}, DWORD{LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE}}) {
    // Even rounds load the English library and odd ones the Japanese, so from the second round on
    // each load follows the release of the other library.
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(round);
      const bool english = round % 2 == 0;
      const std::u16string path = dir_ + (english ? u"\\KC52R1US.DLL" : u"\\KC52R1JP.DLL");
      HMODULE m = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.c_str()), nullptr, flags);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(String(m, 29), english ? u"Output tray 1" : u"排紙トレイ 1");
      // Freed within the round; if it were held longer, the next library could not take over its
      // memory and the case would go untested.
      FreeLibrary(m);
    }
  }
}

// A page of the English library in a property sheet, opened and closed as a
// user would.
TEST_F(UiResourceLibraries, APageOfTheLibraryOpensInAPropertySheet) {
  HMODULE us = LoadData(u"KC52R1US.DLL");
  ASSERT_NE(us, nullptr);
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = us;
  page.pszTemplate = MAKEINTRESOURCEW(1001);
  page.pfnDlgProc = QuietPage;
  // The page's dwFlags stay zero, so the template is looked up by its id in hInstance. The sheet
  // destroys the page handle when it closes, hence no release here.
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
  ASSERT_NE(handle, nullptr);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_NOAPPLYNOW;
  header.pszCaption = TEXT("KELP Sample Properties");
  header.nPages = 1;
  // Read as an array of page handles because PSH_PROPSHEETPAGE is not among the flags; with that
  // flag the same union member would be taken for page structures.
  header.phpage = &handle;
  std::u16string seen;
  int landscape = -1;
  // Set beforehand because PropertySheetW is modal and returns only once the sheet is closed,
  // which the second step does. The click and the reading of its effect are separate steps. Both
  // lambdas write to locals by reference, and these outlive the sheet.
  ui::SetScript({[&] {
                   seen = Text(ui::Control(2014));
                   ui::Click(ui::Control(2027));
                 },
                 [&] {
                   landscape = ui::Describe(ui::Control(2027)).check;
                   ui::Click(ui::Control(IDCANCEL));
                 }});
  // A modal sheet returns -1 on an error and a positive value when changes were saved, so 0 tells
  // the cancel from both.
  EXPECT_EQ(PropertySheetW(&header), 0) << "cancelled";
  EXPECT_EQ(seen, u"Settings...");
  // The starting value of -1 makes this fail too if the second step never ran.
  EXPECT_EQ(landscape, BST_CHECKED);
  EXPECT_FALSE(ui::ScriptRanDry());
  FreeLibrary(us);
}

}  // namespace
