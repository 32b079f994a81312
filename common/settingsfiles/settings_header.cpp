// The header of a settings-file section: "KstVersion", "KstMachine",
// "KstLanguage" and "KstOSKind". A plain load takes a section only when the
// machine and language are this context's and the version's major is the
// driver's; list sections carry the version only.
#include "common/devmode/devmode_version.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/path_join.h"
#include "common/tables/driver_constants.h"

namespace {

// A header value read from the section text (or, when there is none, through
// the profile functions); kSfMissing when absent. A value outside 0-0xFFFF is
// no 16-bit header value: it reads as missing, so that it cannot pass a
// 16-bit comparison by wrapping around.
INT ReadHeaderValue(const WCHAR* key, const char* sectionText, const WCHAR* path, const WCHAR* section) {
  INT v;
  if (sectionText) {
    DWORD cursor = 0;
    v = SetFileGetInt(key, kSfMissing, sectionText, &cursor);
  } else {
    v = static_cast<INT>(SysIniReadInt(section, key, kSfMissing, path));
  }
  return v >= 0 && v <= 0xFFFF ? v : kSfMissing;
}

DWORD SettingsFileVersion(DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcSettingsFileVersion));
}

// A version of the same major and an older minor is migrated to the private
// version of the device mode.
void MigrateOlderMinor(INT version, DriverContext* ctx) {
  const DWORD current = static_cast<DWORD>(TblGetConstantNumber(ctx, kDcPrivateVersion));
  if (version == kSfMissing || version <= 299 || current < 300) return;
  if (DmCompareVersions(static_cast<DWORD>(version), current) == kDmVersionMigrate)
    DmRunConvertSteps(static_cast<DWORD>(version), current, ctx);
}

// The three values of a whole header name this context's machine and
// language and the driver's version (its major only, with `majorOnly`).
bool MadeHere(INT version, INT machine, INT language, DriverContext* ctx, BOOL majorOnly) {
  const DWORD current = SettingsFileVersion(ctx);
  return machine == static_cast<INT>(TblGetConstantNumber(ctx, kDcMachineId)) &&
         language == static_cast<INT>(static_cast<WORD>(OptGetRaw(ctx, opt::kdmLanguageID))) &&
         (majorOnly ? SetFileSameMajor(static_cast<WORD>(version), static_cast<WORD>(current)) != 0
                    : static_cast<DWORD>(version) == current);
}

}  // namespace

int SetFileSameMajor(WORD a, WORD b) { return a / 100 == b / 100 ? 1 : 0; }

int SetFileWriteHeader(const WCHAR* path, IniOutBuffer* out, DriverContext* ctx, const WCHAR* section,
                       BOOL versionOnly) {
  struct Item {
    const WCHAR* key;
    DWORD value;
  };
  const Item items[] = {
      {kSfKeyVersion, SettingsFileVersion(ctx)},
      {kSfKeyMachine, static_cast<DWORD>(TblGetConstantNumber(ctx, kDcMachineId))},
      {kSfKeyLanguage, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmLanguageID))},
      {kSfKeyOsKind, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOSKind))},
  };
  int result = 1;
  for (const Item& item : items) {
    WCHAR text[16];
    wsprintfW(text, TEXT("%u"), item.value);
    int ok = out ? SetFileAppendKey(out, item.key, text)
                 : (SysIniWriteString(section, item.key, text, path) ? 1 : 0);
    if (!ok) result = 0;
    if (versionOnly) break;
  }
  return result;
}

int SetFileCheckHeader(const WCHAR* path, const WCHAR* section, DWORD mode, BOOL notify, DriverContext* ctx,
                       const char* sectionText, IniOutBuffer* out, BOOL majorOnly) {
  const bool read = (mode & kSfRead) != 0;
  const bool write = (mode & kSfWrite) != 0;
  if (mode & (kSfStamp | kSfCustomSize)) {
    if (read && !(mode & kSfConvert))
      MigrateOlderMinor(ReadHeaderValue(kSfKeyVersion, sectionText, path, section), ctx);
    else if (write)
      SetFileWriteHeader(path, out, ctx, section, TRUE);
    return 1;
  }
  if (mode & (kSfSourceCustomSize | kSfInstall)) return 1;
  if (read) {
    if (mode & kSfConvert) return 1;
    const INT version = ReadHeaderValue(kSfKeyVersion, sectionText, path, section);
    const INT machine = ReadHeaderValue(kSfKeyMachine, sectionText, path, section);
    const INT language = ReadHeaderValue(kSfKeyLanguage, sectionText, path, section);
    const bool pass = version != kSfMissing && machine != kSfMissing && language != kSfMissing &&
                      MadeHere(version, machine, language, ctx, majorOnly);
    if (pass) {
      MigrateOlderMinor(version, ctx);
      return 1;
    }
    if (notify && !(mode & kSfQuality)) SetFileShowMessage(ctx, kSfMessageForeignFile, path);
    return 0;
  }
  if (write) return SetFileWriteHeader(path, out, ctx, section, FALSE);
  return 1;
}

BOOL SetFileMadeElsewhere(const WCHAR* path, DWORD mode, DriverContext* ctx) {
  WCHAR section[MAX_PATH + 1];
  if (!ctx || !SysHasDrive(path) || !SetFileChooseSection(mode | kSfRead, ctx, section)) return FALSE;
  char* text = SetFileReadWhole(path);
  const char* sectionText = text ? SetFileFindSection(section, text) : nullptr;
  bool elsewhere = false;
  if (sectionText) {
    const INT version = ReadHeaderValue(kSfKeyVersion, sectionText, nullptr, nullptr);
    const INT machine = ReadHeaderValue(kSfKeyMachine, sectionText, nullptr, nullptr);
    const INT language = ReadHeaderValue(kSfKeyLanguage, sectionText, nullptr, nullptr);
    elsewhere = version != kSfMissing && machine != kSfMissing && language != kSfMissing &&
                !MadeHere(version, machine, language, ctx, TRUE);
  }
  SetFileFreeText(text);
  return elsewhere ? TRUE : FALSE;
}

BOOL SetFileHoldsSection(const WCHAR* path, const WCHAR* section) {
  WCHAR name[MAX_PATH + 1];
  if (!SysHasDrive(path) || !PathIniSectionName(name, section)) return FALSE;
  char* text = SetFileReadWhole(path);
  const bool holds = text && SetFileFindSection(name, text);
  SetFileFreeText(text);
  return holds ? TRUE : FALSE;
}
