// The option-key model: every setting is read and written by option id
// through these operations, in the context's SettingsBlock (or its baseline
// and lock-defaults copies).
//
// Raw values pass as 64-bit words: a scalar or bit value with its upper 32
// bits zero (signed types sign-extended to 32 bits), the field's address for
// text and block types. An unknown id, a null key or a key without a field
// makes a getter return 0 (or null) and a setter do nothing.
#pragma once

#include "common/context/driver_context.h"
#include "common/optionkeys/option_field.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/settings_layout.h"
#include "common/tables/static_key_table.h"
#include "platform/win32.h"

struct DriverContext;
struct TableRoot;

// --- The context's copy of the key table --------------------------------

// Copies the static key records of the root into a new table (the field
// transfer a context makes at creation); null when memory runs out.
OptionKeyTable* OptCopyKeyTable(const TableRoot* root);
void OptFreeKeyTable(OptionKeyTable* table);

// --- Finding keys ---------------------------------------------------------

// The key of an option id; positional for both id ranges (inline below).
OptionKey* OptFindKey(const DriverContext* context, WORD id);
// The key of an id in a table whose ids do not lie at their static positions.
OptionKey* OptSearchKey(const OptionKeyTable* table, WORD id);
// The first key whose symbol id equals the symbol, else the key of the option
// that the NAME-table record of that symbol names.
OptionKey* OptFindKeyBySymbol(const DriverContext* context, WORD symbol);
const WCHAR* OptGetKeyName(const DriverContext* context, WORD id);

// --- Field addresses and raw values ----------------------------------------

// Address of the key's field in the current block, the baseline copy or the
// lock-defaults copy; null for a null key, a key without a field, a missing
// block, or a field that would not lie inside the block.
BYTE* OptGetValuePtr(const DriverContext* context, const OptionKey* key);
BYTE* OptGetBaselineValuePtr(const DriverContext* context, const OptionKey* key);
BYTE* OptGetLockDefaultValuePtr(const DriverContext* context, const OptionKey* key);

// The same in any settings-block image given by its address (a snapshot, or a
// block being built or read back); stores there set no marks.
BYTE* OptGetBlockValuePtr(BYTE* block, const OptionKey* key);
UINT64 OptLoadBlockRaw(const BYTE* block, const OptionKey* key);
void OptStoreBlockRaw(BYTE* block, const OptionKey* key, UINT64 value);

// Raw value of a key by its value type.
UINT64 OptLoadRaw(const DriverContext* context, const OptionKey* key);
UINT64 OptLoadBaselineRaw(const DriverContext* context, const OptionKey* key);
UINT64 OptLoadLockDefaultRaw(const DriverContext* context, const OptionKey* key);

// Raw value by option id; the key found is given back through outKey when it
// is not null.
UINT64 OptGetRaw(const DriverContext* context, WORD id, OptionKey** outKey = nullptr);
UINT64 OptGetBaselineRaw(const DriverContext* context, WORD id, OptionKey** outKey = nullptr);
UINT64 OptGetLockDefaultRaw(const DriverContext* context, WORD id, OptionKey** outKey = nullptr);

// Stores a raw value; the current-block store also sets the key's change
// mark and the dirty flag, keeps kdmScaleV equal to kdmScaleH under uniform
// zoom, and raises the key's change flags into the change word (its result
// is then the new change word, else 0).
DWORD OptStoreRaw(DriverContext* context, OptionKey* key, UINT64 value);
DWORD OptSetRaw(DriverContext* context, WORD id, UINT64 value);
// Baseline stores mark nothing.
void OptStoreBaselineRaw(DriverContext* context, const OptionKey* key, UINT64 value);
void OptSetBaselineRaw(DriverContext* context, WORD id, UINT64 value);

// --- Text keys -------------------------------------------------------------

// The key's text into the caller's buffer of `capacity` characters, always
// terminated: ANSI fields converted from the ANSI code page, UTF-16 fields as
// they are, cut to the field's size in characters; any other key gives the
// text "wrong". Returns the field's address; null for a null argument or a
// key without a field.
BYTE* OptGetString(const DriverContext* context, const OptionKey* key, WCHAR* destination, UINT capacity);
// Clears the field (marking the key changed), then stores the text: ANSI
// fields converted to the ANSI code page, cut so that the field ends with a
// terminator and no double-byte character is split; UTF-16 fields cut to
// size/2 - 1 characters. Other keys keep the cleared field. Returns the
// field's address or null.
BYTE* OptSetString(DriverContext* context, OptionKey* key, const WCHAR* text);

// --- Change word and last error --------------------------------------------

DWORD OptRaiseChangeFlags(DriverContext* context, DWORD flags);
DWORD OptGetChangeFlags(const DriverContext* context);
void OptClearChangeFlags(DriverContext* context, DWORD flags);

// --- Inline access by id ------------------------------------------------------

inline OptionKey* OptFindKey(const DriverContext* context, WORD id) {
  if (!context || !context->keys || !context->keys->keys) return nullptr;
  const OptionKeyTable* table = context->keys;
  // Both id ranges are dense, so the position gives the key; the id is
  // compared so that a table of another shape is searched.
  if (TblStaticKeyIdValid(id)) {
    const UINT n = TblStaticKeyPosition(id);
    if (n < table->count && table->keys[n].id == id) return &table->keys[n];
  }
  return OptSearchKey(table, id);
}

inline UINT64 OptGetRaw(const DriverContext* context, WORD id, OptionKey** outKey) {
  OptionKey* key = OptFindKey(context, id);
  if (outKey) *outKey = key;
  const BYTE* p = key ? OptFieldAddress(context->settings, key) : nullptr;
  return p ? OptLoadField(p, key->typeCode) : 0;
}

inline DWORD OptSetRaw(DriverContext* context, WORD id, UINT64 value) {
  return OptStoreRaw(context, OptFindKey(context, id), value);
}
