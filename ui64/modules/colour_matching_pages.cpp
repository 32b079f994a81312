// The colour-matching module's pages: the profile list of the
// colour-matching dialog (4010) and of the custom-quality dialog (1021), the
// add and modify dialogs of a profile entry (4011, 4012: a file that is not
// a usable profile is refused), the custom-quality dialog's object binding
// when it opens (1021), and the focus after a refused name (1021, 1033).
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/lists/list_keys.h"
#include "common/lists/quality_list.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_actions.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/colour_matching_file_dialog.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/modules/module_pages.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/paint_dc.h"
#include "ui64/resources/preview.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/value_change.h"

namespace {

constexpr WORD kQualityDialog = 1021;  // KPD_IDD_DIALOG_USER_PQC
constexpr WORD kSaveUser = 1033;       // KPD_IDD_DIALOG_SAVE_USER
constexpr WORD kIcmDialog = 4010;      // KPD_IDD_DIALOG_USER_ICMMODE
constexpr WORD kAddDialog = 4011;      // KPD_IDD_CMMADDPROFILE
constexpr WORD kModifyDialog = 4012;   // KPD_IDD_CMMMODPROFILE
constexpr WORD kProfileList = 2256;    // KPD_IDC_USER_QUALITY_CHOICE_ICMMODE2
constexpr WORD kPathEdit = 2825;       // KPD_IDC_CMM_EDIT_FILE
constexpr WORD kFirstProfileValue = 565;
constexpr WORD kDensityDialog = 4024;  // KPD_IDD_DIALOG_DENSITY
constexpr WORD kDensityNoChoice = 308;
// The print-quality page's user quality entries.
constexpr WORD kQualityPage = 1006;      // KPD_IDD_PRINTQUALITY
constexpr WORD kUseUserCheck = 2133;     // KPD_IDC_PRINTQUALITY_CHOICE_USER
constexpr WORD kUserList = 2134;         // KPD_IDC_PRINTQUALITY_CHOICE_USER_TYPE
constexpr WORD kUserSave = 2136;         // KPD_IDC_PRINTQUALITY_BUTTON_USER
constexpr WORD kSaveUserDialog = 1033;   // KPD_IDD_DIALOG_SAVE_USER
constexpr WORD kUserSetType = 2457;      // the save dialog's picture list
constexpr WORD kFirstModeButton = 2122;  // the print-mode group's first button
constexpr WORD kModesWithUserRules[] = {2126, 2127, 2128};
constexpr WORD kFirstEntryChoice = 135;  // kdmUserPrintMacro's choice of entry 0
constexpr int kUserEntries = 8;
constexpr WORD kEntryPicture = 6137;      // entry n: 6137 + n
constexpr WORD kEntryPictureGrey = 6152;  // greyed: 6152 + n
constexpr WORD kSetTypeToChoice = 6002;   // picture 6137 + n -> list choice 135 + n
constexpr WORD kChangeKindPaper = 1;      // the change handling of a stored entry
constexpr int kNameChars = 260;
constexpr DWORD kChangeNewEntry = 0x10000000;
constexpr WORD kStrBadProfile = 10077;
constexpr int kPathChars = 520;

void FillProfiles(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND combo = item->window;
  if (!combo || !item->node) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int count = UcfCmmGetCount(ctx);
  const int max = UcfCmmGetMax(ctx);
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const BYTE* rule = nullptr;
    const WORD value = OptGetEntryValueId(item->node, e, &rule);
    if (value == 0) break;
    const bool profile = value >= kFirstProfileValue && value < kFirstProfileValue + max;
    if (profile && value - kFirstProfileValue >= count) break;
    if (!profile && rule && OptIsValueDisabled(ctx, item->node, value)) continue;
    WCHAR text[kPathChars] = {};
    if (profile) {
      UcfCmmLoadEntry(ctx, value - kFirstProfileValue);
      OptGetString(ctx, OptFindKey(ctx, kCmmNameOption), text, kPathChars);
    } else {
      UcfUiString(ctx, value, text, kPathChars);
    }
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
  }
  CtxSendEvent<kEventQualityEntryChanged>(ctx);
  if (item->key) item->key->state |= 1;
  CtlRefresh(ctx, dialog, item);
}

// OK of the add or modify dialog: the path must name a usable profile.
int ProfileOk(DriverContext* ctx, DialogDesc* dialog) {
  WCHAR path[kPathChars] = {};
  if (HWND edit = UcfItemWindow(dialog, kPathEdit, ctx)) GetWindowTextW(edit, path, kPathChars);
  if (UcfCmmProfileFileValid(path)) return 0;
  UcfWarn(ctx, dialog->window, kStrBadProfile, kPathEdit);
  return 1;
}

// ---- the user quality entries of the print-quality page

// The entry of a list entry's item data (135 + n), -1 for none.
int EntryOfChoice(LRESULT data) {
  const LRESULT n = data - kFirstEntryChoice;
  return n >= 0 && n < kUserEntries ? static_cast<int>(n) : -1;
}

int SelectedEntry(HWND list) {
  const LRESULT at = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  return at < 0 ? -1 : EntryOfChoice(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The name of entry n, read with the settings put back afterwards.
void EntryName(DriverContext* ctx, int n, WCHAR* out) {
  out[0] = 0;
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, n);
  CtxSnapshotPush(ctx);
  ListReadQualityName(ctx, key);
  OptGetString(ctx, OptFindKey(ctx, opt::wdmUserSetName), out, kNameChars);
  CtxSnapshotPop(ctx, TRUE);
}

// An entry of the list: its picture in a square at the left, its name
// beside it.
void DrawEntry(DriverContext* ctx, DialogDesc* page, DialogItem* item, const DRAWITEMSTRUCT* d) {
  const int n = EntryOfChoice(static_cast<LRESULT>(d->itemData));
  // An entry whose file is kept for another model, language or version is
  // greyed: this context cannot read it.
  const bool disabled =
      CtlIsGreyed(item) || !IsWindowEnabled(d->hwndItem) || (n >= 0 && ListIsQualityMadeElsewhere(ctx, n));
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  const int back = disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  const int fore = disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  RECT row = d->rcItem;
  FillRect(d->hDC, &row, GetSysColorBrush(back));
  RECT square = row;
  square.right = square.left + (row.bottom - row.top) + 10;
  // The picture's transparent parts show the row's own colour, not the page's.
  const HDC outer = DlgSetPaintDC(d->hDC);
  UiResSetPreviewBackground(GetSysColor(back));
  UiResDrawPreview(ctx, page, item, d->hwndItem, &square,
                   (disabled ? kEntryPictureGrey : kEntryPicture) + static_cast<LONG>(d->itemID), 0, TRUE);
  UiResSetPreviewBackground(GetSysColor(COLOR_BTNFACE));
  DlgSetPaintDC(outer);
  WCHAR name[kNameChars];
  if (n >= 0)
    EntryName(ctx, n, name);
  else
    name[0] = 0;
  RECT text = row;
  text.left = square.right + 2;
  const COLORREF oldText = SetTextColor(d->hDC, GetSysColor(fore));
  const int oldMode = SetBkMode(d->hDC, TRANSPARENT);
  DrawTextW(d->hDC, name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetBkMode(d->hDC, oldMode);
  SetTextColor(d->hDC, oldText);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

// An entry picked in the list: it is loaded and made the list's value, and
// its rules run. A greyed entry is not taken: the selection goes back to the
// list's value.
void PickEntry(DriverContext* ctx, DialogDesc* page, DialogItem* item) {
  const LRESULT at = SendMessageW(item->window, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  const LRESULT data = SendMessageW(item->window, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  const int n = EntryOfChoice(data);
  if (n < 0) return;
  if (ListIsQualityMadeElsewhere(ctx, n)) {
    MessageBeep(0xFFFFFFFF);
    const auto value = static_cast<LRESULT>(OptGetItemValue(ctx, item));
    const LRESULT count = SendMessageW(item->window, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
      if (SendMessageW(item->window, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value)
        SendMessageW(item->window, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return;
  }
  ListLoadQualitySlot(ctx, n);
  OptSetItemValue(ctx, item, static_cast<UINT64>(data));
  DlgOnValueChange(ctx, page, item, 0, FALSE);
  DlgRunItemAction(ctx, page, item->node, item->actionKind);
  CtxSendEvent<kEventQualityEntryChanged>(ctx);
}

// The user-settings check box, when its check goes against the option: on,
// the entry chosen in the list is loaded; off, the print mode's own settings
// come back through its button's rules.
int UseUserCheck(DriverContext* ctx, DialogDesc* page, DialogItem* item, WPARAM wp, LPARAM lp) {
  const bool checked = SendMessageW(item->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const bool on = OptGetRaw(ctx, opt::kdmUseUserMacro) != 0;
  if (checked == on) return 0;
  if (checked) {
    const int n = SelectedEntry(UcfItemWindow(page, kUserList, ctx));
    if (n >= 0) ListLoadQualitySlot(ctx, n);
  } else {
    const auto mode = static_cast<WORD>(OptGet(ctx, opt::kdmPrintMacro));
    WORD button = kFirstModeButton;
    for (WORD id : kModesWithUserRules)
      if (id == mode) button = id;
    if (const DialogItem* radio = TblFindDialogItem(ctx, page, button))
      DlgRunItemAction(ctx, page, radio->node, radio->actionKind);
  }
  CtlCommand(ctx, page, item, wp, lp);
  CtxSendEvent<kEventQualityEntryChanged>(ctx);
  return 1;
}

// The save button: the chosen entry loaded, the save dialog (the button's
// own rules open it, else the module does); confirmed, the quality items go
// into the entry whose picture the dialog chose, which the list then shows.
int SaveUserEntry(DriverContext* ctx, DialogDesc* page, DialogItem* item, WPARAM wp, LPARAM lp) {
  DialogItem* list = TblFindDialogItem(ctx, page, kUserList);
  const int n = SelectedEntry(list ? list->window : nullptr);
  if (n < 0) return 1;
  ListLoadQualitySlot(ctx, n);
  SheetState& sheet = ctx->work->sheet;
  sheet.applied = 0;
  if (item->node)
    CtlCommand(ctx, page, item, wp, lp);
  else
    UcfRunSubDialog(ctx, kSaveUserDialog, page->window);
  if (!sheet.applied) return 1;
  DlgApplyActionKind(ctx, kChangeKindPaper);
  const DialogItem* pictures = TblFindDialogItem(ctx, TblFindDialog(ctx, kSaveUserDialog), kUserSetType);
  const auto picture = static_cast<WORD>(OptGetItemValue(ctx, pictures));
  const int entry = picture - kEntryPicture;
  if (entry < 0 || entry >= kUserEntries) return 1;
  // An entry the package did not fill gets a settings file of its own first.
  if (!ListEnsureQualityEntry(ctx, entry)) {
    DlgShowSystemError(ctx, ERROR_CANNOT_MAKE, page->window);
    return 1;
  }
  if (list) {
    OptSetItemValue(ctx, list, static_cast<UINT64>(picture - kSetTypeToChoice));
    ListSaveQualitySlot(ctx, entry);
    if (list->window) {
      SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      InvalidateRect(list->window, nullptr, TRUE);
    }
  }
  return 1;
}

int QualityPageMessage(DriverContext* ctx, DialogDesc* page, DialogItem* item, DWORD message, WPARAM wp,
                       LPARAM lp) {
  if (!item || !item->window) return 0;
  switch (item->controlId) {
    case kUseUserCheck:
      return UcfIsOwnCommand(item, message, wp) && HIWORD(wp) == BN_CLICKED
                 ? UseUserCheck(ctx, page, item, wp, lp)
                 : 0;
    case kUserList:
      if (message == WM_DRAWITEM && lp) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (d->CtlID != kUserList || d->itemID == static_cast<UINT>(-1)) return 0;
        if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || d->itemData == 0) return 0;
        DrawEntry(ctx, page, item, d);
        return 1;
      }
      if (UcfIsOwnCommand(item, message, wp) && HIWORD(wp) == LBN_SELCHANGE) {
        PickEntry(ctx, page, item);
        return 1;
      }
      return 0;
    case kUserSave:
      return UcfIsOwnCommand(item, message, wp) && HIWORD(wp) == BN_CLICKED
                 ? SaveUserEntry(ctx, page, item, wp, lp)
                 : 0;
    default:
      return 0;
  }
}

}  // namespace

int UcfCmmUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void*) {
  // The user quality list's entries are twice as tall as a line (its
  // pictures beside the names); measured before any page knows its context.
  if (message == WM_MEASUREITEM && lp) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (measure->CtlID != kUserList) return 0;
    measure->itemHeight *= 2;
    return 1;
  }
  if (!ctx || !ctx->work || !dialog) return 0;
  const WORD d = dialog->id;
  if (d == kQualityPage) return QualityPageMessage(ctx, dialog, item, message, wp, lp);
  if (d == kDensityDialog && !item && message == WM_INITDIALOG) {
    DlgApplyActionKind(ctx, kDensityNoChoice);
    return 0;
  }
  if (message == kMsgRefused && !item && (d == kQualityDialog || d == kSaveUser)) {
    if (HWND edit = UcfItemWindow(dialog, d == kQualityDialog ? 2281 : 2455, ctx)) SetFocus(edit);
    return 1;
  }
  // The profile list lists the profiles there are, on the colour-matching
  // page and on the custom-quality sheet's first page alike.
  if ((d == kIcmDialog || d == kQualityDialog) && item && item->controlId == kProfileList &&
      message == WM_INITDIALOG) {
    FillProfiles(ctx, dialog, item);
    return 1;
  }
  if (d == kIcmDialog && item && item->controlId == kProfileList) {
    if (message == WM_COMMAND && LOWORD(wp) == kProfileList && HIWORD(wp) == CBN_SELCHANGE) {
      CtlCommand(ctx, dialog, item, wp, lp);
      const int entry = UcfCmmSelectedEntry(ctx);
      if (entry >= 0) UcfCmmLoadEntry(ctx, entry);
      return 1;
    }
    return 0;
  }
  if (d == kQualityDialog && !item && message == WM_INITDIALOG) {
    const UINT64 mode = OptGetRaw(ctx, opt::kdmAdjustMode);
    const UINT64 object = OptGetRaw(ctx, opt::kdmAdjustObject);
    if (mode == 0) DlgApplyActionKind(ctx, 108);
    if (mode == 1 && object <= 2) DlgApplyActionKind(ctx, static_cast<WORD>(104 + object));
    return 0;
  }
  if (message == WM_COMMAND && UcfCmmReferenceButton(ctx, dialog, item, wp, lp)) return 1;
  if ((d == kAddDialog || d == kModifyDialog) && !item) {
    if (ctx->work->changeWord & kChangeNewEntry) {
      OptSetString(ctx, OptFindKey(ctx, kCmmNameOption), TEXT(""));
      OptSetString(ctx, OptFindKey(ctx, kCmmPathOption), TEXT(""));
      OptClearChangeFlags(ctx, kChangeNewEntry);
    }
    if (message == WM_COMMAND && LOWORD(wp) == IDOK) return ProfileOk(ctx, dialog);
  }
  return 0;
}
