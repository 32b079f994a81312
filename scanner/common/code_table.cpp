/*
 * Scans the pairs in order up to key -1, so looking up -1 gives 0.
 */
#include "scanner/common/code_table.h"

INT ScnLookupCodeTable(const ScnCodePair* table, INT key) {
  if (!table) return 0;
  for (const ScnCodePair* p = table; p->key != -1; ++p)
    if (p->key == key) return p->value;
  return 0;
}
