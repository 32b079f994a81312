/*
 * Builds the process's one seam table on first use; changes made through the returned reference
 * are seen by later callers.
 */
#include "common/devmode/devmode_seams.h"

DevmodeSeams& DmSeams() {
  static DevmodeSeams seams = DmDefaultSeams();
  return seams;
}
