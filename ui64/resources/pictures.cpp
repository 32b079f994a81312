/*
 * Turns bitmap resources, .bmp files and plain bitmaps into pictures that are ready to draw, and
 * re-tints single colours. A picture asked for by id or name is first looked up in a process-wide
 * list under its lock; a miss is parsed as a DIB, made into a display bitmap and added to the
 * list. Pictures from files and from bitmaps go round the list. Kept DIBs point into the memory of
 * their resource library, so the list has to drop a library's pictures before that library is
 * freed. Masks are made on first request and stay with their picture.
 */
#include "ui64/resources/pictures.h"

#include <mutex>
#include <string>

#include "common/context/driver_context.h"
#include "ui64/resources/ui_resources.h"

namespace {

// The rows together cover 6001 to 10000 without gap or overlap, so their order does not change an
// answer; a new row that overlapped another would make it matter. Both ends belong to the range:
// 6228 gives library 0, 6229 gives library 1.
struct PictureRange {
  LONG first, last;
  int library;
};
// The first row whose range holds an id names its library.
constexpr PictureRange kRanges[] = {
    {8213, 10000, 1}, {6001, 6228, 0}, {6239, 6400, 0}, {7955, 7972, 0}, {7983, 7999, 0}, {8101, 8169, 0},
    {8184, 8212, 0},  {6229, 6238, 1}, {6401, 7954, 1}, {7973, 7982, 1}, {8000, 8100, 1}, {8170, 8183, 1},
};

// The pictures kept between uses, by library and id or name. A page draws
// the same few again and again; what is kept points into its library's
// resources, so a library's pictures go before the library does.
struct Kept {
  // Library, id and name together are the key. Names are kept with id 0 and ids start at 1, so the
  // two sorts cannot be mistaken for each other.
  HMODULE library;
  LONG id;  // 0 for a picture kept by name
  std::basic_string<WCHAR> name;
  UiPictureRef picture;
};
// Once the list is this long, further pictures are still returned but not kept, so they are loaded
// anew at each use.
constexpr size_t kMostKept = 512;
std::mutex g_keptLock;
// Callers hold g_keptLock for as long as they use the list.
std::vector<Kept>& KeptPictures() {
  static std::vector<Kept> kept;  // goes with the library
  return kept;
}

// Bends a value around 128 and leaves 0 and 255 where they are. Setting 50 gives k = 0 and no
// change; setting 100 gives k = 75, which takes 128 to 203 and 200 to 232. Negative values, the
// colour differences, take the first branch and are merely scaled.
LONG Tone(LONG v, LONG setting) {
  const LONG k = (3 * setting - 150) / 2;
  return v <= 128 ? v * (k + 128) / 128 : ((128 - k) * v + 255 * k) / 128;
}

LONG Clamp(LONG v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
LONG AtLeastZero(LONG v) { return v < 0 ? 0 : v; }

const BYTE* Resource(HMODULE library, LPCWSTR name, DWORD* size) {
  *size = 0;
  // FindResourceW with a null module would search the program's own executable instead of failing.
  if (!library) return nullptr;
  HRSRC found = FindResourceW(library, name, MAKEINTRESOURCEW(2));  // RT_BITMAP
  HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes) *size = SizeofResource(library, found);
  return bytes;
}

// The key of a picture of 4 bits per pixel: the colour of its first pixel
// (the bottom-left one of a picture stored bottom-up).
COLORREF FourBitKey(const UiPicture& p) {
  if (!p.dib.compressed) {
    // In 4-bit pixels the high half of a byte is the left pixel: a first byte of 0x3A gives index
    // 3. An index beyond the colour table keeps the default key.
    const DWORD index = p.dib.bits[0] >> 4;
    if (index >= p.dib.colourCount) return kPictureKeyColour;
    const RGBQUAD& q = p.dib.info.colours[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  // A compressed one is read back from the bitmap made of it.
  COLORREF key = kPictureKeyColour;
  HDC screen = GetDC(nullptr);
  HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
  if (memory) {
    HGDIOBJ before = SelectObject(memory, p.bitmap);
    // Row height - 1 is the bottom one in a DC, so this is the same corner that the uncompressed
    // case reads. It relies on p.height having been set.
    const COLORREF c = GetPixel(memory, 0, p.height - 1);
    if (c != CLR_INVALID) key = c;
    // The bitmap has to leave this DC before another DC can hold it.
    SelectObject(memory, before);
    DeleteDC(memory);
  }
  if (screen) ReleaseDC(nullptr, screen);
  return key;
}

// A bitmap of the display made of the DIB with `info` for its header and
// colour table.
HBITMAP MakeBitmap(const BITMAPINFO* info, const BYTE* bits) {
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HBITMAP b = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return b;
}

// The picture of a checked DIB whose bytes outlive it.
UiPictureRef FromDib(UiPictureRef p, const UiDib& dib) {
  p->dib = dib;
  p->hasDib = true;
  p->bitmap = MakeBitmap(dib.Info(), dib.bits);
  if (!p->bitmap) return nullptr;
  p->width = dib.width;
  p->height = dib.height;
  p->depth = dib.depth;
  // Comes last because FourBitKey may need both the bitmap and the height. Other depths keep the
  // default key.
  if (dib.depth == 4) p->key = FourBitKey(*p);
  return p;
}

UiPictureRef FromResource(HMODULE library, LPCWSTR name) {
  DWORD size = 0;
  const BYTE* bytes = Resource(library, name, &size);
  UiDib dib;
  if (!bytes || !UiResParseDib(bytes, size, &dib)) return nullptr;
  return UiResPictureFromDib(dib);
}

UiPictureRef Find(HMODULE library, LONG id, const std::basic_string<WCHAR>& name) {
  for (const Kept& k : KeptPictures())
    if (k.library == library && k.id == id && k.name == name) return k.picture;
  return nullptr;
}

// Loads outside the lock, so a slow load does not hold up other threads that want kept pictures.
UiPictureRef KeptOrLoaded(HMODULE library, LONG id, const WCHAR* name) {
  if (!library) return nullptr;
  const std::basic_string<WCHAR> key = name ? std::basic_string<WCHAR>(name) : std::basic_string<WCHAR>();
  {
    std::lock_guard<std::mutex> lock(g_keptLock);
    if (UiPictureRef p = Find(library, id, key)) return p;
  }
  UiPictureRef p = FromResource(library, name ? name : MAKEINTRESOURCEW(id));
  if (!p) return nullptr;
  std::lock_guard<std::mutex> lock(g_keptLock);
  // Another thread may have loaded the same picture meanwhile. Its copy wins, so that both share
  // one bitmap and one drawing lock; ours is deleted with the last reference to it.
  if (UiPictureRef other = Find(library, id, key)) return other;
  if (KeptPictures().size() < kMostKept) KeptPictures().push_back(Kept{library, id, key, p});
  return p;
}

}  // namespace

UiPicture::~UiPicture() {
  if (bitmap && ownsBitmap) DeleteObject(bitmap);
  if (mask) DeleteObject(mask);
}

int UiResPictureLibrary(LONG pictureId) {
  for (const PictureRange& r : kRanges)
    if (pictureId >= r.first && pictureId <= r.last) return r.library;
  return -1;
}

// Makes a new bitmap at each call, apart from the kept pictures; the caller deletes it.
HBITMAP UiResLoadBitmap(DriverContext* ctx, LONG pictureId) {
  const int which = UiResPictureLibrary(pictureId);
  if (which < 0 || !ctx) return nullptr;
  HMODULE library = which == 0 ? UiResLoad(ctx) : UiResLoadNeutral(ctx);
  return library ? LoadBitmapW(library, MAKEINTRESOURCEW(pictureId)) : nullptr;
}

const BYTE* UiResLoadBitmapResource(DriverContext* ctx, LONG pictureId, DWORD* size) {
  DWORD ignored = 0;
  // Lets the rest write through the pointer without testing it; the size is 0 on every path that
  // returns null.
  if (!size) size = &ignored;
  *size = 0;
  const int which = UiResPictureLibrary(pictureId);
  if (which < 0 || !ctx) return nullptr;
  return Resource(which == 0 ? UiResLoad(ctx) : UiResLoadNeutral(ctx), MAKEINTRESOURCEW(pictureId), size);
}

HBITMAP UiResLoadNeutralBitmapByName(DriverContext* ctx, const WCHAR* name) {
  HMODULE library = ctx && name ? UiResLoadNeutral(ctx) : nullptr;
  return library ? LoadBitmapW(library, name) : nullptr;
}

UiPictureRef UiResPictureFromDib(const UiDib& dib) { return FromDib(std::make_shared<UiPicture>(), dib); }

UiPictureRef UiResPicture(DriverContext* ctx, LONG id) {
  // MAKEINTRESOURCEW keeps just the low 16 bits, so an id of 0x10001 would otherwise fetch
  // resource 1.
  if (!ctx || id <= 0 || id > 0xFFFF) return nullptr;
  const int which = UiResPictureLibrary(id);
  if (which == 0) return KeptOrLoaded(UiResLoad(ctx), id, nullptr);
  if (which == 1) return KeptOrLoaded(UiResLoadNeutral(ctx), id, nullptr);
  if (UiPictureRef p = KeptOrLoaded(UiResLoad(ctx), id, nullptr)) return p;
  return KeptOrLoaded(UiResLoadNeutral(ctx), id, nullptr);
}

UiPictureRef UiResPictureByName(DriverContext* ctx, const WCHAR* name) {
  if (!ctx || !name || !name[0]) return nullptr;
  return KeptOrLoaded(UiResLoadNeutral(ctx), 0, name);
}

UiPictureRef UiResPictureFromFile(const WCHAR* path) {
  auto p = std::make_shared<UiPicture>();
  UiDib dib;
  // The bytes are read into the picture itself because the DIB points into them; they then last
  // exactly as long as it does.
  if (!UiResReadBmpFileBytes(path, &p->bytes, &dib)) return nullptr;
  p->file = true;
  return FromDib(std::move(p), dib);
}

// Without a DIB the mask is made from the pixels, and the key stays the default colour. The bitmap
// has to outlive the picture.
UiPictureRef UiResPictureFromBitmap(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0 ||
      info.bmWidth > kUiLargestPicture || info.bmHeight > kUiLargestPicture)
    return nullptr;
  auto p = std::make_shared<UiPicture>();
  p->bitmap = bitmap;
  p->ownsBitmap = false;
  p->width = info.bmWidth;
  p->height = info.bmHeight;
  p->depth = info.bmBitsPixel;
  return p;
}

HBITMAP UiResPictureMask(UiPicture& p) {
  // Held throughout, so two threads cannot both make a mask and lose one. A failed attempt leaves
  // the mask null, and the next call tries again.
  std::lock_guard<std::mutex> made(p.maskLock);
  if (p.mask) return p.mask;
  if (p.hasDib && p.dib.depth <= 8) {
    // The colour table: key entries black, all others white.
    UiDib copy = p.dib;
    // Changes the copy's colour table alone; the pixels are shared and still index it, so each one
    // comes out black or white without being visited.
    for (DWORD i = 0; i < copy.colourCount; ++i) {
      RGBQUAD& q = copy.info.colours[i];
      const bool key = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == p.key;
      q.rgbRed = q.rgbGreen = q.rgbBlue = key ? 0 : 255;
    }
    p.mask = MakeBitmap(copy.Info(), copy.bits);
    return p.mask;
  }
  // Deeper pictures: their pixels as the display holds them, compared with
  // the key.
  const size_t count = static_cast<size_t>(p.width) * p.height;
  std::vector<DWORD> pixels(count, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = p.width;
  // A negative height asks for the rows top-down.
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  // GetDIBits requires that the bitmap is not selected into a DC during the call.
  const int rows =
      GetDIBits(screen, p.bitmap, 0, static_cast<UINT>(p.height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != p.height) return nullptr;
  // A COLORREF holds red in its low byte, a 32-bit DIB pixel holds blue there. The default key is
  // 0x3300CC as the first and 0xCC0033 as the second, hence the swap.
  const DWORD key = (GetRValue(p.key) << 16) | (GetGValue(p.key) << 8) | GetBValue(p.key);
  for (DWORD& v : pixels) v = (v & 0xFFFFFF) == key ? 0 : 0xFFFFFF;
  info.bmiHeader.biHeight = -p.height;
  p.mask = MakeBitmap(&info, reinterpret_cast<const BYTE*>(pixels.data()));
  return p.mask;
}

// Whoever still holds a reference keeps the picture alive, but its DIB points into the library and
// must not be read after that is freed.
void UiResForgetPictures(HMODULE library) {
  std::vector<UiPictureRef> going;  // released after the lock
  std::lock_guard<std::mutex> lock(g_keptLock);
  std::vector<Kept>& kept = KeptPictures();
  for (size_t i = 0; i < kept.size();) {
    if (kept[i].library != library) {
      ++i;
      continue;
    }
    going.push_back(kept[i].picture);
    // The index stays put, because the next entry has moved into this place.
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

size_t UiResKeptPictures(HMODULE library) {
  std::lock_guard<std::mutex> lock(g_keptLock);
  size_t n = 0;
  for (const Kept& k : KeptPictures()) n += k.library == library ? 1 : 0;
  return n;
}

void UiResFreeLibraries(DriverContext* ctx) {
  if (!ctx) return;
  for (HMODULE* library : {&ctx->uiRes, &ctx->uiResNeutral}) {
    if (!*library) continue;
    // Has to come before FreeLibrary, as the kept DIBs point into the library's memory.
    UiResForgetPictures(*library);
    FreeLibrary(*library);
    *library = nullptr;
  }
}

// Splits the colour into brightness y and the red and blue distances from it, tones these, and
// puts the colour together again. Colour shifts and contrast follow, and the result is cut to
// 0..255 at the end.
COLORREF UiResAdjustColour(const ColourAdjust& a, COLORREF colour, BOOL grey) {
  LONG r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const bool neutral = a.lightness == 50 && a.contrast == 50 && a.colourfulness == 50 && a.red == 50 &&
                       a.green == 50 && a.blue == 50;
  if (neutral && !grey) return colour;
  LONG y = (30 * r + 59 * g + 11 * b) / 100;
  if (a.lightness != 50 || a.colourfulness != 50) {
    LONG dr = r - y, db = b - y;
    if (a.lightness != 50) y = Tone(y, a.lightness);
    if (a.colourfulness != 50) {
      dr = Tone(dr, a.colourfulness);
      db = Tone(db, a.colourfulness);
    }
    b = AtLeastZero(y + db);
    // Green is derived so that the weighted sum stays near y. For (200, 100, 50), y is 124 and the
    // distances are 76 and -74; colourfulness 100 makes them 120 and -117, giving (244, 84, 7),
    // whose brightness is 123.
    g = AtLeastZero(y - 30 * dr / 59 - 11 * db / 59);
    r = AtLeastZero(y + dr);
  }
  if (grey) {
    // y already carries the lightness setting; the red, green and blue shifts are left out, as
    // they would tint the grey.
    r = g = b = y;
  } else {
    r += a.red - 50;
    g += a.green - 50;
    b += a.blue - 50;
  }
  if (a.contrast != 50) {
    const LONG c = a.contrast + 50;
    // Contrast turns about 128: setting 50 gives m = 256 and no change, setting 100 gives m = 356,
    // which leaves 128 alone and takes 200 to 228.
    const LONG m = 2 * c + 56;
    r = m * r / 256 - c + 100;
    g = m * g / 256 - c + 100;
    b = m * b / 256 - c + 100;
  }
  return RGB(Clamp(r), Clamp(g), Clamp(b));
}
