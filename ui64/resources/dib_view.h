// The pictures the pages read from outside: a bitmap resource of a resource
// library (a packed DIB: header, colour table, pixels) and a .bmp file. Both
// are checked whole before anything is drawn from them: a header of a size
// the reader knows, a size, depth and compression that go together, and a
// colour table and pixel rows that lie inside the bytes given.
#pragma once

#include <vector>

#include "platform/win32.h"

// A checked DIB: its header and colour table (a copy, aligned, with the
// 40-byte header the drawer works with) and its pixel rows (inside the
// caller's bytes).
struct UiDib {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  DWORD colourCount = 0;  // entries of the colour table (at most 2^depth)
  const BYTE* bits = nullptr;
  size_t bitsSize = 0;
  LONG width = 0, height = 0;  // height as rows, positive
  WORD depth = 0;
  bool topDown = false;
  bool compressed = false;  // run-length coded (4 or 8 bits)
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

// The largest picture the pages draw, in either direction.
inline constexpr LONG kUiLargestPicture = 4096;

// A packed DIB of `size` bytes (a bitmap resource). False for a damaged one.
bool UiResParseDib(const BYTE* data, size_t size, UiDib* out);
// A .bmp file's bytes: its file header, then a packed DIB with the 40-byte
// info header whose pixels start where the file header says. False for a
// damaged file or another header.
bool UiResParseBmpFile(const BYTE* data, size_t size, UiDib* out);
// The colour of pixel (x, y) of an uncompressed DIB of at most 8 bits (rows
// counted from the top); CLR_INVALID outside it or for another depth.
COLORREF UiResDibPixelColour(const UiDib& dib, LONG x, LONG y);

// A .bmp file read whole (at most 64 MB) and checked; false when it cannot
// be read or is damaged. `bytes` keeps what `dib` points into.
bool UiResReadBmpFileBytes(const WCHAR* path, std::vector<BYTE>* bytes, UiDib* dib);
// The file opens for reading and its info header is 40 bytes long (the
// stamp's file dialog accepts such a file). The file is left open for the
// caller when asked for, else closed.
int UiResOpenBitmapFile(const WCHAR* path, HANDLE* file);
// A bitmap of the display from a .bmp file, with its size; null when the
// file cannot be read or is damaged.
HBITMAP UiResReadBmpFile(const WCHAR* path, LONG* width, LONG* height);
