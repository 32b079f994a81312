// Controls of the main pages filled again after the settings changed as a
// whole (a preset selected or dropped, the orientation turned): each listed
// item is initialised again by its kind when its page is open.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// {dialog id, control id}; a list ends with dialog id 0.
struct PageItemPair {
  WORD dialogId;
  WORD controlId;
};
void PageReinitItems(DriverContext* ctx, const PageItemPair* pairs);

// The N-up and duplex type lists of the layout page.
void PageRefreshLayoutCombos(DriverContext* ctx);
// The preset lists, preset combos and preset-name fields of every page; a
// preset list whose value names a preset beyond the list selects preset 0.
void PageRefreshPresetControls(DriverContext* ctx);
