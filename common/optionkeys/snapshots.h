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
