// The checks of a value against the option's description node by its kind
// alone (without the display-state judge), used for the public fields of an
// incoming device mode.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;
struct DescValueEntry;
struct OptionKey;

// 1 or 0 by the kind of the option's node: a Pick kind wants the value (its
// choice, for a key with a value map) in the node's list and not disabled by
// its rule; Boolean 0 or 1; Numeric within the node's range; other kinds and
// no node accept everything.
int ValCheckValueByType(OptionKey* key, WORD optionId, DWORD value, DriverContext* ctx);
// The kinds whose values form a list: PickOne, PickMany, PickPage, PickSlot
// (kind word without the Identity and unknown-kind bits).
bool ValIsListKind(WORD kind);
// The check of a node of a kind without a list (none included): Boolean 0
// or 1, Numeric within its range, any other kind everything.
int ValCheckScalarKind(const DescOptionNode* node, DWORD value);
// Whether the key has a value map.
bool ValKeyHasValueMap(const OptionKey* key);
// The value as the description lists it: for a key with a value map its
// choice (false when the map gives the value no choice of its own), else the
// value itself.
bool ValListValueOf(DriverContext* ctx, OptionKey* key, DWORD value, DWORD* listValue);
// Where a value stands in a Pick-kind node's list.
enum class ValListed {
  kNo,       // not a value of the list (or of the key's map)
  kMapOnly,  // the node has no list; the key's map gives the value a non-zero choice
  kYes,      // in the list: its rules decide
};
// valueId receives the value's id in the list when the answer is kYes.
ValListed ValFindListed(DriverContext* ctx, OptionKey* key, const DescOptionNode* node, DWORD value,
                        WORD* valueId);
// Whether an entry of the value list has that value id.
int ValIsInValueList(const DescValueEntry* list, DWORD value);
int ValIsBoolean(DWORD value);
// Whether the signed value lies within a Numeric node's minimum and maximum
// (both included); 0 without a record.
int ValIsInNumericRange(const void* numericRecord, DWORD value);
// The minimum and maximum of a Numeric node's record (which must be given).
void ValNumericBounds(const void* numericRecord, LONG* minimum, LONG* maximum);
// 2 (no key or no description symbol), 3 (no node, or a node of unknown kind
// only), else ValCheckValueByType.
int ValIsPublicValueAllowed(WORD optionId, DWORD value, DriverContext* ctx);
// The same answers, with repair of an invalid value: a Pick-kind key with a
// value map answers by whether the map has a choice for the value; any other
// option is reset to its description default (kdmPresetNo repaired) and the
// answer is 1.
int ValValidatePublicField(WORD optionId, DWORD value, DriverContext* ctx);
