// Option values in the user-interface choice domain: the stored value of a key
// mapped through the key's value map, and back.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;
struct ValuePair;
struct DescValueEntry;

// The keys whose value map holds a second list, of landscape choices.
bool VmapHasLandscapeList(WORD optionId);
// Whether the key reads its choices from the second (landscape) list now:
// kdmNUPType and kdmDuplexType when dmOrientation holds 2, kdmPunchType and
// kdmStapleType when the output sheet is landscape.
bool VmapUsesLandscapeList(DriverContext* ctx, WORD optionId);
// The list of the key's value map in force, or null when it has no map.
const ValuePair* VmapSelectValueList(DriverContext* ctx, const OptionKey* key);

// Stored value -> choice (the value itself when the key has no map or no
// pair gives the value a choice).
DWORD OptMapValueToChoice(DriverContext* ctx, const OptionKey* key, DWORD value);
// Choice -> stored value. The list in force gives it; for the four keys of
// two lists a choice of the other list names its stored value too (the model
// description and its rules name the portrait choices); a stored value of the
// list given as its own choice stays. False, with `value` untouched, when the
// choice names none of the key's values.
BOOL OptChoiceToStoredValue(DriverContext* ctx, const OptionKey* key, DWORD choice, DWORD* value);
// Whether the choice names the key's stored value now (as above).
BOOL OptChoiceNamesStoredValue(DriverContext* ctx, const OptionKey* key, DWORD choice);
// The first value entry of a description list (entries in list order from
// `first`) whose value id names the stored value `value` of the key (as
// OptChoiceToStoredValue); null when none does.
const DescValueEntry* OptFindEntryOfValue(DriverContext* ctx, const OptionKey* key,
                                          const DescValueEntry* first, DWORD value);
// The same, the choice itself when it names no value.
DWORD OptMapChoiceToValue(DriverContext* ctx, const OptionKey* key, DWORD choice);
// Whether the key's list in force gives the value a choice of its own.
BOOL OptHasChoiceForValue(DriverContext* ctx, const OptionKey* key, DWORD value);

// The key's value as a choice; for a key without a map the raw value (the
// field's address for text and block keys).
UINT64 OptGetValue(DriverContext* ctx, const OptionKey* key);
// The same by option id or by symbol number; key (when given) receives the key.
UINT64 OptGet(DriverContext* ctx, WORD optionId, OptionKey** key = nullptr);
UINT64 OptGetValueBySymbol(DriverContext* ctx, WORD symbol, OptionKey** key = nullptr);
// Stores a choice: mapped to its stored value (OptChoiceToStoredValue), then
// stored raw. A choice that names none of a mapped key's values is refused:
// nothing is stored and the answer is FALSE.
BOOL OptSetByKey(DriverContext* ctx, OptionKey* key, UINT64 choice);
BOOL OptSet(DriverContext* ctx, WORD optionId, UINT64 choice);
// For a text key the value is a string id of the user-interface resource
// library whose text (with its decorations) is stored; any other key stores
// the value as a choice.
void OptSetFromResource(DriverContext* ctx, WORD optionId, UINT64 value);
