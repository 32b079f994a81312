#include "common/assembly/context_cache.h"

#include <cstring>

#include "common/assembly/context_factory.h"
#include "common/assembly/context_tables.h"
#include "common/sys/administrator.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"

namespace {

struct CacheSlot {
  DriverContext* ctx;
  DWORD stamp;
};

constexpr int kSlots = 2;
constexpr int kTables = 2;
CacheSlot g_tables[kTables][kSlots];

int LockFor(int table) { return table + 1; }

int TableForKind(LONG kind) { return kind == kCtxKindDeviceCaps ? 0 : 1; }

// Elapsed time survives the wrap of the tick count.
DWORD Elapsed(DWORD now, DWORD stamp) { return now - stamp; }

bool SameText(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

// Settings a request asks for: the settings mode, and in modes 1-3 whether
// stored settings are loaded (mode 0 always loads them).
WORD SettingsAsked(WORD flags) {
  WORD mode = flags & kCtxSettingsModeMask;
  return mode == 0 ? 0 : static_cast<WORD>(flags & (kCtxSettingsModeMask | kCtxLoadStored));
}

struct Request {
  HANDLE printer;
  WORD flags;
  LONG kind;
  LONG subKind;
  const WCHAR* name;
  BYTE callerSid[kCtxCallerSidBytes];
  LONG callerAdmin;
};

bool KnownSid(const BYTE* sid) {
  for (DWORD i = 0; i < kCtxCallerSidBytes; ++i)
    if (sid[i]) return true;
  return false;
}

bool SameCaller(const ContextWorkArea& w, const Request& r) {
  if (!KnownSid(r.callerSid) || w.callerAdmin != r.callerAdmin) return false;
  for (DWORD i = 0; i < kCtxCallerSidBytes; ++i)
    if (w.callerSid[i] != r.callerSid[i]) return false;
  return true;
}

bool Matches(const DriverContext* ctx, const Request& r) {
  const ContextWorkArea& w = *ctx->work;
  if (!(r.flags & kCtxReuseOtherHandle) && ctx->printer != r.printer) return false;
  if (r.flags != 0 && !(r.flags & kCtxReuseWithFlags)) return false;
  if (w.kind != r.kind) return false;
  if (!SameText(w.printerName, r.name)) return false;
  if (r.kind == kCtxKindDocument && r.subKind == 2 && w.documentMode != 2) return false;
  // The context must not give the request less protection than it asked for,
  // nor other settings, nor another caller's data.
  if (!(r.flags & kCtxNoGlobalMutex) && w.takeMutex != 1) return false;
  if (!(r.flags & kCtxNoAdminTest) && w.checkAdmin != 1) return false;
  if (SettingsAsked(w.creationFlags) != SettingsAsked(r.flags)) return false;
  return SameCaller(w, r);
}

// Moves the expired (or all) entries of one table into `out`; returns how many.
int TakeExpired(int table, bool all, DWORD now, DriverContext** out) {
  int n = 0;
  for (CacheSlot& slot : g_tables[table]) {
    if (slot.ctx && (all || Elapsed(now, slot.stamp) > kCtxCacheWindowMs)) {
      out[n++] = slot.ctx;
      slot.ctx = nullptr;
      slot.stamp = 0;
    }
  }
  return n;
}

DriverContext* FindMatch(int table, const Request& r) {
  for (CacheSlot& slot : g_tables[table]) {
    if (slot.ctx && Matches(slot.ctx, r)) {
      DriverContext* ctx = slot.ctx;
      slot.ctx = nullptr;
      slot.stamp = 0;
      return ctx;
    }
  }
  return nullptr;
}

// Stores the context; returns the one it pushes out of a full table, or null.
DriverContext* Insert(int table, DriverContext* ctx, DWORD now) {
  CacheSlot* target = nullptr;
  for (CacheSlot& slot : g_tables[table]) {
    if (!slot.ctx) {
      slot = {ctx, now};
      return nullptr;
    }
    if (!target || Elapsed(now, slot.stamp) > Elapsed(now, target->stamp)) target = &slot;
  }
  DriverContext* old = target->ctx;
  *target = {ctx, now};
  return old;
}

}  // namespace

void CtxCacheInit() {
  for (auto& table : g_tables)
    for (CacheSlot& slot : table) slot = {nullptr, 0};
}

void CtxCacheExpire(BOOL all) {
  DriverContext* doomed[kTables * kSlots];
  int n = 0;
  DWORD now = GetTickCount();
  for (int t = 0; t < kTables; ++t) {
    if (!SysEnterLock(LockFor(t))) continue;
    n += TakeExpired(t, all != FALSE, now, doomed + n);
    SysLeaveLock(LockFor(t));
  }
  for (int i = 0; i < n; ++i) CtxDestroy(doomed[i], true);
}

int CtxCacheHeld(DriverContext** out, int capacity) {
  int n = 0;
  for (int t = 0; t < kTables; ++t) {
    if (!SysEnterLock(LockFor(t))) continue;
    for (const CacheSlot& slot : g_tables[t])
      if (slot.ctx && n < capacity) out[n++] = slot.ctx;
    SysLeaveLock(LockFor(t));
  }
  return n;
}

void CtxCallerIdentity(BYTE (&sid)[kCtxCallerSidBytes], LONG* admin) {
  if (!SysGetCallerSid(sid, kCtxCallerSidBytes)) std::memset(sid, 0, kCtxCallerSidBytes);
  *admin = SysIsAdministrator() ? 1 : 0;
}

DriverContext* CtxCacheLookup(HANDLE printer, HANDLE printer2, WORD flags, LONG kind, LONG subKind,
                              const PRINTER_INFO_2W* info) {
  CtxCacheExpire(FALSE);
  WCHAR* name = info ? SysCopyString(info->pPrinterName) : SysGetPrinterNameCopy(printer);
  if (!name) return nullptr;
  Request request{printer, flags, kind, subKind, name, {}, 0};
  CtxCallerIdentity(request.callerSid, &request.callerAdmin);
  int table = TableForKind(kind);
  DriverContext* ctx = nullptr;
  if (SysEnterLock(LockFor(table))) {
    ctx = FindMatch(table, request);
    SysLeaveLock(LockFor(table));
  }
  SysFree(name);
  if (ctx) {
    // A context of another handle of the printer works on the requester's
    // handles from now on; the old ones may be closed already.
    ctx->printer = printer;
    ctx->printer2 = printer2;
  }
  return ctx;
}

DriverContext* CtxCacheReturn(DriverContext* ctx, WORD mode) {
  if (mode != kCtxReleaseCache && mode != kCtxReleaseDeviceCaps) return ctx;
  if (!ctx->settings || CtxIsJobBindingContext(ctx)) return ctx;
  int table = mode == kCtxReleaseDeviceCaps ? 0 : 1;
  DWORD now = GetTickCount();
  // Without its lock the table cannot be shared safely: the context is not kept.
  if (!SysEnterLock(LockFor(table))) return ctx;
  DriverContext* pushed = Insert(table, ctx, now);
  SysLeaveLock(LockFor(table));
  return pushed;
}
