// Text fields (kinds 61, 62) and numeric fields with a unit (kind 63) bound
// to an option. A text field stores every change at once, cut to the
// option's storage size, and trims blanks when it loses the focus. A numeric
// field parses and stores while the user types (no rules run), refuses input
// that cannot be stored, and when it loses the focus stores what it shows,
// runs the value-change pipeline and writes the value back formatted.
// Lengths are stored in 1/1200 inch and shown in the user's display unit
// (0.1 mm or 0.01 inch) when the item carries flag 0x80000000.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

int CtlEditInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// The flag of a text's range that takes digits only (the description's
// String ... Numeric).
inline constexpr WORD kRangeNumeric = 4;
// A text field whose description takes digits only:
// it takes no other character, and a text with any other that would be
// stored or pasted is refused with message 10091 over `owner`.
bool CtlEditTakesDigitsOnly(const DialogItem* item);
bool CtlAllDigits(const WCHAR* text);
void CtlEditRefuseNonDigits(DriverContext* ctx, HWND owner);
void CtlEditRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlEditCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);

int CtlNumEditInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlNumEditRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlNumEditCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
// WM_KILLFOCUS (other messages 0).
int CtlNumEditMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                      LPARAM lp);

// A numeric field rewritten with the value it stands for (a step of its spin
// or arrow keys), also over a number being typed.
void CtlNumEditShow(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);

// The number a numeric field's text shows, in the unit a spin beside it
// counts: the display unit for lengths, else the option's own. FALSE when
// the text holds no digit.
BOOL CtlNumEditShownNumber(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, LONG* number);

// Whether a numeric field takes a minus sign: its option's range (or, without
// a range record, its key) holds negative numbers.
BOOL CtlNumEditTakesSign(DriverContext* ctx, const DialogItem* item);

// A text as a scaled integer: `divisor` (1, 10, ..., 10000) gives the number
// of decimals; the decimal separator is the comma for the user-interface
// languages that write one, else the point. Characters before the first
// digit are skipped (a minus sign among them makes the number negative);
// further decimals are ignored; missing ones count as 0. A text without
// digits, or a number beyond 32 bits, gives 0.
LONG CtlParseNumber(DriverContext* ctx, const WCHAR* text, LONG divisor);
