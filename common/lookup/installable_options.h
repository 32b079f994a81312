// The installable options of the printer sheet's options page: one row per
// line of the options list, saying when the line is on and what turning it on
// or off also sets, so that the machine's equipment stays consistent.
#pragma once

#include "platform/win32.h"

// An option and a value (a user-interface choice); option 0 ends a list.
struct OptionValue {
  WORD optionId;
  LONG value;
};

// A row another row needs: mark 0 ends the list.
struct OptionRequirement {
  WORD mark;
  WORD rowStringId;
};

struct InstallableOptionRow {
  WORD stringId;  // the line's caption and the row's key; 0 ends the table
  WORD optionId;  // the row is on while this option holds `value` ...
  LONG value;
  WORD secondOptionId;  // ... and, when not 0, this one holds `secondValue`
  LONG secondValue;
  const OptionValue* blocking;            // none, or a pair whose holding blocks the row
  const OptionRequirement* requirements;  // none, or rows of which one must be on
  const OptionValue* onList;              // also set, in order, when the row is turned on
  const OptionValue* offList;             // ... when it is turned off
  DWORD rebuildTrays;                     // the tray list is rebuilt after a toggle
  DWORD repaint;                          // the options list is repainted after a toggle
};

// The 21 rows and the end row. The machine id is not looked at: every model
// of the family has the same table.
const InstallableOptionRow* TblGetInstallableOptionTable(WORD machineId);
