#include "gr64/context/rendering_builds.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seams.h"
#include "common/lists/presets.h"
#include "common/modules/judge_hooks.h"
#include "common/rules/rule_eval.h"
#include "common/storage/stored_options.h"
#include "common/tables/table_root.h"

namespace {

// The job-control items, the user codes and the installation marks are not
// the rendering library's to read at a merge, nor is a foreign common section.
constexpr DmMergeSteps kRenderingMerge{false, false, false, false};

// The rendering library changes no dialog item: its contexts share the
// library's static dialog table.
BOOL ShareDialogTable(DriverContext* ctx) {
  ctx->dialogs = reinterpret_cast<DialogTable*>(const_cast<TableDescriptor*>(TblGetRoot()->dialogs));
  return TRUE;
}

}  // namespace

int DmMergeIncoming(DriverContext* ctx, const DEVMODEW* incoming, DWORD flags) {
  return DmMergeDevmodeWith(ctx, incoming, flags, kRenderingMerge);
}

int DmMergeIncomingFrom(DriverContext* ctx, const BYTE* incoming, SIZE_T size, DWORD flags) {
  return DmMergeBytesWith(ctx, incoming, size, flags, kRenderingMerge);
}

BYTE* DmBuildDefault(DriverContext* ctx, UINT mode) { return DmBuildDefaultWith(ctx, mode, false); }

int StoreLoadSettings(DriverContext* ctx) {
  if (!ctx) return 0;
  StoreLoadSections(ctx->printer, kStoreAllSections, ctx);
  // Results a client left for the printer are read into the settings; they
  // stay waiting, and the printer's data is not written.
  const StoreHooks& hooks = StoreGetHooks();
  if (ctx->work && ctx->work->settingsMode != 1 && hooks.clientResultsPending &&
      hooks.clientResultsPending(ctx) && hooks.loadClientResults)
    hooks.loadClientResults(ctx);
  return 1;
}

void GrInstallRenderingSeams() {
  ContextSeams& s = CtxSeams();
  s.install.markerStep = nullptr;
  s.sheets.cloneDialogs = ShareDialogTable;
  s.sheets.freeDialogs = nullptr;
  s.sheets.uiResFree = nullptr;
  s.sheets.deleteDrawingObjects = nullptr;
  // Custom page sizes turn with the device mode's orientation; a custom
  // output size with its own entry's; the output paper that follows the page
  // takes the page's items.
  DmSeams().customPaperTurnsWithOrientation = true;
  // A merge takes explicit extents with custom paper codes too, turned with
  // the orientation.
  DmSeams().mergeTakesCustomExtents = true;
  // A custom page size is turned for landscape only when it comes from a
  // custom-size entry; a custom output size by its own entry's orientation.
  DmSeams().customExtentTurnsByEntry = true;
  // A node's type word is its low byte.
  DescLibraryValues().typeWordLowByte = true;
  // The user quality macro loads its entry without the quality name.
  ListLibraryValues().userMacroWithoutName = true;
  // The colour-matching profile check holds for any path.
  RuleSeamsInUse().moduleJudgeHook = UcfNonInterfaceJudgeHook;
}
