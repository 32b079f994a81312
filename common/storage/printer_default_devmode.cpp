/*
 * Reads a printer's default device mode out of its PRINTER_INFO_2 record and checks sizes ahead of
 * copying it to a caller. A PrinterDevmode object owns the record while a function runs, and the
 * bytes it hands out are gone once it is destroyed. The Copy and Load functions demand the
 * driver's exact sizes, and the Load functions also check the private part, while
 * StorePrinterInfoDevmode takes other shapes and cuts them to the room given. A separate registry
 * lookup answers for the companion tools.
 */
#include "common/storage/printer_default_devmode.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/paths/printer_data.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"

namespace {

// PRINTER_INFO_2 of a printer with the bytes of its device mode that lie inside
// the spooler's record. Frees the record on every path.
class PrinterDevmode {
 public:
  explicit PrinterDevmode(HANDLE printer) : info_(SysGetPrinterInfo(printer, 2)) {
    if (!info_) return;
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info_);
    const auto* dm = reinterpret_cast<const BYTE*>(p2->pDevMode);
    const SIZE_T blockSize = GlobalSize(info_);
    // A device mode outside the record's block counts as absent, because the number of readable
    // bytes could not be worked out for it.
    if (!dm || dm < info_ || dm >= info_ + blockSize) return;
    devmode_ = dm;
    // In a block of 2,000 bytes, a device mode at offset 600 leaves 1,400.
    available_ = blockSize - static_cast<SIZE_T>(dm - info_);
  }
  ~PrinterDevmode() { SysFree(info_); }
  // A copied object would free the same record a second time.
  PrinterDevmode(const PrinterDevmode&) = delete;
  PrinterDevmode& operator=(const PrinterDevmode&) = delete;

  bool present() const { return devmode_ != nullptr; }
  // dmSize + dmDriverExtra, or 0 when the record cannot hold the header fields.
  DWORD claimed() const {
    // dmDriverExtra lies behind dmSize, so room up to its end covers both fields.
    if (!devmode_ || available_ < dm::kOffDriverExtra + 2) return 0;
    return static_cast<DWORD>(dm::Get16(devmode_, dm::kOffSize)) + dm::Get16(devmode_, dm::kOffDriverExtra);
  }
  // The driver's own shape, wholly inside the record.
  bool ownShape() const {
    // The sum alone does not prove the shape: 200 + 1,036 also makes 1,236, so each part is
    // compared as well.
    return claimed() == dm::kDevmodeSize && available_ >= dm::kDevmodeSize &&
           dm::Get16(devmode_, dm::kOffSize) == dm::kPublicSize &&
           dm::Get16(devmode_, dm::kOffDriverExtra) == dm::kPrivateSize;
  }
  const BYTE* bytes() const { return devmode_; }
  SIZE_T available() const { return available_; }

 private:
  // Owned by the object; devmode_ points into this block and must not outlive it.
  BYTE* info_;
  const BYTE* devmode_ = nullptr;
  SIZE_T available_ = 0;
};

HANDLE PrinterOf(const DriverContext* ctx) { return ctx ? ctx->printer : nullptr; }

}  // namespace

BOOL StoreHasPrinterDefaultDevmode(HANDLE printer) {
  return PrinterDevmode(printer).present() ? TRUE : FALSE;
}

BOOL StoreCopyPrinterDefaultDevmodeTo(DriverContext* ctx, BYTE* out) {
  if (!out) return FALSE;
  PrinterDevmode source(PrinterOf(ctx));
  if (!source.ownShape()) return FALSE;
  std::memcpy(out, source.bytes(), dm::kDevmodeSize);
  return TRUE;
}

BOOL StoreCopyPrinterDefaultDevmode(DriverContext* ctx) {
  return ctx && ctx->settings ? StoreCopyPrinterDefaultDevmodeTo(ctx, ctx->settings) : FALSE;
}

BOOL StoreLoadPrinterDefaultDevmodeOf(HANDLE printer, BYTE* out) {
  // Checked in a copy of its own: a device mode of another driver or model
  // leaves `out` as it was.
  if (!out) return FALSE;
  PrinterDevmode source(printer);
  if (!source.ownShape()) return FALSE;
  BYTE copy[dm::kDevmodeSize];
  std::memcpy(copy, source.bytes(), dm::kDevmodeSize);
  if (!DmIsPrivateSameSizeIn(copy, dm::kDevmodeSize)) return FALSE;
  std::memcpy(out, copy, dm::kDevmodeSize);
  return TRUE;
}

BOOL StoreLoadPrinterDefaultDevmodeTo(DriverContext* ctx, BYTE* out) {
  return StoreLoadPrinterDefaultDevmodeOf(PrinterOf(ctx), out);
}

BOOL StoreLoadPrinterDefaultDevmode(DriverContext* ctx) {
  return ctx && ctx->settings ? StoreLoadPrinterDefaultDevmodeTo(ctx, ctx->settings) : FALSE;
}

DWORD StorePrinterInfoDevmode(DriverContext* ctx, BYTE* out, DWORD capacity) {
  PrinterDevmode source(PrinterOf(ctx));
  DWORD whole = source.claimed();
  if (whole == 0) return 0;
  // A claim of 1,500 bytes with 1,400 available becomes 1,400, so the copy below cannot read past
  // the record.
  if (whole > source.available()) whole = static_cast<DWORD>(source.available());
  if (out && capacity) std::memcpy(out, source.bytes(), whole < capacity ? whole : capacity);
  // This size is not cut to `capacity`, so a caller can ask for it with a null `out` or notice
  // that its copy was shortened.
  return whole;
}

BOOL StoreIsCompanionInstalled(int kind) {
  const WCHAR* key = nullptr;
  const WCHAR* name = nullptr;
  if (kind == 2) {
    key = TEXT("Software\\ORLIX\\ToolBlend\\JobWeaver");
    name = TEXT("INSTALL_COUNT");
  } else if (kind == 8) {
    key = TEXT("Software\\ORLIX\\ToolBlend\\Preview");
    name = TEXT("VERSION");
  } else {
    return FALSE;
  }
  DWORD value = 0;
  return StoreReadMachineValue(key, name, &value, sizeof value) && value != 0 ? TRUE : FALSE;
}
