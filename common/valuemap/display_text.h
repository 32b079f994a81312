// The display text of an option's current value, as the property sheets, the
// settings summaries and the capability answers show it.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

// Option kinds of the model description (low byte of a node's type word).
inline constexpr int kOptionKindPickOne = 1;
inline constexpr int kOptionKindPickMany = 2;
inline constexpr int kOptionKindBoolean = 4;
inline constexpr int kOptionKindNumeric = 8;
inline constexpr int kOptionKindString = 16;

// Whether numbers are written with a decimal comma: the user-interface
// language (kdmLanguageID) is one of 2-15.
BOOL OptUsesDecimalComma(DriverContext* ctx);

// The text of the dialog item with a control id; without a reader installed
// OptGetItemString gives it (a test may install another).
using OptItemTextReader = void (*)(DriverContext* ctx, WORD controlId, WCHAR* buffer, DWORD capacity);
void VmapSetItemTextReader(OptItemTextReader reader);

// The display text of the key's current value, by the kind of its description
// option; unitStringId is the unit string of a Numeric option (0: none). The
// text, cut to fit, always ends within `length` characters.
void VmapFormatValueTextFor(DriverContext* ctx, OptionKey* key, int kind, UINT unitStringId, WCHAR* buffer,
                            DWORD length);

// The display text of the current value of the option whose symbol number is
// given: the kind and, for a Numeric option, the unit string come from the
// option's description node. Without a key the text is empty; a key without a
// node is shown as a number.
void OptFormatValueText(DriverContext* ctx, WORD symbol, WCHAR* buffer, DWORD length);
