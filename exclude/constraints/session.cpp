/*
 * Creates, resets and destroys constraint sessions and ties them to the handles callers hold.
 * Creation opens the printer, allocates two per-option arrays and builds a driver context;
 * registration then enters the session in one process-wide table. To end a session, its handle is
 * taken out of the table first and the session destroyed afterwards. A reset empties the records,
 * change list and command base and can also replace the context, so a context pointer must not be
 * kept across it.
 */
#include "exclude/constraints/session.h"

#include <cstring>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/devquery/device_query_state.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "exclude/devquery/device_query.h"
#include "exclude/helpers/query_helpers.h"

namespace {

// The live sessions: handle numbers, never reused, with their sessions. A
// plain array scanned under a lock: a process holds a handful of sessions.
struct SessionTable {
  // Guards the table, not the sessions in it: a pointer from a lookup is used after the lock is
  // released, so a session must not be freed while another call works on it.
  CRITICAL_SECTION lock;
  struct Entry {
    UINT_PTR handle;
    ExcSession* session;
  };
  Entry* entries = nullptr;
  UINT count = 0;
  UINT capacity = 0;
  UINT_PTR next = 0x4B450001;  // odd, so that no aligned address is ever a handle
  SessionTable() { InitializeCriticalSection(&lock); }
  ~SessionTable() {
    DeleteCriticalSection(&lock);
    SysFree(entries);
  }
};

// The table is built on first use, and C++ makes that initialization happen once even when threads
// race for it.
SessionTable& Table() {
  static SessionTable table;
  return table;
}

void ReleaseContext(ExcSession* s) {
  if (!s->context) return;
  CtxRelease(s->context);
  s->context = nullptr;
  // The next context is built from the printer's stored settings, not taken
  // from the cache.
  CtxCacheExpire(TRUE);
}

}  // namespace

HANDLE ExcRegisterSession(ExcSession* session) {
  SessionTable& t = Table();
  HANDLE handle = nullptr;
  EnterCriticalSection(&t.lock);
  if (t.count == t.capacity) {
    // Capacity runs 8, 16, 32 and so on. If the larger array cannot be had, the old one stays in
    // place, and the full table makes the call return null.
    const UINT grown = t.capacity ? t.capacity * 2 : 8;
    auto* entries = static_cast<SessionTable::Entry*>(SysAllocZero(sizeof(SessionTable::Entry) * grown));
    if (entries) {
      if (t.count) std::memcpy(entries, t.entries, sizeof(SessionTable::Entry) * t.count);
      SysFree(t.entries);
      t.entries = entries;
      t.capacity = grown;
    }
  }
  if (t.count < t.capacity) {
    const UINT_PTR h = t.next;
    // Steps of two keep the numbers odd.
    t.next += 2;
    t.entries[t.count++] = {h, session};
    handle = reinterpret_cast<HANDLE>(h);
  }
  LeaveCriticalSection(&t.lock);
  return handle;
}

ExcSession* ExcLookupSession(HANDLE handle) {
  if (!handle) return nullptr;
  SessionTable& t = Table();
  ExcSession* found = nullptr;
  EnterCriticalSection(&t.lock);
  for (UINT i = 0; i < t.count && !found; ++i)
    if (t.entries[i].handle == reinterpret_cast<UINT_PTR>(handle)) found = t.entries[i].session;
  LeaveCriticalSection(&t.lock);
  return found;
}

ExcSession* ExcUnregisterSession(HANDLE handle) {
  if (!handle) return nullptr;
  SessionTable& t = Table();
  ExcSession* found = nullptr;
  EnterCriticalSection(&t.lock);
  for (UINT i = 0; i < t.count; ++i) {
    if (t.entries[i].handle != reinterpret_cast<UINT_PTR>(handle)) continue;
    found = t.entries[i].session;
    // The last entry fills the gap, so the order of entries is not kept. Removing the last entry
    // merely copies it onto itself.
    t.entries[i] = t.entries[--t.count];
    break;
  }
  LeaveCriticalSection(&t.lock);
  return found;
}

bool ExcWidePrinterName(const char* name, WCHAR* wide, int capacity) {
  if (!name || !name[0] || capacity <= 0) return false;
  const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, wide, capacity);
  // The count includes the NUL: 1 means an empty result, and 0 means the conversion failed, for
  // instance because the name does not fit.
  if (n <= 1) return false;
  wide[capacity - 1] = 0;
  return true;
}

ExcSession* ExcCreateSession(const char* printerName) {
  WCHAR name[MAX_PATH + 1] = {};
  if (!ExcWidePrinterName(printerName, name, MAX_PATH + 1)) return nullptr;
  auto* s = static_cast<ExcSession*>(SysAllocZero(sizeof(ExcSession)));
  if (!s) return nullptr;
  if (!OpenPrinterW(name, &s->printer, nullptr)) {
    // ExcDestroySession closes a non-null printer handle, so the field must be null here. It also
    // copes with the arrays not yet allocated.
    s->printer = nullptr;
    ExcDestroySession(s);
    return nullptr;
  }
  s->slotCount = kExcSlotCount;
  s->touched = static_cast<BYTE*>(SysAllocZero(kExcSlotCount));
  s->values = static_cast<INT32*>(SysAllocZero(sizeof(INT32) * kExcSlotCount));
  if (!s->touched || !s->values || ExcOpenSessionContext(s, 1) != 0) {
    ExcDestroySession(s);
    return nullptr;
  }
  return s;
}

void ExcDestroySession(ExcSession* s) {
  if (!s) return;
  // With reopen 0 only the records and texts are cleared; no new context is built for a session
  // about to go.
  ExcResetSession(s, 0);
  SysFree(s->change);
  SysFree(s->touched);
  SysFree(s->values);
  ReleaseContext(s);
  if (s->printer) ClosePrinter(s->printer);
  SysFree(s);
}

int ExcOpenSessionContext(ExcSession* s, int refresh) {
  ReleaseContext(s);
  s->context = CtxCreate(s->printer, s->printer, kCtxKindConstraints);
  if (!s->context) return -1;
  ExcRefreshDeviceConfig(s->context, refresh);
  // The user code the job-control plug-in keeps for the user, so that the
  // printer value USERCODE tells it.
  WCHAR code[9] = {};
  if (JobCtlReadUserValue(s->printer, 1, 1, code)) {
    code[8] = 0;
    // The trip through the ANSI code page and back replaces characters that page cannot hold. If
    // the result does not fit in 9 bytes with its NUL, the option is left as the context has it.
    char ansi[9] = {};
    if (WideCharToMultiByte(CP_ACP, 0, code, -1, ansi, sizeof(ansi), nullptr, nullptr) > 0) {
      ansi[8] = 0;
      WCHAR back[9] = {};
      MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 9);
      OptSetString(s->context, OptFindKey(s->context, opt::kdmUserCode), back);
    }
  }
  return 0;
}

int ExcRefreshDeviceConfig(DriverContext* ctx, int flag) {
  if (!ctx) return 0;
  // The remembered outcome of the last query: the printer's data in client
  // mode or when no client-state INI holds one, else the client-state INI's.
  bool current;
  if (OptGetRaw(ctx, opt::kdmServerClientMode) == 1 || !BidiClientFlagPresent(ctx))
    current = BidiPrinterFlagOn(ctx->printer) != FALSE;
  else
    current = BidiClientFlagSet(ctx) != FALSE;
  if (current) return BidiSetSupportFlag(ctx);
  // Reached only when the remembered outcome is off: flag 1, used when a session is created,
  // queries again, while the 0 used on a reset just turns the option off.
  if (flag == 1) return BidiUpdateQuiet(ctx);
  OptSetRaw(ctx, opt::kdmBiDirect, 0);
  return 0;
}

void ExcClearChangeList(ExcSession* s) {
  SysFree(s->change);
  s->change = nullptr;
  s->changeLength = 0;
}

int ExcResetSession(ExcSession* s, int reopen) {
  // The arrays are zeroed and kept for reuse. They can be null when a session that was only partly
  // created is being destroyed.
  if (s->touched) std::memset(s->touched, 0, kExcSlotCount);
  if (s->values) std::memset(s->values, 0, sizeof(INT32) * kExcSlotCount);
  ExcClearChangeList(s);
  SysFree(s->base);
  s->base = nullptr;
  s->baseLength = 0;
  if (reopen != 1) return 0;
  if (ExcReopenContextFn reopenSeam = ExcReopenContextSeam()) return reopenSeam(s);
  return ExcOpenSessionContext(s, 0);
}

ExcReopenContextFn& ExcReopenContextSeam() {
  static ExcReopenContextFn seam = nullptr;
  return seam;
}
