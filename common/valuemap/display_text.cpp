// Display texts of option values.
#include "common/valuemap/display_text.h"

#include <cstddef>

#include "common/context/context_seams.h"
#include "common/description/desc_lookups.h"
#include "common/lookup/choice_text.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"

namespace {

constexpr UINT kStringOn = 370;
constexpr UINT kStringOff = 371;
constexpr UINT kStringNone = 96;
constexpr DWORD kUnitChars = 16;

// One reader for all contexts, set through VmapSetItemTextReader; while it is null, ReadItemText
// uses OptGetItemString.
OptItemTextReader g_itemText = nullptr;

// The first character is cleared in case the reader writes nothing, and the last one afterwards in
// case it fills the buffer without an end. Length must be at least 1, which the public functions
// check.
void ReadItemText(DriverContext* ctx, WORD controlId, WCHAR* buffer, DWORD length) {
  buffer[0] = 0;
  if (g_itemText != nullptr)
    g_itemText(ctx, controlId, buffer, length);
  else
    OptGetItemString(ctx, controlId, buffer, length);
  buffer[length - 1] = 0;
}

// Appends text to a buffer of `length` characters holding `used` of them; cut to fit.
DWORD Append(WCHAR* buffer, DWORD length, DWORD used, const WCHAR* text) {
  while (*text != 0 && used + 1 < length) buffer[used++] = *text++;
  // The loop stops one short of length to leave room for this zero. Callers must pass used below
  // length, since the zero is written even when no text fits.
  buffer[used] = 0;
  return used;
}

// Fills the digits from the back, then appends from the first one. 24 characters are enough for
// the 20 digits of the largest 64-bit number and the final zero.
DWORD AppendNumber(WCHAR* buffer, DWORD length, DWORD used, unsigned long long n) {
  WCHAR digits[24];
  int i = 23;
  digits[i] = 0;
  // The body runs at least once, so that 0 gives "0" and not an empty text.
  do {
    digits[--i] = static_cast<WCHAR>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return Append(buffer, length, used, digits + i);
}

DWORD AppendSigned(WCHAR* buffer, DWORD length, DWORD used, LONG v) {
  if (v < 0) {
    used = Append(buffer, length, used, TEXT("-"));
    // Negated in 64 bits, because the lowest LONG, -2147483648, has no positive counterpart in 32.
    return AppendNumber(buffer, length, used, 0ull - static_cast<long long>(v));
  }
  return AppendNumber(buffer, length, used, static_cast<unsigned long long>(v));
}

void LoadString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD length) {
  // Cleared first, so that a load that writes nothing shows as an empty text, which FormatChoice
  // and FormatNumeric test for.
  buffer[0] = 0;
  UiResLoadString(ctx, id, buffer, length, TRUE);
}

void FormatChoice(DriverContext* ctx, UINT64 value, WCHAR* buffer, DWORD length) {
  const DWORD id = LkpChoiceTextStringId(static_cast<DWORD>(value));
  LoadString(ctx, id, buffer, length);
  if (buffer[0] != 0) return;
  // Without a text the id itself is shown, so id 512 gives "512 is not string-ID".
  const DWORD used = AppendSigned(buffer, length, 0, static_cast<LONG>(id));
  Append(buffer, length, used, TEXT(" is not string-ID"));
}

void FormatNumeric(DriverContext* ctx, OptionKey* key, UINT64 value, UINT unitStringId, WCHAR* buffer,
                   DWORD length) {
  DWORD used = 0;
  if ((key->uiFlags & kUiLengthInUserUnit) != 0) {
    const DWORD v = OptGetInUserUnit(ctx, 0, static_cast<LONG>(static_cast<DWORD>(value)));
    const bool metric = OptIsMetricUnit(ctx) != FALSE;
    // The converted length is a whole number of tenths in metric and of hundredths otherwise: 1234
    // becomes 123.4 or 12.34.
    const DWORD scale = metric ? 10 : 100;
    used = AppendNumber(buffer, length, used, v / scale);
    used = Append(buffer, length, used, OptUsesDecimalComma(ctx) ? TEXT(",") : TEXT("."));
    // Keeps two decimals for hundredths: 1205 leaves a rest of 5 and must read 12.05, not 12.5.
    // Tenths have a single digit and need no zero.
    if (!metric && v % scale < 10) used = Append(buffer, length, used, TEXT("0"));
    used = AppendNumber(buffer, length, used, v % scale);
  } else {
    used = AppendSigned(buffer, length, used, static_cast<LONG>(static_cast<DWORD>(value)));
  }
  // The unit after a space ("0.00 inch").
  if (unitStringId != 0 && used + 1 < length) {
    WCHAR unit[kUnitChars];
    LoadString(ctx, unitStringId, unit, kUnitChars);
    // The inner Append adds the space and returns the position where the unit goes. An empty unit
    // adds neither, so no space is left at the end.
    if (unit[0] != 0) Append(buffer, length, Append(buffer, length, used, TEXT(" ")), unit);
  }
}

void FormatWatermark(DriverContext* ctx, OptionKey* key, UINT64 value, WCHAR* buffer, DWORD length) {
  const WORD id = static_cast<WORD>(key->id);
  if (id == opt::kdmWmKind) {
    switch (value) {
      case 1:
        Append(buffer, length, 0, TEXT("文字ｽﾀﾝﾌﾟ"));
        return;
      case 2:
        Append(buffer, length, 0, TEXT("ｲﾒｰｼﾞｽﾀﾝﾌﾟ"));
        return;
      case 3:
        Append(buffer, length, 0, TEXT("合成"));
        return;
      default:
        LoadString(ctx, kStringNone, buffer, length);
        return;
    }
  }
  // kdmWmID: the name of the stamp on the page of its kind.
  static constexpr WORD kNameControls[] = {2310, 2339, 2584};
  // The stamp's name is read from a control that depends on the kind, so the value passed in plays
  // no part for kdmWmID.
  const DWORD kind = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmWmKind, nullptr));
  // Keeps kind - 1 inside the three controls: kind 1 reads 2310, kind 3 reads 2584. Other kinds
  // show the text for none.
  if (kind >= 1 && kind <= 3) {
    ReadItemText(ctx, kNameControls[kind - 1], buffer, length);
    return;
  }
  LoadString(ctx, kStringNone, buffer, length);
}

}  // namespace

void VmapSetItemTextReader(OptItemTextReader reader) { g_itemText = reader; }

BOOL OptUsesDecimalComma(DriverContext* ctx) {
  const DWORD language = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmLanguageID, nullptr));
  // Both ends are included: languages 2 and 15 use the comma, 1 and 16 the point.
  return language >= 2 && language <= 15 ? TRUE : FALSE;
}

void VmapFormatValueTextFor(DriverContext* ctx, OptionKey* key, int kind, UINT unitStringId, WCHAR* buffer,
                            DWORD length) {
  if (buffer == nullptr || length == 0) return;
  // Cleared before the key is tested, so a null key leaves an empty text instead of old content.
  buffer[0] = 0;
  if (key == nullptr) return;
  const UINT64 v = OptGetValue(ctx, key);
  switch (kind) {
    case kOptionKindPickOne:
    case kOptionKindPickMany:
      FormatChoice(ctx, v, buffer, length);
      return;
    case kOptionKindBoolean:
      LoadString(ctx, v != 0 ? kStringOn : kStringOff, buffer, length);
      return;
    case kOptionKindNumeric:
      FormatNumeric(ctx, key, v, unitStringId, buffer, length);
      return;
    case kOptionKindString:
      OptGetString(ctx, key, buffer, length);
      return;
    // The watermark keys get their names only when their kind has no case above. Any other key is
    // shown as a signed number from the low 32 bits, so 0xFFFFFFFF reads -1.
    default: {
      const WORD id = static_cast<WORD>(key->id);
      if (id == opt::kdmWmKind || id == opt::kdmWmID) {
        FormatWatermark(ctx, key, v, buffer, length);
        return;
      }
      AppendSigned(buffer, length, 0, static_cast<LONG>(static_cast<DWORD>(v)));
      return;
    }
  }
}

void OptFormatValueText(DriverContext* ctx, WORD symbol, WCHAR* buffer, DWORD length) {
  if (buffer == nullptr || length == 0) return;
  buffer[0] = 0;
  OptionKey* key = OptFindKeyBySymbol(ctx, symbol);
  if (key == nullptr) return;
  // A key without a node is still formatted, with kind 0 and no unit.
  const DescOptionNode* node = OptGetDescNode(ctx, symbol);
  int kind = 0;
  UINT unit = 0;
  if (node != nullptr) {
    // The kind is the low byte; the higher bits of the flags would keep it from matching a case.
    kind = DescNodeFlags(node) & 0xFF;
    const void* data = DescNodeData(node);
    // Only a Numeric record is read for the unit. Its 16-bit field passes through WORD, so that a
    // set top bit does not spread into the UINT.
    if (kind == kOptionKindNumeric && data != nullptr) {
      unit = static_cast<UINT>(static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, lead))));
    }
  }
  VmapFormatValueTextFor(ctx, key, kind, unit, buffer, length);
}
