// GDI objects: the handle table with the stock objects, pens, brushes, fonts
// with their metrics, bitmaps from DIBs and resources, palettes and regions.
// Fonts have no outlines here: the Latin faces share one width table scaled
// to the font's size, the Japanese faces take half an em for a Latin letter and
// the whole em for a full-width character, so text extents are the same on
// every machine.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::gdi {
namespace {

// Guards g_objects and g_next, not the contents of an object: Get hands out a shared_ptr and lets
// go of the lock, so later reads and writes of the object's fields run without it.
std::recursive_mutex g_lock;
std::map<uintptr_t, std::shared_ptr<Object>> g_objects;
// The next handle value. Add only ever moves it up by 4, so a handle that was deleted is not given
// to a later object and a stale one simply misses in the table.
uintptr_t g_next = 0x00A00010;
// Filled once by MakeStockObjects and indexed by the stock constants; index 9 has no constant in
// GDI and stays null.
HGDIOBJ g_stock[20] = {};

// Builds an object outside the table. The caller fills in its fields and then passes it to Add or
// AddStock, so other threads cannot find it half made.
template <class T>
std::shared_ptr<T> Make(DWORD type) {
  auto o = std::make_shared<T>();
  o->type = type;
  return o;
}

// The flag is set before the object enters the table, since DeleteObject looks at it to decide
// whether the entry may go.
HGDIOBJ AddStock(std::shared_ptr<Object> o) {
  o->stock = true;
  return Add(std::move(o));
}

// Runs its body once, on the first Get or GetStockObject. The body may call Add but not Get or
// GetStockObject, because those come back here and would wait on the same once_flag forever.
void MakeStockObjects() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto brush = [](UINT style, COLORREF c) {
      auto b = Make<Brush>(OBJ_BRUSH);
      b->style = style;
      b->color = c;
      return AddStock(b);
    };
    auto pen = [](int style, COLORREF c) {
      auto p = Make<Pen>(OBJ_PEN);
      p->style = style;
      p->color = c;
      return AddStock(p);
    };
    auto font = [](const char16_t* face, LONG height, LONG weight, BYTE pitch) {
      auto f = Make<Font>(OBJ_FONT);
      f->lf.lfHeight = height;
      f->lf.lfWeight = weight;
      f->lf.lfCharSet = DEFAULT_CHARSET;
      f->lf.lfPitchAndFamily = pitch;
      std::u16string n = face;
      // Copies the characters without a terminator or a bound, so a face name given here has to be
      // shorter than LF_FACESIZE.
      std::copy(n.begin(), n.end(), f->lf.lfFaceName);
      return AddStock(f);
    };
    g_stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_BRUSH] = brush(BS_NULL, 0);
    g_stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    g_stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_PEN] = pen(PS_NULL, 0);
    g_stock[OEM_FIXED_FONT] = font(u"Terminal", 12, FW_NORMAL, FIXED_PITCH);
    g_stock[ANSI_FIXED_FONT] = font(u"Courier", 13, FW_NORMAL, FIXED_PITCH);
    g_stock[ANSI_VAR_FONT] = font(u"MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH);
    g_stock[SYSTEM_FONT] = font(u"System", 16, FW_BOLD, VARIABLE_PITCH);
    g_stock[DEVICE_DEFAULT_FONT] = font(u"System", 16, FW_BOLD, VARIABLE_PITCH);
    g_stock[SYSTEM_FIXED_FONT] = font(u"Fixedsys", 15, FW_NORMAL, FIXED_PITCH);
    // The negative height asks for an em of 11, while the positive heights above are cell heights,
    // which FontOf turns into a smaller em.
    g_stock[DEFAULT_GUI_FONT] = font(u"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH);
    auto pal = Make<Palette>(OBJ_PAL);
    static const BYTE kBase[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                      {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                      {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : kBase) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    g_stock[DEFAULT_PALETTE] = AddStock(pal);
    g_stock[DC_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    g_stock[DC_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  });
}

// Packs a pixel as 0x00RRGGBB, the order of every px array here. A COLORREF has red in the low
// byte instead: Rgb(255, 0, 0) is 0xFF0000 but RGB(255, 0, 0) is 0x0000FF, so the two must not be
// mixed.
uint32_t Rgb(BYTE r, BYTE g, BYTE b) { return (static_cast<uint32_t>(r) << 16) | (g << 8) | b; }

// Width in thousandths of the em of the printable ASCII characters 32-126,
// the proportions of a common sans-serif face.
const short kWidths[95] = {278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
                           556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
                           1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
                           667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
                           333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
                           556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};

// Widths of the Latin-1 characters 0xA0-0xFF in the same face.
const short kLatin1Widths[96] = {
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333, 400, 584, 333,  333,
    333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611, 667, 667, 667, 667, 667, 667, 1000, 722,
    667, 667, 667, 667, 278, 278, 278, 278, 722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722,  722,
    722, 667, 667, 611, 556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278,  278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500};

// True for characters a whole em wide, such as Hangul, kana, ideographs and full-width forms. The
// range from 0xFF00 stops at 0xFF60, because the half-width katakana start at 0xFF61 and must keep
// a narrow width.
bool WideChar(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

}  // namespace

std::shared_ptr<Object> Get(HGDIOBJ h) {
  // Has to come before the lock. With the lock held, this thread could wait for another one to
  // finish the stock objects while that one waits in Add for the lock.
  MakeStockObjects();
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_objects.find(reinterpret_cast<uintptr_t>(h));
  // The returned shared_ptr keeps the object alive even if another thread deletes the handle
  // meanwhile. Null and unknown handles give nullptr, without setting an error.
  return it == g_objects.end() ? nullptr : it->second;
}

// Takes over the object and returns its new handle, 0x00A00010 for the first and 0x00A00014 for
// the second. It does not call MakeStockObjects, which is what lets the stock objects be added
// through it.
HGDIOBJ Add(std::shared_ptr<Object> obj) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  uintptr_t h = g_next;
  g_next += 4;
  g_objects[h] = std::move(obj);
  return reinterpret_cast<HGDIOBJ>(h);
}

// Drops the table's reference only. Stock objects and selected bitmaps are not checked here;
// DeleteObject does that first.
bool Remove(HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_objects.erase(reinterpret_cast<uintptr_t>(h)) != 0;
}

// Each call adds a new entry that DeleteObject will report as deleted but leave in place, so a
// caller should make the brush once and keep it.
HBRUSH MakeStockBrush(COLORREF color) {
  auto b = Make<Brush>(OBJ_BRUSH);
  b->color = color;
  return static_cast<HBRUSH>(AddStock(b));
}

// Checks a DIB header, finds the masks, colour table and rows, and converts every depth to
// top-down 0x00RRGGBB pixels. On failure the last error is ERROR_INVALID_DATA and width, height
// and px are left as they were, since they are written only after the last check.
bool DecodeDib(const BYTE* info, size_t info_size, const BYTE* bits, size_t bits_size, LONG* width,
               LONG* height, std::vector<uint32_t>& px, UINT usage) {
  auto fail = [] {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  };
  if (!info || info_size < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) return fail();
  BITMAPINFOHEADER bih;
  // Copied out because the bytes, from a resource for example, need not be aligned for the
  // structure.
  std::memcpy(&bih, info, sizeof bih);
  if (bih.biSize != 40 && bih.biSize != 108 && bih.biSize != 124) return fail();
  if (bih.biSize > info_size) return fail();
  const int bpp = bih.biBitCount;
  // A width of zero or less must stop here, before the cast to unsigned makes it huge. A negative
  // height is valid and means rows stored from the top down.
  if (bih.biWidth <= 0 || bih.biHeight == 0 || bih.biHeight == INT32_MIN) return fail();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return fail();
  if (bih.biCompression != BI_RGB && !(bih.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    return fail();
  const uint64_t w = static_cast<uint64_t>(bih.biWidth);
  const uint64_t h =
      static_cast<uint64_t>(bih.biHeight < 0 ? -static_cast<int64_t>(bih.biHeight) : bih.biHeight);
  // The sides are limited first, so the product cannot overflow. The area may reach 2^26 pixels:
  // 8192 x 8192 just passes, and its px takes 256 MB.
  if (w > 32768 || h > 32768 || w * h > (uint64_t{1} << 26)) return fail();
  size_t off = bih.biSize;
  // The layout of a 16-bit pixel without masks of its own: five bits each of red, green and blue,
  // the top bit unused.
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (bih.biCompression == BI_BITFIELDS) {
    // After a 40-byte header the three masks follow as 12 extra bytes, which push the colour table
    // and rows back. The longer headers hold them inside, at offset 40, so off stays put.
    if (bih.biSize == 40) {
      if (info_size < off + 12) return fail();
      std::memcpy(masks, info + off, 12);
      off += 12;
    } else {
      std::memcpy(masks, info + 40, 12);
    }
    // shift_of would never end on a zero mask, as it shifts until the lowest bit is set.
    for (uint32_t m : masks)
      if (m == 0) return fail();
  }
  std::vector<uint32_t> table;
  if (bpp <= 8) {
    // Zero means a full table. With 4 bits per pixel that is 16 colours; a biClrUsed of 3 means
    // only 12 bytes of table are present, and one of 17 is refused.
    uint64_t n = bih.biClrUsed ? bih.biClrUsed : (uint64_t{1} << bpp);
    if (n > (uint64_t{1} << bpp)) return fail();
    // Dividing the bytes that are left avoids a product that could overflow, and the first test
    // keeps the subtraction from wrapping.
    if (info_size < off || (info_size - off) / 4 < n) return fail();
    // Sized for every index a pixel can hold, not just the n colours read, so a pixel with index 9
    // in a table of 3 gives black and not a read past the end.
    table.resize(static_cast<size_t>(uint64_t{1} << bpp), 0);
    for (uint64_t i = 0; i < n; ++i) {
      const BYTE* q = info + off + i * 4;
      // Table entries lie in memory as blue, green, red and an unused byte.
      table[static_cast<size_t>(i)] = Rgb(q[2], q[1], q[0]);
    }
    off += static_cast<size_t>(n) * 4;
  }
  // DIB rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes.
  const uint64_t stride = ((w * static_cast<uint64_t>(bpp) + 31) / 32) * 4;
  // Without separate bits the DIB is packed, and its rows start right after the header, masks and
  // table. LoadBitmapW relies on this.
  if (!bits) {
    if (info_size < off) return fail();
    bits = info + off;
    bits_size = info_size - off;
  }
  // The row loop reads without further checks, so this test must cover all rows, the padding of
  // the last one included.
  if (stride * h > bits_size) return fail();
  auto shift_of = [](uint32_t m) {
    int s = 0;
    while (!(m & 1)) m >>= 1, ++s;
    return s;
  };
  // A channel's bits, moved down to its lowest bit and spread over 0-255.
  auto scale = [](uint32_t v, uint32_t m, int s) {
    // The channel's largest value, 31 for five bits. Adding half of it rounds the division: 16
    // becomes (4080 + 15) / 31 = 132, and 31 becomes exactly 255. The product is 64-bit since a
    // mask may be up to 32 bits wide.
    uint32_t max = m >> s;
    return static_cast<BYTE>(max ? (static_cast<uint64_t>(v >> s) * 255 + max / 2) / max : 0);
  };
  int sh[3] = {shift_of(masks[0]), shift_of(masks[1]), shift_of(masks[2])};
  px.assign(static_cast<size_t>(w * h), 0);
  const bool bottom_up = bih.biHeight > 0;
  for (uint64_t row = 0; row < h; ++row) {
    const BYTE* src = bits + stride * row;
    // A positive height stores the bottom row first, so with three rows the first in memory goes
    // to y = 2.
    uint64_t y = bottom_up ? h - 1 - row : row;
    uint32_t* dst = px.data() + y * w;
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t v = 0;
      switch (bpp) {
        case 1:
          // The leftmost pixel is the highest bit of its byte.
          v = table[(src[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          // The left pixel of a pair is in the high four bits: x = 0 shifts by 4, x = 1 by 0.
          v = table[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15];
          break;
        case 8:
          v = table[src[x]];
          break;
        case 16: {
          uint32_t p = src[x * 2] | (src[x * 2 + 1] << 8);
          v = Rgb(scale(p & masks[0], masks[0], sh[0]), scale(p & masks[1], masks[1], sh[1]),
                  scale(p & masks[2], masks[2], sh[2]));
          break;
        }
        case 24:
          v = Rgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
          break;
        case 32: {
          uint32_t p;
          // The rows carry no promise of 4-byte alignment, hence the copy. Bits outside the three
          // masks, such as an alpha byte, are dropped.
          std::memcpy(&p, src + x * 4, 4);
          v = Rgb(scale(p & masks[0], masks[0], sh[0]), scale(p & masks[1], masks[1], sh[1]),
                  scale(p & masks[2], masks[2], sh[2]));
          break;
        }
      }
      dst[x] = v;
    }
  }
  *width = static_cast<LONG>(w);
  *height = static_cast<LONG>(h);
  return true;
}

// Fills in only the size and the pixels. The bitmap's bits_pixel and mono keep the defaults of
// Bitmap whatever depth the DIB had, and the last two arguments are ignored.
HBITMAP BitmapFromDib(const BITMAPINFOHEADER* header, size_t header_size, const BYTE* bits, size_t bits_size,
                      LONG, LONG) {
  auto b = Make<Bitmap>(OBJ_BITMAP);
  if (!DecodeDib(reinterpret_cast<const BYTE*>(header), header_size, bits, bits_size, &b->width, &b->height,
                 b->px))
    return nullptr;
  return static_cast<HBITMAP>(Add(b));
}

}  // namespace kelpwin::gdi

namespace kelpwin::user {

// A Japanese face: one asked for by the Japanese character set or by the
// name of the Japanese dialog face. Its Latin letters are half an em wide.
bool JapaneseFace(const LOGFONTW& lf) {
  return lf.lfCharSet == SHIFTJIS_CHARSET || lstrcmpiW(lf.lfFaceName, u"MS UI Gothic") == 0;
}

namespace {

// The cell height of a face for an em: the Latin faces' ascent and descent
// (0.905 and 0.212 of the em, each rounded), the Japanese faces' em with a
// twelfth of it.
LONG CellHeight(bool japanese, LONG em) {
  // An em of 12 gives 12 + 1 = 13, one of 24 gives 24 + 2 = 26, and a tiny em still gets one extra
  // pixel.
  if (japanese) return em + std::max<LONG>(1, (em + 6) / 12);
  // The two parts are rounded apart, so that the ascent matches the one MetricsOf works out: an em
  // of 12 gives 11 + 3 = 14.
  return (em * 905 + 500) / 1000 + (em * 212 + 500) / 1000;
}

}  // namespace

// Resolves a font handle to its LOGFONTW and its em in pixels, the base of all the measuring
// below. It has no failure result: a handle that is not a font is measured as the default GUI
// font.
FontInfo FontOf(HFONT font) {
  FontInfo f;
  auto obj = gdi::As<gdi::Font>(font);
  if (!obj) obj = gdi::As<gdi::Font>(GetStockObject(DEFAULT_GUI_FONT));
  f.lf = obj->lf;
  f.japanese = JapaneseFace(f.lf);
  LONG h = f.lf.lfHeight;
  // A negative lfHeight is the em itself with its sign turned, and zero picks a default em of 12.
  if (h < 0) {
    f.em = -h;
  } else if (h == 0) {
    f.em = 12;
  } else {
    // A cell height: the em of the cell.
    f.em = std::max<LONG>(1, f.japanese ? (h * 12 + 6) / 13 : (h * 100 + 57) / 115);
  }
  return f;
}

// Derives the metrics from the em so that ascent plus descent is always the height. A Latin em of
// 12 gives height 14, ascent 11, descent 3 and internal leading 2; a Japanese one gives 13, 11, 2
// and 1.
TEXTMETRICW MetricsOf(const FontInfo& f) {
  TEXTMETRICW tm{};
  tm.tmHeight = std::max<LONG>(CellHeight(f.japanese, f.em), 2);
  tm.tmAscent = f.japanese ? (f.em * 88 + 50) / 100 : (f.em * 905 + 500) / 1000;
  // Leaves at least one pixel of descent. The minimum height of 2 above keeps the ascent from
  // falling to zero here when the em is 1.
  if (tm.tmAscent >= tm.tmHeight) tm.tmAscent = tm.tmHeight - 1;
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading = tm.tmHeight - f.em;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = CharWidth(f, u'x');
  tm.tmMaxCharWidth = CharWidth(f, u'W');
  tm.tmWeight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = f.lf.lfItalic;
  tm.tmUnderlined = f.lf.lfUnderline;
  tm.tmStruckOut = f.lf.lfStrikeOut;
  tm.tmPitchAndFamily = 0x06;  // variable pitch, TrueType
  // DEFAULT_CHARSET is a request and not a real character set, so the answer names ANSI_CHARSET
  // instead.
  tm.tmCharSet = f.lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : f.lf.lfCharSet;
  return tm;
}

// Picks a width in thousandths of the em, then applies weight, size and lfWidth. The order of the
// tests matters: control characters leave first, so the table index c - 32 cannot be negative, and
// full-width characters are a whole em in Latin faces too. What no test catches keeps 556.
int CharWidth(const FontInfo& f, char16_t c) {
  int thousandths = 556;
  if (c == u'\t' || c < 32)
    thousandths = 0;
  else if (gdi::WideChar(c))
    thousandths = 1000;
  else if (f.japanese)
    // The symbols of the Japanese character set in Latin-1 are full-width.
    thousandths = std::u16string_view(u"\u00A7\u00A8\u00B0\u00B1\u00B4\u00B6\u00D7\u00F7").find(c) !=
                          std::u16string_view::npos
                      ? 1000
                      : 500;
  else if (c <= 126)
    thousandths = gdi::kWidths[c - 32];
  else if (c >= 0xA0 && c <= 0xFF)
    thousandths = gdi::kLatin1Widths[c - 0xA0];
  // Semibold and heavier faces are a tenth wider: 556 becomes 611.
  if (f.lf.lfWeight >= FW_SEMIBOLD) thousandths = thousandths * 11 / 10;
  // Rounds to whole pixels for each character: 'n' at an em of 12 is (6672 + 500) / 1000 = 7.
  int w = static_cast<int>((static_cast<long>(f.em) * thousandths + 500) / 1000);
  if (f.lf.lfWidth > 0) {
    // Half an em counts as the normal average width, and lfWidth stretches against it. At an em of
    // 12 the average is 6, so a 7-pixel letter with lfWidth 9 becomes 7 * 9 / 6 = 10.
    int avg = static_cast<int>((static_cast<long>(f.em) * 500 + 500) / 1000);
    if (avg > 0) w = w * f.lf.lfWidth / avg;
  }
  // A visible character stays at least one pixel wide however small the font, while control
  // characters stay at zero.
  return thousandths ? std::max(w, 1) : 0;
}

// Adds up the rounded widths with no kerning, so the extent of a string is the sum of its parts.
// Empty text has width 0 but still the full line height.
SIZE TextExtent(const FontInfo& f, std::u16string_view text) {
  SIZE s{0, MetricsOf(f).tmHeight};
  for (char16_t c : text) s.cx += CharWidth(f, c);
  return s;
}

HFONT DefaultGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The horizontal unit is the average width of the 52 letters, halved last so that it rounds: a
// total of 338 gives 338 / 26 = 13 and then (13 + 1) / 2 = 7. The vertical unit is the cell
// height.
void DialogBaseUnits(HFONT font, int* x, int* y) {
  FontInfo f = FontOf(font);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE s = TextExtent(f, kAlphabet);
  *x = (s.cx / 26 + 1) / 2;
  *y = MetricsOf(f).tmHeight;
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::gdi;

HGDIOBJ WINAPI GetStockObject(int i) {
  MakeStockObjects();
  // An index outside the table gives null and leaves the last error alone.
  if (i < 0 || i >= 20) return nullptr;
  return g_stock[i];
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  auto o = Get(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->type;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto b = Make<Brush>(OBJ_BRUSH);
  // Only the three colour bytes are kept; the high byte of a COLORREF can carry flags.
  b->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(Add(b));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = Make<Brush>(OBJ_BRUSH);
  // There are just two kinds of brush here: any style other than BS_NULL, a hatch for instance,
  // becomes solid in lbColor.
  b->style = lb->lbStyle == BS_NULL ? BS_NULL : BS_SOLID;
  b->color = lb->lbColor & 0x00FFFFFF;
  return static_cast<HBRUSH>(Add(b));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  auto p = Make<Pen>(OBJ_PEN);
  p->style = style;
  // A width of zero means a one-pixel pen in GDI, and negative widths are treated the same way.
  p->width = width < 1 ? 1 : width;
  p->color = color & 0x00FFFFFF;
  return static_cast<HPEN>(Add(p));
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = Make<Font>(OBJ_FONT);
  f->lf = *lf;
  // The caller's array may be filled to the end. JapaneseFace compares the name as a string and
  // needs the terminator.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Add(f));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strike, DWORD charset, DWORD out, DWORD clip, DWORD quality,
                         DWORD pitch, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out);
  lf.lfClipPrecision = static_cast<BYTE>(clip);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  // Cuts a long name to LF_FACESIZE - 1 characters and a terminator; a null face leaves the name
  // empty.
  if (face) lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const VOID* bits) {
  if (w < 0 || h < 0 || w > 32768 || h > 32768 || planes != 1 || (bpp != 1 && bpp != 32 && bpp != 24)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = Make<Bitmap>(OBJ_BITMAP);
  b->width = w;
  b->height = h;
  b->bits_pixel = static_cast<WORD>(bpp);
  b->mono = bpp == 1;
  b->px.assign(static_cast<size_t>(w) * h, b->mono ? 0 : 0);
  if (bits) {
    const BYTE* p = static_cast<const BYTE*>(bits);
    // Rows of a device bitmap are padded to 2 bytes, not to 4 as in a DIB. 17 pixels of 1 bit take
    // 4 bytes, and 3 pixels of 24 bits take 9, padded to 10. The rows run from the top down.
    size_t stride = bpp == 1 ? ((w + 15) / 16) * 2 : (static_cast<size_t>(w) * (bpp / 8) + 1) / 2 * 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const BYTE* row = p + stride * y;
        uint32_t v;
        if (bpp == 1)
          v = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
        else
          v = Rgb(row[x * (bpp / 8) + 2], row[x * (bpp / 8) + 1], row[x * (bpp / 8)]);
        b->px[static_cast<size_t>(y) * w + x] = v;
      }
  }
  return static_cast<HBITMAP>(Add(b));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int w, int h) {
  auto d = As<Dc>(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bool mono = false;
  // A memory DC with a monochrome bitmap selected gives another monochrome one; every other DC
  // gives 32 bits per pixel.
  if (d->memory)
    if (auto sel = As<Bitmap>(d->st.bitmap)) mono = sel->mono;
  HBITMAP b = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
  return b;
}

HBITMAP WINAPI CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const VOID* bits,
                              const BITMAPINFO* info, UINT usage) {
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Without CBM_INIT only the size in the header counts: the result is a black 32-bit bitmap, and
  // bits and info are not looked at.
  if (!(init & CBM_INIT)) {
    LONG h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return CreateBitmap(header->biWidth, h, 1, 32, nullptr);
  }
  if (!info || !bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller's records carry no sizes: the header, its table and the
  // rows are taken at the sizes the header declares.
  size_t info_size = info->bmiHeader.biSize;
  if (info->bmiHeader.biBitCount <= 8) {
    size_t n =
        info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (size_t{1} << info->bmiHeader.biBitCount);
    // The cap matches the 256 colours that 8 bits can index; a larger count is left for DecodeDib
    // to refuse.
    info_size += std::min<size_t>(n, 256) * 4;
  } else if (info->bmiHeader.biCompression == BI_BITFIELDS && info->bmiHeader.biSize == 40) {
    info_size += 12;
  }
  // A negative width becomes 0 just for this sum. DecodeDib reads the header itself and rejects
  // it.
  uint64_t w = static_cast<uint64_t>(std::max<LONG>(info->bmiHeader.biWidth, 0));
  uint64_t h = static_cast<uint64_t>(std::abs(static_cast<int64_t>(info->bmiHeader.biHeight)));
  uint64_t stride = ((w * info->bmiHeader.biBitCount + 31) / 32) * 4;
  auto b = Make<Bitmap>(OBJ_BITMAP);
  // The size of the rows is computed from the header by DecodeDib's own formula, so its length
  // check cannot catch a short buffer: the caller has to supply stride * h bytes.
  if (!DecodeDib(reinterpret_cast<const BYTE*>(info), info_size, static_cast<const BYTE*>(bits),
                 static_cast<size_t>(std::min<uint64_t>(stride * h, SIZE_MAX)), &b->width, &b->height, b->px,
                 usage))
    return nullptr;
  return static_cast<HBITMAP>(Add(b));
}

// The rows of a bitmap as a DIB of 24 or 32 bits per pixel (BI_RGB), bottom-up
// for a positive height, top-down for a negative one. Without `bits` the
// header is filled in with the bitmap's size (32 bits per pixel, unless asked
// for 24) and the bitmap's height is the answer.
int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT) {
  auto b = As<Bitmap>(hbm);
  if (!As<Dc>(hdc) || !b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits) {
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    // Any depth other than 24 is changed to 32, since the copy below writes only these two.
    if (h.biBitCount != 24) h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((b->width * h.biBitCount + 31) / 32) * 4 * b->height);
    return b->height;
  }
  // Nothing is scaled or cropped sideways, so the width must be the bitmap's own. The height may
  // differ and limits the rows.
  if ((h.biBitCount != 32 && h.biBitCount != 24) || h.biCompression != BI_RGB || h.biWidth != b->width) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool top_down = h.biHeight < 0;
  const LONG rows = top_down ? -h.biHeight : h.biHeight;
  const size_t stride = ((static_cast<size_t>(b->width) * h.biBitCount + 31) / 32) * 4;
  UINT copied = 0;
  for (UINT n = 0; n < lines; ++n) {
    const LONG scan = static_cast<LONG>(start + n);  // counted from the DIB's first row in memory
    // Stops at the end of the DIB or of the bitmap, whichever is first: with both 10 rows high, a
    // start of 8 and 5 lines copies 2 and returns 2.
    if (scan >= rows || scan >= b->height) break;
    const LONG y = top_down ? scan : b->height - 1 - scan;  // the bitmap's row from the top
    // Placed by n and not by scan, so the first row asked for lands at the beginning of the buffer
    // whatever start is.
    BYTE* out = static_cast<BYTE*>(bits) + stride * n;
    for (LONG x = 0; x < b->width; ++x) {
      const uint32_t v = b->px[static_cast<size_t>(y) * b->width + x];
      BYTE* p = out + static_cast<size_t>(x) * (h.biBitCount / 8);
      // Splits 0x00RRGGBB into the blue, green, red order of a DIB. Padding at the end of a 24-bit
      // row is not written.
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      if (h.biBitCount == 32) p[3] = 0;
    }
    ++copied;
  }
  return static_cast<int>(copied);
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = Make<Palette>(OBJ_PAL);
  // Copies palNumEntries entries from the caller's record, which must really hold that many after
  // its header.
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(Add(p));
}

UINT WINAPI SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = As<Palette>(pal);
  if (!p || !entries) return 0;
  UINT n = 0;
  // Overwrites entries but never grows the palette: with 4 entries, a start of 2 and a count of 5
  // writes two and returns 2.
  for (; n < count && start + n < p->entries.size(); ++n) p->entries[start + n] = entries[n];
  return n;
}

UINT WINAPI GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY out) {
  auto p = As<Palette>(pal);
  if (!p) return 0;
  // A null buffer asks for the size: the answer is the whole number of entries, whatever start and
  // count say.
  if (!out) return static_cast<UINT>(p->entries.size());
  UINT n = 0;
  for (; n < count && start + n < p->entries.size(); ++n) out[n] = p->entries[start + n];
  return n;
}

HRGN WINAPI CreateRectRgn(int l, int t, int r, int b) {
  auto g = Make<Region>(OBJ_REGION);
  // Puts the corners in order, so a region from (10, 5) to (2, 0) is stored as 2, 0, 10, 5.
  g->r = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
  return static_cast<HRGN>(Add(g));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* r) {
  if (!r) return nullptr;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

int WINAPI GetRgnBox(HRGN rgn, LPRECT out) {
  auto g = As<Region>(rgn);
  if (!g || !out) return ERROR;
  *out = g->r;
  // An empty box is still written to out; only the return value tells it apart.
  return IsRectEmpty(&g->r) ? NULLREGION : SIMPLEREGION;
}

int WINAPI GetObjectW(HGDIOBJ h, int size, LPVOID out) {
  auto o = Get(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The rule shared by all kinds: a null out returns the size needed, a short buffer fails with
  // nothing copied, and otherwise the whole structure is written and its size returned.
  auto copy = [&](const void* v, int n) {
    if (!out) return n;
    if (size < n) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(out, v, static_cast<size_t>(n));
    return n;
  };
  if (auto b = std::dynamic_pointer_cast<Bitmap>(o)) {
    BITMAP bm{};
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = b->bits_pixel;
    // Padded to 2 bytes like the rows CreateBitmap reads: 17 pixels of 1 bit give 4. bmBits stays
    // null, as the pixels are held in another format.
    bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
    return copy(&bm, sizeof bm);
  }
  if (auto f = std::dynamic_pointer_cast<Font>(o)) return copy(&f->lf, sizeof f->lf);
  if (auto p = std::dynamic_pointer_cast<Pen>(o)) {
    LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
    return copy(&lp, sizeof lp);
  }
  if (auto b = std::dynamic_pointer_cast<Brush>(o)) {
    LOGBRUSH lb{b->style, b->color, 0};
    return copy(&lb, sizeof lb);
  }
  if (auto p = std::dynamic_pointer_cast<Palette>(o)) {
    // For a palette the answer is its entry count as a WORD, not the entries; GetPaletteEntries
    // reads those.
    WORD n = static_cast<WORD>(p->entries.size());
    return copy(&n, sizeof n);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
  auto o = Get(h);
  // A DC lives in the same table but is not deleted through here.
  if (!o || std::dynamic_pointer_cast<Dc>(o)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Reports success and keeps the object, so code that deletes whatever it was given does no harm
  // to the shared stock objects.
  if (o->stock) return TRUE;
  if (auto b = std::dynamic_pointer_cast<Bitmap>(o))
    if (b->selected > 0) return FALSE;
  return Remove(h) ? TRUE : FALSE;
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HRSRC r = FindResourceW(instance, name, RT_BITMAP);
  if (!r) return nullptr;
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, r)));
  DWORD size = SizeofResource(instance, r);
  if (!data || size < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // A bitmap resource is a packed DIB without a file header, so null bits make DecodeDib look for
  // the rows behind the colour table.
  return BitmapFromDib(reinterpret_cast<const BITMAPINFOHEADER*>(data), size, nullptr, 0);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A resource number travels in the pointer itself and must be passed on as it is; converting it
  // as text would read from that address.
  if (IS_INTRESOURCE(name)) return LoadBitmapW(instance, reinterpret_cast<LPCWSTR>(name));
  std::u16string w = AnsiToWide(name);
  return LoadBitmapW(instance, w.c_str());
}
