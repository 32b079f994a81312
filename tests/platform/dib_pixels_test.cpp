// Bitmaps made from DIBs of 16 and 32 bits per pixel show their colours,
// and GetDIBits gives a bitmap's rows back bottom-up or top-down.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"

namespace {

BITMAPINFO Header(LONG w, LONG h, WORD bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

COLORREF Pixel(HBITMAP bitmap, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ before = SelectObject(dc, bitmap);
  const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
  SelectObject(dc, before);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return c;
}

TEST(DibPixelsTest, DeepDibsKeepTheirColoursBothWays) {
  HDC screen = GetDC(nullptr);
  // 32 bits, top-down: white, red / green, blue.
  const std::vector<DWORD> deep = {0x00FFFFFF, 0x00FF0000, 0x0000FF00, 0x000000FF};
  BITMAPINFO info = Header(2, -2, 32);
  HBITMAP b = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, deep.data(), &info, DIB_RGB_COLORS);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Pixel(b, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(b, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(b, 0, 1), RGB(0, 255, 0));
  EXPECT_EQ(Pixel(b, 1, 1), RGB(0, 0, 255));
  // The rows back, bottom-up: the lower row first.
  std::vector<DWORD> rows(4, 0x12345678);
  BITMAPINFO back = Header(2, 2, 32);
  ASSERT_EQ(GetDIBits(screen, b, 0, 2, rows.data(), &back, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows[0] & 0xFFFFFF, 0x0000FF00u);
  EXPECT_EQ(rows[1] & 0xFFFFFF, 0x000000FFu);
  EXPECT_EQ(rows[2] & 0xFFFFFF, 0x00FFFFFFu);
  back.bmiHeader.biHeight = -2;
  ASSERT_EQ(GetDIBits(screen, b, 0, 2, rows.data(), &back, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows[1] & 0xFFFFFF, 0x00FF0000u);
  DeleteObject(b);
  // 16 bits (5 bits a channel): full red and full blue.
  const std::vector<WORD> shallow = {0x7C00, 0x001F};
  info = Header(2, 1, 16);
  b = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, shallow.data(), &info, DIB_RGB_COLORS);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Pixel(b, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(b, 1, 0), RGB(0, 0, 255));
  DeleteObject(b);
  ReleaseDC(nullptr, screen);
}

}  // namespace
