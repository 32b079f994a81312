// Option values in the choice domain.
#include "common/valuemap/option_choices.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/choice_mapping.h"
#include "common/valuemap/sheet_orientation.h"

namespace {

constexpr DWORD kLandscape = 2;

// Null stands for a missing key, missing info and a missing map alike; the conversions then pass
// values through unchanged.
const ValuePair* KeyMap(const OptionKey* key) {
  return key != nullptr && key->info != nullptr ? key->info->valueMap : nullptr;
}

// The value types that OptSetFromResource treats as text: the ANSI and
// UTF-16 fields and the further text types the resource setter knows.
bool IsResourceTextType(const OptionKey* key) {
  const UINT t = TblValueType(key->typeCode);
  return TblIsAnsiType(t) || TblIsWideType(t) || TblIsKeptStringType(t);
}

}  // namespace

// These are the ids of the switch in VmapUsesLandscapeList. An id added there alone would never
// have its other list tried in OptChoiceToStoredValue.
bool VmapHasLandscapeList(WORD optionId) {
  return optionId == opt::kdmNUPType || optionId == opt::kdmDuplexType || optionId == opt::kdmPunchType ||
         optionId == opt::kdmStapleType;
}

bool VmapUsesLandscapeList(DriverContext* ctx, WORD optionId) {
  switch (optionId) {
    case opt::kdmNUPType:
    case opt::kdmDuplexType:
      return static_cast<DWORD>(OptGetRaw(ctx, opt::dmOrientation, nullptr)) == kLandscape;
    case opt::kdmPunchType:
    case opt::kdmStapleType:
      // Punching and stapling follow the sheet, not the page. With dmOrientation 2,
      // kdmFuncSelectNup 1 and kdmNUPType 1 the N-up key reads the landscape list, but the sheet
      // is portrait, so kdmPunchType reads the first list.
      return CondIsSheetLandscape(ctx);
    default:
      return false;
  }
}

const ValuePair* VmapSelectValueList(DriverContext* ctx, const OptionKey* key) {
  const ValuePair* map = KeyMap(key);
  if (map == nullptr) return nullptr;
  return VmapSelectList(map, VmapUsesLandscapeList(ctx, static_cast<WORD>(key->id)));
}

DWORD OptMapValueToChoice(DriverContext* ctx, const OptionKey* key, DWORD value) {
  const ValuePair* list = VmapSelectValueList(ctx, key);
  if (list == nullptr) return value;
  return VmapToChoice(list, static_cast<WORD>(key->id), value, nullptr,
                      [ctx](uint16_t id) { return OptGetRaw(ctx, id, nullptr); });
}

BOOL OptChoiceToStoredValue(DriverContext* ctx, const OptionKey* key, DWORD choice, DWORD* value) {
  const ValuePair* map = KeyMap(key);
  if (map == nullptr) {
    *value = choice;
    return TRUE;
  }
  const auto id = static_cast<WORD>(key->id);
  const bool landscape = VmapUsesLandscapeList(ctx, id);
  const ValuePair* list = VmapSelectList(map, landscape);
  uint32_t found = 0;
  // The list in force is tried first, so it decides when both lists hold the choice with different
  // stored values. The other list is reached only for the four ids of VmapHasLandscapeList.
  if (VmapFindValue(list, id, choice, nullptr, &found) ||
      (VmapHasLandscapeList(id) &&
       VmapFindValue(VmapSelectList(map, !landscape), id, choice, nullptr, &found))) {
    *value = found;
    return TRUE;
  }
  // Last resort: the number is no choice but already a stored value of the list in force, and is
  // kept. Tried earlier, it would hide a pair that uses the same number as a choice.
  if (!VmapHasValue(list, choice)) return FALSE;
  *value = choice;
  return TRUE;
}

BOOL OptChoiceNamesStoredValue(DriverContext* ctx, const OptionKey* key, DWORD choice) {
  DWORD value = 0;
  // The key is tested first because a null key would pass for one without a map and reach
  // OptLoadRaw. The comparison is in 64 bits, so a raw value above 32 bits matches no choice.
  return key && OptChoiceToStoredValue(ctx, key, choice, &value) &&
                 static_cast<UINT64>(value) == OptLoadRaw(ctx, key)
             ? TRUE
             : FALSE;
}

const DescValueEntry* OptFindEntryOfValue(DriverContext* ctx, const OptionKey* key,
                                          const DescValueEntry* first, DWORD value) {
  if (!key) return nullptr;
  for (const DescValueEntry* e = first; e; e = DescEntryNext(e)) {
    DWORD named = 0;
    if (OptChoiceToStoredValue(ctx, key, DescEntryValueId(e), &named) && named == value) return e;
  }
  return nullptr;
}

DWORD OptMapChoiceToValue(DriverContext* ctx, const OptionKey* key, DWORD choice) {
  // Preset because OptChoiceToStoredValue leaves it alone on failure; the choice then comes back
  // unchanged.
  DWORD value = choice;
  OptChoiceToStoredValue(ctx, key, choice, &value);
  return value;
}

BOOL OptHasChoiceForValue(DriverContext* ctx, const OptionKey* key, DWORD value) {
  return VmapHasChoice(VmapSelectValueList(ctx, key), value) ? TRUE : FALSE;
}

UINT64 OptGetValue(DriverContext* ctx, const OptionKey* key) {
  if (key == nullptr) return 0;
  const UINT64 raw = OptLoadRaw(ctx, key);
  // Without a map all 64 bits are returned, which the field address of a text key needs. Only
  // mapped values are cut to 32 bits.
  if (KeyMap(key) == nullptr) return raw;
  return OptMapValueToChoice(ctx, key, static_cast<DWORD>(raw));
}

UINT64 OptGet(DriverContext* ctx, WORD optionId, OptionKey** key) {
  OptionKey* k = OptFindKey(ctx, optionId);
  // Written even when the key is not found, so a caller can tell a missing option (null) from one
  // whose value is 0.
  if (key != nullptr) *key = k;
  return OptGetValue(ctx, k);
}

UINT64 OptGetValueBySymbol(DriverContext* ctx, WORD symbol, OptionKey** key) {
  OptionKey* k = OptFindKeyBySymbol(ctx, symbol);
  if (key != nullptr) *key = k;
  return OptGetValue(ctx, k);
}

BOOL OptSetByKey(DriverContext* ctx, OptionKey* key, UINT64 choice) {
  if (key == nullptr) return FALSE;
  UINT64 value = choice;
  if (KeyMap(key) != nullptr) {
    DWORD stored = 0;
    if (!OptChoiceToStoredValue(ctx, key, static_cast<DWORD>(choice), &stored)) return FALSE;
    value = stored;
  }
  OptStoreRaw(ctx, key, value);
  return TRUE;
}

BOOL OptSet(DriverContext* ctx, WORD optionId, UINT64 choice) {
  return OptSetByKey(ctx, OptFindKey(ctx, optionId), choice);
}

void OptSetFromResource(DriverContext* ctx, WORD optionId, UINT64 value) {
  OptionKey* key = OptFindKey(ctx, optionId);
  if (key == nullptr) return;
  if (!IsResourceTextType(key)) {
    OptSetByKey(ctx, key, value);
    return;
  }
  WCHAR* scratch = ctx->work->scratch;
  // The count is in characters and relies on scratch being an array member; sizeof a pointer would
  // give a wrong size.
  const DWORD capacity = sizeof(ctx->work->scratch) / sizeof(WCHAR);
  // The scratch buffer is shared through the context. Emptied here, it stores an empty text, not
  // an earlier user's, if the load writes nothing.
  scratch[0] = 0;
  UiResLoadString(ctx, static_cast<UINT>(value), scratch, capacity, TRUE);
  scratch[capacity - 1] = 0;
  OptSetString(ctx, key, scratch);
}
