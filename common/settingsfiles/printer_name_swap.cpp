/*
 * Replaces the context's cached printer name for the lifetime of an object. Nested swaps form a
 * stack: each keeps the name it replaced, and the outermost also fills and empties the shared
 * saved-name slot, so they must end in reverse order.
 */
#include "common/settingsfiles/printer_name_swap.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

PrinterNameSwap::PrinterNameSwap(DriverContext* ctx, const WCHAR* name)
    : ctx_(ctx), ok_(false), outermost_(false) {
  replaced_[0] = 0;
  if (!ctx || !name) return;
  ContextWorkArea& w = *ctx->work;
  const WCHAR* own = CtxGetPrinterName(ctx);  // fetched now, so that it is there to keep
  // Tested before anything is changed, so the destructor has nothing to undo.
  if (SysTextLength(name) >= kPathChars) return;
  std::memcpy(replaced_, own, sizeof(replaced_));
  if (!w.savedPrinterName[0]) {
    std::memcpy(w.savedPrinterName, own, sizeof(w.savedPrinterName));
    outermost_ = true;
  }
  SysCopyWhole(w.printerName, kPathChars, name);
  ok_ = true;
}

PrinterNameSwap::~PrinterNameSwap() {
  if (!ok_) return;
  ContextWorkArea& w = *ctx_->work;
  std::memcpy(w.printerName, replaced_, sizeof(w.printerName));
  if (outermost_) w.savedPrinterName[0] = 0;
}

const WCHAR* SetFileOwnPrinterName(DriverContext* ctx) {
  const ContextWorkArea& w = *ctx->work;
  return w.savedPrinterName[0] ? w.savedPrinterName : CtxGetPrinterName(ctx);
}
