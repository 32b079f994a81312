// Raw access to option fields in the SettingsBlock and its two copies.
#include <cstdint>
#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_field.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/option_typed.h"

namespace {

// wdmWmPosi and the bit wdmWmPosiTile share one byte: bit 6 is the tile bit,
// the position values with bit 6 set (64-96) are the tiled positions. A store
// of the position keeps a tile bit that is already set, so that a position
// chosen after the tile switch does not switch tiling off; wdmWmPosiTile
// clears it.
constexpr BYTE kWmTileBit = 0x40;

BYTE* FieldAddress(BYTE* block, const OptionKey* key) { return OptFieldAddress(block, key); }

// Gives null without a context or work area. The callers hand that null straight to FieldAddress,
// so OptFieldAddress has to accept a null block and they test only its result.
BYTE* Baseline(const DriverContext* context) {
  return context && context->work ? context->work->baseline : nullptr;
}
BYTE* LockDefaults(const DriverContext* context) {
  return context && context->work ? context->work->lockDefaults : nullptr;
}

UINT64 LoadField(const BYTE* p, UINT64 typeCode) { return OptLoadField(p, typeCode); }

// Copies a zero-terminated text into a field of `size` bytes, cut so that the
// field always ends with a terminator, the rest zero-filled.
void StoreAnsi(BYTE* p, UINT size, const char* text) {
  // The field is zeroed before the text is read, so the text must not lie in the field itself.
  // With size 4, "abcd" is stored as "abc" and a zero.
  std::memset(p, 0, size);
  if (size == 0) return;
  for (UINT i = 0; i + 1 < size && text[i]; ++i) p[i] = static_cast<BYTE>(text[i]);
}
void StoreWide(BYTE* p, UINT size, const WCHAR* text) {
  std::memset(p, 0, size);
  // Counts whole units only: a field of 7 bytes has 3, which leaves room for 2 units of text and a
  // terminator, and the odd byte stays zero.
  const UINT chars = size / sizeof(WCHAR);
  for (UINT i = 0; i + 1 < chars && text[i]; ++i) std::memcpy(p + i * sizeof(WCHAR), &text[i], sizeof(WCHAR));
}

// What `value` means depends on the key's type: number and bit fields take it as the value itself,
// all other fields as the address of the data to copy, with 0 for none. `p` must not be null; the
// callers check that.
void StoreField(BYTE* p, const OptionKey* key, UINT64 value) {
  const UINT size = TblTypeSize(key->typeCode);
  switch (const UINT vt = TblValueType(key->typeCode)) {
    case kVtS8:
    case kVtU8:
      // With 0x45 in the byte, storing 3 gives 0x43: the old position bits go and the tile bit
      // stays.
      if (key->id == opt::wdmWmPosi)
        p[0] = static_cast<BYTE>(value | (p[0] & kWmTileBit));
      else
        p[0] = static_cast<BYTE>(value);
      break;
    case kVtS16:
    case kVtU16: {
      // Keeps the low 16 bits, so a sign-extended -1 is stored as 0xFFFF. The byte copy lets the
      // field lie at an odd offset.
      const uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case kVtI32:
    case kVtU32: {
      const uint32_t v = static_cast<uint32_t>(value);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    default:
      if (TblIsBitType(vt)) {
        // Bit types are numbered on from kVtBit0 and may reach past the first byte: kVtBit0 + 10
        // is byte 1, mask 0x04. Any nonzero value sets the bit, and the neighbouring bits are left
        // alone.
        const UINT bit = vt - kVtBit0;
        const BYTE mask = static_cast<BYTE>(1u << (bit % 8));
        if (value)
          p[bit / 8] |= mask;
        else
          p[bit / 8] &= static_cast<BYTE>(~mask);
      } else if (value == 0) {
        // Zero stands for a null address here and clears the whole field. This test has to come
        // before the branches below, which read through the address.
        std::memset(p, 0, size);
      } else if (TblIsAnsiType(vt)) {
        StoreAnsi(p, size, reinterpret_cast<const char*>(static_cast<UINT_PTR>(value)));
      } else if (TblIsWideType(vt)) {
        StoreWide(p, size, reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value)));
      } else {
        // Exactly `size` bytes are read, so the source must be at least that long. memmove allows
        // it to overlap the field, as when it points into the same block.
        std::memmove(p, reinterpret_cast<const void*>(static_cast<UINT_PTR>(value)), size);
      }
      break;
  }
}

}  // namespace

BYTE* OptGetValuePtr(const DriverContext* context, const OptionKey* key) {
  return context ? FieldAddress(context->settings, key) : nullptr;
}
BYTE* OptGetBaselineValuePtr(const DriverContext* context, const OptionKey* key) {
  return FieldAddress(Baseline(context), key);
}
BYTE* OptGetLockDefaultValuePtr(const DriverContext* context, const OptionKey* key) {
  return FieldAddress(LockDefaults(context), key);
}

BYTE* OptGetBlockValuePtr(BYTE* block, const OptionKey* key) { return FieldAddress(block, key); }

// A result of 0 can mean a stored zero or a field with no address; use OptGetBlockValuePtr where
// the difference matters.
UINT64 OptLoadBlockRaw(const BYTE* block, const OptionKey* key) {
  const BYTE* p = FieldAddress(const_cast<BYTE*>(block), key);
  return p ? LoadField(p, key->typeCode) : 0;
}

// Writes the bytes only: unlike OptStoreRaw it sets no change mark and no dirty flag and raises no
// change flags.
void OptStoreBlockRaw(BYTE* block, const OptionKey* key, UINT64 value) {
  if (BYTE* p = FieldAddress(block, key)) StoreField(p, key, value);
}

UINT64 OptLoadRaw(const DriverContext* context, const OptionKey* key) {
  const BYTE* p = OptGetValuePtr(context, key);
  return p ? LoadField(p, key->typeCode) : 0;
}
UINT64 OptLoadBaselineRaw(const DriverContext* context, const OptionKey* key) {
  const BYTE* p = OptGetBaselineValuePtr(context, key);
  return p ? LoadField(p, key->typeCode) : 0;
}
UINT64 OptLoadLockDefaultRaw(const DriverContext* context, const OptionKey* key) {
  const BYTE* p = OptGetLockDefaultValuePtr(context, key);
  return p ? LoadField(p, key->typeCode) : 0;
}

// `outKey` receives the result of the lookup even when that is null, so a caller can tell an
// unknown id from a value of 0.
UINT64 OptGetBaselineRaw(const DriverContext* context, WORD id, OptionKey** outKey) {
  OptionKey* key = OptFindKey(context, id);
  if (outKey) *outKey = key;
  return OptLoadBaselineRaw(context, key);
}
UINT64 OptGetLockDefaultRaw(const DriverContext* context, WORD id, OptionKey** outKey) {
  OptionKey* key = OptFindKey(context, id);
  if (outKey) *outKey = key;
  return OptLoadLockDefaultRaw(context, key);
}

// The field is written first, because the follow-up may read settings or store a second key. When
// the field has no address, nothing is marked and the result is 0.
DWORD OptStoreRaw(DriverContext* context, OptionKey* key, UINT64 value) {
  BYTE* p = OptGetValuePtr(context, key);
  if (!p) return 0;
  StoreField(p, key, value);
  return OptAfterTypedStore(context, key, value);
}

// Context and key must not be null here. With kdmScaleType 1, storing 80 in kdmScaleH also stores
// 80 in kdmScaleV; that nested store has another id, so it does not enter the branch again, and
// its result is dropped.
DWORD OptAfterTypedStore(DriverContext* context, OptionKey* key, UINT64 value) {
  // The whole group of mark bits is cleared first, so kStateChanged replaces an earlier mark
  // instead of being added to it. The other state bits are kept.
  key->state = (key->state & ~static_cast<UINT64>(kStateChangeMask)) | kStateChanged;
  if (context->work) context->work->dirty = 1;
  // Uniform zoom: both scale factors stay equal.
  if (key->id == opt::kdmScaleH && OptGet(context, keyfield::kdmScaleType) == 1)
    OptSetRaw(context, opt::kdmScaleV, value);
  // Only the change-flag bits of uiFlags are passed on; a key with none of them returns 0 without
  // raising anything.
  const UINT64 flags = key->uiFlags & kUiChangeFlagsMask;
  return flags ? OptRaiseChangeFlags(context, static_cast<DWORD>(flags)) : 0;
}

void OptStoreBaselineRaw(DriverContext* context, const OptionKey* key, UINT64 value) {
  OptStoreBlockRaw(Baseline(context), key, value);
}

void OptSetBaselineRaw(DriverContext* context, WORD id, UINT64 value) {
  OptStoreBaselineRaw(context, OptFindKey(context, id), value);
}
