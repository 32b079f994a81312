/*
 * Holds the one table of seams for the whole process, filled from the defaults on first use, and
 * sends context creation and release through it, so a null entry gives no context.
 */
#include "common/install/install_seams.h"

#include "common/context/driver_context.h"

InstSeams& InstSeamsInUse() {
  static InstSeams seams = InstDefaultSeams();
  return seams;
}

DriverContext* InstCreateContext(HANDLE printer, WORD flags, LONG kind) {
  const InstSeams& seams = InstSeamsInUse();
  return seams.createContext ? seams.createContext(printer, flags, kind) : nullptr;
}

void InstReleaseContext(DriverContext* ctx) {
  const InstSeams& seams = InstSeamsInUse();
  if (ctx && seams.releaseContext) seams.releaseContext(ctx, kCtxReleaseInstall);
}
