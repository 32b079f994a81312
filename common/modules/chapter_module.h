// The chapter-page module (module 4) as far as every library needs it: of the keys a save or load by key name
// would move into the model INI (events 4 and 5), only its chapter work keys pass.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The chapter work keys wdmChapter... that are stored under their key names.
inline constexpr WORD kUcfChapterKeyFirst = 996;
inline constexpr WORD kUcfChapterKeyLast = 1009;

// Events 4 and 5 (block StoreKeyEventBlock): veto 0 for the chapter keys, 1
// for every other key. The device query's tray events: 8 answers whether the
// attribute word marks a chapter-separator tray (question 0: any of bits 5-7,
// 1-3: bit 5, 6 or 7); 9 makes such a tray the chapter default tray of the
// first of its bits (5, else 6, else 7) and sets that one's feature bit (2-4); 10 puts the three chapter
// default trays back to device tray 3. The chapter list's own events: chapter_list.h.
int UcfChapterEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Actions 303-307: the media type of kdmCoverMediaType, kdmBackCoverMediaType,
// kdmMPInputMediaType, kdmChapterMediaType or kdmReverseCoverMediaType is
// copied into the other four (answered); every other action is not.
int UcfChapterActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
