// The drawing state of a text call: raster operation, background mode,
// pattern and colours of the opaque rectangle and of the text itself.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// Puts the state of a fill with `brush` under `mix` in force as text colours
// (records 0x30, 0x31, 0x32 and, for the text's own brush, 0x40 when they
// change). FALSE when a record could not be reserved.
BOOL TextBrushState(PdevRecord* pdev, SURFOBJ* pso, BRUSHOBJ* brush, POINTL* origin, MIX mix,
                    bool withPattern);
