// The chapter-page module (module 4) as far as the stored settings need it in
// every library: of the keys a save or load by key name would move into the
// model INI (events 4 and 5), only its chapter work keys pass.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The chapter work keys wdmChapter... that are stored under their key names.
inline constexpr WORD kUcfChapterKeyFirst = 996;
inline constexpr WORD kUcfChapterKeyLast = 1009;

// Events 4 and 5 (block StoreKeyEventBlock): veto 0 for the chapter keys, 1
// for every other key; answers 1 for those events, 0 for the others.
int UcfChapterEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
