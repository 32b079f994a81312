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

BOOL OptIsStoredPaperCode(DWORD code);
// The stored custom sizes plus the two free sizes: 12.
int OptCustomPaperSlotCount(const DriverContext* ctx);
// Slots 0-9: codes 384-393, slot 10: 256, slot 11: 448; 0 when slot >= count.
DWORD OptCustomPaperCode(int slot, int count, const DriverContext* ctx);
// The slot of a custom paper code, 0 when it has none.
int OptCustomPaperSlot(DWORD code, const DriverContext* ctx);

// 0.01 inch to 0.1 mm, rounded up so that converting back gives at least v.
DWORD OptInchToMmCeil(DWORD v);
// 0.1 mm to 0.01 inch, rounded down.
DWORD OptMmToInch(DWORD v);
