// Driver-query sessions: the table of live handles, opening a session on an
// installed printer and closing it, the last error, KELPDrvCheckAPIVer and
// KELPDrvInit.
#include <cstring>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_defaults.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/lookup/key_controls.h"
#include "common/modules/chapter_list.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"
#include "exclude/constraints/session.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_devmode.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"

namespace {

// The live sessions. A plain array scanned under a lock: a process holds a
// handful of sessions.
struct SessionTable {
  CRITICAL_SECTION lock;
  QrySession** entries = nullptr;
  UINT count = 0;
  UINT capacity = 0;
  UINT32 next = 0x51000001;
  SessionTable() { InitializeCriticalSection(&lock); }
  ~SessionTable() {
    DeleteCriticalSection(&lock);
    SysFree(entries);
  }
};

SessionTable& Table() {
  static SessionTable table;
  return table;
}

class TableLock {
 public:
  TableLock() { EnterCriticalSection(&Table().lock); }
  ~TableLock() { LeaveCriticalSection(&Table().lock); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
};

QrySession* FindLocked(int handle) {
  SessionTable& t = Table();
  for (UINT i = 0; i < t.count; ++i)
    if (t.entries[i]->handle == handle) return t.entries[i];
  return nullptr;
}

// Issues a handle: nonzero, positive, and never one a live session holds.
int Register(QrySession* s) {
  TableLock lock;
  SessionTable& t = Table();
  if (t.count == t.capacity) {
    const UINT grown = t.capacity ? t.capacity * 2 : 8;
    auto* entries = static_cast<QrySession**>(SysAllocZero(sizeof(QrySession*) * grown));
    if (!entries) return 0;
    if (t.count) std::memcpy(entries, t.entries, sizeof(QrySession*) * t.count);
    SysFree(t.entries);
    t.entries = entries;
    t.capacity = grown;
  }
  int h = 0;
  do {
    h = static_cast<int>(t.next & 0x7FFFFFFF);
    t.next = t.next == 0x7FFFFFFF ? 1 : t.next + 1;
  } while (h == 0 || FindLocked(h));
  s->handle = h;
  t.entries[t.count++] = s;
  return h;
}

QrySession* Unregister(int handle) {
  TableLock lock;
  SessionTable& t = Table();
  for (UINT i = 0; i < t.count; ++i) {
    if (t.entries[i]->handle != handle) continue;
    QrySession* s = t.entries[i];
    t.entries[i] = t.entries[--t.count];
    return s;
  }
  return nullptr;
}

void FreeBlock(QryHandleBlock* b) {
  if (!b) return;
  SysFree(b->statusState);
  SysFreeWiped(b->qualitySnapshot);
  SysFree(b);  // the chapter list belongs to the chapter module
}

// Frees a session that is not (or no longer) in the table.
void Destroy(QrySession* s) {
  if (!s) return;
  FreeBlock(s->block);
  if (s->context) {
    CtxRelease(s->context);
    // Every cached context goes: the next session is built from the
    // printer's stored settings.
    CtxCacheExpire(TRUE);
  }
  SysFree(s);
}

int OsKind() {
  OSVERSIONINFOW v = {};
  if (!SysGetOsVersion(&v)) return 2;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return v.dwMinorVersion > 0 ? 3 : 0;
  return v.dwMajorVersion < 5 ? 1 : 2;
}

bool AllocateBlock(QrySession* s) {
  DriverContext* ctx = s->context;
  auto* b = static_cast<QryHandleBlock*>(SysAllocZero(sizeof(QryHandleBlock)));
  if (!b) return false;
  s->block = b;
  const int version = QryApiVersion();
  b->statusStateIds = QryStatusIdLimitAt(version, 1);
  if (b->statusStateIds) {
    b->statusState =
        static_cast<BYTE*>(SysAllocZero(static_cast<SIZE_T>(b->statusStateIds) * kQryStatusStateBytes));
    if (!b->statusState) return false;
  }
  if (ctx->settings) {
    b->qualitySnapshot = static_cast<BYTE*>(SysAllocZero(OptSettingsBlockSize()));
    if (!b->qualitySnapshot) return false;
    std::memcpy(b->qualitySnapshot, ctx->settings, OptSettingsBlockSize());
  }
  b->lastError = 0;
  // The chapter list is the chapter module's entry array of the work area
  // (wdmChapterMax + 1 entries, the limit read from the model INI), which the
  // module frees with its list.
  CtxLoadChapterLimits(ctx);
  b->chapterList = reinterpret_cast<BYTE*>(UcfChapterEntries(ctx));
  if (!b->chapterList) return false;
  b->chapterCount = static_cast<DWORD>(UcfChapterCapacity(ctx)) + 1;
  b->chapterChanged = 0;
  CtxRaiseLoadStored(ctx);
  return true;
}

// The interface's own quality entry 128: the file name of entry 0 with the
// character before its last '.' replaced by 'y', and UI string 922 as name.
void CreateOwnQualityEntry(DriverContext* ctx) {
  WCHAR key[kListKeyChars] = {};
  WCHAR file[MAX_PATH + 1] = {};
  ListMakeQualityKey(key, 0);
  ListReadValue(ctx, key, file, MAX_PATH + 1);
  file[MAX_PATH] = 0;
  const WCHAR* dot = nullptr;
  for (const WCHAR* p = file; *p; ++p)
    if (*p == '.') dot = p;
  // A name that starts with its dot has no character before it: nothing is written.
  if (!dot || dot == file) return;
  file[dot - file - 1] = 'y';
  ListMakeQualityKey(key, 128);
  ListWriteValue(ctx, key, file);
  WCHAR name[MAX_PATH + 1] = {};
  UiResLoadString(ctx, 922, name, MAX_PATH, FALSE);
  ListMakeQualityKeyEx(key, 128, kListKeyName);
  ListWriteValue(ctx, key, name);
}

// The working stamp 256 from stamp 0 without its character name, when the
// model INI has none yet.
void CreateWorkingStamp(DriverContext* ctx) {
  if (QryWorkingStampPresent(ctx)) return;
  CtxSnapshotPush(ctx);
  ListLoadStamp(ctx, 0);
  if (OptionKey* key = OptFindKey(ctx, opt::wdmWmCharName)) OptSetString(ctx, key, TEXT(""));
  ListSaveStamp(ctx, kListScratchStamp);
  CtxSnapshotPop(ctx, TRUE);
}

void RefreshPresetItemNode(DriverContext* ctx) {
  const OptionControlPair* pair = TblFindKeyControl(ctx, opt::kdmPresetNo);
  if (!pair) return;
  DialogDesc* dialog = TblFindDialog(ctx, pair->dialogId);
  DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, pair->controlId) : nullptr;
  if (item) item->node = DescLookupNodeBySymbol(item->uiId, ctx);
}

void FillLoadShareTable(DriverContext* ctx) {
  static const struct {
    int kind;
    WORD symbol;
  } kSymbols[] = {{0, 2669}, {1, 2670}, {2, 2671}, {16, 2672}, {17, 2673}, {18, 2674}};
  for (const auto& row : kSymbols)
    if (RuleIsValueDisabledById(opt::kdmLoadShare, row.symbol, ctx) == 0) QryMarkLoadShareUsable(row.kind);
}

// Steps after the context exists; false fails the enable.
bool PrepareSession(QrySession* s, HANDLE printer) {
  DriverContext* ctx = s->context;
  ctx->printer = printer;
  ctx->printer2 = printer;
  QryResetShiftOptions(ctx);
  if (ctx->work && !AllocateBlock(s)) return false;
  if (ctx->settings) {
    DmSetEnvironmentDefaults(ctx);
    OptSetRaw(ctx, opt::kdmOSKind, static_cast<UINT64>(OsKind()));
  }
  CreateOwnQualityEntry(ctx);
  CreateWorkingStamp(ctx);
  RefreshPresetItemNode(ctx);
  FillLoadShareTable(ctx);
  return true;
}

}  // namespace

// --- Lookups -------------------------------------------------------------------------

QrySession* QryLookupSession(int handle) {
  if (handle == 0) return nullptr;
  TableLock lock;
  return FindLocked(handle);
}

DriverContext* QryContextOf(int handle) {
  QrySession* s = QryLookupSession(handle);
  return s ? s->context : nullptr;
}

QrySession* QrySessionOfContext(const DriverContext* ctx) {
  if (!ctx) return nullptr;
  TableLock lock;
  SessionTable& t = Table();
  for (UINT i = 0; i < t.count; ++i)
    if (t.entries[i]->context == ctx) return t.entries[i];
  return nullptr;
}

int QryHandleOfContext(const DriverContext* ctx) {
  QrySession* s = QrySessionOfContext(ctx);
  return s ? s->handle : 0;
}

int QryOpenContextPrinter(DriverContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
  if (printer) *printer = nullptr;
  if (!ctx || !ctx->work || !printer) return 0;
  QrySession* s = QrySessionOfContext(ctx);
  if (!s || !s->deviceName[0]) return 0;
  HANDLE h = nullptr;
  if (!OpenPrinterW(s->deviceName, &h, defaults) || !h) return 0;
  *printer = h;
  ctx->printer = h;
  ctx->printer2 = h;
  return 1;
}

void QryCloseContextPrinter(DriverContext* ctx, HANDLE printer) {
  if (!printer) return;
  ClosePrinter(printer);
  if (ctx && ctx->printer == printer) ctx->printer = nullptr;
  if (ctx && ctx->printer2 == printer) ctx->printer2 = nullptr;
}

QryPrinterScope::QryPrinterScope(DriverContext* ctx) : ctx_(ctx) {
  if (ctx) {
    saved_[0] = ctx->printer;
    saved_[1] = ctx->printer2;
  }
  opened_ = QryOpenContextPrinter(ctx, &printer_, nullptr);
}

QryPrinterScope::~QryPrinterScope() {
  if (!opened_) return;
  ClosePrinter(printer_);
  ctx_->printer = saved_[0];
  ctx_->printer2 = saved_[1];
}

// --- Last error ----------------------------------------------------------------------

int QrySetLastError(int handle, LONG code) {
  if (QryCurrentLevel() <= kQryLastErrorLevel) return 0;
  QrySession* s = QryLookupSession(handle);
  if (!s || !s->context || !s->context->work || !s->block) return 0;
  s->block->lastError = code;
  return 1;
}

LONG QryGetLastError(int handle) {
  QrySession* s = QryLookupSession(handle);
  if (!s || QryCurrentLevel() <= kQryLastErrorLevel || !s->block) return -1;
  return s->block->lastError;
}

LONG QryPeekLastError(int handle) {
  QrySession* s = QryLookupSession(handle);
  return s && s->block ? s->block->lastError : 0;
}

DriverContext* QryStatusGate(int handle, DWORD statusId) {
  QrySession* s = QryLookupSession(handle);
  if (!s) return nullptr;
  if (!QryIsSupported(kQryStatusItems, statusId)) {
    QrySetLastError(handle, kQryErrStatusUnsupported);
    return nullptr;
  }
  return s->context;
}

// --- Exports -------------------------------------------------------------------------

KELP_API int WINAPI KELPDrvCheckAPIVer(const char* printerName) {
  if (!printerName || !printerName[0]) return 0;
  int version = QryReadApiVersion(printerName);
  if (version == -1) version = kQryInitialLevel;
  if (version > kQryNewestLevel) version = kQryNewestLevel;
  QrySetApiVersion(version);
  if (version <= kQryInitialLevel) QrySetCurrentLevel(version);
  return version;
}

KELP_API int WINAPI KELPDrvInit(int flag, const KELPDrvInitRecord* record) {
  // A nonzero flag needs the record; without one nothing changes.
  if (flag == 0 || !record) return 0;
  const int version = QryApiVersion();
  QrySetCurrentLevel(record->level < version ? record->level : version);
  return 1;
}

KELP_API int WINAPI KELPDrvEnable(const char* printerName) {
  if (!printerName || !printerName[0]) return 0;
  KELPDrvCheckAPIVer(printerName);
  QryBuildSupportBitmaps(QryApiVersion());
  auto* s = static_cast<QrySession*>(SysAllocZero(sizeof(QrySession)));
  if (!s) return 0;
  if (!ExcWidePrinterName(printerName, s->deviceName, MAX_PATH + 1)) {
    SysFree(s);
    return 0;
  }
  HANDLE printer = nullptr;
  if (!OpenPrinterW(s->deviceName, &printer, nullptr) || !printer) {
    SysFree(s);
    return 0;
  }
  bool ok = true;
  // The printing system's current device mode is asked for and dropped, as
  // the spooler's own first call would.
  const LONG size = DocumentPropertiesW(nullptr, printer, s->deviceName, nullptr, nullptr, 0);
  if (size > 0) {
    void* dm = SysAllocZero(static_cast<SIZE_T>(size));
    if (dm) {
      DocumentPropertiesW(nullptr, printer, s->deviceName, static_cast<DEVMODEW*>(dm), nullptr,
                          DM_OUT_BUFFER);
      SysFree(dm);
    } else {
      ok = false;
    }
  }
  if (ok) s->context = CtxCreate(printer, printer, kCtxKindDriverQuery);
  int handle = 0;
  // The session is registered before the last steps, which find it by its
  // context; a failure withdraws it again.
  if (s->context) handle = Register(s);
  if (handle && !PrepareSession(s, printer)) {
    Unregister(handle);
    handle = 0;
  }
  ClosePrinter(printer);
  if (s->context) {
    s->context->printer = nullptr;
    s->context->printer2 = nullptr;
  }
  if (!handle) {
    Destroy(s);
    return 0;
  }
  return handle;
}

KELP_API int WINAPI KELPDrvDisable(int handle) {
  if (handle == 0) return 1;
  Destroy(Unregister(handle));
  return 1;
}

KELP_API int WINAPI KELPDrvGetLastError(int handle) { return static_cast<int>(QryGetLastError(handle)); }
