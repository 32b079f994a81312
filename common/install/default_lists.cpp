#include "common/install/default_lists.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/context/context_fields.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/install/install_files.h"
#include "common/install/install_markers.h"
#include "common/install/install_seams.h"
#include "common/install/printer_info.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/quality_list.h"
#include "common/lookup/key_controls.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/confined_files.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/rules/rule_alerts.h"
#include "common/rules/rule_eval.h"
#include "common/settingsfiles/default_file_conversion.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/stored_options.h"
#include "common/sys/file_utils.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_key.h"
#include "common/tables/settings_layout.h"
#include "common/text/ui_language.h"

namespace {

constexpr UINT kMissing = 0xFFFF;
constexpr UINT kMaxEntries = 65534;
constexpr DWORD kNameChars = 513;
constexpr WCHAR kSetName[] = TEXT("setname");
constexpr WCHAR kSetComment[] = TEXT("setcomment");
constexpr UINT kStyleOkCancel = 0x1;
constexpr UINT kStyleInformation = 0x40;

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

struct Kind {
  const WCHAR* count;
  const WCHAR* entry;  // format of the entry keys
  const WCHAR* done;
  DWORD copyKind;
};
constexpr Kind kPresets = {TEXT("NumDeficonfiles"), TEXT("Deficonfiles%u"), TEXT("DrvInstPresetDone"),
                           kSfPreset};
constexpr Kind kQuality = {TEXT("NumDefqualityfiles"), TEXT("Defqualityfiles%u"), TEXT("DrvInstQualityDone"),
                           kSfQuality};

// Entry u of the list, expanded; FALSE when it is missing or does not expand.
bool ListedFile(const SysIniSection& listedKeys, const Kind& kind, UINT u, DriverContext* ctx,
                WCHAR (&path)[kPathBuffer]) {
  WCHAR key[32];
  wsprintfW(key, kind.entry, u);
  listedKeys.Get(key, TEXT(""), path, kPathBuffer);
  return path[0] && SetFileExpandAndCheck(path, kPathBuffer, ctx);
}

// The copy step of one listed file: installed from the driver directory to
// its listed place, and its data-folder copy made; the install's answer.
int PlaceFile(const WCHAR* listed, const WCHAR* copy, DWORD flags, const Kind& kind, DriverContext* ctx) {
  int result = InstInstallFromDriverDir(ctx, listed, nullptr, kInstCopyIfTimesDiffer);
  if (!result && (flags & kInstDefaultsFirstInstall))
    result = InstInstallFromDriverDir(ctx, listed, nullptr, kInstCopyIfTimesDiffer);
  if (!SysFileExists(copy)) {
    if (flags & kInstDefaultsFirstInstall)
      InstInstallFromDriverDir(ctx, copy, StrFileNamePart(listed), kInstCopyIfMissing);
    else
      result = 1;
    if (!SetFileIsConverted(copy, ctx)) SetFileCopySections(copy, listed, kind.copyKind, ctx);
    if (!result) result = 1;
  } else if (!(flags & kInstDefaultsKeepConverted)) {
    SetFileCopySections(copy, listed, kind.copyKind, ctx);
  }
  return result;
}

// The convert and delete steps (flags 0x10 and 0x20).
void ConvertOrDelete(const WCHAR* listed, const WCHAR* copy, DWORD flags, const Kind& kind,
                     DriverContext* ctx) {
  if (flags & kInstDefaultsConvert) SetFileCopySections(copy, listed, kind.copyKind, ctx);
  if (flags & kInstDefaultsDeleteCopy) {
    WCHAR root[kPathBuffer];
    if (InstTargetRoot(ctx, copy, root)) PathConfinedDeleteFile(copy, root);
  }
}

bool SameFirstEight(const WCHAR* a, const WCHAR* b) {
  a = StrFileNamePart(a);
  b = StrFileNamePart(b);
  for (int i = 0; i < 8; ++i) {
    WCHAR x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<WCHAR>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<WCHAR>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}

bool PassesChecks(const WCHAR* listed, DriverContext* ctx) {
  return SetFileIsEnabledForDriver(listed, ctx) && SetFileEvalCondition(listed, ctx) &&
         SetFileIsAllowedKind(listed, ctx);
}

int MarkDone(const WCHAR* file, const WCHAR* language, const Kind& kind, DWORD flags, int result) {
  if ((flags & kInstDefaultsFirstInstall) && result == 1)
    SysIniWriteString(language, kind.done, TEXT("1"), file);
  return result;
}

// Walks the files a settings file lists of one kind, each that expands with
// its data-folder copy: `full` may end the walk before an entry is placed,
// `add` registers one (the flags say whether). The copy step's answer, 1
// when nothing is listed, 0 when the model INI has no absolute path.
template <class Full, class Add>
int WalkListed(const WCHAR* file, const WCHAR* language, DWORD flags, const Kind& kind, DriverContext* ctx,
               Full full, Add add) {
  UINT n = SysIniReadInt(language, kind.count, kMissing, file);
  if (n == kMissing || n == 0) return 1;
  if (!SysHasDrive(CtxGetModelIniPath(ctx))) return 0;
  if (n > kMaxEntries) n = kMaxEntries;
  // The language's section is read once for all its entries, so that a large
  // count in a small file costs lookups in memory, not a read of the file each.
  SysIniSection listedKeys;
  if (!listedKeys.Read(language, file)) n = 0;
  int result = 1;
  for (UINT i = 1; i <= n; ++i) {
    WCHAR listed[kPathBuffer], copy[kPathBuffer];
    if (!ListedFile(listedKeys, kind, i, ctx, listed) || !InstDefaultCopyPath(ctx, listed, copy)) continue;
    if ((flags & kInstDefaultsRegister) && full()) break;
    if (flags & kInstDefaultsCopy) result = PlaceFile(listed, copy, flags, kind, ctx);
    if ((flags & kInstDefaultsRegister) && SysFileExists(listed)) add(i, listed, copy);
    ConvertOrDelete(listed, copy, flags, kind, ctx);
  }
  return MarkDone(file, language, kind, flags, result);
}

bool IsExtension(const WCHAR* path, const WCHAR* extension, bool caseSensitive) {
  DWORD length = 0;
  const WCHAR* ext = StrFindExtension(path, &length);
  if (!ext || length != SysTextLength(extension)) return false;
  return caseSensitive ? lstrcmpW(ext, extension) == 0 : lstrcmpiW(ext, extension) == 0;
}

}  // namespace

BOOL InstDefaultCopyPath(DriverContext* ctx, const WCHAR* listed, WCHAR* buffer) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  if (!ctx || !listed || !PathIsBareFileName(StrFileNamePart(listed))) return FALSE;
  SysUserSettingsFileName(buffer, listed, kPathBuffer, ctx);
  return buffer[0] != 0;
}

int InstInstallDefaultPresets(const WCHAR* file, const WCHAR* language, DWORD flags, DriverContext* ctx,
                              int oldCount, const InstPresetEntry* oldList) {
  if (!Usable(ctx) || !file || !language) return 0;
  const InstSeams& seams = InstSeamsInUse();
  const bool keepList = (flags & kInstDefaultsOnlyNew) ||
                        ((flags & kInstDefaultsFirstInstall) && (flags & kInstDefaultsChecked));
  if ((flags & kInstDefaultsRegister) && !keepList && seams.presetClearAll) seams.presetClearAll(ctx);
  int count = ListGetPresetCount(ctx);
  const bool onlyNew = (flags & kInstDefaultsChecked) && !(flags & kInstDefaultsFirstInstall);
  // The list holds at most 16 presets: the 17th candidate ends the walk, and
  // the files after it are neither registered nor put in place.
  auto full = [&] { return count >= kInstPresetLimit; };
  auto add = [&](UINT i, const WCHAR* listed, const WCHAR* copy) {
    WCHAR name[kNameChars] = {}, comment[kNameChars] = {};
    InstIniReadText(language, kSetName, name, kNameChars, listed);
    InstIniReadText(language, kSetComment, comment, kNameChars, listed);
    bool take = false;
    if (flags & kInstDefaultsChecked) {
      take = PassesChecks(listed, ctx);
      if (take && onlyNew) {
        bool known = false;
        for (int k = 0; oldList && k < oldCount && !known; ++k)
          known = SameFirstEight(listed, oldList[k].file);
        take = !known && i != 1 && (flags & kInstDefaultsOnlyNew);
      }
    } else {
      take = SetFileIsEnabledForDriver(listed, ctx) != FALSE;
    }
    if (!take) return;
    if (!seams.presetAppend) return;
    seams.presetAppend(ctx, copy, name[0] ? name : kListNoName, comment);
    ++count;
    if (onlyNew && !SetFileIsConverted(copy, ctx)) SetFileCopySections(copy, listed, kSfPreset, ctx);
  };
  return WalkListed(file, language, flags, kPresets, ctx, full, add);
}

int InstInstallDefaultQuality(const WCHAR* file, const WCHAR* language, DWORD flags, DriverContext* ctx) {
  if (!Usable(ctx) || !file || !language) return 0;
  if (flags & kInstDefaultsRegister) ListClearQuality(ctx);
  auto never = [] { return false; };
  auto add = [&](UINT, const WCHAR* listed, const WCHAR* copy) {
    WCHAR name[kPathBuffer] = {};
    ListReadQualityDefaultName(listed, language, name);
    ListAppendQuality(ctx, copy, name[0] ? name : kListNoName);
  };
  return WalkListed(file, language, flags, kQuality, ctx, never, add);
}

int InstLoadPackageLists(const WCHAR* file, const WCHAR* language, DWORD flags, DriverContext* ctx) {
  if (!Usable(ctx) || !file) return 0;
  SetFileWriteDumpRanges(file, kSfInstall | kSfRead, ctx);
  const int presets =
      InstInstallDefaultPresets(file, language, flags | kInstDefaultsRegister, ctx, 0, nullptr);
  const int quality = InstInstallDefaultQuality(file, language, flags | kInstDefaultsRegister, ctx);
  return presets && quality ? 1 : 0;
}

BOOL InstIsPresetFileUsable(const WCHAR* file, DriverContext* ctx) {
  if (!Usable(ctx) || !file) return FALSE;
  BOOL usable = TRUE;
  CtxSnapshotPush(ctx);
  SetFileLoad(file, kSfPreset | kSfQuiet, ctx);
  if (!(CtxGetLastError(ctx) & 1)) {
    const OptionControlPair* control = TblFindKeyControl(ctx, opt::kdmPresetNo);
    const DescOptionNode* node = control ? CtxDialogItemNode(ctx, control->controlId) : nullptr;
    if (node && RuleFindFiringAlert(node, ctx) != 0) usable = FALSE;
  }
  CtxSnapshotPop(ctx, TRUE);
  CtxSetLastError(ctx, 0);
  return usable;
}

int InstRefreshPresets(DriverContext* ctx, BOOL ask) {
  if (!Usable(ctx)) return 0;
  const WCHAR* language = ListGetLanguageSection(ctx);
  WCHAR package[kPathBuffer] = {};
  ListReadValue(ctx, kInstDefaultKst, package, kPathBuffer);
  if (!package[0] || !SysHasDrive(package) || !SysFileExists(package)) return 0;
  const UINT n = SysIniReadInt(language, kPresets.count, kMissing, package);
  if (n == kMissing || n == 0 || n > kMaxEntries) return 0;
  SysIniSection listedKeys;
  if (!listedKeys.Read(language, package)) return 0;
  // Every listed default must be there, or nothing changes.
  for (UINT i = 1; i <= n; ++i) {
    WCHAR listed[kPathBuffer];
    if (!ListedFile(listedKeys, kPresets, i, ctx, listed) || !SysFileExists(listed)) return 0;
  }

  const int count = ListGetPresetCount(ctx) > kInstPresetLimit ? kInstPresetLimit : ListGetPresetCount(ctx);
  struct Current {
    InstPresetEntry entry;
    WCHAR name[kNameChars];
    WCHAR comment[kNameChars];
    bool keep;
  };
  auto* current = static_cast<Current*>(SysAllocZero(sizeof(Current) * (count ? count : 1)));
  auto* old = static_cast<InstPresetEntry*>(SysAllocZero(sizeof(InstPresetEntry) * (count ? count : 1)));
  if (!current || !old) {
    SysFree(current);
    SysFree(old);
    return 0;
  }
  bool dropped = false;
  for (int k = 0; k < count; ++k) {
    Current& c = current[k];
    WCHAR key[kListKeyChars];
    ListMakePresetKey(key, k, kListKeyPath);
    ListReadPath(ctx, key, c.entry.file, MAX_PATH + 1);
    SysCopyWhole(old[k].file, MAX_PATH + 1, c.entry.file);
    ListMakePresetKey(key, k, kListKeyName);
    ListReadValue(ctx, key, c.name, kNameChars);
    ListMakePresetKey(key, k, kListKeyComment);
    ListReadValue(ctx, key, c.comment, kNameChars);
    DWORD extLength = 0;
    if (IsExtension(c.entry.file, TEXT("ksr"), true)) {
      WCHAR form[kPathBuffer] = {};
      SetFileMakePresetName(form, StrFileNamePart(c.entry.file), kPathBuffer);
      bool matches = false;
      for (UINT i = 1; i <= n && !matches; ++i) {
        WCHAR listed[kPathBuffer];
        if (ListedFile(listedKeys, kPresets, i, ctx, listed))
          matches = lstrcmpiW(StrFileNamePart(listed), form) == 0;
      }
      c.keep =
          !matches || (SetFileEvalCondition(c.entry.file, ctx) && SetFileIsAllowedKind(c.entry.file, ctx));
    } else if (!StrFindExtension(c.entry.file, &extLength)) {
      c.keep = true;
    } else {
      c.keep = InstIsPresetFileUsable(c.entry.file, ctx) != FALSE;
    }
    dropped = dropped || !c.keep;
  }
  const InstSeams& seams = InstSeamsInUse();
  int result = 0;
  const bool cancelled = dropped && ask && seams.messageBox &&
                         seams.messageBox(ctx, kInstMessagePresetsDropped, kStyleOkCancel) == IDCANCEL;
  if (!cancelled) {
    if (seams.presetClearAll) seams.presetClearAll(ctx);
    for (int k = 0; k < count; ++k)
      if (current[k].keep)
        if (seams.presetAppend)
          seams.presetAppend(ctx, current[k].entry.file, current[k].name, current[k].comment);
    result = InstInstallDefaultPresets(package, language,
                                       kInstDefaultsRegister | kInstDefaultsChecked | kInstDefaultsOnlyNew,
                                       ctx, count, old);
  }
  SysFree(current);
  SysFree(old);
  return result;
}

int InstApplyPackInstall(DriverContext* ctx, int kind) {
  if (!Usable(ctx) || !CtxIsStaticSwitchOn(1)) return 1;
  const UINT done =
      SysIniReadInt(CtxGetPrinterSection(ctx), kInstPackInstallDone, 0, CtxGetModelIniPath(ctx));
  if (kind == 2 && done == 1) return 1;
  if (kind == 0 && (OptGetRaw(ctx, opt::kdmBiDirect) == 1 || done == 1)) kind = 1;
  if (SysIniReadInt(CtxGetPrinterSection(ctx), kInstPresetRefresh, 0, CtxGetModelIniPath(ctx)) != 0) return 1;
  const InstSeams& seams = InstSeamsInUse();
  const bool terminal = SysIsTerminalServerCached(ctx->printer) != FALSE;
  if (kind == 0 && !terminal) {
    InstallWork& w = ctx->work->install;
    w.dialogOpen = 1;
    if (seams.messageBox) seams.messageBox(ctx, kInstMessagePackInstalled, kStyleInformation);
    w.subDialogAnswer = seams.subDialog ? seams.subDialog(ctx, kInstDialogPackInstall, 4) : 0;
    w.dialogOpen = 0;
    if (w.subDialogAnswer != 1) return 1;
    StoreSaveKeys(ctx->printer, ctx, kStorePrinterSection, kStoreModeNormal);
  } else if (kind == 2 && !terminal) {
    if (seams.messageBox) seams.messageBox(ctx, kInstMessagePackInstalled, kStyleInformation);
  } else if (kind != 1) {
    return 1;
  }
  InstRefreshPresets(ctx, FALSE);
  SysIniWriteString(CtxGetPrinterSection(ctx), kInstPresetRefresh, TEXT("1"), CtxGetModelIniPath(ctx));
  const DWORD one = 1;
  StoreWritePrinterDataBinary(ctx->printer, &one, sizeof(one), kInstPresetRefresh);
  return 1;
}

namespace {

// A list of entries a package's defaults fill, as a language change sees it.
struct FollowedList {
  const Kind& listed;
  int (*count)(DriverContext*);
  void (*makeKey)(WCHAR*, int, int);
  const WCHAR* nameKey;     // the entry's name in a default's language section
  const WCHAR* commentKey;  // and its comment (none for quality entries)
};

void MakeQualityKey(WCHAR* buffer, int n, int kind) { ListMakeQualityKeyEx(buffer, n, kind); }

const FollowedList kFollowedPresets = {kPresets, ListGetPresetCount, ListMakePresetKey, kSetName,
                                       kSetComment};
const FollowedList kFollowedQuality = {kQuality, ListGetQualityCount, MakeQualityKey, kListQualityNameKey,
                                       nullptr};

// The defaults a package lists of one kind, each that expands, with its
// data-folder copy; read once for all entries of a list.
struct ListedDefaults {
  using Text = std::basic_string<WCHAR>;
  std::vector<std::pair<Text, Text>> files;  // listed file, its copy

  void Read(const SysIniSection& listedKeys, UINT n, const Kind& kind, DriverContext* ctx) {
    for (UINT i = 1; i <= n; ++i) {
      WCHAR listed[kPathBuffer], copy[kPathBuffer];
      if (ListedFile(listedKeys, kind, i, ctx, listed) && InstDefaultCopyPath(ctx, listed, copy))
        files.emplace_back(listed, copy);
    }
  }
  // The default whose copy is `file`, or none.
  const WCHAR* OfCopy(const WCHAR* file) const {
    for (const auto& f : files)
      if (lstrcmpiW(f.second.c_str(), file) == 0) return f.first.c_str();
    return nullptr;
  }
};

// The entry's text under `key` becomes the default's `textKey` of `language`
// where it is still the default's text of `was`.
bool FollowText(DriverContext* ctx, const WCHAR* key, const WCHAR* listed, const WCHAR* textKey,
                const WCHAR* was, const WCHAR* language) {
  WCHAR entry[kNameChars] = {}, before[kNameChars] = {}, now[kNameChars] = {};
  ListReadValue(ctx, key, entry, kNameChars);
  InstIniReadText(was, textKey, before, kNameChars, listed);
  InstIniReadText(language, textKey, now, kNameChars, listed);
  if (!now[0] || lstrcmpW(entry, before) != 0 || lstrcmpW(entry, now) == 0) return false;
  return ListWriteValue(ctx, key, now) != FALSE;
}

// The values a preset or quality entry applies (the keys of the group
// `mask` marks) are the same in two settings blocks.
bool SameGroupValues(DriverContext* ctx, BYTE* a, BYTE* b, UINT64 mask) {
  const OptionKeyTable& table = *ctx->keys;
  for (WORD i = 0; i < table.count; ++i) {
    const OptionKey* key = &table.keys[i];
    if (!(key->state & mask)) continue;
    const BYTE* x = OptGetBlockValuePtr(a, key);
    const BYTE* y = OptGetBlockValuePtr(b, key);
    if (!x || !y) continue;
    if (TblIsBitType(TblValueType(key->typeCode))) {
      if (OptLoadBlockRaw(a, key) != OptLoadBlockRaw(b, key)) return false;
    } else if (std::memcmp(x, y, TblTypeSize(key->typeCode)) != 0) {
      return false;
    }
  }
  return true;
}

// A data-folder copy made in language `made` converted into the context's
// language, keeping what a user saved into it ("Overwrite the selected
// preset" saves into this very file). The copy is read in its own language;
// only when every value the default gives in that language is still the
// copy's are the default's values of the context's language put over the
// copy's and the file written; the values the default does not give stay the
// copy's. A copy a user saved other values into, or one that cannot be read,
// stays as it is: it is shown again in its own language. True when converted.
bool ConvertKeepingUserValues(DriverContext* ctx, const WCHAR* copy, const WCHAR* listed, UINT made,
                              DWORD kind) {
  auto* read = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
  if (!read) return false;
  const UINT64 language = OptGetRaw(ctx, opt::kdmLanguageID);
  const UINT64 mask = kind == kSfQuality ? kStateQualityMask : kStateLayoutMask;
  bool same = false;
  CtxSnapshotPush(ctx);
  OptSetRaw(ctx, opt::kdmLanguageID, made);
  CtxSetLastError(ctx, kSfOk);
  // A copy made for another model or version is not read (a quality file
  // the load refuses would be rebuilt).
  if (!SetFileMadeElsewhere(copy, kind, ctx) && SetFileLoad(copy, kind | kSfQuiet, ctx) &&
      CtxGetLastError(ctx) == kSfOk) {
    std::memcpy(read, ctx->settings, kSettingsBlockSize);
    CtxSnapshotPush(ctx);
    SetFileLoad(listed, kind | kSfConvert | kSfQuiet, ctx);
    same = CtxGetLastError(ctx) == kSfOk && SameGroupValues(ctx, read, ctx->settings, mask);
    CtxSnapshotPop(ctx, TRUE);
  }
  CtxSetLastError(ctx, kSfOk);
  if (same) {
    OptSetRaw(ctx, opt::kdmLanguageID, language);
    SetFileCopySections(copy, listed, kind, ctx);
  }
  CtxSnapshotPop(ctx, TRUE);
  SysFree(read);
  return same;
}

// The faces of the header and footer and of the copy guard that a converted
// copy still holds as the default face of the language it was made in take
// the default face of the context's language, as a copy made in that
// language holds it (kept where the machine's code page cannot hold it).
void FollowFaces(DriverContext* ctx, const WCHAR* file, const WCHAR* section, UINT made) {
  WCHAR was[LF_FACESIZE] = {}, now[LF_FACESIZE] = {};
  CtxDefaultFontFaceOf(ctx, made, was, LF_FACESIZE);
  CtxDefaultFontFace(ctx, now, LF_FACESIZE);
  if (!was[0] || !now[0] || lstrcmpW(was, now) == 0) return;
  for (WORD option : {opt::kdmHFFontName, opt::kdmCopyProtectFontName}) {
    const WCHAR* key = OptGetKeyName(ctx, option);
    WCHAR face[LF_FACESIZE] = {};
    if (!key || SysIniReadString(section, key, TEXT(""), face, LF_FACESIZE, file) == 0 ||
        lstrcmpW(face, was) != 0)
      continue;
    SysIniWriteString(section, key, now, file);
    WCHAR stored[LF_FACESIZE] = {};
    SysIniReadString(section, key, TEXT(""), stored, LF_FACESIZE, file);
    if (lstrcmpW(stored, now) != 0) SysIniWriteString(section, key, was, file);
  }
}

// The entries of the list whose files are copies of a listed default made
// for another language; with `apply` each is converted again (unless a user
// saved into it) and its texts followed. Whether there is any.
bool FollowList(DriverContext* ctx, const WCHAR* package, const FollowedList& list, bool apply) {
  const WCHAR* language = ListGetLanguageSection(ctx);
  UINT n = SysIniReadInt(language, list.listed.count, kMissing, package);
  if (n == kMissing || n == 0) return false;
  if (n > kMaxEntries) n = kMaxEntries;
  SysIniSection listedKeys;
  WCHAR section[MAX_PATH + 1];
  if (!listedKeys.Read(language, package) || !SetFileChooseSection(kSfWrite | kSfConvert, ctx, section))
    return false;
  const auto current = static_cast<UINT>(OptGetRaw(ctx, opt::kdmLanguageID));
  bool found = false, read = false;
  ListedDefaults defaults;
  const int count = list.count(ctx);
  for (int e = 0; e < count; ++e) {
    WCHAR key[kListKeyChars], file[kPathBuffer] = {};
    list.makeKey(key, e, kListKeyPath);
    ListReadPath(ctx, key, file, kPathBuffer);
    if (!file[0]) continue;
    const UINT made = SysIniReadInt(section, kSfKeyLanguage, kMissing, file);
    if (made == kMissing || made == current || !StrIsKnownLangIndex(made)) continue;
    if (!read) defaults.Read(listedKeys, n, list.listed, ctx);
    read = true;
    const WCHAR* listed = defaults.OfCopy(file);
    if (!listed) continue;
    found = true;
    if (!apply) break;
    if (!ConvertKeepingUserValues(ctx, file, listed, made, list.listed.copyKind)) continue;
    FollowFaces(ctx, file, section, made);
    const WCHAR* was = StrGetLangCode(made);
    list.makeKey(key, e, kListKeyName);
    FollowText(ctx, key, listed, list.nameKey, was, language);
    if (list.commentKey) {
      list.makeKey(key, e, kListKeyComment);
      FollowText(ctx, key, listed, list.commentKey, was, language);
    }
  }
  return found;
}

// The model INI has no custom sizes and stamps of the context's language,
// and the driver INI has them.
bool LanguageListsMissing(DriverContext* ctx, const WCHAR* model, const WCHAR* driver) {
  const WCHAR* language = ListGetLanguageSection(ctx);
  int noVersion = 0;
  return language && language[0] && SysHasDrive(model) && SysHasDrive(driver) &&
         SysIniReadInt(language, kInstKstVersion, kMissing, driver) != kMissing &&
         InstIsListVersionOutdated(model, driver, &noVersion, ctx) && noVersion;
}

// What the context's language asks of the printer's lists, done (with
// `apply`) or only found.
bool FollowLanguage(DriverContext* ctx, bool apply) {
  WCHAR model[kPathBuffer], driver[kPathBuffer], package[kPathBuffer] = {};
  SysCopyWhole(model, kPathBuffer, CtxGetModelIniPath(ctx));
  SysCopyWhole(driver, kPathBuffer, CtxGetDriverIniPath(ctx));
  bool found = LanguageListsMissing(ctx, model, driver);
  if (found && apply) {
    InstCopyListDefaults(model, driver, ctx);
    InstRepairLists(ctx);
  }
  ListReadValue(ctx, kInstDefaultKst, package, kPathBuffer);
  if (!package[0] || !SysHasDrive(package) || !SysFileExists(package)) return found;
  for (const FollowedList* list : {&kFollowedPresets, &kFollowedQuality}) {
    if (found && !apply) break;
    found = FollowList(ctx, package, *list, apply) || found;
  }
  return found;
}

}  // namespace

int InstFollowDisplayLanguage(DriverContext* ctx) {
  if (!Usable(ctx)) return 0;
  if (!FollowLanguage(ctx, false)) return 1;
  // The work runs on a context of its own, as an install's does: the
  // conversions load and save settings files, which the feature modules of
  // the caller's context would follow.
  DriverContext* work = InstCreateContext(ctx->printer, kCtxNoAdminTest, kCtxKindUi);
  if (!Usable(work)) {
    InstReleaseContext(work);
    return 0;
  }
  OptSetRaw(work, opt::kdmLanguageID, OptGetRaw(ctx, opt::kdmLanguageID));
  FollowLanguage(work, true);
  InstReleaseContext(work);
  ListFreePresetSnapshots(ctx);
  return 1;
}
