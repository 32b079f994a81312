// The custom paper-size module's actions (the user-interface library's
// module answers them; custom_size_module.h).
#include <utility>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/devmode/paper_sync.h"
#include "common/lists/custom_sizes.h"
#include "common/modules/custom_size_module.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/tables/option_ids.h"

namespace {

constexpr WORD kInputDialog = 1041;  // KPD_IDD_DIALOG_FREESIZE_INPUT

// The input items of 1041 and the options they edit for the paper size and
// for the print size.
struct Binding {
  // Both ends belong to the range, and all items in it edit the same option: 2682 to 2687 are six
  // items for one length.
  WORD first, last;
  WORD paper, print;
};
constexpr Binding kBindings[] = {
    {2682, 2687, opt::kdmPaperFreeSizeLength, opt::kdmPrintFreeSizeLength},
    {2689, 2694, opt::kdmPaperFreeSizeWidth, opt::kdmPrintFreeSizeWidth},
    {2697, 2697, opt::kdmPaperFreeSizeTray, opt::kdmPrintFreeSizeTray},
    {2701, 2702, opt::kdmPaperFreeSizeOrient, opt::kdmPrintFreeSizeOrient},
    {3073, 3074, opt::wdmPaperFreeSizeOrient2, opt::wdmPrintFreeSizeOrient2},
};

// The same dialog items serve both sizes, so they are pointed at one set of options or the other.
// Items the dialog lacks are skipped.
void BindInputItems(DriverContext* ctx, bool paper) {
  const DialogDesc* dialog = TblFindDialog(ctx, kInputDialog);
  if (!dialog) return;
  for (const Binding& b : kBindings)
    for (WORD id = b.first; id <= b.last; ++id)
      if (DialogItem* item = TblFindDialogItem(ctx, dialog, id)) {
        const WORD option = paper ? b.paper : b.print;
        // Key and node are changed together, so that both belong to the same option.
        item->key = OptFindKey(ctx, option);
        item->node = DescFindOptionNodeVariant(option, ctx);
      }
}

// Without a work area, entry 0 is taken as the one in edit.
int EntryInEdit(DriverContext* ctx) { return ctx->work ? ctx->work->moduleWork.freeSizeEntry : 0; }

// The length and width change places when the length is the shorter.
bool Upright(DriverContext* ctx, WORD length, WORD width) {
  // Both values are read before either is written. A length of 2100 and width of 2970 become 2970
  // and 2100; equal sides stay and give false.
  const auto l = OptGetRaw(ctx, length), w = OptGetRaw(ctx, width);
  if (l >= w) return false;
  OptSetRaw(ctx, length, w);
  OptSetRaw(ctx, width, l);
  return true;
}

}  // namespace

int UcfCustomSizeActionHandler(DriverContext* ctx, WORD action, void*) {
  if (!ctx) return 0;
  switch (action) {
    case 200:
    case 201:
      BindInputItems(ctx, action == 200);
      return 1;
    case 202: {
      // The inch mode is read before any option changes, though it is used last.
      const bool inch = UcfCustomSizeInchMode(ctx) != FALSE;
      // The entry in edit is stored again only when its sides really changed places; the paper and
      // print sizes below are turned independently of that.
      if (Upright(ctx, opt::wdmFreeSizeLength, opt::wdmFreeSizeWidth))
        ListStoreCustomSize(ctx, EntryInEdit(ctx));
      Upright(ctx, opt::kdmPaperFreeSizeLength, opt::kdmPaperFreeSizeWidth);
      Upright(ctx, opt::kdmPrintFreeSizeLength, opt::kdmPrintFreeSizeWidth);
      if (inch) Upright(ctx, opt::kdmPaperINCHLength, opt::kdmPaperINCHWidth);
      return 1;
    }
    case 203:
      // Actions 203 and 204 differ only in the option that supplies the paper size, dmPaperSize
      // here and kdmOutPaperSize there.
      DmApplyUserPaperTray(ctx, static_cast<DWORD>(OptGetRaw(ctx, opt::dmPaperSize)), 1);
      return 1;
    case 204:
      DmApplyUserPaperTray(ctx, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOutPaperSize)), 1);
      return 1;
    case 205:
      ListStoreCustomSize(ctx, EntryInEdit(ctx));
      return 1;
    default:
      return 0;
  }
}
