// Typed access to a key whose field and value type are known at compile time:
// OptGet(context, keyfield::kdmDuplexType) reads the field straight from the
// settings block, with no key lookup and no decoding of the value type.
// The values are those of OptGetRaw and OptSetRaw: a missing context, key
// table or block, or a field that the block's section starts would put
// outside it, reads as 0 and stores nothing; a store marks the key changed,
// the block dirty, and raises the key's change flags, as OptStoreRaw does.
#pragma once

#include <cstring>
#include <type_traits>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_field.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/key_fields.h"
#include "common/tables/option_ids.h"

// The field's address in the current block, or null.
inline BYTE* OptTypedAddress(const DriverContext* context, UINT section, UINT offset, UINT span) {
  if (!context || !context->keys || !context->keys->keys || !context->settings) return nullptr;
  BYTE* block = context->settings;
  WORD start;
  std::memcpy(&start, block + kSectionStartWord1 + 2 * (section - 1), sizeof start);
  if (start + offset + span > kSettingsBlockSize) return nullptr;
  return block + start + offset;
}

template <class T>
inline T OptGet(const DriverContext* context, KeyField<T> field) {
  const BYTE* p = OptTypedAddress(context, field.section, field.offset, sizeof(T));
  T v{};
  if (p) std::memcpy(&v, p, sizeof v);
  return v;
}

inline bool OptGet(const DriverContext* context, KeyBit field) {
  const UINT byte = field.bit / 8 + 1;
  const BYTE* p =
      OptTypedAddress(context, field.section, field.offset, byte > field.width ? byte : field.width);
  return p && ((p[field.bit / 8] >> (field.bit % 8)) & 1u);
}

// What a store does besides writing the field (OptStoreRaw's marks, the
// uniform zoom and the change flags); the result is OptStoreRaw's.
DWORD OptAfterTypedStore(DriverContext* context, OptionKey* key, UINT64 value);

// The same, inline for every key but kdmScaleH (whose store may change
// kdmScaleV too).
inline DWORD OptAfterTypedStoreInline(DriverContext* context, OptionKey* key, WORD id, UINT64 value) {
  if (id == opt::kdmScaleH) return OptAfterTypedStore(context, key, value);
  key->state = (key->state & ~static_cast<UINT64>(kStateChangeMask)) | kStateChanged;
  if (context->work) context->work->dirty = 1;
  const UINT64 flags = key->uiFlags & kUiChangeFlagsMask;
  return flags ? OptRaiseChangeFlags(context, static_cast<DWORD>(flags)) : 0;
}

// The key of a typed field in the context's table when it has the field's
// place, else null (a table of another shape takes the general road).
inline OptionKey* OptTypedKey(const DriverContext* context, WORD id, UINT section, UINT offset) {
  OptionKey* key = OptFindKey(context, id);
  return key && key->offset == offset && TblKeySection(key->typeCode) == section ? key : nullptr;
}

template <class T>
inline DWORD OptSet(DriverContext* context, KeyField<T> field, T value) {
  static_assert(sizeof(T) <= 4, "a number field");
  OptionKey* key = OptTypedKey(context, field.id, field.section, field.offset);
  const UINT64 raw = static_cast<UINT64>(static_cast<std::make_unsigned_t<T>>(value));
  // The watermark position keeps its tile bit: the general road knows how.
  if (!key || field.id == opt::wdmWmPosi || TblTypeSize(key->typeCode) != sizeof(T))
    return OptSetRaw(context, field.id, raw);
  BYTE* p = OptTypedAddress(context, field.section, field.offset, sizeof(T));
  if (!p) return 0;
  std::memcpy(p, &value, sizeof value);
  return OptAfterTypedStoreInline(context, key, field.id, raw);
}

inline DWORD OptSet(DriverContext* context, KeyBit field, bool on) {
  OptionKey* key = OptTypedKey(context, field.id, field.section, field.offset);
  if (!key) return OptSetRaw(context, field.id, on ? 1 : 0);
  const UINT byte = field.bit / 8 + 1;
  BYTE* p = OptTypedAddress(context, field.section, field.offset, byte > field.width ? byte : field.width);
  if (!p) return 0;
  const BYTE mask = static_cast<BYTE>(1u << (field.bit % 8));
  p[field.bit / 8] = static_cast<BYTE>(on ? p[field.bit / 8] | mask : p[field.bit / 8] & ~mask);
  return OptAfterTypedStoreInline(context, key, field.id, on ? 1 : 0);
}
