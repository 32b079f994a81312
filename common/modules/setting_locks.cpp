/*
 * Carries setting locks into the files of presets and quality entries, and lifts them again. The
 * event handler picks the pass, the pass walks the listed files, and a FileKey reads a key
 * together with its Lock twin from each one. What the twin holds decides between saving,
 * overwriting and restoring, so the files themselves remember which entries are locked. Stamps are
 * copied as whole sections of the model INI instead, and exported package files just lose their
 * Lock keys. The action handler works on the options of the context alone.
 */
#include "common/modules/setting_locks.h"

#include <utility>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/environment_bytes.h"
#include "common/install/settings_package.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/lookup/sheet_tables.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file_locks.h"
#include "common/settingsfiles/settings_file_modes.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/stored_options.h"
#include "common/sys/path_join.h"
#include "common/tables/option_ids.h"
#include "common/text/ui_language.h"
#include "common/valuemap/option_choices.h"

namespace {

// Longest value text handled, in characters; buffers add one for the terminating null.
constexpr DWORD kText = 260;
constexpr WCHAR kLockSuffix[] = TEXT("Lock");
// A value no INI key holds: tells a missing key from an empty one.
constexpr WCHAR kAbsent[] = TEXT("\x7F");
constexpr DWORD kMergeAfterReload = 0x408000C;

// Pairs one lock word with up to three option keys. Unused places are 0, and the loops over `keys`
// skip them.
struct LockedKeys {
  WORD lockWord;
  WORD keys[3];
};
// The keys each lock word guards in the presets (the resolution keys only in
// the quality entries and the strip of a package).
constexpr LockedKeys kPresetLocks[] = {
    {opt::kdmLock000InfoBitTray, {opt::dmDefaultSource}},
    {opt::kdmLock000InfoBitMedia, {opt::kdmMediaType}},
    {opt::kdmLock000InfoBitNupKind, {opt::kdmFuncSelectNup, opt::kdmNUPPOSTKind, opt::kdmNUPType}},
    {opt::kdmLock000InfoBitDuplex, {opt::kdmFuncSelectDuplex, opt::kdmDuplexType}},
    {opt::kdmLock000InfoBitPrintType, {opt::kdmPrnMethod}},
    {opt::kdmLock001InfoBitColor, {opt::dmColor}},
};
constexpr LockedKeys kResolutionLock = {
    opt::kdmLock000InfoBitResolution,
    {opt::kdmDstResolutionBoth, opt::kdmDstResolutionW, opt::kdmDstResolutionH}};

// Any nonzero raw value counts as locked.
bool LockSet(DriverContext* ctx, WORD word) { return OptGetRaw(ctx, word) != 0; }

// One key of one settings file.
struct FileKey {
  // Borrowed pointers: the path buffer and section name must outlive the FileKey.
  const WCHAR* file;
  const WCHAR* section;
  WCHAR name[64];
  WCHAR lockName[72];
  WCHAR value[kText + 1];
  WCHAR locked[kText + 1];
  // An empty Lock key holds no value of the entry's own: it counts as absent
  // (`hasLock`), though the key is there (`lockPresent`) to be removed.
  bool has = false, hasLock = false, lockPresent = false;

  // Reads the key and its Lock twin in one go. The flags and texts describe the file at this
  // moment; Write and Drop do not refresh them.
  bool Bind(DriverContext* ctx, WORD option, const WCHAR* f, const WCHAR* s) {
    file = f;
    section = s;
    const WCHAR* key = OptGetKeyName(ctx, option);
    // A name of 60 or more characters is refused before anything is read. The longest accepted
    // one, 59, becomes 63 with the suffix and fits lockName.
    if (!key || !*key || SysTextLength(key) >= 60) return false;
    lstrcpynW(name, key, 64);
    lstrcpynW(lockName, key, 64);
    lstrcatW(lockName, kLockSuffix);
    has = Read(name, value);
    lockPresent = Read(lockName, locked);
    hasLock = lockPresent && locked[0] != 0;
    return true;
  }
  bool Read(const WCHAR* key, WCHAR* out) const {
    SysIniReadString(section, key, kAbsent, out, kText + 1, file);
    return lstrcmpW(out, kAbsent) != 0;
  }
  void Write(const WCHAR* key, const WCHAR* text) const { SysIniWriteString(section, key, text, file); }
  void Drop(const WCHAR* key) const { SysIniWriteString(section, key, nullptr, file); }
};

using ValueText = WCHAR[24];

// Negative values print signed and the rest unsigned, so 4294967295 does not turn into -1. The
// form matters because ApplyKey compares values as text, not as numbers.
void Decimal(DriverContext* ctx, WORD option, ValueText& out) {
  const LONGLONG v = SetFileOptionValue(option, ctx);
  if (v < 0)
    wsprintfW(out, TEXT("%d"), static_cast<LONG>(v));
  else
    wsprintfW(out, TEXT("%u"), static_cast<DWORD>(v));
}

void Decimal(LONG v, ValueText& out) { wsprintfW(out, TEXT("%d"), v); }

// The plain pass of one key over one entry file, `current` the locked value
// as decimal text. Answers whether the locked value was written into K.
bool ApplyKey(FileKey& k, const ValueText& current, bool lockSet) {
  // Example: an entry holds K=1 and the locked value is 3. The first pass writes KLock=1 and then
  // K=3. If the locked value later becomes 5, KLock exists already, so only K changes and the 1 is
  // still there to restore.
  if (lockSet) {
    if (!k.hasLock) {
      // An entry that never held the key gets neither a value nor a Lock key.
      if (!k.has) return false;
      k.Write(k.lockName, k.value);  // the entry's own value, kept once
    } else if (!k.has) {
      return false;
    }
    // Tested after the own value was kept: an entry that already equals the locked value still
    // gains its Lock key, though the answer is false.
    if (lstrcmpW(k.value, current) == 0) return false;
    k.Write(k.name, current);
    return true;
  }
  if (!k.hasLock) {
    if (k.lockPresent) k.Drop(k.lockName);  // an empty Lock key restores nothing
    return false;
  }
  // The write comes before the drop, so the kept value is not gone from the file before it has
  // been put back.
  if (lstrcmpW(k.locked, current) != 0) k.Write(k.name, k.locked);
  k.Drop(k.lockName);
  // On this path true means that a kept value was found and its Lock key removed.
  return true;
}

// The file of list entry n (a preset, or a quality entry).
bool EntryFile(DriverContext* ctx, bool quality, int n, WCHAR (&file)[MAX_PATH + 1]) {
  WCHAR key[kListKeyChars];
  if (quality)
    ListMakeQualityKey(key, n);
  else
    ListMakePresetKey(key, n, kListKeyPath);
  // Emptied first, so a read that stores nothing counts as an entry without a file.
  file[0] = 0;
  ListReadPath(ctx, key, file, MAX_PATH + 1);
  return file[0] != 0;
}

// Treats one option by itself in every listed file. Entries without a path and keys that cannot be
// bound are skipped, and ApplyKey's answer is not needed because no other key depends on it.
void PlainPass(DriverContext* ctx, bool quality, WORD option, const ValueText& current, bool lockSet) {
  const int count = quality ? ListGetQualityCount(ctx) : ListGetPresetCount(ctx);
  const WCHAR* section = CtxGetPrinterSection(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR file[MAX_PATH + 1];
    if (!EntryFile(ctx, quality, n, file)) continue;
    FileKey k;
    if (k.Bind(ctx, option, file, section)) ApplyKey(k, current, lockSet);
  }
}

// The resolution the lock keeps, as the quality entries hold it: its code
// (kdmLockDstResolutionBoth, which the lock's dialog shows) and the code's
// horizontal and vertical dots per inch. Not the resolution the settings in
// force have: the lock is set while they still hold the printer's own.
struct LockedResolution {
  ValueText both, w, h;
};

// False when the locked code has no row of the resolution table; the texts
// are then the settings' own values, for a lock that is lifted.
bool ReadLockedResolution(DriverContext* ctx, LockedResolution* r) {
  // Only the low 16 bits of the option form the code that is looked up. A row of 600 by 1200 dots
  // per inch then gives w "600" and h "1200".
  const auto code = static_cast<uint16_t>(OptGetRaw(ctx, opt::kdmLockDstResolutionBoth));
  if (const ResolutionRow* row = CapsFindResolution(code)) {
    Decimal(code, r->both);
    Decimal(row->xDpi, r->w);
    Decimal(row->yDpi, r->h);
    return true;
  }
  Decimal(ctx, opt::kdmDstResolutionBoth, r->both);
  Decimal(ctx, opt::kdmDstResolutionW, r->w);
  Decimal(ctx, opt::kdmDstResolutionH, r->h);
  return false;
}

// The resolution pass over the quality entries; false when an entry lacks
// kdmDstResolutionBoth (the entries before it stay done).
bool ResolutionPass(DriverContext* ctx, const LockedResolution& locked, bool lockSet) {
  const int count = ListGetQualityCount(ctx);
  const WCHAR* section = CtxGetPrinterSection(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR file[MAX_PATH + 1];
    if (!EntryFile(ctx, true, n, file)) continue;
    FileKey both, w, h;
    if (!both.Bind(ctx, opt::kdmDstResolutionBoth, file, section) ||
        !w.Bind(ctx, opt::kdmDstResolutionW, file, section) ||
        !h.Bind(ctx, opt::kdmDstResolutionH, file, section))
      continue;
    // Ends the whole pass, not just this entry; the caller then treats width and height without
    // the code.
    if (!both.has) return false;
    if (lockSet) {
      // Tells a first lock from a change of the locked code. On a first lock, width and height
      // must exist in the entry and have their own values kept. Later, the Lock keys already hold
      // those values and only the current ones are overwritten: 600 locked to 1200 and then to 300
      // still has 600 kept.
      const bool firstLock = !both.hasLock;
      // The code leads: when it already equals the locked one, width and height are left alone.
      if (!ApplyKey(both, locked.both, true)) continue;
      for (auto [key, text] : {std::pair<FileKey*, const WCHAR*>{&w, locked.w}, {&h, locked.h}}) {
        if (firstLock) {
          if (!key->has) continue;
          if (!key->hasLock) key->Write(key->lockName, key->value);
        }
        key->Write(key->name, text);
      }
    } else if (both.hasLock) {
      // Width and height are restored only where a Lock key kept something; one without it stays
      // as it is.
      for (FileKey* key : {&w, &h}) {
        if (!key->hasLock) continue;
        key->Write(key->name, key->locked);
        key->Drop(key->lockName);
      }
      // The code comes last because its Lock key marks the entry as locked. Were it dropped first,
      // an interrupted pass would leave width and height that the next pass no longer restores.
      ApplyKey(both, locked.both, false);
    }
  }
  return true;
}

// The eight extra characters of `section` make room for the suffix after the longest stamp section
// name.
void StampLockSection(DriverContext* ctx, int n, WCHAR (&section)[kListSectionChars + 8]) {
  WCHAR stamp[kListSectionChars];
  ListMakeStampKey(stamp, n, ctx);
  lstrcpynW(section, stamp, kListSectionChars);
  lstrcatW(section, kLockSuffix);
}

// The package's entry file of index n with the extension (three characters).
bool PackageEntry(const WCHAR* path, int n, const WCHAR* extension, const WCHAR* counter,
                  WCHAR (&out)[MAX_PATH + 1]) {
  static const WCHAR kDigits[] = TEXT("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const DWORD length = path ? SysTextLength(path) : 0;
  // The fixed tail needs 11 characters: six of counter, one index, the full stop and three of
  // extension. One index character covers 0-9 and A-Z, hence the limit of 36 entries.
  if (length < 11 || length > MAX_PATH || n < 0 || n >= 36) return false;
  lstrcpynW(out, path, MAX_PATH + 1);
  if (counter)
    for (int i = 0; i < 6; ++i) out[length - 11 + i] = counter[i];
  // Example: 0000120.abc with n = 10, extension ksd and no counter becomes 000012A.ksd. The folder
  // and the full stop come from the copied path.
  out[length - 5] = kDigits[n];
  for (int i = 0; i < 3; ++i) out[length - 3 + i] = extension[i];
  return true;
}

// Removes only the Lock keys, empty ones included; the value in force stays in the file as the
// entry's plain value.
void DropLockKeys(DriverContext* ctx, const WCHAR* file, const WORD* keys, int count) {
  // Package files are read under the language section, whereas the passes over the user's own
  // entries use the printer section.
  const WCHAR* section = ListGetLanguageSection(ctx);
  for (int i = 0; i < count; ++i) {
    FileKey k;
    if (keys[i] && k.Bind(ctx, keys[i], file, section) && k.lockPresent) k.Drop(k.lockName);
  }
}

}  // namespace

void UcfLockCopyInfoBits(DriverContext* ctx) {
  OptSetRaw(ctx, opt::wdmLock001Info, OptGetRaw(ctx, opt::dmDefaultSource));
  OptSetRaw(ctx, opt::wdmLock002Info, OptGetRaw(ctx, opt::kdmMediaType));
  OptSetRaw(ctx, opt::wdmLock003Info, OptGetRaw(ctx, opt::kdmNUPPOSTKind));
  OptSetRaw(ctx, opt::wdmLock006Info, OptGetRaw(ctx, opt::kdmPrnMethod));
  // Taken from the lock's own code rather than kdmDstResolutionBoth, the same source
  // ReadLockedResolution uses.
  OptSetRaw(ctx, opt::wdmLock007Info, OptGetRaw(ctx, opt::kdmLockDstResolutionBoth));
  OptSetRaw(ctx, opt::wdmLock008Info, OptGetRaw(ctx, opt::dmColor));
}

int UcfLockResetByAction(DriverContext* ctx, WORD action) {
  if (!OptIsDefaultLocked(ctx)) return 0;
  // The table ends at a row whose action is 0, and the first row with the action decides.
  for (const LockActionRow* r = TblGetLockActionMap(); r && r->actionId; ++r) {
    if (r->actionId != action) continue;
    OptSetRaw(ctx, r->optionId, OptGetLockDefaultRaw(ctx, r->optionId));
    return 1;
  }
  return 0;
}

void UcfLockApplyIniLocks(DriverContext* ctx) {
  for (const LockedKeys& l : kPresetLocks) {
    // Read once per lock word, so all keys of a group, such as the three of
    // kdmLock000InfoBitNupKind, are locked or released together.
    const bool set = LockSet(ctx, l.lockWord);
    for (WORD key : l.keys) {
      if (!key) continue;
      ValueText current;
      Decimal(ctx, key, current);
      PlainPass(ctx, false, key, current, set);
    }
  }
}

void UcfLockApplyResolutionLock(DriverContext* ctx) {
  const bool set = LockSet(ctx, opt::kdmLock000InfoBitResolution);
  LockedResolution locked;
  // A lock without a resolution to keep changes no entry.
  if (!ReadLockedResolution(ctx, &locked) && set) return;
  // After a false answer both PlainPass calls start again at entry 0, so they also visit the
  // entries the pass had finished.
  if (ResolutionPass(ctx, locked, set)) return;
  PlainPass(ctx, true, opt::kdmDstResolutionW, locked.w, set);
  PlainPass(ctx, true, opt::kdmDstResolutionH, locked.h, set);
}

void UcfLockSaveStampLocks(DriverContext* ctx) {
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (!ini || !*ini) return;
  // The loop loads each stamp into the context to save it from there, so the options are bracketed
  // by a snapshot. The early return stands before the push to keep push and pop paired.
  CtxSnapshotPush(ctx);
  const int count = ListGetStampCount(ctx);
  for (int n = 0; n < count; ++n) {
    ListLoadStamp(ctx, n);
    WCHAR section[kListSectionChars + 8];
    StampLockSection(ctx, n, section);
    ListSaveSection(ctx, ini, section, kSfStamp);
  }
  CtxSnapshotPop(ctx, TRUE);
}

void UcfLockDeleteStampLocks(DriverContext* ctx) {
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (!ini || !*ini) return;
  // Goes by the current stamp count: run it before the list shrinks, or the copies of stamps
  // beyond the new count stay behind.
  const int count = ListGetStampCount(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR section[kListSectionChars + 8];
    StampLockSection(ctx, n, section);
    // A null key together with a null text follows the profile functions' convention for removing
    // a whole section.
    SysIniWriteString(section, nullptr, nullptr, ini);
  }
}

int UcfLockLoadStampLock(DriverContext* ctx, int n) {
  if (!OptIsDefaultLocked(ctx)) return 0;
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  WCHAR section[kListSectionChars + 8];
  StampLockSection(ctx, n, section);
  if (ini && *ini) ListLoadSection(ctx, ini, section, kSfStamp);
  // Set even when there is no model INI to load from; the action still counts as answered.
  OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(n));
  return 1;
}

void UcfLockReloadPrinterDefaults(DriverContext* ctx) {
  // Both values are taken before the default device mode is loaded over the options, and put back
  // before the stored sections and the merge, so those steps start from the kept values.
  const UINT64 biDirect = OptGetRaw(ctx, opt::kdmBiDirect);
  const UINT64 bidiFunc = OptGetRaw(ctx, opt::kdmBidiFunc);
  StoreLoadPrinterDefaultDevmode(ctx);
  OptSetRaw(ctx, opt::kdmBiDirect, biDirect);
  OptSetRaw(ctx, opt::kdmBidiFunc, bidiFunc);
  StoreLoadSections(ctx->printer, kStoreDocumentSections, ctx);
  DmSetPropertyType1(ctx);
  DmMergeIncoming(ctx, nullptr, kMergeAfterReload);
}

void UcfLockRememberPrnMethod(DriverContext* ctx) {
  const auto method = static_cast<BYTE>(OptGetRaw(ctx, opt::kdmPrnMethod) & 0xFF);
  // Only the low byte is tested and stored: 0x0105 counts as 5 and leaves the method remembered
  // earlier in place.
  if (method != 2 && method != 5 && method != 7) OptSetRaw(ctx, opt::kdmLockPrnMethod, method);
}

void UcfLockStripPackagePresets(DriverContext* ctx, const WCHAR* path) {
  const int count = ListGetPresetCount(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR file[MAX_PATH + 1];
    // A failure ends the loop: either the path does not fit at all, or the index has passed 35 and
    // later ones would fail too.
    if (!PackageEntry(path, n, TEXT("ksd"), nullptr, file)) return;
    // Only locks in force are stripped; Lock keys belonging to a clear lock remain in the file.
    for (const LockedKeys& l : kPresetLocks)
      if (LockSet(ctx, l.lockWord)) DropLockKeys(ctx, file, l.keys, 3);
    if (LockSet(ctx, kResolutionLock.lockWord)) DropLockKeys(ctx, file, kResolutionLock.keys, 3);
  }
}

void UcfLockStripPackageQualities(DriverContext* ctx, const WCHAR* path) {
  const DWORD length = path ? SysTextLength(path) : 0;
  // Checked before the subtraction below, which would wrap around for a shorter path since
  // `length` is unsigned.
  if (length < 11 || length > MAX_PATH) return;
  WCHAR counter[7];
  lstrcpynW(counter, path + length - 11, 7);
  // The quality files carry the counter that follows the one in `path`. It is advanced once,
  // before the loop, and all of them share it.
  PkgNextCounter(counter);
  const int count = ListGetQualityCount(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR file[MAX_PATH + 1];
    if (!PackageEntry(path, n, TEXT("ksq"), counter, file)) return;
    if (LockSet(ctx, kResolutionLock.lockWord)) DropLockKeys(ctx, file, kResolutionLock.keys, 3);
  }
}

int UcfLockActionHandler(DriverContext* ctx, WORD action, void*) {
  if (!ctx) return 0;
  if (action == kLockActionInitInfo) {
    UcfLockCopyInfoBits(ctx);
    return 1;
  }
  // Within this range only actions with a row in the lock table are answered. The stamp, reload
  // and print-method actions (318-323 and 326) are not dispatched here and give 0.
  if (action >= kLockActionResetFirst && action <= kLockActionResetLast)
    return UcfLockResetByAction(ctx, action);
  return 0;
}

int UcfLockEventHandler(DriverContext* ctx, DWORD event, void*, void*) {
  if (!ctx) return 0;
  // The answer 1 means the event was handled, not that an entry changed.
  if (event == kEventApplyPresetLocks) {
    UcfLockApplyIniLocks(ctx);
    return 1;
  }
  if (event == kEventApplyResolutionLock) {
    UcfLockApplyResolutionLock(ctx);
    return 1;
  }
  return 0;
}
