// The size-class conditions: the class of the output paper, and whether a
// tray of the model holds the output paper (or a paper of a class) fed short
// edge first, so that the sheet can be printed turned.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The class of the output paper equals the class (conditions 842-844).
bool CondPaperClassIs(DriverContext* ctx, BYTE paperClass);
// Some tray of the model's tray list holds the paper code, or a paper of the
// class, with the feed bit. No tray list: false.
bool CondModelTrayHoldsPaper(DriverContext* ctx, WORD code, WORD feed);
bool CondModelTrayHoldsClass(DriverContext* ctx, BYTE paperClass, WORD feed);
// Conditions 845 (wantLandscape 1) and 846 (0).
bool CondClassFeedAvailable(DriverContext* ctx, int wantLandscape);
