// Uses of the manual tray.
#include "common/conditions/manual_tray.h"

#include "common/conditions/condition_keys.h"
#include "common/conditions/paper_sources.h"
#include "common/optionkeys/option_keys.h"

namespace {

// The raw option value is cut to 16 bits before the compare, so just its low word counts.
bool Is(DriverContext* ctx, WORD id, WORD value) {
  return static_cast<WORD>(CondOptGetRaw(ctx, id)) == value;
}

}  // namespace

// Looks at the seven tray options alone, not at whether chapters are switched on;
// CondIsManualTrayFree tests that switch before it calls here.
bool CondChapterUsesManualTray(DriverContext* ctx) {
  for (WORD id :
       {opt::wdmChapterUseTray1, opt::wdmChapterUseTray2, opt::wdmChapterUseTray3, opt::wdmChapterUseTray4,
        opt::wdmChapterUseTray5, opt::wdmChapterUseTray6, opt::wdmChapterUseTray7})
    if (Is(ctx, id, kSourceManual)) return true;
  return false;
}

bool CondIsManualTrayFree(DriverContext* ctx) {
  // The automatic choice (7) passes this test, although AutoTrays in paper_sources.cpp may put the
  // manual tray among its candidates.
  if (CondGet16(ctx, kCkDefaultSource) == kSourceManual) return false;
  // A tray setting of 4 counts only while its sheet's switch is exactly 1, so a value left in a
  // switched-off option does not block the tray.
  if (CondGet16(ctx, kCkCoverInputTray) == kSourceManual && CondOptGetRaw(ctx, opt::kdmFuncSelectCover) == 1)
    return false;
  if (CondGet16(ctx, kCkMPInputTray) == kSourceManual && CondOptGetRaw(ctx, opt::kdmFuncSelectMark) == 1)
    return false;
  if (Is(ctx, opt::kdmBackCoverInputTray, kSourceManual) && CondOptGetRaw(ctx, opt::kdmFuncSelectBack) == 1)
    return false;
  if (Is(ctx, opt::kdmReverseCoverInputTray, kSourceManual) &&
      CondOptGetRaw(ctx, opt::kdmFuncSelectReverseCover) == 1)
    return false;
  if (CondOptGetRaw(ctx, opt::kdmFuncSelectChapter) == 1 &&
      (Is(ctx, opt::wdmChapterTray, kSourceManual) || CondChapterUsesManualTray(ctx)))
    return false;
  return true;
}
