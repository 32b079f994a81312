#include "ui64/entry/ui_joins.h"

namespace {
UiJoins g_joins = UiDefaultJoins();
}  // namespace

UiJoins& UiJoinsInUse() { return g_joins; }

// Until the job-control client, the print-server synchronisation and the
// sheets are in the build, their entries stay null and the bodies skip or
// stand in as each entry says.
UiJoins UiDefaultJoins() { return UiJoins{}; }
