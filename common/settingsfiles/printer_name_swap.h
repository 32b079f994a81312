// The settings-file engine takes its section from the context's printer-name
// cache; a caller that needs another section puts that name into the cache
// for the call. While names are swapped, the work area's saved-name slot holds
// the context's own printer name (the outermost swap fills it and empties it
// again), so that steps that need the printer itself find it there.
#pragma once

#include "common/context/work_area.h"
#include "platform/win32.h"

struct DriverContext;

class PrinterNameSwap {
 public:
  // Puts `name` into the cache. A name that does not fit leaves the cache as
  // it was and `ok()` false.
  PrinterNameSwap(DriverContext* ctx, const WCHAR* name);
  ~PrinterNameSwap();
  PrinterNameSwap(const PrinterNameSwap&) = delete;
  PrinterNameSwap& operator=(const PrinterNameSwap&) = delete;
  bool ok() const { return ok_; }

 private:
  DriverContext* ctx_;
  WCHAR replaced_[kPathChars];
  bool ok_;
  bool outermost_;
};

// The context's own printer name: the saved name while a swap is in force,
// else the cache.
const WCHAR* SetFileOwnPrinterName(DriverContext* ctx);
