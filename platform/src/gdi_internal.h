// Shared inside the application-side GDI: the object table (pens, brushes,
// fonts, bitmaps, palettes, regions and DCs), the DC state and the pixel
// operations of memory bitmaps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sandbox_ui.h"
#include "platform/src/internal.h"

namespace kelpwin::gdi {

struct Object {
  DWORD type = 0;      // OBJ_*
  bool stock = false;  // never deleted
  virtual ~Object() = default;
};

struct Pen : Object {
  int style = PS_SOLID, width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  UINT style = BS_SOLID;
  COLORREF color = 0;
};

struct Font : Object {
  LOGFONTW lf{};
};

struct Bitmap : Object {
  LONG width = 0, height = 0;
  WORD bits_pixel = 32;
  bool mono = false;
  std::vector<uint32_t> px;  // 0x00RRGGBB, rows from the top
  std::vector<kelp::sandbox::ui::GdiRecord> drawing;
  int selected = 0;  // DCs that hold it
};

struct Palette : Object {
  std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
  RECT r{};
};

struct DcState {
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
  HPALETTE palette = nullptr;
  COLORREF text = RGB(0, 0, 0), back = RGB(255, 255, 255);
  COLORREF dc_brush = RGB(255, 255, 255), dc_pen = RGB(0, 0, 0);
  int bk_mode = OPAQUE, rop2 = R2_COPYPEN, stretch_mode = BLACKONWHITE;
  UINT align = 0;
  POINT pos{}, viewport{};
  bool clipped = false;
  RECT clip{};                 // the clip box when `clipped`
  std::vector<RECT> excluded;  // areas taken out of it
};

struct Dc : Object {
  HWND hwnd = nullptr;  // window DCs: where the drawing is recorded
  bool client = true;   // the client area (else the whole window)
  bool memory = false;
  RECT limit{};  // a window DC's drawable area in its coordinates
  DcState st;
  std::vector<DcState> saved;
  bool in_path = false;
  std::vector<kelp::sandbox::ui::GdiRecord> path;
  // Whether drawing lands in pixels: a memory DC's bitmap or a client DC's
  // window surface.
  bool HoldsPixels() const { return memory || (hwnd && client); }
};

std::shared_ptr<Object> Get(HGDIOBJ h);
template <class T>
std::shared_ptr<T> As(HGDIOBJ h) {
  return std::dynamic_pointer_cast<T>(Get(h));
}
HGDIOBJ Add(std::shared_ptr<Object> obj);
bool Remove(HGDIOBJ h);

HBRUSH MakeStockBrush(COLORREF color);
// A bitmap from a packed or separate DIB: the header, its colour table and
// the bits, each checked against the sizes given. Null (last error set) for
// a damaged or unsupported DIB. `height` 0 takes the header's.
HBITMAP BitmapFromDib(const BITMAPINFOHEADER* header, size_t header_size, const BYTE* bits, size_t bits_size,
                      LONG height = 0, LONG row_from = 0);
// Decodes a DIB into 0x00RRGGBB pixels (rows from the top); false when damaged.
bool DecodeDib(const BYTE* info, size_t info_size, const BYTE* bits, size_t bits_size, LONG* width,
               LONG* height, std::vector<uint32_t>& px, UINT usage = DIB_RGB_COLORS);
// Draws pixels (rows from the top) into a DC's area with a raster operation.
void DrawPixels(HDC dc, int x, int y, int w, int h, const std::vector<uint32_t>& px, LONG pw, LONG ph, int sx,
                int sy, int sw, int sh, DWORD rop, const char* op, HGDIOBJ object);
// The colour a brush paints (its colour, or the DC brush colour).
COLORREF BrushColor(const std::shared_ptr<Dc>& dc, HGDIOBJ brush, bool* hollow);
// Records a call on the DC's sink (window or bitmap) with the DC's state.
void Record(const std::shared_ptr<Dc>& dc, kelp::sandbox::ui::GdiRecord r);

}  // namespace kelpwin::gdi
