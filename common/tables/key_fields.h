// Every named key's field with its value type known at compile time
// (keyfield::dmPaperSize is a KeyField<SHORT>, keyfield::kdmFuncSelectStaple a
// KeyBit), built from the key catalogue, for the typed accessors OptGet and
// OptSet (common/optionkeys/option_typed.h) that go straight to the field.
// Text fields have a KeyText and no typed accessor.
#pragma once

#include <cstdint>

#include "common/tables/option_key.h"
#include "platform/win32.h"

template <class T>
struct KeyField {
  WORD id;
  UINT section;  // kSectionDevmode, kSectionPrinter or kSectionWork
  UINT offset;   // from the section's start
};
struct KeyBit {
  WORD id;
  UINT section;
  UINT offset;
  UINT width;  // of the little-endian word that holds the bit
  UINT bit;
};
struct KeyText {
  WORD id;
  UINT section;
  UINT offset;
};

namespace keyfield {
namespace row {
using U8 = BYTE;
using S8 = int8_t;
using U16 = WORD;
using S16 = SHORT;
using U32 = DWORD;
inline constexpr UINT DM = kSectionDevmode;
inline constexpr UINT PRN = kSectionPrinter;
inline constexpr UINT WORK = kSectionWork;
}  // namespace row

#define KELP_KEY_FIELD_ANSI(bytes) KeyText
#define KELP_KEY_FIELD_WIDE(bytes) KeyText
#define KELP_KEY_FIELD_U8 KeyField<row::U8>
#define KELP_KEY_FIELD_S8 KeyField<row::S8>
#define KELP_KEY_FIELD_U16 KeyField<row::U16>
#define KELP_KEY_FIELD_S16 KeyField<row::S16>
#define KELP_KEY_FIELD_U32 KeyField<row::U32>
#define KEY(id, name, section, offset, type) \
  inline constexpr KELP_KEY_FIELD_##type name{id, row::section, offset};
#define BIT(id, name, section, offset, width, bit) \
  inline constexpr KeyBit name{id, row::section, offset, width, bit};
#define KEY_SYMBOLIC KEY
#define BIT_SYMBOLIC BIT
#define KEY_UNNAMED(id, section, offset, type)
#define BIT_UNNAMED(id, section, offset, width, bit)
#include "common/tables/option_keys.def"
// the row macros are undefined here
#include "common/tables/catalogue_rows_end.h"
#undef KELP_KEY_FIELD_ANSI
#undef KELP_KEY_FIELD_WIDE
#undef KELP_KEY_FIELD_U8
#undef KELP_KEY_FIELD_S8
#undef KELP_KEY_FIELD_U16
#undef KELP_KEY_FIELD_S16
#undef KELP_KEY_FIELD_U32

}  // namespace keyfield
