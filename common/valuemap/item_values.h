// The value of the option a dialog item shows, read and written through the
// item: the key the property-sheet framework bound to the item, or, for an
// item not bound yet (a library without property sheets, a context whose
// pages never opened), the key its UI id names.
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

// The item's key: the bound one, else OptFindKeyBySymbol(UI id); none for a
// null item or an item that names no option.
OptionKey* OptItemKey(const DriverContext* ctx, const DialogItem* item);

// The item's option value as a user-interface choice (OptGetValue of its key;
// the field's address for text keys); 0 without a key.
UINT64 OptGetItemValue(DriverContext* ctx, const DialogItem* item);
// Stores a choice into the item's option (OptSetByKey): mapped to its stored
// value, marked changed; no rules run. Nothing without a key.
void OptSetItemValue(DriverContext* ctx, const DialogItem* item, UINT64 choice);

// The text of the option shown by the first item with that control id in any
// dialog of the context, into a buffer of `capacity` characters (OptGetString;
// "wrong" for a key that holds no text). The field's address, or null when no
// item or key is found or an argument is missing.
BYTE* OptGetItemString(DriverContext* ctx, WORD controlId, WCHAR* buffer, UINT capacity);
// Stores the text into that option (OptSetString). The field's address, or
// null as above.
BYTE* OptSetItemString(DriverContext* ctx, WORD controlId, const WCHAR* text);
