// The pictures of the pages: which resource library holds a picture id, the
// pictures loaded from the libraries (kept process-wide, per library, until
// that library is freed), from .bmp files and by name, each with the colour
// that stands for its transparent parts; and the colour adjustment that
// tints the page preview.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32.h"
#include "ui64/resources/dib_view.h"
#include "ui64/resources/shared_palette.h"

struct DriverContext;

// The default transparency key of the pictures (RGB 0xCC, 0x00, 0x33).
inline constexpr COLORREF kPictureKeyColour = RGB(0xCC, 0x00, 0x33);

// 0 the user-interface library, 1 its language-neutral companion, -1 none.
int UiResPictureLibrary(LONG pictureId);
// The picture's bitmap from the library that holds it; null without the
// library or for an id of no library.
HBITMAP UiResLoadBitmap(DriverContext* ctx, LONG pictureId);
// The picture's bitmap resource as the library holds it (header, colour
// table, pixels) and its size; null as for UiResLoadBitmap. The bytes belong
// to the library and last while it is loaded.
const BYTE* UiResLoadBitmapResource(DriverContext* ctx, LONG pictureId, DWORD* size);
// A bitmap of the companion library by its resource name.
HBITMAP UiResLoadNeutralBitmapByName(DriverContext* ctx, const WCHAR* name);

// A picture ready to be drawn: its bitmap as the display shows it, its size,
// the depth of its own pixels, its key colour, and (for a resource or file
// read here) its DIB, whose colour table the drawer re-colours and masks.
struct UiPicture {
  HBITMAP bitmap = nullptr;
  LONG width = 0, height = 0;
  WORD depth = 32;
  COLORREF key = kPictureKeyColour;
  bool file = false;  // a .bmp file (stretched over the area as a base picture)
  bool hasDib = false;
  UiDib dib;                // into the library's resource or `bytes`
  std::vector<BYTE> bytes;  // a file's bytes
  HBITMAP mask = nullptr;   // black where the key colour is, white elsewhere; made on first use
  bool ownsBitmap = true;   // false: a bitmap its owner deletes (the overlay slot's)
  // A kept picture is one bitmap for every sheet of the process, and a
  // bitmap is held by one DC at a time: a drawing holds `drawing` while its
  // DCs hold the bitmap and the mask (a drawing that a backdrop's painting
  // starts on the same thread passes); `maskLock` guards the mask's making.
  std::recursive_mutex drawing;
  std::mutex maskLock;
  UiPicture() = default;
  UiPicture(const UiPicture&) = delete;
  UiPicture& operator=(const UiPicture&) = delete;
  ~UiPicture();
};
using UiPictureRef = std::shared_ptr<UiPicture>;

// Picture `id`: from the library the id's range names, kept for the next
// use; an id of no range is looked for in the user-interface library, then
// in the companion (the sample's value pictures). Null when none has it.
UiPictureRef UiResPicture(DriverContext* ctx, LONG id);
// A picture of the companion by its resource name, kept likewise.
UiPictureRef UiResPictureByName(DriverContext* ctx, const WCHAR* name);
// A .bmp file (not kept).
UiPictureRef UiResPictureFromFile(const WCHAR* path);
// A picture of a bitmap that its owner keeps and deletes (the overlay slot's).
UiPictureRef UiResPictureFromBitmap(HBITMAP bitmap);
// A picture made from a checked DIB whose bytes outlive it; null when no
// bitmap can be made of it.
UiPictureRef UiResPictureFromDib(const UiDib& dib);
// The picture's key mask (black at the key colour, white elsewhere): from
// its colour table when it has one, else from its pixels. Null when it
// cannot be made.
HBITMAP UiResPictureMask(UiPicture& picture);

// The pictures kept for a library are forgotten (it is being freed; another
// library may be loaded at the same handle next). The count kept for one.
void UiResForgetPictures(HMODULE library);
size_t UiResKeptPictures(HMODULE library);
// Frees the context's two resource libraries after forgetting their
// pictures (the context seam for UiResFree).
void UiResFreeLibraries(DriverContext* ctx);

// The six settings of the preview's colour adjustment; 50 is neutral.
struct ColourAdjust {
  LONG lightness, contrast, colourfulness, red, green, blue;
};
inline constexpr ColourAdjust kColourNeutral{50, 50, 50, 50, 50, 50};
// A colour through the adjustment; with `grey` the grey of the colour.
COLORREF UiResAdjustColour(const ColourAdjust& adjust, COLORREF colour, BOOL grey);
