/*
 * Builds the path of the driver's help file and derives the help language from the file's name.
 * The name comes either from the driver information or from the value in printer data. Several
 * functions share the context's scratch text, so a path returned from here must be used or copied
 * before the next such call.
 */
#include "common/storage/help_file.h"

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/paths/printer_data.h"
#include "common/storage/fixed_printer_values.h"
#include "common/sys/path_join.h"
#include "common/text/ui_language.h"

namespace {

// The help file's name from the driver information into the scratch text.
const WCHAR* DriverHelpName(DriverContext* ctx) {
  // Overwrites the scratch text; a failed read leaves an empty name, not old contents.
  WCHAR* field = ctx->work->scratch;
  if (!SysGetHelpFileName(ctx->printer, field, kPathChars)) field[0] = 0;
  return field;
}

const WCHAR* HelpValueName(DriverContext* ctx) {
  WCHAR* field = ctx->work->scratch;
  if (!StoreReadHelpFileName(field, kPathChars, ctx)) field[0] = 0;
  return field;
}

}  // namespace

const WCHAR* CtxGetHelpFilePath(DriverContext* ctx) {
  WCHAR name[kPathBuffer];
  bool named = StoreReadHelpFileName(name, kPathBuffer, ctx) != FALSE && name[0];
  WCHAR uiRes[kPathBuffer];
  SysCopyWhole(uiRes, kPathBuffer, CtxGetUiResDllPath(ctx));
  WCHAR path[kPathBuffer];
  WCHAR* field = ctx->work->scratch;
  field[0] = 0;
  // Without a stored name the path maker gets null and has the UI resource path to go by. If it
  // fails, the answer is the empty text set above.
  if (NameMakeHelpFilePath(path, CtxGetDriverDir(ctx), named ? name : nullptr, uiRes))
    SysCopyWhole(field, kPathChars, path);
  return field;
}

const WCHAR* StrGetHelpLangCode(DriverContext* ctx) { return StrLangCodeFromFileName(DriverHelpName(ctx)); }
DWORD StrGetHelpLangIndex(DriverContext* ctx) { return StrLangIndexFromFileName(DriverHelpName(ctx)); }
const WCHAR* StrGetHelpValueLangCode(DriverContext* ctx) {
  return StrLangCodeFromFileName(HelpValueName(ctx));
}
DWORD StrGetHelpValueLangIndex(DriverContext* ctx) { return StrLangIndexFromFileName(HelpValueName(ctx)); }

const WCHAR* StrGetPrinterHelpLangCode(HANDLE printer) {
  WCHAR name[kPathBuffer];
  if (!StoreReadHelpFileNameOf(name, kPathBuffer, printer)) name[0] = 0;
  return StrLangCodeFromFileName(name);
}

void CtxGetHelpLangCode(DriverContext* ctx) {
  // Mode 1 goes by the driver information, other modes by the stored value.
  const WCHAR* code = ctx->work->settingsMode == 1 ? StrGetHelpLangCode(ctx) : StrGetHelpValueLangCode(ctx);
  SysCopyWhole(ctx->work->uiLang, 3, code);
}
