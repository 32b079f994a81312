// The hit test of a picture control's hot areas (the tray pictures' trays,
// the areas of linked pictures): which area of a table a point lies in, with
// the areas' conditions and their shifts by the options that read 1.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct HotArea;

// The first hot area of the table that the point hits; its rectangle (moved
// by the area's adjustments) into *out.
const HotArea* DlgHitTestHotArea(DriverContext* ctx, RECT* out, POINT point, const HotArea* table);
