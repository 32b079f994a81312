#include "ui64/entry/ui_joins.h"

#include "ui64/sheets/sheet_pages.h"

namespace {
UiJoins g_joins = UiDefaultJoins();
}  // namespace

UiJoins& UiJoinsInUse() { return g_joins; }

// The sheets run through the common property-sheet service. Until the
// job-control client and the print-server synchronisation are in the build,
// their entries stay null and the bodies skip or stand in as each entry says.
UiJoins UiDefaultJoins() {
  UiJoins j{};
  j.sheets.runSheet = DlgRunCommonPropertySheet;
  return j;
}
