// The printer's user code (kdmLogCode) between contexts: one code per
// printer, which every user's jobs carry; not in the printer's data, but in
// the per-driver INI of the machine data folder, protected for the machine
// (common/paths/user_code_ini.h). The printer section's load reads it; the
// printer section's save writes it when the context changed it or its use
// flag, and only for a user who may change the printer's settings.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// kdmLogCode := the printer's code, unless the printer is a connection whose
// code its server manages; a code that is missing, unreadable (an earlier
// build's code kept for another user) or damaged leaves the field as it is.
// An earlier build's code kept for the reading user is kept for the machine
// from then on when that user may change the printer's settings.
void StoreLoadUserCode(DriverContext* ctx);
// The use flag (kdmLogCodeUse), the code and the fixed flag (kdmUserCodeFIX,
// 1 with a code) into the printer's section, and the code as the machine's
// most recent one; only for a local printer or one whose code its server does
// not manage. A stored code the context's user could not read is written over
// only with a code this context was given. 1; 0 with ERROR_ACCESS_DENIED for
// a user who may not change the printer's settings (nothing is written), 0
// (with the thread's last error) when the code could not be stored protected:
// it is then not kept at all.
int StoreSaveUserCode(DriverContext* ctx);
// True when the context's code or its use flag differ from its baseline.
bool StoreUserCodeChanged(DriverContext* ctx);
// The printer's code as a job's user code: true, with the code, when the
// code is in use (kdmLogCodeUse), not empty and holds no character that would
// break a job line.
bool StoreUserCodeForJob(DriverContext* ctx, WCHAR (&code)[9]);
