// The step tables of the scan-control library and the table objects.
#include <gtest/gtest.h>

#include <set>

#include "scanner/common/scan_status.h"
#include "scanner/tables/lib_param_table.h"

namespace {

// Pairs a directory with one index array that picks tables out of it. The array is a bare pointer,
// so index_count is the only bound the check at the end of the invariants test has.
struct Variant {
  const char* name;
  ScnParamDirectory dir;
  const INT* index;
  size_t index_count;
};

// The simple directory stands here twice because two index arrays select from it. The counts are
// written by hand: one above the real length would read past the array, one below it would leave
// entries unchecked.
std::vector<Variant> Variants() {
  return {{"simple a=4", ScnSimpleDirectory(), kScnSimpleIndex4, 18},
          {"simple a=3", ScnSimpleDirectory(), kScnSimpleIndex3, 18},
          {"flatbed", ScnFlatbedDirectory(), kScnFlatbedIndex, 5},
          {"preview", ScnPreviewDirectory(), kScnPreviewIndex, 6},
          {"duplex", ScnDuplexDirectory(), kScnDuplexIndex, 36},
          {"feeder", ScnFeederDirectory(), kScnFeederIndex, 18}};
}

// The steps a job carries out, and the outcomes each can report.
std::set<INT> StepOutcomes(DWORD id) {
  // An empty set stands for an unknown step, which the invariants test reports as an error. A new
  // step therefore needs a case here as well as its rows, with each outcome it can report.
  switch (id) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 258:
    case 259:
    case 265:
    case 266:
    case 511:
    case 513:
    case 519:
    case 520:
    case 521:
    case 769:
    case 777:
    case 1025:
    case 1026:
    case 1027:
    case 1030:
    case 1536:
      return {0};
    case 257:
    case 260:
    case 264:
    case 268:
      return {0, 1};
    case 514:
    case 515:
    case 1537:
      return {1, 2, 3};
    case 770:
    case 1028:
      return {2, 3};
    default:
      return {};  // not a step of the jobs
  }
}

TEST(LibParamTables, DirectoriesAndRowsHoldTheirInvariants) {
  EXPECT_EQ(ScnSimpleDirectory().count, 10u);
  EXPECT_EQ(ScnFlatbedDirectory().count, 3u);
  EXPECT_EQ(ScnPreviewDirectory().count, 4u);
  EXPECT_EQ(ScnDuplexDirectory().count, 7u);
  EXPECT_EQ(ScnFeederDirectory().count, 7u);
  DWORD total = 0;
  // The order counts: the memory flag below knows its tables by d and t, so moving a directory
  // would exempt the wrong tables from the check for -1.
  const ScnParamDirectory dirs[] = {ScnSimpleDirectory(), ScnFlatbedDirectory(), ScnPreviewDirectory(),
                                    ScnDuplexDirectory(), ScnFeederDirectory()};
  for (DWORD d = 0; d < 5; ++d) {
    const ScnParamDirectory& dir = dirs[d];
    for (DWORD t = 0; t < dir.count; ++t) {
      const ScnParamDirEntry& e = dir.entries[t];
      SCOPED_TRACE(::testing::Message() << "directory " << d << " table " << t);
      // Only memory transfers (the band tables 0-4 and the page's memory
      // table) may answer -1, their "more follows"; for the others it would
      // end the transfer while the caller reads it as a continue code.
      const bool memory = (d == 0 && t < 5) || (d == 1 && t == 2);
      total += e.row_count;
      EXPECT_GE(e.row_count, 1u);
      EXPECT_LE(e.row_count, 16u);
      // Rows and lists are read with the same r below, so unequal counts end the test here, before
      // a list is read out of range.
      ASSERT_EQ(e.list_count, e.row_count);  // one list per row
      // A new set for each table: a step may return in another table, but the cursor and the
      // getters are given a step's id, so it has to be unique within one table.
      std::set<DWORD> ids;
      for (DWORD r = 0; r < e.row_count; ++r) {
        const ScnStepRow& row = e.rows[r];
        const std::set<INT> outcomes = StepOutcomes(row.id);
        EXPECT_FALSE(outcomes.empty()) << "not a step of the jobs: " << row.id;
        EXPECT_TRUE(ids.insert(row.id).second) << "step twice: " << row.id;
        EXPECT_TRUE(row.advance == 0 || row.advance == 3);
        EXPECT_LE(row.phase, 4u);
        EXPECT_LE(row.low, row.high);
        EXPECT_LE(row.high, 1000u);
        EXPECT_EQ(row.max, 0xFFFFFFFFu);
        // Ranges may touch but not overlap. In the feeder table step 777 ends at 697 and step 1025
        // starts at 697, which passes; a start at 696 would fail.
        if (r > 0) {
          EXPECT_GE(row.low, e.rows[r - 1].high) << "ranges overlap at " << row.id;
        }
        const ScnResultList& list = e.lists[r];
        EXPECT_EQ(list.id, row.id);
        // The next two checks read the last pair, which a list of length 0 does not have.
        ASSERT_GE(list.count, 1u);
        EXPECT_EQ(list.pairs[list.count - 1].outcome, -1);
        EXPECT_EQ(list.pairs[list.count - 1].result, 12287);
        // Every outcome the step reports has its result, and the advance
        // outcome is one of them.
        EXPECT_TRUE(outcomes.count(static_cast<INT>(row.advance))) << row.id;
        for (INT o : outcomes) {
          bool listed = false;
          // Stops before the closing pair for -1, so that pair cannot pass for a listed outcome.
          // The loop runs on after a match, so a second pair with the same outcome has its result
          // checked too.
          for (DWORD k = 0; k + 1 < list.count; ++k) {
            if (list.pairs[k].outcome != o) continue;
            listed = true;
            if (!memory) {
              EXPECT_NE(list.pairs[k].result, -1) << row.id;
            }
          }
          EXPECT_TRUE(listed) << "step " << row.id << " outcome " << o;
        }
      }
    }
  }
  // Catches a row lost or added in a table that still keeps the other rules.
  EXPECT_EQ(total, 303u);
  for (const Variant& v : Variants())
    for (size_t i = 0; i < v.index_count; ++i)
      EXPECT_TRUE(v.index[i] == -1 || (v.index[i] >= 0 && static_cast<DWORD>(v.index[i]) < v.dir.count))
          << v.name << " " << i;
}

// N comes from the array, so the expected rows also fix the row count. The five columns are id,
// advance, phase, low and high. A wrong count returns from this helper only; the calling test goes
// on to its next table.
template <size_t N>
void ExpectRows(const ScnParamDirEntry& e, const DWORD (&want)[N][5]) {
  ASSERT_EQ(e.row_count, N);
  for (DWORD r = 0; r < N; ++r) {
    const ScnStepRow& row = e.rows[r];
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<DWORD>{row.id, row.advance, row.phase, row.low, row.high}),
              (std::vector<DWORD>(want[r], want[r] + 5)));
  }
}

TEST(LibParamTables, PublishedTablesAsListed) {
  const ScnParamDirEntry& s = ScnSimpleDirectory().entries[0];
  const DWORD simple[][5] = {{1, 0, 0, 1, 2}, {2, 0, 0, 3, 4},     {3, 0, 0, 5, 6},
                             {4, 0, 0, 7, 8}, {1536, 0, 0, 9, 10}, {1537, 3, 3, 11, 1000}};
  ExpectRows(s, simple);
  const ScnParamDirEntry& f = ScnFeederDirectory().entries[0];
  const DWORD feeder[][5] = {{1, 0, 0, 1, 2},       {2, 0, 0, 3, 4},        {3, 0, 0, 5, 6},
                             {4, 0, 0, 7, 8},       {513, 0, 2, 9, 10},     {514, 3, 2, 11, 680},
                             {519, 0, 2, 681, 682}, {769, 0, 3, 683, 684},  {770, 3, 3, 685, 694},
                             {777, 0, 4, 695, 697}, {1025, 0, 4, 697, 698}, {1030, 0, 4, 699, 700}};
  ExpectRows(f, feeder);
}

TEST(LibParamTable, SelectorsChooseTheirTable) {
  struct Case {
    const char* what;
    // The number is a position in the array t below, so the two orders must agree.
    int variant;  // 0 simple, 1 flatbed, 2 preview, 3 duplex, 4 feeder, 5 base
    DWORD a, b, c, d;
    DWORD status;
    DWORD rows;  // rows of the expected directory entry
  };
  // Takes the expected count from the directory entry itself, so the cases need not change when a
  // table gains a row.
  auto rows = [](ScnParamDirectory d, int i) { return d.entries[i].row_count; };
  const Case cases[] = {
      {"simple 4 entry 0", 0, 4, 0, 1, 0, 0, rows(ScnSimpleDirectory(), 0)},
      {"simple 3 entry 5", 0, 3, 0, 1, 0, 0, rows(ScnSimpleDirectory(), 5)},
      {"simple 4 b2 c3 d1 entry 4", 0, 4, 2, 3, 1, 0, rows(ScnSimpleDirectory(), 4)},
      {"simple sheet 0", 0, 4, 0, 0, 0, kScnParamNoTable, 0},
      {"simple a 2", 0, 2, 0, 1, 0, kScnParamNoTable, 0},
      {"flatbed a 4", 1, 4, 0, 0, 0, 0, rows(ScnFlatbedDirectory(), 2)},
      {"flatbed a 1", 1, 1, 0, 0, 0, kScnParamNoTable, 0},
      {"preview a1 b2", 2, 1, 2, 1, 0, 0, rows(ScnPreviewDirectory(), 3)},
      {"preview back side", 2, 0, 0, 1, 1, kScnParamNoTable, 0},
      {"duplex a1 b0 c1 d0 entry 5", 3, 1, 0, 1, 0, 0, rows(ScnDuplexDirectory(), 5)},
      {"duplex a1 b0 c1 d1 none", 3, 1, 0, 1, 1, kScnParamNoTable, 0},
      {"feeder a1 b1 c1 entry 6", 4, 1, 1, 1, 0, 0, rows(ScnFeederDirectory(), 6)},
      {"feeder back side", 4, 0, 0, 1, 1, kScnParamNoTable, 0},
      {"base", 5, 0, 0, 1, 0, kScnParamNoTable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh objects for each case, so a refused Load is seen with 0 rows that no earlier case
    // could have influenced.
    ScnLibParamTableSimple s;
    ScnLibParamTableFlatbed fb;
    ScnLibParamTablePreview pv;
    ScnLibParamTableDuplex dx;
    ScnLibParamTableFeeder fd;
    ScnLibParamTable base;
    ScnLibParamTable* t[] = {&s, &fb, &pv, &dx, &fd, &base};
    EXPECT_EQ(t[c.variant]->Load(c.a, c.b, c.c, c.d), c.status);
    EXPECT_EQ(t[c.variant]->RowCount(), c.rows);
  }
}

TEST(LibParamTable, CursorValuesListsAndProgress) {
  // One object goes through the whole test, and its cursor is kept between calls, so the order of
  // the SetCursor and NextStep calls matters.
  ScnLibParamTableFeeder t;
  ASSERT_EQ(t.Load(0, 0, 1, 0), 0u);
  DWORD id = 0, v = 0, lo = 0, hi = 0;
  ASSERT_EQ(t.NextStep(&id), 0u);
  EXPECT_EQ(id, 1u);  // the first row
  EXPECT_EQ(t.SetCursor(514, 0), 514u);
  EXPECT_EQ(t.GetCursorId(), 514u);
  t.NextStep(&id);
  EXPECT_EQ(id, 514u);  // repeats until it reports 3
  // The row of step 514 has advance 3, so this outcome moves on to the row behind it, step 519.
  // With outcome 0 the step was repeated.
  t.SetCursor(514, 3);
  t.NextStep(&id);
  EXPECT_EQ(id, 519u);
  t.SetCursor(1030, 0);
  t.NextStep(&id);
  EXPECT_EQ(id, 1u);  // after the last row the first
  t.SetCursor(514, 2);
  t.NextStep(&id);
  EXPECT_EQ(id, 514u);  // outcomes 1 and 2 keep the step
  t.SetCursor(9999, 0);
  EXPECT_EQ(t.NextStep(&id), kScnParamIdAbsent);
  EXPECT_EQ(t.NextStep(nullptr), kScnMissing);

  // The value of a row is its advance outcome, 3 for step 770.
  EXPECT_EQ(t.GetValue(770, &v), 0u);
  EXPECT_EQ(v, 3u);
  EXPECT_EQ(t.GetMax(770, &v), 0u);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  // Step 1537 belongs to the simple table above and has no row in this one.
  EXPECT_EQ(t.GetValue(1537, &v), kScnParamIdAbsent);
  EXPECT_EQ(t.GetRange(514, &lo, &hi), 0u);
  EXPECT_EQ(lo, 11u);
  EXPECT_EQ(hi, 680u);

  INT r = 0;
  EXPECT_EQ(t.GetListValue(514, 1, &r), 0u);
  EXPECT_EQ(r, -3);
  // Asking for -1 finds the closing pair. An outcome that is not listed, such as 7 below, does not
  // fall back to it but is reported as absent.
  EXPECT_EQ(t.GetListValue(514, -1, &r), 0u);
  EXPECT_EQ(r, 12287);
  EXPECT_EQ(t.GetListValue(514, 7, &r), kScnParamKeyAbsent);
  EXPECT_EQ(t.GetListValue(1537, 3, &r), kScnParamIdAbsent);
  EXPECT_EQ(t.GetListValue(514, 1, nullptr), kScnMissing);

  // The range of step 514 is 11 to 680, so 50 of 200 gives 11 + 669 * 50 / 200 = 178.25, cut to
  // 178.
  EXPECT_EQ(t.GetScaledValue(514, 0, 50, 200), 178);
  EXPECT_EQ(t.GetScaledValue(514, 3, 50, 200), 680);  // the advance outcome: the top
  // A total of 0 gives the bottom of the range instead of a division by zero.
  EXPECT_EQ(t.GetScaledValue(514, 0, 50, 0), 11);
  EXPECT_EQ(t.GetScaledValue(9999, 0, 1, 2), -1);
  // The product 669 * 0xFFFFFFFF does not fit in 32 bits; a wrapped product would miss the top of
  // the range.
  EXPECT_EQ(t.GetScaledValue(514, 0, 0xFFFFFFFF, 0xFFFFFFFF), 680);
  // More done than the total stays at the top of the range.
  EXPECT_EQ(t.GetScaledValue(514, 0, 400, 200), 680);
  EXPECT_EQ(t.GetScaledValue(514, 0, 0xFFFFFFFF, 1), 680);

  // A later load that finds no table leaves no rows behind.
  EXPECT_EQ(t.Load(1, 1, 2, 0), kScnParamNoTable);
  EXPECT_EQ(t.RowCount(), 0u);
  EXPECT_EQ(t.GetValue(514, &v), kScnParamIdAbsent);
  EXPECT_EQ(t.GetScaledValue(514, 0, 1, 2), -1);
}

TEST(LibParamTable, FinishingStepOfTheSimpleTable) {
  ScnLibParamTableSimple t;
  EXPECT_EQ(t.Load(4, 0, 1, 0), 0u);
  EXPECT_EQ(t.RowCount(), 6u);
  INT r = 0;
  // Outcome 3 ends the finishing step with 0, while 2 gives -1, the "more follows" that only
  // memory transfers may answer.
  EXPECT_EQ(t.GetListValue(1537, 3, &r), 0u);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(t.GetListValue(1537, 2, &r), 0u);
  EXPECT_EQ(r, -1);
}

}  // namespace
