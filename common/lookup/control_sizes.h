// Sizes of the owner-drawn controls: the cell or line size that a list or
// combo box asks for when it measures an entry (WM_MEASUREITEM), and the size
// of the small value pictures.
#pragma once

#include "platform/win32.h"

struct ControlSizeRow {
  WORD controlId;  // 0 ends the table
  SHORT width;     // 0: keep what the system proposes
  SHORT height;
};

// 131 rows ended by a row with control id 0; the first row of a control wins.
const ControlSizeRow* TblGetControlSizeTable();
// The first row of the control, or none.
const ControlSizeRow* TblFindControlSize(WORD controlId);
