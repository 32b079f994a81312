// The machine's display as the pages meet it: visual styles and their tab
// texture (a dialog given the texture erases with it, a child has its
// parent's background drawn behind it), the common controls' version, a
// 256-colour display with its palette, and window client areas whose pixels
// are read back and whose records keep what a transfer put there.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;
using kelptest::DialogTemplateBuilder;

INT_PTR CALLBACK PlainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

class VisualStylesTest : public kelptest::UiTest {
 protected:
  void TearDown() override {
    kelp::sandbox::SetVisualStyles(true);
    kelp::sandbox::SetCommonControlsVersion(6, 10);
    kelp::sandbox::SetDisplayBits(32);
    kelptest::UiTest::TearDown();
  }
  // A page-like dialog (a child of a top-level window) with one static child.
  HWND Page(HWND* child) {
    top_ = CreateWindowExW(0, TEXT("STATIC"), TEXT("top"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300,
                           nullptr, nullptr, nullptr, nullptr);
    DialogTemplateBuilder t(false, WS_CHILD | WS_VISIBLE | DS_CONTROL, 120, 100, u"");
    t.Add(100, 0x82, u"", SS_LEFT | WS_VISIBLE, 20, 40, 40, 20, u"");
    HWND page = CreateDialogIndirectParamW(nullptr, t.Get(), top_, PlainProc, 0);
    *child = GetDlgItem(page, 100);
    return page;
  }
  static COLORREF At(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(window, dc);
    return c;
  }
  HWND top_ = nullptr;
};

TEST_F(VisualStylesTest, ThemeAndCommonControlsFollowTheMachine) {
  HWND child = nullptr;
  HWND page = Page(&child);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(IsThemeActive());
  HTHEME tab = OpenThemeData(page, TEXT("Window; Tab"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(CloseThemeData(tab), S_OK);
  EXPECT_EQ(CloseThemeData(tab), E_HANDLE);
  EXPECT_EQ(OpenThemeData(page, TEXT("Button")), nullptr) << "the theme draws no buttons";
  DLLVERSIONINFO v{};
  v.cbSize = sizeof v;
  HMODULE comctl = LoadLibraryW(TEXT("comctl32.dll"));
  auto get = GetProcAddressAs<DLLGETVERSIONPROC>(comctl, "DllGetVersion");
  ASSERT_NE(get, nullptr);
  ASSERT_EQ(get(&v), S_OK);
  EXPECT_EQ(v.dwMajorVersion * 100 + v.dwMinorVersion, 610u);
  kelp::sandbox::SetCommonControlsVersion(5, 82);
  ASSERT_EQ(get(&v), S_OK);
  EXPECT_EQ(v.dwMajorVersion * 100 + v.dwMinorVersion, 582u);
  FreeLibrary(comctl);
  kelp::sandbox::SetVisualStyles(false);
  EXPECT_FALSE(IsThemeActive());
  EXPECT_EQ(OpenThemeData(page, TEXT("Tab")), nullptr);
}

// A dialog with the tab texture erases with it (lighter at the top than at
// the bottom); without it, or without visual styles, with the face colour. A
// child's parent background is the parent's, at the child's place.
TEST_F(VisualStylesTest, DialogTextureAndTheParentsBackground) {
  HWND child = nullptr;
  HWND page = Page(&child);
  ASSERT_NE(page, nullptr);
  RECT client{};
  GetClientRect(page, &client);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  auto erase = [&] { RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); };
  erase();
  EXPECT_EQ(At(page, 1, 1), face);
  EXPECT_EQ(EnableThemeDialogTexture(page, ETDT_ENABLETAB), S_OK);
  EXPECT_TRUE(IsThemeDialogTextureEnabled(page));
  erase();
  const COLORREF top = At(page, 1, 1), bottom = At(page, 1, client.bottom - 2);
  EXPECT_NE(top, face);
  EXPECT_NE(top, bottom);
  EXPECT_GT(GetBValue(top), GetBValue(bottom));
  bool marked = false;
  for (const ui::GdiRecord& r : ui::Drawing(page)) marked = marked || r.op == "DrawThemeBackground";
  EXPECT_TRUE(marked) << "the erase went through the theme";

  // The parent's background behind the child, into a bitmap of the child's
  // size whose origin is the child's.
  RECT area{};
  GetClientRect(child, &area);
  POINT at{0, 0};
  MapWindowPoints(child, page, &at, 1);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ before = SelectObject(memory, bitmap);
  ASSERT_EQ(DrawThemeParentBackground(child, memory, &area), S_OK);
  int wrong = 0;
  for (LONG y = 0; y < area.bottom; ++y)
    for (LONG x = 0; x < area.right; ++x)
      wrong += (GetPixel(memory, x, y) & 0xFFFFFF) == At(page, at.x + x, at.y + y) ? 0 : 1;
  EXPECT_EQ(wrong, 0);
  SelectObject(memory, before);
  DeleteObject(bitmap);
  DeleteDC(memory);

  kelp::sandbox::SetVisualStyles(false);
  erase();
  EXPECT_EQ(At(page, 1, 1), face);
  kelp::sandbox::SetVisualStyles(true);
  EnableThemeDialogTexture(page, ETDT_DISABLE);
  erase();
  EXPECT_EQ(At(page, 1, 1), face);
}

TEST_F(VisualStylesTest, AColourDisplayOfAPalette) {
  HDC screen = GetDC(nullptr);
  constexpr COLORREF kProbe = RGB(0x33, 0x33, 0xFF);
  EXPECT_EQ(GetNearestColor(screen, kProbe), kProbe);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  kelp::sandbox::SetDisplayBits(8);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetNearestColor(screen, kProbe), RGB(0, 0, 255)) << "the nearest static colour";
  struct {
    WORD version, count;
    PALETTEENTRY entries[2];
  } record{0x300, 2, {{0x33, 0x33, 0xFF, 0}, {1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
  ASSERT_NE(palette, nullptr);
  HPALETTE before = SelectPalette(screen, palette, FALSE);
  EXPECT_EQ(RealizePalette(screen), 2u);
  EXPECT_EQ(GetNearestColor(screen, kProbe), kProbe);
  const PALETTEENTRY other{9, 9, 9, 0};
  EXPECT_EQ(SetPaletteEntries(palette, 1, 1, &other), 1u);
  EXPECT_EQ(GetNearestColor(screen, RGB(10, 10, 10)), RGB(9, 9, 9));
  SelectPalette(screen, before, FALSE);
  DeleteObject(palette);
  ReleaseDC(nullptr, screen);
}

// What is drawn into a window is there to read back; a transfer into a
// window is recorded with the pixels as they landed (a mirrored one too).
TEST_F(VisualStylesTest, WindowPixelsAndTheirRecords) {
  HWND w = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC dc = GetDC(w);
  RECT left{0, 0, 20, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &left, red);
  DeleteObject(red);
  EXPECT_EQ(GetPixel(dc, 5, 5) & 0xFFFFFF, RGB(255, 0, 0));
  // A 2 x 1 source, blue then green, stretched mirrored over 4 x 2.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP source = CreateCompatibleBitmap(dc, 2, 1);
  HGDIOBJ before = SelectObject(memory, source);
  SetPixel(memory, 0, 0, RGB(0, 0, 255));
  SetPixel(memory, 1, 0, RGB(0, 255, 0));
  StretchBlt(dc, 30, 0, -4, 2, memory, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(GetPixel(dc, 29, 0) & 0xFFFFFF, RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 26, 1) & 0xFFFFFF, RGB(0, 255, 0));
  // The window back into a bitmap: what it shows.
  BitBlt(memory, 0, 0, 2, 1, dc, 4, 4, SRCCOPY);
  EXPECT_EQ(GetPixel(memory, 0, 0) & 0xFFFFFF, RGB(255, 0, 0));
  const std::vector<ui::GdiRecord> drawn = ui::Drawing(w);
  const auto blit =
      std::find_if(drawn.begin(), drawn.end(), [](const ui::GdiRecord& r) { return !r.pixels.empty(); });
  ASSERT_NE(blit, drawn.end());
  EXPECT_EQ(blit->rect.left, 26);
  EXPECT_EQ(blit->rect.right, 30);
  ASSERT_EQ(blit->pixels.size(), 8u);
  EXPECT_EQ(blit->pixels[0], 0x00FF00u) << "green lands on the left";
  EXPECT_EQ(blit->pixels[3], 0x0000FFu);
  int pw = 0, ph = 0;
  const std::vector<uint32_t> own = ui::WindowPixels(w, &pw, &ph);
  ASSERT_EQ(pw, 40);
  EXPECT_EQ(own[static_cast<size_t>(5 * pw + 5)], 0xFF0000u);
  SelectObject(memory, before);
  DeleteObject(source);
  DeleteDC(memory);
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

}  // namespace
