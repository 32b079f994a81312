// The static data of the step tables (rows in lib_param_tables.def).
#include "scanner/tables/lib_param_table.h"

namespace {

// GetListValue compares the first number of a pair with its key and returns the second. The -1
// entry is a key like the others, neither a terminator nor a default: with this list, outcome 4
// ends in kScnParamKeyAbsent.
constexpr ScnOutcomePair kPairsGoOn[] = {{0, -5}, {-1, 12287}};
constexpr ScnOutcomePair kPairsImage[] = {{0, -2}, {-1, 12287}};
constexpr ScnOutcomePair kPairsDone[] = {{0, 0}, {-1, 12287}};
constexpr ScnOutcomePair kPairsFinish[] = {{3, 0}, {2, -1}, {1, -3}, {-1, 12287}};
constexpr ScnOutcomePair kPairsRepeat[] = {{3, -2}, {2, -2}, {1, -3}, {-1, 12287}};
constexpr ScnOutcomePair kPairsRepeatNoStop[] = {{3, -2}, {2, -2}, {-1, 12287}};
constexpr ScnOutcomePair kPairsDetect[] = {{0, -5}, {1, -3}, {-1, 12287}};
constexpr ScnOutcomePair kPairsFinishFile[] = {{3, 0}, {2, -2}, {1, -3}, {-1, 12287}};
constexpr ScnOutcomePair kPairsDeliver[] = {{3, 0}, {2, -1}, {-1, 12287}};

// First expansion of the step list: it builds the rows, drops the pairs argument and gives max the
// value 0xFFFFFFFF throughout.
#define SCN_PARAM_TABLE(name) constexpr ScnStepRow kRows##name[] = {
#define SCN_PARAM_STEP(id, adv, phase, low, high, pairs) {id, adv, phase, low, high, 0xFFFFFFFFu},
#define SCN_PARAM_TABLE_END(name) \
  }                               \
  ;
#include "scanner/tables/lib_param_tables.def"
#undef SCN_PARAM_TABLE
#undef SCN_PARAM_STEP
#undef SCN_PARAM_TABLE_END

// Second expansion of the same list, so rows and result lists carry the same ids in the same
// order. The pairs argument is pasted onto kPairs: Done would yield a count of 2 and a pointer to
// kPairsDone.
#define SCN_PARAM_TABLE(name) constexpr ScnResultList kLists##name[] = {
#define SCN_PARAM_STEP(id, adv, phase, low, high, pairs) \
  {id, sizeof(kPairs##pairs) / sizeof(ScnOutcomePair), kPairs##pairs},
#define SCN_PARAM_TABLE_END(name) \
  }                               \
  ;
#include "scanner/tables/lib_param_tables.def"
#undef SCN_PARAM_TABLE
#undef SCN_PARAM_STEP
#undef SCN_PARAM_TABLE_END

#define ENTRY(name)                                                                                      \
  {                                                                                                      \
    sizeof(kRows##name) / sizeof(ScnStepRow), kRows##name, sizeof(kLists##name) / sizeof(ScnResultList), \
        kLists##name                                                                                     \
  }

// The index lists below refer to entries by position, so inserting or reordering entries here
// means renumbering them.
constexpr ScnParamDirEntry kSimple[] = {ENTRY(Simple0), ENTRY(Simple1), ENTRY(Simple2), ENTRY(Simple3),
                                        ENTRY(Simple4), ENTRY(Simple5), ENTRY(Simple6), ENTRY(Simple7),
                                        ENTRY(Simple8), ENTRY(Simple9)};
constexpr ScnParamDirEntry kFlatbed[] = {ENTRY(Flatbed0), ENTRY(Flatbed1), ENTRY(Flatbed2)};
constexpr ScnParamDirEntry kPreview[] = {ENTRY(Preview0), ENTRY(Preview1), ENTRY(Preview2), ENTRY(Preview3)};
constexpr ScnParamDirEntry kDuplex[] = {ENTRY(Duplex0), ENTRY(Duplex1), ENTRY(Duplex2), ENTRY(Duplex3),
                                        ENTRY(Duplex4), ENTRY(Duplex5), ENTRY(Duplex6)};
constexpr ScnParamDirEntry kFeeder[] = {ENTRY(Feeder0), ENTRY(Feeder1), ENTRY(Feeder2), ENTRY(Feeder3),
                                        ENTRY(Feeder4), ENTRY(Feeder5), ENTRY(Feeder6)};
#undef ENTRY

// N is deduced from the array, so the count that Take checks against follows the number of
// entries.
template <size_t N>
ScnParamDirectory Dir(const ScnParamDirEntry (&e)[N]) {
  return {e, static_cast<DWORD>(N)};
}

}  // namespace

ScnParamDirectory ScnSimpleDirectory() { return Dir(kSimple); }
ScnParamDirectory ScnFlatbedDirectory() { return Dir(kFlatbed); }
ScnParamDirectory ScnPreviewDirectory() { return Dir(kPreview); }
ScnParamDirectory ScnDuplexDirectory() { return Dir(kDuplex); }
ScnParamDirectory ScnFeederDirectory() { return Dir(kFeeder); }

// Position is 6 * b + 2 * (c - 1) + d. For b = 1, c = 2, d = 0 that is 8, which holds 3 and
// selects Simple3.
const INT kScnSimpleIndex4[18] = {0, 1, 1, 1, 1, 1, 2, 3, 3, 1, 1, 1, 2, 4, 4, 4, 4, 4};
// Same pattern as the list above with 5 added, so it selects Simple5 to Simple9.
const INT kScnSimpleIndex3[18] = {5, 6, 6, 6, 6, 6, 7, 8, 8, 6, 6, 6, 7, 9, 9, 9, 9, 9};
// Indexed by a itself; the two leading -1 entries keep the position equal to the selector.
const INT kScnFlatbedIndex[5] = {-1, -1, 0, 1, 2};
const INT kScnPreviewIndex[6] = {0, 1, 1, 2, 3, 3};
// Position is 18 * a + 6 * b + 2 * (c - 1) + d. In the second row (a = 1) a table exists just for
// c = 1 with d = 0.
const INT kScnDuplexIndex[36] = {0, 1,  1,  1,  1,  1,  2, 3,  1,  1,  1,  1,  2, 4,  4,  4,  4,  4,
                                 5, -1, -1, -1, -1, -1, 6, -1, -1, -1, -1, -1, 6, -1, -1, -1, -1, -1};
// Position is 9 * a + 3 * b + (c - 1), with no place for d. For a = 1 a table exists just for c =
// 1.
const INT kScnFeederIndex[18] = {0, 1, 1, 2, 3, 1, 2, 4, 4, 5, -1, -1, 6, -1, -1, 6, -1, -1};
