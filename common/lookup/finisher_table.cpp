// The finisher table and the finisher-variant steps.
#include "common/lookup/finisher_table.h"

#include "common/lookup/value_ranges.h"

namespace {

// A span of consecutive option ids, both ends included, that share the same bin codes.
struct FinisherRun {
  uint16_t first, last;  // option ids
  uint16_t binCode, binCode2;
};

constexpr uint16_t kNone = kNoBinCode;

// Each run expands to one row per id: {10074, 10077, 31, 32} becomes four rows. Ids ascend, so a
// search for the first installed finisher finds the lowest installed id.
constexpr FinisherRun kFinisherRuns[] = {
    {10049, 10049, kNone, 5},  {10050, 10050, kNone, 7}, {10058, 10058, 31, 32},    {10059, 10059, 33, 34},
    {10060, 10060, kNone, 36}, {10061, 10061, 37, 38},   {10074, 10077, 31, 32},    {10078, 10081, 6, 7},
    {10082, 10082, 39, 40},    {10083, 10083, 42, 43},   {10084, 10084, 44, 45},    {10086, 10089, 39, 40},
    {10090, 10093, 42, 43},    {10094, 10097, 44, 45},   {10098, 10103, kNone, 33},
};

constexpr auto kFinisherTable = kelp::lookup::ExpandRuns<kelp::lookup::LkpCountRunIds(kFinisherRuns)>(
    kFinisherRuns,
    [](const FinisherRun& r, unsigned id) {
      return FinisherRow{static_cast<uint16_t>(id), r.binCode, r.binCode2};
    },
    FinisherRow{0xFFFF, kNone, kNone});
// The runs cover 35 ids, plus the end row; changing a run means changing this number.
static_assert(kFinisherTable.size() == 36);

// Phase 1 (marker kdmOutputOptionTypeFin2000, 10058), then phase 2 (marker
// kdmOutputOption2TypeFin1Dom, 10102).
constexpr FinisherVariantStep kVariantSteps[] = {
    {10058, 0, {10077}, {10101, 0, 0}},
    {10058, 132, {10074}, {10098, 10077, 0}},
    {10058, 133, {10075}, {10077, 0, 0}},
    {10058, 134, {10076}, {10100, 10077, 0}},
    {10102, 0, {10101}, {10077, 0, 0}},
    {10102, 132, {10098}, {10074, 10101, 0}},
    {10102, 133, {0}, {10075, 10077, 10101}},
    {10102, 134, {10100}, {10076, 10101, 0}},
    {10102, 12, {10099}, {10101, 0, 0}},
    {10102, 142, {10103}, {10101, 0, 0}},
    {0, 0, {0}, {0, 0, 0}},
};

}  // namespace

const FinisherRow* LkpGetFinisherTable() { return kFinisherTable.data(); }

// Leaves out the end row.
int LkpFinisherRowCount() { return static_cast<int>(kFinisherTable.size()) - 1; }

// The selector decides the column, so code 5 is found with selector 32, in the row of 10049, but
// with no other selector.
bool TblIsFinisherBinCode(uint32_t code, uint32_t selector) {
  // Rows without a first bin code hold this same marker, so without the test it would be found as
  // a real code.
  if (code == kNoBinCode) return false;
  for (const FinisherRow* r = LkpGetFinisherTable(); r->optionId != 0xFFFF; ++r) {
    if ((selector == 32 ? r->binCode2 : r->binCode) == code) return true;
  }
  return false;
}

const FinisherVariantStep* LkpGetFinisherVariantSteps() { return kVariantSteps; }
