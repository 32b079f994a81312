// The settings block as the key catalogue lays it out: the three sections
// with their starts, and the place of every named key, computed from the
// catalogue at compile time (keyplace::kdmMachineID.offset). Code that reads a
// field directly names its place here, so that the catalogue stays the one
// source of every offset.
#pragma once

#include "platform/win32.h"

// SettingsBlock: the device-mode section, then the printer section and the
// work section. Their starts are kept in the private device-mode part.
inline constexpr UINT kSettingsBlockSize = 10732;
inline constexpr UINT kSectionStartWord1 = 361;  // u16 start of section 1 (0)
inline constexpr UINT kSectionStartWord2 = 363;  // u16 start of section 2 (1,236)
inline constexpr UINT kSectionStartWord3 = 365;  // u16 start of section 3 (6,500)
inline constexpr UINT kDevmodeSectionStart = 0;
inline constexpr UINT kPrinterSectionStart = 1236;
inline constexpr UINT kWorkSectionStart = 6500;

namespace keyplace {

// A key's field: its offset from the start of its section and, for a bit key,
// the bit in the little-endian word of `width` bytes there (-1 for a field of
// its own).
struct Place {
  UINT offset;
  int bit;
  UINT width;
};

#define KEY(id, name, section, offset, type) inline constexpr Place name{offset, -1, 0};
#define BIT(id, name, section, offset, width, bit) inline constexpr Place name{offset, bit, width};
#define KEY_SYMBOLIC KEY
#define BIT_SYMBOLIC BIT
#define KEY_UNNAMED(id, section, offset, type)
#define BIT_UNNAMED(id, section, offset, width, bit)
#include "common/tables/option_keys.def"
// the row macros are undefined here
#include "common/tables/catalogue_rows_end.h"

}  // namespace keyplace
