// The refreshers of the main pages' combos after the settings changed as a
// whole (a settings file loaded, a preset added or removed): each re-fills
// its controls on the pages that are open (PageReinitItems).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The paper-source combos of pages 1001 and 1002.
void PageRefreshSourceCombos(DriverContext* ctx);
// The paper-size and print-size combos of pages 1001 and 1002.
void PageRefreshPaperSizeCombos(DriverContext* ctx);
// The output-tray combos of pages 1001 and 1002.
void PageRefreshOutputTrayCombos(DriverContext* ctx);
// The watermark combo of page 1003, emptied and filled again; only while a
// watermark is selected.
void PageRefreshWatermarkCombo(DriverContext* ctx);
// After a settings file was loaded: the watermark, N-up and duplex combos, the
// paper sources, the presets, the output trays and the paper sizes, then the
// chapter count.
void PageRefreshAfterSettingsLoad(DriverContext* ctx);
