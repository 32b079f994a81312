// The ranges the custom paper module gives the custom-size input items, from
// the paper-size table (per tray and orientation, metric and imperial
// columns). The shipped tables are empty, so every range comes from the
// description; the lookup works on any table. The range texts and the slots'
// clamps of the resource strings read the same table (the context seam
// `paperTableLookup` is this lookup).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogItem;

// One row (40 bytes): system kind (1 Windows 9x, 2 Windows NT, 3 both), tray,
// orientation, then the bounds in 1/1200 inch. A row with tray 0 ends a table.
struct UcfPaperSizeRow {
  WORD systemKind;
  WORD tray;
  WORD orientation;
  WORD reserved;
  LONG metricLengthMin, metricLengthMax, metricWidthMin, metricWidthMax;
  LONG inchLengthMin, inchLengthMax, inchWidthMin, inchWidthMax;
};

// A model-specific table: chosen for the models whose bit (position - 1 in
// the model list of the driver constants) its mask holds. A list ends with
// a null table.
struct UcfPaperModelTable {
  DWORD modelMask;
  const UcfPaperSizeRow* table;
};

// The table of the context's model: the first model-specific table whose
// mask holds the model, else the default table (this family's data: no
// model-specific table, and a default table of the end row alone).
const UcfPaperSizeRow* UcfPaperSizeTable(DriverContext* ctx);
// The same choice for a model at `position` (from 1; 0: not listed).
const UcfPaperSizeRow* UcfChoosePaperSizeTable(WORD position, const UcfPaperModelTable* list,
                                               const UcfPaperSizeRow* fallback);
// The range of a length (or width) for a tray and orientation from `table`:
// the first row of that tray and orientation for this system, in the columns
// of the display unit, each bound moved outward to the next value the display
// unit can show. FALSE when no row matches.
BOOL UcfPaperTableLookupIn(DriverContext* ctx, const UcfPaperSizeRow* table, WORD tray, WORD orientation,
                           BOOL length, LONG* least, LONG* greatest);
BOOL UcfPaperTableLookup(DriverContext* ctx, WORD tray, WORD orientation, BOOL length, LONG* least,
                         LONG* greatest);
// The range of a custom-size input item of the current dialog (1017 or 1041)
// in 1/1200 inch, from the rows the context's seam gives (the model's table);
// FALSE for any other item or dialog, or without a row.
BOOL UcfCustomSizeItemRange(DriverContext* ctx, const DialogItem* item, LONG* least, LONG* greatest);
