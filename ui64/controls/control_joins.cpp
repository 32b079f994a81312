/*
 * Forwards the controls' calls to their pages through one shared table of function pointers. Each
 * wrapper reads its entry at call time, so a swapped entry takes effect on the next call; a null
 * one gives 0 or does nothing. CtlSetValueAndRunRules uses the same entry as CtlValueChanged.
 */
#include "ui64/controls/control_joins.h"

CtlPageJoins& CtlPageJoinsInUse() {
  // Empty until the sheets fill it (their own static start-up, whichever
  // order the objects start in).
  static CtlPageJoins joins{};
  // Callers get the live table: a write through this reference changes what later calls run.
  return joins;
}

int CtlValueChanged(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value, BOOL store) {
  auto f = CtlPageJoinsInUse().valueChanged;
  return f ? f(ctx, dialog, item, value, store) : 0;
}

int CtlSetValueAndRunRules(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value) {
  return CtlValueChanged(ctx, dialog, item, value, TRUE);
}

WORD CtlRunItemAlert(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node) {
  auto f = CtlPageJoinsInUse().runItemAlert;
  return f ? f(ctx, dialog, node) : 0;
}

int CtlRunItemAction(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, WORD actionKind) {
  auto f = CtlPageJoinsInUse().runItemAction;
  return f ? f(ctx, dialog, node, actionKind) : 0;
}

void CtlRefreshPage(DriverContext* ctx, DialogDesc* dialog, BOOL full) {
  if (auto f = CtlPageJoinsInUse().refresh) f(ctx, dialog, full);
}

void CtlShowInfoTip(DriverContext* ctx, DialogItem* item, HWND window, int x, int y, int sub) {
  if (auto f = CtlPageJoinsInUse().infoTip) f(ctx, item, window, x, y, sub);
}
