#include "ui64/controls/edit_fields.h"

#include <cwchar>
#include <limits>

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/modules/item_limits.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/display_text.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/user_units.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kTextChars = 1025;
constexpr DWORD kUnitChars = 16;
constexpr DWORD kFormatChars = 32;
constexpr LONG kDefaultNumberChars = 6;
constexpr LONG kShortTextChars = 260;
constexpr WCHAR kPasswordChar = L'*';
constexpr WORD kCustomSizeDialog = 1017;
constexpr WORD kCustomSizeInputDialog = 1041;
constexpr WORD kMessageDigitsOnly = 10091;  // "Only digits can be entered here."
// The largest whole millimetres and inches whose length in 1/1200 inch fits
// a signed 32-bit number.
constexpr LONG kLargestMillimetres = 45455070;
constexpr LONG kLargestInches = 1789569;

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}
bool Same(const WCHAR* a, const WCHAR* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}
void Copy(WCHAR* to, const WCHAR* from, size_t capacity) {
  size_t i = 0;
  for (; i + 1 < capacity && from[i]; ++i) to[i] = from[i];
  to[i] = 0;
}

bool HasSection(const OptionKey* key) { return key && TblKeySection(key->typeCode) != kSectionNone; }
bool IsWideKey(const OptionKey* key) {
  const UINT t = TblValueType(key->typeCode);
  return TblIsWideType(t) || t == kVtWideString || t == kVtWideString2;
}
bool IsNumberKey(const OptionKey* key) {
  const UINT t = TblValueType(key->typeCode);
  return t >= kVtS8 && t <= kVtU32;
}
bool IsMultiLine(HWND field) { return (GetWindowLongW(field, GWL_STYLE) & ES_MULTILINE) != 0; }
bool IsHidden(const DialogItem* item) { return (item->state & kItemDisabledMask) != 0; }
bool InDisplayUnit(const DialogItem* item) { return (item->flags & kItemFlagDisplayUnit) != 0; }
bool KeyJustChanged(const OptionKey* key) { return key && (key->state & kStateChangeMask) == kStateChanged; }

// "\n" (backslash, n) as a line break of a multi-line field, and back.
void BreaksToLines(WCHAR* text, size_t capacity) {
  WCHAR out[kTextChars];
  size_t o = 0;
  for (size_t i = 0; text[i] && o + 1 < kTextChars; ++i) {
    if (text[i] == L'\\' && text[i + 1] == L'n' && o + 2 < kTextChars) {
      out[o++] = L'\r';
      out[o++] = L'\n';
      ++i;
    } else {
      out[o++] = text[i];
    }
  }
  out[o] = 0;
  Copy(text, out, capacity);
}
void LinesToBreaks(WCHAR* text) {
  size_t o = 0;
  for (size_t i = 0; text[i]; ++i) {
    if (text[i] == L'\r' && text[i + 1] == L'\n') {
      text[o++] = L'\\';
      text[o++] = L'n';
      ++i;
    } else {
      text[o++] = text[i];
    }
  }
  text[o] = 0;
}

// The field's text as the option would keep it: cut to the key's size less
// one byte in the ANSI code page.
void CutToKeySize(WCHAR* text, const OptionKey* key) {
  const int room = static_cast<int>(TblTypeSize(key->typeCode)) - 1;
  int used = 0;
  for (size_t i = 0; text[i]; ++i) {
    const int span = (text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1]) ? 2 : 1;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, &text[i], span, nullptr, 0, nullptr, nullptr);
    if (used + (bytes > 0 ? bytes : 1) > room) {
      text[i] = 0;
      return;
    }
    used += bytes > 0 ? bytes : 1;
    i += static_cast<size_t>(span - 1);
  }
}

LONG UserDivisor(DriverContext* ctx) { return OptIsMetricUnit(ctx) ? 10 : 100; }

// The divisor a numeric item parses and formats with.
LONG DivisorOf(DriverContext* ctx, const DialogItem* item, const CtlRange* range, bool hasRange) {
  if (InDisplayUnit(item)) return UserDivisor(ctx);
  return hasRange ? range->third : 0;
}

// The field's text parsed as the option's stored value (device units for
// lengths shown in the display unit).
LONG ParseField(DriverContext* ctx, const DialogItem* item, const WCHAR* text, LONG divisor) {
  const LONG shown = CtlParseNumber(ctx, text, divisor);
  return InDisplayUnit(item) ? static_cast<LONG>(OptSetInUserUnit(ctx, 0, shown)) : shown;
}

// What follows a field's number: a space and the unit of its range ("0.00
// inch"), or nothing for a range without a unit.
void UnitAfterNumber(DriverContext* ctx, const CtlRange& range, WCHAR* out) {
  out[0] = 0;
  if (!range.unitString) return;
  WCHAR unit[kUnitChars] = {};
  UiResLoadLibraryString(ctx, range.unitString, unit, kUnitChars, TRUE);
  if (!unit[0]) return;
  out[0] = L' ';
  Copy(out + 1, unit, kUnitChars);
}

// A number as the field shows it (`shown` is in the display unit for
// lengths), with the unit.
void FormatShown(DriverContext* ctx, LONG shown, LONG divisor, const CtlRange* range, bool hasRange,
                 WCHAR* text, DWORD capacity) {
  UiResFormatFixed(text, capacity, divisor, shown, ctx);
  if (hasRange) {
    WCHAR unit[kUnitChars + 1];
    UnitAfterNumber(ctx, *range, unit);
    const size_t at = Length(text);
    Copy(text + at, unit, capacity - at);
  }
}
void FormatValue(DriverContext* ctx, const DialogItem* item, LONG value, LONG divisor, const CtlRange* range,
                 bool hasRange, WCHAR* text, DWORD capacity) {
  const LONG shown = InDisplayUnit(item) ? static_cast<LONG>(OptGetInUserUnit(ctx, 0, value)) : value;
  FormatShown(ctx, shown, divisor, range, hasRange, text, capacity);
}

// The value the modules answer for the shown (38) or compared (40) value of a
// field, in the display unit (0: none).
template <CtxEvent E>
LONG AskModules(DriverContext* ctx, DialogItem* item) {
  UcfItemValueEvent e{item, 0};
  CtxSendEvent<E>(ctx, &e);
  return e.value < std::numeric_limits<LONG>::min() || e.value > std::numeric_limits<LONG>::max()
             ? 0
             : static_cast<LONG>(e.value);
}
// Whether a module has the field compared at two decimals in inch display.
bool ComparesTwoDecimals(DriverContext* ctx, DialogItem* item) {
  UcfItemAnswerEvent e{item, 0};
  CtxSendEvent<kEventEditTwoDecimals>(ctx, &e);
  return e.answer != 0;
}
// The value typed into a field, in the display unit for lengths (the modules
// keep exact display values from it).
void TellTyped(DriverContext* ctx, DialogItem* item, LONG shown) {
  UcfItemValueEvent e{item, shown};
  CtxSendEvent<kEventEditTypedValue>(ctx, &e);
}
// The value stored at focus loss, in the option's own unit (1/1200 inch for
// lengths).
void TellLeft(DriverContext* ctx, DialogItem* item, LONG value) {
  UcfItemDeviceEvent e{item, value};
  CtxSendEvent<kEventEditStoreDevice>(ctx, &e);
}

// The numbers a key can hold: a field whose option has no range record keeps
// to them, so that a number typed there is pulled in, never wrapped.
bool KeyLimits(const OptionKey* key, LONG* least, LONG* greatest) {
  switch (key ? TblValueType(key->typeCode) : 0) {
    case kVtS8:
      *least = -128, *greatest = 127;
      return true;
    case kVtU8:
      *least = 0, *greatest = 255;
      return true;
    case kVtS16:
      *least = -32768, *greatest = 32767;
      return true;
    case kVtU16:
      *least = 0, *greatest = 65535;
      return true;
    case kVtI32:
      *least = std::numeric_limits<LONG>::min(), *greatest = std::numeric_limits<LONG>::max();
      return true;
    case kVtU32:
      *least = 0, *greatest = std::numeric_limits<LONG>::max();
      return true;
    default:
      return false;
  }
}

// The range a typed number must keep to, in the unit it is typed in: the
// display unit for lengths (the item's limits there), else the option's own,
// or without one what the option's key can hold.
bool TypedLimits(DriverContext* ctx, const DialogItem* item, const CtlRange& range, bool hasRange,
                 LONG* least, LONG* greatest) {
  if (!hasRange) return !InDisplayUnit(item) && KeyLimits(item->key, least, greatest);
  if (InDisplayUnit(item)) return OptGetItemLimits(ctx, item, least, greatest) != FALSE;
  *least = range.minimum;
  *greatest = range.maximum;
  return *least <= *greatest;
}

// Whether a field's text is a number outside the range it is typed in: one
// being typed, which is not stored (the focus loss pulls it in).
bool TypedOutside(DriverContext* ctx, const DialogItem* item, const CtlRange& range, bool hasRange,
                  const WCHAR* text, LONG divisor) {
  LONG least = 0, greatest = 0;
  if (!TypedLimits(ctx, item, range, hasRange, &least, &greatest)) return false;
  const LONG typed = CtlParseNumber(ctx, text, divisor);
  return typed < least || typed > greatest;
}

// The value a field shows (step 3 of the refresh): what a module answers
// for it, else the option's value, in the option's own unit.
LONG CurrentValue(DriverContext* ctx, DialogItem* item) {
  const LONG answer = AskModules<kEventEditShowValue>(ctx, item);
  if (answer == 0) return static_cast<LONG>(OptGetItemValue(ctx, item));
  return InDisplayUnit(item) ? static_cast<LONG>(OptSetInUserUnit(ctx, 0, answer)) : answer;
}

// Whether the field's text stands for `current`.
bool TextMatches(DriverContext* ctx, DialogItem* item, const WCHAR* text, LONG divisor, LONG current) {
  if (ParseField(ctx, item, text, divisor) == current) return true;
  return InDisplayUnit(item) && !OptIsMetricUnit(ctx) && ComparesTwoDecimals(ctx, item) &&
         CtlParseNumber(ctx, text, 100) == static_cast<LONG>(OptGetInUserUnit(ctx, 0, current));
}

// The field rewritten with `value` formatted (steps 5 and 6 of the refresh).
void ShowValue(DriverContext* ctx, DialogItem* item, HWND field, const CtlRange& range, bool hasRange,
               LONG divisor, LONG value, bool empty, const WCHAR* text) {
  if (InDisplayUnit(item) && hasRange && empty) {
    const LONG clamped = value > range.maximum   ? range.maximum
                         : value < range.minimum ? range.minimum
                                                 : value;
    if (clamped != value && !IsHidden(item)) OptSetItemValue(ctx, item, static_cast<UINT64>(clamped));
    value = clamped;
  }
  WCHAR shown[kTextChars] = {};
  if (InDisplayUnit(item) && hasRange && value >= range.minimum && value <= range.maximum) {
    LONG least = 0, greatest = 0;
    LONG user = static_cast<LONG>(OptGetInUserUnit(ctx, 0, value));
    if (OptGetItemLimits(ctx, item, &least, &greatest)) {
      if (user < least) user = least;
      if (user > greatest) user = greatest;
    }
    FormatShown(ctx, user, divisor, &range, hasRange, shown, kTextChars);
  } else {
    FormatValue(ctx, item, value, divisor, &range, hasRange, shown, kTextChars);
  }
  if (!Same(shown, text)) SetWindowTextW(field, shown);
}

}  // namespace

LONG CtlParseNumber(DriverContext* ctx, const WCHAR* text, LONG divisor) {
  if (!text) return 0;
  int decimals = 0;
  for (LONG d = divisor; d >= 10 && d % 10 == 0; d /= 10) ++decimals;
  const WCHAR separator = OptUsesDecimalComma(ctx) ? L',' : L'.';
  size_t i = 0;
  bool negative = false;
  for (; text[i] && !(text[i] >= L'0' && text[i] <= L'9'); ++i)
    if (text[i] == L'-') negative = true;
  if (!text[i]) return 0;
  INT64 value = 0;
  auto fits = [&] { return value <= 0x7FFFFFFF; };
  for (; text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (!fits()) return 0;
  }
  int given = 0;
  if (text[i] == separator)
    for (++i; given < decimals && text[i] >= L'0' && text[i] <= L'9'; ++i, ++given) {
      value = value * 10 + (text[i] - L'0');
      if (!fits()) return 0;
    }
  for (; given < decimals; ++given) {
    value *= 10;
    if (!fits()) return 0;
  }
  return static_cast<LONG>(negative ? -value : value);
}

BOOL CtlNumEditTakesSign(DriverContext* ctx, const DialogItem* item) {
  if (!item) return FALSE;
  CtlRange range;
  const bool hasRange = CtlGetRange(item->node, &range);
  LONG least = 0, greatest = 0;
  return TypedLimits(ctx, item, range, hasRange, &least, &greatest) && least < 0;
}

// ---------------------------------------------------------------- text fields

int CtlEditInit(DriverContext*, DialogDesc* dialog, DialogItem* item) {
  HWND field = CtlWindowOf(dialog, item);
  if (!item->key || !field) return 0;
  CtlRange range;
  LONG limit;
  if (CtlGetRange(item->node, &range)) {
    limit = range.chars;
    if ((item->flags & kItemFlagShortText) && limit > kShortTextChars) limit = kShortTextChars;
    if (range.style == kRangeStylePassword && SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0) == 0)
      SendMessageW(field, EM_SETPASSWORDCHAR, kPasswordChar, 0);
  } else {
    limit = static_cast<LONG>(TblTypeSize(item->key->typeCode));
    if (IsWideKey(item->key)) limit /= 2;
    limit -= 1;
  }
  if (limit > 0) SendMessageW(field, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  return 0;
}

bool CtlEditTakesDigitsOnly(const DialogItem* item) {
  CtlRange range;
  return item && item->kind == kKindText && item->key && CtlGetRange(item->node, &range) &&
         (range.third & kRangeNumeric);
}

bool CtlAllDigits(const WCHAR* text) {
  for (const WCHAR* c = text; c && *c; ++c)
    if (*c < L'0' || *c > L'9') return false;
  return true;
}

void CtlEditRefuseNonDigits(DriverContext* ctx, HWND owner) {
  DlgShowMessage(ctx, owner, kMessageDigitsOnly);
}

void CtlEditRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND field = CtlWindowOf(dialog, item);
  if (!item->key || !field || CtlAuxList(item, kAuxLockedValues)) return;
  WCHAR text[kTextChars] = {};
  WCHAR shown[kTextChars] = {};
  GetWindowTextW(field, shown, kTextChars);
  if (HasSection(item->key))
    OptGetString(ctx, item->key, text, kTextChars);
  else
    Copy(text, shown, kTextChars);
  if (IsMultiLine(field)) BreaksToLines(text, kTextChars);
  if (!Same(text, shown)) SetWindowTextW(field, text);
}

int CtlEditCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM) {
  HWND field = CtlWindowOf(dialog, item);
  if (!field || !HasSection(item->key)) return 0;
  WCHAR text[kTextChars] = {};
  switch (HIWORD(wp)) {
    case EN_KILLFOCUS: {
      const int room = static_cast<int>(TblTypeSize(item->key->typeCode)) + 1;
      GetWindowTextW(field, text, room < static_cast<int>(kTextChars) ? room : static_cast<int>(kTextChars));
      if (IsMultiLine(field)) LinesToBreaks(text);
      if (item->flags & kItemFlagKeepBlanks) return 0;
      const size_t before = Length(text);
      size_t start = 0, end = before;
      while (start < end && text[start] == L' ') ++start;
      while (end > start && text[end - 1] == L' ') --end;
      if (end - start == before) return 0;
      WCHAR trimmed[kTextChars] = {};
      for (size_t i = start; i < end; ++i) trimmed[i - start] = text[i];
      OptSetString(ctx, item->key, trimmed);
      if (IsMultiLine(field)) BreaksToLines(trimmed, kTextChars);
      SetWindowTextW(field, trimmed);
      return 0;
    }
    case EN_CHANGE:
    case EN_UPDATE: {
      GetWindowTextW(field, text, kTextChars);
      if (IsMultiLine(field)) LinesToBreaks(text);
      CutToKeySize(text, item->key);
      WCHAR stored[kTextChars] = {};
      OptGetString(ctx, item->key, stored, kTextChars);
      if (Same(text, stored)) return 1;
      // A text of digits only takes no other character, however it came in:
      // the field shows the stored text again.
      if (CtlEditTakesDigitsOnly(item) && !CtlAllDigits(text)) {
        SetWindowTextW(field, stored);
        CtlEditRefuseNonDigits(ctx, dialog ? dialog->window : GetParent(field));
        return 0;
      }
      OptSetString(ctx, item->key, text);
      return 1;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- numeric fields

int CtlNumEditInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND field = CtlWindowOf(dialog, item);
  if (!field) return 0;
  CtlRange range;
  LONG limit = kDefaultNumberChars;
  if (CtlGetRange(item->node, &range)) {
    WCHAR unit[kUnitChars + 1];
    UnitAfterNumber(ctx, range, unit);
    limit = range.chars + static_cast<LONG>(Length(unit));
  }
  if (limit > 0) SendMessageW(field, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  return 0;
}

void CtlNumEditRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND field = CtlWindowOf(dialog, item);
  if (!item->key || !field) return;
  CtlRange range;
  const bool hasRange = CtlGetRange(item->node, &range);
  const LONG divisor = DivisorOf(ctx, item, &range, hasRange);
  WCHAR text[kTextChars] = {};
  GetWindowTextW(field, text, kTextChars);
  bool empty = text[0] == 0;
  if (InDisplayUnit(item) && KeyJustChanged(OptFindKey(ctx, opt::kdmDspUnit))) empty = true;
  const LONG current = CurrentValue(ctx, item);
  const bool matches = TextMatches(ctx, item, text, divisor, current);
  const bool focused = GetFocus() == field;
  if ((!empty || focused) && (!KeyJustChanged(item->key) || focused) && matches) return;
  // The number the user is typing stays until the field loses the focus.
  if (focused && !empty && TypedOutside(ctx, item, range, hasRange, text, divisor)) return;
  ShowValue(ctx, item, field, range, hasRange, divisor, current, empty, text);
}

int CtlNumEditCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM) {
  HWND field = CtlWindowOf(dialog, item);
  if (!field || IsHidden(item)) return 0;
  CtlRange range;
  const bool hasRange = CtlGetRange(item->node, &range);
  WCHAR text[kTextChars] = {};
  GetWindowTextW(field, text, kTextChars);
  switch (HIWORD(wp)) {
    case EN_CHANGE: {
      if (!item->key) return 0;
      if (!IsNumberKey(item->key)) return 1;
      const LONG divisor = DivisorOf(ctx, item, &range, hasRange);
      const LONG shown = CtlParseNumber(ctx, text, divisor);
      const LONG value = ParseField(ctx, item, text, divisor);
      // A number outside the option's range is not stored while it is typed
      // (it may be the start of one inside it, and is the user's until the
      // focus loss pulls it into the range); only a number inside the range
      // can be one that the option cannot hold.
      if (TypedOutside(ctx, item, range, hasRange, text, divisor)) return 0;
      if (InDisplayUnit(item)) {
        const UINT type = TblValueType(item->key->typeCode);
        const LONG whole = divisor > 0 ? shown / divisor : shown;
        const bool refused = value < 0 || (type == kVtS16 && value > 0x7FFF) ||
                             (type == kVtU16 && value > 0xFFFF) ||
                             whole > (OptIsMetricUnit(ctx) ? kLargestMillimetres : kLargestInches);
        if (refused) {
          PostMessageW(field, WM_CHAR, VK_BACK, 0);
          return 0;
        }
        if (shown ==
            static_cast<LONG>(OptGetInUserUnit(ctx, 0, static_cast<LONG>(OptGetItemValue(ctx, item)))))
          return 0;
      }
      if (value == static_cast<LONG>(OptGetItemValue(ctx, item))) return 0;
      TellTyped(ctx, item, InDisplayUnit(item) ? shown : value);
      OptSetItemValue(ctx, item, static_cast<UINT64>(static_cast<DWORD>(value)));
      return 1;
    }
    case EN_UPDATE: {
      if (!hasRange || !range.unitString) return 0;
      WCHAR unit[kUnitChars + 1];
      UnitAfterNumber(ctx, range, unit);
      const size_t n = Length(text), u = Length(unit);
      const bool endsWithUnit = u > 0 && n >= u && Same(text + n - u, unit);
      const size_t chars = range.chars;
      SendMessageW(field, EM_LIMITTEXT, static_cast<WPARAM>(endsWithUnit ? chars + u : chars), 0);
      return 0;
    }
    default:
      return 0;
  }
}

void CtlNumEditShow(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND field = item ? CtlWindowOf(dialog, item) : nullptr;
  if (!field || !item->key) return;
  CtlRange range;
  const bool hasRange = CtlGetRange(item->node, &range);
  WCHAR text[kTextChars] = {};
  GetWindowTextW(field, text, kTextChars);
  ShowValue(ctx, item, field, range, hasRange, DivisorOf(ctx, item, &range, hasRange),
            CurrentValue(ctx, item), false, text);
}

BOOL CtlNumEditShownNumber(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, LONG* number) {
  HWND field = item ? CtlWindowOf(dialog, item) : nullptr;
  if (!field || !number) return FALSE;
  WCHAR text[kTextChars] = {};
  GetWindowTextW(field, text, kTextChars);
  bool digits = false;
  for (const WCHAR* c = text; *c && !digits; ++c) digits = *c >= L'0' && *c <= L'9';
  if (!digits) return FALSE;
  CtlRange range;
  const bool hasRange = CtlGetRange(item->node, &range);
  const LONG divisor = DivisorOf(ctx, item, &range, hasRange);
  *number = CtlParseNumber(ctx, text, divisor);
  return TRUE;
}

int CtlNumEditMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM, LPARAM) {
  HWND field = CtlWindowOf(dialog, item);
  if (msg != WM_KILLFOCUS || !field || !item->key) return 0;
  CtlRange range;
  const bool hasRange = CtlGetRange(item->node, &range);
  const LONG divisor = DivisorOf(ctx, item, &range, hasRange);
  WCHAR text[kTextChars] = {};
  GetWindowTextW(field, text, kTextChars);
  const LONG option = static_cast<LONG>(OptGetItemValue(ctx, item));
  LONG parsed = option;
  bool typed = true;
  if (InDisplayUnit(item) && hasRange) {
    WCHAR formatted[kFormatChars] = {};
    FormatValue(ctx, item, option, divisor, &range, hasRange, formatted, kFormatChars);
    typed = !Same(formatted, text);
  }
  if (typed) {
    // What was typed, pulled into the option's range: a number outside it
    // is never stored.
    LONG least = 0, greatest = 0;
    if (TypedLimits(ctx, item, range, hasRange, &least, &greatest)) {
      const LONG shown = CtlParseNumber(ctx, text, divisor);
      const LONG inside = shown < least ? least : shown > greatest ? greatest : shown;
      parsed = InDisplayUnit(item) ? static_cast<LONG>(OptSetInUserUnit(ctx, 0, inside)) : inside;
    } else {
      parsed = ParseField(ctx, item, text, divisor);
    }
  }
  const LONG answer = AskModules<kEventEditCompareValue>(ctx, item);
  const bool answered = answer != 0;
  const LONG compare =
      answered ? (InDisplayUnit(item) ? static_cast<LONG>(OptSetInUserUnit(ctx, 0, answer)) : answer)
               : option;
  if (parsed != compare) {
    if (answered) TellLeft(ctx, item, parsed);
    OptSetItemValue(ctx, item, static_cast<UINT64>(static_cast<DWORD>(parsed)));
    // The page follows a value stored here (one pulled into the range), as
    // it follows one stored while typing.
    if (dialog && dialog->window) PostMessageW(dialog->window, WM_PAINT, 0, 0);
  }
  CtlValueChanged(ctx, dialog, item, 0, FALSE);
  const bool customSize = dialog && (dialog->id == kCustomSizeDialog || dialog->id == kCustomSizeInputDialog);
  if (customSize && InDisplayUnit(item) && hasRange) {
    LONG least = 0, greatest = 0;
    if (OptGetItemLimits(ctx, item, &least, &greatest)) {
      const LONG user =
          static_cast<LONG>(OptGetInUserUnit(ctx, 0, static_cast<LONG>(OptGetItemValue(ctx, item))));
      const LONG limit = user < least ? least : user > greatest ? greatest : user;
      if (limit != user) {
        const auto device = static_cast<LONG>(OptSetInUserUnit(ctx, 0, limit));
        TellLeft(ctx, item, device);
        OptSetItemValue(ctx, item, static_cast<UINT64>(static_cast<DWORD>(device)));
      }
    }
  }
  // A field whose number was pulled into the range, or changed by the rules,
  // shows what is stored at once.
  const LONG current = CurrentValue(ctx, item);
  if (!TextMatches(ctx, item, text, divisor, current))
    ShowValue(ctx, item, field, range, hasRange, divisor, current, false, text);
  InvalidateRect(field, nullptr, TRUE);
  return 0;
}
