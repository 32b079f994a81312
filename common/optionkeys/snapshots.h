// The three-deep history of settings snapshots and the baseline copy of the
// settings, and copies of the key records.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

// S2 := S1, S1 := S0, S0 := the current settings and change word; event 26.
void CtxSnapshotPush(DriverContext* ctx);
// With restore: the current settings and change word := S0, the dirty flag and
// every key's change mark cleared, event 27. Then S0 := S1 and S1 := S2 (S2
// stays as it was).
void CtxSnapshotPop(DriverContext* ctx, BOOL restore);

// Copies the current settings into the baseline, with the baseline's own
// copies of the font lists. 1, or 0 without a baseline block.
int CtxMakeBaseline(DriverContext* ctx);
// Frees the font lists of the baseline. 1, or 0 without a baseline block.
int CtxFreeBaselineLists(DriverContext* ctx);

// A copy of the context's key records (the info records are shared).
struct KeyTableCopy {
  WORD count;
  OptionKey* records;
};
KeyTableCopy* CtxCopyKeyTable(DriverContext* ctx);
// Copies the records back into the context and frees the copy.
void CtxRestoreKeyTable(DriverContext* ctx, KeyTableCopy* copy);

// The settings and the keys' change marks as they stood before a step that
// may store values the keys already hold (a preset loaded again).
struct KeptMarks {
  BYTE* settings;
  BYTE* marks;  // one a key, in key-table order
  WORD count;
};
// Both copies null when there is no room; putting back then changes nothing.
KeptMarks CtxKeepMarks(DriverContext* ctx);
// After that step: every key whose value is still the kept one gets its kept
// change mark back, so only the keys the step really changed carry its marks.
// Frees the copies.
void CtxPutBackMarks(DriverContext* ctx, KeptMarks* kept);
