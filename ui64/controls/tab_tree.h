// The tab control (kind 104: only the controls of the selected tab's page
// are shown) and the settings tree (kind 105: every dialog of the context
// with its items, their symbolic names and current values).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The tag-6 list of a tab control: its pages, each a caption string and the
// control ids shown on it.
struct CtlTabPage {
  WORD caption;
  WORD count;
  DWORD reserved;
  const WORD* controls;
};
static_assert(sizeof(void*) != 8 || sizeof(CtlTabPage) == 16, "16-byte page records");
struct CtlTabPages {
  WORD tag;  // 6
  WORD count;
  DWORD reserved;
  const CtlTabPage* pages;
};

int CtlTabInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// TCN_SELCHANGE shows the selected tab's page.
int CtlTabMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp);
// Hides the controls of every other page, then shows those of `page`;
// nothing without a page list or for a page outside it.
void CtlTabShowPage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, int page);
// Whether the dialog's tab control (its first kind-104 item with a page
// list) keeps the item hidden: the item is on a page of the list but not on
// the selected one.
bool CtlTabHidesItem(const DialogDesc* dialog, const DialogItem* item);

int CtlTreeInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlTreeMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp);
