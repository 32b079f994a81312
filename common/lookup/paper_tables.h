// Paper tables of the model family: paper codes of the custom-size page, the
// alternative choices of the input trays, per-model paper tables and the
// region lists of sizes that fit the standard size. The shipped family has no
// rows in any of them; the lookups still follow their rules.
#pragma once

#include <cstdint>

// Paper codes offered on the custom-size page; ends at kind 0.
struct PaperCodeRow {
  uint16_t kind;
  uint16_t code;
  uint32_t value;
};
const PaperCodeRow* TblGetPaperCodeTable();

// Alternative choice of an input-tray choice, taken while its gating option
// is set; ends at choice 0.
struct AltChoiceRow {
  uint16_t choice;
  uint16_t alternative;
  uint16_t gatingOptionId;
};
const AltChoiceRow* TblGetPaperGateList();

// A paper-code table that applies to the models of a mask; ends at mask 0.
struct ModelPaperTable {
  uint32_t modelMask;
  const PaperCodeRow* codes;
};
const ModelPaperTable* TblGetModelPaperTables();

// Paper codes that fit the region's standard size: the A4/Letter regions'
// group, the separator, the other regions' group, 0.
inline constexpr uint32_t kPaperRegionSeparator = 1027;
const uint32_t* TblGetPaperRegionList();

// Whether a region list (null: the shipped one) holds the paper for the region
// whose standard size is given: A4 (9) and Letter (1) search the group before
// the separator, any other standard size the group after it.
bool LkpPaperInRegionListFor(const uint32_t* list, uint32_t standardPaper, uint32_t paper);
