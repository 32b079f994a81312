// Colour and quality items: destination resolution, colour planes, the
// per-object colour values (whole page or text, line art and image), colour
// balance, the colour macros, toner save and colour matching.
#include "common/context/driver_context.h"
#include "common/devmode/option_sync.h"
#include "common/lists/quality_list.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/lock_data.h"
#include "exclude/status/status_families.h"
#include "exclude/status/status_journal.h"
#include "exclude/status/status_session.h"

namespace {

using namespace opt;

// Moves colour and quality settings between a status call's record and the driver context's
// options. The StatItemOps triples at the end of the code tie apply, check and get functions to an
// item family. An apply tests the request with StatAllowed and further conditions and returns 1 or
// -1; a check answers 1 or 0; a get fills the record and returns its size, or -1. Settings that
// exist per object go through QryAdjustObjectOption, so kdmAdjustMode and kdmAdjustObject must
// already hold the wanted object when such a value is applied or checked.
struct ObjectRow {
  WORD option;
  WORD variant[3];
};
// The variant columns are indexed by object number: 0 text, 1 line art, 2 image. Keep that order
// in a new row, since QryObjectOptionVariant and the record layouts of the get functions depend on
// it.
constexpr ObjectRow kObjectRows[] = {
    {kdmDitherType, {wdmDitherTypeText, wdmDitherTypeLine, wdmDitherTypeImage}},
    {kdmColorMatchingMode, {wdmColorMatchingText, wdmColorMatchingLine, wdmColorMatchingImage}},
    {kdmColorMode, {wdmColorModeText, wdmColorModeLine, wdmColorModeImage}},
    {kdmICMIntent, {wdmICMIntentText, wdmICMIntentLine, wdmICMIntentImage}},
    {kdmQualityFuncColorRevision,
     {wdmQualityFuncTextColorRevision, wdmQualityFuncLineColorRevision, wdmQualityFuncImageColorRevision}},
    {kdmBrightness, {wdmBrightnessText, wdmBrightnessLine, wdmBrightnessImage}},
    {kdmContrast, {wdmContrastText, wdmContrastLine, wdmContrastImage}},
    {kdmSaturation, {wdmSaturationText, wdmSaturationLine, wdmSaturationImage}},
    {kdmColorBalanceR, {wdmColorBalanceRText, wdmColorBalanceRLine, wdmColorBalanceRImage}},
    {kdmColorBalanceG, {wdmColorBalanceGText, wdmColorBalanceGLine, wdmColorBalanceGImage}},
    {kdmColorBalanceB, {wdmColorBalanceBText, wdmColorBalanceBLine, wdmColorBalanceBImage}},
};

constexpr DWORD kPrinterColourMode = 255;
constexpr DWORD kUserBalance = 160;
// User macro numbers are quality slots shifted by this base: slot 0 is number 32, and slot 128 is
// number 160, the value of kUserBalance.
constexpr DWORD kMacroBase = 32;
constexpr int kUserBalanceSlot = 128;

// Gives option 0 for an id without a status row.
WORD MainOption(const StatusCall& call) {
  const StatItemRow* row = StatRowOf(call.id);
  return row ? row->mainOption : 0;
}

DWORD Low16(DWORD v) { return static_cast<WORD>(v); }

// --- 34 destination resolution ---------------------------------------------------------

int ApplyResolution(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  // The answer picks the storage form: -1 means there is no resolution option, 1 means one option
  // holds the record's value as it is, and with other answers only a dpi figure is kept in
  // kdmDstResolutionW.
  const int kind = OptGetResolutionOptionKind(ctx);
  const DWORD value = StatValue(call);
  if (kind == -1) {
    StatSetError(call, kStatErrGeneral);
    return -1;
  }
  if (kind == 1) {
    if (!StatAllowed(ctx, kdmDstResolutionBoth, value)) return -1;
    StatStore(ctx, kdmDstResolutionBoth, value);
    if (StatServices().reevaluateResolution) StatServices().reevaluateResolution(ctx);
  } else {
    // The record carries a resolution code, which is turned into a dpi here; GetResolution makes
    // the reverse step. An unknown code is refused before anything is stored.
    const ResolutionRow* row = CapsFindResolution(static_cast<uint16_t>(Low16(value)));
    if (row == nullptr) {
      StatSetError(call, kStatErrGeneral);
      return -1;
    }
    if (!StatAllowed(ctx, kdmDstResolutionW, row->xDpi)) return -1;
    StatStore(ctx, kdmDstResolutionW, row->xDpi);
  }
  // Both branches meet here after their store, because the quality setting is brought into line
  // with the resolution just written.
  DmSyncQualityFromDestRes(ctx->settings, ctx);
  return 1;
}

int GetResolution(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  const int kind = OptGetResolutionOptionKind(ctx);
  DWORD value = 0;
  if (kind == -1) {
    StatSetError(call, kStatErrGeneral);
    return -1;
  }
  if (kind == 1) {
    value = StatRaw(ctx, kdmDstResolutionBoth);
  } else {
    const auto dpi = static_cast<uint16_t>(StatRaw(ctx, kdmDstResolutionW));
    // Only one axis is stored, so the same dpi is passed for both. A result of 0 means no code
    // fits that dpi, and the record is left unfilled.
    value = CapsResolutionByDpi(dpi, dpi);
    if (value == 0) return -1;
  }
  StatPutU32(call, kStatValueOffset, value);
  return static_cast<int>(kStatRecordSize);
}

// --- 35 colour planes ----------------------------------------------------------------------

constexpr WORD kPlanes[4] = {kdmPlaneUseCMYKCyan, kdmPlaneUseCMYKMagenta, kdmPlaneUseCMYKYellow,
                             kdmPlaneUseCMYKBlack};

// Works in two passes, so that a refusal of the fourth plane leaves the first three unchanged. The
// values are consecutive 32-bit fields from offset 4; yellow, index 2, is at 4 + 4 * 2 = 12.
int ApplyPlanes(StatusCall& call) {
  DWORD v[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    v[i] = StatGetU32(call, 4 + 4 * i);
    any = any || v[i] != 0;
    if (!StatAllowed(call.ctx, kPlanes[i], v[i])) return -1;
  }
  // A request that turns off all four planes is refused, even if each zero is allowed for its own
  // option.
  if (!any) return -1;
  for (int i = 0; i < 4; ++i) StatStore(call.ctx, kPlanes[i], v[i]);
  return 1;
}

int CheckPlanes(StatusCall& call) {
  for (int i = 0; i < 4; ++i)
    if (StatRaw(call.ctx, kPlanes[i]) != StatGetU32(call, 4 + 4 * i)) return 0;
  return 1;
}

int GetPlanes(StatusCall& call) {
  for (int i = 0; i < 4; ++i) StatPutU32(call, 4 + 4 * i, StatRaw(call.ctx, kPlanes[i]));
  return static_cast<int>(kStatRecordSize);
}

// --- 39-42, 46, 267, 269 per-object values; 43 colour balance -------------------------------

int ApplyObjectValue(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  const WORD option = MainOption(call);
  // The field is a signed 16-bit number and is sign-extended before the test: -5 reaches
  // StatAllowed and the store as 0xFFFFFFFB, not as 65531.
  const auto value = static_cast<DWORD>(static_cast<LONG>(StatGetI16(call, 8)));
  if (!StatAllowed(ctx, option, value)) return -1;
  if (call.id == 39 && value == kPrinterColourMode) {
    // Only where the model offers it, and not for the text or line-art object.
    DWORD modes[64] = {};
    const LONG n = StatCapBuffer(call, 61, modes, sizeof(modes));
    bool offered = false;
    // The count returned may be zero, negative or larger than the array, so the loop is bounded by
    // both. With no entries nothing counts as offered and the value is refused.
    for (LONG i = 0; i < n && i < 64; ++i) offered = offered || modes[i] == kPrinterColourMode;
    if (!offered) return -1;
    // Object 2 is the image column of kObjectRows. The object is looked at only in adjust mode 1;
    // otherwise the value goes to the whole-page option.
    if (StatRaw(ctx, kdmAdjustMode) == 1 && StatRaw(ctx, kdmAdjustObject) != 2) return -1;
  }
  // Items 267 and 269 exclude each other through kdmColorMatching: 267 needs it nonzero, 269 needs
  // it zero.
  if (call.id == 267 && StatRaw(ctx, kdmColorMatching) == 0) return -1;
  if (call.id == 269) {
    if (StatRaw(ctx, kdmColorMatching) != 0) return -1;
    const LONG profiles = StatServices().profileCount ? StatServices().profileCount(ctx) : 0;
    // Without the hook the profile count is 0 and the limit is 200. With three profiles, 202 still
    // passes this test and 203 is refused.
    if (static_cast<LONG>(value) >= 200 + profiles) return -1;
  }
  // The value was tested against the whole-page option, but it is stored in the variant for the
  // object being adjusted.
  StatStore(ctx, QryAdjustObjectOption(ctx, option), value);
  return 1;
}

// Resolves the target as the apply does and compares as signed 16-bit numbers, so a negative value
// stored as a sign-extended DWORD still matches its record field.
int CheckObjectValue(StatusCall& call) {
  const WORD target = QryAdjustObjectOption(call.ctx, MainOption(call));
  return static_cast<SHORT>(StatRaw(call.ctx, target)) == StatGetI16(call, 8) ? 1 : 0;
}

// Reports all four values whatever the adjust mode: whole page at offset 8, then text, line art
// and image at 10, 12 and 14. An option without a row in kObjectRows repeats its page value in all
// of them.
int GetObjectValue(StatusCall& call) {
  const WORD option = MainOption(call);
  StatPutI16(call, 8, static_cast<SHORT>(StatRaw(call.ctx, option)));
  for (DWORD o = 0; o < 3; ++o)
    StatPutI16(call, 10 + 2 * o, static_cast<SHORT>(StatRaw(call.ctx, QryObjectOptionVariant(option, o))));
  return static_cast<int>(kStatRecordSize);
}

constexpr WORD kBalance[3] = {kdmColorBalanceR, kdmColorBalanceG, kdmColorBalanceB};

// All three channels are read and tested before the first store, so a refused blue leaves red and
// green as they were.
int ApplyBalance(StatusCall& call) {
  LONG v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = StatGetI16(call, 8 + 2 * i);
    if (!StatAllowed(call.ctx, kBalance[i], static_cast<DWORD>(v[i]))) return -1;
  }
  for (int i = 0; i < 3; ++i)
    StatStore(call.ctx, QryAdjustObjectOption(call.ctx, kBalance[i]), static_cast<DWORD>(v[i]));
  return 1;
}

int CheckBalance(StatusCall& call) {
  for (int i = 0; i < 3; ++i)
    if (static_cast<SHORT>(StatRaw(call.ctx, QryAdjustObjectOption(call.ctx, kBalance[i]))) !=
        StatGetI16(call, 8 + 2 * i))
      return 0;
  return 1;
}

// The whole-page triple is at 8, 10 and 12, and the object triples follow, six bytes each. Green
// (1) of line art (1) is at 14 + 6 + 2 = 22; the last field, blue of image, is at 30.
int GetBalance(StatusCall& call) {
  for (int i = 0; i < 3; ++i) StatPutI16(call, 8 + 2 * i, static_cast<SHORT>(StatRaw(call.ctx, kBalance[i])));
  for (DWORD o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i)
      StatPutI16(call, 14 + 6 * o + 2 * i,
                 static_cast<SHORT>(StatRaw(call.ctx, QryObjectOptionVariant(kBalance[i], o))));
  return static_cast<int>(kStatRecordSize);
}

// --- 262 colour macros -------------------------------------------------------------------

int ApplyMacros(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  // Either macro list may be absent on a model. The field of an absent list is neither tested nor
  // stored below.
  const bool printMacros = StatCapPresent(call, 266), balanceMacros = StatCapPresent(call, 268);
  if (StatFindSelectOption(call.id) == 0) return -1;
  if (StatSwitch(call) != 0) {
    const DWORD user = StatGetU32(call, 12);
    if (!StatAllowed(ctx, kdmUserPrintMacro, user)) return -1;
    if (user == kUserBalance) {
      // The entry is saved before the set's check: a failed set puts it back.
      if (!StatKeyJournal::KeepQualityEntry(ctx, kUserBalanceSlot)) return -1;
      ListSaveQualitySlot(ctx, kUserBalanceSlot);
    } else {
      // Any number but 160 loads a saved slot instead of saving one: 35 loads slot 3. A number
      // below 32 would give a negative slot and is refused.
      if (!StatOptionUsable(ctx, kdmUserPrintMacro) || user < kMacroBase) return -1;
      ListLoadQualitySlot(ctx, static_cast<int>(user - kMacroBase));
    }
    StatStore(ctx, kdmUseUserMacro, 1);
    StatStore(ctx, kdmUserPrintMacro, user);
    // On a model with balance macros only, the balance macro is set to 32 as well, the value that
    // in the switch-off path below stands for the user's own slot.
    if (!printMacros && balanceMacros) StatStore(ctx, kdmBalanceMacro, kMacroBase);
    return 1;
  }
  const DWORD print = StatGetU32(call, 4), balance = StatGetU32(call, 8);
  if (printMacros && !StatAllowed(ctx, kdmPrintMacro, print)) return -1;
  if (balanceMacros && !StatAllowed(ctx, kdmBalanceMacro, balance)) return -1;
  StatStore(ctx, kdmUseUserMacro, 0);
  if (printMacros) StatStore(ctx, kdmPrintMacro, print);
  if (balanceMacros) {
    // wdmUIStart is raised only around the media type run and must be lowered again after it. The
    // requested balance is stored after the run, so the run cannot replace it.
    StatStore(ctx, wdmUIStart, 1);
    StatStore(ctx, kdmUserPrintMacro, kMacroBase);
    StatRunOption(ctx, kdmMediaType);
    StatStore(ctx, wdmUIStart, 0);
    StatStore(ctx, kdmBalanceMacro, balance);
    if (balance == kMacroBase) {
      // The number is read again because the media type run may have changed it. If it is still
      // the 32 stored above, slot 0 is loaded.
      const DWORD user = StatRaw(ctx, kdmUserPrintMacro);
      if (user >= kMacroBase) ListLoadQualitySlot(ctx, static_cast<int>(user - kMacroBase));
    }
  }
  return 1;
}

int CheckMacros(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  if (StatSwitch(call) != 0) {
    if (StatGetU32(call, 12) != StatRaw(ctx, kdmUserPrintMacro)) return 0;
  } else {
    if (StatCapPresent(call, 266) && StatGetU32(call, 4) != StatRaw(ctx, kdmPrintMacro)) return 0;
    if (StatCapPresent(call, 268)) {
      if (StatGetU32(call, 8) != StatRaw(ctx, kdmBalanceMacro)) return 0;
      // Balance macro 32 is accepted once the numbers agree, without comparing the user macro
      // switch.
      if (StatGetU32(call, 8) == kMacroBase) return 1;
    }
  }
  return StatSwitch(call) == StatRaw(ctx, kdmUseUserMacro) ? 1 : 0;
}

int GetMacros(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  StatPutU32(call, 4, StatRaw(ctx, kdmPrintMacro));
  StatPutU32(call, 8, StatRaw(ctx, kdmBalanceMacro));
  StatPutU32(call, 12, StatRaw(ctx, kdmUserPrintMacro));
  DWORD use = StatRaw(ctx, kdmUseUserMacro);
  // With balance macros only, the switch is reported as on just for user macro 160; any other
  // number is shown as switched off.
  if (!StatCapPresent(call, 266) && StatCapPresent(call, 268) &&
      StatRaw(ctx, kdmUserPrintMacro) != kUserBalance)
    use = 0;
  StatPutU32(call, kStatSwitchOffset, use);
  return static_cast<int>(kStatRecordSize);
}

// --- 264 toner save ---------------------------------------------------------------------------

int ApplyTonerSave(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  const LONG kind = StatCap(call, 274);
  if (kind == 0) return -1;
  // Kind 2 ties toner save to the user's own balance: the user macro switch must be on and its
  // number must be 160, or the set fails with its own error code.
  if (kind == 2 && !(StatRaw(ctx, kdmUseUserMacro) != 0 && StatRaw(ctx, kdmUserPrintMacro) == kUserBalance)) {
    StatSetError(call, kStatErrUserMacro);
    return -1;
  }
  const DWORD on = StatSwitch(call);
  if (on != 0) {
    const DWORD value = StatValue(call);
    // Here the level is fixed: the request must name the level already set, and nothing is stored.
    // Otherwise the level is tested and stored like any option.
    if (StatCap(call, 275) == 1) {
      if (value != StatRaw(ctx, kdmTonerSave)) return -1;
    } else {
      if (!StatAllowed(ctx, kdmTonerSave, value)) return -1;
      StatStore(ctx, kdmTonerSave, value);
    }
  }
  if (!StatAllowed(ctx, kdmFuncSelectTonerSave, on)) return -1;
  StatStore(ctx, kdmFuncSelectTonerSave, on);
  return 1;
}

int CheckTonerSave(StatusCall& call) {
  // A model without the switch option never reports a match.
  if (OptFindKey(call.ctx, kdmFuncSelectTonerSave) == nullptr) return 0;
  if (StatSwitch(call) == 0) return 1;
  return StatRaw(call.ctx, kdmFuncSelectTonerSave) == StatSwitch(call) &&
                 StatRaw(call.ctx, kdmTonerSave) == StatValue(call)
             ? 1
             : 0;
}

int GetTonerSave(StatusCall& call) {
  StatPutU32(call, kStatValueOffset, StatRaw(call.ctx, kdmTonerSave));
  StatPutU32(call, kStatSwitchOffset, StatRaw(call.ctx, kdmFuncSelectTonerSave));
  return static_cast<int>(kStatRecordSize);
}

// --- 265-269 colour matching ----------------------------------------------------------------

DWORD MatchingCapability(DWORD id) {
  // The capability ids cannot be computed from the item ids: 267 maps to 278, but 268 maps to 280.
  // Other ids give 0.
  switch (id) {
    case 265:
      return 276;
    case 266:
      return 277;
    case 267:
      return 278;
    case 268:
      return 280;
    case 269:
      return 281;
  }
  return 0;
}

int ApplyMatching(StatusCall& call) {
  if (!StatCapPresent(call, MatchingCapability(call.id))) return -1;
  // Item 266 has a meaning only while colour matching is on, so it must be applied after the item
  // that turns it on.
  if (call.id == 266 && StatRaw(call.ctx, kdmColorMatching) == 0) return -1;
  const WORD option = MainOption(call);
  const DWORD value = StatValue(call);
  if (!StatAllowed(call.ctx, option, value)) return -1;
  StatStore(call.ctx, option, value);
  return 1;
}

int CheckMatching(StatusCall& call) { return StatRaw(call.ctx, MainOption(call)) == StatValue(call) ? 1 : 0; }

int GetMatching(StatusCall& call) {
  if (!StatCapPresent(call, MatchingCapability(call.id))) return -1;
  StatPutU32(call, kStatValueOffset, StatRaw(call.ctx, MainOption(call)));
  return static_cast<int>(kStatRecordSize);
}

// Adds the capability gate for 267 and 269, then leaves the range and colour matching conditions
// to ApplyObjectValue.
int ApplyMatchingObject(StatusCall& call) {
  if (!StatCapPresent(call, MatchingCapability(call.id))) return -1;
  return ApplyObjectValue(call);
}

int GetMatchingObject(StatusCall& call) {
  if (!StatCapPresent(call, MatchingCapability(call.id))) return -1;
  return GetObjectValue(call);
}

}  // namespace

// Falls back to the option itself for an object above 2 or an option without a row, so callers can
// pass any option without testing it first.
WORD QryObjectOptionVariant(WORD option, DWORD object) {
  if (object > 2) return option;
  for (const ObjectRow& r : kObjectRows)
    if (r.option == option) return r.variant[object];
  return option;
}

// Example: with adjust mode 1 and object 1, kdmBrightness becomes wdmBrightnessLine; in another
// mode it stays kdmBrightness.
WORD QryAdjustObjectOption(DriverContext* ctx, WORD option) {
  if (StatRaw(ctx, kdmAdjustMode) != 1) return option;
  return QryObjectOptionVariant(option, StatRaw(ctx, kdmAdjustObject));
}

const StatItemOps kStatResolutionOps = {ApplyResolution, StatCheckAlways, GetResolution};
const StatItemOps kStatPlanesOps = {ApplyPlanes, CheckPlanes, GetPlanes};
const StatItemOps kStatObjectValueOps = {ApplyObjectValue, CheckObjectValue, GetObjectValue};
const StatItemOps kStatBalanceOps = {ApplyBalance, CheckBalance, GetBalance};
const StatItemOps kStatMacroOps = {ApplyMacros, CheckMacros, GetMacros};
const StatItemOps kStatTonerSaveOps = {ApplyTonerSave, CheckTonerSave, GetTonerSave};
const StatItemOps kStatMatchingOps = {ApplyMatching, CheckMatching, GetMatching};
// Shares its check with the plain object values, so only apply and get ask for the capability.
const StatItemOps kStatMatchingObjectOps = {ApplyMatchingObject, CheckObjectValue, GetMatchingObject};
