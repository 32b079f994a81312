// What the control kinds need of the pages they sit on, which lie above
// them: the value-change pipeline (the rules of a changed value, a button's
// alert and action), the page refresh and the info tip. The sheets fill the
// table with their own (DlgControlJoins) when the library is loaded; tests
// swap entries and put them back. A null entry skips its step.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;
struct DescOptionNode;

struct CtlPageJoins {
  // DlgOnValueChange: with `store` the item's option takes `value` first;
  // the item's rules run; 1 when an alert refused the change. Null: 0.
  int (*valueChanged)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value, BOOL store);
  // DlgRunItemAlert: a button's alert, answering the button pressed (0:
  // none fired). Null: 0.
  WORD (*runItemAlert)(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node);
  // DlgRunItemAction: the item's action rule and action kind. Null: 0.
  int (*runItemAction)(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, WORD actionKind);
  // PageRefresh (full or partial). Null: the page is left as it shows.
  void (*refresh)(DriverContext* ctx, DialogDesc* dialog, BOOL full);
  // InfoTipShow: the tip of the item at (x, y) in screen coordinates (sub
  // -1: the control's own; no item cancels). Null: no tip.
  void (*infoTip)(DriverContext* ctx, DialogItem* item, HWND window, int x, int y, int sub);
};
CtlPageJoins& CtlPageJoinsInUse();

// The kinds' calls through the table.
int CtlValueChanged(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value, BOOL store);
// The new value stored and the item's rules run (CtlValueChanged with store).
int CtlSetValueAndRunRules(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value);
WORD CtlRunItemAlert(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node);
int CtlRunItemAction(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, WORD actionKind);
void CtlRefreshPage(DriverContext* ctx, DialogDesc* dialog, BOOL full);
void CtlShowInfoTip(DriverContext* ctx, DialogItem* item, HWND window, int x, int y, int sub);
