// The default settings of the user-interface and query libraries. The
// rendering library links its own build instead.
#include "common/devmode/devmode_defaults.h"

BYTE* DmBuildDefault(DriverContext* ctx, UINT mode) { return DmBuildDefaultWith(ctx, mode, true); }
