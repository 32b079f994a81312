// Cursors and icons: the system's (by IDC_/IDI_ number) and those of a
// module's RT_GROUP_CURSOR / RT_GROUP_ICON resources (the first image of the
// group, its colour and mask bits checked against the resource's size);
// images loaded by LoadImageW, and icons drawn through their mask.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Keeps cursors and icons in one handle table and serves the calls that load, query, draw and
// destroy them. Loading either makes a blank picture for a system number or decodes a module's
// resource into top-down colour and mask pixels; both end in AddIcon, which hands out the handle.
// Later calls look the handle up under g_lock, and those that query or draw copy the entry first,
// so bitmap and drawing work runs without the lock. Bitmaps loaded through LoadImageW never enter
// this table.
struct Icon {
  // Stays 0 for an icon loaded by a string name, so 0 can't tell such an icon from an unknown
  // handle in CursorId.
  int id = 0;  // resource or system number
  bool cursor = false, system = false, shared = false;
  LONG width = 32, height = 32;
  POINT hotspot{};
  std::vector<uint32_t> color, mask;  // rows from the top; mask 0xFFFFFF = transparent
};

// Guards the two maps and the handle counter. It is not recursive, so code that holds it must not
// call AddIcon.
std::mutex g_lock;
std::map<uintptr_t, Icon> g_icons;
std::map<std::pair<int, bool>, uintptr_t> g_system;  // (number, cursor) -> handle
uintptr_t g_next = 0x00B00010;

// Takes the lock itself. Handles step by 4 (0x00B00010, then 0x00B00014) and a destroyed one is
// not put back for reuse, so a stale handle fails the lookup instead of finding a newer icon.
HICON AddIcon(Icon icon) {
  std::lock_guard<std::mutex> lock(g_lock);
  uintptr_t h = g_next;
  g_next += 4;
  g_icons[h] = std::move(icon);
  return reinterpret_cast<HICON>(h);
}

// The same number and kind give the same handle on later calls. The key includes the kind because
// a cursor and an icon may share a number.
HICON System(int id, bool cursor) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_system.find({id, cursor});
    if (it != g_system.end()) return reinterpret_cast<HICON>(it->second);
  }
  // The lock is released by now, as AddIcon needs it. The picture is black under a fully
  // transparent mask, so drawing it with mask and image leaves the target as it was.
  Icon i;
  i.id = id;
  i.cursor = cursor;
  // The shared flag makes DestroyIcon keep the entry; otherwise g_system would go on returning a
  // dead handle.
  i.system = i.shared = true;
  i.color.assign(32 * 32, 0);
  i.mask.assign(32 * 32, 0xFFFFFF);
  HICON h = AddIcon(std::move(i));
  std::lock_guard<std::mutex> lock(g_lock);
  g_system[{id, cursor}] = reinterpret_cast<uintptr_t>(h);
  return h;
}

// Copies the bytes because resource and file data need not be aligned for a WORD.
WORD Word(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}

// An icon or cursor image: a DIB whose height counts the colour rows and the
// monochrome mask rows below them.
bool DecodeImage(const BYTE* data, size_t size, Icon& out) {
  if (size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, data, sizeof bih);
  // The height must be even, since it counts the colour and mask rows together: 64 means a picture
  // 32 rows high.
  if (bih.biSize != 40 || bih.biHeight <= 0 || bih.biHeight % 2 || bih.biWidth <= 0 || bih.biWidth > 256)
    return false;
  LONG h = bih.biHeight / 2;
  // The header is patched in a copy, as the resource data is read-only. With the full height,
  // DecodeDib would take the mask rows for colour rows.
  std::vector<BYTE> info(data, data + size);
  BITMAPINFOHEADER half = bih;
  half.biHeight = h;
  std::memcpy(info.data(), &half, sizeof half);
  LONG w = 0, hh = 0;
  std::vector<uint32_t> px;
  if (!gdi::DecodeDib(info.data(), info.size(), nullptr, 0, &w, &hh, px)) return false;
  // A colour count of 0 means a full table: 16 entries, or 64 bytes, at 4 bits per pixel.
  size_t table =
      bih.biBitCount <= 8 ? (bih.biClrUsed ? bih.biClrUsed : (size_t{1} << bih.biBitCount)) * 4 : 0;
  size_t color_stride = ((static_cast<size_t>(w) * bih.biBitCount + 31) / 32) * 4;
  // Rows are padded to 4 bytes. For 32x32 at 4 bits, the colour stride is 16, so the mask starts
  // at 40 + 64 + 512 = 616 and its 32 rows of 4 bytes end at 744.
  size_t mask_at = 40 + table + color_stride * static_cast<size_t>(h);
  size_t mask_stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  out.width = w;
  out.height = h;
  out.color = std::move(px);
  // Zero is opaque, so an image too short to hold its whole mask is still accepted and drawn as a
  // solid rectangle.
  out.mask.assign(static_cast<size_t>(w) * h, 0);
  if (mask_at + mask_stride * static_cast<size_t>(h) <= size) {
    for (LONG row = 0; row < h; ++row) {
      const BYTE* m = data + mask_at + mask_stride * static_cast<size_t>(row);
      // Stored rows run from the bottom up; row 0 of a 32-row mask lands in row 31. Within a byte
      // the highest bit is the leftmost pixel.
      LONG y = h - 1 - row;
      for (LONG x = 0; x < w; ++x)
        out.mask[static_cast<size_t>(y) * w + x] = ((m[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
    }
  }
  return true;
}

HICON FromResource(HINSTANCE inst, LPCWSTR name, bool cursor) {
  HRSRC group = FindResourceW(inst, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (!group) return nullptr;
  auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(inst, group)));
  DWORD dsize = SizeofResource(inst, group);
  // Needs the 6-byte group header, whose count sits at offset 4, and one whole 14-byte entry.
  if (!dir || dsize < 6 + 14 || Word(dir + 4) == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The last WORD of the first entry is the resource number of the image itself.
  WORD id = Word(dir + 6 + 12);
  HRSRC image = FindResourceW(inst, MAKEINTRESOURCEW(id), cursor ? RT_CURSOR : RT_ICON);
  if (!image) return nullptr;
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(inst, image)));
  DWORD size = SizeofResource(inst, image);
  Icon icon;
  icon.cursor = cursor;
  icon.id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  if (cursor) {
    if (!data || size < 4) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    // A cursor image carries its hotspot as two WORDs ahead of the DIB, so both pointer and size
    // move past them before decoding.
    icon.hotspot = POINT{Word(data), Word(data + 2)};
    data += 4;
    size -= 4;
  }
  if (!data || !DecodeImage(data, size, icon)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return AddIcon(std::move(icon));
}

HICON Load(HINSTANCE inst, LPCWSTR name, bool cursor) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Without a module the name can only be a system number; a string is refused.
  if (!inst) {
    if (!IS_INTRESOURCE(name)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return System(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)), cursor);
  }
  return FromResource(inst, name, cursor);
}

HBITMAP BitmapFromFile(LPCWSTR path) {
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return nullptr;
  DWORD size = GetFileSize(f, nullptr);
  std::vector<BYTE> bytes;
  // Files over 64 MiB are not read. That case and a failed or short read leave the buffer empty,
  // which the size check below turns into ERROR_INVALID_DATA.
  if (size != INVALID_FILE_SIZE && size <= (64u << 20)) {
    bytes.resize(size);
    DWORD got = 0;
    if (!ReadFile(f, bytes.data(), size, &got, nullptr) || got != size) bytes.clear();
  }
  CloseHandle(f);
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + 40 || bytes[0] != 'B' || bytes[1] != 'M') {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, bytes.data(), sizeof fh);
  size_t info = sizeof(BITMAPFILEHEADER);
  // The pixels must start after the 14-byte file header and 40-byte info header, at 54 or later,
  // and inside the file. This keeps both sizes passed on below from wrapping around.
  if (fh.bfOffBits < info + 40 || fh.bfOffBits > bytes.size()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return gdi::BitmapFromDib(reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data() + info),
                            fh.bfOffBits - info, bytes.data() + fh.bfOffBits, bytes.size() - fh.bfOffBits);
}

}  // namespace
}  // namespace kelpwin::user

namespace kelp::sandbox::ui {
int CursorId(HCURSOR cursor) {
  std::lock_guard<std::mutex> lock(kelpwin::user::g_lock);
  auto it = kelpwin::user::g_icons.find(reinterpret_cast<uintptr_t>(cursor));
  return it == kelpwin::user::g_icons.end() ? 0 : it->second.id;
}
}  // namespace kelp::sandbox::ui

using namespace kelpwin;
using namespace kelpwin::user;

HCURSOR WINAPI LoadCursorW(HINSTANCE inst, LPCWSTR name) { return Load(inst, name, true); }
HICON WINAPI LoadIconW(HINSTANCE inst, LPCWSTR name) { return Load(inst, name, false); }

// The requested size is not used; an icon or cursor keeps the dimensions of its resource.
HANDLE WINAPI LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int, int, UINT flags) {
  if (type == IMAGE_BITMAP) {
    if (flags & LR_LOADFROMFILE) return BitmapFromFile(name);
    return LoadBitmapW(inst, name);
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    if (flags & LR_LOADFROMFILE) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    return Load(inst, name, type == IMAGE_CURSOR);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

BOOL WINAPI DestroyIcon(HICON icon) {
  std::lock_guard<std::mutex> lock(user::g_lock);
  auto it = user::g_icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == user::g_icons.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Destroying a shared icon succeeds but leaves it in the table, so others holding the handle can
  // go on using it.
  if (!it->second.shared) user::g_icons.erase(it);
  return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
  Icon copy;
  {
    std::lock_guard<std::mutex> lock(user::g_lock);
    auto it = user::g_icons.find(reinterpret_cast<uintptr_t>(icon));
    if (it == user::g_icons.end() || !info) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    copy = it->second;
  }
  info->fIcon = !copy.cursor;
  // An icon has no stored hotspot and reports its centre, 16,16 for a 32x32 one.
  info->xHotspot = static_cast<DWORD>(copy.cursor ? copy.hotspot.x : copy.width / 2);
  info->yHotspot = static_cast<DWORD>(copy.cursor ? copy.hotspot.y : copy.height / 2);
  // Both bitmaps are new on each call and belong to the caller, who must delete them.
  info->hbmMask = CreateBitmap(copy.width, copy.height, 1, 1, nullptr);
  info->hbmColor = CreateBitmap(copy.width, copy.height, 1, 32, nullptr);
  if (auto m = gdi::As<gdi::Bitmap>(info->hbmMask)) m->px = copy.mask;
  if (auto c = gdi::As<gdi::Bitmap>(info->hbmColor)) c->px = copy.color;
  return TRUE;
}

BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  Icon copy;
  {
    std::lock_guard<std::mutex> lock(user::g_lock);
    auto it = user::g_icons.find(reinterpret_cast<uintptr_t>(icon));
    if (it == user::g_icons.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    copy = it->second;
  }
  auto d = gdi::As<gdi::Dc>(dc);
  if (!d) return FALSE;
  // A zero size means the system icon size with DI_DEFAULTSIZE, else the picture's own; width and
  // height are settled separately.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : copy.width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : copy.height;
  kelp::sandbox::ui::GdiRecord r;
  r.op = "DrawIcon";
  r.rect = RECT{x, y, x + cx, y + cy};
  r.object = icon;
  r.flags = flags;
  gdi::Record(d, r);
  // The mask must go first. Where it is 0xFFFFFF the AND keeps the target and a black colour pixel
  // leaves it so under XOR; where it is 0 the target turns black and the XOR puts in the colour.
  // Without the mask pass the colours are simply copied.
  if (flags & DI_MASK)
    gdi::DrawPixels(dc, x, y, cx, cy, copy.mask, copy.width, copy.height, 0, 0, copy.width, copy.height,
                    SRCAND, nullptr, nullptr);
  if (flags & DI_IMAGE)
    gdi::DrawPixels(dc, x, y, cx, cy, copy.color, copy.width, copy.height, 0, 0, copy.width, copy.height,
                    (flags & DI_MASK) ? SRCINVERT : SRCCOPY, nullptr, nullptr);
  return TRUE;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
