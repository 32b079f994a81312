/*
 * Finds a free settings file name, tests a list file's read-only flag and loads two chapter
 * limits, all from INI sections named after the context's printer. The search writes numbered
 * names behind the folder path in the caller's buffer and probes each with a profile read, so a
 * file without this printer's section counts as free too. Nothing here creates or reserves the
 * file it names.
 */
#include "common/settingsfiles/user_settings_files.h"

#include <initializer_list>

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr int kUserFileCount = 10000;
constexpr WCHAR kUserFilePrefix[] = TEXT("\\user");
constexpr WCHAR kUserFileExtension[] = TEXT(".kst");

// Writes "\userNNNN.kst" at `at`; false when it does not fit.
bool PutFileName(WCHAR* path, DWORD size, DWORD at, int number) {
  // Each array size includes a terminator, hence the minus 2; four digits and one final zero are
  // added. That makes 5 + 4 + 4 + 1 = 14 units from `at` on.
  const DWORD need = at + (sizeof(kUserFilePrefix) + sizeof(kUserFileExtension)) / sizeof(WCHAR) - 2 + 4 + 1;
  if (need > size) return false;
  DWORD n = at;
  for (const WCHAR* p = kUserFilePrefix; *p; ++p) path[n++] = *p;
  // Leading zeros are kept, so 42 becomes 0042.
  for (int div = 1000; div > 0; div /= 10) path[n++] = static_cast<WCHAR>(TEXT('0') + number / div % 10);
  for (const WCHAR* p = kUserFileExtension; *p; ++p) path[n++] = *p;
  path[n] = 0;
  return true;
}

}  // namespace

BOOL CtxListFileWritable(DriverContext* ctx, const WCHAR* file) {
  return SysIniReadInt(CtxGetPrinterName(ctx), TEXT("Readonly"), 0, file) != 1;
}

BOOL CtxNextUserSettingsFile(DriverContext* ctx, WCHAR* path, DWORD size) {
  if (!path || size == 0) return FALSE;
  path[0] = 0;
  const bool perUser = SysIsTerminalServerCached(ctx->printer) && !(ctx->work->kind & kCtxKindInstalling);
  UINT folder = perUser ? SysGetUserDataFolder(path, size, ctx->printer) : SysGetDataFolder(path, size, ctx);
  if (folder == 0) return FALSE;
  const WCHAR* section = CtxGetPrinterName(ctx);
  for (int i = 0; i < kUserFileCount; ++i) {
    // Each try overwrites the last name from the same offset. The names are equally long, so when
    // one does not fit, none will.
    if (!PutFileName(path, size, folder, i)) break;
    if (SysIniReadInt(section, TEXT("KstMachine"), 0, path) == 0) return TRUE;
  }
  path[0] = 0;
  return FALSE;
}

void CtxLoadChapterLimits(DriverContext* ctx) {
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  const WCHAR* section = CtxGetPrinterName(ctx);
  for (WORD id : {opt::wdmChapterMax, opt::wdmChapterTrayMax})
    OptSetRaw(ctx, id, SysIniReadInt(section, OptGetKeyName(ctx, id), 0, ini));
}
