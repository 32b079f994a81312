/*
 * Settles a printer's language, paper, unit and locale code at install, with the pending fields of
 * ctx->work->install as the shared state. InstApplyLocaleDefaults fills them from the user INI
 * when a set is waiting there, otherwise from the locale, lets DmSettleLocaleChoice correct them
 * and then applies the result. "KelpInstDone" is the handshake: 0 marks a waiting set, and reading
 * it writes 1. InstSaveUserIniDefaults goes the other way, from the settings to the INI, and reads
 * the set back at once.
 */
#include "common/install/install_locale.h"

#include "common/context/driver_context.h"
#include "common/devmode/locale_defaults.h"
#include "common/install/install_markers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_code.h"
#include "common/paths/ini_profile.h"
#include "common/paths/user_code_ini.h"
#include "common/sys/file_utils.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/text/text_convert.h"

namespace {

constexpr WCHAR kKelpInstDone[] = TEXT("KelpInstDone");
constexpr WCHAR kDispLang[] = TEXT("DispLang");
constexpr WCHAR kDefPaper[] = TEXT("DefPaper");
constexpr WCHAR kDefUnit[] = TEXT("DefUnit");
constexpr WCHAR kUserCode[] = TEXT("UserCode");
constexpr WCHAR kUserCodeFix[] = TEXT("UserCodeFIX");
constexpr WCHAR kUserCodeString[] = TEXT("UserCodeString");
// The default for reading "KelpInstDone": it is not 0, so an absent key counts as nothing pending.
constexpr UINT kMissing = 0x7FFF;
constexpr WORD kPaperLetter = 1;
constexpr WORD kPaperA4 = 9;
// Counts the terminating null: lstrcpynW keeps at most eight characters of a code.
constexpr DWORD kUserCodeChars = 9;

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

DmLocaleChoice PendingChoice(const InstallWork& w) {
  return DmLocaleChoice{w.pendingLanguage, w.pendingPaper, w.pendingUnit, w.localeCode};
}

void TakeChoice(InstallWork& w, const DmLocaleChoice& c) {
  w.pendingLanguage = c.language;
  w.pendingPaper = c.paper;
  w.pendingUnit = c.unit;
  w.localeCode = c.localeCode;
}

}  // namespace

BOOL InstUserIniPath(DriverContext* ctx, WCHAR* buffer) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  if (!ctx) return FALSE;
  SysJoinDataFolder(buffer, kPathBuffer, kPathUserIni, ctx);
  return buffer[0] != 0;
}

WORD InstGetLocaleCode(DriverContext*) { return DmGetLocaleCode(); }

BOOL InstReadPendingUserIni(const WCHAR* printerName, DriverContext* ctx) {
  if (!Usable(ctx) || !printerName) return FALSE;
  WCHAR ini[kPathBuffer];
  if (!InstUserIniPath(ctx, ini) || !SysFileExists(ini)) return FALSE;
  if (SysIniReadInt(printerName, kKelpInstDone, kMissing, ini) != 0) return FALSE;
  // Read as text first, because the integer read below cannot tell an absent language from a
  // stored 0.
  WCHAR lang[16] = {};
  InstIniReadText(printerName, kDispLang, lang, 16, ini);
  if (!lang[0]) return FALSE;
  InstallWork& w = ctx->work->install;
  w.pendingUserCodeUse = static_cast<BYTE>(SysIniReadInt(printerName, kUserCode, 0, ini));
  w.pendingUserCodeFixed = static_cast<BYTE>(SysIniReadInt(printerName, kUserCodeFix, 0, ini));
  WCHAR code[kPathCodeChars];
  PathIniReadCode(printerName, kUserCodeString, ini, code);
  lstrcpynW(w.pendingUserCode, code, kUserCodeChars);
  // Wipes the local copy only; w.pendingUserCode keeps the code for InstApplyLocaleDefaults.
  SysWipe(code, sizeof(code));
  w.pendingLanguage = static_cast<WORD>(SysIniReadInt(printerName, kDispLang, 0, ini));
  w.pendingPaper = static_cast<WORD>(SysIniReadInt(printerName, kDefPaper, kPaperA4, ini));
  w.pendingUnit = static_cast<WORD>(SysIniReadInt(printerName, kDefUnit, 0, ini));
  // From here on a second call returns FALSE, until something writes "0" again. The mark comes
  // after the reads, so it is set only once the values are in the work area.
  SysIniWriteString(printerName, kKelpInstDone, TEXT("1"), ini);
  return TRUE;
}

void InstLocaleDefaults(const WCHAR*, DriverContext* ctx) {
  if (!Usable(ctx)) return;
  TakeChoice(ctx->work->install, DmLocaleDefaultChoice(ctx));
}

void InstApplyLocaleDefaults(const WCHAR* printerName, DriverContext* ctx) {
  if (!Usable(ctx) || !printerName) return;
  InstallWork& w = ctx->work->install;
  WCHAR ini[kPathBuffer];
  const BOOL haveIni = InstUserIniPath(ctx, ini);
  if (InstReadPendingUserIni(printerName, ctx)) {
    OptSetRaw(ctx, opt::kdmLogCodeUse, w.pendingUserCodeUse);
    OptSetString(ctx, OptFindKey(ctx, opt::kdmLogCode), w.pendingUserCode);
    OptSetRaw(ctx, opt::kdmUserCodeFIX, w.pendingUserCodeFixed);
    // The INI holds no locale code, so it is taken from the user's locale even when the other
    // values were pending.
    w.localeCode = InstGetLocaleCode(ctx);
  } else {
    // Without a pending set the user code options stay as they are; the three values chosen here
    // are written to the INI, but "KelpInstDone" is not touched.
    InstLocaleDefaults(printerName, ctx);
    if (haveIni) {
      InstIniWriteInt(printerName, kDispLang, w.pendingLanguage, ini);
      InstIniWriteInt(printerName, kDefPaper, w.pendingPaper, ini);
      InstIniWriteInt(printerName, kDefUnit, w.pendingUnit, ini);
    }
  }
  // The help file and the driver type have the last word; what they change
  // is pending in the INI too.
  DmLocaleChoice choice = PendingChoice(w);
  // Works on a copy of the pending values; the returned bits say which of them changed, so only
  // those are written to the INI again.
  const UINT changed = DmSettleLocaleChoice(ctx, &choice);
  TakeChoice(w, choice);
  if (haveIni) {
    if (changed & kDmLocaleLanguage) InstIniWriteInt(printerName, kDispLang, w.pendingLanguage, ini);
    if (changed & kDmLocalePaper) InstIniWriteInt(printerName, kDefPaper, w.pendingPaper, ini);
    if (changed & kDmLocaleUnit) InstIniWriteInt(printerName, kDefUnit, w.pendingUnit, ini);
  }
  DmApplyLocaleChoice(ctx, choice);
}

void InstSaveUserIniDefaults(const WCHAR* printerName, DriverContext* ctx) {
  if (!Usable(ctx) || !printerName) return;
  WCHAR ini[kPathBuffer];
  if (!InstUserIniPath(ctx, ini)) return;
  InstIniWriteInt(printerName, kDispLang, static_cast<LONG>(OptGetRaw(ctx, opt::kdmLanguageID)), ini);
  const auto locale = static_cast<WORD>(OptGetRaw(ctx, opt::kdmLocaleID));
  // The paper follows the locale, not a paper option: a locale that passes the Letter test writes
  // 1, another writes 9.
  InstIniWriteInt(printerName, kDefPaper, DmIsLetterLocale(locale) ? kPaperLetter : kPaperA4, ini);
  InstIniWriteInt(printerName, kDefUnit, static_cast<LONG>(OptGetRaw(ctx, opt::kdmDspUnit)), ini);
  InstWriteUserCodeIni(printerName, 0, ctx);
  // Written after the values, so the set is complete when it is marked as waiting. The read that
  // follows takes it into the work area and turns the mark to "1".
  SysIniWriteString(printerName, kKelpInstDone, TEXT("0"), ini);
  InstReadPendingUserIni(printerName, ctx);
}

// Paper and unit change only in the work area here; of the options only kdmLocaleID is set, and
// the INI is not written.
void InstApplyLocaleCode(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  InstallWork& w = ctx->work->install;
  w.localeCode = InstGetLocaleCode(ctx);
  DmPaperAndUnitOfLocale(w.localeCode, &w.pendingPaper, &w.pendingUnit);
  OptSetRaw(ctx, opt::kdmLocaleID, w.localeCode);
}

BOOL InstWriteUserCodeIni(const WCHAR* printerName, int mode, DriverContext* ctx) {
  if (!Usable(ctx) || !printerName) return FALSE;
  WCHAR ini[kPathBuffer];
  if (!InstUserIniPath(ctx, ini)) return FALSE;
  if (mode == 2) {
    SysIniWriteString(printerName, kUserCode, TEXT("0"), ini);
    SysIniWriteString(printerName, kUserCodeFix, TEXT("0"), ini);
    return TRUE;
  }
  if (mode != 0) return FALSE;
  // Mode 0 starts from "no code" and raises the switches only when a code is in use and not empty,
  // so a code left from an earlier run does not survive.
  SysIniWriteString(printerName, kUserCode, TEXT("0"), ini);
  SysIniWriteString(printerName, kUserCodeFix, TEXT("0"), ini);
  SysIniWriteString(printerName, kUserCodeString, TEXT(""), ini);
  WCHAR code[kUserCodeChars] = {};
  OptGetString(ctx, OptFindKey(ctx, opt::kdmLogCode), code, kUserCodeChars);
  if (OptGetRaw(ctx, opt::kdmLogCodeUse) != 0 && code[0]) {
    SysIniWriteString(printerName, kUserCode, TEXT("1"), ini);
    SysIniWriteString(printerName, kUserCodeFix, TEXT("1"), ini);
    PathIniWriteCode(printerName, kUserCodeString, code, ini);
  }
  SysWipe(code, sizeof(code));
  return TRUE;
}
