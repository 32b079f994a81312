// Size classes and tray lists of the machines of the family.
#include "common/conditions/model_tables.h"

#include "common/conditions/condition_keys.h"
#include "common/optionkeys/option_keys.h"

namespace {

// These macros fill the class and the closing zero of a row, and are undefined again after the
// tables.
#define L(code) \
  { code, kPaperClassLarge, 0 }
#define A(code) \
  { code, kPaperClassA4, 0 }
#define O(code) \
  { code, kPaperClassOther, 0 }
// Expands to ten rows, one for each stored custom size from 384 to 393.
#define STORED_CUSTOM O(384), O(385), O(386), O(387), O(388), O(389), O(390), O(391), O(392), O(393)

// Machines 158 and 173 (table A) and 144 (table B) share their rows.
constexpr PaperClassRow kClassesA[] = {
    L(8),  L(12), L(3),   L(5),   A(9),  A(1),   O(6),  O(11),         O(13),  O(70),  O(88),     O(43),
    O(82), O(7),  O(514), O(513), O(14), O(517), O(93), STORED_CUSTOM, O(256), O(448), {0, 0, 0},
};
constexpr PaperClassRow kClassesB[] = {
    L(8),  L(12), L(3),   L(5),   A(9),  A(1),   O(6),  O(11),         O(13),  O(70),  O(88),     O(43),
    O(82), O(7),  O(514), O(513), O(14), O(517), O(93), STORED_CUSTOM, O(256), O(448), {0, 0, 0},
};
// Machine 162: A3 wide is large; its second row is never reached.
constexpr PaperClassRow kClassesC[] = {
    L(512), L(8),   L(12), L(3),          L(5),   A(9),   A(1),      O(6),   O(11),
    O(13),  O(70),  O(88), O(512),        O(43),  O(82),  O(7),      O(514), O(513),
    O(14),  O(517), O(93), STORED_CUSTOM, O(256), O(448), {0, 0, 0},
};

#undef L
#undef A
#undef O
#undef STORED_CUSTOM

// Source codes do not follow tray numbers: 3 is tray 2, 2 is tray 3 and 256 is tray 4. The closing
// 0 ends the walk in AnyModelTray.
constexpr WORD kTrays144[] = {1, 3, 2, 256, 261, 262, 263, 0};  // trays 1 to 7
constexpr WORD kTrays158[] = {1, 3, 2, 256, 11, 0};             // trays 1 to 4, large-capacity tray
constexpr WORD kTrays162[] = {1, 3, 2, 256, 11, 0};

// Models 145 and 148 are left out here because CondIsModelFamilyGroup accepts them only with
// driver type 1.
constexpr DWORD kFamilyGroup[] = {142, 144, 146, 149, 150, 151, 158, 160, 162, 164, 165, 166, 167, 170, 173};

DWORD MachineId(DriverContext* ctx) { return static_cast<DWORD>(OptGetRaw(ctx, opt::kdmMachineID)); }

}  // namespace

// Null means that the machine has no size classes; CondGetPaperClass then returns 0 for any paper.
const PaperClassRow* CondPaperClassTableFor(DWORD machineId) {
  switch (machineId) {
    case 158:
    case 173:
      return kClassesA;
    case 144:
      return kClassesB;
    case 162:
      return kClassesC;
    default:
      return nullptr;
  }
}

// The manual tray (4) is in none of these lists, so the tray searches of paper_class.cpp do not
// look at its paper.
const WORD* CondModelTrayListFor(DWORD machineId) {
  switch (machineId) {
    case 144:
      return kTrays144;
    case 158:
    case 173:
      return kTrays158;
    case 162:
      return kTrays162;
    default:
      return nullptr;
  }
}

const PaperClassRow* CondGetPaperClassTable(DriverContext* ctx) {
  return CondPaperClassTableFor(MachineId(ctx));
}
const WORD* CondGetModelTrayList(DriverContext* ctx) { return CondModelTrayListFor(MachineId(ctx)); }

// The first matching row wins, so 512 is large on machine 162 although a later row calls it other;
// on 158 it has no row and gives 0. Code 0 also gives 0, because the zero row ends the loop before
// any compare.
BYTE CondGetPaperClass(DriverContext* ctx, WORD code) {
  for (const PaperClassRow* row = CondGetPaperClassTable(ctx); row != nullptr && row->code != 0; ++row)
    if (static_cast<WORD>(row->code) == code) return row->paperClass;
  return 0;
}

// Goes by CondModelId, while the class and tray tables above are chosen by kdmMachineID.
bool CondIsModelFamilyGroup(const DriverContext* ctx) {
  const DWORD model = CondModelId(ctx);
  for (DWORD m : kFamilyGroup)
    if (m == model) return true;
  return (model == 145 || model == 148) && CondDriverType(ctx) == 1;
}
