// The custom media types: up to 16 user-named media slots of the printer
// section, kept in printer data as one block of records.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One slot in printer data: its ...Quot value, its name's character set and
// its name as ANSI text (zero-terminated, zero-padded).
#pragma pack(push, 1)
struct CustomMediaRecord {
  DWORD quot;
  DWORD charset;
  char name[260];
};
#pragma pack(pop)
static_assert(sizeof(CustomMediaRecord) == 268, "custom-media record");

// The block is in use when the build has capability 12 and the printer's
// model entry has flag 1.
BOOL StoreCustomMediaInUse(DriverContext* ctx);
// Every slot empty: ...Quot 1, no name, character set 0; the data count is
// the slot count.
void OptResetCustomMedia(DriverContext* ctx);
// "CustomMediaDataNum" and "CustomMediaData" (one record per slot in use).
// 1 on success.
int StoreSaveCustomMedia(HANDLE printer, DriverContext* ctx);
// Resets, then takes the stored slots; 1 on success, 0 (reset state) when
// the block is missing or unreadable.
int StoreLoadCustomMedia(HANDLE printer, DriverContext* ctx);
