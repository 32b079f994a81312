// Whether the manual tray is free for the tray searches of the size-class
// conditions: no main source, insert sheet or chapter uses it.
#pragma once

struct DriverContext;

// True when none of these holds: dmDefaultSource is 4; the cover, mark sheet,
// back cover or reverse cover is switched on and fed from tray 4; chapters are
// switched on and fed from tray 4 (wdmChapterTray or a chapter's own tray).
bool CondIsManualTrayFree(DriverContext* ctx);
// Whether one of the chapter trays (wdmChapterUseTray1-7) is 4.
bool CondChapterUsesManualTray(DriverContext* ctx);
