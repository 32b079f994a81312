// The tray labels of the tray and cover pages: which tray each label shows
// and the painters the pages call for them.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The tray a label control shows (0-4 trays 1-5, 25 the large-capacity
// tray, 27 the manual tray, 28 the multi-purpose tray, 29 a label of its
// name only), or -1 when the control is no tray label.
int CtlTrayOfLabel(WORD controlId);

// The painter in its three variants: the whole label, without the media
// type, the name only. The answer is the painter's (1: the message was
// handled).
int CtlPaintTrayLabel(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message, int tray);
int CtlPaintTrayLabelNoMedia(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message, int tray);
int CtlPaintTrayLabelNameOnly(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message, int tray);
// The label of an item by its tray: erasing the page's background (no item)
// has its first label that is neither disabled nor hidden painted (in the
// label's own paint, after the background); 0 for an item that is no tray
// label or is disabled or hidden.
int CtlPaintTrayLabelByItem(DriverContext* ctx, DialogDesc* page, DialogItem* item, UINT message);
