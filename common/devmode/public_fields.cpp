/*
 * Brings the public part of a device mode to values the driver accepts. DmMergePublicFields takes
 * the selected fields of an incoming device mode into a working one: it copies them raw, then
 * checks them one after another and replaces what is refused. DmCheckPublicFieldsOf does a similar
 * check on a device mode's own contents. Replacements come from the description's default or from
 * the driver constants. The order matters: orientation is settled before paper, since extents may
 * be turned, and print quality before the y resolution, which repeats it.
 */
#include "common/devmode/public_fields.h"

#include "common/conditions/fallback_resolution.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/custom_paper.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/paper_extents.h"
#include "common/devmode/paper_sync.h"
#include "common/devmode/selectable_values.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/rule_eval.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/units/length_units.h"
#include "common/validators/paper_codes.h"
#include "common/validators/public_field_checks.h"
#include "common/validators/type_check.h"
#include "common/validators/value_helpers.h"
#include "common/valuemap/option_choices.h"

#include <cstring>

namespace {

using namespace dm;

// Driver-constant slots of the public ranges.
constexpr UINT kDcScaleMin = 29;
constexpr UINT kDcScaleMax = 30;
constexpr UINT kDcCopiesMin = 31;
constexpr UINT kDcCopiesMax = 32;

constexpr int kUnitMm = 1;          // 0.1 mm
constexpr DWORD kDeviceDpi = 1200;  // 1/1200 inch

DWORD Slot(const DriverContext* ctx, UINT slot) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, slot));
}
SHORT S16(const BYTE* d, DWORD off) { return static_cast<SHORT>(Get16(d, off)); }
void PutS16(BYTE* d, DWORD off, LONG v) { Put16(d, off, static_cast<WORD>(v)); }

DWORD Fields(const BYTE* d) { return Get32(d, kOffFields); }
void SetBits(BYTE* d, DWORD bits) { Put32(d, kOffFields, Fields(d) | bits); }
void ClearBits(BYTE* d, DWORD bits) { Put32(d, kOffFields, Fields(d) & ~bits); }
void SetBitsIf(BYTE* d, DWORD bits, bool on) { on ? SetBits(d, bits) : ClearBits(d, bits); }

DWORD Raw(const DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

bool Described(WORD id, const DriverContext* ctx) { return DescFindOptionNode(id, ctx) != nullptr; }
WORD Kind(WORD id, const DriverContext* ctx) { return DescGetOptionType(id, ctx); }

// The range of a Numeric node; false when the option is not described as Numeric.
bool NumericRange(WORD id, const DriverContext* ctx, LONG* least, LONG* greatest) {
  // On false the two outputs are left alone; MergeRanged relies on this and fills them with the
  // constants beforehand.
  if (Kind(id, ctx) != kDescNumeric) return false;
  const void* record = DescGetValueList(id, ctx, nullptr);
  if (!record) return false;
  ValNumericBounds(record, least, greatest);
  return true;
}
bool InNumericRange(WORD id, const DriverContext* ctx, LONG v) {
  LONG least = 0, greatest = 0;
  return NumericRange(id, ctx, &least, &greatest) && v >= least && v <= greatest;
}

// A stored value of a public field: through the option key when `w` is the
// context's own device mode (its change mark follows), else into `w` itself.
void StoreS16(BYTE* w, DriverContext* ctx, WORD id, DWORD off, LONG v) {
  // The key form stores the 16-bit pattern, so -3 goes in as 0xFFFD without sign extension.
  if (w == ctx->settings && OptFindKey(ctx, id))
    OptSetRaw(ctx, id, static_cast<UINT64>(static_cast<WORD>(v)));
  else
    PutS16(w, off, v);
}

// The field's description default (stored as its option's choice) when the
// option is described, else the driver constant.
void DefaultOrSlot(BYTE* w, DriverContext* ctx, WORD id, DWORD off, UINT slot) {
  // The reset takes only the context and has no way to reach another device mode, so for any other
  // `w` the constant is written even when the option is described.
  if (Described(id, ctx) && w == ctx->settings)
    DmResetOptionToDefault(ctx, id);
  else
    PutS16(w, off, static_cast<LONG>(Slot(ctx, slot)));
}

// A name field of 32 characters copied with its terminator kept in the field.
void CopyName(BYTE* to, const BYTE* from, DWORD off) {
  // Copies the whole field, whatever follows the terminator included, then forces the last
  // character to 0; a name without a terminator keeps 31 characters.
  std::memcpy(to + off, from + off, kNameChars * sizeof(WCHAR));
  Put16(to, off + (kNameChars - 1) * sizeof(WCHAR), 0);
}
bool NameEmpty(const BYTE* d, DWORD off) { return Get16(d, off) == 0; }
// Null text just empties the field, which is how MergePaperFormName erases a name.
void PutName(BYTE* d, DWORD off, const WCHAR* text) {
  std::memset(d + off, 0, kNameChars * sizeof(WCHAR));
  for (DWORD i = 0; text && text[i] && i + 1 < kNameChars; ++i) Put16(d, off + i * sizeof(WCHAR), text[i]);
}

// A size by length and width: both extents given and no paper code selected.
bool IsSizeByExtent(const BYTE* d) {
  // A selected paper code wins over extents, so a device mode with all three bits set answers
  // false, as does one with an extent of 0 or less.
  const DWORD f = Fields(d);
  return (f & kFieldPaperLength) && (f & kFieldPaperWidth) && !(f & kFieldPaperSize) &&
         S16(d, kOffPaperLength) > 0 && S16(d, kOffPaperWidth) > 0;
}

// The description's extent of the working paper (turned in landscape) into
// the length and width fields.
bool TakeDescribedExtent(BYTE* w, DriverContext* ctx) {
  // The lookup uses the paper and orientation in the context's settings, not those in `w`. The
  // callers therefore use it only when `w` is that device mode, after the new code is stored. For
  // A4 in landscape the length becomes 2100 and the width 2970.
  DescExtent extent{};
  if (!DescGetPaperExtent(ctx, &extent, 0)) return false;
  PutS16(w, kOffPaperLength, extent.height);
  PutS16(w, kOffPaperWidth, extent.width);
  return true;
}

// An incoming name replaces an existing one, but is not taken when `w` has no name yet; then only
// the bit is cleared. An empty incoming name erases the one in `w`.
void MergePaperFormName(BYTE* w, const BYTE* in) {
  if (!NameEmpty(in, kOffFormName)) {
    if (!NameEmpty(w, kOffFormName)) {
      CopyName(w, in, kOffFormName);
      SetBits(w, kFieldFormName);
    } else {
      ClearBits(w, kFieldFormName);
    }
  } else {
    PutName(w, kOffFormName, nullptr);
    ClearBits(w, kFieldFormName);
  }
}

// Takes one of three ways, chosen by `g`, a corrected copy of the incoming field bits: explicit
// extents, a paper code, or an orientation change alone. `in` itself is not changed.
void MergePaper(BYTE* w, const BYTE* in, DriverContext* ctx) {
  const DWORD f = Fields(in);
  const bool shortOver = Raw(ctx, opt::kdmFuncSelectFreeShortOver) == 1;
  const SHORT code = S16(in, kOffPaperSize);
  DWORD g = f;
  // The custom code counts as a size by extents even if the sender selected only the code. With an
  // extent of 0 or less it then takes neither the extent branch nor the code branch.
  if (code == kPaperCustom) g = (g | kFieldPaperLength | kFieldPaperWidth) & ~kFieldPaperSize;
  // Applied after the line above so that it wins: an oversized page has no usable public extents
  // and must go by its code.
  if (shortOver) g = (g & ~(kFieldPaperLength | kFieldPaperWidth)) | kFieldPaperSize;

  const SHORT length = S16(in, kOffPaperLength);
  const SHORT width = S16(in, kOffPaperWidth);
  if ((g & kFieldPaperLength) && (g & kFieldPaperWidth) && width > 0 && length > 0 &&
      !(g & kFieldPaperSize)) {
    PutS16(w, kOffPaperSize, code);
    PutS16(w, kOffPaperLength, length);
    PutS16(w, kOffPaperWidth, width);
    SetBits(w, kFieldPaperLength | kFieldPaperWidth);
    // Whether the paper-size bit accompanies explicit extents depends on this option; otherwise
    // the bit is cleared.
    SetBitsIf(w, kFieldPaperSize, Raw(ctx, opt::kdmHidden2Func24) != 0);
    // Handlers see `w` with the new extents. The free size stored next comes from the incoming
    // length and width, not from anything a handler changed in `w`.
    CtxSendEvent<kEventFreeSizeTaken>(ctx, w);
    DmStoreFreeSize(ctx, length, width);
  } else if (g & kFieldPaperSize) {
    // Through WORD, so a code of 0x8000 or more is not sign-extended before the validators see it.
    const DWORD unsignedCode = static_cast<WORD>(code);
    if (ValIsUserPaperCode(unsignedCode, ctx)) {
      if (shortOver) {
        PutS16(w, kOffPaperSize, code);
        ClearBits(w, kFieldPaperLength | kFieldPaperWidth);
      } else {
        // Fills the entry read below. Its lengths are in 1/1200 inch and the public fields in 0.1
        // mm: 13200 becomes 2794.
        DmLoadCustomPaperSlot(ctx, static_cast<WORD>(unsignedCode));
        const int slot = OptCustomPaperSlot(unsignedCode, ctx);
        if (ctx->work && slot >= 0 && slot < kCustomPaperSlots) {
          const CustomPaperSlot& s = ctx->work->customSizes[slot];
          PutS16(w, kOffPaperLength,
                 static_cast<LONG>(OptDeviceToUser(kUnitMm, static_cast<DWORD>(s.length), kDeviceDpi)));
          PutS16(w, kOffPaperWidth,
                 static_cast<LONG>(OptDeviceToUser(kUnitMm, static_cast<DWORD>(s.width), kDeviceDpi)));
        }
        PutS16(w, kOffPaperSize, code);
        SetBits(w, kFieldPaperLength | kFieldPaperWidth);
      }
    } else if (ValIsPaperSizeValid(unsignedCode, ctx)) {
      PutS16(w, kOffPaperSize, code);
      // For a standard paper the code alone selects the size. The extent fields may still be
      // filled for information, but their bits stay clear.
      ClearBits(w, kFieldPaperLength | kFieldPaperWidth);
      if (!shortOver && w == ctx->settings) TakeDescribedExtent(w, ctx);
    } else {
      // An unknown code was already copied into `w` by the raw copy in DmMergePublicFields, so it
      // has to be overwritten here.
      DefaultOrSlot(w, ctx, opt::dmPaperSize, kOffPaperSize, kDcDefaultPaperSize);
      ClearBits(w, kFieldPaperLength | kFieldPaperWidth);
    }
    // Holds for each outcome above, the default paper included.
    SetBits(w, kFieldPaperSize);
  } else if (g & kFieldOrientation) {
    // The extents follow the new orientation.
    if (!IsSizeByExtent(w) && (Fields(w) & kFieldPaperSize) &&
        !ValIsUserPaperCode(static_cast<WORD>(S16(w, kOffPaperSize)), ctx) && w == ctx->settings)
      TakeDescribedExtent(w, ctx);
  }

  if (g & kFieldFormName) MergePaperFormName(w, in);
}

// The rendering library's paper merge (DmSeams().mergeTakesCustomExtents):
// explicit extents are taken with a custom paper code too, and the extents
// of a custom size follow the orientation. The free size (341, 340) keeps the
// upright extents: the page items turn it for landscape once more.
void TakeExtents(BYTE* w, DriverContext* ctx, SHORT code, SHORT length, SHORT width) {
  // Reads the orientation from `w`, so the orientation merge must have run. In landscape an
  // upright 2000 by 1000 is written as length 1000 and width 2000, while the free size is stored
  // as 2000 by 1000.
  const bool landscape = S16(w, kOffOrientation) == 2;
  // A code that is not custom cannot carry explicit extents and is replaced by the custom code.
  PutS16(w, kOffPaperSize, ValIsCustomPaperCode(static_cast<WORD>(code)) ? code : kPaperCustom);
  PutS16(w, kOffPaperLength, landscape ? width : length);
  PutS16(w, kOffPaperWidth, landscape ? length : width);
  SetBits(w, kFieldPaperLength | kFieldPaperWidth);
  SetBitsIf(w, kFieldPaperSize, Raw(ctx, opt::kdmHidden2Func24) != 0);
  CtxSendEvent<kEventFreeSizeTaken>(ctx, w);
  DmStoreFreeSize(ctx, length, width);
}

// The extents of a custom code's entry into the length and width fields,
// turned for landscape.
void TakeSlotExtents(BYTE* w, DriverContext* ctx, WORD code) {
  DmLoadCustomPaperSlot(ctx, code);
  const int slot = OptCustomPaperSlot(code, ctx);
  // Without an entry the extents and their bits stay as they were.
  if (!ctx->work || slot < 0 || slot >= kCustomPaperSlots) return;
  const CustomPaperSlot& s = ctx->work->customSizes[slot];
  auto mm = [](LONG v) {
    return static_cast<LONG>(OptDeviceToUser(kUnitMm, static_cast<DWORD>(v), kDeviceDpi));
  };
  const bool landscape = S16(w, kOffOrientation) == 2;
  PutS16(w, kOffPaperLength, mm(landscape ? s.width : s.length));
  PutS16(w, kOffPaperWidth, mm(landscape ? s.length : s.width));
  SetBits(w, kFieldPaperLength | kFieldPaperWidth);
}

// Differs from MergePaper in three ways: a selected custom code does not keep explicit extents
// from being taken, the oversize mark is not consulted, and a change of orientation alone also
// recomputes custom extents.
void MergePaperTurning(BYTE* w, const BYTE* in, DriverContext* ctx) {
  const DWORD f = Fields(in);
  const SHORT code = S16(in, kOffPaperSize);
  const SHORT length = S16(in, kOffPaperLength);
  const SHORT width = S16(in, kOffPaperWidth);
  const bool custom = ValIsCustomPaperCode(static_cast<WORD>(code));
  // With a standard code selected the incoming extents are passed over and the code branch below
  // decides.
  if ((f & kFieldPaperLength) && (f & kFieldPaperWidth) && length >= 1 && width >= 1 &&
      (!(f & kFieldPaperSize) || custom)) {
    TakeExtents(w, ctx, code, length, width);
  } else if (f & kFieldPaperSize) {
    const WORD unsignedCode = static_cast<WORD>(code);
    if (ValIsUserPaperCode(unsignedCode, ctx)) {
      PutS16(w, kOffPaperSize, code);
      TakeSlotExtents(w, ctx, unsignedCode);
    } else if (ValIsPaperSizeValid(unsignedCode, ctx)) {
      PutS16(w, kOffPaperSize, code);
      ClearBits(w, kFieldPaperLength | kFieldPaperWidth);
      if (w == ctx->settings) TakeDescribedExtent(w, ctx);
    } else {
      DefaultOrSlot(w, ctx, opt::dmPaperSize, kOffPaperSize, kDcDefaultPaperSize);
      ClearBits(w, kFieldPaperLength | kFieldPaperWidth);
    }
    SetBits(w, kFieldPaperSize);
  } else if (f & kFieldOrientation) {
    const WORD current = static_cast<WORD>(S16(w, kOffPaperSize));
    const bool extents = S16(w, kOffPaperLength) >= 1 && S16(w, kOffPaperWidth) >= 1;
    // A size given by extents or by a custom code is turned from the stored free size; any other
    // selected paper is looked up again further down.
    if (extents && (!(Fields(w) & kFieldPaperSize) || ValIsCustomPaperCode(current))) {
      // The free size keeps its upright extents.
      const LONG l = OptDeviceToUser(kUnitMm, Raw(ctx, opt::kdmPaperFreeSizeLength), kDeviceDpi);
      // Read back from the free size and not from `w`, whose extents may already be turned. A `w`
      // holding 1000 by 2000 in landscape thus returns to 2000 by 1000 in portrait.
      const LONG wd = OptDeviceToUser(kUnitMm, Raw(ctx, opt::kdmPaperFreeSizeWidth), kDeviceDpi);
      // With an empty free size the present extents are kept.
      if (l >= 1 && wd >= 1)
        TakeExtents(w, ctx, static_cast<SHORT>(current), static_cast<SHORT>(l), static_cast<SHORT>(wd));
    } else if (Fields(w) & kFieldPaperSize) {
      if (ValIsUserPaperCode(current, ctx))
        TakeSlotExtents(w, ctx, current);
      else if (w == ctx->settings)
        TakeDescribedExtent(w, ctx);
    }
  }
  if (f & kFieldFormName) MergePaperFormName(w, in);
}

// A ranged field: the value within the range, else the default slot.
void MergeRanged(BYTE* w, const BYTE* in, DriverContext* ctx, WORD id, DWORD off, UINT minSlot, UINT maxSlot,
                 UINT defaultSlot) {
  // The constants are the fallback; a Numeric description overwrites both bounds.
  LONG least = static_cast<LONG>(Slot(ctx, minSlot));
  LONG greatest = static_cast<LONG>(Slot(ctx, maxSlot));
  NumericRange(id, ctx, &least, &greatest);
  const SHORT v = S16(in, off);
  // A value out of range is not moved to the nearest bound: with a range of 1 to 99, 150 gives the
  // default and not 99.
  PutS16(w, off, v >= least && v <= greatest ? v : static_cast<LONG>(Slot(ctx, defaultSlot)));
}

// A 32-bit field taken when its validator accepts it (bit set), else the slot (bit unchanged).
void MergeChecked32(BYTE* w, const BYTE* in, DriverContext* ctx, DWORD bit, DWORD off, UINT slot,
                    int (*valid)(DWORD, DriverContext*)) {
  // An unselected field leaves `w` alone. For a selected one DmMergePublicFields has already
  // copied the raw value, so a refusal must write the slot over it.
  if (!(Fields(in) & bit)) return;
  const DWORD v = Get32(in, off);
  if (valid(v, ctx)) {
    Put32(w, off, v);
    SetBits(w, bit);
  } else {
    Put32(w, off, Slot(ctx, slot));
  }
}

// The x resolution of a resolution code, 0 when the code has no row.
WORD XDpiOf(DWORD code) {
  // Looks the code up by its low 16 bits. The callers treat 0 as no resolution and do not store
  // it.
  const ResolutionRow* row = CapsFindResolution(static_cast<uint16_t>(code));
  return row ? row->xDpi : 0;
}

bool Accepted(int check) { return check == 1 || check == 5; }

void StoreQuality(BYTE* w, DriverContext* ctx, LONG v) {
  StoreS16(w, ctx, opt::dmPrintQuality, kOffPrintQuality, v);
}

}  // namespace

// Converts from 0.1 mm to 1/1200 inch, so 2540 (10 inches) is stored as 12000. Callers pass the
// upright length and width; the orientation is not looked at here.
void DmStoreFreeSize(DriverContext* ctx, LONG length, LONG width) {
  OptSetRaw(ctx, opt::kdmPaperFreeSizeLength,
            OptUserToDevice(kUnitMm, static_cast<DWORD>(length), kDeviceDpi));
  OptSetRaw(ctx, opt::kdmPaperFreeSizeWidth, OptUserToDevice(kUnitMm, static_cast<DWORD>(width), kDeviceDpi));
}

// Acts only when both extent bits are set, both extents are positive and the code is a custom one;
// otherwise the stored free size stays as it was.
void DmFreeSizeFollowsPage(const BYTE* w, DriverContext* ctx) {
  if (!w || !ctx || !ctx->settings) return;
  const SHORT length = S16(w, kOffPaperLength), width = S16(w, kOffPaperWidth);
  const DWORD both = kFieldPaperLength | kFieldPaperWidth;
  if ((Fields(w) & both) == both && length >= 1 && width >= 1 &&
      ValIsCustomPaperCode(static_cast<WORD>(S16(w, kOffPaperSize))))
    DmStoreFreeSize(ctx, length, width);
}

// Null for a code without a row, custom codes among them: ApplyPaper then leaves the form name as
// it is, and DmCheckPublicFieldsOf falls back to a constant. The text is static and must not be
// freed.
const WCHAR* DmFormNameOfPaper(DWORD code) {
  // The built-in forms of the Windows spooler carry the DMPAPER code as their
  // index (form n is paper code n); their names as EnumForms gives them. Rows:
  // the model's standard papers (the description's dmPaperSize list).
  static constexpr struct {
    WORD code;
    const WCHAR* name;
  } kForms[] = {
      {1, TEXT("Letter")},
      {3, TEXT("Tabloid")},
      {5, TEXT("Legal")},
      {6, TEXT("Statement")},
      {7, TEXT("Executive")},
      {8, TEXT("A3")},
      {9, TEXT("A4")},
      {11, TEXT("A5")},
      {12, TEXT("B4 (JIS)")},
      {13, TEXT("B5 (JIS)")},
      {14, TEXT("Folio")},
      {20, TEXT("Envelope #10")},
      {27, TEXT("Envelope DL")},
      {28, TEXT("Envelope C5")},
      {37, TEXT("Envelope Monarch")},
      {43, TEXT("Japanese Postcard")},
      {70, TEXT("A6")},
  };
  for (const auto& f : kForms)
    if (f.code == code) return f.name;
  return nullptr;
}

// Sorting counts as selectable unless the one remaining value is 0: {0} gives false, {0, 1} and
// {1} give true. A failed lookup or an empty list gives false.
bool DmIsSortSelectable(DriverContext* ctx) {
  DWORD values[2] = {};
  UINT count = 0;
  const int got = ValGetSelectableValues(ctx, opt::kdmSortType, 2, values, &count);
  if (got < 0 || count == 0) return false;
  return !(count == 1 && values[0] == 0);
}

// Settles the quality in steps, each able to replace the result of the one before: the asked
// value, the destination resolution that supports it, the user's quality macro, and last the
// fallback resolution.
void DmApplyPrintQuality(BYTE* w, const BYTE* in, DriverContext* ctx) {
  if (!w || !in || !ctx) return;
  const SHORT asked = S16(in, kOffPrintQuality);
  OptionKey* dstW = OptFindKey(ctx, opt::kdmDstResolutionW);
  // A predefined quality is one of the negative Windows codes such as draft or high; it names no
  // resolution, so the default takes its place.
  if (ValIsPredefinedQuality(asked)) {
    DefaultOrSlot(w, ctx, opt::dmPrintQuality, kOffPrintQuality, kDcDefaultPrintQuality);
  } else if (ValIsPrintQualityValid(static_cast<DWORD>(static_cast<LONG>(asked)), ctx)) {
    PutS16(w, kOffPrintQuality, asked);
  } else if (dstW) {
    // `value` goes in as the asked quality and is read back after the event, so a handler chooses
    // the replacement by changing it.
    DmOptionDefaultEvent block{w, dstW, static_cast<DWORD>(static_cast<LONG>(asked))};
    CtxSendEvent<kEventOptionDefault>(ctx, &block);
    StoreQuality(w, ctx, static_cast<LONG>(block.value));
  } else {
    PutS16(w, kOffPrintQuality, static_cast<LONG>(Slot(ctx, kDcDefaultPrintQuality)));
  }

  // The destination resolution the quality needs.
  const SHORT quality = S16(w, kOffPrintQuality);
  // With a Numeric kdmDstResolutionW the check runs on resolution codes of kdmDstResolutionBoth,
  // and the dpi must be translated to a code first. Otherwise the quality is tested directly
  // against kdmDstResolutionW.
  const bool byCode = Kind(opt::kdmDstResolutionW, ctx) == kDescNumeric;
  OptionKey* tested = nullptr;
  DWORD candidate = static_cast<DWORD>(static_cast<LONG>(quality));
  if (byCode) {
    tested = OptFindKey(ctx, opt::kdmDstResolutionBoth);
    candidate = Raw(ctx, opt::kdmDstResolutionBoth);
    // The code already set is kept only while a user macro is in use and its x resolution equals
    // the quality; in other cases a code is searched for.
    if (Raw(ctx, opt::kdmUseUserMacro) != 1 || XDpiOf(candidate) == 0 || XDpiOf(candidate) != quality) {
      candidate = static_cast<DWORD>(static_cast<LONG>(quality));
      const uint16_t dpi = static_cast<uint16_t>(quality);
      // Several codes can share one x resolution, so the rows are walked until the option accepts
      // one; code 0 ends the walk. If none is accepted the candidate remains the dpi value and
      // goes to the check below.
      for (uint16_t code = CapsResolutionByXDpi(dpi); code != 0;
           code = CapsResolutionByXDpiAfter(dpi, code)) {
        if (Accepted(ValCheckValueByType(tested, opt::kdmDstResolutionBoth, code, ctx))) {
          candidate = code;
          break;
        }
      }
    }
  } else {
    tested = dstW;
  }
  // Without a usable key there is nothing to test against, and the quality stands.
  if (tested && tested->id != 0) {
    const WORD id = static_cast<WORD>(tested->id);
    if (!Accepted(ValCheckValueByType(tested, id, candidate, ctx))) {
      DmOptionDefaultEvent block{w, tested, candidate};
      CtxSendEvent<kEventOptionDefault>(ctx, &block);
      if (byCode) {
        // Here the handler's answer is a resolution code, so its x resolution is stored; a code
        // without a row changes nothing.
        if (const WORD dpi = XDpiOf(block.value)) StoreQuality(w, ctx, dpi);
      } else {
        StoreQuality(w, ctx, static_cast<LONG>(block.value));
      }
    }
  }

  // A quality macro of the user names its own resolution.
  const DWORD merge = ctx->work ? ctx->work->mergeFlags : 0;
  const DWORD macro = Raw(ctx, opt::kdmUserPrintMacro);
  const auto loadQuality = DmSeams().loadQualitySlot;
  if (loadQuality && Raw(ctx, opt::kdmUseUserMacro) == 1 && (merge & 0x2000000) && (merge & 0x4) &&
      ((macro >= 32 && macro <= 39) || macro == 160)) {
    // Taken before the load, which may change the settings that `w` can point to.
    const SHORT remembered = S16(w, kOffPrintQuality);
    // Only the resolution is wanted from the macro's slot, so the load runs between a push and a
    // pop of the settings. The value must be read before the pop, and no path may leave in
    // between.
    CtxSnapshotPush(ctx);
    // Macros 32 to 39 become slots 0 to 7, and 160 becomes 128.
    loadQuality(ctx, static_cast<int>(macro - 32));
    const SHORT read = static_cast<SHORT>(Raw(ctx, opt::kdmDstResolutionW));
    CtxSnapshotPop(ctx, TRUE);
    if (read != remembered) StoreQuality(w, ctx, read);
  }

  // A nonzero fallback overrides everything decided so far unless this flag is set.
  if (!(merge & 0x10000000)) {
    if (const WORD fallback = CondGetFallbackResolution(ctx)) StoreQuality(w, ctx, fallback);
  }
  SetBits(w, kFieldPrintQuality);
}

// Fields that `in` does not select mostly keep their value in `w`; the y resolution and collate
// are rewritten regardless, and the scale bit is always cleared.
void DmMergePublicFields(BYTE* w, const BYTE* in, DriverContext* ctx) {
  if (!w || !in || !ctx) return;
  const DWORD f = Fields(in);

  // The fields the incoming device mode selects, as they come.
  struct Copied {
    DWORD bit, off, size;
  };
  // The raw copy moves values but sets no bit in dmFields; the steps below do that. A value they
  // refuse is already in `w` by then and must be overwritten, not just ignored.
  static constexpr Copied kCopied[] = {
      {kFieldOrientation, kOffOrientation, 2},
      {kFieldPaperSize, kOffPaperSize, 2},
      {kFieldPaperLength, kOffPaperLength, 2},
      {kFieldPaperWidth, kOffPaperWidth, 2},
      {kFieldScale, kOffScale, 2},
      {kFieldCopies, kOffCopies, 2},
      {kFieldDefaultSource, kOffDefaultSource, 2},
      {kFieldPrintQuality, kOffPrintQuality, 2},
      {kFieldColor, kOffColor, 2},
      {kFieldDuplex, kOffDuplex, 2},
      {kFieldYResolution, kOffYResolution, 2},
      {kFieldTTOption, kOffTTOption, 2},
      {kFieldCollate, kOffCollate, 2},
      {kFieldIcmMethod, kOffIcmMethod, 4},
      {kFieldIcmIntent, kOffIcmIntent, 4},
      {kFieldMediaType, kOffMediaType, 4},
      {kFieldDitherType, kOffDitherType, 4},
  };
  for (const Copied& c : kCopied)
    if (f & c.bit) std::memcpy(w + c.off, in + c.off, c.size);

  if (f & kFieldDefaultSource) {
    // The signed field is widened with its sign, so the validator sees 0xFFFF as 0xFFFFFFFF. The
    // orientation, duplex, color and TrueType checks do the same.
    if (!ValIsDefaultSourceValid(static_cast<DWORD>(static_cast<LONG>(S16(in, kOffDefaultSource))), ctx))
      DefaultOrSlot(w, ctx, opt::dmDefaultSource, kOffDefaultSource, kDcDefaultSource);
    SetBits(w, kFieldDefaultSource);
  }
  // Must precede the paper merge, which reads the orientation from `w` or from the settings to
  // turn the extents.
  if (f & kFieldOrientation) {
    if (!ValIsOrientationValid(static_cast<DWORD>(static_cast<LONG>(S16(in, kOffOrientation))), ctx))
      DefaultOrSlot(w, ctx, opt::dmOrientation, kOffOrientation, kDcDefaultOrientation);
    SetBits(w, kFieldOrientation);
  }

  if (DmSeams().mergeTakesCustomExtents)
    MergePaperTurning(w, in, ctx);
  else
    MergePaper(w, in, ctx);

  if (f & kFieldScale)
    MergeRanged(w, in, ctx, opt::dmScale, kOffScale, kDcScaleMin, kDcScaleMax, kDcDefaultScale);
  // The merged scale value remains in its field, but is not announced as selected.
  ClearBits(w, kFieldScale);
  if (f & kFieldCopies) {
    MergeRanged(w, in, ctx, opt::dmCopies, kOffCopies, kDcCopiesMin, kDcCopiesMax, kDcDefaultCopies);
    SetBits(w, kFieldCopies);
  }
  // Only the value is corrected; the media type's bit is left as it is.
  if ((f & kFieldMediaType) && !ValIsMediaTypeValid(Get32(in, kOffMediaType), ctx))
    Put32(w, kOffMediaType, Slot(ctx, kDcDefaultMediaType));

  if (f & kFieldPrintQuality) DmApplyPrintQuality(w, in, ctx);
  // Follows the settled print quality, so a y resolution copied from `in` does not survive and
  // both directions report the same number.
  PutS16(w, kOffYResolution, S16(w, kOffPrintQuality));
  SetBits(w, kFieldYResolution);

  if (f & kFieldDuplex) {
    if (!ValIsDuplexValid(static_cast<DWORD>(static_cast<LONG>(S16(in, kOffDuplex))), ctx))
      PutS16(w, kOffDuplex, static_cast<LONG>(Slot(ctx, kDcDefaultDuplex)));
    SetBits(w, kFieldDuplex);
  }
  if (f & kFieldColor) {
    if (!ValIsColorValid(static_cast<DWORD>(static_cast<LONG>(S16(in, kOffColor))), ctx))
      PutS16(w, kOffColor, static_cast<LONG>(Slot(ctx, kDcDefaultColor)));
    SetBits(w, kFieldColor);
  }
  if (f & kFieldTTOption) {
    // A refused value is replaced by the constant while the bit keeps its earlier state.
    if (ValIsTTOptionValid(static_cast<DWORD>(static_cast<LONG>(S16(in, kOffTTOption))), ctx))
      SetBits(w, kFieldTTOption);
    else
      PutS16(w, kOffTTOption, static_cast<LONG>(Slot(ctx, kDcDefaultTTOption)));
  }

  // Starts from no collation, which is also the final state when sorting cannot be selected.
  ClearBits(w, kFieldCollate);
  PutS16(w, kOffCollate, 0);
  if (DmIsSortSelectable(ctx)) {
    SetBits(w, kFieldCollate);
    // An incoming collate field counts as on only when it is exactly 1; if `in` does not select
    // the field, the driver's own sort option supplies the value.
    const bool collate =
        (f & kFieldCollate) ? S16(in, kOffCollate) == 1 : Raw(ctx, opt::kdmFuncSelectSort) != 0;
    PutS16(w, kOffCollate, collate ? 1 : 0);
  }

  MergeChecked32(w, in, ctx, kFieldIcmMethod, kOffIcmMethod, kDcDefaultICMMethod, ValIsIcmMethodValid);
  MergeChecked32(w, in, ctx, kFieldIcmIntent, kOffIcmIntent, kDcDefaultICMIntent, ValIsIcmIntentValid);
  MergeChecked32(w, in, ctx, kFieldDitherType, kOffDitherType, kDcDefaultDitherType, ValIsDitherTypeValid);
}

namespace {

// The print-quality row of the check: a value the description supports, or a
// predefined quality, else the driver constant; the bit is set.
void CheckPrintQuality(BYTE* d, DriverContext* ctx) {
  const WORD kind = Kind(opt::dmPrintQuality, ctx);
  const SHORT v = S16(d, kOffPrintQuality);
  // A Numeric option checks its range, a PickOne option takes any positive value, and both also
  // accept the predefined qualities, which are negative and fail the first two tests.
  const bool listed = (kind == kDescNumeric && InNumericRange(opt::dmPrintQuality, ctx, v)) ||
                      (kind == kDescPickOne && v > 0) ||
                      ((kind == kDescNumeric || kind == kDescPickOne) && ValIsPredefinedQuality(v));
  if (!listed) PutS16(d, kOffPrintQuality, static_cast<LONG>(Slot(ctx, kDcDefaultPrintQuality)));
  SetBits(d, kFieldPrintQuality);
}

// A paper extent row: a positive described value sets its bit when the other
// extent is positive too; 0 stays; anything else becomes the slot, bit cleared.
void CheckExtent(BYTE* d, DriverContext* ctx, WORD id, DWORD off, DWORD otherOff, DWORD bit, UINT slot) {
  // A length of 2970 with a width of 0 keeps its value but loses its bit, since one extent alone
  // gives no size. A length of -5 is replaced by the slot.
  const SHORT v = S16(d, off);
  if (Kind(id, ctx) == kDescNumeric && v > 0) {
    SetBitsIf(d, bit, S16(d, otherOff) > 0);
  } else if (v != 0) {
    PutS16(d, off, static_cast<LONG>(Slot(ctx, slot)));
    ClearBits(d, bit);
  }
}

// A PickOne row of a 32-bit field: non-zero kept with its bit set (when the
// row sets one), else the slot.
void CheckPickOne32(BYTE* d, DriverContext* ctx, WORD id, DWORD off, UINT slot, DWORD bit) {
  // The media type passes 0 for `bit`, so its selection is left untouched. A replaced value does
  // not change the bit either.
  if (Kind(id, ctx) == kDescPickOne && Get32(d, off) != 0) {
    if (bit) SetBits(d, bit);
  } else {
    Put32(d, off, Slot(ctx, slot));
  }
}

}  // namespace

void DmCheckPublicFields(DriverContext* ctx) {
  if (ctx) DmCheckPublicFieldsOf(ctx->settings, ctx);
}

// Judges each field by the kind its option has in the description and then by a plain range; a
// field that fails gets the driver constant. Unlike the merge it has no incoming device mode and
// works on `d` in place, so later rows see what earlier ones corrected.
void DmCheckPublicFieldsOf(BYTE* d, DriverContext* ctx) {
  if (!ctx || !d) return;

  if (!Described(opt::dmSpecVersion, ctx))
    Put16(d, kOffSpecVersion, static_cast<WORD>(Slot(ctx, kDcSpecVersion)));
  if (!Described(opt::dmDriverVersion, ctx))
    Put16(d, kOffDriverVersion, static_cast<WORD>(Slot(ctx, kDcDriverVersion)));
  // CtxGetDmPrivatePart adds this stored size to reach the private part, so it must match the real
  // layout.
  if (!Described(opt::dmSize, ctx)) Put16(d, kOffSize, kPublicSize);
  if (!Described(opt::dmDriverExtra, ctx)) Put16(d, kOffDriverExtra, kPrivateSize);
  // Replaces the whole word of bits, so it has to come before the rows below, which set and clear
  // single bits in it.
  if (!Described(opt::dmFields, ctx)) Put32(d, kOffFields, Slot(ctx, kDcFields));

  const SHORT orientation = S16(d, kOffOrientation);
  if (!(Kind(opt::dmOrientation, ctx) == kDescPickOne && (orientation == 1 || orientation == 2)))
    PutS16(d, kOffOrientation, static_cast<LONG>(Slot(ctx, kDcDefaultOrientation)));
  SetBits(d, kFieldOrientation);

  const SHORT paper = S16(d, kOffPaperSize);
  // Accepts the Windows paper numbers 1 to 118 and the driver-defined range from 256. The field is
  // signed, so a code of 0x8000 or more reads as negative and is replaced.
  if (!(Kind(opt::dmPaperSize, ctx) == kDescPickPage && ((paper >= 1 && paper <= 118) || paper >= 256)))
    PutS16(d, kOffPaperSize, static_cast<LONG>(Slot(ctx, kDcDefaultPaperSize)));
  SetBits(d, kFieldPaperSize);

  // Length goes first, so the width row tests the length as corrected here, while this row still
  // sees the width as it came.
  CheckExtent(d, ctx, opt::dmPaperLength, kOffPaperLength, kOffPaperWidth, kFieldPaperLength,
              kDcDefaultPaperLength);
  CheckExtent(d, ctx, opt::dmPaperWidth, kOffPaperWidth, kOffPaperLength, kFieldPaperWidth,
              kDcDefaultPaperWidth);

  const SHORT scale = S16(d, kOffScale);
  const WORD scaleKind = Kind(opt::dmScale, ctx);
  // The scale bit is not touched in either case.
  if (!((scaleKind == kDescPickOne && scale > 0) || InNumericRange(opt::dmScale, ctx, scale)))
    PutS16(d, kOffScale, static_cast<LONG>(Slot(ctx, kDcDefaultScale)));

  const SHORT copies = S16(d, kOffCopies);
  if (!(InNumericRange(opt::dmCopies, ctx, copies) && copies > 0))
    PutS16(d, kOffCopies, static_cast<LONG>(Slot(ctx, kDcDefaultCopies)));
  SetBits(d, kFieldCopies);

  const SHORT source = S16(d, kOffDefaultSource);
  // Windows numbers its own trays 1 to 15 and leaves 256 and up to drivers; the gap between is
  // refused.
  if (!(Kind(opt::dmDefaultSource, ctx) == kDescPickSlot && ((source >= 1 && source <= 15) || source >= 256)))
    PutS16(d, kOffDefaultSource, static_cast<LONG>(Slot(ctx, kDcDefaultSource)));
  SetBits(d, kFieldDefaultSource);

  CheckPrintQuality(d, ctx);

  // A color that fails is replaced by the constant, but its bit is not changed.
  if (Kind(opt::dmColor, ctx) == kDescPickOne && S16(d, kOffColor) > 0)
    SetBits(d, kFieldColor);
  else
    PutS16(d, kOffColor, static_cast<LONG>(Slot(ctx, kDcDefaultColor)));

  const WORD duplexKind = Kind(opt::dmDuplex, ctx);
  if (!((duplexKind == kDescPickOne || duplexKind == kDescBoolean) && S16(d, kOffDuplex) > 0))
    PutS16(d, kOffDuplex, static_cast<LONG>(Slot(ctx, kDcDefaultDuplex)));
  SetBits(d, kFieldDuplex);

  const SHORT y = S16(d, kOffYResolution);
  // Three outcomes: a valid y resolution stays and its bit is set, a description without print
  // quality gives the constant, and otherwise the checked print quality is repeated. The last two
  // leave the bit alone.
  if ((Kind(opt::dmYResolution, ctx) == kDescPickOne && y > 0) ||
      InNumericRange(opt::dmYResolution, ctx, y)) {
    SetBits(d, kFieldYResolution);
  } else if (!Described(opt::dmPrintQuality, ctx)) {
    PutS16(d, kOffYResolution, static_cast<LONG>(Slot(ctx, kDcDefaultYResolution)));
  } else {
    CheckPrintQuality(d, ctx);
    PutS16(d, kOffYResolution, S16(d, kOffPrintQuality));
  }

  if (!(Kind(opt::dmTTOption, ctx) == kDescPickOne && S16(d, kOffTTOption) > 0))
    PutS16(d, kOffTTOption, static_cast<LONG>(Slot(ctx, kDcDefaultTTOption)));
  SetBits(d, kFieldTTOption);

  if (DmIsSortSelectable(ctx)) {
    // A collate field already selected is trusted as it stands; only a missing one is filled from
    // the sort option.
    if (!(Fields(d) & kFieldCollate)) {
      PutS16(d, kOffCollate, Raw(ctx, opt::kdmFuncSelectSort) != 0 ? 1 : 0);
      SetBits(d, kFieldCollate);
    }
  } else {
    PutS16(d, kOffCollate, 0);
    ClearBits(d, kFieldCollate);
  }

  // Runs after the paper row, because the replacement name in the other branch depends on the
  // corrected paper code.
  if (Described(opt::dmFormName, ctx) && !NameEmpty(d, kOffFormName)) {
    Put16(d, kOffFormName + (kNameChars - 1) * sizeof(WCHAR), 0);
    SetBits(d, kFieldFormName);
  } else {
    // The form of the paper the device mode now has, else the constant.
    const WCHAR* form = DmFormNameOfPaper(static_cast<WORD>(S16(d, kOffPaperSize)));
    PutName(d, kOffFormName, form ? form : TblGetConstantText(ctx, kDcDefaultFormName));
    ClearBits(d, kFieldFormName);
  }

  CheckPickOne32(d, ctx, opt::dmICMMethod, kOffIcmMethod, kDcDefaultICMMethod, kFieldIcmMethod);
  CheckPickOne32(d, ctx, opt::dmICMIntent, kOffIcmIntent, kDcDefaultICMIntent, kFieldIcmIntent);
  CheckPickOne32(d, ctx, opt::dmMediaType, kOffMediaType, kDcDefaultMediaType, 0);
  CheckPickOne32(d, ctx, opt::dmDitherType, kOffDitherType, kDcDefaultDitherType, kFieldDitherType);
}
