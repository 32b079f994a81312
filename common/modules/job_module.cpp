#include "common/modules/job_module.h"

#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"

int UcfJobActionHandler(DriverContext* ctx, WORD action, void*) {
  if (action != kUcfActionCopiesToSheetCycle) return 0;
  const auto copies = static_cast<SHORT>(OptGetRaw(ctx, opt::dmCopies));
  if (copies > 0) OptSetRaw(ctx, opt::kdmSeparationSheetCycle, static_cast<WORD>(copies));
  return 1;
}

int UcfJobEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  if (event == kEventOptionDefault && params) {
    auto* block = static_cast<DmOptionDefaultEvent*>(params);
    if (!block->key) return 1;
    const auto id = static_cast<WORD>(block->key->id);
    DWORD value = static_cast<DWORD>(DescGetDefaultValue(id, ctx));
    if (DescGetOptionType(id, ctx) & kDescPickOne) value = OptMapChoiceToValue(ctx, block->key, value);
    block->value = value;
    return 1;
  }
  if (event == kEventStandardPaper && params) {
    *static_cast<DWORD*>(params) = 1;
    return 1;
  }
  return 0;
}
