/*
 * Each refresher hands a table of dialog and control ids to PageReinitItems, which fills the
 * listed controls again on pages that have a window and passes over the rest. The watermark
 * refresher first empties its combo itself, and the refresher for a settings load runs the others
 * in turn.
 */
#include "ui64/sheets/page_refreshers.h"

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/modules/chapter_list.h"
#include "common/validators/value_helpers.h"
#include "ui64/sheets/page_reinit.h"

namespace {

constexpr PageItemPair kSourceCombos[] = {{1001, 2007}, {1002, 2007}, {0, 0}};
constexpr PageItemPair kPaperSizeCombos[] = {{1001, 2017}, {1001, 2023}, {1002, 2017}, {1002, 2053}, {0, 0}};
constexpr PageItemPair kOutputTrayCombos[] = {{1001, 2011}, {1002, 2066}, {0, 0}};
constexpr PageItemPair kWatermarkCombo[] = {{1003, 2089}, {0, 0}};

}  // namespace

void PageRefreshSourceCombos(DriverContext* ctx) { PageReinitItems(ctx, kSourceCombos); }
void PageRefreshPaperSizeCombos(DriverContext* ctx) { PageReinitItems(ctx, kPaperSizeCombos); }
void PageRefreshOutputTrayCombos(DriverContext* ctx) { PageReinitItems(ctx, kOutputTrayCombos); }

void PageRefreshWatermarkCombo(DriverContext* ctx) {
  if (!ctx || ValGetWatermarkIndex(ctx) == -1) return;
  const DialogDesc* page = TblFindDialog(ctx, kWatermarkCombo[0].dialogId);
  if (!page || !page->window) return;
  // The combo is emptied through the page's own window, so the page must be known to be open
  // before PageReinitItems makes that check for itself.
  if (HWND combo = GetDlgItem(page->window, kWatermarkCombo[0].controlId))
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  PageReinitItems(ctx, kWatermarkCombo);
}

void PageRefreshAfterSettingsLoad(DriverContext* ctx) {
  // The refreshers below accept a null context; this check keeps it from UcfChapterCount.
  if (!ctx) return;
  PageRefreshWatermarkCombo(ctx);
  PageRefreshLayoutCombos(ctx);
  PageRefreshSourceCombos(ctx);
  PageRefreshPresetControls(ctx);
  PageRefreshOutputTrayCombos(ctx);
  PageRefreshPaperSizeCombos(ctx);
  UcfChapterCount(ctx);
}
