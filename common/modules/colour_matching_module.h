// The colour-matching module (module 2) without its windows: the actions on
// the profile list that every library answers (111-124) and its events (15,
// 16, 36, 56, 58). The user-interface library adds the actions that rebind
// the colour-adjustment items and run the quality list (ui64/modules).
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;

// Actions 111-124 (answered), any other 0:
// 111 a new last entry from the transfer options while the list has room
//     (nothing at the capacity); 112 the selected entry deleted, the colour
//     mode captured, event 36; 113 the transfer options stored as the
//     selected entry; 114-117 the entry of kdmColorMatchingMode,
//     wdmColorMatchingText, wdmColorMatchingLine or wdmColorMatchingImage
//     loaded into the transfer options; 118-121 the transfer options stored
//     as that entry; 122 action 113 offered to the modules; 123 action 111
//     offered; 124 the entry of the colour-matching option in force loaded.
int UcfCmmActionHandler(DriverContext* ctx, WORD action, void* privateBlock);

// Events: 15 (InstListsCopiedEvent) the list counts follow the rebuilt model
// INI; 16 (a string id and its text) the names of entries 0-15 for strings
// 565-580; 36 the colour-matching options that name an entry the list no
// longer has take the values of the user quality entry in force; 56
// (UcfPictureLevelEvent) the levels of the toner-save density picture; 58
// (UcfItemAnswerEvent) the density scroll bars run reversed.
int UcfCmmEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// The colour-matching option in force (kdmColorMatchingMode while
// kdmAdjustMode is off, else the option of kdmAdjustObject) is captured into
// the work area, with its capture bit.
void UcfCmmCaptureMode(DriverContext* ctx);

// Action ids the other builds share.
inline constexpr WORD kCmmActionAdd = 111;
inline constexpr WORD kCmmActionDelete = 112;
inline constexpr WORD kCmmActionStoreSelected = 113;
inline constexpr WORD kCmmActionAddAndSelect = 123;
