// Printer device contexts of the program that plays the graphics engine, and
// ExtEscape, which hands an escape on such a DC to the driver's DrvEscape with
// the DC's surface, as the graphics engine does for a printer.
#include "platform/gdi_engine.h"
#include "platform/src/gdi_internal.h"
#include "platform/src/internal.h"

namespace {

struct PrinterDc : kelpwin::gdi::Dc {
  HDEV hdev = nullptr;
  SURFOBJ* pso = nullptr;
};

}  // namespace

namespace kelp::gdi {

HDC CreatePrinterDC(HDEV hdev, SURFOBJ* pso) {
  auto d = std::make_shared<PrinterDc>();
  d->type = OBJ_DC;
  d->hdev = hdev;
  d->pso = pso;
  d->st.pen = GetStockObject(BLACK_PEN);
  d->st.brush = GetStockObject(WHITE_BRUSH);
  d->st.font = GetStockObject(SYSTEM_FONT);
  return static_cast<HDC>(kelpwin::gdi::Add(d));
}

void DeletePrinterDC(HDC hdc) {
  if (kelpwin::gdi::As<PrinterDc>(hdc)) kelpwin::gdi::Remove(hdc);
}

}  // namespace kelp::gdi

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  auto dc = kelpwin::gdi::As<kelpwin::gdi::Dc>(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  if (cjInput < 0 || cjOutput < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto printer = std::dynamic_pointer_cast<PrinterDc>(dc);
  if (!printer) return 0;
  auto escape = reinterpret_cast<PFN_DrvEscape>(
      reinterpret_cast<void*>(kelp::gdi::DeviceFunction(printer->hdev, INDEX_DrvEscape)));
  if (!escape) return 0;
  ULONG r = escape(printer->pso, static_cast<ULONG>(iEscape), static_cast<ULONG>(cjInput),
                   const_cast<char*>(lpInData), static_cast<ULONG>(cjOutput), lpOutData);
  return static_cast<int>(r);
}
