/*
 * Turns a paper code into dot items (length, width, printable length and width, offsets), once for
 * the source page and once for the destination sheet. Standard papers take them from the
 * description's printable area; custom sizes are loaded into ctx->work->customSizes first and then
 * scaled by a resolution. The items are stored through options into the context's settings, while
 * field bits and the form name go into `w`. Resolution and orientation are read from the same
 * settings, so they must be stored beforehand, and the source items must be current before a
 * destination that follows the page copies them.
 */
#include "common/devmode/paper_sync.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/custom_paper.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/paper_extents.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/text/text_convert.h"
#include "common/units/length_units.h"
#include "common/validators/paper_codes.h"
#include "common/validators/public_field_checks.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"

namespace {

using namespace opt;

constexpr WORD kFollowPage = 1024;
constexpr int kPlain = 0, kSwapInLandscape = 1;

DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }
void Set(DriverContext* ctx, WORD id, DWORD v) { OptSetRaw(ctx, id, v); }

bool Landscape(DriverContext* ctx) { return static_cast<SHORT>(Raw(ctx, dmOrientation)) == 2; }

// Clears before it sets, so a bit named in both arguments ends up set.
void SetFieldBits(BYTE* w, DWORD set, DWORD clear) {
  dm::Put32(w, dm::kOffFields, (dm::Get32(w, dm::kOffFields) & ~clear) | set);
}

// The choice of a paper code through an option's value map.
WORD ChoiceOf(DriverContext* ctx, WORD optionId, DWORD code) {
  // Without a key there is no map to go through, and the code itself, cut to 16 bits, serves as
  // the choice.
  OptionKey* key = OptFindKey(ctx, optionId);
  return static_cast<WORD>(key ? OptMapValueToChoice(ctx, key, code) : code);
}

// Result of one printable-area lookup. Standard papers are stored only when `known` is true; a
// custom size takes just its margins from `rect`.
struct Area {
  bool known = false;
  RECT rect{};
  DescExtent extent{};
};

Area AreaOf(DriverContext* ctx, WORD choice) {
  Area a;
  a.known = DescGetImageableArea(ctx, &a.rect, &a.extent, choice) != 0;
  return a;
}

// Null without working data or when the code maps to no entry of customSizes; the callers then go
// on with a size of 0.
const CustomPaperSlot* SlotOf(DriverContext* ctx, WORD code) {
  if (!ctx->work) return nullptr;
  const int slot = OptCustomPaperSlot(code, ctx);
  return slot >= 0 && slot < kCustomPaperSlots ? &ctx->work->customSizes[slot] : nullptr;
}

// Writes a slot into one set of free-size work items {name, width, length, tray, orientation}.
void SelectSlot(DriverContext* ctx, const CustomPaperSlot& s, WORD nameId, WORD widthId, WORD lengthId,
                WORD trayId, WORD orientId) {
  // The name passes through a narrow buffer, so at most 32 bytes of it plus the terminator reach
  // the option.
  char name[33] = {};
  StrWideToAnsi(name, s.name, sizeof(name));
  name[sizeof(name) - 1] = 0;
  OptionKey* key = OptFindKey(ctx, nameId);
  if (key) {
    WCHAR wide[33] = {};
    StrAnsiToWide(wide, name, 33);
    OptSetString(ctx, key, wide);
  }
  OptSet(ctx, widthId, static_cast<DWORD>(s.width));
  OptSet(ctx, lengthId, static_cast<DWORD>(s.length));
  // The cast to WORD keeps a negative value in 16 bits: -1 is stored as 0xFFFF, not as 0xFFFFFFFF.
  Set(ctx, trayId, static_cast<WORD>(s.tray));
  Set(ctx, orientId, static_cast<WORD>(s.orientation));
}

// Clamps a length in 1/1200 inch to a custom-size limit as the user sees it.
DWORD ClampToLimits(DriverContext* ctx, WORD limitId, DWORD v) {
  // The comparison is made in the user's unit, but a value within the limits is returned as it
  // came, so the conversion's rounding cannot change it. Only a value outside is replaced by the
  // converted limit.
  DWORD least = 0, greatest = 0;
  if (!OptGetCustomSizeLimits(ctx, limitId, &least, &greatest)) return v;
  const DWORD user = OptGetInUserUnit(ctx, 0, static_cast<LONG>(v));
  if (user < least) return OptSetInUserUnit(ctx, 0, static_cast<LONG>(least));
  if (user > greatest) return OptSetInUserUnit(ctx, 0, static_cast<LONG>(greatest));
  return v;
}

// Dots of a length in 1/1200 inch at a resolution; 64-bit products, so no
// stored resolution makes them wrap.
DWORD Dots(DWORD length1200, DWORD dpi) {
  // A length of 13200 (11 inches) at 600 dpi gives 13200 * 600 / 1200 = 6600 dots; a remainder is
  // dropped.
  return static_cast<DWORD>(static_cast<DWORD64>(length1200) * static_cast<WORD>(dpi) / kSettingsDpi);
}

// The six items of one paper: length, width, printable length and width,
// x and y offset.
struct PaperItems {
  // Holds option ids, not values, so one store routine serves both papers. The members share a
  // type, so the initializers below must keep this order: exchanged ids would still compile.
  WORD length, width, prnLength, prnWidth, x, y;
};
constexpr PaperItems kSource = {kdmSrcPaperLengthDot,   kdmSrcPaperWidthDot, kdmSrcPaperPrnLengthDot,
                                kdmSrcPaperPrnWidthDot, kdmSrcXOffset,       kdmSrcYOffset};
constexpr PaperItems kDest = {kdmDstPaperLengthDot,   kdmDstPaperWidthDot, kdmDstPaperPrnLengthDot,
                              kdmDstPaperPrnWidthDot, kdmDstXOffset,       kdmDstYOffset};

// Takes the margins as equal on opposite sides: with a length of 6600 and a top of 100 the
// printable length is 6600 - 2 * 100 = 6400.
void StoreItems(DriverContext* ctx, const PaperItems& p, DWORD length, DWORD width, const RECT& area) {
  Set(ctx, p.length, length);
  Set(ctx, p.width, width);
  Set(ctx, p.prnLength, length - 2 * static_cast<DWORD>(area.top));
  Set(ctx, p.prnWidth, width - 2 * static_cast<DWORD>(area.left));
  Set(ctx, p.x, static_cast<DWORD>(area.left));
  Set(ctx, p.y, static_cast<DWORD>(area.top));
}

// Unlike StoreItems this uses the rectangle's own edges, so unequal margins survive: top 100 and
// bottom 6450 give a printable length of 6350 on a sheet of 6600.
void StoreAreaItems(DriverContext* ctx, const PaperItems& p, const Area& a) {
  Set(ctx, p.length, static_cast<DWORD>(a.extent.height));
  Set(ctx, p.width, static_cast<DWORD>(a.extent.width));
  Set(ctx, p.prnLength, static_cast<DWORD>(a.rect.bottom - a.rect.top));
  Set(ctx, p.prnWidth, static_cast<DWORD>(a.rect.right - a.rect.left));
  Set(ctx, p.x, static_cast<DWORD>(a.rect.left));
  Set(ctx, p.y, static_cast<DWORD>(a.rect.top));
}

void ApplyPaper(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w, int mode) {
  if (!ctx || !ctx->settings) return;
  if (!w) w = ctx->settings;
  const Area area = AreaOf(ctx, ChoiceOf(ctx, optionId, code));
  // Reset before either branch, so a standard paper chosen after an oversized custom page does not
  // inherit the mark. MergePaper in public_fields.cpp reads it to decide whether the public
  // extents count.
  Set(ctx, kdmFuncSelectFreeShortOver, 0);

  if (ValIsUserPaperCode(code, ctx)) {
    // Has to come before SlotOf, which only points at the entry and does not fill it.
    DmLoadSourceCustomPaperSlot(ctx, static_cast<WORD>(code));
    const CustomPaperSlot* s = SlotOf(ctx, static_cast<WORD>(code));
    const DWORD r = Raw(ctx, kdmDstResolutionW);
    // The limits apply to the upright width and length, so clamping comes before the swap below. A
    // missing slot enters as 0 and can be raised to the least size.
    DWORD width = ClampToLimits(ctx, wdmFreeSizeWidth, s ? static_cast<DWORD>(s->width) : 0);
    DWORD length = ClampToLimits(ctx, wdmFreeSizeLength, s ? static_cast<DWORD>(s->length) : 0);
    if ((mode == kSwapInLandscape || DmSeams().customPaperTurnsWithOrientation) && Landscape(ctx))
      std::swap(width, length);
    // 154771/1200 inch is about 32759.9 tenths of a millimetre, just under 32767, the most a
    // signed 16-bit field holds. One side beyond the limit is enough.
    const bool over = length > kDmFreeSizeOverLimit || width > kDmFreeSizeOverLimit;
    Set(ctx, kdmFuncSelectFreeShortOver, over ? 1 : 0);
    StoreItems(ctx, kSource, Dots(length, r), Dots(width, r), area.rect);
    if (over) {
      // The dot items above still carry the oversized page; the public extents are zeroed and
      // deselected, so a reader of `w` goes by the paper code.
      Set(ctx, dmPaperLength, 0);
      Set(ctx, dmPaperWidth, 0);
      SetFieldBits(w, 0, dm::kFieldPaperLength | dm::kFieldPaperWidth);
    } else {
      // A handler that sets `answered` has taken over the two extents, and the default conversion
      // is skipped; the field bits are set in both cases.
      DmPaperExtentEvent block{w, 0};
      CtxSendEvent<kEventPaperExtentWrite>(ctx, &block);
      if (block.answered == 0) {
        Set(ctx, dmPaperLength, OptDeviceToUser(kUserUnitTenthMm, length, kSettingsDpi));
        Set(ctx, dmPaperWidth, OptDeviceToUser(kUserUnitTenthMm, width, kSettingsDpi));
      }
      SetFieldBits(w, dm::kFieldPaperLength | dm::kFieldPaperWidth, 0);
    }
  } else {
    // An unusable code leaves the source items, the extents and the bits of `w` as they were,
    // because the return also skips the paper-size bit at the end.
    if (!ValIsPaperSizeValid(code, ctx) || !area.known) return;
    StoreAreaItems(ctx, kSource, area);
    DescExtent extent{};
    // Looks up the current choice of `optionId`, not `code`, so that option must already hold the
    // code if area and extent are to describe the same paper.
    if (DescGetPaperExtent(ctx, &extent, optionId)) {
      Set(ctx, dmPaperLength, static_cast<DWORD>(extent.height));
      Set(ctx, dmPaperWidth, static_cast<DWORD>(extent.width));
    }
    SetFieldBits(w, 0, dm::kFieldPaperLength | dm::kFieldPaperWidth);
    // The form name names the same paper.
    if (const WCHAR* form = DmFormNameOfPaper(code)) {
      // Clearing the whole field first removes the tail of a longer old name; the loop stops one
      // character short to keep a terminator. Without a known form name the old one stays.
      std::memset(w + dm::kOffFormName, 0, dm::kNameChars * sizeof(WCHAR));
      for (DWORD i = 0; form[i] && i + 1 < dm::kNameChars; ++i)
        dm::Put16(w, dm::kOffFormName + i * sizeof(WCHAR), form[i]);
    }
  }
  SetFieldBits(w, dm::kFieldPaperSize, 0);
}

void ApplyOutPaper(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w, int mode) {
  if (!ctx || !ctx->settings) return;
  // Done before the branches, because the follow-page case returns early and needs these extents
  // too.
  DescExtent out{};
  if (DescGetOutPaperExtent(ctx, &out)) {
    Set(ctx, kdmDstPaperLengthMM, static_cast<DWORD>(out.height));
    Set(ctx, kdmDstPaperWidthMM, static_cast<DWORD>(out.width));
  }
  const bool turnsByEntry = DmSeams().customPaperTurnsWithOrientation;
  if (code == kFollowPage) {
    code = static_cast<WORD>(Raw(ctx, dmPaperSize));
    // Following the page means copying the source items. Without the seam this is done for custom
    // pages only; a standard page goes on to its own area lookup with the code from dmPaperSize.
    if (turnsByEntry || ValIsUserPaperCode(code, ctx)) {
      const WORD from[] = {kSource.length,   kSource.width, kSource.prnLength,
                           kSource.prnWidth, kSource.x,     kSource.y};
      // Paired with `from` by position, so both lists must keep the same order.
      const WORD to[] = {kDest.length, kDest.width, kDest.prnLength, kDest.prnWidth, kDest.x, kDest.y};
      for (int i = 0; i < 6; ++i) Set(ctx, to[i], Raw(ctx, from[i]));
      if (turnsByEntry && ValIsUserPaperCode(code, ctx)) DmLoadCustomPaperSlot(ctx, static_cast<WORD>(code));
      return;
    }
  }
  OptionKey* key = OptFindKey(ctx, optionId);
  // A code the output option does not list, possible when it was taken from the page, is mapped
  // through dmPaperSize instead.
  const WORD choice = key && OptHasChoiceForValue(ctx, key, code) ? ChoiceOf(ctx, optionId, code)
                                                                  : ChoiceOf(ctx, dmPaperSize, code);
  const Area area = AreaOf(ctx, choice);
  if (ValIsUserPaperCode(code, ctx)) {
    DmLoadCustomPaperSlot(ctx, static_cast<WORD>(code));
    const CustomPaperSlot* s = SlotOf(ctx, static_cast<WORD>(code));
    DWORD length = s ? static_cast<DWORD>(s->length) : 0;
    DWORD width = s ? static_cast<DWORD>(s->width) : 0;
    // With the seam the slot's own orientation decides and the job's is ignored; otherwise the
    // job's landscape turns the size, and only in the swapping mode.
    const bool turn = turnsByEntry ? s && s->orientation == 2 : mode == kSwapInLandscape && Landscape(ctx);
    if (turn) std::swap(width, length);
    // Each direction has its own resolution: a length of 12000 at 300 dpi gives 3000 dots, a width
    // of 9600 at 600 dpi gives 4800.
    StoreItems(ctx, kDest, Dots(length, Raw(ctx, kdmDstResolutionH)),
               Dots(width, Raw(ctx, kdmDstResolutionW)), area.rect);
  } else if (ValIsPaperSizeValid(code, ctx) && area.known) {
    StoreAreaItems(ctx, kDest, area);
  }
}

}  // namespace

// The plain form still turns a custom size in landscape when
// DmSeams().customPaperTurnsWithOrientation is set.
void DmApplyPaperSize(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w) {
  ApplyPaper(code, optionId, ctx, w, kPlain);
}
void DmApplyPaperSizeEx(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w) {
  ApplyPaper(code, optionId, ctx, w, kSwapInLandscape);
}
void DmApplyOutPaperSize(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w) {
  ApplyOutPaper(code, optionId, ctx, w, kPlain);
}
void DmApplyOutPaperSizeEx(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w) {
  ApplyOutPaper(code, optionId, ctx, w, kSwapInLandscape);
}

// Works from the extents in 0.1 mm instead of a slot: 2794 is 11 inches, so 6600 dots at 600 dpi.
// The margins are those of the custom paper's area.
void DmComputePaperDots(BYTE* w, DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  // Used as dots per inch, so dmPrintQuality must hold a resolution by now; a negative predefined
  // quality such as -4 would be read as 65532.
  const DWORD a = static_cast<WORD>(Raw(ctx, dmPrintQuality));
  const Area area = AreaOf(ctx, ChoiceOf(ctx, dmPaperSize, kPaperCustom));
  const DWORD length = OptUserToDevice(kUserUnitTenthMm, static_cast<WORD>(Raw(ctx, dmPaperLength)), a);
  const DWORD width = OptUserToDevice(kUserUnitTenthMm, static_cast<WORD>(Raw(ctx, dmPaperWidth)), a);
  StoreItems(ctx, kSource, length, width, area.rect);
}

void DmLoadCustomPaperSlot(DriverContext* ctx, WORD code) {
  if (!ctx || !ctx->work || !ValIsCustomPaperCode(code)) return;
  const int slot = OptCustomPaperSlot(code, ctx);
  // Without a loader seam a stored size keeps what its entry already holds, and that entry is
  // still selected.
  if (code == kPaperCustom || code == kPaperPrintFree) {
    OptLoadFreeSizeSlot(ctx, code, slot);
  } else if (const auto load = DmSeams().loadCustomSize) {
    load(ctx, code);
  }
  SelectSlot(ctx, ctx->work->customSizes[slot], wdmFreeSizeName, wdmFreeSizeWidth, wdmFreeSizeLength,
             wdmFreeSizeTray, wdmFreeSizeOrient);
}

// The load selects the slot as the current custom size, then the same entry is written to the
// source items. A later DmLoadCustomPaperSlot moves only the current one.
void DmLoadSourceCustomPaperSlot(DriverContext* ctx, WORD code) {
  if (!ctx || !ctx->work || !ValIsCustomPaperCode(code)) return;
  DmLoadCustomPaperSlot(ctx, code);
  SelectSlot(ctx, ctx->work->customSizes[OptCustomPaperSlot(code, ctx)], wdmSrcFreeSizeName,
             wdmSrcFreeSizeWidth, wdmSrcFreeSizeLength, wdmSrcFreeSizeTray, wdmSrcFreeSizeOrient);
}

// Even the query of mode 0 loads the slot and so changes the current custom size. Its answer 0 can
// mean tray 0 as well as a code that is not custom.
int DmApplyUserPaperTray(DriverContext* ctx, DWORD code, int mode) {
  if (!ctx || !ctx->work || !ValIsCustomPaperCode(code)) return 0;
  DmLoadCustomPaperSlot(ctx, static_cast<WORD>(code));
  const SHORT tray = ctx->work->customSizes[OptCustomPaperSlot(code, ctx)].tray;
  if (mode == 0) return tray;
  if (mode == 1) {
    Set(ctx, dmDefaultSource, static_cast<WORD>(tray));
    return 1;
  }
  return 0;
}
