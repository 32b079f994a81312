// Module 2's actions in the user-interface library: the colour-adjustment
// items bound to the options of all objects or of text, line art or images,
// the user quality entry of the print-quality page, and the profile list's
// warning and selection.
#include <initializer_list>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/lists/quality_list.h"
#include "common/modules/colour_matching.h"
#include "common/modules/colour_matching_module.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/validators/value_helpers.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/sheets/page_refresh.h"

namespace {

// The items the colour-adjustment dialogs rebind, and their options for all
// objects, text, line art and images.
struct Rebinding {
  WORD dialogs[2];
  WORD controls[2];
  WORD options[4];
};
constexpr Rebinding kRebindings[] = {
    {{1021, 0}, {2258, 0}, {opt::kdmDitherType, 967, 968, 969}},
    {{1021, 4010}, {2256, 0}, {opt::kdmColorMatchingMode, 961, 962, 963}},
    {{1021, 0}, {2260, 0}, {opt::kdmColorMode, 964, 965, 966}},
    {{1021, 4010}, {2574, 0}, {opt::kdmICMIntent, 958, 959, 960}},
    {{1021, 0}, {2820, 0}, {opt::kdmQualityFuncColorRevision, 1043, 1059, 1075}},
    {{1038, 0}, {2263, 2264}, {opt::kdmBrightness, 970, 971, 972}},
    {{1038, 0}, {2266, 2267}, {opt::kdmContrast, 973, 974, 975}},
    {{1038, 0}, {2269, 2270}, {opt::kdmSaturation, 976, 977, 978}},
    {{1038, 0}, {2272, 2273}, {opt::kdmColorBalanceR, 979, 980, 981}},
    {{1038, 0}, {2274, 2275}, {opt::kdmColorBalanceG, 982, 983, 984}},
    {{1038, 0}, {2276, 2277}, {opt::kdmColorBalanceB, 985, 986, 987}},
};
// Columns of the table.
enum Column { kAll = 0, kText = 1, kLine = 2, kImage = 3 };

// The colour sample of the balance page (2249) draws with the six adjustment
// options of the column in force: its auxiliary list's words 3-8 (the words
// before them as the table's list has them).
constexpr WORD kSampleItem = 2249;
constexpr WORD kBalanceDialog = 1038;  // KPD_IDD_DIALOG_USER_BALANCE
constexpr WORD kSampleWord0 = tbl_aux::kColourSample.words[0];
constexpr WORD kSampleWord1 = tbl_aux::kColourSample.words[1];
constexpr WORD kSampleWord2 = tbl_aux::kColourSample.words[2];
constexpr AuxColourSample kSampleLists[4] = {
    {{kSampleWord0, kSampleWord1, kSampleWord2, 138, 139, 140, 141, 142, 143}},
    {{kSampleWord0, kSampleWord1, kSampleWord2, 970, 973, 976, 979, 982, 985}},
    {{kSampleWord0, kSampleWord1, kSampleWord2, 971, 974, 977, 980, 983, 986}},
    {{kSampleWord0, kSampleWord1, kSampleWord2, 972, 975, 978, 981, 984, 987}},
};

constexpr WORD kQualityModeItem = 2632;  // KPD_IDC_USER_QUALITY_CHOICE_MODE
constexpr WORD kDensityTypeItem = 3029;  // KPD_IDC_DENSITY_CHOICE_TYPE_DENSITY
constexpr WORD kIntentItem = 2574;       // KPD_IDC_ICM_CHOICE_INTENT
constexpr WORD kProfileDialog = 4010;    // KPD_IDD_DIALOG_USER_ICMMODE
constexpr WORD kProfileListItem = 2256;  // KPD_IDC_USER_QUALITY_CHOICE_ICMMODE2
constexpr WORD kQualityPage = 1006;      // KPD_IDD_PRINTQUALITY
constexpr WORD kQualityListItem = 2134;  // KPD_IDC_PRINTQUALITY_CHOICE_USER_TYPE
constexpr WORD kStringListFull = 10079;
constexpr DWORD kMacroFirst = 32, kMacroLast = 39;
constexpr WORD kCmmActionEditOk = 122;  // the modify dialog's OK: the selected entry stored

DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

void Bind(DriverContext* ctx, DialogItem* item, WORD option) {
  item->key = OptFindKey(ctx, option);
  item->node = DescFindOptionNodeVariant(option, ctx);
  if (item->key) item->key->state = (item->key->state & ~UINT64{kStateChangeMask}) | kStateChanged;
}

void BindColumn(DriverContext* ctx, Column column) {
  for (const Rebinding& r : kRebindings)
    for (WORD dialogId : r.dialogs) {
      if (!dialogId) continue;
      const DialogDesc* dialog = TblFindDialog(ctx, dialogId);
      for (WORD control : r.controls)
        if (DialogItem* item = control ? TblFindDialogItem(ctx, dialog, control) : nullptr)
          Bind(ctx, item, r.options[column]);
    }
  if (DialogItem* sample = TblFindDialogItem(ctx, TblFindDialog(ctx, kBalanceDialog), kSampleItem))
    if (CtlAuxList(sample, kAuxColourSliders)) sample->auxList = &kSampleLists[column];
}

// The page the user is on shown anew (the profile list filled again where
// it shows: an entry came or went).
void RefreshCurrentPage(DriverContext* ctx) {
  DialogDesc* profiles = TblFindDialog(ctx, kProfileDialog);
  if (DialogItem* list = TblFindDialogItem(ctx, profiles, kProfileListItem))
    if (list->window) CtlInit(ctx, profiles, list);
  DialogDesc* page = TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId));
  if (page && page->window) PageRefresh(ctx, page, TRUE);
}

// The item's option to no choice, and its combo without a selection.
void NoChoice(DriverContext* ctx, WORD control) {
  DialogItem* item = TblFindDialogItem(ctx, nullptr, control);
  if (!item || !item->key) return;
  OptSetRaw(ctx, static_cast<WORD>(item->key->id), static_cast<UINT64>(-1));
  if (item->window) SendMessageW(item->window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The intent item follows the ICM type and the object in force.
void BindIntent(DriverContext* ctx) {
  CtxUcfAction(ctx, 100);
  if (Raw(ctx, opt::kdmAdjustMode) == 0) return;
  const DWORD type = Raw(ctx, opt::kdmICMType);
  const DWORD object = Raw(ctx, opt::kdmAdjustObject);
  WORD option = 0;
  if (type == 0)
    option = opt::kdmICMIntent;
  else if ((type == 1 || type == 2) && object <= 2)
    option = static_cast<WORD>(opt::wdmICMIntentText + object);
  if (!option) return;
  for (WORD dialogId : {WORD{1021}, WORD{4010}})
    if (DialogItem* item = TblFindDialogItem(ctx, TblFindDialog(ctx, dialogId), kIntentItem))
      Bind(ctx, item, option);
}

// Entry n of the profile list selected in its item: 200 + n for a valid n,
// else the value of the list's first entry.
void SelectProfile(DriverContext* ctx, int n) {
  DialogItem* item = TblFindDialogItem(ctx, TblFindDialog(ctx, kProfileDialog), kProfileListItem);
  if (!item || !item->key) return;
  if (n >= 0 && n < UcfCmmGetCount(ctx)) {
    OptSetRaw(ctx, static_cast<WORD>(item->key->id), kCmmEntryValueBase + static_cast<DWORD>(n));
  } else if (item->window && SendMessageW(item->window, CB_GETCOUNT, 0, 0) > 0) {
    const LRESULT data = SendMessageW(item->window, CB_GETITEMDATA, 0, 0);
    if (data != CB_ERR) OptSet(ctx, static_cast<WORD>(item->key->id), static_cast<UINT64>(data));
  }
}

DWORD UserMacro(DriverContext* ctx) { return Raw(ctx, opt::kdmUserPrintMacro); }
bool MacroInRange(DWORD m) { return m >= kMacroFirst && m <= kMacroLast; }

}  // namespace

int UiCmmActionHandler(DriverContext* ctx, WORD action, void* privateBlock) {
  if (!ctx) return 0;
  switch (action) {
    case 100:
      NoChoice(ctx, kQualityModeItem);
      return 1;
    case 101:
    case 102:
    case 103:
      BindColumn(ctx, static_cast<Column>(action - 100));
      return 1;
    case 107:
      BindColumn(ctx, kAll);
      return 1;
    case 104:
    case 105:
    case 106:
      CtxUcfAction(ctx, static_cast<WORD>(action - 3));
      CtxUcfAction(ctx, 100);
      CtxUcfAction(ctx, 110);
      return 1;
    case 108:
      CtxUcfAction(ctx, 107);
      CtxUcfAction(ctx, 100);
      CtxUcfAction(ctx, 110);
      return 1;
    case 109: {
      const DWORD object = Raw(ctx, opt::kdmAdjustObject);
      if (object <= 2) CtxUcfAction(ctx, static_cast<WORD>(104 + object));
      CtxUcfAction(ctx, 110);
      return 1;
    }
    case 110:
      BindIntent(ctx);
      return 1;
    case kCmmActionAdd:
      if (UcfCmmGetCount(ctx) >= UcfCmmGetMax(ctx)) {
        DlgShowMessage(ctx, GetActiveWindow(), kStringListFull);
        return 1;
      }
      return UcfCmmActionHandler(ctx, action, privateBlock);
    case kCmmActionDelete: {
      const int selected = UcfCmmSelectedEntry(ctx);
      const bool last = selected >= 0 && selected == UcfCmmGetCount(ctx) - 1;
      UcfCmmDeleteEntry(ctx, selected);
      if (last) SelectProfile(ctx, -1);
      UcfCmmCaptureMode(ctx);
      CtxSendEvent<kEventQualityEntryChanged>(ctx);
      RefreshCurrentPage(ctx);
      return 1;
    }
    case kCmmActionEditOk:
      CtxUcfAction(ctx, kCmmActionStoreSelected);
      RefreshCurrentPage(ctx);
      return 1;
    case kCmmActionAddAndSelect:
      CtxUcfAction(ctx, kCmmActionAdd);
      SelectProfile(ctx, UcfCmmGetCount(ctx) - 1);
      RefreshCurrentPage(ctx);
      return 1;
    case 308:
      NoChoice(ctx, kDensityTypeItem);
      return 1;
    case 310: {
      DialogDesc* page = TblFindDialog(ctx, kQualityPage);
      const DWORD macro = UserMacro(ctx);
      if (!page || !page->window) return 1;
      if (MacroInRange(macro)) {
        DialogItem* list = TblFindDialogItem(ctx, page, kQualityListItem);
        if (list && list->window) SendMessageW(list->window, LB_SETCURSEL, macro - kMacroFirst, 0);
        if (OptGetRaw(ctx, opt::kdmUseUserMacro) == 1)
          ListLoadQualitySlot(ctx, static_cast<int>(macro - kMacroFirst));
      }
      PageRefresh(ctx, page, FALSE);
      return 1;
    }
    case 311: {
      const LONG n = ValGetUserMacroIndex(ctx);
      if (n != -1) ListReadQualityFileName(ctx, static_cast<int>(n));
      return 1;
    }
    case 325:
      // An entry without a settings file of its own gets one first (the
      // package fills only some of the eight). An entry whose file is kept
      // for another model, language or version was never loaded here: the
      // settings in force are not its own, and its file stays as it is.
      if (OptGetRaw(ctx, opt::kdmUseUserMacro) == 1 && MacroInRange(UserMacro(ctx)) &&
          !ListIsQualityMadeElsewhere(ctx, static_cast<int>(UserMacro(ctx) - kMacroFirst)) &&
          ListEnsureQualityEntry(ctx, static_cast<int>(UserMacro(ctx) - kMacroFirst)))
        ListSaveQualitySlot(ctx, static_cast<int>(UserMacro(ctx) - kMacroFirst));
      return 1;
    default:
      return UcfCmmActionHandler(ctx, action, privateBlock);
  }
}
