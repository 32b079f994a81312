/*
 * Fills the context's wdmSpecial keys, which limit what a user is offered, from two sources. One
 * load goes from the driver INI to a user information file, picks one section of it by user,
 * driver or printer name, and reads one integer per function. The other turns a per-user registry
 * value into wdmSpecial2. Both loads write that key when its capability is present, so the one
 * called last decides it.
 */
#include "common/storage/user_permissions.h"

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/path_macros.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"

namespace {

constexpr int kFunctionCount = 16;
constexpr DWORD kUserNameChars = 257;  // 256 and the terminator

bool SameNoCase(const WCHAR* a, const WCHAR* b) { return lstrcmpiW(a, b) == 0; }

// The user information file and the section that holds the permissions.
bool FindPermissionSection(DriverContext* ctx, WCHAR (&file)[kPathBuffer], WCHAR (&section)[kPathBuffer]) {
  const WCHAR* driverIni = CtxGetDriverIniPath(ctx);
  const WCHAR* printer = CtxGetPrinterSection(ctx);
  if (!driverIni || !printer) return false;
  SysIniReadString(printer, TEXT("UserInfomationFile"), TEXT(""), file, kPathBuffer, driverIni);
  if (!file[0] || !CtxExpandPathMacros(file, kPathBuffer, ctx)) return false;
  WCHAR kind[16] = {};
  SysIniReadString(TEXT("Common"), TEXT("SectionName"), TEXT(""), kind, 16, file);
  const WCHAR* name = nullptr;
  // Declared outside the branch because name may point into it until the section is copied, and
  // because its address later tells the User kind from the others.
  WCHAR user[kUserNameChars] = {};
  if (SameNoCase(kind, TEXT("User"))) {
    DWORD size = kUserNameChars;
    if (!GetUserNameW(user, &size) || !user[0]) return false;
    name = user;
  } else if (SameNoCase(kind, TEXT("Driver"))) {
    name = CtxGetDriverName(ctx);
  } else if (SameNoCase(kind, TEXT("Printer"))) {
    name = CtxGetPrinterName(ctx);
  }
  // A kind other than the three leaves name null and ends here, so an information file without a
  // known SectionName gives no permissions.
  if (!name || !name[0] || !SysCopyWhole(section, kPathBuffer, name)) return false;
  // The file is the administrator's: a printer's section written as the
  // profile functions named it before a bracket had a form of its own ("[" and
  // "]" as commas) is found under that name when the file has none under the
  // name's own form.
  WCHAR earlier[kPathBuffer];
  // This compares addresses, not text: it is false just for the User kind, whose account name is
  // used as it stands.
  if (name != user && !SysIniHasSection(section, file) && PathIniBracketsAsCommas(earlier, section) &&
      SysIniHasSection(earlier, file))
    SysCopyWhole(section, kPathBuffer, earlier);
  return true;
}

}  // namespace

void StoreLoadUserFunctionPermissions(DriverContext* ctx) {
  if (!ctx) return;
  WCHAR file[kPathBuffer] = {};
  WCHAR section[kPathBuffer] = {};
  // These two keep the lookup to a single run. With capability bits 0 and 4 set, it runs at n = 1
  // and its result serves n = 5; with no bit set it does not run.
  bool looked = false;
  bool usable = false;
  for (int n = 1; n <= kFunctionCount; ++n) {
    // The key ids are consecutive: n = 3 means wdmSpecial1 + 2, capability bit 2 and the entry
    // Function3.
    const WORD id = static_cast<WORD>(opt::wdmSpecial1 + n - 1);
    if (!CtxHasCapability(static_cast<UINT>(n - 1))) {
      OptSetRaw(ctx, id, 0);
      continue;
    }
    if (!looked) {
      looked = true;
      usable = FindPermissionSection(ctx, file, section);
    }
    // The lookup runs at the first function with a capability and the ones before it were set to
    // 0, so a failure leaves all sixteen keys at 0.
    if (!usable) {
      // Nothing is permitted beyond the defaults from here on.
      for (int m = n; m <= kFunctionCount; ++m)
        OptSetRaw(ctx, static_cast<WORD>(opt::wdmSpecial1 + m - 1), 0);
      return;
    }
    WCHAR key[16];
    wsprintfW(key, TEXT("Function%d"), n);
    OptSetRaw(ctx, id, SysIniReadInt(section, key, 0, file));
  }
}

BOOL StoreReadUserSettingsEnabled(DWORD* value) {
  if (value) *value = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("SOFTWARE\\ORLIX\\DRIVER\\SETTINGS"), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return FALSE;
  DWORD stored = 0;
  DWORD type = 0;
  DWORD size = sizeof stored;
  const LONG r =
      RegQueryValueExW(key, TEXT("Enabled"), nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return FALSE;
  // Three results keep a stored 0 apart from no usable value: 0 becomes 1, 1 becomes 2, and a
  // stored 5 gives 0 while the call still returns TRUE.
  if (value) *value = stored == 1 ? 2 : stored == 0 ? 1 : 0;
  return TRUE;
}

void StoreLoadSettingsEnabledFlag(DriverContext* ctx) {
  if (!ctx || !CtxHasCapability(kCapUserSettingsEnabled)) return;
  DWORD value = 0;
  // The result can be ignored because a failed read leaves 0 in value, and that 0 is then written
  // over whatever the key held.
  StoreReadUserSettingsEnabled(&value);
  OptSetRaw(ctx, opt::wdmSpecial2, value);
}
