// Status items about the paper and where it comes from: paper size with
// custom sizes (7), output paper size (8), front cover (12), mark sheets
// (13), bypass-tray orientation (58), index printing (62), tray information
// (63), back and reverse covers (64, 65) and the cover media (66).
#include <algorithm>

#include "common/context/driver_context.h"
#include "common/derived/lock_helpers.h"
#include "common/derived/paper_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/paper_extents.h"
#include "common/modules/custom_size_range.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_alerts.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/validators/paper_codes.h"
#include "common/valuemap/user_units.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/status/items_support.h"
#include "exclude/status/status_session.h"

namespace {

// Applies, compares and reports paper options for the status items, with StatPaperOps picking a
// table of handlers by item id. Handlers take the request from the StatusCall, keep state in the
// driver context through Raw and Put, and report by writing the record at byte offsets. Apply
// handlers return 1 or -1, check handlers 1 or 0, and get handlers the record size in bytes or a
// refusal. Requests are tested before they are stored, but some tests take nothing but the
// context, so candidate values have to be written there first. Handlers shared by two items tell
// them apart by c.id.
constexpr DWORD kPaperCustom = 256;
constexpr DWORD kOutPaperSameAsInput = 1024;
constexpr DWORD kOutPaperCustom = 448;
// Both ends belong to the range. For these codes PaperGet and OutPaperGet can take the dimensions
// from the wdmFreeSize options instead of the kdmPaperFreeSize ones.
constexpr DWORD kStoredSizeFirst = 384, kStoredSizeLast = 393;
// A side of exactly 32760 still goes into dmPaperWidth or dmPaperLength; from 32761 on PaperApply
// stores zeros there and relies on the free-size options.
constexpr DWORD kShortLimit = 32760;
constexpr WORD kAlertLockedPaper = 10205;
constexpr DWORD kMediaIndexPaper = 272;
constexpr DWORD kDmPaperSizeFlag = 0x2, kDmPaperLengthFlag = 0x4, kDmPaperWidthFlag = 0x8;
constexpr int kSyncPaperKeys = 1;
constexpr int kAvailable = 3;
constexpr DWORD kCapCustomMax16 = 13, kCapCustomMin16 = 14, kCapCustomMax32 = 124, kCapCustomMin32 = 125;
constexpr DWORD kCapTrays = 2;
constexpr DWORD kLevel32BitLimits = 16;
// The one StatValidate result that refuses type 3 in CoverApply and BackApply. OutPaperApply is
// stricter and refuses anything other than 1.
constexpr int kValueCheckRefusedKind = 5;

DriverContext* C(StatusCall& c) { return c.ctx; }
DWORD Raw(StatusCall& c, WORD o) { return StatRaw(c.ctx, o); }
void Put(StatusCall& c, WORD o, DWORD v) { StatStore(c.ctx, o, v); }
bool Allowed(StatusCall& c, WORD o, DWORD v) { return StatAllowed(c.ctx, o, v) == 1; }
int Ok(StatusCall&) { return 1; }

// Records a specific error before failing. Handlers that return a bare -1 set no error of their
// own, so use this where the caller should learn the reason.
int Refuse(StatusCall& c, LONG error) {
  StatSetError(c, error);
  return -1;
}

// Clears before it sets, so a bit named in both masks ends up set. With fields 0x2, set 0xC and
// clear 0x2 the result is 0xC; bits outside both masks are kept.
void SetFieldFlags(StatusCall& c, DWORD set, DWORD clear) {
  Put(c, opt::dmFields, (Raw(c, opt::dmFields) & ~clear) | set);
}

// The alert of `option` that fires first with the option tentatively at
// `value` carries `message`.
bool AlertFires(StatusCall& c, WORD option, DWORD value, WORD message) {
  // RuleFindFiringAlert gets no candidate value, just the node and the context, so the value has
  // to sit in the context during the call. The old one is put back before the result is looked at,
  // which leaves the option unchanged either way.
  const DWORD old = Raw(c, option);
  Put(c, option, value);
  const WORD fired = RuleFindFiringAlert(DescFindOptionNode(option, c.ctx), c.ctx);
  Put(c, option, old);
  return fired == message;
}

// The custom-size limits of the session (display unit), both inclusive.
bool CustomSizeInRange(StatusCall& c, DWORD width, DWORD length) {
  // Index 0 is the width and index 1 the length in the limit arrays. A failed capability query
  // counts as out of range, so a custom size is refused when its limits can't be read.
  DWORD lo[2] = {}, hi[2] = {};
  // Levels below 16 read the limits as pairs of WORDs, higher ones as pairs of DWORDs. The buffer
  // type has to match the capability number, because the size passed is that of the array.
  if (StatLevel(c) < kLevel32BitLimits) {
    WORD max16[2] = {}, min16[2] = {};
    if (StatCapBuffer(c, kCapCustomMax16, max16, sizeof max16) < 0 ||
        StatCapBuffer(c, kCapCustomMin16, min16, sizeof min16) < 0)
      return false;
    hi[0] = max16[0], hi[1] = max16[1], lo[0] = min16[0], lo[1] = min16[1];
  } else if (StatCapBuffer(c, kCapCustomMax32, hi, sizeof hi) < 0 ||
             StatCapBuffer(c, kCapCustomMin32, lo, sizeof lo) < 0) {
    return false;
  }
  return width >= lo[0] && width <= hi[0] && length >= lo[1] && length <= hi[1];
}

// --- 7 paper size -----------------------------------------------------------------------

int PaperApply(StatusCall& c) {
  // The tests up to the snapshot of old values leave the options as they were, so a refusal there
  // needs no rollback.
  if (!StatRevisionAllowed(c.id, c.revision, StatLevel(c))) return -1;
  const DWORD code = StatValue(c);
  if (!Allowed(c, opt::dmPaperSize, code)) return -1;
  // The alert search runs only when some lock bit is set. A different alert firing first doesn't
  // refuse the paper here; it has to be kAlertLockedPaper.
  if (OptAnyLockBitSet(C(c)) && AlertFires(c, opt::dmPaperSize, code, kAlertLockedPaper)) return -1;
  DWORD width = StatGetU32(c, 8), length = StatGetU32(c, 12);
  const DWORD orient = StatGetU32(c, 16);
  if (code == kPaperCustom) {
    // The limits are tested on width and length as the caller passed them, before the swap further
    // down.
    if (width == 0 || length == 0 || !CustomSizeInRange(c, width, length)) return -1;
    if (c.revision >= 2 && !Allowed(c, opt::kdmPaperFreeSizeOrient, orient)) return -1;
  }
  // Snapshot for the fit test, which can run only after the new size has been written.
  const DWORD oldPaper = Raw(c, opt::dmPaperSize), oldW = Raw(c, opt::dmPaperWidth),
              oldL = Raw(c, opt::dmPaperLength), oldFields = Raw(c, opt::dmFields),
              oldFreeW = Raw(c, opt::kdmPaperFreeSizeWidth), oldFreeL = Raw(c, opt::kdmPaperFreeSizeLength);
  Put(c, opt::dmPaperSize, code);
  if (code == kPaperCustom) {
    // Custom sizes are kept with the shorter side as the width: 4200 by 2970 becomes 2970 by 4200.
    // The record is rewritten too, because PaperCheck compares its fields with the stored ones
    // without swapping.
    if (length < width) {
      std::swap(width, length);
      StatPutU32(c, 8, width);
      StatPutU32(c, 12, length);
    }
    // The record holds display units while the free-size options hold the converted value.
    // Converting after the swap keeps each result with the right side.
    const DWORD devW = OptSetInUserUnit(C(c), opt::kdmPaperFreeSizeWidth, static_cast<LONG>(width));
    const DWORD devL = OptSetInUserUnit(C(c), opt::kdmPaperFreeSizeLength, static_cast<LONG>(length));
    const bool over = width > kShortLimit || length > kShortLimit;
    Put(c, opt::kdmFuncSelectFreeShortOver, over ? 1 : 0);
    // One long side is enough to zero both short fields. For 2970 by 40000 the flag becomes 1,
    // dmPaperWidth and dmPaperLength become 0, and dmFields announces the paper size instead of
    // the two dimensions. Readers must then take the real size from the free-size options.
    if (over) {
      Put(c, opt::dmPaperWidth, 0);
      Put(c, opt::dmPaperLength, 0);
      SetFieldFlags(c, kDmPaperSizeFlag, kDmPaperWidthFlag | kDmPaperLengthFlag);
    } else {
      Put(c, opt::dmPaperWidth, width & 0xFFFF);
      Put(c, opt::dmPaperLength, length & 0xFFFF);
      SetFieldFlags(c, kDmPaperWidthFlag | kDmPaperLengthFlag, kDmPaperSizeFlag);
    }
    Put(c, opt::kdmPaperFreeSizeWidth, devW);
    Put(c, opt::kdmPaperFreeSizeLength, devL);
    // StatPaperFits sees only the context, so this must follow the writes above. On failure the
    // saved values go back and the caller gets the combination error.
    if (!StatPaperFits(C(c))) {
      Put(c, opt::dmPaperSize, oldPaper);
      Put(c, opt::dmPaperWidth, oldW);
      Put(c, opt::dmPaperLength, oldL);
      Put(c, opt::dmFields, oldFields);
      Put(c, opt::kdmPaperFreeSizeWidth, oldFreeW);
      Put(c, opt::kdmPaperFreeSizeLength, oldFreeL);
      return Refuse(c, kStatErrCombination);
    }
    // Revision 1 requests leave the stored orientation alone, matching the validation above, which
    // is skipped for them as well.
    if (c.revision >= 2) Put(c, opt::kdmPaperFreeSizeOrient, orient);
  } else {
    SetFieldFlags(c, kDmPaperSizeFlag, kDmPaperWidthFlag | kDmPaperLengthFlag);
  }
  // Comes after the code, dimensions and field flags have been settled; the refusals above return
  // without reaching it.
  OptSyncPaperKeys(C(c), kSyncPaperKeys);
  return 1;
}

// Returns 1 when the stored paper matches the request. For codes other than custom the dimensions
// in the record are ignored.
int PaperCheck(StatusCall& c) {
  const DWORD code = StatValue(c);
  if (Raw(c, opt::dmPaperSize) != code) return 0;
  if (code != kPaperCustom) return 1;
  const DWORD width = StatGetU32(c, 8), length = StatGetU32(c, 12);
  // With the flag set the short fields were stored as 0, so comparing them would reject a long
  // size that was in fact applied. The free-size comparison below covers that case.
  if (!Raw(c, opt::kdmFuncSelectFreeShortOver) &&
      (Raw(c, opt::dmPaperWidth) != width || Raw(c, opt::dmPaperLength) != length))
    return 0;
  // The request is converted the same way as in PaperApply and compared in stored units, so
  // rounding in the conversion affects both sides alike.
  if (OptSetInUserUnit(C(c), opt::kdmPaperFreeSizeWidth, static_cast<LONG>(width)) !=
          Raw(c, opt::kdmPaperFreeSizeWidth) ||
      OptSetInUserUnit(C(c), opt::kdmPaperFreeSizeLength, static_cast<LONG>(length)) !=
          Raw(c, opt::kdmPaperFreeSizeLength))
    return 0;
  if (c.revision >= 2 && Raw(c, opt::kdmPaperFreeSizeOrient) != StatGetU32(c, 16)) return 0;
  return 1;
}

DWORD UserUnit(StatusCall& c, WORD option) {
  return OptGetInUserUnit(C(c), option, static_cast<LONG>(Raw(c, option)));
}

// Without a record the call is a size query and just returns the bytes needed. The revision is
// tested first, so an unsupported one is refused even then.
int PaperGet(StatusCall& c) {
  if (!StatRevisionAllowed(c.id, c.revision, StatLevel(c))) return StatRefuseRevision(c);
  if (!c.record) return static_cast<int>(kStatRecordSize);
  const DWORD code = Raw(c, opt::dmPaperSize);
  DWORD width = Raw(c, opt::dmPaperWidth), length = Raw(c, opt::dmPaperLength), orient = 0;
  const bool stored = code >= kStoredSizeFirst && code <= kStoredSizeLast;
  // The short fields can't be used for a long size, so width and length come from the free-size
  // options, converted back to display units. For other paper codes the dm fields are reported
  // even with the flag set.
  if (Raw(c, opt::kdmFuncSelectFreeShortOver)) {
    if (code == kPaperCustom) {
      width = UserUnit(c, opt::kdmPaperFreeSizeWidth);
      length = UserUnit(c, opt::kdmPaperFreeSizeLength);
    } else if (stored) {
      width = UserUnit(c, opt::wdmFreeSizeWidth);
      length = UserUnit(c, opt::wdmFreeSizeLength);
    }
  }
  // Orientation is reported from revision 2 on; revision 1 callers find 0 at offset 16.
  if (c.revision >= 2) {
    if (code == kPaperCustom) orient = Raw(c, opt::kdmPaperFreeSizeOrient);
    if (stored) orient = Raw(c, opt::wdmSrcFreeSizeOrient);
  }
  StatPutU32(c, 4, code);
  StatPutU32(c, 8, width);
  StatPutU32(c, 12, length);
  StatPutU32(c, 16, orient);
  return static_cast<int>(kStatRecordSize);
}

// --- 8 output paper size ------------------------------------------------------------------

int OutPaperApply(StatusCall& c) {
  if (!StatRevisionAllowed(c.id, c.revision, StatLevel(c))) return -1;
  const DWORD code = StatValue(c);
  if (!Allowed(c, opt::kdmOutPaperSize, code)) return -1;
  // The same-as-input code skips StatValidate but still has to pass Allowed above.
  if (code != kOutPaperSameAsInput && StatValidate(C(c), opt::kdmOutPaperSize, code) != 1) return -1;
  const bool custom = code == kOutPaperCustom;
  // Revision 1 has no custom output size: OutPaperGet gives it no dimensions either and refuses
  // when one is stored.
  if (custom && c.revision < 2) return -1;
  DWORD devW = 0, devL = 0;
  const DWORD orient = StatGetU32(c, 16);
  if (custom) {
    devW = OptSetInUserUnit(C(c), opt::kdmPrintFreeSizeWidth, static_cast<LONG>(StatGetU32(c, 8)));
    devL = OptSetInUserUnit(C(c), opt::kdmPrintFreeSizeLength, static_cast<LONG>(StatGetU32(c, 12)));
    // The converted values are validated, not the ones in the record, since the converted ones are
    // what gets stored.
    if (StatValidate(C(c), opt::kdmPrintFreeSizeWidth, devW) != 1 ||
        StatValidate(C(c), opt::kdmPrintFreeSizeLength, devL) != 1)
      return -1;
    if (c.revision >= 3 && !Allowed(c, opt::kdmPrintFreeSizeOrient, orient)) return -1;
  }
  const DWORD old[3] = {Raw(c, opt::kdmOutPaperSize), Raw(c, opt::kdmPrintFreeSizeWidth),
                        Raw(c, opt::kdmPrintFreeSizeLength)};
  // Stored ahead of the fit test for the same reason as in PaperApply. Only a custom size is
  // tested for fit, so other codes need no rollback.
  Put(c, opt::kdmOutPaperSize, code);
  if (custom) {
    Put(c, opt::kdmPrintFreeSizeWidth, devW);
    Put(c, opt::kdmPrintFreeSizeLength, devL);
    if (!StatPaperFits(C(c))) {
      Put(c, opt::kdmOutPaperSize, old[0]);
      Put(c, opt::kdmPrintFreeSizeWidth, old[1]);
      Put(c, opt::kdmPrintFreeSizeLength, old[2]);
      return Refuse(c, kStatErrCombination);
    }
    if (c.revision >= 3) Put(c, opt::kdmPrintFreeSizeOrient, orient);
  }
  OptSyncPaperKeys(C(c), kSyncPaperKeys);
  return 1;
}

int OutPaperCheck(StatusCall& c) {
  const DWORD code = StatValue(c);
  if (Raw(c, opt::kdmOutPaperSize) != code) return 0;
  // Width and length count only for a custom size from revision 2 on; otherwise a matching code is
  // enough.
  if (code != kOutPaperCustom || c.revision < 2) return 1;
  if (UserUnit(c, opt::kdmPrintFreeSizeWidth) != StatGetU32(c, 8) ||
      UserUnit(c, opt::kdmPrintFreeSizeLength) != StatGetU32(c, 12))
    return 0;
  return c.revision < 3 || Raw(c, opt::kdmPrintFreeSizeOrient) == StatGetU32(c, 16) ? 1 : 0;
}

int OutPaperGet(StatusCall& c) {
  const DWORD code = Raw(c, opt::kdmOutPaperSize);
  if (!StatRevisionAllowed(c.id, c.revision, StatLevel(c))) return StatRefuseRevision(c);
  // A bare custom code would tell a revision 1 caller nothing about the size, as offsets 8 and 12
  // are filled from revision 2 on.
  if (c.revision == 1 && code == kOutPaperCustom) return StatRefuseRevision(c);
  if (!c.record) return static_cast<int>(kStatRecordSize);
  StatPutU32(c, 4, code);
  StatPutU32(c, 16, 0);
  if (c.revision >= 2) {
    DWORD width = 0, length = 0, orient = 0;
    // Same as input reports the dimensions of the input paper, by the same rules as PaperGet. The
    // orientation stays 0.
    if (code == kOutPaperSameAsInput) {
      const DWORD paper = Raw(c, opt::dmPaperSize);
      width = Raw(c, opt::dmPaperWidth);
      length = Raw(c, opt::dmPaperLength);
      if (Raw(c, opt::kdmFuncSelectFreeShortOver)) {
        if (paper == kPaperCustom) {
          width = UserUnit(c, opt::kdmPaperFreeSizeWidth);
          length = UserUnit(c, opt::kdmPaperFreeSizeLength);
        } else if (paper >= kStoredSizeFirst && paper <= kStoredSizeLast) {
          width = UserUnit(c, opt::wdmFreeSizeWidth);
          length = UserUnit(c, opt::wdmFreeSizeLength);
        }
      }
    } else if (code == kOutPaperCustom || ValIsUserPaperCode(code, C(c))) {
      const bool own = code == kOutPaperCustom;
      width = UserUnit(c, own ? opt::kdmPrintFreeSizeWidth : opt::wdmFreeSizeWidth);
      length = UserUnit(c, own ? opt::kdmPrintFreeSizeLength : opt::wdmFreeSizeLength);
      if (c.revision >= 3) orient = Raw(c, own ? opt::kdmPrintFreeSizeOrient : opt::wdmFreeSizeOrient);
    } else {
      DescExtent extent{};
      // A failed lookup leaves width and length at 0 and the call still succeeds, so callers must
      // be ready for a known code with no size.
      if (DescGetPaperExtent(C(c), &extent, opt::kdmOutPaperSize)) {
        width = static_cast<DWORD>(extent.width);
        length = static_cast<DWORD>(extent.height);
      }
    }
    StatPutU32(c, 8, width);
    StatPutU32(c, 12, length);
    StatPutU32(c, 16, orient);
  }
  return static_cast<int>(kStatRecordSize);
}

// --- 12 front cover, 13 mark sheet -----------------------------------------------------------

struct CoverOptions {
  WORD type, tray, sw;
};
constexpr CoverOptions kFrontCover{opt::kdmCoverType, opt::kdmCoverInputTray, opt::kdmFuncSelectCover};
constexpr CoverOptions kMarkSheet{opt::kdmMarkPaperType, opt::kdmMPInputTray, opt::kdmFuncSelectMark};

// Any id other than 12 gets the mark sheet options, so this relies on StatPaperOps routing just 12
// and 13 here.
const CoverOptions& CoverOf(DWORD id) { return id == 12 ? kFrontCover : kMarkSheet; }

bool DuplexBooklet(StatusCall& c) {
  const DWORD t = Raw(c, opt::kdmDuplexType);
  return Raw(c, opt::kdmFuncSelectDuplex) != 0 && (t == 17 || t == 18 || t == 19);
}

int CoverApply(StatusCall& c) {
  const CoverOptions& o = CoverOf(c.id);
  // Switching off keeps the stored type and tray, and the rest of the request isn't validated.
  if (StatSwitch(c) == 0) {
    Put(c, o.sw, 0);
    return 1;
  }
  const DWORD type = StatValue(c), tray = StatGetU32(c, 8);
  if (!Allowed(c, o.type, type) || !Allowed(c, o.tray, tray)) return -1;
  const bool entryAvailable = StatItemAvailable(C(c), o.type, static_cast<WORD>(type), kAvailable) != 0;
  if (c.id == 13) {
    if (!entryAvailable) return -1;
  } else {
    // The tray is written first because StatValidate judges the type against the context. Nothing
    // in this block is relied on afterwards: the final values are all written again below. An
    // unavailable type refuses the front cover only together with a duplex booklet, whereas it
    // always refuses item 13.
    StatDevmodeCopy copy(C(c));
    Put(c, o.tray, tray);
    if (type == 3 && StatValidate(C(c), o.type, type) == kValueCheckRefusedKind) return -1;
    if (DuplexBooklet(c) && !entryAvailable) return -1;
  }
  Put(c, o.type, type);
  Put(c, o.tray, tray);
  Put(c, o.sw, StatSwitch(c));
  return 1;
}

int CoverCheck(StatusCall& c) {
  const CoverOptions& o = CoverOf(c.id);
  if (StatSwitch(c) == 0) return 1;
  return Raw(c, o.sw) != 0 && Raw(c, o.type) == StatValue(c) && Raw(c, o.tray) == StatGetU32(c, 8) ? 1 : 0;
}

int CoverGet(StatusCall& c) {
  const CoverOptions& o = CoverOf(c.id);
  StatPutU32(c, 4, Raw(c, o.type));
  StatPutU32(c, 8, Raw(c, o.tray));
  StatPutU32(c, 28, Raw(c, o.sw));
  return static_cast<int>(kStatRecordSize);
}

// --- 58 bypass tray -------------------------------------------------------------------------

int BypassApply(StatusCall& c) {
  const DWORD first = StatValue(c), second = StatGetU32(c, 8);
  // Zero turns the first option off and leaves the second as it was, which is why BypassCheck
  // ignores the second value in that case.
  if (first == 0) {
    Put(c, opt::kdmExtOutput2OrientationManualTray, 0);
    return 1;
  }
  if (!Allowed(c, opt::kdmExtOutput2OrientationManualTray, first) ||
      !Allowed(c, opt::kdmOrientationManualTray, second))
    return -1;
  Put(c, opt::kdmExtOutput2OrientationManualTray, first);
  Put(c, opt::kdmOrientationManualTray, second);
  return 1;
}
int BypassCheck(StatusCall& c) {
  const DWORD first = StatValue(c);
  if (Raw(c, opt::kdmExtOutput2OrientationManualTray) != first) return 0;
  return first == 0 || Raw(c, opt::kdmOrientationManualTray) == StatGetU32(c, 8) ? 1 : 0;
}
int BypassGet(StatusCall& c) {
  StatPutU32(c, 4, Raw(c, opt::kdmExtOutput2OrientationManualTray));
  StatPutU32(c, 8, Raw(c, opt::kdmOrientationManualTray));
  return static_cast<int>(kStatRecordSize);
}

// --- 62 index print --------------------------------------------------------------------------

int IndexApply(StatusCall& c) {
  const DWORD mode = StatValue(c);
  if (mode > 2) return -1;
  // Applies to mode 0 as well: with any other media type even switching off is refused.
  if (Raw(c, opt::kdmMediaType) != kMediaIndexPaper) return Refuse(c, kStatErrCombination);
  // The mode is spread over two flags, rotation and shift: 0 gives 0 and 0, 1 gives 1 and 0, 2
  // gives 1 and 1.
  Put(c, opt::kdmExtOutputIndexRotation, mode >= 1 ? 1 : 0);
  Put(c, opt::kdmExtOutputShiftPrint, mode == 2 ? 1 : 0);
  return 1;
}
DWORD IndexMode(StatusCall& c) {
  // Without rotation a leftover shift flag is ignored and the mode reads as 0.
  if (!Raw(c, opt::kdmExtOutputIndexRotation)) return 0;
  return Raw(c, opt::kdmExtOutputShiftPrint) ? 2 : 1;
}
int IndexCheck(StatusCall& c) {
  const DWORD mode = StatValue(c);
  return Raw(c, opt::kdmExtOutputIndexRotation) == (mode >= 1 ? 1u : 0u) &&
                 Raw(c, opt::kdmExtOutputShiftPrint) == (mode == 2 ? 1u : 0u)
             ? 1
             : 0;
}
int IndexGet(StatusCall& c) {
  StatPutU32(c, 4, IndexMode(c));
  return static_cast<int>(kStatRecordSize);
}

// --- 63 tray information ---------------------------------------------------------------------

constexpr WORD kTraySlots[32] = {1,   3,   2,   256, 261, 262, 263, 0, 0, 0,  0, 0, 0, 298, 295, 296,
                                 287, 288, 289, 290, 0,   0,   0,   0, 0, 11, 0, 4, 4, 286, 0,   0};
constexpr int kTrayInfoSize = 56;
constexpr WORD kDefaultSourceBypass = 8;

// Unlike the other get handlers this one needs input: the tray to describe comes in with the
// record. Its size also differs, 56 bytes instead of kStatRecordSize.
int TrayInfoGet(StatusCall& c) {
  if (!c.record) return kTrayInfoSize;
  const DWORD tray = StatValue(c);
  const bool listed = tray != 0 && StatCapListHas(c, kCapTrays, tray);
  if (!listed) return Refuse(c, kStatErrRules);
  // Offsets 8 to 52 start at zero, so a tray without a slot or a size range reports zeros rather
  // than what the caller left in the record.
  for (UINT off = 8; off < static_cast<UINT>(kTrayInfoSize); off += 4) StatPutU32(c, off, 0);
  for (int slot = 0; slot < 32; ++slot) {
    if (kTraySlots[slot] != tray || tray == 0) continue;
    // Tray 4 matches slots 27 and 28, which write the same four fields. Slot 28 comes later and
    // wins, unless a rule disables source 8; then the values of slot 27 stay.
    if (slot == 28 && RuleIsValueDisabledById(opt::dmDefaultSource, kDefaultSourceBypass, C(c)) != 0)
      continue;
    StatPutU32(c, 8, Raw(c, static_cast<WORD>(opt::kdmTray1Paper + slot)));
    StatPutU32(c, 12, Raw(c, static_cast<WORD>(opt::kdmTrayOrient0 + slot)));
    StatPutU32(c, 16, Raw(c, static_cast<WORD>(opt::kdmTray1Media + slot)));
    StatPutU32(c, 20, Raw(c, static_cast<WORD>(opt::kdmTrayLock0 + slot)));
  }
  // The size ranges of the tray from the model's paper-size table: kind 1
  // (the orientation column) fills the first range, any other the second.
  const bool win9x = SysIsWin98Family() != 0;
  bool first = false, second = false;
  // The table ends at a row with tray 0, and the loop stops early once both ranges are filled. On
  // the Windows 98 family every row is skipped and the ranges stay zero.
  for (const UcfPaperSizeRow* r = UcfPaperSizeTable(C(c)); r && r->tray != 0 && !(first && second); ++r) {
    if (r->tray != tray || (r->systemKind != 2 && r->systemKind != 3) || win9x) continue;
    const bool metric = OptGetRaw(C(c), opt::kdmDspUnit) == 0;
    // The order is part of the record layout: length minimum and maximum, then width minimum and
    // maximum. The first range fills offsets 24 to 36, the second 40 to 52.
    const LONG lim[4] = {
        metric ? r->metricLengthMin : r->inchLengthMin, metric ? r->metricLengthMax : r->inchLengthMax,
        metric ? r->metricWidthMin : r->inchWidthMin, metric ? r->metricWidthMax : r->inchWidthMax};
    const bool kindOne = r->orientation == 1;
    // The first matching row of each kind wins; later ones don't overwrite it.
    if ((kindOne && first) || (!kindOne && second)) continue;
    const UINT base = kindOne ? 24 : 40;
    for (int k = 0; k < 4; ++k) StatPutU32(c, base + 4 * k, OptGetInUserUnit(C(c), 0, lim[k]));
    (kindOne ? first : second) = true;
  }
  return kTrayInfoSize;
}

// --- 64 back cover, 65 reverse cover -------------------------------------------------------------

struct BackOptions {
  WORD sw, type, tray;
};
constexpr BackOptions kBack{opt::kdmFuncSelectBack, opt::kdmBackCoverType, opt::kdmBackCoverInputTray};
constexpr BackOptions kReverse{opt::kdmFuncSelectReverseCover, opt::kdmReverseCoverType,
                               opt::kdmReverseCoverInputTray};
const BackOptions& BackOf(DWORD id) { return id == 64 ? kBack : kReverse; }

// The cover type of a mode, or -1 for a mode the item does not know.
LONG TypeOfMode(DWORD id, DWORD mode) {
  // Modes and types are numbered differently: for item 64 mode 1 is type 0, for item 65 it is type
  // 1. Mode 3 exists for item 64 only. ModeOfType is the inverse, and a new mode has to be added
  // to both.
  if (id == 64) return mode == 1 ? 0 : mode == 2 ? 2 : mode == 3 ? 3 : -1;
  return mode == 1 ? 1 : mode == 2 ? 2 : -1;
}
LONG ModeOfType(DWORD id, DWORD type) {
  if (id == 64) return type == 0 ? 1 : type == 2 ? 2 : type == 3 ? 3 : -1;
  return type == 1 || type == 2 ? static_cast<LONG>(type) : -1;
}
bool OutsideAvailable(StatusCall& c) {
  return StatItemAvailable(C(c), opt::kdmExtOutput2ReverseCoverOutside, 0, kAvailable) != 0;
}

int BackApply(StatusCall& c) {
  const BackOptions& o = BackOf(c.id);
  const DWORD mode = StatValue(c), tray = StatGetU32(c, 8), outside = StatGetU32(c, 12);
  // Mode 0 clears the switch and keeps type, tray and the outside setting for later.
  if (mode == 0) {
    Put(c, o.sw, 0);
    return 1;
  }
  const LONG type = TypeOfMode(c.id, mode);
  if (type < 0) return -1;
  // Back cover mode 3 depends on duplex being on, so duplex has to be applied before this item.
  if (c.id == 64 && mode == 3 && !Raw(c, opt::kdmFuncSelectDuplex)) return Refuse(c, kStatErrCombination);
  if (!Allowed(c, o.tray, tray)) return -1;
  {
    // Trial run: switch and tray are stored first so that the checks see them. The type goes in
    // before the checks for item 65, but for item 64 only after type 3 has been validated.
    StatDevmodeCopy copy(C(c));
    Put(c, o.sw, 1);
    Put(c, o.tray, tray);
    if (c.id == 65) Put(c, o.type, static_cast<DWORD>(type));
    if (c.id == 64 && type == 3 && StatValidate(C(c), o.type, 3) == kValueCheckRefusedKind)
      return Refuse(c, kStatErrCombination);
    if (c.id == 64) Put(c, o.type, static_cast<DWORD>(type));
    // Availability is asked with the trial values in place, and the outside value is tested only
    // if the option is available. After the block it is asked again before the value is stored.
    if (OutsideAvailable(c) && !Allowed(c, opt::kdmExtOutput2ReverseCoverOutside, outside)) return -1;
  }
  Put(c, o.sw, 1);
  Put(c, o.type, static_cast<DWORD>(type));
  Put(c, o.tray, tray);
  if (OutsideAvailable(c)) Put(c, opt::kdmExtOutput2ReverseCoverOutside, outside);
  return 1;
}

int BackCheck(StatusCall& c) {
  const BackOptions& o = BackOf(c.id);
  const DWORD mode = StatValue(c);
  if (mode == 0) return Raw(c, o.sw) == 0 ? 1 : 0;
  // A stored type without a mode gives -1 and so matches no known mode.
  if (ModeOfType(c.id, Raw(c, o.type)) != static_cast<LONG>(mode)) return 0;
  if (Raw(c, o.tray) != StatGetU32(c, 8)) return 0;
  if (OutsideAvailable(c) && Raw(c, opt::kdmExtOutput2ReverseCoverOutside) != StatGetU32(c, 12)) return 0;
  return 1;
}

int BackGet(StatusCall& c) {
  const BackOptions& o = BackOf(c.id);
  if (!Raw(c, o.sw)) {
    StatPutU32(c, 4, 0);
  } else {
    const LONG mode = ModeOfType(c.id, Raw(c, o.type));
    // A stored type that has no mode, such as 1 for item 64, leaves offset 4 as it was instead of
    // reporting a wrong mode.
    if (mode >= 0) StatPutU32(c, 4, static_cast<DWORD>(mode));
  }
  StatPutU32(c, 8, Raw(c, o.tray));
  StatPutU32(c, 12, Raw(c, opt::kdmExtOutput2ReverseCoverOutside));
  return static_cast<int>(kStatRecordSize);
}

// --- 66 cover media ----------------------------------------------------------------------------

int CoverMediaApply(StatusCall& c) {
  const DWORD media = StatValue(c);
  // The media is tested against the kdmCoverMediaType option alone, then written to all five media
  // options.
  if (!Allowed(c, opt::kdmCoverMediaType, media)) return -1;
  for (WORD o : {opt::kdmCoverMediaType, opt::kdmBackCoverMediaType, opt::kdmMPInputMediaType,
                 opt::kdmChapterMediaType, opt::kdmReverseCoverMediaType})
    Put(c, o, media);
  return 1;
}
int CoverMediaGet(StatusCall& c) {
  // CoverMediaApply gives the five options one value, so a single one is read back to stand for
  // them. If they were set apart elsewhere, the others don't show here.
  StatPutU32(c, 4, Raw(c, opt::kdmMPInputMediaType));
  return static_cast<int>(kStatRecordSize);
}

constexpr StatItemOps kPaper{PaperApply, PaperCheck, PaperGet};
constexpr StatItemOps kOutPaper{OutPaperApply, OutPaperCheck, OutPaperGet};
constexpr StatItemOps kCover{CoverApply, CoverCheck, CoverGet};
constexpr StatItemOps kBypass{BypassApply, BypassCheck, BypassGet};
constexpr StatItemOps kIndex{IndexApply, IndexCheck, IndexGet};
// Tray information is read-only. Its apply and check pointers are null, so callers must test them
// before calling.
constexpr StatItemOps kTrayInfo{nullptr, nullptr, TrayInfoGet};
constexpr StatItemOps kBackCover{BackApply, BackCheck, BackGet};
constexpr StatItemOps kCoverMedia{CoverMediaApply, Ok, CoverMediaGet};

}  // namespace

// Returns null for ids not handled here, which callers must test for. The tables are constants, so
// the pointer stays valid and must not be freed.
const StatItemOps* StatPaperOps(DWORD id) {
  switch (id) {
    case 7:
      return &kPaper;
    case 8:
      return &kOutPaper;
    case 12:
    case 13:
      return &kCover;
    case 58:
      return &kBypass;
    case 62:
      return &kIndex;
    case 63:
      return &kTrayInfo;
    case 64:
    case 65:
      return &kBackCover;
    case 66:
      return &kCoverMedia;
    default:
      return nullptr;
  }
}
