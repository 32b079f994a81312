// The settings summary: the read-only text of the status, maintenance, lock
// status and version dialogs that lists the settings in force, rebuilt on
// every paint of its item from the item's list of entries, each entry passed
// through the filters that drop lines of features that are off.

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/paper_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/lookup/installable_options.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/storage/printer_default_devmode.h"
#include "common/sys/memory.h"
#include "common/tables/capability_set.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/valuemap/display_text.h"
#include "common/valuemap/option_choices.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/ui_resources.h"

// The first value entry of a node, as the control kinds walk it.
const DescValueEntry* CtlFirstValueEntry(const DescOptionNode* node);

namespace {

using namespace opt;

constexpr WORD kStatusDialog = 1020;
constexpr WORD kStatusText = 2248;
constexpr WORD kOptionDialog = 1011;
constexpr WORD kTrayList = 2166;
// Sizes count WCHARs with the terminator included, so a full list buffer holds 10239 characters of
// text.
constexpr DWORD kListChars = 10240;
constexpr DWORD kPlainChars = 1025;
// When less than this is left after a line, BuildList stops. With 10240 in total, that happens
// once more than 9984 characters are used.
constexpr DWORD kReserveChars = 256;
constexpr DWORD kLineChars = 1025;
// Labels with their own handling.
constexpr WORD kLabelCoverMedia = 1145;
constexpr WORD kLabelOptions = 13442;
constexpr WORD kLabelTrays = 13444;
constexpr WORD kLabelRegionA = 13440;
constexpr WORD kLabelRegionLetter = 13628;
constexpr WORD kStringTrayPaper = 13446;
constexpr WORD kStringTrayMedia = 13447;
constexpr WORD kStringTrayLock = 13448;
constexpr WORD kStringOn = 370;   // a switch on, a tray locked
constexpr WORD kStringOff = 371;  // a switch off, a tray not locked

struct Condition {
  WORD option;
  LONG value;
};

// Check 1: one condition, first match by label.
struct SingleRow {
  // Both ends are included, and a row for one label repeats it as first and last.
  WORD first, last;  // a label range
  Condition c;
};
// A label outside these ranges has no condition here and goes on to the next check. For example,
// 1040 falls in 1037 to 1042 and needs kdmFuncSelectMargin to be 1. The walk stops at the first
// range that holds the label, so a later overlapping row would have no effect.
constexpr SingleRow kSingle[] = {
    {1006, 1007, {kdmScaleType, 3}},
    {1008, 1008, {kdmScaleType, 1}},
    {1010, 1011, {kdmFuncSelectCover, 1}},
    {1127, 1128, {kdmFuncSelectBack, 1}},
    {13097, 13097, {kdmFuncSelectBack, 1}},
    {1016, 1017, {kdmFuncSelectMark, 1}},
    {1140, 1142, {kdmFuncSelectReverseCover, 1}},
    {1020, 1020, {kdmFuncSelectNup, 1}},
    {1037, 1042, {kdmFuncSelectMargin, 1}},
    {1045, 1046, {kdmFuncSelectMargin, 1}},
    {1051, 1053, {kdmFuncSelectMargin, 1}},
    {13077, 13077, {kdmFuncSelectMargin, 1}},
    {1147, 1147, {kdmExtOutput2SeparationSheet, 1}},
    {13123, 13128, {kdmFuncSelectPanelPriority, 0}},
    {13363, 13363, {kdmFuncSelectPanelPriority, 0}},
    {13567, 13567, {kdmFuncSelectPanelPriority, 0}},
    {13164, 13179, {kdmFuncSelectCopyProtect, 1}},
    {13379, 13381, {dmPaperSize, 256}},
    {13383, 13385, {kdmOutPaperSize, 448}},
    {13400, 13400, {kdmPrnMethod, 5}},
    {13386, 13386, {kdmPrnMethod, 2}},
    {13387, 13387, {kdmPrnMethod, 1}},
    {13396, 13396, {kdmPrnMethod, 1}},
    {13391, 13392, {kdmPrnMethod, 3}},
    {13397, 13397, {kdmPrnMethod, 3}},
    {13388, 13388, {kdmPrnMethod, 8}},
    {13393, 13393, {kdmPrnMethod, 8}},
    {13389, 13389, {kdmPrnMethod, 9}},
    {13394, 13394, {kdmPrnMethod, 9}},
    {13398, 13398, {kdmPrnMethod, 9}},
    {13401, 13401, {kdmPrnMethod, 9}},
    {13390, 13390, {kdmPrnMethod, 10}},
    {13395, 13395, {kdmPrnMethod, 10}},
    {13399, 13399, {kdmPrnMethod, 10}},
    {13402, 13402, {kdmPrnMethod, 10}},
    {13452, 13454, {wdmImageFormJob, 1}},
    {13657, 13658, {kdmFunc2SelectFolding, 1}},
};

// Check 2: two conditions, first match by label.
struct DoubleRow {
  WORD first, last;
  Condition a, b;
};
// Both conditions must hold. For example, 1034 needs kdmFuncSelectWaterMark at 1 and kdmWmKind at
// 2, so it stays hidden while the kind is 1 or 3.
constexpr DoubleRow kDouble[] = {
    {1104, 1104, {kdmColorMatching, 1}, {kdmICMType, 0}},
    {1022, 1029, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {13075, 13075, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {1034, 1034, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {13076, 13076, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {1035, 1036, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 3}},
    {13287, 13289, {kdmFuncSelectTonerSave, 1}, {kdmTonerSaveDensityType, 256}},
    {13654, 13654, {kdmFunc2SelectFolding, 1}, {kdmFoldingType, 5}},
    {13655, 13655, {kdmFunc2SelectFolding, 1}, {kdmFoldingType, 6}},
    {13656, 13656, {kdmFunc2SelectFolding, 1}, {kdmFoldingType, 7}},
};

// Check 3: conditions by occurrence of a label (b.option 0: one condition).
struct OccurrenceRow {
  WORD label;
  // Counted from 0 in the order the entries stand in the list.
  int occurrence;
  Condition a, b;
};
// The same label can stand in the list several times, each time for another feature, and only its
// position tells which one is meant. The first 1043 needs kdmHFFuncSelectDate, the second
// kdmHFFuncSelectPage and the third kdmHFFuncSelectString, so reordering the entries changes which
// condition each one gets.
constexpr OccurrenceRow kOccurrence[] = {
    {1125, 0, {kdmColorMatching, 1}, {kdmICMType, 1}},
    {1125, 1, {kdmColorMatching, 1}, {kdmICMType, 1}},
    {1125, 2, {kdmColorMatching, 1}, {kdmICMType, 1}},
    {1125, 3, {kdmColorMatching, 1}, {kdmICMType, 1}},
    {1021, 0, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {1021, 1, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {1030, 0, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {1030, 1, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {1031, 0, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {1031, 1, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {1032, 0, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {1032, 1, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {1033, 0, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {1033, 1, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 2}},
    {1033, 2, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 3}},
    {1203, 0, {kdmFuncSelectWaterMark, 1}, {kdmWmKind, 1}},
    {243, 0, {kdmColorMatching, 0}, {0, 0}},
    {243, 1, {kdmColorMatching, 0}, {0, 0}},
    {243, 2, {kdmColorMatching, 0}, {0, 0}},
    {243, 3, {kdmColorMatching, 0}, {0, 0}},
    {1113, 0, {kdmColorMatching, 1}, {0, 0}},
    {1113, 1, {kdmColorMatching, 1}, {0, 0}},
    {1113, 2, {kdmColorMatching, 1}, {0, 0}},
    {1113, 3, {kdmColorMatching, 1}, {0, 0}},
    {1043, 0, {kdmFuncSelectMargin, 1}, {kdmHFFuncSelectDate, 1}},
    {1043, 1, {kdmFuncSelectMargin, 1}, {kdmHFFuncSelectPage, 1}},
    {1043, 2, {kdmFuncSelectMargin, 1}, {kdmHFFuncSelectString, 1}},
    {1044, 0, {kdmFuncSelectMargin, 1}, {kdmHFFuncSelectDate, 1}},
    {1044, 1, {kdmFuncSelectMargin, 1}, {kdmHFFuncSelectPage, 1}},
    {1044, 2, {kdmFuncSelectMargin, 1}, {kdmHFFuncSelectString, 1}},
    {1201, 0, {kdmFuncSelectNup, 1}, {0, 0}},
    {1201, 1, {kdmFuncSelectNup, 1}, {0, 0}},
};
// The labels that count their occurrences, in the order of kOccurrence.
constexpr WORD kCountedLabels[] = {1125, 1021, 1030, 1031, 1032, 1033, 1203, 243, 1113, 1043, 1044, 1201};

// Check 4: the margin shift and one of two directions.
struct ShiftRow {
  WORD label;
  LONG a, b;
};
// Each direction from 1 to 4 lets two of the four labels through. With direction 3, 1047 and 1050
// pass while 1048 and 1049 are hidden.
constexpr ShiftRow kShift[] = {{1047, 1, 3}, {1048, 2, 4}, {1049, 1, 2}, {1050, 3, 4}};

// Check 5: the media lines of the cover features.
struct MediaRow {
  // The dialog and control locate an item whose uiId is compared with the entry's value symbol.
  // The option is the feature that must be 1 for the line to show.
  WORD dialog, control, option;
};
constexpr MediaRow kMedia[] = {{1030, 2861, kdmFuncSelectCover},
                               {1031, 2863, kdmFuncSelectMark},
                               {1043, 2865, kdmFuncSelectBack},
                               {4014, 2855, kdmFuncSelectReverseCover}};

// Check 6: the caller kinds a label shows for.
struct CallerRow {
  WORD label;
  BYTE a, b;
};
// A label that shows for one caller kind only repeats it, as 1057 does with 1. Labels 1104, 1113
// and 1125 also have conditions in the earlier tables, and those must hold as well.
constexpr CallerRow kCaller[] = {{1057, 1, 1}, {1148, 1, 2}, {13182, 1, 2}, {1103, 2, 3},
                                 {1104, 2, 3}, {1113, 2, 3}, {1125, 2, 3},  {13455, 2, 3}};

// Check 7: text options.
struct TextRow {
  WORD label, option;
};
// A line of these labels is written only when the option's stored string is not empty. BuildList
// uses this table, not Passes.
constexpr TextRow kTexts[] = {{13333, kdmSystemVersion}, {13334, kdmEmulationVersion}, {13335, kdmUserCode}};

// Check 13: the option whose rules may disable the line.
struct RuleRow {
  WORD label, option;
};
// An option without a description node leaves its line in place.
constexpr RuleRow kRules[] = {
    {1058, kdmEmulation},     {13422, kdmActionSecurity}, {13421, kdmActionProof},
    {13423, kdmActionStored}, {13420, kdmActionMarge},    {13424, kdmActionOverlay},
    {13425, kdmActionPause},  {13426, kdmActionSave},     {13427, kdmActionPrintAndSave},
    {13451, wdmImageFormJob}, {13460, kdmBalanceMacro}};

// Option 0 means no condition, which is how a row of kOccurrence leaves its second one unused.
// Both sides are cut to their low 16 bits as signed numbers before they are compared, so a stored
// 65537 would match 1.
bool Holds(DriverContext* ctx, const Condition& c) {
  if (!c.option) return true;
  return static_cast<SHORT>(OptGetRaw(ctx, c.option)) == static_cast<SHORT>(c.value);
}

// The text being built: appends stop at the end of the buffer.
struct Text {
  // The buffer belongs to the caller and must hold at least one character, because Add writes a
  // terminator even when nothing fits.
  WCHAR* buffer;
  DWORD capacity;
  DWORD used = 0;
  // Keeps one place for the terminator and ends the text after each append, so the buffer can be
  // read as a string at any point. What does not fit is cut off silently.
  void Add(const WCHAR* s) {
    while (*s && used + 1 < capacity) buffer[used++] = *s++;
    buffer[used] = 0;
  }
  void AddString(DriverContext* ctx, UINT id) {
    // Starts out as zeros, so a load that writes nothing appends nothing.
    WCHAR line[kLineChars] = {};
    UiResLoadLibraryString(ctx, id, line, kLineChars, TRUE);
    Add(line);
  }
  // Includes the place of the terminator, so it is one more than the characters that can still be
  // added.
  DWORD Remaining() const { return capacity - used; }
};

struct Counters {
  // Runs parallel to kCountedLabels by index. BuildList makes a new set for each rebuild, so
  // occurrences start again at 0 on every paint.
  int counts[sizeof(kCountedLabels) / sizeof(kCountedLabels[0])] = {};
};

// An option the model description does not describe: the sheets offer no
// values of it, so its stored value has no display text of the description.
bool Undescribed(DriverContext* ctx, WORD symbol) { return OptGetDescNode(ctx, symbol) == nullptr; }

// An undescribed option whose stored values stand for choices of a value map:
// a line of it would show a bare choice number, and is left out.
bool UndescribedChoice(DriverContext* ctx, WORD symbol) {
  // Symbol 0 means the entry has no value option. It is not looked up and does not count as an
  // undescribed choice.
  const OptionKey* key = symbol ? OptFindKeyBySymbol(ctx, symbol) : nullptr;
  return key && key->info && key->info->valueMap && Undescribed(ctx, symbol);
}

// 1 when the entry passes checks 1-6 and 11-13.
bool Passes(DriverContext* ctx, const AuxSummaryEntry& e, Counters* counters) {
  const WORD label = e.label;
  if (UndescribedChoice(ctx, e.valueSymbol)) return false;
  for (const SingleRow& r : kSingle)
    if (label >= r.first && label <= r.last) {
      // The first matching row decides. A failed condition drops the entry at once, while a held
      // one still leaves the later checks to pass.
      if (!Holds(ctx, r.c)) return false;
      break;
    }
  for (const DoubleRow& r : kDouble)
    if (label >= r.first && label <= r.last) {
      if (!Holds(ctx, r.a) || !Holds(ctx, r.b)) return false;
      break;
    }
  for (size_t i = 0; i < sizeof(kCountedLabels) / sizeof(kCountedLabels[0]); ++i) {
    if (kCountedLabels[i] != label) continue;
    // None of the counted labels lies in a range of kSingle or kDouble, so those two checks cannot
    // drop an entry before it is counted here. A label added to both kinds of table would shift
    // the numbering of its later occurrences.
    const int n = counters->counts[i];
    for (const OccurrenceRow& r : kOccurrence)
      if (r.label == label && r.occurrence == n) {
        // Counts before the conditions are tested, so a hidden occurrence still uses up its
        // number. If the first 1043 is hidden, the next one is still matched as occurrence 1.
        // Occurrences beyond the table match no row and pass without a condition: a third 1201 has
        // n = 2, while its rows end at 1.
        ++counters->counts[i];
        if (!Holds(ctx, r.a) || !Holds(ctx, r.b)) return false;
        break;
      }
  }
  for (const ShiftRow& r : kShift)
    if (r.label == label) {
      // The direction matters only together with kdmFuncSelectMargin at 1. With any other value
      // there, all four shift labels are hidden.
      const auto dir = static_cast<SHORT>(OptGetRaw(ctx, kdmShiftDir));
      if (OptGetRaw(ctx, kdmFuncSelectMargin) != 1 || (dir != r.a && dir != r.b)) return false;
      break;
    }
  // The cover features share this one label, so the entry's value symbol tells them apart: it is
  // matched against the uiId of each feature's media control. An entry that matches none of the
  // four controls is kept.
  if (label == kLabelCoverMedia) {
    for (const MediaRow& r : kMedia) {
      const DialogDesc* dialog = TblFindDialog(ctx, r.dialog);
      const DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, r.control) : nullptr;
      if (!item || item->uiId != e.valueSymbol) continue;
      if (OptGetRaw(ctx, r.option) != 1) return false;
      break;
    }
  }
  for (const CallerRow& r : kCaller)
    if (r.label == label) {
      // The caller kind is compared as a byte, matching the type of the table's columns.
      const auto src = static_cast<BYTE>(OptGetRaw(ctx, kdmCallSrc));
      if (src != r.a && src != r.b) return false;
      break;
    }
  if (label == 13420 && !StoreIsCompanionInstalled(2)) return false;
  // These three lines are hidden only when the capability, the feature switch and a nonzero
  // kdmFunc2SelectTintBlockUI all come together. If one of them is absent, the entry goes on to
  // the rule check.
  if ((label == 13420 || label == 13423 || label == 13424) && CtxHasCapability(8) &&
      UcfFeatureEnabled(ctx, kSwitchPrinterCapability, 0) && OptGetRaw(ctx, kdmFunc2SelectTintBlockUI) != 0)
    return false;
  for (const RuleRow& r : kRules)
    if (r.label == label) {
      const DescOptionNode* node = DescFindOptionNodeVariant(r.option, ctx);
      // Asks the rules about value 0 of the option, not about its current value. The line is
      // dropped when that value is disabled.
      if (node && RuleIsValueDisabled(node, 0, ctx)) return false;
      break;
    }
  return true;
}

// The value text of an entry after its label. A switch the description does
// not describe shows as on or off, not as its stored number.
void AddValue(DriverContext* ctx, const AuxSummaryEntry& e, Text* t) {
  // Stays empty when the entry has neither a switch nor a value symbol, so the line is then just
  // its label.
  WCHAR value[kLineChars] = {};
  // The value is shown when there is no switch or the switch is 1. With any other switch value,
  // the line shows the state of the switch instead. For example, a described switch at 0 with a
  // value symbol shows the switch's own text and leaves the value out.
  if ((e.switchSymbol == 0 || OptGetValueBySymbol(ctx, e.switchSymbol) == 1) && e.valueSymbol) {
    OptFormatValueText(ctx, e.valueSymbol, value, kLineChars);
  } else if (e.switchSymbol && Undescribed(ctx, e.switchSymbol)) {
    UiResLoadLibraryString(ctx, OptGetValueBySymbol(ctx, e.switchSymbol) ? kStringOn : kStringOff, value,
                           kLineChars, FALSE);
  } else if (e.switchSymbol) {
    OptFormatValueText(ctx, e.switchSymbol, value, kLineChars);
  }
  t->Add(value);
}

// Writes a heading and then one line for each table row whose conditions match the current
// options. The heading appears even when no row matches. Each line ends with a break and BuildList
// adds its own after the block, so a blank line follows unless this is the last entry.
void AddOptionsBlock(DriverContext* ctx, Text* t) {
  t->AddString(ctx, kLabelOptions);
  t->Add(TEXT("\r\n"));
  // A row with string id 0 ends the table.
  for (const InstallableOptionRow* r = TblGetInstallableOptionTable(0); r && r->stringId; ++r) {
    if (OptGet(ctx, r->optionId) != static_cast<UINT64>(r->value)) continue;
    // A second option id of 0 means the row has one condition only.
    if (r->secondOptionId && OptGet(ctx, r->secondOptionId) != static_cast<UINT64>(r->secondValue)) continue;
    t->AddString(ctx, r->stringId);
    t->Add(TEXT("\r\n"));
  }
}

// Takes the trays from the value entries of the tray list control in the option dialog and writes
// four lines for each: name, paper, media and lock state. If the dialog, the control or its node
// is not found, only the heading is written.
void AddTrayBlock(DriverContext* ctx, Text* t) {
  t->AddString(ctx, kLabelTrays);
  t->Add(TEXT("\r\n"));
  const DialogDesc* dialog = TblFindDialog(ctx, kOptionDialog);
  const DialogItem* list = dialog ? TblFindDialogItem(ctx, dialog, kTrayList) : nullptr;
  if (!list || !list->node) return;
  for (const DescValueEntry* e = CtlFirstValueEntry(list->node); e; e = OptNextValueEntry(list->node, e)) {
    const WORD value = OptGetEntryValueId(list->node, e, nullptr);
    // Value id 0 ends the walk, whereas a disabled value or a tray without a name string only
    // skips that tray.
    if (!value) break;
    if (OptIsValueDisabled(ctx, list->node, value)) continue;
    const UcfTrayRow* row = UcfTrayRowOfValue(value);
    if (!row->nameString) continue;
    t->AddString(ctx, row->nameString);
    t->Add(TEXT("\r\n"));
    t->AddString(ctx, kStringTrayPaper);
    // The stored slot value is itself used as a string id, as it is for the media below. The lock
    // slot is different: it is a flag that selects between two fixed strings.
    t->AddString(ctx, static_cast<UINT>(UcfTraySlotValue(ctx, row->slot, kTraySlotPaper)));
    t->Add(TEXT("\r\n"));
    t->AddString(ctx, kStringTrayMedia);
    t->AddString(ctx, static_cast<UINT>(UcfTraySlotValue(ctx, row->slot, kTraySlotMedia)));
    t->Add(TEXT("\r\n"));
    t->AddString(ctx, kStringTrayLock);
    t->AddString(ctx, UcfTraySlotValue(ctx, row->slot, kTraySlotLock) ? kStringOn : kStringOff);
    t->Add(TEXT("\r\n"));
  }
}

// Walks the entries in order, filters each one and appends its line. Order matters because Passes
// numbers repeated labels as it meets them. An empty list, or one with every entry filtered out,
// leaves the text empty.
void BuildList(DriverContext* ctx, const AuxSummaryList* list, Text* t) {
  Counters counters;
  for (SHORT i = 0; i < list->count; ++i) {
    const AuxSummaryEntry& e = list->entries[i];
    if (!Passes(ctx, e, &counters)) continue;
    bool written = true;
    bool dropped = false;
    for (const TextRow& r : kTexts)
      if (r.label == e.label) {
        // Read only to see whether the string is empty. The text that is shown comes from AddValue
        // further down.
        WCHAR text[kLineChars] = {};
        if (OptionKey* key = OptFindKey(ctx, r.option)) OptGetString(ctx, key, text, kLineChars);
        if (!text[0]) {
          // An empty string leaves a blank line in place of the label and value, and the entry
          // then skips the rest of the loop body.
          t->Add(TEXT("\r\n"));
          dropped = true;
        }
      }
    if (dropped) continue;
    if (e.label == kLabelOptions) {
      AddOptionsBlock(ctx, t);
    } else if (e.label == kLabelTrays) {
      AddTrayBlock(ctx, t);
    } else {
      // The two region labels stand for one line. Whichever of them the list holds, the current
      // region decides which is printed, after the filters have run on the label from the list.
      const WORD label = (e.label == kLabelRegionA || e.label == kLabelRegionLetter)
                             ? (OptIsLetterRegion(ctx) ? kLabelRegionLetter : kLabelRegionA)
                             : e.label;
      t->AddString(ctx, label);
      AddValue(ctx, e, t);
    }
    if (!written) continue;
    // The last entry of the list gets no line break after it. The test goes by position in the
    // list, not by the number of lines shown.
    if (i == list->count - 1) break;
    t->Add(TEXT("\r\n"));
    // Tested after each finished line, while there is normally still room for the closing mark,
    // which takes eight characters.
    if (t->Remaining() < kReserveChars) {
      t->Add(TEXT("\x30FB\x30FB\x30FB\x30FB\x30FB") TEXT("etc"));
      break;
    }
  }
}

// "\n" (backslash, n) as a line break.
void Breaks(WCHAR* text) {
  size_t o = 0;
  for (size_t i = 0; text[i]; ++i) {
    // Looking one character ahead stays within the string, because text[i] is not the terminator
    // and so text[i + 1] is at worst the terminator itself.
    if (text[i] == L'\\' && text[i + 1] == L'n') {
      // Two characters become two: the text never grows.
      text[o++] = L'\r';
      text[o++] = L'\n';
      // Steps over the n, which has been replaced together with the backslash.
      ++i;
    } else {
      text[o++] = text[i];
    }
  }
  text[o] = 0;
}

}  // namespace

// Builds the text in one buffer, reads what the window shows into another and writes to the window
// only if they differ. The source is the entry list if there is one, otherwise the item's stored
// string, otherwise the window's own text. Without a window the text is built and then discarded.
void UcfSummaryBuildText(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!ctx || !dialog || !item) return;
  HWND window =
      item->window ? item->window : (dialog->window ? GetDlgItem(dialog->window, item->controlId) : nullptr);
  const auto* list = static_cast<const AuxSummaryList*>(item->auxList);
  // The tag tells which kind of list the item carries. With another tag, or without entries, the
  // item is treated as plain text and gets the smaller buffers.
  if (list && list->tag != kAuxLockedValues) list = nullptr;
  if (list && !list->entries) list = nullptr;
  const DWORD chars = list ? kListChars : kPlainChars;
  auto* text = static_cast<WCHAR*>(SysAllocZero(chars * sizeof(WCHAR)));
  auto* shown = static_cast<WCHAR*>(SysAllocZero(chars * sizeof(WCHAR)));
  if (!text || !shown) {
    SysFree(text);
    SysFree(shown);
    return;
  }
  if (list) {
    Text t{text, chars};
    BuildList(ctx, list, &t);
  } else if (item->key && TblKeySection(item->key->typeCode) != kSectionNone) {
    OptGetString(ctx, item->key, text, chars);
  } else if (window) {
    // Reading the window's own text back lets Breaks turn its written "\n" marks into real line
    // breaks. On the next paint no marks are left, so both texts are equal and nothing is set.
    GetWindowTextW(window, text, static_cast<int>(chars));
  }
  if (window) {
    GetWindowTextW(window, shown, static_cast<int>(chars));
    // Must run before the comparison, because the window already holds the converted text from an
    // earlier paint. A single-line control keeps the marks as they are.
    if (GetWindowLongW(window, GWL_STYLE) & ES_MULTILINE) Breaks(text);
    // Setting the text makes the control repaint, and this code runs on WM_PAINT. Without the
    // comparison, each paint would cause the next one without end.
    if (lstrcmpW(text, shown) != 0) SetWindowTextW(window, text);
  }
  SysFree(text);
  SysFree(shown);
}

// Rebuilds the text when the item is painted or when a command carries its control id. It checks
// the control but not the dialog, so a caller must choose the dialog itself. The result is 0
// whether or not the text was rebuilt.
int UcfSummaryOnItemMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                            WPARAM wp) {
  if (!item || item->controlId != kStatusText) return 0;
  if (message == WM_PAINT || (message == WM_COMMAND && LOWORD(wp) == item->controlId))
    UcfSummaryBuildText(ctx, dialog, item);
  return 0;
}

// Limits the rebuild to the dialog with id 1020 and leaves the checks of item and message to
// UcfSummaryOnItemMessage. A null item may be passed on, since that function tests for it first.
int UcfSummaryUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                        LPARAM, void*) {
  if (!dialog || dialog->id != kStatusDialog) return 0;
  return UcfSummaryOnItemMessage(ctx, dialog, item, message, wp);
}
