/*
 * Maps custom paper codes to slot numbers and back, fills the free-size slots from option keys,
 * and converts between 0.01 inch and 0.1 mm. The code-to-slot search runs the slot-to-code mapping
 * over each slot, so the numbering is defined in one place. Slot contents live in the context's
 * work area and change only when a free-size load matches a table row. The unit tests combine the
 * current paper code with the display unit and store nothing.
 */
#include "common/derived/custom_paper.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"

namespace {

constexpr UINT kFreeSizeNameString = 752;
constexpr UINT kPrintFreeSizeNameString = 753;
constexpr DWORD kFreeSizeNameChars = 32;

struct FreeSizeKeys {
  DWORD code;
  UINT nameString;
  WORD width, length, tray, orientation;
};

// One row per free size; the loader picks the row by code, so 256 and 448 share the same loading
// steps.
constexpr FreeSizeKeys kFreeSizes[] = {
    {kPaperCustom, kFreeSizeNameString, opt::kdmPaperFreeSizeWidth, opt::kdmPaperFreeSizeLength,
     opt::kdmPaperFreeSizeTray, opt::kdmPaperFreeSizeOrient},
    {kPaperPrintFree, kPrintFreeSizeNameString, opt::kdmPrintFreeSizeWidth, opt::kdmPrintFreeSizeLength,
     opt::kdmPrintFreeSizeTray, opt::kdmPrintFreeSizeOrient},
};

// Only code 256 counts here; the print free size 448 and the stored sizes 384-393 do not.
BOOL IsCustomPaper(DriverContext* ctx) { return OptGetRaw(ctx, opt::dmPaperSize) == kPaperCustom; }

}  // namespace

BOOL OptIsStoredPaperCode(DWORD code) { return code >= kPaperStoredFirst && code <= kPaperStoredLast; }

int OptCustomPaperSlotCount(const DriverContext*) { return kStoredCustomSizes + 2; }

DWORD OptCustomPaperCode(int slot, int count, const DriverContext*) {
  if (slot < 0 || slot >= count) return 0;
  if (slot < kStoredCustomSizes) return kPaperStoredFirst + slot;
  if (slot == kStoredCustomSizes) return kPaperCustom;
  if (slot == kStoredCustomSizes + 1) return kPaperPrintFree;
  return 0;
}

// An unknown code gives 0, which is also the slot of code 384, so a caller that must tell them
// apart has to check the code first.
int OptCustomPaperSlot(DWORD code, const DriverContext* ctx) {
  int count = OptCustomPaperSlotCount(ctx);
  for (int slot = 0; slot < count; ++slot)
    if (OptCustomPaperCode(slot, count, ctx) == code) return slot;
  return 0;
}

void OptLoadFreeSizeSlot(DriverContext* ctx, DWORD code, int slot) {
  // The range check keeps the index inside the context's slot array before anything is written.
  if (slot < 0 || slot >= kCustomPaperSlots) return;
  for (const FreeSizeKeys& k : kFreeSizes) {
    if (k.code != code) continue;
    CustomPaperSlot& s = ctx->work->customSizes[slot];
    UiResLoadString(ctx, k.nameString, s.name, kFreeSizeNameChars + 1, FALSE);
    s.width = static_cast<LONG>(OptGet(ctx, k.width));
    s.length = static_cast<LONG>(OptGet(ctx, k.length));
    s.tray = static_cast<SHORT>(OptGetRaw(ctx, k.tray));
    s.orientation = static_cast<SHORT>(OptGetRaw(ctx, k.orientation));
    return;
  }
}

BOOL OptIsCustomPaperInch(DriverContext* ctx) { return IsCustomPaper(ctx) && !OptIsMetricUnit(ctx); }

BOOL OptIsCustomPaperMm(DriverContext* ctx) { return IsCustomPaper(ctx) && OptIsMetricUnit(ctx); }

// The division truncates, so the loop raises the result until it converts back to v. For v = 1 the
// first result is 2, which converts back to 0; 3 converts back to 1 and is returned.
DWORD OptInchToMmCeil(DWORD v) {
  // 64-bit intermediates: the 32-bit products overflow above 16,909,320.
  DWORD64 r = static_cast<DWORD64>(v) * 254 / 100;
  while (r * 100 / 254 < v) ++r;
  return static_cast<DWORD>(r);
}

DWORD OptMmToInch(DWORD v) { return static_cast<DWORD>(static_cast<DWORD64>(v) * 100 / 254); }
