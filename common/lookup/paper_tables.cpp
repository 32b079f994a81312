// Paper tables of the model family (empty for the shipped models).
#include "common/lookup/paper_tables.h"

namespace {

// Each table here holds just its end row. An array needs at least one element, and a walk that
// stops at the zero row then finds nothing.
constexpr PaperCodeRow kPaperCodes[] = {{0, 0, 0}};
constexpr AltChoiceRow kPaperGates[] = {{0, 0, 0}};
constexpr ModelPaperTable kModelPaperTables[] = {{0, nullptr}};
constexpr uint32_t kRegionList[] = {0};

}  // namespace

const PaperCodeRow* TblGetPaperCodeTable() { return kPaperCodes; }
const AltChoiceRow* TblGetPaperGateList() { return kPaperGates; }
const ModelPaperTable* TblGetModelPaperTables() { return kModelPaperTables; }
const uint32_t* TblGetPaperRegionList() { return kRegionList; }

bool LkpPaperInRegionListFor(const uint32_t* list, uint32_t standardPaper, uint32_t paper) {
  if (list == nullptr) list = TblGetPaperRegionList();
  // With the list 9, 1027, 5, 0, standard paper 9 finds only 9 and standard paper 5 finds only 5.
  const bool firstGroup = standardPaper == 9 || standardPaper == 1;
  bool inFirstGroup = true;
  for (const uint32_t* p = list; *p != 0; ++p) {
    if (*p == kPaperRegionSeparator) {
      inFirstGroup = false;
      continue;
    }
    if (inFirstGroup == firstGroup && *p == paper) return true;
  }
  return false;
}
