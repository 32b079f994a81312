/*
 * Expands the id ranges and the entries of reset_table.def into one sorted array while compiling,
 * so a wrong list stops the build and nothing is set up at run time. ValFindResetRow searches that
 * array, and ValResetOption uses it to find the handler and hand it the key, the row's default and
 * the mode. The rows are constant; what changes at run time goes through the context given to the
 * handler.
 */
#include "common/validators/reset_table.h"

#include <algorithm>
#include <array>

#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"

namespace {

// The ids that have a row: 35-615, 647 and 679-696.
struct IdRange {
  WORD first;
  WORD last;
};
// Must stay ascending and without overlap, because ValFindResetRow searches by halving. A change
// here also changes kValResetRowCount: 581 + 1 + 18 = 600.
constexpr IdRange kRowIds[] = {{35, 615}, {647, 647}, {679, 696}};

struct Listed {
  WORD id;
  ValResetHandler handler;
  DWORD value;
  BYTE slot;
};
constexpr Listed kListed[] = {
#define RESET(key, kind, value) {opt::key, ValReset##kind, value, 0},
#define RESET_CONST(key, kind, slot) {opt::key, ValReset##kind, 0, slot},
#include "common/validators/reset_table.def"
#undef RESET
#undef RESET_CONST
};

[[noreturn]] inline void TableError(const char*) { throw 0; }  // not a constant: stops the build

constexpr std::array<ValResetRow, kValResetRowCount> BuildRows() {
  std::array<ValResetRow, kValResetRowCount> rows{};
  UINT n = 0;
  for (const IdRange& r : kRowIds) {
    for (UINT id = r.first; id <= r.last; ++id) {
      // Tested before the write, so the index stays inside the array.
      if (n == kValResetRowCount) TableError("more ids than rows");
      rows[n++] = {id, nullptr, 0, 0};
    }
  }
  if (n != kValResetRowCount) TableError("fewer ids than rows");
  WORD previous = 0;
  for (const Listed& l : kListed) {
    // Equal ids fail too, so a key listed twice stops the build.
    if (l.id <= previous) TableError("listed rows out of id order");
    previous = l.id;
    ValResetRow* row = nullptr;
    for (ValResetRow& r : rows)
      if (r.keyId == l.id) row = &r;
    if (!row) TableError("a listed key has no row");
    *row = {l.id, l.handler, l.value, l.slot};
  }
  return rows;
}

constexpr std::array<ValResetRow, kValResetRowCount> kRows = BuildRows();

}  // namespace

const ValResetRow* ValGetResetTable(UINT* count) {
  if (count) *count = kValResetRowCount;
  return kRows.data();
}

const ValResetRow* ValFindResetRow(WORD optionId) {
  const auto it = std::lower_bound(kRows.begin(), kRows.end(), optionId,
                                   [](const ValResetRow& r, WORD id) { return r.keyId < id; });
  // lower_bound gives the first row not below the id: 616 lands on row 647, and the comparison
  // turns that into null.
  return it != kRows.end() && it->keyId == optionId ? &*it : nullptr;
}

DWORD ValResetRowDefault(const ValResetRow* row, const DriverContext* ctx) {
  if (!row) return 0;
  return row->defaultSlot ? static_cast<DWORD>(TblGetConstantNumber(ctx, row->defaultSlot))
                          : row->defaultValue;
}

int ValResetOption(WORD optionId, DWORD value, int mode, DriverContext* ctx) {
  const ValResetRow* row = ValFindResetRow(optionId);
  // An id without a row and a row without a handler answer alike, before the key is looked up.
  if (!row || !row->handler) return -1;
  OptionKey* key = OptFindKey(ctx, optionId);
  if (!key) return -1;
  return row->handler(optionId, value, key, ValResetRowDefault(row, ctx), mode, ctx);
}
