// The device-information record (one per process, handed to the profile
// module), its area-limit table, and the device table the vendor device reads.
#pragma once

#include "platform/win32.h"

constexpr DWORD kScnDeviceInfoBytes = 560;
constexpr DWORD kScnDeviceTableBytes = 192;
constexpr DWORD kScnDeviceEntryBytes = 24;
constexpr DWORD kScnVendorInfoBytes = 168;

namespace scninfo {
enum : DWORD {
  kVendor = 0,
  kProduct = 16,
  kRevision = 48,
  kFlags = 88,  // bit 0x10: the counter texts are preset
  kLimit = 128,
  kAreaLimits = 168,  // the area-limit table, 56 words
  kCounterPreset = 400,
  kDeviceEntries = 404,  // the first six device-table entries
};
}  // namespace scninfo

// The area-limit table: per image class (types 0-1, type 2, types 3-4, the
// full-colour types) three entries {width mm, length mm, width and length in
// dots at 600 dpi} for the flatbed, the feeder one side and both sides, then
// two limits.
struct ScnAreaEntry {
  DWORD width_mm, length_mm, width_dots, length_dots;
};
struct ScnAreaGroup {
  ScnAreaEntry entry[3];
  DWORD limit[2];
};
struct ScnAreaLimitTable {
  ScnAreaGroup group[4];
};
static_assert(sizeof(ScnAreaLimitTable) == 224, "56 words");

enum : DWORD {
  kScnAreaFlatbed = 0,
  kScnAreaFeederOneSide = 1,
  kScnAreaFeederBothSides = 2,
};

// The group of an image type.
inline DWORD ScnAreaGroupOf(DWORD type) { return type <= 1 ? 0 : type == 2 ? 1 : type <= 4 ? 2 : 3; }
