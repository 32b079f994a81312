/*
 * Brings a print server's client-state INI, model INI and listed preset and quality files into a
 * folder of the printer, and later applies them to the local settings. The fetch takes the model
 * INI before the lists, because the list entries are read from that fetched copy. The copy also
 * carries the state between the two halves: the apply runs only while its flag is 1 and then sets
 * it to 2. Server data sits under the server printer's name, so loads borrow that name in the
 * context and saves run under the printer's own.
 */
#include "ui64/serversync/server_sync_files.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/devquery/device_query_state.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/quality_list.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_modes.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "ui64/serversync/server_module.h"
#include "ui64/serversync/server_sync.h"

namespace {

// Used both as the remote file name and as the name inside the printer's folder, so the fetch and
// SyncHandleClientState meet on the same file.
constexpr WCHAR kClientStateIni[] = TEXT("KC10T731.ini");
constexpr WCHAR kMurvelSection[] = TEXT("murvel");
constexpr WCHAR kMurvelFlag[] = TEXT("MurvelFlg");
// The default handed to the "BidiFlag" read: getting 7 back means that the server printer's
// section holds no such value, so 7 cannot serve as a real flag value.
constexpr INT kMissingFlag = 7;
constexpr DWORD kValueChars = 1024;

// Keys of a stamp section and of a custom-size section that the apply copies.
constexpr WORD kStampKeys[] = {
    opt::kdmWmKind,
    opt::wdmWmOpaque,
    opt::wdmWmUnit,
    opt::wdmWmDensity,
    opt::wdmWmEffect,
    opt::wdmWmPosi,
    opt::wdmWmPosiTile,
    opt::wdmWmPage,
    opt::wdmWmStartPage,
    opt::wdmWmEndPage,
    opt::wdmWmAngle,
    opt::kdmWmID,
    opt::wdmWmFontName,
    opt::wdmWmFontPoint,
    opt::wdmWmColor,
    opt::wdmWmColorR,
    opt::wdmWmColorG,
    opt::wdmWmColorB,
    opt::wdmWmFontStyle,
    opt::wdmWmFontScale,
    opt::wdmWmChar,
    opt::wdmWmImage,
    opt::wdmWmCharName,
    opt::wdmWmImageName,
    opt::wdmWmFont,
    opt::wdmWMPrinterStamp2PlanePrint,
    opt::wdmWMFuncSelectOrder,
};
// CopyEntries takes the length from the array type, so a key added to this array or to kStampKeys
// is copied without any other change.
constexpr WORD kCustomSizeKeys[] = {opt::wdmFreeSizeName, opt::wdmFreeSizeWidth, opt::wdmFreeSizeLength,
                                    opt::wdmFreeSizeTray, opt::wdmFreeSizeOrient};

// A junction or symbolic link also carries the directory attribute, so the reparse bit is tested
// separately; otherwise files could be written to wherever the link leads.
bool IsPlainFolder(const WCHAR* path) {
  const DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
         !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool Join(WCHAR (&out)[MAX_PATH + 1], const WCHAR* folder, const WCHAR* name) {
  out[0] = 0;
  // The 1 is the backslash: folder, backslash and name may fill 260 characters, and the array's
  // 261st takes the terminator. A longer path is refused, not cut, and leaves `out` empty.
  if (!folder || !name || lstrlenW(folder) + 1 + lstrlenW(name) > MAX_PATH) return false;
  lstrcpyW(out, folder);
  lstrcatW(out, TEXT("\\"));
  lstrcatW(out, name);
  return true;
}

// The length of -1 converts the terminator too. Text that does not fit makes the conversion return
// 0, so a long path fails here and never reaches the module shortened.
bool ToAnsi(const WCHAR* text, char (&out)[kSyncNameChars]) {
  out[0] = 0;
  return WideCharToMultiByte(CP_ACP, 0, text, -1, out, kSyncNameChars, nullptr, nullptr) > 0;
}

// The file name of the model INI (the part after its last backslash).
const WCHAR* ModelIniName(DriverContext* ctx) {
  const WCHAR* path = CtxGetModelIniPath(ctx);
  return path ? path + SysAfterLastBackslash(path) : nullptr;
}

// The remote path of a file of the server's data folder, in the form the
// server's system version asks for; the variable is the module's to expand.
bool RemotePath(const SyncModule& m, const WCHAR* file, WCHAR (&out)[MAX_PATH + 1]) {
  // wsprintfW turns each doubled percent sign into one, so from major version 5 on the
  // client-state file becomes %SystemDrive%\_kelp\KC10T731.ini, and below that
  // %SystemRoot%\KC10T731.ini.
  const WCHAR* format =
      m.serverOs.dwMajorVersion >= 5 ? TEXT("%%SystemDrive%%\\_kelp\\%s") : TEXT("%%SystemRoot%%\\%s");
  // The longer prefix takes 20 characters, so a name of 200 gives 220 and stays well inside the
  // 261 of `out`.
  if (lstrlenW(file) > 200) return false;
  wsprintfW(out, format, file);
  return true;
}

// Replaces `path` by an empty file.
bool EmptyFile(const WCHAR* path) {
  DeleteFileW(path);
  // CREATE_NEW fails when the delete did not remove the old file, so success means that the file
  // really is empty and no earlier content passes for the server's.
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// One file from the server: `local` is `name` inside `folder`.
bool Transfer(SyncModule& m, const WCHAR* remote, const WCHAR* folder, const WCHAR* name, bool clientState) {
  WCHAR local[MAX_PATH + 1];
  // `name` may come from a server list, so it must be a bare file name before it is joined; this
  // keeps the write inside `folder`.
  if (!SyncIsPlainFileName(name) || !Join(local, folder, name)) return false;
  // A missing file is fine, since the transfer creates it, and so is an ordinary one. A link or a
  // folder of that name is refused before the module writes there.
  const DWORD a = GetFileAttributesW(local);
  if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  if (!ToAnsi(remote, m.remote) || !ToAnsi(local, m.local)) return false;
  // The module is asked for the size first, because the transfer call needs it and because a size
  // of 0 takes a path of its own below.
  DWORD size = 0;
  const bool driverPath = std::strncmp(m.remote, "%%Driver%%", 10) == 0;
  DWORD r =
      m.regFileGetSize(m.handle, m.serverType, m.remote, 1, driverPath ? m.serverNameAnsi : nullptr, &size);
  if (r != 0) return false;
  if (size != 0) return m.getDataFile(m.handle, m.serverType, m.remote, m.local, 0, 0, size) == 0;
  // An empty client state still has to replace an older local file, or SyncHandleClientState would
  // load stale values. For other files a size of 0 counts as success and nothing local is touched.
  if (clientState) return EmptyFile(local);
  return true;
}

// The entries of a list of the fetched model INI: "<prefix><n>" values whose
// last part is the file name. false when an entry has no backslash or its
// name could leave the folder; `count` entries are checked.
bool ListEntryName(const WCHAR* value, const WCHAR** name) {
  // For "C:\a\x.bin" the index is 5 and the character before it is the backslash, so `name` points
  // at "x.bin" within `value`. It lives only as long as that buffer.
  const DWORD at = SysAfterLastBackslash(value);
  if (at == 0 || value[at - 1] != u'\\') return false;
  *name = value + at;
  return SyncIsPlainFileName(*name) != FALSE;
}

// A count of the fetched copy, kept to what the list holds: the copy comes
// from the server, and what the list cannot hold is neither fetched nor
// copied.
int ReadCount(const WCHAR* section, const WCHAR* key, const WCHAR* file, int most) {
  // The cast lets a negative number show as one. With `most` at 10, -3 gives 0, 12 gives 10 and a
  // missing key gives 0.
  const INT n = static_cast<INT>(SysIniReadInt(section, key, 0, file));
  return n < 0 ? 0 : (n > most ? most : n);
}

void WriteCount(const WCHAR* section, const WCHAR* key, int count, const WCHAR* file) {
  WCHAR number[16];
  wsprintfW(number, TEXT("%d"), count);
  SysIniWriteString(section, key, number, file);
}

// Selects the key names, the count key and the limit, so that fetch, check, copy and resave share
// one loop for both lists.
enum class ListKind { kPresets, kQuality };

int MostEntries(ListKind kind) { return kind == ListKind::kPresets ? kListPresetSlots : kListQualitySlots; }

void EntryKey(ListKind kind, WCHAR (&key)[kListKeyChars], int n, int suffix) {
  if (kind == ListKind::kPresets)
    ListMakePresetKey(key, n, suffix);
  else
    ListMakeQualityKeyEx(key, n, suffix);
}

const WCHAR* CountKey(ListKind kind) {
  return kind == ListKind::kPresets ? kListPresetCount : kListQualityCount;
}

// The copy keeps its lists in the section of the server printer's name, not in the section the
// local model INI uses. Each loop over a list takes its count from here, so all of them see the
// same entries.
int ReadCount(const SyncModule& m, ListKind kind, const WCHAR* copy) {
  return ReadCount(m.serverName, CountKey(kind), copy, MostEntries(kind));
}

// Stops at the first bad entry or failed transfer; files already fetched stay in the folder. An
// empty list succeeds.
bool FetchList(SyncModule& m, ListKind kind, const WCHAR* copy, const WCHAR* folder) {
  const int count = ReadCount(m, kind, copy);
  for (int n = 0; n < count; ++n) {
    WCHAR key[kListKeyChars], value[kValueChars];
    EntryKey(kind, key, n, kListKeyPath);
    SysIniReadString(m.serverName, key, TEXT(""), value, kValueChars, copy);
    const WCHAR* name = nullptr;
    if (!ListEntryName(value, &name) || !Transfer(m, value, folder, name, false)) return false;
  }
  return true;
}

// The context names the server printer while it is in scope.
class ServerNameScope {
 public:
  // Needs a context with its work data. Both copies are bounded by kPathChars, and the destructor
  // puts the old name back on every way out of the block.
  ServerNameScope(DriverContext* ctx, const WCHAR* serverName) : ctx_(ctx) {
    lstrcpynW(saved_, ctx->work->printerName, kPathChars);
    lstrcpynW(ctx->work->printerName, serverName, kPathChars);
  }
  ~ServerNameScope() { lstrcpynW(ctx_->work->printerName, saved_, kPathChars); }
  ServerNameScope(const ServerNameScope&) = delete;
  ServerNameScope& operator=(const ServerNameScope&) = delete;

 private:
  DriverContext* ctx_;
  WCHAR saved_[kPathChars];
};

void CopyValue(const WCHAR* fromSection, const WCHAR* key, const WCHAR* from, const WCHAR* toSection,
               const WCHAR* to, bool skipEmpty = false) {
  // The key name may come from OptGetKeyName, so a null or empty one is passed over before it
  // reaches the INI calls.
  if (!key || !key[0]) return;
  WCHAR value[kValueChars];
  SysIniReadString(fromSection, key, TEXT(""), value, kValueChars, from);
  // Without `skipEmpty`, a key missing from the copy is written as an empty value and so replaces
  // the local one; with it, the local value stands.
  if (skipEmpty && !value[0]) return;
  SysIniWriteString(toSection, key, value, to);
}

// Custom sizes or stamps: each entry's section, as many as the list holds,
// and a count of the language section that says as many.
template <size_t N>
void CopyEntries(DriverContext* ctx, const WCHAR* countKey, void (*makeSection)(WCHAR*, int, DriverContext*),
                 const WORD (&keys)[N], int most, const WCHAR* copy, const WCHAR* local) {
  // The section names are built from the local context and used for both files, so entry n of the
  // copy lands in entry n of the local INI. If the local list had 5 entries and the copy has 2,
  // the count becomes 2 and the later sections stay unread by that count.
  const WCHAR* language = ListGetLanguageSection(ctx);
  const int count = ReadCount(language, countKey, copy, most);
  WriteCount(language, countKey, count, local);
  for (int n = 0; n < count; ++n) {
    WCHAR section[kListSectionChars];
    makeSection(section, n, ctx);
    CopyValue(section, TEXT("KstVersion"), copy, section, local, true);
    for (WORD id : keys) CopyValue(section, OptGetKeyName(ctx, id), copy, section, local);
  }
}

// Makes the same name test as FetchList but transfers and writes nothing, so the apply can turn
// down a bad copy while the local INI is still unchanged.
bool ListValid(const SyncModule& m, ListKind kind, const WCHAR* copy) {
  const int count = ReadCount(m, kind, copy);
  for (int n = 0; n < count; ++n) {
    WCHAR key[kListKeyChars], value[kValueChars];
    EntryKey(kind, key, n, kListKeyPath);
    SysIniReadString(m.serverName, key, TEXT(""), value, kValueChars, copy);
    const WCHAR* name = nullptr;
    if (!ListEntryName(value, &name)) return false;
  }
  return true;
}

// A list of the copy into the printer's section of the local model INI: the
// paths lead into the data folder.
void CopyList(DriverContext* ctx, const SyncModule& m, ListKind kind, const WCHAR* copy, const WCHAR* local,
              const WCHAR* dataFolder) {
  const WCHAR* section = CtxGetPrinterSection(ctx);
  const int count = ReadCount(m, kind, copy);
  WriteCount(section, CountKey(kind), count, local);
  for (int n = 0; n < count; ++n) {
    WCHAR key[kListKeyChars], value[kValueChars], path[MAX_PATH + 1];
    EntryKey(kind, key, n, kListKeyPath);
    SysIniReadString(m.serverName, key, TEXT(""), value, kValueChars, copy);
    const WCHAR* name = nullptr;
    // Only the file name of the server's path is kept: "C:\a\x.bin" becomes x.bin directly under
    // the data folder, not under the printer's folder that the fetch filled.
    if (ListEntryName(value, &name) && Join(path, dataFolder, name))
      SysIniWriteString(section, key, path, local);
    EntryKey(kind, key, n, kListKeyName);
    CopyValue(m.serverName, key, copy, section, local);
    if (kind == ListKind::kPresets) {
      EntryKey(kind, key, n, kListKeyComment);
      CopyValue(m.serverName, key, copy, section, local);
    }
  }
}

// Each fetched settings file of a list, read under the server printer's name,
// saved as the printer's own entry.
void ResaveFiles(DriverContext* ctx, const SyncModule& m, ListKind kind, const WCHAR* copy,
                 const WCHAR* folder) {
  const int count = ReadCount(m, kind, copy);
  // The loads below put each file's settings into the context, so the loop runs between a snapshot
  // push and its pop.
  CtxSnapshotPush(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR key[kListKeyChars], value[kValueChars], file[MAX_PATH + 1];
    EntryKey(kind, key, n, kListKeyPath);
    SysIniReadString(m.serverName, key, TEXT(""), value, kValueChars, copy);
    const WCHAR* name = nullptr;
    // A skipped entry keeps its number, so the files after it are still saved under the index that
    // CopyList gave them.
    if (!ListEntryName(value, &name) || !Join(file, folder, name)) continue;
    {
      // The scope closes before the save: the load has to see the server printer's name, the save
      // the printer's own.
      ServerNameScope scope(ctx, m.serverName);
      SetFileLoad(file, kind == ListKind::kPresets ? (kSfQuiet | kSfPreset) : kSfQuality, ctx);
    }
    if (kind == ListKind::kPresets)
      ListSavePresetFile(ctx, n);
    else
      ListSaveQualityFile(ctx, n);
  }
  CtxSnapshotPop(ctx, TRUE);
}

bool ApplyModelIniCopy(DriverContext* ctx, const SyncModule& m, const WCHAR* copy, const WCHAR* folder) {
  WCHAR dataFolder[MAX_PATH + 1] = {}, plain[MAX_PATH + 1];
  SysGetDataFolder(dataFolder, MAX_PATH + 1, ctx);
  WCHAR local[MAX_PATH + 1];
  lstrcpynW(local, CtxGetModelIniPath(ctx), MAX_PATH + 1);
  if (!dataFolder[0] || !local[0] || !Join(plain, dataFolder, ModelIniName(ctx))) return false;
  // Nothing is applied when the printer's model INI is itself the one lying directly in the data
  // folder; the comparison ignores case.
  if (lstrcmpiW(plain, local) == 0) return false;
  // Every list entry must name a plain file before anything is written.
  if (!ListValid(m, ListKind::kPresets, copy) || !ListValid(m, ListKind::kQuality, copy)) return false;
  CopyEntries(ctx, kListFreeSizeCount, ListMakeCustomSizeKey, kCustomSizeKeys, kListCustomSizes, copy, local);
  // The limit is the scratch stamp's index, so the highest stamp written is the one just before
  // it.
  CopyEntries(ctx, kListStampCount, ListMakeStampKey, kStampKeys, kListScratchStamp, copy, local);
  CopyList(ctx, m, ListKind::kPresets, copy, local, dataFolder);
  CopyList(ctx, m, ListKind::kQuality, copy, local, dataFolder);
  // Runs after both CopyList calls, so the counts, paths and names of the entries are in the local
  // INI before their files are saved.
  ResaveFiles(ctx, m, ListKind::kPresets, copy, folder);
  ResaveFiles(ctx, m, ListKind::kQuality, copy, folder);
  return true;
}

}  // namespace

void SyncMarkPresetRefresh(DriverContext* ctx) {
  const DWORD one = 1;
  StoreWritePrinterDataBinary(ctx->printer, &one, sizeof(one), TEXT("PresetRefresh"));
  SysIniWriteString(CtxGetPrinterSection(ctx), TEXT("PresetRefresh"), TEXT("1"), CtxGetModelIniPath(ctx));
}

BOOL SyncMakeLocalFolder(DriverContext* ctx, const WCHAR* name, WCHAR (&folder)[MAX_PATH + 1]) {
  WCHAR data[MAX_PATH + 1] = {};
  SysGetDataFolder(data, MAX_PATH + 1, ctx);
  if (!data[0] || !SyncIsPlainFileName(name) || !Join(folder, data, name)) return FALSE;
  // The result of the creation is not needed: the check that follows decides, and it also turns
  // down a plain file or a link already bearing the name.
  if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder, nullptr);
  if (IsPlainFolder(folder)) return TRUE;
  folder[0] = 0;
  return FALSE;
}

BOOL SyncPrinterFolder(DriverContext* ctx, WCHAR (&folder)[MAX_PATH + 1], bool create) {
  WCHAR name[MAX_PATH + 1];
  folder[0] = 0;
  if (!SyncFolderName(CtxGetPrinterName(ctx), name, MAX_PATH + 1)) return FALSE;
  // The fetch creates the folder; the apply passes false, so a printer that never had a fetch gets
  // no empty folder and simply has nothing to apply.
  if (create) return SyncMakeLocalFolder(ctx, name, folder);
  WCHAR data[MAX_PATH + 1] = {};
  SysGetDataFolder(data, MAX_PATH + 1, ctx);
  return data[0] && Join(folder, data, name) && IsPlainFolder(folder);
}

int SyncFetchClientState(DriverContext* ctx, SyncModule& m, const WCHAR* folder) {
  WCHAR remote[MAX_PATH + 1];
  if (!ctx || !RemotePath(m, kClientStateIni, remote)) return 0;
  return Transfer(m, remote, folder, kClientStateIni, true) ? 1 : 0;
}

int SyncFetchFiles(DriverContext* ctx, SyncModule& m, WCHAR (&folder)[MAX_PATH + 1]) {
  // `folder` is filled by the first call and used by the second, so the order of the two
  // conditions matters.
  if (!SyncPrinterFolder(ctx, folder, true) || !SyncFetchClientState(ctx, m, folder)) return 0;
  const WCHAR* modelIni = ModelIniName(ctx);
  WCHAR remote[MAX_PATH + 1], copy[MAX_PATH + 1];
  if (!modelIni || !RemotePath(m, modelIni, remote) || !Transfer(m, remote, folder, modelIni, false))
    return 0;
  if (!Join(copy, folder, modelIni)) return 0;
  return FetchList(m, ListKind::kPresets, copy, folder) && FetchList(m, ListKind::kQuality, copy, folder) ? 1
                                                                                                          : 0;
}

// SyncApplyFetched accepts 1 as ready and writes 2 once done. The flag lies in the fetched copy,
// not in the local model INI.
int SyncMarkFetched(DriverContext* ctx, SyncModule&, const WCHAR* folder, int value) {
  WCHAR copy[MAX_PATH + 1], text[8];
  if (!Join(copy, folder, ModelIniName(ctx))) return 0;
  wsprintfW(text, TEXT("%d"), value);
  return SysIniWriteString(kMurvelSection, kMurvelFlag, text, copy) ? 1 : 0;
}

int SyncHandleClientState(DriverContext* ctx, SyncModule& m, const WCHAR* folder) {
  WCHAR file[MAX_PATH + 1];
  if (!Join(file, folder, kClientStateIni)) return 0;
  // An empty file, as Transfer leaves for an empty client state, also reads as 7 here. The local
  // client section is then cleared and no preset refresh is marked.
  if (static_cast<INT>(SysIniReadInt(m.serverName, TEXT("BidiFlag"), kMissingFlag, file)) == kMissingFlag) {
    BidiClearClientSection(ctx);
    return 1;
  }
  {
    ServerNameScope scope(ctx, m.serverName);
    BidiLoadClientFile(file, ctx);
  }
  // Saved after the scope has ended, so the values read under the server's name go to the local
  // printer.
  BidiSaveClientSection(ctx);
  SyncMarkPresetRefresh(ctx);
  return 1;
}

int SyncApplyFetched(DriverContext* ctx, SyncModule& m) {
  WCHAR folder[MAX_PATH + 1], copy[MAX_PATH + 1];
  if (!SyncPrinterFolder(ctx, folder, false) || !Join(copy, folder, ModelIniName(ctx))) return 0;
  if (SysIniReadInt(kMurvelSection, kMurvelFlag, 0, copy) != 1) return 0;
  // A refusal leaves the flag at 1, so a later call tries the same copy again.
  if (!ApplyModelIniCopy(ctx, m, copy, folder)) return 0;
  SyncHandleClientState(ctx, m, folder);
  // Set last, so that the flag says 2 only after the apply has gone through; the next call then
  // returns 0 at the flag test.
  SyncMarkFetched(ctx, m, folder, 2);
  return 1;
}
