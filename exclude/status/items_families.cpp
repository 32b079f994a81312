// The item families of paper, trays and covers, layout and finishing, job and
// user, stamps and copy guard. Not built yet: their items have no handlers
// (a set or get of them fails with error 100 or -1).
#include "exclude/status/status_items.h"

const StatItemOps* StatFamilyOps(DWORD) { return nullptr; }
