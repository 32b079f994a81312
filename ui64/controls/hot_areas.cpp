/*
 * Walks a table of areas up to the entry whose value is 0 and returns the first one whose
 * conditions hold and whose shifted rectangle contains the point.
 */
#include "ui64/controls/hot_areas.h"

#include "common/lookup/hit_areas.h"
#include "common/optionkeys/option_keys.h"

const HotArea* DlgHitTestHotArea(DriverContext* ctx, RECT* out, POINT point, const HotArea* table) {
  for (const HotArea* a = table; a && a->value; ++a) {
    if (a->conditionOption && OptGetRaw(ctx, a->conditionOption) != 1) continue;
    if (a->valueOption && OptGetRaw(ctx, a->valueOption) != a->valueValue) continue;
    RECT r{a->left, a->top, a->right, a->bottom};
    for (const HotAreaShift* shift = a->shifts; shift && shift->optionId; ++shift) {
      if (OptGetRaw(ctx, shift->optionId) != 1) continue;
      r.left += shift->dx;
      r.right += shift->dx;
      r.top += shift->dy;
      r.bottom += shift->dy;
    }
    const bool inY = point.y >= r.top && point.y < r.bottom;
    // Left of zero the edges are mirrored, left being the larger: an area from -10 to -40 holds x
    // = -25.
    const bool inX =
        point.x >= 0 ? (point.x >= r.left && point.x < r.right) : (point.x >= r.right && point.x < r.left);
    if (inY && inX) {
      if (out) *out = r;
      return a;
    }
  }
  return nullptr;
}
