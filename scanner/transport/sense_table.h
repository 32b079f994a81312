// Sense tables: device conditions by additional sense code and qualifier.
#pragma once

#include "platform/win32.h"

struct ScnSenseRow {
  DWORD key;  // ASC << 8 | ASCQ
  DWORD status;
};

struct ScnSenseTable {
  DWORD count;
  const ScnSenseRow* rows;
};

ScnSenseTable ScnStandardSenseTable();  // the standard device
ScnSenseTable ScnVendorSenseTable();    // the vendor device

// Binary search of rows sorted by key; 0x2152 when the table is empty or
// missing or the key is absent.
DWORD ScnLookupSense(const ScnSenseRow* rows, DWORD count, BYTE asc, BYTE ascq);
