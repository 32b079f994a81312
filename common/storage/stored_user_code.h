// The printer's user code (kdmLogCode) between contexts: not in the printer's
// data, which every user of the printer reads, but in the per-driver INI of
// the machine data folder, protected for the user who set it
// (common/paths/user_code_ini.h). The printer section's load reads it; the
// printer section's save writes it when the context changed it, so that a
// user who cannot read another's code does not overwrite it by saving
// something else.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// kdmLogCode := the reading user's code of the printer, unless the printer is
// a connection whose code its server manages; a code that is missing, not the
// user's or damaged leaves the field as it is.
void StoreLoadUserCode(DriverContext* ctx);
// The use flag (kdmLogCodeUse), the code and the fixed flag (kdmUserCodeFIX,
// 1 with a code) into the printer's section, and the code as the machine's
// most recent one; only for a local printer or one whose code its server does
// not manage. 1; 0 (with the thread's last error) when the code could not be
// stored protected: it is then not kept at all.
int StoreSaveUserCode(DriverContext* ctx);
// True when the context's code or its use flag differ from its baseline.
bool StoreUserCodeChanged(DriverContext* ctx);
// The printer's code as a job's user code: true, with the code, when the
// code is in use (kdmLogCodeUse), not empty and holds no character that would
// break a job line.
bool StoreUserCodeForJob(DriverContext* ctx, WCHAR (&code)[9]);
