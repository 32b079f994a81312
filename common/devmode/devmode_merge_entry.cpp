// The merge of the user-interface and query libraries: every step runs. The
// rendering library links its own build of these two instead.
#include "common/devmode/devmode_merge.h"

int DmMergeIncomingFrom(DriverContext* ctx, const BYTE* incoming, SIZE_T size, DWORD flags) {
  return DmMergeBytesWith(ctx, incoming, size, flags, DmMergeSteps{});
}

int DmMergeIncoming(DriverContext* ctx, const DEVMODEW* incoming, DWORD flags) {
  return DmMergeDevmodeWith(ctx, incoming, flags, DmMergeSteps{});
}
