/*
 * Fetches printer facts from the spooler when first asked for and keeps them in the context's work
 * area. The getters test whether a fact is still unknown, fetch the level 2 information if so, and
 * answer from the work area. One fetch through the common query fills every fact still missing, so
 * a later getter often needs no spooler call.
 */
#include "common/sys/printer_facts.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "common/tables/supported_models.h"

namespace {

constexpr LONG kRemote = 1;
constexpr LONG kLocal = 2;

}  // namespace

BOOL SysCopyIfWhole(WCHAR* field, DWORD size, const WCHAR* text) {
  if (!field || !text) return FALSE;
  DWORD n = 0;
  while (text[n]) {
    // The count must stay below size to leave room for the terminator: with size 4, "abc" is
    // copied and "abcd" is refused at its fourth character.
    if (++n >= size) return FALSE;
  }
  std::memcpy(field, text, n * sizeof(WCHAR));
  field[n] = 0;
  return TRUE;
}

void CtxCachePrinterInfo(const PRINTER_INFO_2W* info, DriverContext* ctx) {
  if (!info || !ctx || !ctx->work) return;
  ContextWorkArea& w = *ctx->work;
  if (w.remoteState == 0) w.remoteState = SysInfoHasServerName(info) ? kRemote : kLocal;
  if (!w.printerName[0]) SysCopyIfWhole(w.printerName, kPathChars, info->pPrinterName);
  if (!w.driverName[0]) SysCopyIfWhole(w.driverName, kPathChars, info->pDriverName);
  // Attributes need a flag of their own because 0 is a valid value, whereas a zero remote state or
  // an empty name means not yet known.
  if (!w.attributesKnown) {
    w.attributes = info->Attributes;
    w.attributesKnown = 1;
  }
}

BOOL CtxQueryRemotePrinter(DriverContext* ctx) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(ctx->printer, 2));
  if (!info) return FALSE;
  CtxCachePrinterInfo(info, ctx);
  SysFree(info);
  return TRUE;
}

LONG CtxIsRemotePrinter(DriverContext* ctx) {
  if (!ctx || !ctx->work) return kLocal;
  // A failed fetch is recorded as local, so the spooler is not asked again for this fact.
  if (ctx->work->remoteState == 0 && !CtxQueryRemotePrinter(ctx)) ctx->work->remoteState = kLocal;
  return ctx->work->remoteState;
}

DWORD CtxTestPrinterAttribute(DWORD mask, DriverContext* ctx) {
  if (!ctx || !ctx->work) return 0;
  if (!ctx->work->attributesKnown) CtxQueryRemotePrinter(ctx);
  return mask & ctx->work->attributes;
}

BOOL CtxIsBidiEnabled(DriverContext* ctx) {
  return CtxTestPrinterAttribute(PRINTER_ATTRIBUTE_ENABLE_BIDI, ctx) != 0;
}

const WCHAR* CtxGetPrinterName(DriverContext* ctx) {
  // Context and work area must exist here. A name that could not be fetched or did not fit stays
  // empty, and the next call asks again.
  if (!ctx->work->printerName[0]) CtxQueryRemotePrinter(ctx);
  return ctx->work->printerName;
}

const WCHAR* CtxGetDriverName(DriverContext* ctx) {
  ContextWorkArea& w = *ctx->work;
  if (!w.driverName[0]) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(ctx->printer, 2));
    if (info) SysCopyIfWhole(w.driverName, kPathChars, info->pDriverName);
    SysFree(info);
  }
  // The fallback is stored like a fetched name, so once it is in place neither this function nor
  // the caching above replaces it.
  if (!w.driverName[0]) SysCopyIfWhole(w.driverName, kPathChars, TblFallbackDriverName(ctx));
  return w.driverName;
}
