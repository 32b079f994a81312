/*
 * Holds one step table at a time and answers questions about its steps. Load clears the cursor and
 * calls the virtual SelectTable, where a variant turns the four selectors into a directory index
 * that Take uses to copy the entry. The caller then records a step and its outcome with SetCursor
 * and asks NextStep what to run. The getters search by step id and do not depend on the cursor.
 */
#include "scanner/tables/lib_param_table.h"

#include <cstring>
#include <new>

#include "scanner/common/scan_status.h"

ScnLibParamTable::~ScnLibParamTable() { Release(); }

// Frees the two copied arrays but not the outcome pairs, which belong to the static data. Clearing
// the pointers and counts lets it run again from Take or the destructor.
void ScnLibParamTable::Release() {
  delete[] rows_;
  delete[] lists_;
  rows_ = nullptr;
  lists_ = nullptr;
  row_count_ = list_count_ = 0;
}

DWORD ScnLibParamTable::Load(DWORD a, DWORD b, DWORD c, DWORD d) {
  std::memset(cursor_, 0, sizeof(cursor_));
  return SelectTable(a, b, c, d);
}

DWORD ScnLibParamTable::SelectTable(DWORD, DWORD, DWORD, DWORD) { return kScnParamNoTable; }

DWORD ScnLibParamTable::Take(const ScnParamDirectory& dir, INT index) {
  Release();  // a failed selection leaves no table of an earlier load behind
  // The sign is tested before the cast, because -1 would otherwise become a huge unsigned number.
  if (index < 0 || static_cast<DWORD>(index) >= dir.count) return kScnParamNoTable;
  const ScnParamDirEntry& e = dir.entries[index];
  auto* rows = new (std::nothrow) ScnStepRow[e.row_count ? e.row_count : 1];
  if (!rows) return kScnNoMemory;
  // Both arrays are allocated before a member is set, so running out of memory leaves the table
  // empty, not half filled.
  auto* lists = new (std::nothrow) ScnResultList[e.list_count ? e.list_count : 1];
  if (!lists) {
    delete[] rows;
    return kScnNoMemory;
  }
  std::memcpy(rows, e.rows, e.row_count * sizeof(ScnStepRow));
  // A shallow copy: the copied lists still point at the static outcome pairs.
  std::memcpy(lists, e.lists, e.list_count * sizeof(ScnResultList));
  rows_ = rows;
  row_count_ = e.row_count;
  lists_ = lists;
  list_count_ = e.list_count;
  return kScnOk;
}

DWORD ScnLibParamTable::SetCursor(DWORD id, DWORD outcome) {
  cursor_[0] = id;
  cursor_[1] = outcome;
  return id;
}

const ScnStepRow* ScnLibParamTable::Row(DWORD id) const {
  for (DWORD i = 0; i < row_count_; ++i)
    if (rows_[i].id == id) return &rows_[i];
  return nullptr;
}

// The order of the tests matters. Outcomes 1 and 2 repeat the step without looking it up, then id
// 0 (the cleared cursor) starts at the first row, and then the row's advance value decides. With
// rows 5, 6, 7 that advance on 3, cursor (5, 3) gives 6, (5, 0) gives 5 and (7, 3) wraps to 5.
DWORD ScnLibParamTable::NextStep(DWORD* out_id) const {
  if (!out_id) return kScnMissing;
  const DWORD id = cursor_[0], outcome = cursor_[1];
  if (outcome == 1 || outcome == 2) {
    *out_id = id;
    return kScnOk;
  }
  if (id == 0) {
    if (row_count_ == 0) return kScnParamIdAbsent;
    *out_id = rows_[0].id;
    return kScnOk;
  }
  const ScnStepRow* r = Row(id);
  if (!r) return kScnParamIdAbsent;
  if (r->advance != outcome) {
    *out_id = id;
    return kScnOk;
  }
  const DWORD next = static_cast<DWORD>(r - rows_) + 1;
  *out_id = next < row_count_ ? rows_[next].id : rows_[0].id;
  return kScnOk;
}

DWORD ScnLibParamTable::GetValue(DWORD id, DWORD* out) const {
  if (!out) return kScnMissing;
  const ScnStepRow* r = Row(id);
  if (!r) return kScnParamIdAbsent;
  *out = r->phase;
  return kScnOk;
}

DWORD ScnLibParamTable::GetMax(DWORD id, DWORD* out) const {
  if (!out) return kScnMissing;
  const ScnStepRow* r = Row(id);
  if (!r) return kScnParamIdAbsent;
  *out = r->max;
  return kScnOk;
}

// The first list with the id decides; a missing key there ends the search. The two error codes
// tell an unknown step from an unknown outcome.
DWORD ScnLibParamTable::GetListValue(DWORD id, INT key, INT* out) const {
  if (!out) return kScnMissing;
  for (DWORD i = 0; i < list_count_; ++i) {
    if (lists_[i].id != id) continue;
    for (DWORD k = 0; k < lists_[i].count; ++k) {
      if (lists_[i].pairs[k].outcome == key) {
        *out = lists_[i].pairs[k].result;
        return kScnOk;
      }
    }
    return kScnParamKeyAbsent;
  }
  return kScnParamIdAbsent;
}

INT ScnLibParamTable::GetScaledValue(DWORD id, DWORD outcome, DWORD done, DWORD total) const {
  const ScnStepRow* r = Row(id);
  if (!r) return -1;
  // The outcome that moves on reports the top of the range whatever the byte counts say.
  if (r->advance == outcome) return static_cast<INT>(r->high);
  if (total == 0) return static_cast<INT>(r->low);
  // Done past the total (a device that sends more than it announced) reads as
  // the whole: the value never leaves the row's range.
  if (done > total) done = total;
  // The percentage is cut to a whole number before scaling. With range 100 to 300, done 1 and
  // total 3, pct is 33 and the result 100 + 200 * 33 / 100 = 166.
  const auto pct = static_cast<long long>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  const long long span = static_cast<long long>(r->high) - static_cast<long long>(r->low);
  return static_cast<INT>(static_cast<long long>(r->low) + span * pct / 100);
}

DWORD ScnLibParamTable::GetRange(DWORD id, DWORD* low, DWORD* high) const {
  if (!low || !high) return kScnMissing;
  const ScnStepRow* r = Row(id);
  if (!r) return kScnParamIdAbsent;
  *low = r->low;
  *high = r->high;
  return kScnOk;
}

DWORD ScnLibParamTableSimple::SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) {
  // These limits keep the position within the 18 entries: the largest is 6 * 2 + 2 * 2 + 1 = 17.
  if ((a != 3 && a != 4) || b > 2 || c < 1 || c > 3 || d > 1) return kScnParamNoTable;
  const INT* list = a == 4 ? kScnSimpleIndex4 : kScnSimpleIndex3;
  return Take(ScnSimpleDirectory(), list[6 * b + 2 * (c - 1) + d]);
}

DWORD ScnLibParamTableFlatbed::SelectTable(DWORD a, DWORD, DWORD, DWORD) {
  if (a < 2 || a > 4) return kScnParamNoTable;
  return Take(ScnFlatbedDirectory(), kScnFlatbedIndex[a]);
}

DWORD ScnLibParamTablePreview::SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) {
  if (a > 1 || b > 2 || c != 1 || d != 0) return kScnParamNoTable;
  return Take(ScnPreviewDirectory(), kScnPreviewIndex[3 * a + b]);
}

DWORD ScnLibParamTableDuplex::SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) {
  // The largest position these limits allow is 18 + 12 + 4 + 1 = 35, the last entry of the list.
  if (a > 1 || b > 2 || c < 1 || c > 3 || d > 1) return kScnParamNoTable;
  return Take(ScnDuplexDirectory(), kScnDuplexIndex[18 * a + 6 * b + 2 * (c - 1) + d]);
}

DWORD ScnLibParamTableFeeder::SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) {
  if (a > 1 || b > 2 || c < 1 || c > 3 || d != 0) return kScnParamNoTable;
  return Take(ScnFeederDirectory(), kScnFeederIndex[9 * a + 3 * b + (c - 1)]);
}
