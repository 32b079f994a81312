/*
 * Maps a tray option's value id to its slot and name string through one constant table, searched
 * from the top. A failed search yields the zero end row instead of null, so callers can read the
 * result without a check.
 */
#include "common/lookup/tray_rows.h"

#include <cstddef>

namespace {

// Slots repeat, as 25 does for values 7, 169, 800 and 801, so a slot alone does not identify a
// row.
constexpr UcfTrayRow kTrays[] = {
    {0, 2, 13445},      {1, 3, 3},           {2, 5, 5},           {3, 6, 6},          {25, 7, 7},
    {25, 169, 169},     {27, 4, 4},          {27, 618, 618},      {28, 8, 8},         {25, 800, 800},
    {25, 801, 801},     {29, 823, 823},      {4, 439, 439},       {5, 839, 839},      {6, 837, 837},
    {3, 865, 865},      {4, 866, 866},       {16, 13260, 13260},  {17, 13261, 13261}, {18, 13262, 13262},
    {19, 13263, 13263}, {14, 13738, 13738},  {15, 13663, 13663},  {14, 13254, 13254}, {15, 13255, 13255},
    {13, 13364, 13364}, {286, 13551, 13551}, {299, 13552, 13552}, {1, 13624, 13624},  {2, 13625, 13625},
    {3, 13626, 13626},  {4, 13627, 13627},   {0, 0, 0},
};
// Leaves out the end row, which makes this count its index too.
constexpr size_t kTrayRows = sizeof(kTrays) / sizeof(kTrays[0]) - 1;

}  // namespace

const UcfTrayRow* UcfTrayRows() { return kTrays; }

const UcfTrayRow* UcfTrayRowOfValue(WORD value) {
  for (size_t i = 0; i < kTrayRows; ++i)
    if (kTrays[i].valueId == value) return &kTrays[i];
  return &kTrays[kTrayRows];
}

DWORD UcfTrayIndexOfValue(WORD value) {
  const UcfTrayRow* row = UcfTrayRowOfValue(value);
  // Slot 0 is also the slot of value 2; the row's valueId tells the two cases apart.
  return row->valueId ? row->slot : 0;
}
