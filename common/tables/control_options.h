// The control-to-option table (control_options.def): which option each dialog
// control shows or edits, with the source of the pair, and the value-bearing
// controls that show none. The static tables read it at compile time: a bound
// control's NAME-table record and its items' UI id become the option's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/tables/option_ids.h"
#include "common/tables/symbol_index.h"
#include "platform/win32.h"

// Where a pair comes from.
enum ControlSource : BYTE {
  kControlStated = 1,    // given by the design of the framework or a feature module
  kControlChoices = 2,   // a radio group whose control ids are the option's choice ids
  kControlReviewed = 3,  // read from the control's name, dialog, kind and option, checked by hand
};

// Why a value-bearing control shows no option.
enum UnboundReason : BYTE {
  kUnboundNoOption = 1,          // the catalogue has no option it shows
  kUnboundTextBesideNumber = 2,  // a text field beside the spin or scroll bar of a numeric option
  kUnboundModuleList = 3,        // a list a feature module fills
  kUnboundModuleText = 4,        // a text a feature module writes
  kUnboundFileDialog = 5,        // a control of the system's file dialog
  kUnboundNotChoices = 6,        // a radio group whose ids are no option's choices
};

struct ControlOptionRow {
  const char* symbol;  // KPD_IDC_... or KPD_RADIOLIST_...
  WORD optionId;
  BYTE source;
};

struct UnboundControlRow {
  const char* symbol;
  BYTE reason;
};

namespace tbl_controls {

#define STATED kControlStated
#define CHOICES kControlChoices
#define REVIEWED kControlReviewed
#define NO_OPTION kUnboundNoOption
#define TEXT_BESIDE_NUMBER kUnboundTextBesideNumber
#define MODULE_LIST kUnboundModuleList
#define MODULE_TEXT kUnboundModuleText
#define FILE_DIALOG kUnboundFileDialog
#define NOT_CHOICES kUnboundNotChoices

inline constexpr ControlOptionRow kRows[] = {
#define CONTROL(symbol, option, source) {#symbol, opt::option, source},
#define CONTROL_KEY(symbol, id, source) {#symbol, id, source},
#define UNBOUND(symbol, reason)
#include "common/tables/control_options.def"
#undef CONTROL
#undef CONTROL_KEY
#undef UNBOUND
};

inline constexpr UnboundControlRow kUnbound[] = {
#define CONTROL(symbol, option, source)
#define CONTROL_KEY(symbol, id, source)
#define UNBOUND(symbol, reason) {#symbol, reason},
#include "common/tables/control_options.def"
#undef CONTROL
#undef CONTROL_KEY
#undef UNBOUND
};

#undef STATED
#undef CHOICES
#undef REVIEWED
#undef NO_OPTION
#undef TEXT_BESIDE_NUMBER
#undef MODULE_LIST
#undef MODULE_TEXT
#undef FILE_DIALOG
#undef NOT_CHOICES

inline constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
inline constexpr size_t kSlots = TblIndexSlots(kRowCount);
inline constexpr std::array<uint16_t, kSlots> kIndex = TblBuildIndex<kSlots>(
    kRows, kRowCount, [](const ControlOptionRow& r) { return TblHashText(r.symbol); },
    [](const ControlOptionRow& a, const ControlOptionRow& b) { return TblSameText(a.symbol, b.symbol); },
    [](const ControlOptionRow&) { return true; });

}  // namespace tbl_controls

// The option that the control with that symbolic name shows; 0 for a name the
// table does not bind. Usable at compile time.
constexpr WORD TblControlOptionId(const char* symbol) {
  if (!symbol) return 0;
  const uint32_t mask = static_cast<uint32_t>(tbl_controls::kSlots - 1);
  for (uint32_t s = TblHashText(symbol) & mask;; s = (s + 1) & mask) {
    const uint16_t slot = tbl_controls::kIndex[s];
    if (slot == 0) return 0;
    const ControlOptionRow& row = tbl_controls::kRows[slot - 1];
    if (TblSameText(row.symbol, symbol)) return row.optionId;
  }
}

// The rows, for tests and tools.
inline const ControlOptionRow* TblGetControlOptions(UINT* count) {
  if (count) *count = static_cast<UINT>(tbl_controls::kRowCount);
  return tbl_controls::kRows;
}
inline const UnboundControlRow* TblGetUnboundControls(UINT* count) {
  if (count) *count = static_cast<UINT>(sizeof(tbl_controls::kUnbound) / sizeof(tbl_controls::kUnbound[0]));
  return tbl_controls::kUnbound;
}
