/*
 * Decides whether one option id with its value may be taken as a result of a device query. The id
 * is looked up in the tray, option and finisher tables first, and the first group that holds it
 * fixes the rule for the value: a bit, a paper or a media. An id found in none of them goes to a
 * switch for the default trays, separator masks and memory, and one unknown there is refused.
 * Nothing is kept between calls.
 */
#include "common/devquery/device_query_values.h"

#include <cstdint>

#include "common/lookup/device_answer_maps.h"
#include "common/lookup/finisher_table.h"
#include "common/lookup/key_value_sets.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kFirstLockKey = opt::kdmTrayLock0;
// The limit works out at 4194303 kilobytes.
constexpr UINT64 kMemoryLimit = 0xFFFFFFFFu >> 10;  // the answer in bytes, stored in kilobytes

// A row of value 0 ends the table, so id 0 is never found, and a null table holds nothing.
bool InKeyColumn(const DeviceCodeRow* map, WORD id) {
  for (const DeviceCodeRow* r = map; r && r->value != 0; ++r)
    if (r->value == id) return true;
  return false;
}
// Value 0 is the end mark here too and never matches, which is why the callers test for "none" on
// their own.
bool InValueColumn(const DeviceCodeRow* map, UINT64 value) {
  for (const DeviceCodeRow* r = map; r && r->value != 0; ++r)
    if (r->value == value) return true;
  return false;
}

bool Bit(UINT64 value) { return value <= 1; }

// The range test comes before the cast: 0x100000001 would otherwise shrink to 1 and pass as a
// choice the printer offers.
bool Offered(DriverContext* ctx, WORD id, UINT64 value) {
  const OptionKey* key = OptFindKey(ctx, id);
  return key && value <= 0xFFFFFFFFu && OptHasChoiceForValue(ctx, key, static_cast<DWORD>(value));
}

const DeviceCodeRow* TrayMap(const DeviceCodeRow* override, const DeviceCodeRow* map) {
  return LkpBidiChooseMap(override, map);
}

// The mask bits a chapter separator can have: one per tray lock key.
UINT64 ChapterMask() {
  // The key two above kFirstLockKey gives bit 2, that is 4. Keys below the first or 32 and more
  // above it add no bit.
  UINT64 mask = 0;
  for (const DeviceCodeRow* r = TrayMap(LkpBidiTrayLockOverride(), TblBidiTrayLockMap()); r && r->value; ++r)
    if (r->value >= kFirstLockKey && r->value - kFirstLockKey < 32)
      mask |= UINT64{1} << (r->value - kFirstLockKey);
  return mask;
}

bool FinisherKey(WORD id) {
  for (const FinisherVariantStep* s = LkpGetFinisherVariantSteps(); s && s->markerKey != 0; ++s) {
    if (s->markerKey == id) return true;
    for (uint16_t on : s->setOn)
      if (on == id) return true;
    for (uint16_t off : s->setOff)
      if (off == id) return true;
  }
  return false;
}

}  // namespace

BOOL BidiIsQueryValue(DriverContext* ctx, WORD id, UINT64 value) {
  if (!ctx) return FALSE;
  // Present, feed orientation and lock of each tray; the option bits.
  if (TblListHasValue(kValueListInputOptionKeys, id) || TblListHasValue(kValueListOutputOptionKeys, id) ||
      TblListHasValue(kValueListTrayKeys, id) ||
      InKeyColumn(TrayMap(TblBidiTrayFieldOverride(), TblBidiTrayFieldMap()), id) ||
      InKeyColumn(TrayMap(LkpBidiTrayOrientOverride(), TblBidiTrayOrientMap()), id) ||
      InKeyColumn(TrayMap(LkpBidiTrayLockOverride(), TblBidiTrayLockMap()), id) ||
      InKeyColumn(TblGetBidiOptionCodeMap(0), id) || FinisherKey(id))
    return Bit(value) ? TRUE : FALSE;
  // A tray's paper: none, or a paper of the device's maps the printer offers.
  if (InKeyColumn(TrayMap(LkpBidiTrayPaperOverride(), TblBidiTrayPaperMap()), id))
    return value == 0 || ((InValueColumn(TblBidiPaperSizeMap(), value) ||
                           InValueColumn(TblBidiPaperSizeMapAlt(), value)) &&
                          Offered(ctx, id, value))
               ? TRUE
               : FALSE;
  // A tray's media: none, plain, or a media of the device's map the printer offers.
  if (InKeyColumn(TrayMap(LkpBidiTrayMediaOverride(), TblBidiTrayMediaMap()), id))
    return value <= 1 ||
                   (InValueColumn(TblBidiMediaTypeMap(), value) && Offered(ctx, opt::kdmMediaType, value))
               ? TRUE
               : FALSE;
  switch (id) {
    case opt::kdmCoverDefTray:
    case opt::kdmMPDefTray:
    case opt::kdmReverseCoverDefTray:
    case opt::kdmChapterDefTray1:
    case opt::kdmChapterDefTray2:
    case opt::kdmChapterDefTray3:
      // A paper source of the device's tray codes.
      return value == 0 || InValueColumn(TrayMap(LkpBidiTrayBinOverride(), TblBidiTrayBinMap()), value)
                 ? TRUE
                 : FALSE;
    case opt::kdmTrayChapterSep1:
    case opt::kdmTrayChapterSep2:
    case opt::kdmTrayChapterSep3:
      // With a mask of 7, value 5 passes and 8 is refused. Value 0, no tray at all, passes with
      // whatever mask.
      return (value & ~ChapterMask()) == 0 ? TRUE : FALSE;
    case opt::kdmPrinterMemory:
      return value <= kMemoryLimit ? TRUE : FALSE;
    case opt::kdmMemoryType:
    case opt::kdm1StepOptionNum:
      return Bit(value) ? TRUE : FALSE;
    // A new query result must be named in a table or a case above, or it is refused here.
    default:
      return FALSE;
  }
}
