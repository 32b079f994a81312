// Driver-query sessions of the query library (the KELPDrv... interface): the
// handles outside programs hold, the session behind each, the API version and
// the process-wide current level that gate which capability and status ids
// exist, the support bitmaps and the last error of a session.
//
// Handles are nonzero 32-bit numbers of a process-wide table of live
// sessions, never reused while the process runs; a handle the table does not
// hold is treated like 0, so a freed or forged handle is never followed. A
// session belongs to one caller thread at a time (as the interface says);
// the table, the version, the level and the bitmaps may be read and written
// from several threads at once.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// --- Levels and ids ----------------------------------------------------------------

inline constexpr int kQryNewestLevel = 16;
inline constexpr int kQryInitialLevel = 3;
inline constexpr int kQryBitmapBytes = 64;  // ids 1-512
inline constexpr DWORD kQryBitmapIds = kQryBitmapBytes * 8;
// The capability id found at every level.
inline constexpr DWORD kQryCapAllLevelsId = 0x30000;
// Last rows of the two tables: capabilities 1-127 and 257-282, status items
// 1-79 and 257-269.
inline constexpr DWORD kQryCapLastLow = 127;
inline constexpr DWORD kQryCapLastHigh = 282;
inline constexpr DWORD kQryStatusLastLow = 79;
inline constexpr DWORD kQryStatusLastHigh = 269;
inline constexpr DWORD kQryHighIdBase = 257;

enum QryIdKind : int {
  kQryCapabilities = 0,
  kQryStatusItems = 1,
};

// The process-wide API version (initially 16) and current level (initially
// 3). Reads and writes are atomic.
int QryApiVersion();
int QryCurrentLevel();
void QrySetCurrentLevel(int level);
void QrySetApiVersion(int version);

// The limits of a level (clamped to 0-16): selector 0 the low limit, 1 the
// high one. A high limit equal to the low limit: no id from 257 exists.
DWORD QryStatusIdLimitAt(int level, int selector);
DWORD QryCapIdLimitAt(int level, int selector);
// At the current level; QryCapIdLimit gives 1 for a selector other than 0.
DWORD QryStatusIdLimit(int selector);
DWORD QryCapIdLimit(int selector);

// 1 when the table has a row for `id` at `level` (the capability id 0x30000
// at every level; status ids above 79 have no low row).
int QryCapIdExistsAt(DWORD id, int level);
int QryStatusIdExistsAt(DWORD id, int level);
// 1 when the table row of `id` is enabled: every row but capabilities 58,
// 59 and 68 and status items 37 and 44.
int QryCapRowEnabled(DWORD id);
int QryStatusRowEnabled(DWORD id);

// The fixed list of ids this build supports at all (64 bytes, id n is bit
// 7 - (n - 1) % 8 of byte (n - 1) / 8), rebuilt on each call.
void QryGetFixedSupportBits(int kind, BYTE* out);
// Rebuilds both support bitmaps for `level` (KELPDrvEnable uses the API version).
void QryBuildSupportBitmaps(int level);
// A copy of the current bitmap of a kind (64 bytes).
void QryGetSupportBitmap(int kind, BYTE* out);
// Nonzero when supported: the capability 0x30000 always; other ids by the
// bitmap; ids outside 1-512 never.
int QryIsSupported(int kind, DWORD id);
// Bit helpers of the 64-byte bitmaps.
inline bool QryBitTest(const BYTE* bits, DWORD id) {
  return id >= 1 && id <= kQryBitmapIds && (bits[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0;
}
inline void QryBitSet(BYTE* bits, DWORD id) {
  if (id >= 1 && id <= kQryBitmapIds) bits[(id - 1) / 8] |= static_cast<BYTE>(0x80 >> ((id - 1) % 8));
}

// --- Load-share actions (capability 93) --------------------------------------------

struct QryLoadShareRow {
  int value;
  int kind;
  int usable;  // set to 1 by an enable whose rules allow it, never back to 0
};
inline constexpr int kQryLoadShareRows = 6;
void QryGetLoadShareTable(QryLoadShareRow* out);
// Marks the row of a kind usable (never back to unusable).
void QryMarkLoadShareUsable(int kind);
// Back to the table as the library loads it (all unusable); for tests.
void QryResetLoadShareTable();

// --- Sessions ----------------------------------------------------------------------

// The per-session block of status state, quality snapshot, last error and
// chapter index.
struct QryHandleBlock {
  BYTE* statusState;      // statusStateIds x 64 bytes, zeroed
  DWORD statusStateIds;   // the high status limit of the API version when opened
  BYTE* qualitySnapshot;  // OptSettingsBlockSize() bytes
  LONG lastError;
  LONG chapterIndex;
  BYTE* chapterList;   // the chapter module's entries (kQryChapterEntrySize bytes each), not owned
  DWORD chapterCount;  // raw wdmChapterMax + 1
  LONG chapterChanged;
};
inline constexpr DWORD kQryStatusStateBytes = 64;
inline constexpr DWORD kQryChapterEntrySize = 38;

struct QrySession {
  int handle;
  DriverContext* context;
  WCHAR deviceName[MAX_PATH + 1];  // the printer name the session was opened with
  QryHandleBlock* block;
};

// The live session of a handle, or null (0, withdrawn or never issued).
QrySession* QryLookupSession(int handle);
// Its context, or null.
DriverContext* QryContextOf(int handle);
// The live session whose context is `ctx`, or null.
QrySession* QrySessionOfContext(const DriverContext* ctx);
// The handle of the session of `ctx`, 0 when none.
int QryHandleOfContext(const DriverContext* ctx);

// Opens the printer of the session by its stored device name and makes the
// handle both printer handles of the context. 1 when opened; 0 without
// context or name or when the open fails. Close with QryCloseContextPrinter.
int QryOpenContextPrinter(DriverContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
void QryCloseContextPrinter(DriverContext* ctx, HANDLE printer);

// Opens the session's printer for one query and closes it when it goes; the
// context's printer handles are put back as they were (a scope inside a
// query leaves the query's handle in place).
class QryPrinterScope {
 public:
  explicit QryPrinterScope(DriverContext* ctx);
  ~QryPrinterScope();
  bool ok() const { return opened_ != 0; }
  HANDLE printer() const { return printer_; }
  QryPrinterScope(const QryPrinterScope&) = delete;
  QryPrinterScope& operator=(const QryPrinterScope&) = delete;

 private:
  DriverContext* ctx_;
  HANDLE printer_ = nullptr;
  HANDLE saved_[2] = {nullptr, nullptr};
  int opened_ = 0;
};

// --- Last error ----------------------------------------------------------------------

enum QryErrorCode : LONG {
  kQryErrNone = 0,
  kQryErrMode = 1,
  kQryErrStatusUnsupported = 2,
  kQryErrNotForMachine = 3,
  kQryErrMissingRecord = 5,
  kQryErrRevision = 6,
  kQryErrOptionRefused = 7,
  kQryErrFontMissing = 8,
  kQryErrNoStampList = 9,
  kQryErrFileUnusable = 10,
  kQryErrBadCharacter = 11,
  kQryErrExtendedSet = 12,
  kQryErrExtendedGet = 13,
  kQryErrAdminNeeded = 14,
  kQryErrRulesRefused = 15,
  kQryErrGeneral = 100,
  kQryErrDeviceQuery = 200,
  kQryErrDeviceQueryAccess = 201,
  kQryErrDeviceQueryBadEnv = 202,
  kQryErrUserMacro = 1000,
  kQryErrSettingsFile = 1001,
  kQryErrTerminalServer = 1002,
};

// Last errors are kept only above this level.
inline constexpr int kQryLastErrorLevel = 8;
// 1 when stored; 0 (nothing stored) for an unknown handle, at level 8 or
// below, or without a block.
int QrySetLastError(int handle, LONG code);
// The stored code, or -1 (unknown handle, level 8 or below, no block).
LONG QryGetLastError(int handle);
// The stored code regardless of level (0 without a session); for handlers
// that remember and put back the code.
LONG QryPeekLastError(int handle);

// The gate of the status exports: the session's context when the handle is
// live and the id passes the status support test; null otherwise (-1 for
// the caller), storing last error 2 when the handle was live but the id not
// supported.
DriverContext* QryStatusGate(int handle, DWORD statusId);

// --- Driver INI --------------------------------------------------------------------

// The driver INI's path (the driver constants' name when it carries a drive,
// else in the printer driver's folder); empty when it cannot be built.
void QryGetDriverIniPath(HANDLE printer, WCHAR* buffer, DWORD size);
// An integer of the printer's driver INI (ANSI printer name), default -1.
int QryReadDriverIniInt(const char* printerName, const WCHAR* section, const WCHAR* key);
int QryReadApiVersion(const char* printerName);
// An integer of the driver INI through an open printer, default 0.
int QryReadApiFuncFlags(HANDLE printer, const WCHAR* section, const WCHAR* key);
// The bits of KELPAPI/KELPAPIFunc1 through the context's printer handle.
int QryApiFuncBit0(DriverContext* ctx);
int QryApiFuncBit1(DriverContext* ctx);
int QryApiFuncBit2(DriverContext* ctx);
int QryApiFuncMask(DriverContext* ctx, DWORD mask);

inline constexpr WCHAR kQryApiSection[] = TEXT("KELPAPI");
inline constexpr WCHAR kQryApiVersionKey[] = TEXT("KELPAPIVer");
inline constexpr WCHAR kQryApiFuncKey[] = TEXT("KELPAPIFunc1");
