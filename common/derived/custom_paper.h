// The custom paper-size slots of a context and the inch/millimetre steps of
// the custom-size fields.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WORD kPaperCustom = 256;       // paper free size
inline constexpr WORD kPaperPrintFree = 448;    // print free size
inline constexpr WORD kPaperStoredFirst = 384;  // the ten stored custom sizes
inline constexpr WORD kPaperStoredLast = 393;
inline constexpr int kStoredCustomSizes = 10;
// The wdmFreeSize<n> keys of a stored size: width, length, tray, orientation.
inline constexpr WORD kStoredSizeKeyStride = 4;

BOOL OptIsStoredPaperCode(DWORD code);
// The stored custom sizes plus the two free sizes: 12.
int OptCustomPaperSlotCount(const DriverContext* ctx);
// Slots 0-9: codes 384-393, slot 10: 256, slot 11: 448; 0 when slot >= count.
DWORD OptCustomPaperCode(int slot, int count, const DriverContext* ctx);
// The slot of a custom paper code, 0 when it has none.
int OptCustomPaperSlot(DWORD code, const DriverContext* ctx);

// Fills custom paper slot `slot` of the context: code 256 from UI string 752
// and the paper free-size keys, code 448 from string 753 and the print
// free-size keys; other codes (or a slot out of range) leave it as it is.
void OptLoadFreeSizeSlot(DriverContext* ctx, DWORD code, int slot);

// The paper is the custom size (256) and the display unit is inch / metric.
BOOL OptIsCustomPaperInch(DriverContext* ctx);
BOOL OptIsCustomPaperMm(DriverContext* ctx);

// 0.01 inch to 0.1 mm, rounded up so that converting back gives at least v.
DWORD OptInchToMmCeil(DWORD v);
// 0.1 mm to 0.01 inch, rounded down.
DWORD OptMmToInch(DWORD v);
