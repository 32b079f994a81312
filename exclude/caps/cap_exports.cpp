// KELPDrvGetCaps: the status support bitmap (id 0), the all-capabilities
// record (build and free) and every capability the current level supports.
#include <cstdint>
#include <cstring>

#include "exclude/caps/all_caps.h"
#include "exclude/caps/cap_table.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_session.h"

namespace {

constexpr int kOldBitmapLevel = 6;  // below it the status bitmap is 32 bytes

LONG StatusBitmap(void* buffer) {
  const int level = QryCurrentLevel();
  const LONG size = level < kOldBitmapLevel ? kQryBitmapBytes / 2 : kQryBitmapBytes;
  if (!buffer) return size;
  auto* bits = static_cast<BYTE*>(buffer);
  std::memset(bits, 0, static_cast<size_t>(size));
  const DWORD low = QryStatusIdLimitAt(level, 0), high = QryStatusIdLimitAt(level, 1);
  for (DWORD id = 1; id <= low; ++id)
    if (QryIsSupported(kQryStatusItems, id) && (id - 1) / 8 < static_cast<DWORD>(size)) QryBitSet(bits, id);
  for (DWORD id = kQryHighIdBase; id <= high; ++id)
    if (QryIsSupported(kQryStatusItems, id) && (id - 1) / 8 < static_cast<DWORD>(size)) QryBitSet(bits, id);
  return size;
}

// One capability of a live session, with the session's last error. `known`:
// the driver INI's flags a query of many capabilities read with its first
// one (null: read for this one).
LONG Capability(int handle, DriverContext* ctx, DWORD id, void* buffer, DWORD room,
                CapQuery* known = nullptr) {
  if (!QryIsSupported(kQryCapabilities, id)) return 0;
  CapQuery q;
  q.ctx = ctx;
  q.room = room;
  q.level = QryCurrentLevel();
  if (known) {
    q.funcFlags = known->funcFlags;
    q.funcFlagsRead = known->funcFlagsRead;
  }
  const LONG r = QryGetCapabilityAt(q, id, buffer);
  if (known && q.funcFlagsRead) {
    known->funcFlags = q.funcFlags;
    known->funcFlagsRead = true;
  }
  if (r == -1) QrySetLastError(handle, q.error);
  return r;
}

// The all-capabilities record's questions: one query of every capability.
struct AskSession {
  int handle;
  DriverContext* ctx;
  CapQuery flags;
};

LONG Ask(void* self, DWORD id, void* buffer, DWORD room) {
  auto* s = static_cast<AskSession*>(self);
  return id == 0 ? StatusBitmap(buffer) : Capability(s->handle, s->ctx, id, buffer, room, &s->flags);
}

}  // namespace

LONG QryCapabilityOfSession(int handle, DWORD id, void* buffer, DWORD room) {
  DriverContext* ctx = QryContextOf(handle);
  if (!ctx) return -1;
  return Capability(handle, ctx, id, buffer, room);
}

KELP_API int WINAPI KELPDrvGetCaps(int handle, int id, void* buffer) {
  DriverContext* ctx = QryContextOf(handle);
  if (!ctx) return -1;
  const auto which = static_cast<DWORD>(id);
  if (which == 0) return StatusBitmap(buffer);
  if (which == kAllCapsBuild) {
    AskSession session{handle, ctx, {}};
    AllCapsRecord* record = QryBuildAllCaps(QryCurrentLevel(), Ask, &session);
    if (!record) {
      QrySetLastError(handle, kQryErrGeneral);
      return 0;
    }
    return static_cast<int>(reinterpret_cast<uintptr_t>(record));
  }
  if (which == kAllCapsFree) {
    QryFreeAllCaps(static_cast<AllCapsRecord*>(buffer));
    return 1;
  }
  // An outside caller's room is what the count of its first call gave.
  return Capability(handle, ctx, which, buffer, CapQuery().room);
}
