// The context's change word and last-error code.
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"

DWORD OptRaiseChangeFlags(DriverContext* context, DWORD flags) {
  if (!context || !context->work) return 0;
  DWORD& word = context->work->changeWord;
  if (flags == 0) {
    word = 0;
  } else {
    if (flags & 0xFFFF) word &= 0xFFFF0000u;
    word |= flags;
  }
  return word;
}

DWORD OptGetChangeFlags(const DriverContext* context) {
  return context && context->work ? context->work->changeWord : 0;
}

void OptClearChangeFlags(DriverContext* context, DWORD flags) {
  if (!context || !context->work) return;
  context->work->changeWord &= ~flags;
  // Flags from 0x10000000 up are cleared in the snapshots' saved words too.
  if (flags >= 0x10000000u) {
    for (DWORD& saved : context->work->snapshotChange) saved &= ~flags;
  }
}
