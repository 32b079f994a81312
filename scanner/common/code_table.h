// Small code tables: pairs {key, value} ended by the key -1.
#pragma once

#include "platform/win32.h"

struct ScnCodePair {
  INT key;
  INT value;
};

// The value of the first pair with `key`; 0 when absent or without a table.
INT ScnLookupCodeTable(const ScnCodePair* table, INT key);
