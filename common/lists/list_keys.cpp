/*
 * Builds the key names of the preset and quality lists and moves their values to and from the
 * model INI. The key builders cut off whatever does not fit in kListKeyChars without reporting it.
 * Reads distrust what is stored: counts are clamped, and paths pass through ListEntryFilePath
 * before a caller sees them.
 */
#include "common/lists/list_keys.h"

#include "common/context/driver_context.h"
#include "common/lists/list_files.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/text/ui_language.h"

namespace {

// Writes prefix, the decimal number and the suffix into a kListKeyChars buffer.
void MakeKey(WCHAR* buffer, const WCHAR* prefix, int n, const WCHAR* suffix) {
  if (!buffer) return;
  int at = 0;
  for (const WCHAR* p = prefix; *p && at < kListKeyChars - 1; ++p) buffer[at++] = *p;
  WCHAR digits[12];
  int count = 0;
  // Widening before the negation keeps the smallest int from overflowing. The loop below runs at
  // least once, so 0 gives "0"; digits come out lowest first (12 as '2', '1') and are copied
  // backwards.
  unsigned value = n < 0 ? static_cast<unsigned>(-static_cast<long long>(n)) : static_cast<unsigned>(n);
  do {
    digits[count++] = static_cast<WCHAR>(TEXT('0') + value % 10);
    value /= 10;
  } while (value);
  if (n < 0 && at < kListKeyChars - 1) buffer[at++] = TEXT('-');
  while (count && at < kListKeyChars - 1) buffer[at++] = digits[--count];
  for (const WCHAR* p = suffix; p && *p && at < kListKeyChars - 1; ++p) buffer[at++] = *p;
  buffer[at] = 0;
}

// Null means no suffix, which covers kListKeyPath and unknown kinds alike.
const WCHAR* SuffixOf(int kind) {
  if (kind == kListKeyName) return kListNameSuffix;
  if (kind == kListKeyComment) return kListCommentSuffix;
  return nullptr;
}

int ReadCount(DriverContext* ctx, const WCHAR* key, int limit) {
  // The cast to a signed value lets a stored negative number show as one. With a limit of 16, -1
  // gives 0 and 40 gives 16.
  const INT value =
      static_cast<INT>(SysIniReadInt(SetFileOwnPrinterName(ctx), key, 0, CtxGetModelIniPath(ctx)));
  return value < 0 ? 0 : value > limit ? limit : value;
}

}  // namespace

void ListMakePresetKey(WCHAR* buffer, int n, int kind) {
  MakeKey(buffer, kListPresetPrefix, n, SuffixOf(kind));
}

void ListMakeQualityKey(WCHAR* buffer, int n) { MakeKey(buffer, kListQualityPrefix, n, nullptr); }

void ListMakeQualityKeyEx(WCHAR* buffer, int n, int kind) {
  MakeKey(buffer, kListQualityPrefix, n, kind == kListKeyName ? kListNameSuffix : nullptr);
}

// A null key or suffix counts as empty text.
void ListKeyWithSuffix(WCHAR* buffer, const WCHAR* key, const WCHAR* suffix) {
  if (!buffer) return;
  int at = 0;
  for (const WCHAR* p = key; p && *p && at < kListKeyChars - 1; ++p) buffer[at++] = *p;
  for (const WCHAR* p = suffix; p && *p && at < kListKeyChars - 1; ++p) buffer[at++] = *p;
  buffer[at] = 0;
}

void ListFormatNumber(WCHAR* buffer, int n) { MakeKey(buffer, TEXT(""), n, nullptr); }

int ListPresetSlotOfKey(const WCHAR* key) {
  if (!key) return -1;
  const WCHAR* p = key;
  for (const WCHAR* q = kListPresetPrefix; *q; ++q, ++p)
    if (*p != *q) return -1;
  // At least one digit must follow the prefix, so "PresetList" alone names no slot.
  if (*p < TEXT('0') || *p > TEXT('9')) return -1;
  int n = 0;
  for (int digits = 0; *p >= TEXT('0') && *p <= TEXT('9'); ++p, ++digits) {
    // Stopping at a third digit keeps n below 100, so a long number cannot overflow.
    // "PresetList07" gives 7, "PresetList16" fails the slot limit and "PresetList003" is refused
    // here.
    if (digits >= 2) return -1;
    n = n * 10 + (*p - TEXT('0'));
  }
  if (*p) return -1;
  return n < kListPresetSlots ? n : -1;
}

int ListGetPresetCount(DriverContext* ctx) {
  return ctx ? ReadCount(ctx, kListPresetCount, kListPresetSlots) : 0;
}

int ListGetQualityCount(DriverContext* ctx) {
  return ctx ? ReadCount(ctx, kListQualityCount, kListQualitySlots) : 0;
}

void ListReadValue(DriverContext* ctx, const WCHAR* key, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (!ctx || !key) return;
  SysIniReadString(SetFileOwnPrinterName(ctx), key, TEXT(""), buffer, size, CtxGetModelIniPath(ctx));
  // Guarantees a terminator whatever the read left in the last place.
  buffer[size - 1] = 0;
}

BOOL ListWriteValue(DriverContext* ctx, const WCHAR* key, const WCHAR* value) {
  if (!ctx || !key) return FALSE;
  return SysIniWriteString(SetFileOwnPrinterName(ctx), key, value, CtxGetModelIniPath(ctx));
}

void ListReadPath(DriverContext* ctx, const WCHAR* key, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return;
  // The raw text stays in this local buffer. With a null context or key it is empty, and
  // ListEntryFilePath then empties the caller's buffer as well.
  WCHAR stored[kListPathChars + 1];
  ListReadValue(ctx, key, stored, kListPathChars + 1);
  ListEntryFilePath(ctx, stored, buffer, size < kListPathChars + 1 ? size : kListPathChars + 1);
}

const WCHAR* ListGetLanguageSection(DriverContext* ctx) { return StrGetUiLangCode(ctx); }
