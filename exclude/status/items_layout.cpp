// Status items about page layout and finishing: scaling (11), N-up (14),
// duplex (15), margin shift (18), sorting (19), staple, punch and fold (20,
// 21, 51), paper rotation (28), header and footer (47), chapter pages (67),
// the margin group (68-71), page separation (73) and multi-folding (79).
#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/derived/lock_helpers.h"
#include "common/derived/paper_helpers.h"
#include "common/devmode/option_sync.h"
#include "common/modules/chapter_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_eval.h"
#include "common/tables/option_ids.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_session.h"
#include "exclude/status/items_support.h"
#include "exclude/status/status_session.h"

namespace {

// Moves page layout and finishing settings between a caller's binary status record and the
// driver's option store. Each item has a set of three functions: Apply tests the record's values
// and stores them, Check compares the record with what is stored, and Get fills the record from
// the options. StatLayoutOps turns an item id into the matching set, and functions that serve
// several ids tell them apart by c.id. The driver context behind c.ctx is the shared state, and
// several items switch on the same option, kdmFuncSelectMargin. Apply answers 1 when done and -1
// when refused, Check answers 1 or 0, and Get answers the record size or a refusal.
constexpr int kSyncPaperKeys = 1;
constexpr int kAvailable = 3;
constexpr DWORD kCapDuplexTypes = 104, kCapSeparationSheets = 76, kCapHeaderOrder = 79;
constexpr DWORD kFuncPageSeparation = 512;
// Lowest interface level at which KindOfNupType accepts types 129, 130 and 161 to 163.
constexpr DWORD kLevelNewNup = 15;
// Exists only on the record side: FoldingApply turns it into a switch value of 0, and FoldingGet
// produces it when that switch is 0. It is not written to kdmFoldingType.
constexpr DWORD kFoldingOff = 255;
constexpr int kValueCheckSideRefused = 4;

DriverContext* C(StatusCall& c) { return c.ctx; }
DWORD Raw(StatusCall& c, WORD o) { return StatRaw(c.ctx, o); }
void Put(StatusCall& c, WORD o, DWORD v) { StatStore(c.ctx, o, v); }
// Only an exact 1 from StatAllowed counts as permission; every other result is a refusal.
bool Allowed(StatusCall& c, WORD o, DWORD v) { return StatAllowed(c.ctx, o, v) == 1; }
bool RevisionOk(StatusCall& c) { return StatRevisionAllowed(c.id, c.revision, StatLevel(c)) != 0; }
int Size(StatusCall&) { return static_cast<int>(kStatRecordSize); }
// Records a specific error before refusing, so a caller can write "return Refuse(...)". The plain
// "return -1" paths set no error of their own here.
int Refuse(StatusCall& c, LONG error) {
  StatSetError(c, error);
  return -1;
}
int Check(bool ok) { return ok ? 1 : 0; }
// Two conditions must hold: the item id maps to a switch option (0 means it has none), and this
// driver context really has that option.
bool SwitchExists(StatusCall& c) {
  const WORD sw = StatFindSelectOption(c.id);
  return sw && StatHasOption(c.ctx, sw);
}
// The record-switch test of the checks with a switch: 1 when the switch
// option exists and the record's switch is 0 (done), 0 when it is missing,
// -1 when the item's own comparison follows.
int SwitchCheckHead(StatusCall& c) {
  if (!SwitchExists(c)) return 0;
  if (StatSwitch(c) == 0) return 1;
  // A record that asks for "on" while the stored switch is 0 fails here. The item's own comparison
  // therefore runs only when both sides are on, and callers return any result of 0 or more at
  // once.
  return Raw(c, StatFindSelectOption(c.id)) != 0 ? -1 : 0;
}
// Lengths in the record and lengths in the options use different units. Apply converts before
// Allowed, so limits are tested in device units, and Get converts back with ToMm.
DWORD ToDevice(DWORD tenthMm) { return StatMmToDevice(tenthMm); }
DWORD ToMm(DWORD device) { return StatDeviceToMm(device); }

// --- 11 scaling ---------------------------------------------------------------------------

int ScaleApply(StatusCall& c) {
  if (!RevisionOk(c)) return -1;
  // A switch-off record ends here, before its other values are tested, so those values can't cause
  // a refusal.
  if (StatSwitchOffDone(c)) return 1;
  const DWORD type = StatValue(c), h = StatGetU32(c, 8), v = StatGetU32(c, 12), centre = StatGetU32(c, 16);
  if (!Allowed(c, opt::kdmScaleType, type)) return -1;
  // The type decides which ratios matter: type 1 uses only the first, type 3 uses both, and other
  // types use neither. A type 1 record passes whatever stands at offset 12.
  if ((type == 1 || type == 3) && !Allowed(c, opt::kdmScaleH, h)) return -1;
  if (type == 3 && !Allowed(c, opt::kdmScaleV, v)) return -1;
  if (c.revision >= 2 && !Allowed(c, opt::kdmScaleCentering, centre)) return -1;
  // The stores start only after every test has passed, so a refused value leaves the scaling
  // options as they were.
  Put(c, opt::kdmScaleType, type);
  if (type == 1 || type == 3) Put(c, opt::kdmScaleH, h);
  if (type == 3) Put(c, opt::kdmScaleV, v);
  if (c.revision >= 2) Put(c, opt::kdmScaleCentering, centre);
  StatStoreSwitch(c);
  // Runs after the type and switch are stored, so the paper keys are synchronised with type 2
  // already in place.
  if (type == 2) OptSyncPaperKeys(C(c), kSyncPaperKeys);
  return 1;
}
int ScaleCheck(StatusCall& c) {
  const int head = SwitchCheckHead(c);
  if (head >= 0) return head;
  const DWORD type = StatValue(c);
  if (Raw(c, opt::kdmScaleType) != type) return 0;
  // Compares just the fields ScaleApply would have stored for this type; ratios that the type
  // ignores must not make the check fail.
  if ((type == 1 || type == 3) && Raw(c, opt::kdmScaleH) != StatGetU32(c, 8)) return 0;
  if (type == 3 && Raw(c, opt::kdmScaleV) != StatGetU32(c, 12)) return 0;
  return Check(c.revision < 2 || Raw(c, opt::kdmScaleCentering) == StatGetU32(c, 16));
}
int ScaleGet(StatusCall& c) {
  // A call without a record only asks for the size, so it must be answered before the first field
  // is written.
  if (!c.record) return Size(c);
  const DWORD type = Raw(c, opt::kdmScaleType);
  // Reading can also change state: for type 2 the paper keys are synchronised before the ratios
  // below are read, so the record shows the values after that step.
  if (type == 2) OptSyncPaperKeys(C(c), kSyncPaperKeys);
  StatPutU32(c, 4, type);
  StatPutU32(c, 8, Raw(c, opt::kdmScaleH));
  StatPutU32(c, 12, Raw(c, opt::kdmScaleV));
  if (c.revision > 1) StatPutU32(c, 16, Raw(c, opt::kdmScaleCentering));
  StatPutU32(c, 28, Raw(c, opt::kdmFuncSelectScale));
  return Size(c);
}

// --- 14 N-up --------------------------------------------------------------------------------

// The N-up kind a type implies; 0 keeps the kind, -1 refuses at this level.
LONG KindOfNupType(DWORD type, DWORD level) {
  switch (type) {
    case 1:
    case 2:
    case 3:
      return 1;
    case 33:
    case 34:
    case 37:
    case 38:
      return 2;
    case 65:
    case 66:
    case 69:
    case 70:
      return 3;
    case 97:
    case 98:
    case 101:
    case 102:
      return 4;
    case 129:
    case 130:
      // For example, type 129 gives kind 11 at level 15 but -1 at level 14, and NupApply turns
      // that -1 into a refusal.
      return level >= kLevelNewNup ? 11 : -1;
    case 161:
    case 162:
    case 163:
      return level >= kLevelNewNup ? 10 : -1;
    case 32769:
    case 32770:
    case 32771:
    case 32772:
      return 9;
    default:
      return 0;
  }
}

int NupApply(StatusCall& c) {
  const DWORD type = StatValue(c), line = StatGetU32(c, 8);
  if (!RevisionOk(c)) return -1;
  // This stands before the switch-off test, so while N-up is locked a record with type 0 is
  // refused even if its switch is off.
  if (type == 0 && OptIsNupLocked(C(c))) return -1;
  if (StatSwitchOffDone(c)) return 1;
  if (!Allowed(c, opt::kdmNUPType, type)) return -1;
  // Kept because the new kind is stored before the last tests; the failure path below needs it to
  // undo that store.
  const DWORD oldKind = Raw(c, opt::kdmNUPPOSTKind);
  const LONG kind = KindOfNupType(type, StatLevel(c));
  if (kind < 0) return -1;
  if (kind > 0) {
    // The kind goes in ahead of the type, so the switch and line tests that follow run with the
    // new kind in place. Kind 0 skips this block and leaves the stored kind alone.
    if (!Allowed(c, opt::kdmNUPPOSTKind, static_cast<DWORD>(kind))) return -1;
    Put(c, opt::kdmNUPPOSTKind, static_cast<DWORD>(kind));
  }
  // The line field counts only from revision 2 on and only for types up to 32768. Types 32769 to
  // 32772, which map to kind 9, leave the stored line setting untouched.
  const bool withLine = c.revision >= 2 && type < 32769;
  if (!StatTrySwitchOn(c, opt::kdmNUPType, type) || (withLine && !Allowed(c, opt::kdmNUPLine, line))) {
    // Puts the earlier kind back, so a refused type or line doesn't leave a kind that belongs to
    // another type.
    Put(c, opt::kdmNUPPOSTKind, oldKind);
    return -1;
  }
  Put(c, opt::kdmNUPType, type);
  if (withLine) Put(c, opt::kdmNUPLine, line);
  StatStoreSwitch(c);
  return 1;
}
int NupCheck(StatusCall& c) {
  const int head = SwitchCheckHead(c);
  if (head >= 0) return head;
  // 0x8000 is 32768, so this is the same limit as the "type < 32769" in NupApply: the line is
  // compared for the types where it was stored.
  if (c.revision >= 2 && StatValue(c) <= 0x8000) return Check(Raw(c, opt::kdmNUPLine) == StatGetU32(c, 8));
  return 1;
}
int NupGet(StatusCall& c) {
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  if (!c.record) return Size(c);
  StatPutU32(c, 4, Raw(c, opt::kdmNUPType));
  StatPutU32(c, 28, Raw(c, opt::kdmFuncSelectNup));
  if (c.revision >= 2) StatPutU32(c, 8, Raw(c, opt::kdmNUPLine));
  return Size(c);
}

// --- 15 duplex ------------------------------------------------------------------------------

int DuplexApply(StatusCall& c) {
  const DWORD type = StatValue(c);
  // While duplex is locked, the type must appear in the device's capability list. The test
  // precedes the switch-off path, so it applies to records that switch duplex off as well.
  if (OptIsDuplexLocked(C(c))) {
    const bool listed = StatCapListHas(c, kCapDuplexTypes, type);
    if (!listed) return -1;
  }
  if (StatSwitchOffDone(c)) {
    // Switching off changes options too, so the duplex setting in the device settings has to be
    // refreshed on this early exit as well as on the normal path.
    DmSetDuplexFromOptions(C(c)->settings, C(c));
    return 1;
  }
  if (!Allowed(c, opt::kdmDuplexType, type) || !StatTrySwitchOn(c, opt::kdmDuplexType, type)) return -1;
  // Only types 1 to 3 carry the two margins. For other types the margin fields are neither tested
  // nor stored, and the margin switch stays as it is.
  const bool binding = type >= 1 && type <= 3;
  const DWORD odd = ToDevice(StatGetU32(c, 8)), even = ToDevice(StatGetU32(c, 12));
  if (binding && (!Allowed(c, opt::kdmMarginOdd, odd) || !Allowed(c, opt::kdmMarginEven, even))) return -1;
  Put(c, opt::kdmDuplexType, type);
  StatStoreSwitch(c);
  // Must follow the stores of the type and the switch, because it derives the settings from the
  // options.
  DmSetDuplexFromOptions(C(c)->settings, C(c));
  if (binding) {
    // The margins need this switch: DuplexGet reports both as 0 while it is off, whatever the
    // margin options hold.
    Put(c, opt::kdmFuncSelectMargin, 1);
    Put(c, opt::kdmMarginOdd, odd);
    Put(c, opt::kdmMarginEven, even);
  }
  return 1;
}
int DuplexGet(StatusCall& c) {
  // A margin option can keep its value while the margin group is off, so the switch decides
  // whether the stored value or 0 is reported.
  const bool margin = Raw(c, opt::kdmFuncSelectMargin) != 0;
  StatPutU32(c, 4, Raw(c, opt::kdmDuplexType));
  StatPutU32(c, 8, margin ? ToMm(Raw(c, opt::kdmMarginOdd)) : 0);
  StatPutU32(c, 12, margin ? ToMm(Raw(c, opt::kdmMarginEven)) : 0);
  StatPutU32(c, 28, Raw(c, opt::kdmFuncSelectDuplex));
  return Size(c);
}

// --- 18 margin shift ------------------------------------------------------------------------

int ShiftApply(StatusCall& c) {
  const DWORD dir = StatValue(c), x = ToDevice(StatGetU32(c, 8)), y = ToDevice(StatGetU32(c, 12));
  // All three values are tested before any is stored, so a bad offset doesn't leave a new
  // direction with old distances.
  if (!Allowed(c, opt::kdmShiftDir, dir) || !Allowed(c, opt::kdmShiftMarginX, x) ||
      !Allowed(c, opt::kdmShiftMarginY, y))
    return -1;
  Put(c, opt::kdmShiftDir, dir);
  Put(c, opt::kdmShiftMarginX, x);
  Put(c, opt::kdmShiftMarginY, y);
  // Turns the margin group on, without which ShiftGet would report the distances just stored as 0.
  Put(c, opt::kdmFuncSelectMargin, 1);
  return 1;
}
int ShiftGet(StatusCall& c) {
  const bool margin = Raw(c, opt::kdmFuncSelectMargin) != 0;
  StatPutU32(c, 4, Raw(c, opt::kdmShiftDir));
  StatPutU32(c, 8, margin ? ToMm(Raw(c, opt::kdmShiftMarginX)) : 0);
  StatPutU32(c, 12, margin ? ToMm(Raw(c, opt::kdmShiftMarginY)) : 0);
  return Size(c);
}

// --- 19 sorting -----------------------------------------------------------------------------

int SortApply(StatusCall& c) {
  if (!RevisionOk(c)) return -1;
  if (StatSwitchOffDone(c)) return 1;
  const DWORD type = StatValue(c), sheet = StatGetU32(c, 8), cycle = StatGetU32(c, 12);
  if (!Allowed(c, opt::kdmSortType, type)) return -1;
  // The separation sheet fields need both revision 2 and the device capability. If either is
  // missing, their contents are ignored and don't lead to a refusal.
  const bool separation = c.revision >= 2 && StatCapPresent(c, kCapSeparationSheets);
  if (separation) {
    if (!Allowed(c, opt::kdmExtOutput2SeparationSheet, sheet)) return -1;
    // The cycle has a meaning only with a sheet value of 1, so it is tested and stored just for
    // that value.
    if (sheet == 1 && !Allowed(c, opt::kdmSeparationSheetCycle, cycle)) return -1;
  }
  Put(c, opt::kdmSortType, type);
  if (separation) {
    Put(c, opt::kdmExtOutput2SeparationSheet, sheet);
    if (sheet == 1) Put(c, opt::kdmSeparationSheetCycle, cycle);
  }
  StatStoreSwitch(c);
  return 1;
}
int SortCheck(StatusCall& c) {
  const int head = SwitchCheckHead(c);
  if (head >= 0) return head;
  // Uses the same condition as SortApply, so a field that was not stored is not compared.
  if (c.revision >= 2 && StatCapPresent(c, kCapSeparationSheets))
    return Check(Raw(c, opt::kdmExtOutput2SeparationSheet) == StatGetU32(c, 8));
  return 1;
}
int SortGet(StatusCall& c) {
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  if (!c.record) return Size(c);
  StatPutU32(c, 4, Raw(c, opt::kdmSortType));
  const bool separation = c.revision >= 2 && StatCapPresent(c, kCapSeparationSheets);
  // From revision 2 on both fields are always written, with 0 when the device lacks the
  // capability, so the caller doesn't read back its own old bytes. In revision 1 they stay
  // untouched.
  if (c.revision >= 2) {
    StatPutU32(c, 8, separation ? Raw(c, opt::kdmExtOutput2SeparationSheet) : 0);
    StatPutU32(c, 12, separation ? Raw(c, opt::kdmSeparationSheetCycle) : 0);
  }
  StatPutU32(c, 28, Raw(c, opt::kdmFuncSelectSort));
  return Size(c);
}

// --- 20, 21, 51 staple, punch, fold -----------------------------------------------------------

WORD FinishingOption(DWORD id) {
  // Any id other than 20 and 21 ends up at the fold option. That is enough because StatLayoutOps
  // sends only 20, 21 and 51 here; a further id would need its own branch.
  return id == 20 ? opt::kdmStapleType : id == 21 ? opt::kdmPunchType : opt::kdmFoldType;
}
int FinishApply(StatusCall& c) {
  if (StatSwitchOffDone(c)) return 1;
  const WORD option = FinishingOption(c.id);
  const DWORD type = StatValue(c);
  // The switch is tried with the wanted type before anything is stored, so a conflict found there
  // leaves the old type in place.
  if (!Allowed(c, option, type) || !StatTrySwitchOn(c, option, type)) return -1;
  Put(c, option, type);
  StatStoreSwitch(c);
  return 1;
}
int FinishGet(StatusCall& c) {
  StatPutU32(c, 4, Raw(c, FinishingOption(c.id)));
  StatPutU32(c, 28, Raw(c, StatFindSelectOption(c.id)));
  return Size(c);
}
// Gives the shared switch check the signature StatItemOps needs, for the items that have no
// comparison of their own: duplex, margin shift and finishing.
int CommonCheck(StatusCall& c) { return StatCommonSwitchCheck(c); }

// --- 28 paper rotation ------------------------------------------------------------------------

bool LayoutAvailable(StatusCall& c, WORD option) {
  // Apply, Check and Get all ask this before touching a layout field, so a layout that is not
  // available is skipped in each of them alike.
  return StatItemAvailable(C(c), option, 0, kAvailable) != 0;
}

// The revision decides how much of the record counts. Revision 1 has only the rotation, revision 2
// adds the mode, and revision 3 adds two layouts that are used with mode 1. The rotation value
// itself is stored in revision 1 or with mode 2.
int RotationApply(StatusCall& c) {
  if (!RevisionOk(c)) return -1;
  const DWORD rotation = StatValue(c), mode = StatGetU32(c, 8);
  if (c.revision <= 1) {
    if (!Allowed(c, opt::kdmExtOutputPaperRotation, rotation)) return -1;
    Put(c, opt::kdmExtOutputPaperRotation, rotation);
    return 1;
  }
  if (!Allowed(c, opt::kdmRotationMode, mode)) return -1;
  if (mode == 2) {
    if (!Allowed(c, opt::kdmExtOutputPaperRotation, rotation)) return -1;
    Put(c, opt::kdmExtOutputPaperRotation, rotation);
    Put(c, opt::kdmRotationMode, mode);
    return 1;
  }
  // Revision 2 has no layout fields, so it must return before offsets 12 and 16 are read. Any
  // allowed mode is stored.
  if (c.revision == 2) {
    Put(c, opt::kdmRotationMode, mode);
    return 1;
  }
  if (mode != 1) return 1;  // other modes store nothing
  // Stored before the two layouts are looked at, so their availability is judged with mode 1 in
  // place.
  Put(c, opt::kdmRotationMode, mode);
  const DWORD nup = StatGetU32(c, 12), book = StatGetU32(c, 16);
  if (LayoutAvailable(c, opt::kdmNupLayout)) {
    if (!Allowed(c, opt::kdmNupLayout, nup)) return -1;
    Put(c, opt::kdmNupLayout, nup);
  }
  if (LayoutAvailable(c, opt::kdmBookLayout)) {
    if (!Allowed(c, opt::kdmBookLayout, book)) return -1;
    Put(c, opt::kdmBookLayout, book);
  }
  return 1;
}
int RotationCheck(StatusCall& c) {
  const DWORD rotation = StatValue(c), mode = StatGetU32(c, 8);
  if (c.revision <= 1) return Check(Raw(c, opt::kdmExtOutputPaperRotation) == rotation);
  // From revision 2 on the rotation matters only with mode 2; with other modes a different stored
  // rotation is not a mismatch.
  if (mode == 2 && Raw(c, opt::kdmExtOutputPaperRotation) != rotation) return 0;
  if (c.revision == 2 || mode == 2) return Check(Raw(c, opt::kdmRotationMode) == mode);
  if (Raw(c, opt::kdmRotationMode) != mode) return 0;
  // Reached only from revision 3 on and with a mode other than 2. An unavailable layout counts as
  // matching.
  if (LayoutAvailable(c, opt::kdmNupLayout) && Raw(c, opt::kdmNupLayout) != StatGetU32(c, 12)) return 0;
  return Check(!LayoutAvailable(c, opt::kdmBookLayout) || Raw(c, opt::kdmBookLayout) == StatGetU32(c, 16));
}
int RotationGet(StatusCall& c) {
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  if (!c.record) return Size(c);
  // Unlike the other Get functions here, this one also writes the revision into the first field of
  // the record.
  StatPutU32(c, 0, c.revision);
  StatPutU32(c, 4, Raw(c, opt::kdmExtOutputPaperRotation));
  if (c.revision >= 2) StatPutU32(c, 8, Raw(c, opt::kdmRotationMode));
  if (c.revision >= 3) {
    // If a layout is not available, its field keeps whatever the caller had there.
    if (LayoutAvailable(c, opt::kdmNupLayout)) StatPutU32(c, 12, Raw(c, opt::kdmNupLayout));
    if (LayoutAvailable(c, opt::kdmBookLayout)) StatPutU32(c, 16, Raw(c, opt::kdmBookLayout));
  }
  return Size(c);
}

// --- 47 header and footer ---------------------------------------------------------------------

constexpr UINT kHfFontName = 8, kHfFontSize = 40, kHfText = 68, kHfOrder = 104;
// Slot sizes must agree with the offsets above: the font name starts at 8 and takes 32 bytes,
// which ends at 40, where the font size begins. The text takes 68 to 100, and the next field
// starts at 104.
constexpr UINT kHfFontSlot = 32, kHfTextSlot = 33;
// Ties the options of one header or footer part to its two record offsets, so Apply, Check and Get
// can run the same loop over all parts.
struct HfPart {
  WORD select, position, form;
  UINT positionOffset, formOffset;
};
// The row index is also the bit number in the record's flags: bit 0 date, bit 1 page, bit 2 text.
// Flags of 5 mean date and text. Reordering the rows would change the meaning of the record and
// break kHfTextPart.
constexpr HfPart kHfParts[3] = {
    {opt::kdmHFFuncSelectDate, opt::kdmHFDatePosi, opt::kdmHFDateForm, 44, 48},
    {opt::kdmHFFuncSelectPage, opt::kdmHFPagePosi, opt::kdmHFPageForm, 52, 56},
    {opt::kdmHFFuncSelectString, opt::kdmHFStrPosi, opt::kdmHFStrForm, 60, 64},
};
constexpr int kHfTextPart = 2;
constexpr DWORD kHfTextForm = 2;

// A missing node counts as not hidden here, whereas MarginGroupOpen treats a missing node as
// closed when the option exists.
bool MarginHidden(StatusCall& c) {
  const DescOptionNode* node = StatFindNode(C(c), opt::kdmFuncSelectMargin);
  return node && RuleGetValueDisplayState(node, 0, C(c)) == 1;
}
// The header and chapter records have a size that depends on the revision, so they use this
// instead of the fixed Size.
int Written(const StatusCall& c) {
  const DWORD size = StatRecordSizeOf(c.id, c.revision);
  return static_cast<int>(size);
}

int HeaderApply(StatusCall& c) {
  if (!RevisionOk(c) || MarginHidden(c)) return -1;
  const DWORD flags = StatValue(c) & 7;
  // The masked flags go back into the caller's record. A value of 13 becomes 5, because only the
  // three low bits have a part behind them.
  StatPutU32(c, 4, flags);
  char text[kHfTextSlot], font[kHfFontSlot];
  StatGetText(c, kHfText, kHfTextSlot, text);
  StatGetText(c, kHfFontName, kHfFontSlot, font);
  // This loop only tests and the later one only stores, so a bad value in the last part can't
  // leave the first parts half applied. Parts whose bit is clear are not tested.
  for (int i = 0; i < 3; ++i) {
    if (!(flags & (1u << i))) continue;
    const HfPart& p = kHfParts[i];
    const DWORD form = StatGetU32(c, p.formOffset);
    if (!Allowed(c, p.position, StatGetU32(c, p.positionOffset)) || !Allowed(c, p.form, form)) return -1;
    // The text form takes its content from the record, so it can't be accepted with an empty text.
    if (i == kHfTextPart && form == kHfTextForm && !text[0]) return -1;
  }
  const bool order = c.revision >= 2 && StatCapPresent(c, kCapHeaderOrder);
  // Font, size and order are shared by the parts, so they are required only when at least one part
  // is on.
  if (flags) {
    if (!font[0]) return -1;
    if (!StatFontInstalled(font)) return Refuse(c, kStatErrFont);
    if (!Allowed(c, opt::kdmHFFontPoint, StatGetU32(c, kHfFontSize))) return -1;
    if (order && !Allowed(c, opt::kdmHFFuncSelectOrder, StatGetU32(c, kHfOrder))) return -1;
  }
  for (int i = 0; i < 3; ++i) {
    const HfPart& p = kHfParts[i];
    const bool on = (flags & (1u << i)) != 0;
    // The switch is written for parts that are off as well, so the record sets the state of all
    // three. Their position and form options keep the old values.
    Put(c, p.select, on ? 1 : 0);
    if (!on) continue;
    Put(c, p.position, StatGetU32(c, p.positionOffset));
    Put(c, p.form, StatGetU32(c, p.formOffset));
    if (i == kHfTextPart && StatGetU32(c, p.formOffset) == kHfTextForm)
      StatSetOptionText(C(c), opt::kdmHFString, text);
  }
  // With no part on, the margin switch is left alone, since other items also rely on it.
  if (flags) {
    Put(c, opt::kdmFuncSelectMargin, 1);
    StatSetOptionText(C(c), opt::kdmHFFontName, font);
    Put(c, opt::kdmHFFontPoint, StatGetU32(c, kHfFontSize));
    if (order) Put(c, opt::kdmHFFuncSelectOrder, StatGetU32(c, kHfOrder));
  }
  return 1;
}
int HeaderCheck(StatusCall& c) {
  const DWORD flags = StatValue(c) & 7;
  // The stored text gets 66 bytes against the record's 33, leaving room for an option text longer
  // than the record can carry.
  char text[kHfTextSlot], stored[kHfTextSlot * 2];
  for (int i = 0; i < 3; ++i) {
    const HfPart& p = kHfParts[i];
    const bool on = (flags & (1u << i)) != 0;
    // Compared in both directions: a part that is on in the options but off in the record is a
    // mismatch too.
    if ((Raw(c, p.select) != 0) != on) return 0;
    if (!on) continue;
    if (Raw(c, p.position) != StatGetU32(c, p.positionOffset) ||
        Raw(c, p.form) != StatGetU32(c, p.formOffset))
      return 0;
    if (i == kHfTextPart && StatGetU32(c, p.formOffset) == kHfTextForm) {
      StatGetText(c, kHfText, kHfTextSlot, text);
      StatGetOptionText(C(c), opt::kdmHFString, stored, sizeof stored);
      if (std::strcmp(text, stored) != 0) return 0;
    }
  }
  // HeaderApply stores no font data when all parts are off, so there is nothing more to compare.
  if (!flags) return 1;
  char font[kHfFontSlot], storedFont[kHfFontSlot * 2];
  StatGetText(c, kHfFontName, kHfFontSlot, font);
  StatGetOptionText(C(c), opt::kdmHFFontName, storedFont, sizeof storedFont);
  if (std::strcmp(font, storedFont) != 0 || Raw(c, opt::kdmHFFontPoint) != StatGetU32(c, kHfFontSize))
    return 0;
  if (c.revision >= 2 && StatCapPresent(c, kCapHeaderOrder))
    return Check(Raw(c, opt::kdmHFFuncSelectOrder) == StatGetU32(c, kHfOrder));
  return 1;
}
int HeaderGet(StatusCall& c) {
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  if (!c.record) return Written(c);
  DWORD flags = 0;
  for (int i = 0; i < 3; ++i) {
    const HfPart& p = kHfParts[i];
    if (Raw(c, p.select)) flags |= 1u << i;
    // Position and form are reported for parts that are off as well; the flags tell the caller
    // which ones are in effect.
    StatPutU32(c, p.positionOffset, Raw(c, p.position));
    StatPutU32(c, p.formOffset, Raw(c, p.form));
  }
  StatPutU32(c, 4, flags);
  // One buffer serves the text and then the font name. It is sized for the larger text slot, and
  // the text must be put into the record before the second read overwrites it.
  char text[kHfTextSlot * 2];
  StatGetOptionText(C(c), opt::kdmHFString, text, sizeof text);
  StatPutText(c, kHfText, kHfTextSlot, text);
  StatGetOptionText(C(c), opt::kdmHFFontName, text, sizeof text);
  StatPutText(c, kHfFontName, kHfFontSlot, text);
  StatPutU32(c, kHfFontSize, Raw(c, opt::kdmHFFontPoint));
  if (c.revision >= 2)
    StatPutU32(c, kHfOrder, StatCapPresent(c, kCapHeaderOrder) ? Raw(c, opt::kdmHFFuncSelectOrder) : 0);
  return Written(c);
}

// --- 68-71 the margin group -----------------------------------------------------------------

bool MarginGroupOpen(StatusCall& c) {
  // A driver without the margin option has nothing that could hide the group, so it counts as
  // open. If the option exists, its node must be found and must not be in display state 1.
  if (!StatHasOption(C(c), opt::kdmFuncSelectMargin)) return true;
  const DescOptionNode* node = StatFindNode(C(c), opt::kdmFuncSelectMargin);
  return node && RuleGetValueDisplayState(node, 0, C(c)) != 1;
}
int MarginApply(StatusCall& c) {
  if (!MarginGroupOpen(c)) return -1;
  const DWORD v = StatValue(c), second = StatGetU32(c, 8);
  switch (c.id) {
    case 68:
      // Switching off clears only the edge and corner switch. The margin switch stays on, because
      // the other margin items share it.
      if (StatSwitch(c) == 0) {
        Put(c, opt::kdmFunc2SelectEdgeCorner, 0);
        return 1;
      }
      if (!Allowed(c, opt::kdmCornerPosi, v)) return -1;
      Put(c, opt::kdmFuncSelectMargin, 1);
      Put(c, opt::kdmFunc2SelectEdgeCorner, StatSwitch(c));
      Put(c, opt::kdmCornerPosi, v);
      return 1;
    case 69:
      if (!Allowed(c, opt::kdmFuncSelectMarginOverlap, v)) return -1;
      Put(c, opt::kdmFuncSelectMargin, 1);
      Put(c, opt::kdmFuncSelectMarginOverlap, v);
      return 1;
    case 70:
      if (!Allowed(c, opt::kdmFuncSelectCrops, v)) return -1;
      // The second value belongs to crops value 1 alone; for other values it is neither tested nor
      // stored.
      if (v == 1 && !Allowed(c, opt::kdmFuncSelectCropsFirst, second)) return -1;
      Put(c, opt::kdmFuncSelectCrops, v);
      if (v == 1) Put(c, opt::kdmFuncSelectCropsFirst, second);
      Put(c, opt::kdmFuncSelectMargin, 1);
      return 1;
    // Serves id 71, the one remaining id that StatLayoutOps sends here. Its two values are
    // lengths, so they are converted before they are tested.
    default: {
      const DWORD in = ToDevice(v), out = ToDevice(second);
      if (!Allowed(c, opt::kdmCreepMarginInside, in) || !Allowed(c, opt::kdmCreepMarginOutside, out))
        return -1;
      Put(c, opt::kdmCreepMarginInside, in);
      Put(c, opt::kdmCreepMarginOutside, out);
      Put(c, opt::kdmFuncSelectMargin, 1);
      return 1;
    }
  }
}
int MarginCheck(StatusCall& c) {
  const DWORD v = StatValue(c), second = StatGetU32(c, 8);
  switch (c.id) {
    case 68:
      // A record with its switch at 0 matches whatever is stored. Otherwise any nonzero stored
      // switch will do, but the position must be equal.
      return Check(StatSwitch(c) == 0 ||
                   (Raw(c, opt::kdmFunc2SelectEdgeCorner) != 0 && Raw(c, opt::kdmCornerPosi) == v));
    case 69:
      return Check(Raw(c, opt::kdmFuncSelectMarginOverlap) == v);
    case 70:
      return Check(Raw(c, opt::kdmFuncSelectCrops) == v &&
                   (v != 1 || Raw(c, opt::kdmFuncSelectCropsFirst) == second));
    default:
      // Compared in the record's unit: the stored device lengths are converted back, not the
      // record's values forward.
      return Check(ToMm(Raw(c, opt::kdmCreepMarginInside)) == v &&
                   ToMm(Raw(c, opt::kdmCreepMarginOutside)) == second);
  }
}
int MarginGet(StatusCall& c) {
  switch (c.id) {
    case 68:
      StatPutU32(c, 4, Raw(c, opt::kdmCornerPosi));
      StatPutU32(c, 28, Raw(c, opt::kdmFunc2SelectEdgeCorner));
      break;
    case 69:
      StatPutU32(c, 4, Raw(c, opt::kdmFuncSelectMarginOverlap));
      break;
    case 70:
      StatPutU32(c, 4, Raw(c, opt::kdmFuncSelectCrops));
      StatPutU32(c, 8, Raw(c, opt::kdmFuncSelectCropsFirst));
      break;
    default: {
      // As with the other margin lengths, stored values are shown as 0 while the margin group is
      // off.
      const bool on = Raw(c, opt::kdmFuncSelectMargin) != 0;
      StatPutU32(c, 4, on ? ToMm(Raw(c, opt::kdmCreepMarginInside)) : 0);
      StatPutU32(c, 8, on ? ToMm(Raw(c, opt::kdmCreepMarginOutside)) : 0);
    }
  }
  return Size(c);
}

// --- 73 page separation -----------------------------------------------------------------------

bool SeparationOffered(StatusCall& c) { return QryApiFuncMask(C(c), kFuncPageSeparation) != 0; }
int SeparationApply(StatusCall& c) {
  // The function mask stands in for the usual Allowed test, and the value must be 0 or 1 since it
  // is stored directly as a switch.
  if (!SeparationOffered(c) || StatValue(c) > 1) return -1;
  Put(c, opt::kdmFunc2SelectPageSeparation, StatValue(c));
  return 1;
}
int SeparationCheck(StatusCall& c) {
  return Check(Raw(c, opt::kdmFunc2SelectPageSeparation) == StatValue(c));
}
int SeparationGet(StatusCall& c) {
  if (!SeparationOffered(c)) return -1;
  StatPutU32(c, 4, Raw(c, opt::kdmFunc2SelectPageSeparation));
  return Size(c);
}

// --- 79 multi-folding ---------------------------------------------------------------------------

WORD FoldingSubOption(DWORD type) {
  // Only types 5, 6 and 7 have a sub-option. The 0 for other types makes FoldingApply ignore the
  // record's sub value and FoldingGet report 0 for it.
  return type == 5   ? opt::kdmFoldingLongFanType
         : type == 6 ? opt::kdmFoldingCustomType
         : type == 7 ? opt::kdmFoldingProgramType
                     : 0;
}
int FoldingApply(StatusCall& c) {
  const DWORD type = StatValue(c), sub = StatGetU32(c, 8), bits = StatGetU32(c, 12);
  // Only the switch is cleared; type, sub-option, punch and corner keep their stored values.
  if (type == kFoldingOff) {
    Put(c, opt::kdmFunc2SelectFolding, 0);
    return 1;
  }
  // The record packs two switches into one field: bit 0 is punch and bit 1 is corner. A value of 2
  // gives punch 0 and corner 1, and FoldingGet packs them the same way.
  const DWORD punch = bits & 1, corner = (bits >> 1) & 1;
  const WORD subOption = FoldingSubOption(type);
  if (!Allowed(c, opt::kdmFunc2SelectFolding, 1) || !Allowed(c, opt::kdmFunc2SelectFoldingPunch, punch) ||
      !Allowed(c, opt::kdmFunc2SelectFoldingCorner, corner) || !Allowed(c, opt::kdmFoldingType, type))
    return -1;
  if (subOption && !Allowed(c, subOption, sub)) return -1;
  Put(c, opt::kdmFunc2SelectFolding, 1);
  Put(c, opt::kdmFunc2SelectFoldingPunch, punch);
  Put(c, opt::kdmFunc2SelectFoldingCorner, corner);
  Put(c, opt::kdmFoldingType, type);
  if (subOption) Put(c, subOption, sub);
  return 1;
}
int FoldingCheck(StatusCall& c) {
  // Looks only at the main switch: a record that says off passes in any state, and any other type
  // needs the switch on.
  return Check(StatValue(c) == kFoldingOff || Raw(c, opt::kdmFunc2SelectFolding) != 0);
}
int FoldingGet(StatusCall& c) {
  const bool on = Raw(c, opt::kdmFunc2SelectFolding) != 0;
  const DWORD type = Raw(c, opt::kdmFoldingType);
  const WORD subOption = FoldingSubOption(type);
  // The stored type survives switching off, so the switch has to decide whether it or the off
  // marker is reported.
  StatPutU32(c, 4, on ? type : kFoldingOff);
  StatPutU32(c, 8, subOption ? Raw(c, subOption) : 0);
  StatPutU32(c, 12,
             (Raw(c, opt::kdmFunc2SelectFoldingPunch) ? 1u : 0u) |
                 (Raw(c, opt::kdmFunc2SelectFoldingCorner) ? 2u : 0u));
  return Size(c);
}

// --- 67 chapter pages -------------------------------------------------------------------------

constexpr UINT kChSwitch = 4, kChRequest = 8, kChCount = 12, kChEntry = 16, kChPage = 20, kChKind = 24,
               kChTray = 28, kChSide = 32, kChLast = 36;
enum ChapterRequest : DWORD { kChNone = 0, kChAdd = 1, kChDelete = 2, kChDeleteAll = 3 };
// Lowest level at which ChapterApply accepts an added entry of kind 3, the kind that can carry a
// last page.
constexpr DWORD kLevelRangeKind = 15;

// Clears the file mark before raising the load event. Apply and Get call this before they count or
// index entries, because both depend on the list being current.
void ReloadChapters(StatusCall& c) {
  C(c)->work->chapter.settingsFileMark = 0;
  CtxRaiseLoadStored(C(c));
}
LONG ChapterCount(StatusCall& c) { return UcfChapterCount(C(c)); }
// Page numbers start at 1, so 0 is refused. The same limits hold for the first page and for the
// last page of a range.
bool PageOk(DWORD page) { return page >= 1 && page <= static_cast<DWORD>(kUcfChapterPageMax); }

int ChapterApply(StatusCall& c) {
  const DWORD sw = StatValue(c), request = StatGetU32(c, kChRequest);
  if (!RevisionOk(c) || sw > 1) return -1;
  ReloadChapters(c);
  const LONG n = ChapterCount(c);
  if (request == kChNone) {
    // Chapters can't be switched on with an empty list: a switch of 1 with no entries is stored as
    // 0, while with two entries it stays 1. ChapterCheck expects the same result.
    Put(c, opt::kdmFuncSelectChapter, sw == 1 && n == 0 ? 0 : sw);
    return 1;
  }
  // Chapters count as on while the request is tested; the record's own switch value is stored
  // after the tests.
  Put(c, opt::kdmFuncSelectChapter, 1);
  const DWORD entry = StatGetU32(c, kChEntry), page = StatGetU32(c, kChPage), kind = StatGetU32(c, kChKind),
              tray = StatGetU32(c, kChTray), side = StatGetU32(c, kChSide), last = StatGetU32(c, kChLast);
  if (request == kChDelete) {
    // Entries are numbered from 1 in the record. With an empty list every number is refused,
    // because 1 is already above the count.
    if (entry < 1 || entry > static_cast<DWORD>(n)) return -1;
  } else if (request == kChAdd) {
    if (!PageOk(page)) return -1;
    if (kind != 0 && kind != 1 && !(kind == 3 && StatLevel(c) >= kLevelRangeKind)) return -1;
    // Each kind uses different fields: kind 0 takes tray and side, kind 3 takes tray and last
    // page, and kind 1 takes neither.
    if (kind == 0) {
      if (!Allowed(c, opt::wdmChapterTray, tray) || side > 2) return -1;
      // Stored before the side is validated, so StatValidate sees the side together with the new
      // tray.
      Put(c, opt::wdmChapterTray, tray);
      // Side 2 also needs duplex to be on. This is a conflict between settings and not a bad
      // value, so it gets the combination error.
      if ((side == 2 && !Raw(c, opt::kdmFuncSelectDuplex)) ||
          StatValidate(C(c), opt::wdmChapterPrint, side) == kValueCheckSideRefused)
        return Refuse(c, kStatErrCombination);
    } else if (kind == 3) {
      if (!Allowed(c, opt::wdmChapterTray, tray)) return -1;
      // A range may cover a single page: with page 5, a last page of 5 passes and 4 is refused.
      // Revision 1 has no last page to test.
      if (c.revision >= 2 && (!PageOk(last) || last < page)) return -1;
    }
  } else if (request != kChDeleteAll) {
    return -1;
  }
  Put(c, opt::kdmFuncSelectChapter, sw);
  if (request == kChAdd) {
    // The add call below is given only page numbers, so the kind, tray and side must already be in
    // the options when it runs.
    Put(c, opt::wdmChapterKind, kind);
    char text[16];
    wsprintfA(text, "%u", static_cast<unsigned>(page));
    StatSetOptionText(C(c), opt::wdmChapterPage, text);
    if (kind == 0 || kind == 3) Put(c, opt::wdmChapterTray, tray);
    if (kind == 0) Put(c, opt::wdmChapterPrint, side);
    // 0 stands for "no last page": it is passed for kinds other than 3 and for revision 1 records.
    const LONG lastPage = kind == 3 && c.revision >= 2 ? static_cast<LONG>(last) : 0;
    if (UcfChapterAddRange(C(c), static_cast<LONG>(page), lastPage) != 0)
      return Refuse(c, kStatErrCombination);
  } else if (request == kChDelete) {
    // The record counts from 1 and the list from 0, so entry 3 becomes index 2. The range test
    // above has already excluded entry 0, which would give -1.
    C(c)->work->chapter.selectedIndex = static_cast<LONG>(entry - 1);
    if (UcfChapterDelete(C(c), static_cast<LONG>(entry - 1)) != 0) return Refuse(c, kStatErrGeneral);
    // The count was taken before the deletion, so 1 means that the last entry has just gone and
    // the switch must go off with it.
    if (n == 1) Put(c, opt::kdmFuncSelectChapter, 0);
  } else if (request == kChDeleteAll) {
    if (UcfChapterClear(C(c)) != 0) return Refuse(c, kStatErrGeneral);
    Put(c, opt::kdmFuncSelectChapter, 0);
  }
  return 1;
}

// Checks the outcome of the last request without reloading the list. For an addition it compares
// the options that ChapterApply filled, not the list entry itself.
int ChapterCheck(StatusCall& c) {
  const DWORD sw = StatValue(c), request = StatGetU32(c, kChRequest);
  const LONG n = ChapterCount(c);
  const DWORD on = Raw(c, opt::kdmFuncSelectChapter);
  switch (request) {
    case kChAdd: {
      if (n < 1 || on != sw || Raw(c, opt::wdmChapterKind) != StatGetU32(c, kChKind)) return 0;
      char text[16];
      StatGetOptionText(C(c), opt::wdmChapterPage, text, sizeof text);
      DWORD page = 0;
      // Reads leading digits only. The limit stops the loop once the value passes 100000, so the
      // largest result is 1000009 and the multiplication can't overflow.
      for (const char* p = text; *p >= '0' && *p <= '9' && page <= 100000; ++p) page = page * 10 + (*p - '0');
      if (page != StatGetU32(c, kChPage)) return 0;
      const DWORD kind = StatGetU32(c, kChKind);
      if ((kind == 0 || kind == 3) && Raw(c, opt::wdmChapterTray) != StatGetU32(c, kChTray)) return 0;
      return Check(kind != 0 || Raw(c, opt::wdmChapterPrint) == StatGetU32(c, kChSide));
    }
    case kChDelete:
      // Entries may remain after a deletion, so only an empty list demands that the switch is off.
      return Check(n > 0 || on == 0);
    case kChDeleteAll:
      return Check(n == 0 && on == 0);
    case kChNone:
      return Check(on == (n == 0 ? 0 : sw));
    default:
      return 1;
  }
}

int ChapterGet(StatusCall& c) {
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  if (!c.record) return Written(c);
  ReloadChapters(c);
  const LONG n = ChapterCount(c);
  const DWORD entry = StatGetU32(c, kChEntry);
  // The entry field is input here: 0 asks for the switch and count alone, and 1 to n select an
  // entry. A number beyond the list is refused before anything is saved.
  if (entry > static_cast<DWORD>(n)) return Refuse(c, kStatErrRules);
  DmRaiseEvent11(C(c));
  StoreSaveWorkKeys(C(c));
  StatPutU32(c, kChSwitch, Raw(c, opt::kdmFuncSelectChapter));
  StatPutU32(c, kChCount, static_cast<DWORD>(n));
  if (entry >= 1) {
    // The entry as the model INI holds it (the store above wrote it there).
    const UcfChapterEntry* e = UcfChapterEntryAt(C(c), static_cast<LONG>(entry - 1));
    if (e) {
      StatPutU32(c, kChPage, static_cast<DWORD>(e->page));
      StatPutU32(c, kChKind, e->kind);
      // Going through an unsigned 16-bit type keeps a negative tray from filling the upper half of
      // the field: -1 is reported as 65535.
      StatPutU32(c, kChTray, static_cast<DWORD>(static_cast<USHORT>(e->tray)));
      StatPutU32(c, kChSide, e->print);
      if (c.revision >= 2) StatPutU32(c, kChLast, static_cast<DWORD>(UcfChapterLastPage(*e)));
    }
  }
  return Written(c);
}

// The order in each set is Apply, Check, Get, and the initialisers are positional.
constexpr StatItemOps kScale{ScaleApply, ScaleCheck, ScaleGet};
constexpr StatItemOps kNup{NupApply, NupCheck, NupGet};
constexpr StatItemOps kDuplex{DuplexApply, CommonCheck, DuplexGet};
constexpr StatItemOps kShift{ShiftApply, CommonCheck, ShiftGet};
constexpr StatItemOps kSort{SortApply, SortCheck, SortGet};
constexpr StatItemOps kFinish{FinishApply, CommonCheck, FinishGet};
constexpr StatItemOps kRotation{RotationApply, RotationCheck, RotationGet};
constexpr StatItemOps kHeader{HeaderApply, HeaderCheck, HeaderGet};
constexpr StatItemOps kChapter{ChapterApply, ChapterCheck, ChapterGet};
constexpr StatItemOps kMargin{MarginApply, MarginCheck, MarginGet};
constexpr StatItemOps kSeparation{SeparationApply, SeparationCheck, SeparationGet};
constexpr StatItemOps kFolding{FoldingApply, FoldingCheck, FoldingGet};

}  // namespace

// Returns a pointer to a constant set that lives as long as the module, so the caller must not
// free it. Ids without a case give a null pointer, which the caller has to test before using the
// set.
const StatItemOps* StatLayoutOps(DWORD id) {
  switch (id) {
    case 11:
      return &kScale;
    case 14:
      return &kNup;
    case 15:
      return &kDuplex;
    case 18:
      return &kShift;
    case 19:
      return &kSort;
    case 20:
    case 21:
    case 51:
      return &kFinish;
    case 28:
      return &kRotation;
    case 47:
      return &kHeader;
    case 67:
      return &kChapter;
    case 68:
    case 69:
    case 70:
    case 71:
      return &kMargin;
    case 73:
      return &kSeparation;
    case 79:
      return &kFolding;
    default:
      return nullptr;
  }
}
