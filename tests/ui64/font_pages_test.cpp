// The printer sheet's Fonts page as a user reads it: the field beside the
// lists shows the printer font that stands in for the face chosen in the
// substitution list, the printer-font list has that font selected, and every
// printer font a face is printed with carries a mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sandbox_ui.h"
#include "tests/support/wide_text.h"
#include "tests/ui64/sheet_page_fixture.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;

constexpr WORD kFontsPage = 1009;
constexpr int kPrinterFonts = 2384, kFaces = 2385, kSubstituteField = 2383;
constexpr size_t kSubstituteAt = 34;  // where a line of the substitution list names the printer font

std::u16string ListText(HWND list, LRESULT index) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return u"";
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

std::u16string WindowText(HWND window) {
  WCHAR text[128] = {};
  GetWindowTextW(window, text, 128);
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

class FontPagesTest : public SheetPageTest {
 protected:
  void SetUp() override {
    SheetPageTest::SetUp();
    // The machine's TrueType families, as a fresh system lists them.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"),
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    for (const char16_t* face : {u"Arial (TrueType)", u"Courier New (TrueType)"}) {
      const std::u16string file = u"font.ttf";
      RegSetValueExW(key, Wide(face), 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                     static_cast<DWORD>((file.size() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
    page_ = Open(kFontsPage);
    ASSERT_NE(page_, nullptr);
    faces_ = Control(page_, kFaces);
    fonts_ = Control(page_, kPrinterFonts);
    ASSERT_GE(SendMessageW(faces_, LB_GETCOUNT, 0, 0), 2);
  }

  std::u16string SubstituteOf(LRESULT face) { return ListText(faces_, face).substr(kSubstituteAt); }

  // Line `i` of the printer-font list as the list draws it into a bitmap of
  // `width` pixels and the line's height, in the item state given.
  std::vector<uint32_t> DrawnLine(LRESULT i, UINT state, int width, int* w, int* h) {
    const int height = static_cast<int>(SendMessageW(fonts_, LB_GETITEMHEIGHT, 0, 0));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT d{ODT_LISTBOX,
                     static_cast<UINT>(kPrinterFonts),
                     static_cast<UINT>(i),
                     ODA_DRAWENTIRE,
                     state,
                     fonts_,
                     dc,
                     RECT{0, 0, width, height},
                     0};
    SendMessageW(page_, WM_DRAWITEM, kPrinterFonts, reinterpret_cast<LPARAM>(&d));
    SelectObject(dc, old);
    std::vector<uint32_t> px = ui::Pixels(bitmap, w, h);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return px;
  }
  std::u16string SelectedFont() { return ListText(fonts_, SendMessageW(fonts_, LB_GETCURSEL, 0, 0)); }

  HWND page_ = nullptr, faces_ = nullptr, fonts_ = nullptr;
};

// The page opens on the first face: the field shows its substitute, which
// the printer-font list has selected; another face chosen shows its own, and
// another printer font chosen for it shows at once.
TEST_F(FontPagesTest, TheFieldShowsTheSubstituteOfTheChosenFace) {
  HWND field = Control(page_, kSubstituteField);
  EXPECT_EQ(WindowText(field), SubstituteOf(0));
  EXPECT_EQ(SelectedFont(), SubstituteOf(0)) << "the printer font in use is marked as chosen";
  ui::Pick(faces_, 1);
  ui::Pump();
  EXPECT_EQ(WindowText(field), SubstituteOf(1));
  EXPECT_EQ(SelectedFont(), SubstituteOf(1));
  const LRESULT other = SendMessageW(fonts_, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(Wide(u"Letter Gothic")));
  ASSERT_GE(other, 0);
  ui::Pick(fonts_, static_cast<int>(other));
  ui::Pump();
  EXPECT_EQ(SubstituteOf(1), u"Letter Gothic");
  EXPECT_EQ(WindowText(field), u"Letter Gothic");
}

// Each line of the printer-font list drawn as the list draws it: a line whose
// font some face is printed with has a mark before its name, the others none.
TEST_F(FontPagesTest, ThePrinterFontsInUseAreMarked) {
  std::vector<std::u16string> used;
  for (LRESULT i = 0, n = SendMessageW(faces_, LB_GETCOUNT, 0, 0); i < n; ++i)
    used.push_back(SubstituteOf(i));
  const LRESULT lines = SendMessageW(fonts_, LB_GETCOUNT, 0, 0);
  ASSERT_GT(lines, static_cast<LRESULT>(used.size()));
  SendMessageW(fonts_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  const int height = static_cast<int>(SendMessageW(fonts_, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(height, 4);
  int marked = 0;
  for (LRESULT i = 0; i < lines; ++i) {
    const std::u16string name = ListText(fonts_, i);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = DrawnLine(i, 0, 200, &w, &h);
    // The mark's room: a square of the line's height before the name.
    bool dark = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < height && x < w; ++x)
        dark = dark || (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) < 0x404040;
    const bool inUse = std::find(used.begin(), used.end(), name) != used.end();
    EXPECT_EQ(dark, inUse) << std::string(name.begin(), name.end());
    marked += dark ? 1 : 0;
  }
  EXPECT_GT(marked, 0);
}

// A disabled printer-font list (the custom quality's TrueType Fonts dialog
// never enables it) still shows which printer font the chosen face takes: its
// selected line stands on the highlight, as the system's list box shows the
// selection of a disabled list; the other lines on the face colour.
TEST_F(FontPagesTest, ADisabledPrinterFontListShowsTheSubstituteSelected) {
  DialogItem* item = Item(kFontsPage, kPrinterFonts);
  ASSERT_NE(item, nullptr);
  const LRESULT selected = SendMessageW(fonts_, LB_GETCURSEL, 0, 0);
  ASSERT_GE(selected, 0);
  const WORD state = item->state;
  item->state = static_cast<WORD>(item->state | kItemEnableStateMask);
  auto background = [&](UINT itemState) {
    int w = 0, h = 0;
    const std::vector<uint32_t> px = DrawnLine(selected, itemState, 200, &w, &h);
    return px.empty() ? 0u : px[static_cast<size_t>(h / 2) * w + (w - 2)] & 0xFFFFFF;
  };
  auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  EXPECT_EQ(background(ODS_SELECTED), rgb(GetSysColor(COLOR_HIGHLIGHT))) << "the selected line";
  EXPECT_EQ(background(0), rgb(GetSysColor(COLOR_BTNFACE))) << "a line not selected";
  item->state = state;
}

}  // namespace
}  // namespace kelptest
