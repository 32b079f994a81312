/*
 * Moves a printer's user code and its use flag between the context's options, chiefly kdmLogCode
 * and kdmLogCodeUse, and three outside places: the printer's data, the INI and a provider DLL. The
 * loaders fill the options from the printer's data or the INI, and give an INI without a code its
 * first values. UcodeSetFlags asks the DLL; when it answers, ctx->work holds the printer's own
 * code beside the provider's. UcodeSaveMru uses both copies, so it belongs after a fetch in the
 * same context. The provider operations test UcodeProviderEnabled first and change nothing while
 * it is off.
 */
#include "ui64/usercode/user_code.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/install/batch_install.h"
#include "common/install/install_markers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/paths/user_code_ini.h"
#include "common/storage/stored_options.h"
#include "common/storage/stored_user_code.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "ui64/usercode/user_code_store.h"

namespace {

constexpr WCHAR kProviderKey[] = TEXT("Software\\ORLIX\\orxucode\\Providers");
constexpr WCHAR kProviderValue[] = TEXT("ProviderDLL");
constexpr DWORD kProviderPathBytes = 1025;
constexpr DWORD kCodeChars = 9;  // eight characters and the terminator
constexpr DWORD kProviderCodeBytes = 32;
constexpr int kStatusNoData = 232;  // ERROR_NO_DATA

// Negative leaves the choice to CtxUserCodeProviderEnabled(), 0 turns the provider off, and any
// other value turns it on.
int g_providerSwitch = -1;

using OpenDataFn = int(WINAPI*)(DWORD, DWORD, DWORD, HANDLE*);
using CloseDataFn = int(WINAPI*)(HANDLE, DWORD);
using GetCodeFn = int(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, char*, DWORD*);

// The provider while a fetch runs.
struct Provider {
  HMODULE module = nullptr;
  OpenDataFn open = nullptr;
  CloseDataFn close = nullptr;
  GetCodeFn get = nullptr;
  HANDLE data = nullptr;
  ~Provider() {
    // The close function lives in the module, so the data handle goes back before FreeLibrary
    // unloads it.
    if (data && close) close(data, 0);
    if (module) FreeLibrary(module);
  }
};

bool Remote(DriverContext* ctx) { return CtxIsRemotePrinter(ctx) == 1; }

void SetText(DriverContext* ctx, WORD id, const WCHAR* text) {
  if (OptionKey* k = OptFindKey(ctx, id)) OptSetString(ctx, k, text);
}

void GetText(DriverContext* ctx, WORD id, WCHAR (&out)[kCodeChars]) {
  out[0] = 0;
  if (OptionKey* k = OptFindKey(ctx, id)) OptGetString(ctx, k, out, kCodeChars);
}

// The provider's library: an absolute path with a drive letter and no ".."
// from the machine's registry, a plain file; never a bare name that the
// search path would resolve.
bool Bind(Provider& p) {
  // The limit is in bytes: 1025 / 2 + 1 gives 513 characters, so the query reaches at most into
  // element 512. That element is set to zero afterwards, because a registry string may lack its
  // terminator. A longer value fails the query.
  WCHAR path[kProviderPathBytes / sizeof(WCHAR) + 1] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProviderKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = kProviderPathBytes;
  const LONG r = RegQueryValueExW(key, kProviderValue, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  path[kProviderPathBytes / sizeof(WCHAR)] = 0;
  // A drive letter alone is not enough: C:x.dll depends on the drive's current directory, so index
  // 2 has to be a backslash.
  if (!SysHasDrive(path) || path[2] != u'\\') return false;
  // Refuses a path component that starts with two dots, as in C:\a\..\b.dll; dots inside a name,
  // as in C:\a..b.dll, pass.
  for (const WCHAR* s = path; *s; ++s)
    if (s[0] == u'.' && s[1] == u'.' && (s == path || s[-1] == u'\\' || s[-1] == u'/')) return false;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  p.module = LoadLibraryW(path);
  if (!p.module) return false;
  p.open = GetProcAddressAs<OpenDataFn>(p.module, "KUCOpenUCDataA");
  p.close = GetProcAddressAs<CloseDataFn>(p.module, "KUCCloseUCDataA");
  p.get = GetProcAddressAs<GetCodeFn>(p.module, "KUCGetClientUserCodeA");
  // One missing export fails the bind; the caller's Provider already holds the module and frees it
  // when it goes out of scope.
  return p.open && p.close && p.get;
}

// Asks the provider; 1 when it answered (a code, or none).
int FetchFromProvider(DriverContext* ctx) {
  int answer = 0;
  {
    // The inner scope closes the data and unloads the library before the INI is saved.
    Provider p;
    if (Bind(p) && p.open(0, 1, 0, &p.data) == 0) {
      char code[kProviderCodeBytes + 1] = {};
      DWORD size = kProviderCodeBytes;
      const int status = p.get(p.data, 0, 0, 0, code, &size);
      if (status == 0 || status == kStatusNoData) {
        code[kProviderCodeBytes] = 0;
        code[kCodeChars - 1] = 0;  // at most eight characters
        // No data and an empty code count as the same answer: the code is emptied, both flags
        // become 0, and the function still returns 1.
        const bool none = status == kStatusNoData || code[0] == 0;
        if (none) std::memset(code, 0, sizeof(code));
        OptSetRaw(ctx, opt::kdmUserCodeFIX, none ? 0 : 1);
        OptSetRaw(ctx, opt::kdmLogCodeUse, none ? 0 : 1);
        WCHAR wide[kCodeChars] = {};
        MultiByteToWideChar(CP_ACP, 0, code, -1, wide, kCodeChars - 1);
        // This reads kdmLogCode, so it has to run before that option is overwritten below;
        // otherwise the printer's own code could not be put back by UcodeSaveMru.
        UcodeRememberOwnCode(ctx);
        UcodeSetProviderCode(ctx, wide);
        SetText(ctx, opt::kdmLogCode, wide);
        SetText(ctx, opt::kdmDllLogCode, wide);
        StoreWriteKeyToPrinterData(ctx->printer, ctx, OptFindKey(ctx, opt::kdmDllLogCode));
        answer = 1;
      }
    }
  }
  // Runs whether or not the provider answered; after a failed fetch the options are still as they
  // were on entry.
  if (!Remote(ctx)) UcodeSaveToIni(ctx);
  return answer;
}

int LoadForContext(DriverContext* ctx) {
  // A remote printer with kdmServerLogCode set keeps the options it has; otherwise they come from
  // the INI.
  if (Remote(ctx) && OptGetRaw(ctx, opt::kdmServerLogCode)) return 1;
  return UcodeLoadFromIni(ctx);
}

// The INI when the provider is in use: the four cases of the printer.
int SyncIniForProvider(DriverContext* ctx) {
  PathUserCodeIni ini(ctx);
  if (Remote(ctx)) {
    // Without kdmServerLogCode a remote printer loses its code and use flag; with it the options
    // stay. Both INI flags are cleared either way.
    if (!OptGetRaw(ctx, opt::kdmServerLogCode)) {
      OptSetRaw(ctx, opt::kdmLogCodeUse, 0);
      SetText(ctx, opt::kdmLogCode, TEXT(""));
    }
    ini.WriteFlag(kPathUserCodeFlag, 0);
    ini.WriteFlag(kPathUserCodeFixed, 0);
    return 1;
  }
  WCHAR code[kCodeChars];
  // With kdmPrintLog on, the option's code wins over the INI's and is marked both used and fixed.
  // An empty code is written too, but does not replace the most recent one.
  if (OptGetRaw(ctx, opt::kdmPrintLog)) {
    GetText(ctx, opt::kdmLogCode, code);
    ini.WriteFlag(kPathUserCodeFlag, 1);
    ini.WriteFlag(kPathUserCodeFixed, 1);
    ini.WriteCode(code);
    if (code[0]) ini.WriteMru(code);
    return 1;
  }
  WCHAR own[kCodeChars], mru[kCodeChars];
  const bool exists = ini.Exists();
  const bool codeTest = exists && ini.ReadCode(own);
  const bool mruTest = exists && ini.ReadMru(mru);
  const WCHAR* family = InstGetSysIniPath(ctx);
  // Batch needs both the file and a non-zero flag. A printer whose INI has a code then matches
  // none of the branches below, and its INI and options stay untouched.
  const bool batch = family && GetFileAttributesW(family) != INVALID_FILE_ATTRIBUTES &&
                     ctx->work->install.batchUserCodeFlag != 0;
  // The most recent code stands in for a missing one: with mru 1234, the option and the INI both
  // take 1234, but with the use flag 0.
  if (!codeTest && mruTest) {
    OptSetRaw(ctx, opt::kdmLogCodeUse, 0);
    SetText(ctx, opt::kdmLogCode, mru);
    ini.WriteFlag(kPathUserCodeFlag, 0);
    ini.WriteCode(mru);
    ini.WriteFlag(kPathUserCodeFixed, 0);
  } else if (!codeTest) {
    ini.WriteFlag(kPathUserCodeFlag, 0);
    ini.WriteCode(TEXT(""));
    ini.WriteFlag(kPathUserCodeFixed, 0);
    ini.WriteMru(TEXT(""));
  } else if (!batch) {
    // The printer's own code is kept and only its use and fixed flags are cleared.
    ini.WriteFlag(kPathUserCodeFlag, 0);
    OptSetRaw(ctx, opt::kdmLogCodeUse, 0);
    SetText(ctx, opt::kdmLogCode, own);
    ini.WriteFlag(kPathUserCodeFixed, 0);
    if (own[0]) ini.WriteMru(own);
  }
  return 1;
}

}  // namespace

BOOL UcodeProviderEnabled() {
  return g_providerSwitch < 0 ? CtxUserCodeProviderEnabled() : (g_providerSwitch ? TRUE : FALSE);
}
void UcodeSetProviderSwitchForTest(int on) { g_providerSwitch = on; }

int UcodeLoadServerPushed(DriverContext* ctx) {
  if (!ctx || Remote(ctx)) return 0;
  BYTE serverUse = 0;
  DWORD got = 0;
  // Exactly one non-zero byte makes the pushed values count; anything else falls back to the INI.
  if (PathReadPrinterDataSized(ctx->printer, &serverUse, 1, TEXT("ServerUse"), &got) && got == 1 &&
      serverUse) {
    BYTE use = 0;
    char code[kCodeChars] = {};
    PathReadPrinterDataSized(ctx->printer, &use, 1, TEXT("UserCodeUse"), &got);
    PathReadPrinterDataSized(ctx->printer, code, kCodeChars, TEXT("UserCode"), &got);
    code[kCodeChars - 1] = 0;
    WCHAR wide[kCodeChars] = {};
    MultiByteToWideChar(CP_ACP, 0, code, -1, wide, kCodeChars - 1);
    OptSetRaw(ctx, opt::kdmLogCodeUse, use);
    SetText(ctx, opt::kdmLogCode, wide);
    return 1;
  }
  return UcodeLoadFromIni(ctx);
}

int UcodeLoadFromIni(DriverContext* ctx) {
  if (!ctx) return 0;
  PathUserCodeIni ini(ctx);
  int use = 0;
  WCHAR code[kCodeChars] = {};
  if (ini.Exists()) {
    WCHAR mru[kCodeChars];
    const bool mruTest = ini.ReadMru(mru);
    if (ini.ReadCode(code)) {
      use = ini.ReadFlag(kPathUserCodeFlag);
    } else {
      // The most recent code, or an empty one if there is none, becomes this printer's code, with
      // the use flag still 0.
      if (mruTest) lstrcpynW(code, mru, kCodeChars);
      ini.WriteFlag(kPathUserCodeFlag, 0);
      ini.WriteCode(code);
    }
  } else {
    ini.WriteFlag(kPathUserCodeFlag, 0);
    ini.WriteCode(TEXT(""));
    ini.WriteMru(TEXT(""));
  }
  // Read after the branches, none of which writes the fixed flag.
  const int fixed = ini.ReadFlag(kPathUserCodeFixed);
  OptSetRaw(ctx, opt::kdmLogCodeUse, static_cast<BYTE>(use));
  SetText(ctx, opt::kdmLogCode, code);
  SetText(ctx, opt::kdmDllLogCode, code);
  OptSetRaw(ctx, opt::kdmUserCodeFIX, static_cast<BYTE>(fixed));
  return 1;
}

void UcodeSaveToIni(DriverContext* ctx) { StoreSaveUserCode(ctx); }

int UcodeLoadFromProvider(DriverContext* ctx) {
  if (!UcodeProviderEnabled()) return 1;
  return ctx ? SyncIniForProvider(ctx) : 0;
}

int UcodeRefreshFromProvider(DriverContext* ctx) {
  if (!UcodeProviderEnabled()) return 1;
  return ctx ? LoadForContext(ctx) : 0;
}

void UcodeSetFlags(DriverContext* ctx) {
  if (!UcodeProviderEnabled() || !ctx) return;
  const int got = FetchFromProvider(ctx);
  // The flag says that the provider answered, not that it has a code: a no-data answer gives 1 as
  // well.
  const BYTE flag = got ? 1 : 0;
  StoreWritePrinterDataBinary(ctx->printer, &flag, 1, TEXT("DllUserCodeUse"));
  OptSetRaw(ctx, opt::kdmUserCodeGet, flag);
  OptSetRaw(ctx, opt::kdmUserCodeDLL, flag);
}

void UcodeSaveMru(DriverContext* ctx) {
  if (!UcodeProviderEnabled() || !ctx) return;
  if (OptGetRaw(ctx, opt::kdmUserCodeGet) == 1) {
    WCHAR own[kCodeChars], provider[kCodeChars];
    UcodeOwnCode(ctx, own);
    UcodeProviderCode(ctx, provider);
    // The provider's code sits in kdmLogCode only during the save; the own code goes back right
    // after it.
    SetText(ctx, opt::kdmLogCode, provider);
    UcodeSaveToIni(ctx);
    SetText(ctx, opt::kdmLogCode, own);
  } else {
    UcodeSaveToIni(ctx);
  }
}
