#include "common/lists/list_seams.h"

namespace {
ListSeams g_seams = ListDefaultSeams();
}  // namespace

ListSeams& ListSeamsInUse() { return g_seams; }

ListSeams ListDefaultSeams() {
  ListSeams s{};
  return s;
}
