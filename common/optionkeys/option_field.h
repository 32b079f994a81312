// The field of an option key in a settings-block image and its raw value by
// value type: inline, since every option read and write by id comes here.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/tables/option_key.h"
#include "common/tables/settings_layout.h"
#include "platform/win32.h"

// Bytes of the field that an access touches: the whole field, and for a bit
// key at least the byte that holds the bit.
inline UINT OptFieldSpan(UINT64 typeCode) {
  UINT size = TblTypeSize(typeCode);
  const UINT vt = TblValueType(typeCode);
  if (TblIsBitType(vt)) {
    const UINT byte = (vt - kVtBit0) / 8 + 1;
    if (byte > size) size = byte;
  }
  return size;
}

// The field's address in `block`; null for a missing block or key, a key
// without a section, or a field that the section starts of the block would
// put outside it (the section starts come with the device mode).
inline BYTE* OptFieldAddress(BYTE* block, const OptionKey* key) {
  if (!block || !key) return nullptr;
  const UINT section = TblKeySection(key->typeCode);
  if (section == kSectionNone) return nullptr;
  WORD start;
  std::memcpy(&start, block + kSectionStartWord1 + 2 * (section - 1), sizeof start);
  if (key->offset > kSettingsBlockSize ||
      start + key->offset + OptFieldSpan(key->typeCode) > kSettingsBlockSize)
    return nullptr;
  return block + start + key->offset;
}

// The raw value of a field (see option_keys.h for the forms).
inline UINT64 OptLoadField(const BYTE* p, UINT64 typeCode) {
  switch (const UINT vt = TblValueType(typeCode)) {
    case kVtS8:
      return static_cast<UINT32>(static_cast<INT32>(static_cast<int8_t>(p[0])));
    case kVtS16: {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return static_cast<UINT32>(static_cast<INT32>(v));
    }
    case kVtU8:
      return p[0];
    case kVtU16: {
      uint16_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    case kVtI32:
    case kVtU32: {
      uint32_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    default:
      if (TblIsBitType(vt)) {
        const UINT bit = vt - kVtBit0;
        return (p[bit / 8] >> (bit % 8)) & 1u;
      }
      return static_cast<UINT64>(reinterpret_cast<UINT_PTR>(p));  // text and blocks: the address
  }
}
