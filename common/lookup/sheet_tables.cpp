// Small static tables of the property sheets and device queries.
#include "common/lookup/sheet_tables.h"

#include <array>
#include <iterator>

#include "common/lookup/value_ranges.h"

namespace {

constexpr std::array<CustomMediaRow, 17> MakeCustomMedia() {
  // Value-initialised, so the seventeenth row, which the loop does not reach, stays zero and ends
  // the table.
  std::array<CustomMediaRow, 17> rows{};
  for (uint16_t n = 1; n <= 16; ++n) {
    rows[n - 1] = CustomMediaRow{n, static_cast<uint16_t>(13707 + n), static_cast<uint16_t>(1495 + n),
                                 static_cast<uint16_t>(1511 + n), static_cast<uint16_t>(1527 + n)};
  }
  return rows;
}
constexpr auto kCustomMedia = MakeCustomMedia();

// Runs of consecutive action ids mapped to consecutive option ids.
struct LockActionRun {
  uint16_t first, last;  // action ids
  uint16_t firstOption;
};
// The runs must stay in ascending order, because the rows are expanded in the order written.
// Leaving out 11922 shifts what follows: action 11921 sits at index 1921, but 11923 at index 1922,
// so a row has to be searched by its action id and not indexed by it.
constexpr LockActionRun kLockActionRuns[] = {
    {10000, 10651, 35},     // device-mode options
    {10652, 10894, 697},    // header and environment fields, conditions and the first work keys
    {10895, 10962, 941},    // work keys (wdmWmPosiTile, 940, has no action)
    {10963, 11169, 1010},   // work keys
    {11170, 11413, 1250},   // work keys and the printer-wide wdm keys
    {11414, 11847, 10001},  // printer configuration
    {11848, 11879, 1218},   // work-function bits
    {11880, 11911, 1},      // public device-mode fields
    {11912, 11915, 31},    {11916, 11921, 687}, {11923, 11926, 693},  // 11922 has no option
    {11927, 11976, 1494},                                             // custom media
};

constexpr auto kLockActions = kelp::lookup::ExpandRuns<kelp::lookup::LkpCountRunIds(kLockActionRuns)>(
    kLockActionRuns,
    [](const LockActionRun& r, unsigned id) {
      // The option id keeps the action's distance from the start of its run: action 10962 is 67
      // past 10895 and so gives 941 + 67 = 1008.
      return LockActionRow{static_cast<uint16_t>(id), static_cast<uint16_t>(r.firstOption + (id - r.first))};
    },
    LockActionRow{0, 0});
// 1976 action rows and the end row; a run added or resized without changing this number stops the
// build.
static_assert(kLockActions.size() == 1977);

// Row order decides the searches by resolution: 600 dpi yields code 3 because that row stands
// before 17, 18, 19, 36 and 20.
constexpr ResolutionRow kResolutions[] = {
    {6, 200, 200},  {1, 300, 300},    {2, 400, 400},  {3, 600, 600},  {4, 1200, 1200}, {5, 2400, 2400},
    {17, 600, 600}, {18, 600, 600},   {19, 600, 600}, {33, 150, 150}, {34, 300, 300},  {35, 300, 300},
    {36, 600, 600}, {37, 1200, 1200}, {20, 600, 600}, {0, 0, 0},
};

constexpr NupRow kNupList[] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 16}};

constexpr OptionControlPair kOptionControlPairs[] = {
    {13, 1002, 2007},  {54, 1002, 2064},  {53, 1002, 2066}, {8, 1002, 2017},
    {46, 1002, 2053},  {209, 1002, 2041}, {65, 1042, 2071}, {64, 1042, 2073},
    {128, 1038, 2633}, {129, 1038, 2635}, {37, 1001, 2001},
};

}  // namespace

const CustomMediaRow* TblGetCustomMediaTable() { return kCustomMedia.data(); }

const LockActionRow* TblGetLockActionMap() { return kLockActions.data(); }

const ResolutionRow* TblGetResolutionTable() { return kResolutions; }

const ResolutionRow* CapsFindResolution(uint16_t code) {
  // Code 0 marks the end row and so never names a resolution.
  if (code == 0) return nullptr;
  for (const ResolutionRow* r = kResolutions; r->code; ++r)
    if (r->code == code) return r;
  return nullptr;
}

uint16_t CapsResolutionByXDpi(uint16_t xDpi) {
  for (const ResolutionRow* r = kResolutions; r->code; ++r)
    if (r->xDpi == xDpi) return r->code;
  return 0;
}

uint16_t CapsResolutionByDpi(uint16_t xDpi, uint16_t yDpi) {
  if (xDpi == 0 || yDpi == 0) return 0;
  for (const ResolutionRow* r = kResolutions; r->code; ++r)
    if (r->xDpi == xDpi && r->yDpi == yDpi) return r->code;
  return 0;
}

// Continues a search begun with CapsResolutionByXDpi: for 300 dpi that gives 1, then passing each
// result back gives 34, 35 and finally 0. An unknown code gives 0 instead of restarting at the
// top.
uint16_t CapsResolutionByXDpiAfter(uint16_t xDpi, uint16_t code) {
  const ResolutionRow* from = CapsFindResolution(code);
  if (!from) return 0;
  // The found row is never the end row, so the row after it exists.
  for (const ResolutionRow* r = from + 1; r->code; ++r)
    if (r->xDpi == xDpi) return r->code;
  return 0;
}

const NupRow* TblGetNupList(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kNupList));
  return kNupList;
}

// This table has no end row; a walk over it must be bounded by TblOptionControlPairCount.
const OptionControlPair* TblGetOptionControlPairs() { return kOptionControlPairs; }

int TblOptionControlPairCount() { return static_cast<int>(std::size(kOptionControlPairs)); }

bool TblDialogNotifiesParent(uint16_t dialogId) { return dialogId != 1020 && dialogId != 1025; }
