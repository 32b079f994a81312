// The pauses of the scanner library (device polls, retries). A test replaces
// the pause so that no real time passes.
#pragma once

#include "platform/win32.h"

using ScnSleepFn = void (*)(DWORD ms);

void ScnSleep(DWORD ms);
// The pause in use; null restores Sleep. Returns the one it replaces.
ScnSleepFn ScnSetSleep(ScnSleepFn sleep);
