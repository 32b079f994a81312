/*
 * Sends a settings-file message into the thread's outermost hold or, without one, straight to the
 * table's message entry; either way it is dropped if the thread still holds the mutex when it is
 * due.
 */
#include "common/settingsfiles/settings_file_seams.h"

#include "common/sys/locks.h"

namespace {

// The outermost hold of the thread, or null.
thread_local SetFileMessageHold* t_hold = nullptr;

bool SameText(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

}  // namespace

SetFileSeams& SetFileSeamsInUse() {
  static SetFileSeams seams = SetFileDefaultSeams();
  return seams;
}

void SetFileShowMessage(DriverContext* ctx, UINT stringId, const WCHAR* path) {
  if (t_hold && t_hold->Keep(ctx, stringId, path)) return;
  const auto show = SetFileSeamsInUse().showMessage;
  if (show && !SysHoldsGlobalMutex()) show(ctx, stringId, path);
}

SetFileMessageHold::SetFileMessageHold() : outer_(t_hold) {
  if (!outer_) t_hold = this;
}

SetFileMessageHold::~SetFileMessageHold() {
  if (outer_) return;
  // Cleared before the boxes run, so a message raised while one is open is not added to a hold
  // that is ending.
  t_hold = nullptr;
  const auto show = SetFileSeamsInUse().showMessage;
  if (!show || SysHoldsGlobalMutex()) return;
  for (int i = 0; i < count_; ++i) show(held_[i].ctx, held_[i].id, held_[i].path);
}

BOOL SetFileMessageHold::Keep(DriverContext* ctx, UINT stringId, const WCHAR* path) {
  if (outer_) return FALSE;
  WCHAR text[MAX_PATH + 1] = {};
  // Stops at MAX_PATH characters, so the last zero stays; a null path is kept as empty text.
  for (int i = 0; path && path[i] && i < MAX_PATH; ++i) text[i] = path[i];
  // One box per message and file.
  for (int i = 0; i < count_; ++i)
    if (held_[i].ctx == ctx && held_[i].id == stringId && SameText(held_[i].path, text)) return TRUE;
  if (count_ < kSetFileHeldMessages) {
    Held& h = held_[count_++];
    h.ctx = ctx;
    h.id = stringId;
    for (int i = 0; i <= MAX_PATH; ++i) h.path[i] = text[i];
  }
  // Also TRUE for a fifth different message, which is dropped: FALSE would make SetFileShowMessage
  // try to show it at once.
  return TRUE;
}
