// A picture from outside (a bitmap resource of a resource library, or a .bmp
// file a user chose) through the pages' picture drawer: byte 0 says which
// form the rest is (even: a packed DIB as a resource holds it, odd: a .bmp
// file), byte 1 the placement and combine flags. A picture the reader takes
// is made a bitmap, masked by its key colour and drawn into a small surface,
// stretched and at its own size; what is drawn is observed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/observe.h"
#include "platform/win32.h"
#include "ui64/resources/dib_view.h"
#include "ui64/resources/picture_drawer.h"
#include "ui64/resources/pictures.h"

namespace {

constexpr int kSide = 24;

void Draw(UiPicture& picture, DWORD flags) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
  ReleaseDC(nullptr, screen);
  HGDIOBJ before = SelectObject(dc, bitmap);
  UiBackdrop backdrop;
  backdrop.colour = RGB(1, 2, 3);
  if (flags & kPictureOverDrawn) backdrop.kind = UiBackdrop::Destination;
  const RECT all{0, 0, kSide, kSide};
  UiResComposePicture(dc, all, all, picture, nullptr, flags, backdrop);
  const RECT own = UiResPictureLanding(all, kSide / 2, kSide / 2, SIZE{picture.width, picture.height},
                                       flags & (kPictureCentred | kPictureRightX | kPictureBottomY));
  UiResComposePicture(dc, own, all, picture, nullptr, flags, backdrop);
  for (int y = 0; y < kSide; y += 5)
    for (int x = 0; x < kSide; x += 5) kelpfuzz::ObserveValue(GetPixel(dc, x, y));
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool file = data[0] & 1;
  static constexpr DWORD kFlags[] = {0, kPictureOverDrawn, kPictureOpaque, kPictureAnd, kPictureMergePaint};
  const DWORD flags = kFlags[data[1] % 5] | ((data[1] & 0x10) ? DWORD{kPictureCentred} : DWORD{0});
  // The bytes in a block of exactly their size, so that a read past them is seen.
  std::vector<BYTE> bytes(data + 2, data + size);
  UiDib dib;
  const bool read = file ? UiResParseBmpFile(bytes.data(), bytes.size(), &dib)
                         : UiResParseDib(bytes.data(), bytes.size(), &dib);
  kelpfuzz::ObserveValue(read);
  if (!read) return 0;
  for (LONG y = 0; y < dib.height && y < 4; ++y) kelpfuzz::ObserveValue(UiResDibPixelColour(dib, 0, y));
  if (UiPictureRef picture = UiResPictureFromDib(dib)) {
    kelpfuzz::ObserveValue(picture->key);
    Draw(*picture, flags);
  }
  return 0;
}
