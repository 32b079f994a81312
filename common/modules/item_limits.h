// The range of a numeric dialog item in the user's display unit (0.1 mm or
// 0.01 inch), for the items whose option keeps a length in 1/1200 inch.
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct DriverContext;

// The least and greatest value of the item in the display unit: the range the
// custom paper module gives a custom-size input item of the current dialog
// (each bound converted as it is); otherwise the minimum and maximum of the
// Numeric block of the item's option (its bound node, else its key's node),
// the least rounded up and the greatest rounded down to the display grid, so
// that every value inside converts to a length inside the option's range.
// FALSE, with both outputs 0, when the item has neither.
BOOL OptGetItemLimits(DriverContext* ctx, const DialogItem* item, LONG* least, LONG* greatest);
