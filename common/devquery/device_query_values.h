// What a device-configuration query writes into the printer's section, and
// the values it can give there: the installed options (the option bits, the
// one-step tray count, memory), the trays (present, feed orientation, paper,
// media, locked), the device's default trays and chapter-separator trays. A
// query's results that a client leaves in the client-state INI, a file every
// user may write, become printer-wide only within these bounds: never the
// logging, the setting locks or any other configuration.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// TRUE when option `id` is one a query writes and `value` one it could give
// for the printer of `ctx` (a paper or media value the printer offers).
BOOL BidiIsQueryValue(DriverContext* ctx, WORD id, UINT64 value);
