/*
 * Moves the custom sizes and the selected stamp from the option items into the printer's lists
 * after a load, and from the lists back into the items before a save. The size lists are addressed
 * by the user index of the paper code, and a negative index skips that size.
 */
#include "common/lists/list_items.h"

#include "common/context/driver_context.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/quality_list.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/validators/paper_codes.h"
#include "common/valuemap/option_choices.h"

namespace {
bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }
}  // namespace

void ListStoreLoadedSizesAndStamp(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  // The lists are the printer's own, whatever section the load used.
  PrinterNameSwap own(ctx, SetFileOwnPrinterName(ctx));
  const int out = ValGetOutPaperUserIndex(ctx);
  if (out >= 0) {
    ListSaveCustomSize(ctx, out);
    ListStoreCustomSize(ctx, out);
  }
  // This must follow the output size: ListSelectCustomSize overwrites items 915-919, which the
  // block above still needs. The source values travel from 920-924 through the slot into 915-919,
  // because ListSaveCustomSize saves from there.
  const int source = ValGetPaperSizeUserIndex(ctx);
  if (source >= 0) {
    ListStoreSrcCustomSize(ctx, source);
    ListSelectCustomSize(ctx, source);
    ListSaveCustomSize(ctx, source);
  }
  if (OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) != 0) {
    const int count = ListGetStampCount(ctx);
    int index = static_cast<int>(OptGet(ctx, opt::kdmWmID));
    // With 3 stamps, an index of -1 or 7 becomes 3, the place after the last.
    if (index < 0 || index >= count) index = count;
    ListSaveStamp(ctx, index);
  }
}

void ListFillListItems(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  {
    // The block limits the name swap to sizes and stamp; the quality items are filled after it
    // ends.
    PrinterNameSwap own(ctx, SetFileOwnPrinterName(ctx));
    const int source = ValGetPaperSizeUserIndex(ctx);
    if (source >= 0) {
      ListLoadAllCustomSizes(ctx);
      ListSelectSrcCustomSize(ctx, source);
    }
    const int out = ValGetOutPaperUserIndex(ctx);
    if (out >= 0) {
      ListLoadAllCustomSizes(ctx);
      ListSelectCustomSize(ctx, out);
    }
    ListReloadSelectedStamp(ctx);
  }
  ListFillQualityItems(ctx);
}
