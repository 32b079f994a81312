/*
 * Finds paper sizes and printable areas for the current settings, and the paper code that fits a
 * given size. Standard papers come from the entries of the description's dmPaperSize node, while
 * custom codes go through DescGetCustomSizeExtent, which reads stored slots, free-size options or
 * the device mode. DescGetOutPaperExtent falls back on the current paper when the output follows
 * the page. Queries answer 1 with the result filled in, or 0 with it untouched.
 */
#include "common/devmode/paper_extents.h"

#include <utility>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/derived/custom_paper.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/paper_sync.h"
#include "common/optionkeys/option_keys.h"
#include "common/units/length_units.h"
#include "common/validators/option_validation.h"
#include "common/validators/paper_codes.h"
#include "common/valuemap/option_choices.h"

namespace {

// The kind sits in the low byte of the flags; the higher bits must be masked off before comparing.
WORD LowKind(const DescOptionNode* n) { return DescNodeFlags(n) & 0xFF; }

bool IsPick(const DescOptionNode* n) { return LowKind(n) == kDescPickOne || LowKind(n) == kDescPickMany; }

// PickPage entry and page-record fields.
enum : size_t {
  // Byte offsets into the description's binary records, which have to match its layout exactly.
  // The kPage values apply to a paper entry, the kRec values to the page records chained from it.
  kPagePaperWidth = 24,
  kPagePaperHeight = 28,
  kPageFirstRecord = 32,
  kRecResolution = 8,
  kRecOrientation = 10,
  kRecCondSymbol = 12,
  kRecCondValue = 14,
  kRecX = 16,
  kRecY = 20,
  kRecWidth = 24,
  kRecHeight = 28,
  kRecPaperWidth = 32,
  kRecPaperHeight = 36,
};

const DescValueEntry* FindEntry(const DescOptionNode* node, WORD valueId) {
  // Only pick nodes hold a list of value entries, so the data of another kind must not be walked
  // as one.
  if (!node || !IsPick(node)) return nullptr;
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
    if (DescEntryValueId(e) == valueId) return e;
  return nullptr;
}

const DescOptionNode* PaperNode(const DriverContext* ctx) {
  return DescFindOptionNode(opt::dmPaperSize, ctx);
}

bool Landscape(const DriverContext* ctx) { return OptGetRaw(ctx, opt::dmOrientation) == 2; }

// The context's custom-size slot of a paper code: 0-9 the stored sizes, 10 the
// paper free size, 11 the print free size; -1 for other codes.
int CustomSlotOf(WORD code) {
  if (code >= kPaperStoredFirst && code <= kPaperStoredLast) return code - kPaperStoredFirst;
  if (code == kPaperCustom) return 10;
  return code == kPaperPrintFree ? 11 : -1;
}

void LoadCustomSize(DriverContext* ctx, WORD paperCode) { DmLoadCustomPaperSlot(ctx, paperCode); }

LONG FromDevice(DWORD v) { return static_cast<LONG>(OptDeviceToUser(1, v, 1200)); }

// Whether a page record's condition holds (symbol 0: no condition).
bool ConditionHolds(DriverContext* ctx, const BYTE* rec) {
  const auto symbol = static_cast<WORD>(DescField<int16_t>(rec, kRecCondSymbol));
  if (symbol == 0) return true;
  OptionKey* key = OptFindKeyBySymbol(ctx, symbol);
  // A condition on an option without a key fails, and the record is passed over.
  if (!key) return false;
  return static_cast<LONG>(OptGetValue(ctx, key)) == DescField<int16_t>(rec, kRecCondValue);
}

// The extent of the paper entry of a choice value, swapped in landscape.
int ExtentOfChoice(DriverContext* ctx, DescExtent* extent, WORD choice) {
  const DescValueEntry* e = FindEntry(PaperNode(ctx), choice);
  if (!e) return 0;
  LONG w = DescField<int32_t>(e, kPagePaperWidth), h = DescField<int32_t>(e, kPagePaperHeight);
  // Entries are stored one way round, so the swap makes the result follow the current orientation.
  if (Landscape(ctx)) std::swap(w, h);
  *extent = {w, h};
  return 1;
}

}  // namespace

// Searches the page records of one paper for the current resolution and orientation; the first
// record that also meets its condition wins.
int DescGetImageableArea(DriverContext* ctx, RECT* area, DescExtent* extent, WORD paperValue) {
  const DescOptionNode* paper = PaperNode(ctx);
  if (!paper) return 0;
  const auto resolution = static_cast<int16_t>(OptGet(ctx, opt::kdmDstResolutionW));
  const auto orientation = static_cast<int16_t>(OptGet(ctx, opt::dmOrientation));
  const DescValueEntry* e = FindEntry(paper, paperValue);
  if (!e) return 0;
  const BYTE* first = DescRef(e, kPageFirstRecord);
  // The first pass wants the exact orientation. The second accepts a record of another orientation
  // and turns it by exchanging the axes: x 50, y 100, width 4000, height 6000 gives left 100, top
  // 50, right 6100, bottom 4050.
  for (int pass = 0; pass < 2; ++pass) {
    // The reference at offset 0 of each record leads to the next one, and a null reference ends
    // the chain.
    for (const BYTE* r = first; r; r = DescRef(r, 0)) {
      if (DescField<int16_t>(r, kRecResolution) != resolution) continue;
      if (pass == 0 && DescField<int16_t>(r, kRecOrientation) != orientation) continue;
      if (!ConditionHolds(ctx, r)) continue;
      const LONG x = DescField<int32_t>(r, kRecX), y = DescField<int32_t>(r, kRecY);
      const LONG w = DescField<int32_t>(r, kRecWidth), h = DescField<int32_t>(r, kRecHeight);
      const LONG pw = DescField<int32_t>(r, kRecPaperWidth), ph = DescField<int32_t>(r, kRecPaperHeight);
      if (pass == 0) {
        *area = RECT{x, y, x + w, y + h};
        *extent = {pw, ph};
      } else {
        *area = RECT{y, x, y + h, x + w};
        *extent = {ph, pw};
      }
      return 1;
    }
  }
  return 0;
}

int DescGetPaperExtent(DriverContext* ctx, DescExtent* extent, WORD optionId) {
  const DescOptionNode* paper = PaperNode(ctx);
  if (!paper) return 0;
  // An option id of 0 stands for the paper node's own option. Another option's value is still
  // looked up among the entries of the paper node.
  const WORD id = optionId ? optionId : DescNodeOptionId(paper);
  return ExtentOfChoice(ctx, extent, static_cast<WORD>(OptGet(ctx, id)));
}

int DescGetCurrentPaperExtent(DriverContext* ctx, DescExtent* extent) {
  const DescOptionNode* paper = PaperNode(ctx);
  if (!paper) return 0;
  const auto code = static_cast<DWORD>(OptGetRaw(ctx, DescNodeOptionId(paper)));
  // Custom codes are sorted out first, as their size depends on settings and slots and not on a
  // paper entry.
  if (ValIsCustomPaperCode(code)) return DescGetCustomSizeExtent(ctx, extent, static_cast<WORD>(code), TRUE);
  return DescGetPaperExtent(ctx, extent, 0);
}

int DescGetOutPaperExtent(DriverContext* ctx, DescExtent* extent) {
  const auto code = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOutPaperSize)) & 0xFFFF;
  if (code == 1024) return DescGetCurrentPaperExtent(ctx, extent);
  if (ValIsCustomPaperCode(code)) return DescGetCustomSizeExtent(ctx, extent, static_cast<WORD>(code), FALSE);
  // The extent of that paper code as the current paper would have it.
  OptionKey* key = OptFindKey(ctx, opt::dmPaperSize);
  // The output code is translated through the dmPaperSize key, because the entry searched for
  // belongs to that node and is found by choice, not by paper code.
  if (!key || !PaperNode(ctx)) return 0;
  return ExtentOfChoice(ctx, extent, static_cast<WORD>(OptMapValueToChoice(ctx, key, code)));
}

// The extent is always written and the answer is always 1. A slot read without a work area or a
// known code leaves 0 by 0.
int DescGetCustomSizeExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode, BOOL currentPaper) {
  LONG w = 0, h = 0;
  const int slot = CustomSlotOf(paperCode);
  // The index from CustomSlotOf must agree with the order of customSizes: the stored sizes at 0 to
  // 9, then the two free sizes.
  const CustomPaperSlot* entry = ctx->work && slot >= 0 ? &ctx->work->customSizes[slot] : nullptr;
  auto fromSlot = [&] {
    if (entry) {
      w = FromDevice(static_cast<DWORD>(entry->width));
      h = FromDevice(static_cast<DWORD>(entry->length));
    }
  };
  auto fromFreeSize = [&] {
    w = FromDevice(static_cast<DWORD>(OptGetRaw(ctx, opt::wdmFreeSizeWidth)));
    h = FromDevice(static_cast<DWORD>(OptGetRaw(ctx, opt::wdmFreeSizeLength)));
  };
  const bool byEntry = DmSeams().customExtentTurnsByEntry;
  bool turn = false;
  if (currentPaper) {
    bool fromEntry = true;
    // Bit 2 of dmFields marks dmPaperSize as given. A code other than the custom one is loaded
    // first and its size read afterwards from the free-size options, so the order of the two calls
    // matters.
    if ((OptGetRaw(ctx, opt::dmFields) & 2) != 0 && OptGetRaw(ctx, opt::dmPaperSize) != kPaperCustom) {
      LoadCustomSize(ctx, paperCode);
      fromFreeSize();
    } else if (OptGetRaw(ctx, opt::kdmFuncSelectFreeShortOver) == 1) {
      LoadCustomSize(ctx, paperCode);
      fromSlot();
    } else {
      w = static_cast<int16_t>(OptGetRaw(ctx, opt::dmPaperWidth));
      h = static_cast<int16_t>(OptGetRaw(ctx, opt::dmPaperLength));
      // Remembered for the turn below, where a size from the device mode may be treated
      // differently from one out of a slot.
      fromEntry = false;
    }
    // The common build turns every landscape page; the rendering library's
    // leaves the device mode's own width and length as they are.
    turn = Landscape(ctx) && (fromEntry || !byEntry);
  } else {
    // The print free size is read straight from its own slot, without the load that other codes go
    // through.
    if (paperCode == kPaperPrintFree) {
      fromSlot();
    } else {
      LoadCustomSize(ctx, paperCode);
      fromFreeSize();
    }
    // The output paper: the common build never turns it, the rendering
    // library's by the orientation of its own entry.
    turn = byEntry && entry && entry->orientation == 2;
  }
  if (turn) std::swap(w, h);
  *extent = {w, h};
  return 1;
}

int DescGetCustomPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode) {
  return DescGetCustomSizeExtent(ctx, extent, paperCode, TRUE);
}

int DescGetCustomOutPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode) {
  return DescGetCustomSizeExtent(ctx, extent, paperCode, FALSE);
}

// Returns the first listed paper that matches either way round and is allowed as output, or 0 when
// none does.
WORD DescFindPaperBySize(DriverContext* ctx, LONG width, LONG height, BOOL tolerant) {
  const LONG t = tolerant ? 17 : 0;
  const DescOptionNode* paper = PaperNode(ctx);
  OptionKey* key = OptFindKey(ctx, opt::dmPaperSize);
  if (!paper || !IsPick(paper)) return 0;
  // The tolerance works upwards only. For a table value of 2100, a tolerant search accepts 2100 to
  // 2117 but not 2099; an exact search accepts 2100 alone.
  auto within = [t](LONG v, LONG table) { return v >= table && v <= table + t; };
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(paper)); e; e = DescEntryNext(e)) {
    const LONG ew = DescField<int32_t>(e, kPagePaperWidth), eh = DescField<int32_t>(e, kPagePaperHeight);
    const bool fits = (within(width, ew) && within(height, eh)) || (within(height, ew) && within(width, eh));
    if (!fits) continue;
    // Entries are identified by choice, while callers need a paper code; without a key the entry's
    // own id serves as the code.
    const DWORD code =
        key ? OptMapChoiceToValue(ctx, key, DescEntryValueId(e)) & 0xFFFF : DescEntryValueId(e);
    // A sheet refused here does not end the search, as a later entry of the same size may still be
    // allowed.
    const int allowed = ValIsValueAllowed(opt::kdmOutPaperSize, code, ctx);
    if (allowed == 0 || allowed == 2 || allowed == 3) continue;
    // Custom codes are skipped even when their size fits, so the result names a sheet with a fixed
    // size.
    if (code == kPaperCustom || (code >= kPaperStoredFirst && code <= kPaperStoredLast)) continue;
    return static_cast<WORD>(code);
  }
  return 0;
}
