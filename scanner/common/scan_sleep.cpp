/*
 * Routes each pause through one shared pointer; the value ScnSetSleep returns lets a caller
 * restore it.
 */
#include "scanner/common/scan_sleep.h"

namespace {
ScnSleepFn g_sleep = nullptr;
}

void ScnSleep(DWORD ms) {
  if (g_sleep)
    g_sleep(ms);
  else
    Sleep(ms);
}

ScnSleepFn ScnSetSleep(ScnSleepFn sleep) {
  ScnSleepFn old = g_sleep;
  g_sleep = sleep;
  return old;
}
