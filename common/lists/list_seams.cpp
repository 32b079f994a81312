/*
 * Holds the one table of stamp hooks, filled on first use.
 */
#include "common/lists/list_seams.h"

ListSeams& ListSeamsInUse() {
  static ListSeams seams = ListDefaultSeams();
  return seams;
}
