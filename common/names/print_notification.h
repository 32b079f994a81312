// The print-notification probe and the option helpers beside it.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Asks the print-notification module of the system folder whether the printer
// can notify job completion (bit 0) and job errors (bit 1), and, unless bit 0
// of `flags` is set, which of the two are switched on. Without the module, its
// exports or a success answer, the two support keys become 0 and the two
// switch keys keep their values. Never fails.
void OptProbePrintNotification(DriverContext* ctx, DWORD flags);

// Stores the value under the option id.
void OptSetSecondaryValue(int kind, WORD id, UINT64 value, DriverContext* ctx);
// wdmCustomFunc0..31 (1462-1493); 0 for any other id.
UINT64 OptGetCustomFuncBit(DriverContext* ctx, WORD id);
