// Released contexts kept for a short time, so that a burst of short driver
// calls for one printer costs one build. Two tables of two slots: table 1 for
// device-capabilities contexts (release mode 4), table 2 for every other kind
// (release mode 0). An entry is reused within 500 ms of its release.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr DWORD kCtxCacheWindowMs = 500;

// Empties both tables. Run once at library start, before other threads.
void CtxCacheInit();

// Takes a matching cached context out of its table, or null. A context is
// handed only to a request for the same printer name, creation kind and
// caller (user SID and administrator membership), whose handle is the context's (or that allows another
// handle of the printer, flag 0x1000; the context then takes the requester's handles), whose flags are 0 or
// carry 0x800, that asks for the same settings, and whose mutex and administrator checks the context keeps. A
// document-properties request with sub-kind 2 needs a context last used with document mode 2.
DriverContext* CtxCacheLookup(HANDLE printer, HANDLE printer2, WORD flags, LONG kind, LONG subKind,
                              const PRINTER_INFO_2W* info);

// Keeps a released context (mode 0: table 2, mode 4: table 1). Returns what
// the caller must destroy: null when kept in an empty slot, the older context
// pushed out of a full table, or the context itself when it is not cached
// (another mode, no settings, a job-binding context, or no lock).
DriverContext* CtxCacheReturn(DriverContext* ctx, WORD mode);

// Destroys the entries older than the reuse window, or every entry.
void CtxCacheExpire(BOOL all);

// The contexts the tables hold now (at most `capacity` into `out`); their
// number. For test harnesses that look after what the cache keeps.
int CtxCacheHeld(DriverContext** out, int capacity);

// The caller a context is kept for: the user SID of the thread's effective
// token (all zero when it cannot be had) and its membership in the
// administrators group. A context is handed only to the same SID with the
// same membership: an elevated and a restricted token of one user differ.
inline constexpr DWORD kCtxCallerSidBytes = 68;
void CtxCallerIdentity(BYTE (&sid)[kCtxCallerSidBytes], LONG* admin);
