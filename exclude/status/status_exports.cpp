// KELPDrvGetStatus and KELPDrvSetStatus: the session's gate (a live handle,
// an id the status support bitmap holds), then the dispatchers on a view of
// the session. The exports carry no record size: a caller's record holds the
// layout its revision names.
#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_session.h"
#include "exclude/status/status_session.h"

bool StatViewOfHandle(int handle, StatusSessionView* view) {
  QrySession* s = QryLookupSession(handle);
  if (s == nullptr || s->context == nullptr || view == nullptr) return false;
  *view = StatusSessionView{};
  view->handle = handle;
  view->ctx = s->context;
  view->level = static_cast<DWORD>(QryCurrentLevel());
  if (QryHandleBlock* b = s->block) {
    view->lastError = &b->lastError;
    view->states = reinterpret_cast<LONG*>(b->statusState);
    view->stateIds = b->statusState ? b->statusStateIds : 0;
    view->chapters = b->chapterList;
    view->chapterBytes = b->chapterList ? b->chapterCount * kQryChapterEntrySize : 0;
  }
  return true;
}

LONG QrySetStatusSized(int handle, DWORD id, BYTE* record, DWORD size, BYTE* changed, int mode) {
  if (QryStatusGate(handle, id) == nullptr) return -1;
  StatusSessionView view;
  if (!StatViewOfHandle(handle, &view)) return -1;
  return QrySetStatus(&view, id, record, size, changed, mode);
}

LONG QryGetStatusSized(int handle, DWORD id, BYTE* record, DWORD size, DWORD revision) {
  if (QryStatusGate(handle, id) == nullptr) return -1;
  StatusSessionView view;
  if (!StatViewOfHandle(handle, &view)) return -1;
  return QryGetStatus(&view, id, record, size, revision);
}

KELP_API int WINAPI KELPDrvSetStatus(int handle, int id, void* record, void* changed, int mode) {
  return QrySetStatusSized(handle, static_cast<DWORD>(id), static_cast<BYTE*>(record), kStatSizeOfRevision,
                           static_cast<BYTE*>(changed), mode);
}

KELP_API int WINAPI KELPDrvGetStatus(int handle, int id, void* record, int revision) {
  return QryGetStatusSized(handle, static_cast<DWORD>(id), static_cast<BYTE*>(record), kStatSizeOfRevision,
                           static_cast<DWORD>(revision));
}
