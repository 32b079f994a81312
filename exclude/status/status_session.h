// What the status dispatch needs of a driver-query session, and the services
// of the session layer it calls (capabilities, rule-aware lookups, device-mode
// merge). The session layer fills the view for each call; the services are a
// table so that the dispatch builds and is tested apart from it.
#pragma once

#include "exclude/status/status_items.h"

struct DescOptionNode;

struct StatusSessionView {
  int handle;  // the session's handle (capability queries go through it)
  DriverContext* ctx;
  DWORD level;      // the current API level
  LONG* lastError;  // the session's last-error store; null: none
  // The status state array: per id 1..stateIds, eight option slots of
  // {disabled, display state 1} (two LONGs each); null: none.
  LONG* states;
  DWORD stateIds;
  // The chapter-page list of the work area: entries of 38 bytes; null: none.
  BYTE* chapters;
  DWORD chapterBytes;
};

inline constexpr UINT kStatChapterEntryBytes = 38;

struct StatusServices {
  // A capability with an optional buffer: its answer (count, value or -1).
  LONG (*capability)(StatusSessionView* view, DWORD capId, void* buffer, DWORD size);
  // Opens the session's printer by its device name (full access, else default
  // access when `full` is 0 or the full open fails): the handle, or null.
  HANDLE (*openPrinter)(DriverContext* ctx, int full);
  const DescOptionNode* (*findNode)(DriverContext* ctx, WORD option);
  int (*optionUsable)(DriverContext* ctx, WORD option);
  int (*itemAvailable)(DriverContext* ctx, WORD option, WORD value, int mode);
  // Merges and validates the session device mode (no incoming device mode).
  void (*mergeDevmode)(DriverContext* ctx);
  void (*resetMarginOptions)(DriverContext* ctx);
  void (*reevaluateResolution)(DriverContext* ctx);
  // The number of colour-matching profiles of the model.
  LONG (*profileCount)(DriverContext* ctx);
  // 1 when two chapter-page lists of `bytes` bytes differ (the entries in use).
  int (*chaptersDiffer)(DriverContext* ctx, const BYTE* a, const BYTE* b, DWORD bytes);
};

// The table in force (filled with the defaults of this library at first use;
// the session layer and tests may replace entries and put them back).
StatusServices& StatServices();
StatusServices StatDefaultServices();

// The dispatchers. `size` is the number of bytes the caller's record holds;
// the exports pass kStatSizeOfRevision: the size the record's revision names.
inline constexpr DWORD kStatSizeOfRevision = 0xFFFFFFFFu;
LONG QrySetStatus(StatusSessionView* view, DWORD id, BYTE* record, DWORD size, BYTE* changed, int mode);
LONG QryGetStatus(StatusSessionView* view, DWORD id, BYTE* record, DWORD size, DWORD revision);

// The record test of a set: 2 without a record, 0 when the item's revision
// is at least the record's, else 2 in the probe mode and 1 otherwise.
DWORD StatCheckRecord(DWORD id, const BYTE* record, DWORD itemRevision, int mode);
// A get's revision: 0 for 0 or the item's, 1 older, 2 newer.
DWORD StatCompareRevision(DWORD id, DWORD itemRevision, DWORD callerRevision);

// Change detection (before the apply and after it).
void StatSnapshotStates(StatusSessionView* view);
void StatPrepareApply(StatusCall& call);
void StatApplyFollowUp(StatusCall& call);
// Bytes of the changed bitmap at a level: 32 below level 6, else 64.
DWORD StatChangedBytes(DWORD level);
// Bit of id n: bit 7 - (n-1) mod 8 of byte (n-1)/8.
void StatMark(BYTE* bitmap, DWORD bytes, DWORD id);
bool StatMarked(const BYTE* bitmap, DWORD bytes, DWORD id);

// The view of a live session's handle; false when the handle names none.
bool StatViewOfHandle(int handle, StatusSessionView* view);
// The exports with the size of the caller's record (the host and the fuzz
// target pass it; the exports pass kStatSizeOfRevision).
LONG QrySetStatusSized(int handle, DWORD id, BYTE* record, DWORD size, BYTE* changed, int mode);
LONG QryGetStatusSized(int handle, DWORD id, BYTE* record, DWORD size, DWORD revision);
