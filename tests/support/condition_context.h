// A context for tests of the built-in conditions: a model id, a portrait page
// and helpers that set the trays, the output paper and the sheet.
#pragma once

#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "tests/support/option_context.h"

namespace kelptest {

class ConditionContext : public OptionContext {
 public:
  explicit ConditionContext(DWORD model = 149) {
    constants().slot[kDcMachineId].number = model;
    Set(opt::dmOrientation, 1);
  }
  ConditionContext& Set(WORD id, UINT64 value) {
    OptSetRaw(get(), id, value);
    return *this;
  }
  UINT64 Raw(WORD id) { return OptGetRaw(get(), id); }
  // The output paper (kdmOutPaperSize) and the selected source.
  ConditionContext& Paper(WORD paper) { return Set(opt::kdmOutPaperSize, paper); }
  ConditionContext& Source(WORD source) { return Set(opt::dmDefaultSource, source); }
  // A tray's paper and feed bit (0 short edge first, 1 long edge first).
  ConditionContext& Tray(WORD paperId, WORD feedId, WORD paper, WORD feed) {
    return Set(paperId, paper).Set(feedId, feed);
  }
  ConditionContext& Tray1(WORD paper, WORD feed) {
    return Tray(opt::kdmTray1Paper, opt::kdmTrayOrient0, paper, feed);
  }
  ConditionContext& Tray2(WORD paper, WORD feed) {
    return Tray(opt::kdmTray2Paper, opt::kdmTrayOrient1, paper, feed);
  }
  // A landscape sheet from a portrait page: two-up.
  ConditionContext& LandscapeSheet() { return Set(opt::kdmFuncSelectNup, 1).Set(opt::kdmNUPType, 1); }
};

}  // namespace kelptest
