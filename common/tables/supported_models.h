// The supported-model list of the driver constants (slot 64) and the driver
// name the constants give when the spooler reports none (slot 49).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct SupportedModel;

const SupportedModel* CtxFindModelEntry(const DriverContext* ctx, const WCHAR* driverName);
const SupportedModel* CtxGetModelEntry(const DriverContext* ctx, WORD i);
WORD CtxGetModelCount(const DriverContext* ctx);
// The flag word of a model entry (0 for none).
DWORD TblModelEntryFlags(const SupportedModel* model);

// Driver constants slot 49: the driver name when the spooler reports none.
const WCHAR* TblFallbackDriverName(const DriverContext* ctx);
