// The item families of paper, trays and covers (items_paper.cpp), layout and
// finishing (items_layout.cpp), job and user (items_job.cpp), stamps and
// copy guard (items_stamp.cpp).
#include "exclude/status/items_support.h"
#include "exclude/status/status_items.h"

const StatItemOps* StatFamilyOps(DWORD id) {
  for (auto family : {StatPaperOps, StatLayoutOps, StatJobOps, StatStampOps})
    if (const StatItemOps* ops = family(id)) return ops;
  return nullptr;
}
