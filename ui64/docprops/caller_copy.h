// The end of a document-properties call: the working device mode into the
// caller's output device mode, shaped like the caller's input device mode
// and never beyond the output buffer the caller gave, with the job texts
// cleared and the collate fields taken from the sort setting.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The settings engine's caller copy when the build has it, else
// UiCopyToCaller. 1 on success; 0 when the output buffer cannot take the
// device mode (nothing is written then).
int UiUpdateCallerDevmode(DriverContext* ctx);

// The plain form: nothing without DM_UPDATE or DM_COPY in the caller's mode;
// clears the option values of the job-control items (user code, owner name,
// job and stored passwords, user id, document name and the authentication
// texts); with DM_COPY, or for a document-properties context, copies into
// the caller's output device mode and sets its collate fields; with DM_UPDATE
// alone, copies into the output when there is one and sets the collate
// fields of the working device mode.
int UiCopyToCaller(DriverContext* ctx);

// The collate fields of a device mode (of at least 102 bytes by its own size)
// from the sort setting. With `keepCaller` an input device mode that already
// has DM_COLLATE keeps the copied fields on Windows 2000 before service pack
// 4 or when kdmCallSrc is not 1.
void UiSetCollate(DriverContext* ctx, DEVMODEW* dm, const DEVMODEW* in, bool keepCaller);

// The option ids of the job-control items the copy clears.
const WORD* UiJobTextOptions(int* count);
