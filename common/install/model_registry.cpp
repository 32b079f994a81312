/*
 * Copies the driver's model entries from its own INI files into a registry INI in the system
 * folder. Prepare collects the paths and the driver name, ForEachEntry finds the entries, and
 * ValuesOf reads what belongs to each. InstWriteModelRegistry writes the values found, while
 * InstUpdateModelRegistry makes the same walk to compare first and writes only on a difference.
 */
#include "common/install/model_registry.h"

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/driver_constants.h"

namespace {

constexpr DWORD kDriverNameChars = 33;
constexpr DWORD kValueChars = kPathBuffer;
constexpr int kMaxEntries = 256;

struct Files {
  WCHAR driverIni[kPathBuffer];
  WCHAR installIni[kPathBuffer];
  WCHAR registry[kPathBuffer];
  WCHAR driver[kDriverNameChars];
};

bool Prepare(DriverContext* ctx, Files& f) {
  if (!ctx || !ctx->work) return false;
  SysCopyWhole(f.driverIni, kPathBuffer, CtxGetDriverIniPath(ctx));
  SysCopyWhole(f.installIni, kPathBuffer, CtxGetInstallIniPath(ctx));
  SysJoinSystemDir(f.registry, kPathBuffer, kInstModelRegistry);
  // The driver name is looked up by its first 32 characters.
  lstrcpynW(f.driver, CtxGetDriverName(ctx), kDriverNameChars);
  return f.driverIni[0] && f.registry[0] && f.driver[0];
}

// The entry of the driver in `section`, leading blanks skipped.
void EntryIn(const Files& f, const WCHAR* section, WCHAR (&entry)[kValueChars]) {
  // The driver name is the key and the value names a further section. If [Models1] gives the
  // driver "  X1", the entry is "X1", and its values are then read from section [X1].
  WCHAR value[kValueChars] = {};
  InstIniReadText(section, f.driver, value, kValueChars, f.driverIni);
  const WCHAR* at = value;
  while (*at == TEXT(' ') || *at == TEXT('\t')) ++at;
  SysCopyWhole(entry, kValueChars, at);
}

// The three values of one entry as the driver's files give them.
struct EntryValues {
  WCHAR loadDll[kValueChars];
  WCHAR resDll[kValueChars];
  WCHAR version[kValueChars];
};

// The library to load and the version come from the install INI. ResDll comes from the driver INI
// for a numbered entry, otherwise from the driver's constant, which ForEachEntry has already found
// to be present.
void ValuesOf(DriverContext* ctx, const Files& f, const WCHAR* entry, bool numbered, EntryValues& v) {
  InstIniReadText(entry, TEXT("LoadDll32"), v.loadDll, kValueChars, f.installIni);
  InstIniReadText(entry, TEXT("Version32"), v.version, kValueChars, f.installIni);
  if (numbered)
    InstIniReadText(entry, TEXT("ResDll"), v.resDll, kValueChars, f.driverIni);
  else
    SysCopyWhole(v.resDll, kValueChars, TblGetConstantText(ctx, kDcStatusLibrary));
}

void WriteIfSet(const WCHAR* entry, const WCHAR* key, const WCHAR* value, const WCHAR* registry) {
  // An empty value is not written, so what the registry already holds for that key stays.
  if (value[0]) SysIniWriteString(entry, key, value, registry);
}

bool Differs(const WCHAR* entry, const WCHAR* key, const WCHAR* value, const WCHAR* registry) {
  WCHAR stored[kValueChars] = {};
  InstIniReadText(entry, key, stored, kValueChars, registry);
  // Case is ignored: "KX.DLL" against a stored "kx.dll" is no difference and causes no write.
  return lstrcmpiW(stored, value) != 0;
}

// Calls `visit` for each entry of the driver: the numbered ones when there
// are any, else the single one. FALSE when there is none.
template <class Visit>
bool ForEachEntry(DriverContext* ctx, const Files& f, Visit visit) {
  // A driver without a status library has nothing to register; that counts as success and `visit`
  // is not called.
  if (!TblGetConstantText(ctx, kDcStatusLibrary) || !TblGetConstantText(ctx, kDcStatusLibrary)[0])
    return true;
  bool any = false;
  for (int i = 1; i <= kMaxEntries; ++i) {
    WCHAR section[16];
    wsprintfW(section, TEXT("Models%d"), i);
    WCHAR entry[kValueChars];
    EntryIn(f, section, entry);
    // Numbering must have no gaps: with Models1, Models2 and Models4 the walk stops at the absent
    // Models3 and does not reach the fourth.
    if (!entry[0]) break;
    visit(entry, true);
    any = true;
  }
  // The plain [Models] section is consulted only when Models1 has no entry for the driver.
  if (any) return true;
  WCHAR entry[kValueChars];
  EntryIn(f, TEXT("Models"), entry);
  if (!entry[0]) return false;
  visit(entry, false);
  return true;
}

}  // namespace

// Looks only at the plain [Models] section. The result lies in the context's scratch buffer, so
// the caller must not free it and should copy it before that buffer is used again.
const WCHAR* InstGetModelsEntry(DriverContext* ctx) {
  Files f{};
  if (!Prepare(ctx, f)) return nullptr;
  WCHAR entry[kValueChars];
  EntryIn(f, TEXT("Models"), entry);
  if (!entry[0]) return nullptr;
  SysCopyWhole(ctx->work->scratch, sizeof(ctx->work->scratch) / sizeof(WCHAR), entry);
  return ctx->work->scratch;
}

BOOL InstWriteModelRegistry(DriverContext* ctx) {
  Files f{};
  if (!Prepare(ctx, f)) return FALSE;
  // TRUE tells that an entry was found or none was needed; the outcome of the single writes is not
  // part of it.
  return ForEachEntry(ctx, f, [&](const WCHAR* entry, bool numbered) {
    EntryValues v{};
    ValuesOf(ctx, f, entry, numbered, v);
    WriteIfSet(entry, TEXT("LoadDll"), v.loadDll, f.registry);
    WriteIfSet(entry, TEXT("ResDll"), v.resDll, f.registry);
    WriteIfSet(entry, TEXT("Version"), v.version, f.registry);
  });
}

BOOL InstUpdateModelRegistry(DriverContext* ctx) {
  Files f{};
  if (!Prepare(ctx, f)) return FALSE;
  bool differs = false;
  ForEachEntry(ctx, f, [&](const WCHAR* entry, bool numbered) {
    EntryValues v{};
    ValuesOf(ctx, f, entry, numbered, v);
    // Once one value differs, the remaining comparisons are skipped for this entry and those after
    // it, since the write covers all entries anyway.
    differs = differs || Differs(entry, TEXT("LoadDll"), v.loadDll, f.registry) ||
              Differs(entry, TEXT("ResDll"), v.resDll, f.registry) ||
              Differs(entry, TEXT("Version"), v.version, f.registry);
  });
  // FALSE therefore also means that the registry already matched or the driver has no entry.
  return differs && InstWriteModelRegistry(ctx);
}
