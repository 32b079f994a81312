/*
 * Applies the settings that INI files hold for a printer being installed to its options, printer
 * data, registry values and job items. InstApplyBatchKeys takes the single keys of the printer's
 * section, removes them and leaves notes in ctx->work->install. InstApplyBatchSettingsFile reads
 * these notes when it loads the settings file the section names, so it has to run second or the
 * file would override the keys. Both can set the kInstDrvInstSet mark, on which
 * InstContextMarkerStep later hands the saved items to the job-control library once.
 * InstApplyDefaultPackage is a separate way in, for a package named by the driver INI.
 */
#include "common/install/batch_install.h"

#include <initializer_list>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/install/default_lists.h"
#include "common/install/install_keys.h"
#include "common/install/install_locale.h"
#include "common/install/install_markers.h"
#include "common/install/install_seams.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/paths/user_code_ini.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/stored_options.h"
#include "common/storage/stored_user_code.h"
#include "common/sys/administrator.h"
#include "common/sys/file_utils.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WCHAR kStar[] = TEXT("*");
constexpr WCHAR kSetUserCode[] = TEXT("SetUserCode");
constexpr WCHAR kSetUserId[] = TEXT("SetUserID");
constexpr WCHAR kSetOwnerId[] = TEXT("SetOwnerID");
constexpr WCHAR kSetAuthMode[] = TEXT("SetAuthenticationMode");
constexpr WCHAR kSetAuthSecureMode[] = TEXT("SetAuthenticationSecureMode");
constexpr WCHAR kSetAuthNetworkKey[] = TEXT("SetAuthenticationNetworkKey");
constexpr WCHAR kSetAuthUserName[] = TEXT("SetAuthenticationUserName");
constexpr WCHAR kKelpDirectory[] = TEXT("KELPDirectory");
constexpr WCHAR kKelpDirectoryClient[] = TEXT("KELPDirectoryClient");
constexpr WCHAR kSpoolDirectory[] = TEXT("SpoolDirectory");
constexpr WCHAR kSpoolDirectoryAll[] = TEXT("SpoolDirectoryAll");
constexpr WCHAR kKelpDirectoryValue[] = TEXT("_KELPDirectory");
constexpr WCHAR kKelpDirectoryClientValue[] = TEXT("_KELPDirectoryClient");
constexpr WCHAR kPackageExtension[] = TEXT("ksb");

// Authentication bits of the work area.
constexpr BYTE kAuthMode = 0x1;
// This bit and kAuthMode say that the batch keys decided the switch, so its value is put back
// after a settings file has been loaded.
constexpr BYTE kAuthSecure = 0x2;
constexpr BYTE kAuthKeyGiven = 0x4;
// A "cleared" bit comes together with its "given" bit: an empty network key yields 0x0F, an empty
// user name 0x31.
constexpr BYTE kAuthKeyCleared = 0x8;
constexpr BYTE kAuthUserGiven = 0x10;
constexpr BYTE kAuthUserCleared = 0x20;

// Default for integer reads that must tell a missing key from a stored 0. A stored 32767 therefore
// counts as missing too.
constexpr UINT kMissing = 0x7FFF;
constexpr DWORD kTextChars = 261;

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

BOOL AuthenticationSwitch(DriverContext* ctx) { return UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0); }

// A value read with the default "*"; present when it is not "*" (an empty
// value counts as present).
bool ReadStarred(const WCHAR* ini, const WCHAR* section, const WCHAR* key, WCHAR* buffer, DWORD chars) {
  buffer[0] = 0;
  // The star as default separates a missing key from an empty one, which a plain empty default
  // could not. A value that is itself "*" counts as missing.
  SysIniReadString(section, key, kStar, buffer, chars, ini);
  buffer[chars - 1] = 0;
  return lstrcmpW(buffer, kStar) != 0;
}

void Remove(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
  SysIniWriteString(section, key, nullptr, ini);
}

void RemoveKeepTime(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
  SysIniWriteKeepTime(section, key, nullptr, ini);
}

// The ANSI form of `text` into `out` (`capacity` bytes); its length, or -1
// when it does not fit.
int AnsiOf(const WCHAR* text, char* out, int capacity) {
  if (!text[0]) {
    out[0] = 0;
    return 0;
  }
  // The returned count includes the terminator, so "AB" gives 3 and the answer is 2. A count of 0
  // means the conversion failed, for instance for lack of room.
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
  return n > 0 ? n - 1 : -1;
}

bool AllDigits(const char* s) {
  // Empty text has no digits to show and fails, unlike in LettersAndDigits, where it passes.
  if (!s[0]) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

bool LettersAndDigits(const char* s) {
  for (; *s; ++s) {
    const char c = *s;
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// Text of `text` with at most `maxBytes` ANSI bytes of letters and digits.
bool ValidAlnum(const WCHAR* text, int maxBytes) {
  char ansi[260];
  const int n = AnsiOf(text, ansi, sizeof(ansi));
  // The length test refuses empty text and text that did not fit the buffer (-1) before the
  // characters are looked at.
  return n > 0 && n <= maxBytes && LettersAndDigits(ansi);
}

void WriteJobItems(DriverContext* ctx, DWORD mask) {
  const InstSeams& seams = InstSeamsInUse();
  // The job-control functions are reached through pointers that may be null, in which case that
  // step is skipped. The items are written first and saved afterwards.
  if (seams.jobWriteMasked) seams.jobWriteMasked(ctx, mask);
  if (seams.jobSaveItems) seams.jobSaveItems(ctx, mask);
}

// The printer's user code and its use flag stored as the User Code page
// stores them: the code protected in the per-driver INI, the printer's data
// holding it emptied. 0 when the code could not be kept.
int StoreLogCode(DriverContext* ctx) {
  StoreSaveKey(ctx->printer, ctx, OptFindKey(ctx, opt::kdmLogCodeUse), nullptr);
  StoreSaveKey(ctx->printer, ctx, OptFindKey(ctx, opt::kdmLogCode), nullptr);
  // Only this last step decides the answer. The option keys saved above must already hold the flag
  // and code to be kept.
  return StoreSaveUserCode(ctx);
}

// A path of a settings file named by an INI: a relative one is taken in the
// driver directory.
void MakeAbsolute(WCHAR* path, DriverContext* ctx) { SetFileResolveDriverRelative(path, kPathBuffer, ctx); }

// A path that is still relative has no drive and is refused, so MakeAbsolute has to come first.
bool UsableFile(const WCHAR* path) {
  return SysHasDrive(path) && SysFileExists(path) && StrHasShortExtension(StrFileNamePart(path));
}

// A folder value with "%SYSTEMDRIVE%" or (with `root`) "%SYSTEMROOT%" in front
// replaced; FALSE when it does not fit.
bool ExpandFolderMacro(WCHAR (&folder)[kPathBuffer], bool root) {
  WCHAR windows[kPathBuffer] = {};
  GetWindowsDirectoryW(windows, kPathBuffer);
  // Answers true when the macro is not in front, leaving the folder as it was, and false only when
  // the replaced text would be too long.
  auto replace = [&](const WCHAR* macro, const WCHAR* with, DWORD withLength) {
    const DWORD m = SysTextLength(macro);
    for (DWORD i = 0; i < m; ++i) {
      // A folder shorter than the macro differs at its terminator, so the loop never reads beyond
      // the text.
      WCHAR c = folder[i];
      if (c >= 'a' && c <= 'z') c = static_cast<WCHAR>(c - 'a' + 'A');
      if (c != macro[i]) return true;
    }
    WCHAR out[kPathBuffer];
    // The count given to lstrcpynW includes the terminator, hence the one added.
    lstrcpynW(out, with, static_cast<int>(withLength) + 1);
    if (!SysAppendWhole(out, kPathBuffer, folder + m)) return false;
    SysCopyWhole(folder, kPathBuffer, out);
    return true;
  };
  // Two characters of the Windows folder are its drive: with C:\Windows, "%SystemDrive%\Spool"
  // becomes "C:\Spool".
  if (!replace(TEXT("%SYSTEMDRIVE%"), windows, 2)) return false;
  // With C:\Windows, "%SYSTEMROOT%\Data" becomes "C:\Windows\Data". A folder already changed by
  // the step above begins with a drive and does not match here.
  if (root && !replace(TEXT("%SYSTEMROOT%"), windows, SysTextLength(windows))) return false;
  return true;
}

// A plain file of that name does not count.
bool FolderExists(const WCHAR* folder) {
  const DWORD a = GetFileAttributesW(folder);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The mark goes to three places because its readers differ: InstIsBatchInstallDone asks the
// printer's data, while InstApplyBatchSettingsFile asks the model INI on a terminal server.
void MarkBatchDone(DriverContext* ctx, const WCHAR* familyIni, const WCHAR* printerName) {
  SysClearReadOnly(familyIni);
  InstWriteBatchInstallDone(familyIni, printerName, 1);
  WCHAR modelIni[kPathBuffer];
  SysCopyWhole(modelIni, kPathBuffer, CtxGetModelIniPath(ctx));
  InstWriteBatchInstallDone(modelIni, printerName, 1);
  InstWriteBatchInstallDoneData(ctx->printer, 1);
}

// A text option := value (an empty value clears it).
void SetText(DriverContext* ctx, WORD id, const WCHAR* value) {
  OptSetString(ctx, OptFindKey(ctx, id), value);
}

}  // namespace

// The answer points into the work area and is built anew by each call, so callers copy it before
// going on. Without a work area it is an empty text.
const WCHAR* InstGetSysIniPath(DriverContext* ctx) {
  if (!ctx || !ctx->work) return TEXT("");
  SysJoinSystemDir(ctx->work->familyIniPath, kPathChars, kInstFamilyIni);
  return ctx->work->familyIniPath;
}

// Two kinds of key are told apart. A settings file, user ID or owner ID counts only with a value,
// while the user code, authentication and folder keys count even when empty, because empty means
// "clear it". So a lone "SetUserCode=" makes a batch section, and a lone "SetOwnerID=" does not.
// The spool folder keys are not looked at.
BOOL InstSectionHasBatchKeys(const WCHAR* ini, const WCHAR* section) {
  if (!ini || !ini[0] || !section || !section[0]) return FALSE;
  WCHAR value[kTextChars];
  InstIniReadText(section, kInstDefaultKst, value, kTextChars, ini);
  if (value[0]) return TRUE;
  if (ReadStarred(ini, section, kSetUserCode, value, kTextChars)) return TRUE;
  InstIniReadText(section, kSetUserId, value, kTextChars, ini);
  if (value[0]) return TRUE;
  InstIniReadText(section, kSetOwnerId, value, kTextChars, ini);
  if (value[0]) return TRUE;
  // There is no context at this point, only an INI and a section name, so the switch is asked
  // without one.
  if (AuthenticationSwitch(nullptr))
    for (const WCHAR* key : {kSetAuthMode, kSetAuthSecureMode, kSetAuthNetworkKey, kSetAuthUserName})
      if (ReadStarred(ini, section, key, value, kTextChars)) return TRUE;
  return ReadStarred(ini, section, kKelpDirectory, value, kTextChars) ||
         ReadStarred(ini, section, kKelpDirectoryClient, value, kTextChars);
}

BOOL InstHasBatchSettings(const WCHAR* printerName) {
  WCHAR ini[kPathBuffer];
  SysJoinSystemDir(ini, kPathBuffer, kInstFamilyIni);
  return ini[0] && SysFileExists(ini) && InstSectionHasBatchKeys(ini, printerName);
}

// Same test as InstHasBatchSettings, but on the printer's driver INI instead of the family INI in
// the system directory.
BOOL InstHasBatchSettingsAlt(const WCHAR* printerName, HANDLE printer) {
  WCHAR ini[kPathBuffer] = {};
  SysGetDriverIniPath(printer, ini, nullptr);
  return ini[0] && SysFileExists(ini) && InstSectionHasBatchKeys(ini, printerName);
}

// Takes the section name from the printer itself. A name that cannot be read stays empty and gives
// FALSE.
BOOL InstHasBatchSection(HANDLE printer) {
  WCHAR name[kPathBuffer] = {};
  SysGetPrinterName(printer, name, kPathBuffer);
  WCHAR ini[kPathBuffer];
  SysJoinSystemDir(ini, kPathBuffer, kInstFamilyIni);
  if (!name[0] || !ini[0] || !SysFileExists(ini)) return FALSE;
  return SysIniHasSection(name, ini) && InstSectionHasBatchKeys(ini, name);
}

BOOL InstIsBatchInstallDone(HANDLE printer) {
  // The size must be exactly four bytes, which is how InstWriteBatchInstallDoneData stores the
  // mark. Data of another size counts as not done.
  DWORD value = 0, got = 0;
  return PathReadPrinterDataSized(printer, &value, sizeof(value), kInstBatchInstallDone, &got) &&
         got == sizeof(value) && value != 0;
}

BOOL InstWriteBatchInstallDoneData(HANDLE printer, DWORD value) {
  return StoreWritePrinterDataBinary(printer, &value, sizeof(value), kInstBatchInstallDone);
}

BOOL InstWriteBatchInstallDone(const WCHAR* ini, const WCHAR* section, DWORD value) {
  return InstIniWriteInt(section, kInstBatchInstallDone, static_cast<LONG>(value), ini);
}

BOOL InstWriteDrvInstSet(const WCHAR* ini, const WCHAR* section, DWORD value) {
  return InstIniWriteInt(section, kInstDrvInstSet, static_cast<LONG>(value), ini);
}

namespace {

// The job's user code among the printer's saved job items: its value read
// into the context. The install keeps it emptied there, the printer's code
// being the one kept: an empty item takes the printer's code when it is in
// use. A clear value an earlier build saved is taken as it stands. False
// when the printer's data holds no such item.
bool LoadSavedJobCode(DriverContext* ctx) {
  if (!StoreReadKeyByName(ctx->printer, ctx, OptFindKey(ctx, opt::kdmUserCode))) return false;
  OptionKey* key = OptFindKey(ctx, opt::kdmUserCode);
  // Room for eight characters and the terminator.
  WCHAR code[9] = {};
  OptGetString(ctx, key, code, 9);
  // A code already in the item is left alone; the printer's own code only fills an empty one.
  if (!code[0] && StoreUserCodeForJob(ctx, code)) OptSetString(ctx, key, code);
  SysWipe(code, sizeof code);
  return true;
}

// A job's user code that an earlier build left in the clear among the
// printer's saved job items, where every user of the printer reads it, is
// emptied there. While that item still waits to be handed to the
// job-control library (`pending`), nobody has changed the printer's code
// since the install that saved it: a printer without a code of its own
// keeps it as its protected code first. Afterwards the item is read no more
// (the library has the code), and a printer's code the administrator
// changed or removed meanwhile stays as it is. Only a user who may change
// the printer's settings empties it; anyone else leaves it for the next
// start of such a user, and a code that cannot be kept protected leaves it
// too.
void EmptyClearJobCode(DriverContext* ctx, bool pending) {
  OptionKey* key = OptFindKey(ctx, opt::kdmUserCode);
  const WCHAR* name = key && key->info ? key->info->name : nullptr;
  char clear[9] = {};
  DWORD got = 0;
  // Nothing is done when the item is missing or already empty, so repeated calls after the first
  // success cost only this read.
  if (!name || !PathReadPrinterDataSized(ctx->printer, clear, sizeof clear, name, &got) || got == 0 ||
      !clear[0])
    return;
  // Printer data may come without a terminator, and the conversion below reads up to one.
  clear[sizeof clear - 1] = 0;
  if (SysMayManagePrinter(ctx)) {
    // Stays true when there is nothing to rescue, so the item is then emptied. Only a failed
    // StoreLogCode turns it off.
    bool kept = true;
    WCHAR stored[kPathCodeChars] = {};
    // The printer's own code takes precedence: the clear one is adopted only where no form of a
    // stored code is found.
    if (pending && PathUserCodeIni(ctx).ReadCodeForm(stored) == PathCodeForm::kNone) {
      WCHAR code[9] = {};
      MultiByteToWideChar(CP_ACP, 0, clear, -1, code, 9);
      code[8] = 0;
      // Flag and code go into the options first, because StoreLogCode saves what the options hold.
      OptSetRaw(ctx, opt::kdmLogCodeUse, 1);
      OptSetString(ctx, OptFindKey(ctx, opt::kdmLogCode), code);
      kept = StoreLogCode(ctx) != 0;
      SysWipe(code, sizeof code);
    }
    SysWipe(stored, sizeof stored);
    if (kept) StoreWriteKeyByName(ctx->printer, ctx, key);
  }
  SysWipe(clear, sizeof clear);
}

}  // namespace

// Runs the hand-over at most once per install mark, then clears out an old job code. Without a
// usable context nothing is read or written.
void InstContextMarkerStep(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  WCHAR family[kPathBuffer];
  SysCopyWhole(family, kPathBuffer, InstGetSysIniPath(ctx));
  const WCHAR* name = CtxGetPrinterSection(ctx);
  // Remembered before the mark is reset below, because EmptyClearJobCode must still know that this
  // call was the one with items waiting.
  const bool pending = family[0] && name && SysFileExists(family) && InstReadDrvInstSet(family, name);
  if (pending) {
    const InstSeams& seams = InstSeamsInUse();
    if (seams.jobLoadSavedItems) seams.jobLoadSavedItems(ctx, kJobBatchItems);
    if (seams.jobWriteMasked) seams.jobWriteMasked(ctx, kJobBatchItems);
    // The user code goes separately and only when the printer's data holds the item. It has to be
    // read before EmptyClearJobCode empties it.
    if (LoadSavedJobCode(ctx) && seams.jobWriteMasked) seams.jobWriteMasked(ctx, kJobUserCode);
    // Reset last, so that the next start does not hand over the same items again.
    InstWriteDrvInstSet(family, name, 0);
  }
  EmptyClearJobCode(ctx, pending);
}

BOOL InstReadDrvInstSet(const WCHAR* ini, const WCHAR* section) {
  const UINT value = SysIniReadInt(section, kInstDrvInstSet, kMissing, ini);
  // Both 0 and a missing key mean that nothing is waiting.
  return value != 0 && value != kMissing;
}

BOOL InstReadBatchInstKst(DriverContext* ctx) {
  if (!ctx || !ctx->work) return FALSE;
  WCHAR ini[kPathBuffer] = {};
  if (!SysBuildModelIniPath(ini, nullptr, 0, ctx->printer)) return FALSE;
  WCHAR value[kTextChars];
  InstIniReadText(CtxGetPrinterSection(ctx), kInstBatchInstKst, value, kTextChars, ini);
  // Tells only that a name is recorded in the model INI, not that such a file exists.
  return value[0] != 0;
}

// Four cases: no key, an empty one (clear the code), digits (set it) and other text (keep the code
// as it is). kdmPrintLog and `changed` carry the outcome to InstApplyBatchKeys, batchUserCodeMark
// to InstApplyBatchSettingsFile.
int InstApplyUserCodeKey(const WCHAR* familyIni, const WCHAR* printerName, int* changed, DriverContext* ctx) {
  if (!Usable(ctx)) return 0;
  // Reset first, so a mark from an earlier run cannot keep the settings file's code out.
  ctx->work->install.batchUserCodeMark = 0;
  WCHAR code[9];
  const bool present = ReadStarred(familyIni, printerName, kSetUserCode, code, 9);
  char ansi[32];
  int isChanged = 0;
  if (!present) {
    OptSetRaw(ctx, opt::kdmPrintLog, 0);
  } else if (!code[0]) {
    // The options are emptied before WriteJobItems and StoreLogCode, which pass on what the
    // options hold. The mark set below keeps a settings file from bringing a code back.
    InstWriteUserCodeIni(printerName, 2, ctx);
    OptSetRaw(ctx, opt::kdmLogCodeUse, 0);
    OptSetRaw(ctx, opt::kdmUserCodeFIX, 0);
    SetText(ctx, opt::kdmLogCode, TEXT(""));
    SetText(ctx, opt::kdmUserCode, TEXT(""));
    WriteJobItems(ctx, kJobUserCode);
    StoreLogCode(ctx);
    isChanged = 1;
    ctx->work->install.batchUserCodeMark = 1;
    OptSetRaw(ctx, opt::kdmPrintLog, 0);
  } else if (AnsiOf(code, ansi, sizeof(ansi)) > 0 && AllDigits(ansi)) {
    // With "1234", both code options become 1234, the use flag and kdmPrintLog become 1, and the
    // mark makes this code win over one in the settings file.
    OptSetRaw(ctx, opt::kdmLogCodeUse, 1);
    SetText(ctx, opt::kdmLogCode, code);
    SetText(ctx, opt::kdmUserCode, code);
    WriteJobItems(ctx, kJobUserCode);
    StoreLogCode(ctx);
    isChanged = 1;
    ctx->work->install.batchUserCodeMark = 1;
    OptSetRaw(ctx, opt::kdmPrintLog, 1);
  } else {
    // Text that is not all digits is reported as a change, but the mark stays 0, so a code in the
    // settings file can still be taken.
    isChanged = 1;
    OptSetRaw(ctx, opt::kdmPrintLog, 0);
  }
  // Removed in all four cases: the code does not stay readable in the INI and is not applied
  // again.
  Remove(familyIni, printerName, kSetUserCode);
  if (changed) *changed = isChanged;
  return 1;
}

// Keeps three results apart: `bits` for the later file load, `mask` for the job items to write,
// and the answer, which is 1 as soon as a key was found, even if its value was refused.
int InstApplyIdentityKeys(const WCHAR* familyIni, const WCHAR* printerName, DriverContext* ctx) {
  if (!Usable(ctx)) return 0;
  BYTE bits = 0;
  DWORD mask = 0;
  int result = 0;
  bool modeValueGiven = false;

  WCHAR value[130];
  // The buffer is one character longer than the limit of 8 needs: a nine-character ID arrives with
  // nine and is refused, where a tighter read would cut it to a valid one. The other reads below
  // leave the same extra room.
  InstIniReadText(printerName, kSetUserId, value, 10, familyIni);
  if (value[0]) {
    result = 1;
    if (ValidAlnum(value, 8)) {
      SetText(ctx, opt::kdmUserID, value);
      mask = kJobUserId;
    }
  }
  Remove(familyIni, printerName, kSetUserId);

  InstIniReadText(printerName, kSetOwnerId, value, 18, familyIni);
  if (value[0]) {
    result = 1;
    char ansi[64];
    const int n = AnsiOf(value, ansi, sizeof(ansi));
    // The owner may hold any characters; only the ANSI length counts. Nine characters of two bytes
    // each make 18 and are refused.
    if (n > 0 && n <= 16) {
      SetText(ctx, opt::kdmOwnerName, value);
      mask |= kJobOwner;
    }
  }
  Remove(familyIni, printerName, kSetOwnerId);

  if (AuthenticationSwitch(ctx)) {
    // The network key is a secret: its value leaves the file as it is read.
    if (ReadStarred(familyIni, printerName, kSetAuthNetworkKey, value, 34)) {
      // The keys are taken from the strongest to the weakest: network key, secure mode, user name,
      // mode. Each implies the switches it needs and removes the weaker keys for them, so the
      // later reads find those missing.
      if (!value[0]) {
        SetText(ctx, opt::wdmAuthenticationNetworkKey, TEXT(""));
        bits |= kAuthMode | kAuthSecure | kAuthKeyGiven | kAuthKeyCleared;
        mask |= kJobNetworkKey;
      } else if (ValidAlnum(value, 32)) {
        SetText(ctx, opt::wdmAuthenticationNetworkKey, value);
        bits |= kAuthMode | kAuthSecure | kAuthKeyGiven;
        mask |= kJobNetworkKey;
      }
      SysWipe(value, sizeof(value));
      // A network key needs both switches on, so "SetAuthenticationSecureMode=0" beside it has no
      // effect. A refused key turns them on as well but sets no bits, and a settings file may then
      // still change them.
      OptSet(ctx, opt::kdmPrnFuncAuthenticationSecureMode, 1);
      OptSet(ctx, opt::kdmPrnFuncAuthenticationMode, 1);
      Remove(familyIni, printerName, kSetAuthSecureMode);
      Remove(familyIni, printerName, kSetAuthMode);
      result = 1;
    }
    // Done outside the condition, so a value refused as invalid is overwritten with a blank and
    // removed too.
    SysIniWriteString(printerName, kSetAuthNetworkKey, TEXT(" "), familyIni);
    Remove(familyIni, printerName, kSetAuthNetworkKey);

    if (ReadStarred(familyIni, printerName, kSetAuthSecureMode, value, 3)) {
      if (!value[0]) {
        // An empty value turns the secure mode off, yet the authentication mode itself is switched
        // on below.
        OptSet(ctx, opt::kdmPrnFuncAuthenticationSecureMode, 0);
        bits |= kAuthMode | kAuthSecure;
      } else if (!lstrcmpW(value, TEXT("0")) || !lstrcmpW(value, TEXT("1"))) {
        OptSet(ctx, opt::kdmPrnFuncAuthenticationSecureMode, value[0] == TEXT('1') ? 1 : 0);
        bits |= kAuthMode | kAuthSecure;
        // Only an explicit "0" or "1" counts here. It brings about the install mark further down
        // even when no job item has to be written.
        modeValueGiven = true;
      }
      OptSet(ctx, opt::kdmPrnFuncAuthenticationMode, 1);
      Remove(familyIni, printerName, kSetAuthMode);
      result = 1;
    }
    Remove(familyIni, printerName, kSetAuthSecureMode);

    if (ReadStarred(familyIni, printerName, kSetAuthUserName, value, 130)) {
      // The user name needs the authentication mode but says nothing about the secure mode, so
      // kAuthSecure is not set.
      if (!value[0]) {
        SetText(ctx, opt::wdmAuthenticationUserName, TEXT(""));
        bits |= kAuthMode | kAuthUserGiven | kAuthUserCleared;
        mask |= kJobAuthUserName;
      } else if (ValidAlnum(value, 128)) {
        SetText(ctx, opt::wdmAuthenticationUserName, value);
        bits |= kAuthMode | kAuthUserGiven;
        mask |= kJobAuthUserName;
      }
      OptSet(ctx, opt::kdmPrnFuncAuthenticationMode, 1);
      Remove(familyIni, printerName, kSetAuthMode);
      result = 1;
    }
    Remove(familyIni, printerName, kSetAuthUserName);

    // Still present only if none of the three keys above was given, since each of them removes it.
    if (ReadStarred(familyIni, printerName, kSetAuthMode, value, 3)) {
      if (!value[0]) {
        OptSet(ctx, opt::kdmPrnFuncAuthenticationMode, 0);
        bits |= kAuthMode;
      } else if (!lstrcmpW(value, TEXT("0")) || !lstrcmpW(value, TEXT("1"))) {
        OptSet(ctx, opt::kdmPrnFuncAuthenticationMode, value[0] == TEXT('1') ? 1 : 0);
        bits |= kAuthMode;
        modeValueGiven = true;
      }
      result = 1;
    }
    Remove(familyIni, printerName, kSetAuthMode);
  }
  // InstApplyBatchSettingsFile uses these bits to decide which values to put back over those of
  // the file.
  ctx->work->install.batchAuthBits = bits;

  if (mask || modeValueGiven) {
    if (mask) {
      const InstSeams& seams = InstSeamsInUse();
      // A cleared key is written by itself, and its bit leaves the mask so that the common write
      // below does not repeat it.
      if (bits & kAuthKeyCleared) {
        SetText(ctx, opt::wdmAuthenticationNetworkKey, TEXT(""));
        WriteJobItems(ctx, kJobNetworkKey);
        mask &= ~kJobNetworkKey;
      }
      // A cleared user name is reported by a notification instead of an item write, hence its bit
      // is dropped too.
      if (bits & kAuthUserCleared) {
        if (seams.jobNotify) seams.jobNotify(ctx, kJobNotifyUserNameCleared);
        mask &= ~kJobAuthUserName;
      }
      WriteJobItems(ctx, mask);
    }
    // A read-only INI would refuse the mark, and InstContextMarkerStep would then never hand the
    // items over.
    SysClearReadOnly(familyIni);
    InstWriteDrvInstSet(familyIni, printerName, 1);
  }
  return result;
}

int InstApplySpoolKeys(const WCHAR* ini, const WCHAR* printerName, DriverContext* ctx) {
  if (!ini || !ini[0] || !printerName || !ctx) return 1;
  WCHAR folder[kPathBuffer];
  WCHAR all[32];
  const bool present = ReadStarred(ini, printerName, kSpoolDirectory, folder, kPathBuffer);
  SysIniReadString(printerName, kSpoolDirectoryAll, TEXT("OFF"), all, 32, ini);
  // Compared exactly: "on" in small letters leaves the folder with this printer alone, while "ON"
  // puts it into the registry.
  const bool toRegistry = lstrcmpW(all, TEXT("ON")) == 0;
  if (present && folder[0]) {
    // The folder must exist and leave room for 21 more characters: 238 characters pass (259), 239
    // do not (260).
    if (ExpandFolderMacro(folder, false) && FolderExists(folder) && SysTextLength(folder) + 21 < MAX_PATH) {
      // Size in bytes with the terminator: "C:\Spool" has 8 characters and gives 18.
      const DWORD bytes = (SysTextLength(folder) + 1) * sizeof(WCHAR);
      if (toRegistry)
        StoreWriteDriverRegistry(kSpoolDirectory, folder, bytes);
      else
        PathWritePrinterDataString(ctx->printer, folder, bytes, kSpoolDirectory);
    }
  } else if (present && toRegistry) {
    // An empty folder clears the registry value only with "ON". Otherwise the printer's stored
    // folder stays.
    StoreWriteDriverRegistry(kSpoolDirectory, TEXT(""), sizeof(WCHAR));
  }
  // Both keys go even when the folder was refused, so it is not tried again at the next run.
  RemoveKeepTime(ini, printerName, kSpoolDirectory);
  RemoveKeepTime(ini, printerName, kSpoolDirectoryAll);
  return 1;
}

int InstApplyFolderKeys(HANDLE printer, const WCHAR* printerName, const WCHAR* ini) {
  if (!ini || !ini[0] || !printerName || !SysFileExists(ini)) return 1;
  WCHAR folder[kPathBuffer];
  if (ReadStarred(ini, printerName, kKelpDirectory, folder, kPathBuffer)) {
    // An empty value clears the stored folder, while one that does not exist leaves the stored one
    // alone.
    if (!folder[0]) {
      StoreWriteDriverRegistry(kKelpDirectoryValue, TEXT(""), sizeof(WCHAR));
    } else if (ExpandFolderMacro(folder, true) && FolderExists(folder)) {
      const DWORD n = SysTextLength(folder);
      // The backslash is added before the length is tested, so it counts too: up to 213 characters
      // pass the limit of 46 spare ones. "D:\Data" ends up as "D:\Data\_kelp".
      if (n && folder[n - 1] != TEXT('\\')) SysAppendWhole(folder, kPathBuffer, TEXT("\\"));
      if (SysTextLength(folder) + 46 < MAX_PATH && SysAppendWhole(folder, kPathBuffer, TEXT("_kelp")))
        StoreWriteDriverRegistry(kKelpDirectoryValue, folder, (SysTextLength(folder) + 1) * sizeof(WCHAR));
    }
    RemoveKeepTime(ini, printerName, kKelpDirectory);
  }
  // The client folder is taken only for a printer that is not remote. It is stored as written,
  // with macros unexpanded and without asking whether it exists, and an empty value keeps the
  // stored one.
  if (!SysIsRemotePrinter(printer) &&
      ReadStarred(ini, printerName, kKelpDirectoryClient, folder, kPathBuffer)) {
    // Written with its terminator, so that no reader runs past the text.
    if (folder[0])
      PathWritePrinterDataString(printer, folder, (SysTextLength(folder) + 1) * sizeof(WCHAR),
                                 kKelpDirectoryClientValue);
    RemoveKeepTime(ini, printerName, kKelpDirectoryClient);
  }
  return 1;
}

int InstApplyFolderKeysDriverIni(HANDLE printer, const WCHAR* printerName) {
  WCHAR ini[kPathBuffer] = {};
  // If no path is found the buffer stays empty, and InstApplyFolderKeys then does nothing and
  // answers 1.
  SysGetDriverIniPath(printer, ini, nullptr);
  return InstApplyFolderKeys(printer, printerName, ini);
}

int InstApplyFolderKeysFamilyIni(HANDLE printer, const WCHAR* printerName) {
  WCHAR ini[kPathBuffer];
  SysJoinSystemDir(ini, kPathBuffer, kInstFamilyIni);
  return InstApplyFolderKeys(printer, printerName, ini);
}

// First half of a batch install. It answers 0 when there is no usable context, no family INI, or a
// batch section that names no settings file.
int InstApplyBatchKeys(DriverContext* ctx) {
  if (!Usable(ctx)) return 0;
  WCHAR family[kPathBuffer];
  SysCopyWhole(family, kPathBuffer, InstGetSysIniPath(ctx));
  if (!family[0] || !SysFileExists(family)) return 0;
  WCHAR name[kPathBuffer];
  SysCopyWhole(name, kPathBuffer, CtxGetPrinterSection(ctx));
  int result = 1;
  if (InstSectionHasBatchKeys(family, name)) {
    WCHAR file[kPathBuffer];
    InstIniReadText(name, kInstDefaultKst, file, kPathBuffer, family);
    if (file[0]) {
      // A relative name has to be completed before the file is opened for presets and quality.
      MakeAbsolute(file, ctx);
      const WCHAR* language = ListGetLanguageSection(ctx);
      InstInstallDefaultPresets(file, language, kInstDefaultsCopy | kInstDefaultsFirstInstall, ctx, 0,
                                nullptr);
      InstInstallDefaultQuality(file, language, kInstDefaultsCopy | kInstDefaultsFirstInstall, ctx);
    } else {
      // With no settings file to come, the batch is finished here. Otherwise the mark is left to
      // InstApplyBatchSettingsFile.
      result = 0;
      MarkBatchDone(ctx, family, name);
    }
  }
  int changed = 0;
  // The single keys come after the presets and are applied even when the section has no batch
  // keys, so that leftovers are removed.
  InstApplyUserCodeKey(family, name, &changed, ctx);
  InstApplyIdentityKeys(family, name, ctx);
  // The condition groups as (PrintLog on or changed) ? 1 : 0, so an emptied or refused code sets
  // the flag as well.
  ctx->work->install.batchUserCodeFlag = OptGetRaw(ctx, opt::kdmPrintLog) != 0 || changed ? 1 : 0;
  WCHAR driverIni[kPathBuffer];
  SysCopyWhole(driverIni, kPathBuffer, CtxGetDriverIniPath(ctx));
  // The driver INI comes first, so the family INI wins where both name a folder for the same
  // place.
  InstApplySpoolKeys(driverIni, name, ctx);
  InstApplySpoolKeys(family, name, ctx);
  return result;
}

void InstLoadSettingsFile(const WCHAR* file, const WCHAR*, DriverContext* ctx) {
  if (!Usable(ctx) || !file) return;
  SetFileLoad(file, kSfInstall, ctx);
  SetFileWriteDumpRanges(file, kSfInstall | kSfRead, ctx);
  // Reduces the file's value to 0 or 1.
  OptSetRaw(ctx, opt::kdmPresentUIMode, OptGetRaw(ctx, opt::kdmUIModeChange) ? 1 : 0);
}

void InstLoadCustomSizes(const WCHAR* file, const WCHAR* language, DriverContext* ctx) {
  if (!Usable(ctx) || !file || !language) return;
  // A missing count gives 0. Read as signed, a negative entry stays below zero and the loop does
  // not run; too large a count is cut to the number of slots.
  auto count = static_cast<INT>(SysIniReadInt(language, kListFreeSizeCount, 0, file));
  if (count > kListCustomSizes) count = kListCustomSizes;
  for (int i = 0; i < count; ++i) {
    // Emptied before each load, so that a section lacking a value does not inherit it from the
    // size before.
    OptSetString(ctx, OptFindKey(ctx, opt::wdmFreeSizeName), TEXT(""));
    for (WORD id :
         {opt::wdmFreeSizeWidth, opt::wdmFreeSizeLength, opt::wdmFreeSizeTray, opt::wdmFreeSizeOrient})
      OptSetRaw(ctx, id, 0);
    WCHAR section[kListSectionChars];
    ListMakeCustomSizeKey(section, i, ctx);
    // A section that cannot be loaded leaves its slot as it was; the following sizes keep their
    // own numbers.
    if (ListLoadSection(ctx, file, section, kSfCustomSize)) ListSaveCustomSize(ctx, i);
  }
}

void InstLoadStamps(const WCHAR* file, const WCHAR* language, DriverContext* ctx) {
  if (!Usable(ctx) || !file || !language) return;
  const int n = ListGetFileStampCount(file, language);
  // The count only grows: with 5 stamps stored and 3 in the file it stays 5, and the first three
  // are replaced.
  if (ListGetStampCount(ctx) < n) ListSetStampCount(ctx, n);
  // Kept aside and put back after the loop, so that loading stamps does not change which one is
  // selected.
  const UINT64 selected = OptGetRaw(ctx, opt::kdmWmID);
  for (int i = 0; i < n; ++i) {
    ListLoadFileStamp(file, i, ctx);
    ListSaveStamp(ctx, i);
  }
  OptSetRaw(ctx, opt::kdmWmID, selected);
}

// Second half of a batch install, after InstApplyBatchKeys. It answers 1 only when the file was
// loaded, its package lists included.
int InstApplyBatchSettingsFile(DWORD flags, DriverContext* ctx, BOOL quiet) {
  if (!Usable(ctx)) return 0;
  WCHAR family[kPathBuffer];
  SysCopyWhole(family, kPathBuffer, InstGetSysIniPath(ctx));
  WCHAR name[kPathBuffer];
  SysCopyWhole(name, kPathBuffer, CtxGetPrinterSection(ctx));
  WCHAR modelIni[kPathBuffer];
  SysCopyWhole(modelIni, kPathBuffer, CtxGetModelIniPath(ctx));
  const bool batch = SysFileExists(family) && InstSectionHasBatchKeys(family, name);
  const bool terminal = SysIsTerminalServerCached(ctx->printer) != FALSE;
  // Without batch keys the call goes on only when it is quiet, on a terminal server, and the model
  // INI says a batch was done before. The file name then comes from the model INI as well.
  if (!batch && !(quiet && terminal && SysIniReadInt(name, kInstBatchInstallDone, 0, modelIni) != 0))
    return 0;

  WCHAR file[kPathBuffer];
  InstIniReadText(name, kInstDefaultKst, file, kPathBuffer, !batch && terminal ? modelIni : family);
  if (!file[0]) {
    InstWriteInstallKeys(ctx, kInstKeysNoBatch, nullptr);
    return 0;
  }
  MakeAbsolute(file, ctx);
  const WCHAR* language = ListGetLanguageSection(ctx);
  int result = 0;
  if (!language || !language[0] || !UsableFile(file)) {
    InstWriteInstallKeys(ctx, kInstKeysNoBatch, nullptr);
  } else {
    result = 1;
    InstallWork& w = ctx->work->install;
    const BOOL auth = AuthenticationSwitch(ctx);
    // What the batch keys set stays, whatever the file says.
    WCHAR userId[16] = {}, owner[24] = {}, key[40] = {}, user[136] = {};
    // Copied before the load, which may overwrite these options.
    OptGetString(ctx, OptFindKey(ctx, opt::kdmUserID), userId, 16);
    OptGetString(ctx, OptFindKey(ctx, opt::kdmOwnerName), owner, 24);
    UINT64 mode = 0, secure = 0;
    if (auth) {
      mode = OptGet(ctx, opt::kdmPrnFuncAuthenticationMode);
      secure = OptGet(ctx, opt::kdmPrnFuncAuthenticationSecureMode);
      OptGetString(ctx, OptFindKey(ctx, opt::wdmAuthenticationNetworkKey), key, 40);
      OptGetString(ctx, OptFindKey(ctx, opt::wdmAuthenticationUserName), user, 136);
    }
    // Taken before the file changes options. Both outcomes below pop it exactly once, with TRUE
    // only after a failure.
    CtxSnapshotPush(ctx);
    InstLoadSettingsFile(file, language, ctx);
    // An empty ID was not set by a key, so the file's own value is allowed to stand.
    if (userId[0]) SetText(ctx, opt::kdmUserID, userId);
    if (owner[0]) SetText(ctx, opt::kdmOwnerName, owner);
    // Tested by bit, not by text, because an empty network key is a valid order to clear it and
    // must also win over the file.
    if (auth && (w.batchAuthBits & kAuthKeyGiven)) SetText(ctx, opt::wdmAuthenticationNetworkKey, key);
    if (auth && (w.batchAuthBits & kAuthUserGiven)) SetText(ctx, opt::wdmAuthenticationUserName, user);
    SysWipe(key, sizeof(key));
    if (!InstLoadPackageLists(file, language, flags | kInstDefaultsFirstInstall | kInstDefaultsRegister,
                              ctx)) {
      CtxSnapshotPop(ctx, TRUE);
      result = 0;
    } else {
      CtxSnapshotPop(ctx, FALSE);
    }
    // Comes after the snapshot is popped, so the switches set by the keys hold whether the load
    // succeeded or not.
    if (auth && (w.batchAuthBits & kAuthMode)) OptSet(ctx, opt::kdmPrnFuncAuthenticationMode, mode);
    if (auth && (w.batchAuthBits & kAuthSecure)) OptSet(ctx, opt::kdmPrnFuncAuthenticationSecureMode, secure);
    InstWriteInstallKeys(ctx, kInstKeysBatch, file);
  }
  if (result) {
    InstLoadCustomSizes(file, language, ctx);
    InstLoadStamps(file, language, ctx);
    DWORD mask = kJobBatchItems;
    WCHAR familyFile[kTextChars];
    InstIniReadText(name, kInstDefaultKst, familyFile, kTextChars, family);
    // The file's code is taken only if the key step neither set nor cleared one, and only when the
    // family INI names the file, not when the name came from the model INI.
    if (ctx->work->install.batchUserCodeMark == 0 && familyFile[0]) {
      WCHAR code[9] = {};
      InstIniReadText(language, OptGetKeyName(ctx, opt::kdmUserCode), code, 9, file);
      char ansi[32];
      if (AnsiOf(code, ansi, sizeof(ansi)) > 0 && AllDigits(ansi)) {
        OptSetRaw(ctx, opt::kdmPrintLog, 0);
        // The file's code is the printer's, kept as the User Code page keeps
        // it (the job items hold it emptied).
        OptSetRaw(ctx, opt::kdmLogCodeUse, 1);
        SetText(ctx, opt::kdmLogCode, code);
        SetText(ctx, opt::kdmUserCode, code);
        // Without this bit neither the job item nor the printer's own code would be written below.
        mask |= kJobUserCode;
      }
      SysWipe(code, sizeof code);
      SysWipe(ansi, sizeof ansi);
    }
    WriteJobItems(ctx, mask);
    SysClearReadOnly(family);
    // Tells InstContextMarkerStep to pass the saved items on at the next start.
    InstWriteDrvInstSet(family, name, 1);
    if (mask & kJobUserCode) StoreLogCode(ctx);
  }
  // The file is tried once: the batch counts as done whatever became of it.
  MarkBatchDone(ctx, family, name);
  // The absolute path moves to another key. The section stays a record of what was used but no
  // longer counts as naming a file to install.
  SysIniWriteString(name, kInstDefaultKstName, file, family);
  Remove(family, name, kInstDefaultKst);
  return result;
}

// The answer is 1 in every case; whether the package was loaded shows only in the marks written
// below.
int InstApplyDefaultPackage(DWORD flags, int mode, DriverContext* ctx) {
  if (!Usable(ctx)) return 1;
  const WCHAR* language = ListGetLanguageSection(ctx);
  WCHAR driverIni[kPathBuffer], modelIni[kPathBuffer], name[kPathBuffer];
  SysCopyWhole(driverIni, kPathBuffer, CtxGetDriverIniPath(ctx));
  SysCopyWhole(modelIni, kPathBuffer, CtxGetModelIniPath(ctx));
  SysCopyWhole(name, kPathBuffer, CtxGetPrinterSection(ctx));
  WCHAR file[kPathBuffer] = {};
  // The section here is the language, not the printer, so one entry serves all printers using this
  // driver INI.
  if (language && language[0]) InstIniReadText(language, kInstDefaultKst, file, kPathBuffer, driverIni);
  if (file[0]) {
    MakeAbsolute(file, ctx);
    DWORD length = 0;
    const WCHAR* extension = StrFindExtension(file, &length);
    // The length excludes the dot, so "office.KSB" gives 3 and matches regardless of case.
    const bool package = extension && length == 3 && !lstrcmpiW(extension, kPackageExtension);
    if (package && SysHasDrive(file) && SysFileExists(file)) {
      const int ok = InstLoadPackageLists(file, language, flags, ctx);
      // A package that fails to load writes 0, which also takes back a mark left from before.
      InstWriteBatchInstallDone(modelIni, name, ok ? 1 : 0);
      // Mode 2 leaves the printer's data untouched, so InstIsBatchInstallDone keeps its former
      // answer.
      if (mode != 2) InstWriteBatchInstallDoneData(ctx->printer, ok ? 1 : 0);
      OptSetRaw(ctx, opt::kdmBatchInst, ok ? 1 : 0);
      InstWriteInstallKeys(ctx, kInstKeysPackage, file);
    }
  }
  InstWriteInstallKeys(ctx, kInstKeysNoBatch, nullptr);
  WCHAR family[kPathBuffer];
  SysCopyWhole(family, kPathBuffer, InstGetSysIniPath(ctx));
  // Removes the traces of an earlier batch install from the family INI, where a later start would
  // still find them.
  if (family[0] && SysFileExists(family)) {
    Remove(family, name, kInstDefaultKstName);
    Remove(family, name, kInstBatchInstallDone);
  }
  return 1;
}
