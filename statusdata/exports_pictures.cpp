// Exports of status pictures.
#include "statusdata/library_state.h"
#include "statusdata/status_errors.h"
#include "statusdata/status_pictures.h"

using namespace quodat;

// Hands out status pictures, either composed from a printer's state or loaded by name from the
// module's resources. PatCreateBitmapInfo reads the container, selects the top codes, places their
// pictures and composes the layers into one block, which the caller gives back through
// PatDisposeBitmapInfo.
KELP_API LPVOID WINAPI PatCreateBitmapInfo(DWORD kind, LPVOID container, BYTE version) {
  StatusSource src{};
  DWORD e = kErrParam;
  if (container && version == 3)
    e = ResGetPrinterInfo(kind, static_cast<const PatQueryNode*>(container), src);
  if (e) {
    Finish(e);
    return nullptr;
  }
  try {
    Placements chosen, composed;
    std::vector<uint32_t> top;
    // Without top codes (a kind without a priority table) the picture is empty.
    if (ResSelectTopCodes(src, top) == kOk) ResAddFinisherPictures(src, top, chosen);
    if (!ResComposeLayers(chosen, composed)) {
      Finish(kErrMissing);
      return nullptr;
    }
    PatBitmapInfo* info = ResMakeBitmapInfo(composed);
    Finish(info ? kOk : kErrMemory);
    return info;
  } catch (const std::bad_alloc&) {
    // Caught here so that no allocation exception from the vectors leaves the export.
    Finish(kErrMemory);
    return nullptr;
  }
}

KELP_API BOOL WINAPI PatDisposeBitmapInfo(LPVOID info) {
  return Finish(ResDisposeBitmapInfo(static_cast<PatBitmapInfo*>(info)));
}

KELP_API HBITMAP WINAPI PatLoadBitmap(LPCSTR name) {
  if (!name) {
    Finish(kErrParam);
    return nullptr;
  }
  HBITMAP bitmap = LoadBitmapA(ModuleHandle, name);
  // On failure the error set by LoadBitmapA stays for the caller.
  if (bitmap) SetLastError(0);
  return bitmap;
}

// The result points into the module's own resource data: it is valid while the module stays loaded
// and must not be freed.
KELP_API LPVOID WINAPI PatLoadDIBitmap(LPCSTR name) {
  if (!name) {
    Finish(kErrParam);
    return nullptr;
  }
  HRSRC res = FindResourceA(ModuleHandle, name, reinterpret_cast<LPCSTR>(RT_BITMAP));
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(ModuleHandle, res);
  LPVOID dib = data ? LockResource(data) : nullptr;
  if (dib) SetLastError(0);
  return dib;
}
