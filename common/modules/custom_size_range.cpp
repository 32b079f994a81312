/*
 * Finds the allowed range of a custom-size item in tables keyed by system, tray and orientation.
 * The model's place in the model list picks the table, the first fitting row gives the metric or
 * inch bounds, and each bound is widened to a value the display can show. For a dialog item, the
 * control id decides between length and width, and the current dialog decides which options supply
 * the tray and orientation.
 */
#include "common/modules/custom_size_range.h"

#include <algorithm>
#include <iterator>

#include "common/context/context_seams.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/supported_models.h"
#include "common/valuemap/user_units.h"

namespace {

constexpr WORD kDialogFreeSize = 1017;       // KPD_IDD_DIALOG_FREESIZE
constexpr WORD kDialogFreeSizeInput = 1041;  // KPD_IDD_DIALOG_FREESIZE_INPUT
constexpr WORD kSystemWin9x = 1, kSystemNt = 2, kSystemBoth = 3;

// The last six ids are the length edits and spins of the input dialog, so typing and spinning obey
// the same range; kWidthItems is built likewise.
constexpr WORD kLengthItems[] = {2220, 2221, 2392, 2393, 2400, 2401, 2682, 2683, 2684, 2685, 2686, 2687};
constexpr WORD kWidthItems[] = {2224, 2225, 2394, 2395, 2398, 2399, 2689, 2690, 2691, 2692, 2693, 2694};

// The default table and the list of model-specific tables: both empty in
// this family's data, so no row is ever found and every range comes from
// the description.
constexpr UcfPaperSizeRow kShippedTable[] = {{}};
constexpr UcfPaperModelTable kModelTables[] = {{0, nullptr}};

template <size_t N>
bool In(const WORD (&ids)[N], WORD id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Converts to the display unit and back, then steps once if the result fell inside the bound. In
// inches one display step is 12 device units: if 1207 shows as 101, it comes back as 1212, so a
// lower bound steps down to 100 and returns 1200, while an upper bound stays at 1212. Negative
// bounds pass through unchanged, and a lower bound never steps below 0.
LONG Outward(DriverContext* ctx, LONG device, bool down) {
  if (device < 0) return device;
  LONG user = static_cast<LONG>(OptGetInUserUnit(ctx, 0, device));
  const LONG back = static_cast<LONG>(OptSetInUserUnit(ctx, 0, user));
  if (down && back > device && user > 0) --user;
  if (!down && back < device) ++user;
  return static_cast<LONG>(OptSetInUserUnit(ctx, 0, user));
}

}  // namespace

const UcfPaperSizeRow* UcfChoosePaperSizeTable(WORD position, const UcfPaperModelTable* list,
                                               const UcfPaperSizeRow* fallback) {
  // The mask has 32 bits, so only positions 1 to 32 can be tested; position 3 tests bit 0x4.
  // Position 0 and anything above 32 take the fallback.
  if (position >= 1 && position <= 32 && list)
    for (const UcfPaperModelTable* m = list; m->table; ++m)
      if (m->modelMask & (1u << (position - 1))) return m->table;
  return fallback;
}

const UcfPaperSizeRow* UcfPaperSizeTable(DriverContext* ctx) {
  // The driver's model's position (from 1) in the model list of the
  // driver constants; 0 when it is not listed.
  WORD position = 0;
  // Entries are compared by address. The first match sets position to index plus one, which also
  // ends the loop.
  if (const SupportedModel* model = ctx ? CtxFindModelEntry(ctx, CtxGetDriverName(ctx)) : nullptr)
    for (WORD i = 0, n = CtxGetModelCount(ctx); i < n && !position; ++i)
      if (CtxGetModelEntry(ctx, i) == model) position = static_cast<WORD>(i + 1);
  return UcfChoosePaperSizeTable(position, kModelTables, kShippedTable);
}

BOOL UcfPaperTableLookupIn(DriverContext* ctx, const UcfPaperSizeRow* table, WORD tray, WORD orientation,
                           BOOL length, LONG* least, LONG* greatest) {
  if (!table) return FALSE;
  const WORD system = SysIsWin9x() ? kSystemWin9x : kSystemNt;
  // Tray 0 marks the end, so a lookup for tray 0 finds nothing.
  for (const UcfPaperSizeRow* r = table; r->tray != 0; ++r) {
    if (r->tray != tray || r->orientation != orientation) continue;
    // A row for the other system is skipped, not treated as a miss, so a later row may still fit.
    if (r->systemKind != kSystemBoth && r->systemKind != system) continue;
    const bool metric = OptIsMetricUnit(ctx) != FALSE;
    LONG lo = length ? (metric ? r->metricLengthMin : r->inchLengthMin)
                     : (metric ? r->metricWidthMin : r->inchWidthMin);
    LONG hi = length ? (metric ? r->metricLengthMax : r->inchLengthMax)
                     : (metric ? r->metricWidthMax : r->inchWidthMax);
    // Either output may be null. Both are written only after a match, so on FALSE they keep their
    // old values.
    if (least) *least = Outward(ctx, lo, true);
    if (greatest) *greatest = Outward(ctx, hi, false);
    return TRUE;
  }
  return FALSE;
}

BOOL UcfPaperTableLookup(DriverContext* ctx, WORD tray, WORD orientation, BOOL length, LONG* least,
                         LONG* greatest) {
  return UcfPaperTableLookupIn(ctx, UcfPaperSizeTable(ctx), tray, orientation, length, least, greatest);
}

// The closing call passes the greatest bound before the least and the length flag last, unlike the
// overload defined above; keep that order when changing it.
BOOL UcfCustomSizeItemRange(DriverContext* ctx, const DialogItem* item, LONG* least, LONG* greatest) {
  if (!ctx || !item) return FALSE;
  const bool isLength = In(kLengthItems, item->controlId);
  if (!isLength && !In(kWidthItems, item->controlId)) return FALSE;
  WORD trayId = 0, orientId = 0;
  if (ctx->dialogId == kDialogFreeSize) {
    trayId = opt::wdmFreeSizeTray;
    orientId = opt::wdmFreeSizeOrient;
  } else if (ctx->dialogId == kDialogFreeSizeInput) {
    // The input dialog serves both paper and print sizes; any type other than 1 reads the print
    // options.
    const bool paper = OptGetRaw(ctx, opt::wdmInputFreeSizeType) == 1;
    trayId = paper ? opt::kdmPaperFreeSizeTray : opt::kdmPrintFreeSizeTray;
    orientId = paper ? opt::kdmPaperFreeSizeOrient : opt::kdmPrintFreeSizeOrient;
  } else {
    return FALSE;
  }
  // Through the context's seam, which tests may point at rows of their own.
  return ::UcfPaperTableLookup(ctx, static_cast<LONG>(OptGetRaw(ctx, trayId)),
                               static_cast<LONG>(OptGetRaw(ctx, orientId)), greatest, least,
                               isLength ? 1 : 0);
}
