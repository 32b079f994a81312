/*
 * Gives access to a context's key records and prepares parts of a settings block. A missing key
 * table reads as 0 records and a null pointer, which is why OptClearChangeMarks can loop without a
 * check of its own.
 */
#include "common/optionkeys/settings_block.h"

#include <cstring>
#include <initializer_list>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"

WORD OptKeyCount(const DriverContext* ctx) { return ctx->keys ? ctx->keys->count : 0; }

OptionKey* OptKeyRecords(DriverContext* ctx) { return ctx->keys ? ctx->keys->keys : nullptr; }

SIZE_T OptKeyRecordSize() { return sizeof(OptionKey); }

void OptClearChangeMarks(DriverContext* ctx) {
  OptionKey* keys = OptKeyRecords(ctx);
  for (WORD i = 0, n = OptKeyCount(ctx); i < n; ++i) keys[i].state &= ~UINT64{kStateChangeMask};
}

void OptInitSectionStarts(BYTE* block) {
  const WORD starts[3] = {kDevmodeSectionStart, kPrinterSectionStart, kWorkSectionStart};
  std::memcpy(block + kSectionStartWord1, &starts[0], sizeof(WORD));
  std::memcpy(block + kSectionStartWord2, &starts[1], sizeof(WORD));
  std::memcpy(block + kSectionStartWord3, &starts[2], sizeof(WORD));
}

// Only the baseline's fields are zeroed; the lists they referred to are not freed, so the baseline
// must not own any at this point.
void OptClearBaselineFontListRefs(DriverContext* ctx) {
  for (WORD id : {opt::kdmFontTableNum, opt::kdmFontTable, opt::kdmDeviceFontNum, opt::kdmDeviceFont,
                  opt::kdmOptionFontNum, opt::kdmOptionFont})
    OptSetBaselineRaw(ctx, id, 0);
}
