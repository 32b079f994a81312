// The ten stored custom paper sizes (paper codes 384-393). Size n is the
// section "FreeSize<n><code>" of the model INI with the five items 915-919 in
// the settings-file format; the driver INI carries the factory sizes in the
// same form. A context keeps the ten sizes in the custom-paper slots 0-9 of
// its work area (filled from the model INI once per context) and in the
// per-slot options wdmFreeSize<n+1>Width ... wdmFreeSize<n+1>Orient. Sizes are
// in 1/1200 inch.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr int kListCustomSizes = 10;
// The change-word bit that says the slots were filled from the model INI.
inline constexpr DWORD kListCustomSizesLoaded = 0x4000000;
// The first UI string of the slot captions (one per slot).
inline constexpr UINT kListCustomSizeCaption = 109;
// Factory size of a slot the driver INI does not give: A4 portrait, tray 4
// (the key's choice for the fourth tray), orientation 1.
inline constexpr LONG kListFactoryWidth = 9921;
inline constexpr LONG kListFactoryLength = 14031;
inline constexpr SHORT kListFactoryTray = 4;
inline constexpr SHORT kListFactoryOrient = 1;

inline constexpr WCHAR kListFreeSizeCount[] = TEXT("FreeSizeCount");
inline constexpr WCHAR kListFreeSizePrefix[] = TEXT("FreeSize");

// The per-slot options of slot n (width, length, tray, orientation), from a
// table of ten rows closed by a zero row; null outside 0-9.
const WORD* ListCustomSizeSlotOptions(int n);
// An option that holds the stored custom-size list or its entry in edit (the
// sizes in use and as the source, the ten slots' options), not a setting of
// the document.
bool ListIsCustomSizeListOption(WORD id);

int ListGetCustomSizeMax();
// "FreeSize<n><code>" into a kListSectionChars buffer.
void ListMakeCustomSizeKey(WCHAR* buffer, int n, DriverContext* ctx);

// Items 915-919 cleared, then loaded from size n of the model INI; its width,
// length, tray and orientation then go into slot n's per-slot options.
void ListLoadCustomSize(DriverContext* ctx, int n);
// Items 920-924 cleared, then set to the values size n of the model INI holds.
void ListLoadSrcCustomSize(DriverContext* ctx, int n);
// Items 915-919 saved as size n, then copied into slot n's per-slot options.
void ListSaveCustomSize(DriverContext* ctx, int n);
// Fills the work-area slots from the model INI once per context (the settings
// in use are as before) and applies them to the per-slot options.
void ListLoadAllCustomSizes(DriverContext* ctx);
// Saves every slot of the work area as its size; the settings in use are as before.
void ListSaveAllCustomSizes(DriverContext* ctx);
// Slot n's per-slot options := work-area slot n (raw values).
void ListApplyCustomSize(DriverContext* ctx, int n);
// Items 915-919 (or the source items 920-924) := work-area slot n.
void ListSelectCustomSize(DriverContext* ctx, int n);
void ListSelectSrcCustomSize(DriverContext* ctx, int n);
// Work-area slot n := items 915-919 (or 920-924).
void ListStoreCustomSize(DriverContext* ctx, int n);
void ListStoreSrcCustomSize(DriverContext* ctx, int n);
// Fills the work-area slots with the factory sizes of the driver INI (the
// slot captions as names; missing values take the factory size).
void ListImportCustomSizes(DriverContext* ctx);
// Rewrites every size in the current format; the settings are as before.
void ListRefreshCustomSizesFromDefaults(DriverContext* ctx);
// "FreeSizeCount" of the driver INI when it is 10, else 0.
int ListGetDriverCustomSizeCount(DriverContext* ctx);
// "FreeSizeCount" of the model INI := n.
void ListSetCustomSizeCount(DriverContext* ctx, int n);
// Items 915-917 cleared, then loaded from factory size n of the driver INI.
void ListLoadDriverCustomSize(DriverContext* ctx, int n);

// The custom size of a paper code into the items 915-919: a stored size
// (384-393) from the model INI, the free sizes (256, 448) from their keys
// into their work-area slots.
void ListLoadCustomSizeOfCode(DriverContext* ctx, WORD paperCode);
// The width and length (1/1200 inch) of the stored size of a paper code
// 384-393 as the context's slot holds it (the slots filled from the model
// INI first); FALSE for another code or a slot without a size. The settings
// are as before.
BOOL ListGetCustomSizeOfCode(DriverContext* ctx, WORD paperCode, DWORD* width, DWORD* length);
