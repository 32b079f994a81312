// Application-side GDI: drawing into memory bitmaps with raster operations,
// bitmaps read from files with every field checked, and text measured the
// same way on every machine.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;

class GdiTest : public kelptest::UiTest {
 protected:
  // Reads one pixel through the bitmap's whole pixel list, stored row after row: (3, 2) in an
  // 8-pixel-wide bitmap is element 2 * 8 + 3 = 19. The value is 0xRRGGBB, the reverse byte order
  // of a COLORREF, so RGB(255, 0, 0) reads as 0xFF0000. The at() bound covers the list as a whole,
  // so x must stay below the width or the next row is read.
  static uint32_t At(HBITMAP b, int x, int y) {
    int w = 0, h = 0;
    auto px = ui::Pixels(b, &w, &h);
    return px.at(static_cast<size_t>(y) * w + x);
  }
  // A .bmp file: 14-byte file header, 40-byte info header, table, rows.
  static std::string Bmp(LONG w, LONG h, WORD bpp, const std::vector<uint32_t>& table,
                         const std::string& rows, DWORD compression = BI_RGB) {
    // The header is copied over 40 ready bytes and the table appended, so info.size() below counts
    // both.
    std::string info(40, '\0');
    // The table's length goes into the header as the count of colours used, which lets a case
    // claim more entries than its depth allows. A positive height means the rows are stored bottom
    // up.
    BITMAPINFOHEADER bih{40, w, h, 1, bpp, compression, 0, 0, 0, static_cast<DWORD>(table.size()), 0};
    std::memcpy(info.data(), &bih, 40);
    // An entry is stored low byte first: 0x00FF0000 becomes 00 00 FF 00, that is blue, green, red,
    // reserved, and so means red.
    for (uint32_t c : table) info.append(reinterpret_cast<const char*>(&c), 4);
    std::string file(14, '\0');
    // The last field is the offset of the pixel rows. With two table entries it is 14 + 40 + 8 =
    // 62, and one 4-byte row makes the file 66 bytes long.
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(14 + info.size() + rows.size()), 0, 0,
                        static_cast<DWORD>(14 + info.size())};
    std::memcpy(file.data(), &fh, 14);
    return file + info + rows;
  }
};

TEST_F(GdiTest, AMemoryBitmapTakesFillsLinesAndMaskedBlits) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
  // The bitmap the DC came with is kept, because target can be deleted only after another bitmap
  // takes its place.
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 8, 8};
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &all, white);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom coordinates, so the border falls on row and column
  // 7, the last ones of the bitmap.
  Rectangle(dc, 0, 0, 8, 8);
  EXPECT_EQ(At(target, 0, 0), 0x000000u) << "the pen draws the border";
  EXPECT_EQ(At(target, 7, 7), 0x000000u);
  EXPECT_EQ(At(target, 4, 4), 0xFFFFFFu) << "the null brush leaves the inside";
  SetPixel(dc, 3, 3, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(dc, 9, 9), CLR_INVALID);

  // Transparency by mask: AND with the mask (black where the picture shows),
  // then OR the picture (black where the background stays).
  HDC src = CreateCompatibleDC(screen);
  // One bit per pixel makes this a monochrome bitmap. With no initial bits given, its contents are
  // undefined until both pixels are set below.
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
  HBITMAP pic = CreateBitmap(2, 1, 1, 32, nullptr);
  // One source DC serves both bitmaps in turn; selecting one releases the other.
  SelectObject(src, pic);
  SetPixel(src, 0, 0, RGB(255, 0, 0));
  SetPixel(src, 1, 0, RGB(0, 0, 0));
  SelectObject(src, mask);
  SetPixel(src, 0, 0, RGB(0, 0, 0));
  SetPixel(src, 1, 0, RGB(255, 255, 255));
  FillRect(dc, &all, white);
  // A monochrome source is turned into colours on its way to a colour DC, so these two colours
  // must be black and white for the mask to act as 000000 and FFFFFF. Pixel (2, 2) goes FFFFFF &
  // 000000 | FF0000 = FF0000, and pixel (3, 2) goes FFFFFF & FFFFFF | 000000 = FFFFFF.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, 2, 2, 2, 1, src, 0, 0, SRCAND);
  SelectObject(src, pic);
  BitBlt(dc, 2, 2, 2, 1, src, 0, 0, SRCPAINT);
  EXPECT_EQ(At(target, 2, 2), 0xFF0000u);
  EXPECT_EQ(At(target, 3, 2), 0xFFFFFFu) << "the background shows through";
  // A monochrome source paints the text colour for black, the background colour for white.
  SelectObject(src, mask);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkColor(dc, RGB(0, 255, 0));
  BitBlt(dc, 0, 6, 2, 1, src, 0, 0, SRCCOPY);
  EXPECT_EQ(At(target, 0, 6), 0x0000FFu);
  EXPECT_EQ(At(target, 1, 6), 0x00FF00u);
  // Doubling both sides gives source pixel 0 to columns 0 and 1, and source pixel 1 to columns 2
  // and 3. Both target rows come from the single source row.
  StretchBlt(dc, 0, 0, 4, 2, src, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(At(target, 1, 1), 0x0000FFu) << "stretched by nearest pixel";
  EXPECT_EQ(At(target, 3, 1), 0x00FF00u);

  SelectObject(src, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(target)) << "a bitmap selected into a DC is not deleted";
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(target));
  // The mask is still selected into src, so the DC has to go before the bitmap can be deleted.
  DeleteDC(src);
  DeleteDC(dc);
  DeleteObject(mask);
  DeleteObject(pic);
  ReleaseDC(nullptr, screen);
}

// A picture shrunk by a pixel or a few keeps its first and last rows and
// columns (the frame of a 13-pixel check box drawn into a 12-pixel row stays
// a whole box); the rows and columns dropped lie between.
TEST_F(GdiTest, AShrunkPictureKeepsItsEdges) {
  HDC screen = GetDC(nullptr);
  HDC src = CreateCompatibleDC(screen), dc = CreateCompatibleDC(screen);
  HBITMAP box = CreateCompatibleBitmap(screen, 13, 13), target = CreateCompatibleBitmap(screen, 13, 13);
  HGDIOBJ oldSrc = SelectObject(src, box), oldDc = SelectObject(dc, target);
  RECT all{0, 0, 13, 13};
  FillRect(src, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(src, GetStockObject(NULL_BRUSH));
  Rectangle(src, 0, 0, 13, 13);
  // One, three and six of the 13 rows and columns are dropped. Plain scaling would fail here: at
  // side 12 the last row would come from 11 * 13 / 12 = 11, and the frame's row 12 would be lost.
  for (const int side : {12, 10, 7}) {
    SCOPED_TRACE(side);
    // Wiped in each round, or the black top row and left column of the larger box before would
    // satisfy the checks without a new blit.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // This mode drops the surplus rows and columns; the default mode would merge them with their
    // neighbours by AND.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, side, side, src, 0, 0, 13, 13, SRCCOPY);
    for (int i = 0; i < side; ++i) {
      EXPECT_EQ(At(target, i, 0), 0x000000u) << "top, column " << i;
      EXPECT_EQ(At(target, i, side - 1), 0x000000u) << "bottom, column " << i;
      EXPECT_EQ(At(target, 0, i), 0x000000u) << "left, row " << i;
      EXPECT_EQ(At(target, side - 1, i), 0x000000u) << "right, row " << i;
    }
    EXPECT_EQ(At(target, side / 2, side / 2), 0xFFFFFFu) << "the inside";
  }
  SelectObject(src, oldSrc);
  SelectObject(dc, oldDc);
  DeleteObject(box);
  DeleteObject(target);
  DeleteDC(src);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, BitmapFilesAreCheckedBeforeUse) {
  // The two pixels fill one byte, the left one in its high half; the other three bytes pad the row
  // to the 4-byte boundary the format asks for.
  std::string row4 = {'\x10', '\0', '\0', '\0'};  // two 4-bit pixels: index 1, index 0
  PutFile(u"C:\\pics\\good.bmp", Bmp(2, 1, 4, {0x000000, 0x00FF0000}, row4));
  HBITMAP good =
      static_cast<HBITMAP>(LoadImageW(nullptr, u"C:\\pics\\good.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(At(good, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(good, 1, 0), 0x000000u);
  BITMAP bm{};
  EXPECT_EQ(GetObjectW(good, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 2);
  DeleteObject(good);

  struct Case {
    const char* what;
    std::string file;
  };
  std::string rows24(6 * 2, '\x7f');
  // Each file breaks one rule. A 4 x 2 picture at 24 bits needs 2 * 12 = 24 bytes of rows and gets
  // 10. A table of 300 entries exceeds the 256 that 8 bits can index. The giant needs 2^17 bytes a
  // row times 2^20 rows = 2^37, which is 0 in 32-bit arithmetic and would slip past a size check
  // done that way. The last file ends 6 bytes into its info header.
  for (const Case& c :
       {Case{"rows cut short", Bmp(4, 2, 24, {}, rows24.substr(0, 10))},
        Case{"an unknown depth", Bmp(2, 1, 3, {}, row4)},
        Case{"a colour table past the end", Bmp(2, 1, 8, std::vector<uint32_t>(300, 0), row4)},
        Case{"run-length coded", Bmp(2, 1, 8, {0, 0}, row4, BI_RLE8)},
        Case{"no width", Bmp(0, 1, 24, {}, row4)},
        Case{"a giant size", Bmp(1 << 20, 1 << 20, 1, {0, 0}, row4)},
        Case{"a file header pointing past the file", Bmp(2, 1, 24, {}, row4).substr(0, 20)}}) {
    SCOPED_TRACE(c.what);
    PutFile(u"C:\\pics\\bad.bmp", c.file);
    // Cleared first, so that the code checked below must come from this load.
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\pics\\bad.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

TEST_F(GdiTest, TextIsMeasuredTheSameWayEverywhere) {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 12);
  SIZE s{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Tray 1", 6, &s));
  EXPECT_EQ(s.cy, 12);
  EXPECT_EQ(s.cx, 32);
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"\u7528\u7d19", 2, &s));
  EXPECT_EQ(s.cx, 22) << "a full-width character is one em wide";
  LOGFONTW lf{};
  // A negative height asks for the em size rather than the cell height: 22 is twice the 11 pixels
  // a full-width character took above.
  lf.lfHeight = -22;
  lf.lfWeight = FW_BOLD;
  HFONT big = CreateFontIndirectW(&lf);
  SelectObject(dc, big);
  ABC abc{};
  ASSERT_TRUE(GetCharABCWidthsW(dc, u'W', u'W', &abc));
  EXPECT_EQ(abc.abcB, 23u);
  // The font is swapped out before it is deleted, since a DC should not be left holding a deleted
  // object.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(big);
  ReleaseDC(nullptr, dc);
}

}  // namespace
