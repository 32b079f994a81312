// Compiled, never linked, by the tests module_event_blocks_* (tests/
// CMakeLists.txt): with no case named it sends and reads events as the
// libraries do and compiles; each KELP_CASE_... is a fault the declarations
// turn into a compile error.
#include "common/context/feature_modules.h"

int SendAndRead(DriverContext* ctx, DialogItem* item, void* params) {
#if defined(KELP_CASE_SPIN_BLOCK)
  // The block a spin once sent for its range: 24 bytes where the custom-size
  // module writes 32.
  struct {
    DialogItem* item;
    LONG maximum, minimum, set;
  } range{item, 0, 0, 0};
#else
  UcfItemRangeEvent range{item, 0, 0, 0};
#endif
  CtxSendEvent<kEventItemRange>(ctx, &range);

#if defined(KELP_CASE_BLOCK_ON_A_BARE_EVENT)
  UcfItemEvent stray{item};
  CtxSendEvent<kEventAlertRefused>(ctx, &stray);
#else
  CtxSendEvent<kEventAlertRefused>(ctx);
#endif

#if defined(KELP_CASE_BARE_SEND_OF_A_BLOCK_EVENT)
  CtxSendEvent<kEventItemRange>(ctx);
#endif

#if defined(KELP_CASE_HANDLER_MIXES_BLOCKS)
  // One path that reads a range event and a value event alike.
  auto* b = UcfEventParams<kEventItemRange, kEventEditShowValue>(params);
#else
  auto* b = UcfEventParams<kEventItemRange>(params);
#endif
  return b && b->answered ? 1 : 0;
}
