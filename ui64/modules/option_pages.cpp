// The options page of the printer sheet: the installable-options list, whose
// lines turn the machine's equipment on and off and keep it consistent, and
// the tray list with the paper, media, feed orientation and lock of the tray
// selected in it. Both change printer-wide values: a user who may only look
// at the printer's settings sees them and is told why a change is refused.
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/option_sync.h"
#include "common/lookup/installable_options.h"
#include "common/lookup/tray_rows.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/tray_presence.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/modules/module_pages.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/page_refresh.h"

namespace {

using namespace opt;

constexpr WORD kOptionDialog = 1011;
constexpr WORD kOptionList = 2164;
constexpr WORD kTrayList = 2166;
constexpr WORD kTrayPaper = 2168;
constexpr WORD kTrayMedia = 2170;
constexpr WORD kFeedPortrait = 2173;
constexpr WORD kFeedLandscape = 2175;
constexpr WORD kTrayLock = 2551;
constexpr WORD kRebuild = 2176;
constexpr DWORD kTextChars = 256;

constexpr DWORD kSlots = kUcfTraySlots;

// The first option of each per-slot family.
constexpr WORD kSlotFamily[] = {kdmTrayField0, kdmTrayOrient0, kdmTray1Paper, kdmTray1Media, kdmTrayLock0};

// Asked on each path that writes a tray or equipment value: ToggleOption and DetailCommand refuse
// with a message, while SyncFeed, which no click starts, just does nothing. Picking another tray
// to look at is not tested.
bool MayChange(DriverContext* ctx) { return !UcfSheetReadOnly(ctx); }

// The page says why a change of a printer-wide value is refused.
void Refuse(DriverContext* ctx, DialogDesc* dialog) {
  UcfShowString(ctx, dialog->window, kUcfStringOnlyAdministrators, MB_ICONINFORMATION);
  // The control may already show the refused choice although no option was set, so the page is
  // refreshed after the message.
  PageRefresh(ctx, dialog, TRUE);
}

// ---------------------------------------------------------------- options list

const InstallableOptionRow* RowOf(WORD stringId) {
  // String id 0 ends the table, so a search for 0 finds nothing; ToggleOption relies on that when
  // no line is selected.
  for (const InstallableOptionRow* r = TblGetInstallableOptionTable(0); r && r->stringId; ++r)
    if (r->stringId == stringId) return r;
  return nullptr;
}

// A row with a second option is on only while both options hold their values; one match alone
// counts as off.
bool IsOn(DriverContext* ctx, const InstallableOptionRow* r) {
  if (OptGet(ctx, r->optionId) != static_cast<UINT64>(r->value)) return false;
  return !r->secondOptionId || OptGet(ctx, r->secondOptionId) == static_cast<UINT64>(r->secondValue);
}
bool IsBlocked(DriverContext* ctx, const InstallableOptionRow* r) {
  return r->blocking && OptGet(ctx, r->blocking->optionId) == static_cast<UINT64>(r->blocking->value);
}
// The list ends at option id 0, and a null list does nothing, so a row need not have an onList or
// offList.
void Apply(DriverContext* ctx, const OptionValue* list) {
  for (const OptionValue* p = list; p && p->optionId; ++p)
    OptSet(ctx, p->optionId, static_cast<UINT64>(p->value));
}
void TurnOn(DriverContext* ctx, const InstallableOptionRow* r) {
  OptSet(ctx, r->optionId, static_cast<UINT64>(r->value));
  if (r->secondOptionId) OptSet(ctx, r->secondOptionId, static_cast<UINT64>(r->secondValue));
}

// The rows that need another row get the first (or second) of them turned on.
int ResolveRequirements(DriverContext* ctx, const InstallableOptionRow* toggled) {
  // Answers for ToggleOption what else must be redrawn: bit 1 when a row turned on here changes
  // the trays, bit 2 when it needs the options list repainted.
  int flags = 0;
  for (const InstallableOptionRow* r = TblGetInstallableOptionTable(0); r && r->stringId; ++r) {
    if (!r->requirements || !IsOn(ctx, r)) continue;
    bool met = false;
    // The requirements are alternatives: one of them being on is enough.
    for (const OptionRequirement* q = r->requirements; q->mark; ++q)
      if (const InstallableOptionRow* needed = RowOf(q->rowStringId); needed && IsOn(ctx, needed)) met = true;
    if (met) continue;
    const InstallableOptionRow* chosen = RowOf(r->requirements[0].rowStringId);
    // The first alternative is passed over when it is the row just toggled, since turning it on
    // again would undo the user's click. If a row that is on needs B or C and the user switches B
    // off, neither is on, B equals toggled, and C is turned on. With no second entry nothing is
    // turned on.
    if ((!chosen || chosen == toggled) && r->requirements[0].mark) {
      const OptionRequirement& second = r->requirements[1];
      chosen = second.mark ? RowOf(second.rowStringId) : nullptr;
    }
    if (!chosen) continue;
    TurnOn(ctx, chosen);
    if (chosen->rebuildTrays) flags |= 1;
    if (chosen->repaint) flags |= 2;
  }
  return flags;
}

// Declared ahead of the tray code because toggling an option can change which trays are listed.
void RebuildTrayList(DriverContext* ctx, DialogDesc* dialog);

void ToggleOption(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!MayChange(ctx)) {
    Refuse(ctx, dialog);
    return;
  }
  HWND list = item->window;
  // Without a selection LB_GETCURSEL gives LB_ERR (-1), so data stays 0, RowOf finds no row and no
  // equipment option is changed.
  const LRESULT at = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : -1;
  const LRESULT data = at >= 0 ? SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0) : 0;
  const InstallableOptionRow* r = RowOf(static_cast<WORD>(data));
  const bool enabled = (item->state & kItemEnableStateMask) == 0;
  if (r && enabled && !IsBlocked(ctx, r)) {
    if (!IsOn(ctx, r)) {
      TurnOn(ctx, r);
      Apply(ctx, r->onList);
    } else {
      // Off is the other value of a 0/1 option: a row whose value is 1 writes 0, one whose value
      // is 0 writes 1. The second option is left alone here, as IsOn already fails on the first.
      OptSet(ctx, r->optionId, static_cast<UINT64>(1 - r->value));
      Apply(ctx, r->offList);
    }
    // Must follow the on or off list, so that the requirements are checked against the values the
    // toggle really leaves.
    const int flags = ResolveRequirements(ctx, r);
    if ((r->repaint || (flags & 2)) && list) InvalidateRect(list, nullptr, TRUE);
    if (r->rebuildTrays || (flags & 1)) RebuildTrayList(ctx, dialog);
  }
  OptSetItemValue(ctx, item, 0);
  // Notification code 1 is LBN_SELCHANGE: the toggle, which came from a mouse or key message, is
  // passed to the common control code as a list box command.
  CtlCommand(ctx, dialog, item, MAKEWPARAM(item->controlId, 1), reinterpret_cast<LPARAM>(list));
  UcfSheetChanged(dialog);
  PageRefresh(ctx, dialog, FALSE);
}

// The check-box pictures of a line: off and on, each with its grey form.
constexpr WORD kPictureOff = 7001, kPictureOffGrey = 7002, kPictureOn = 7003, kPictureOnGrey = 7004;

// A line: the picture of its check state at the left, the caption after it,
// greyed when the line cannot be toggled.
void DrawOption(DriverContext* ctx, const DialogItem* item, const DRAWITEMSTRUCT* d) {
  const auto data = static_cast<WORD>(d->itemData);
  const InstallableOptionRow* r = RowOf(data);
  // The same tests as in ToggleOption, so a line is grey exactly where a toggle would be ignored
  // for its state or its blocking option.
  bool grey = (item->state & kItemEnableStateMask) != 0 || (r && IsBlocked(ctx, r));
  if (!r && data >= 285 && data <= 288 && OptGetRaw(ctx, kdmOutputOptionTypeRemote) == 0) grey = true;
  // A line whose id has no table row has no check state and is drawn as off.
  const bool on = r && IsOn(ctx, r);
  const COLORREF back = GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(d->hDC, &d->rcItem, brush);
  DeleteObject(brush);
  const COLORREF oldText = SetTextColor(d->hDC, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  const COLORREF oldBack = SetBkColor(d->hDC, back);
  const RECT& line = d->rcItem;
  TEXTMETRICW metrics{};
  GetTextMetricsW(d->hDC, &metrics);
  // The picture box is twice the text height wide: with text 16 pixels high it takes 32 pixels,
  // and the caption starts at line.left + 32.
  const LONG textHeight = metrics.tmHeight > 0 ? metrics.tmHeight : line.bottom - line.top;
  const WORD picture = on ? (grey ? kPictureOnGrey : kPictureOn) : (grey ? kPictureOffGrey : kPictureOff);
  RECT box{line.left, line.top, line.left + 2 * textHeight, line.bottom};
  WCHAR caption[kTextChars] = {};
  UiResLoadLibraryString(ctx, data, caption, kTextChars, TRUE);
  if (!CtlDrawPicture(ctx, d->hDC, box, picture, kCtlPictureCentred)) {
    // Without the resource library's pictures the state is written out.
    DrawTextW(d->hDC, on ? TEXT("[x]") : TEXT("[ ]"), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  RECT text{line.left + 2 * textHeight, line.top, line.right, line.bottom};
  DrawTextW(d->hDC, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The device context belongs to the list box, so its colours are put back for the next line.
  SetTextColor(d->hDC, oldText);
  SetBkColor(d->hDC, oldBack);
  // DrawFocusRect inverts the pixels, so it has to come last, over a freshly filled line; a second
  // call on the same rectangle would erase it.
  if ((d->itemAction & ODA_FOCUS) || (d->itemState & ODS_FOCUS)) DrawFocusRect(d->hDC, &d->rcItem);
}

// ---------------------------------------------------------------- tray list

DialogItem* Item(DriverContext* ctx, DialogDesc* dialog, WORD control) {
  return TblFindDialogItem(ctx, dialog, control);
}

// The index is not checked here: FillFromSlot and the two slot accessors test it against kSlots,
// so code that uses it otherwise must do the same.
DWORD SelectedSlot(DriverContext* ctx, DialogDesc* dialog) {
  return UcfTrayIndexOfValue(static_cast<WORD>(OptGetItemValue(ctx, Item(ctx, dialog, kTrayList))));
}

// A detail list without a description node of its own lists the values of
// the selected slot's own option.
void FillFromSlot(DriverContext* ctx, DialogDesc* dialog, WORD control, UcfTraySlotOption which) {
  DialogItem* item = Item(ctx, dialog, control);
  HWND combo = item ? item->window : nullptr;
  // A combo with a node of its own has a fixed list and is not touched; only one without a node is
  // refilled each time the slot changes.
  if (!combo || item->node) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const DWORD s = SelectedSlot(ctx, dialog);
  const DescOptionNode* node =
      s < kSlots ? DescFindOptionNode(static_cast<WORD>(kSlotFamily[which] + s), ctx) : nullptr;
  for (const DescValueEntry* e = node ? CtlFirstValueEntry(node) : nullptr; e;
       e = OptNextValueEntry(node, e)) {
    const WORD value = OptGetEntryValueId(node, e, nullptr);
    // A value id of 0 ends the listing, while a disabled value is merely skipped.
    if (!value) break;
    if (RuleIsValueDisabled(node, value, ctx)) continue;
    WCHAR caption[kTextChars] = {};
    UiResLoadLibraryString(ctx, value, caption, kTextChars, TRUE);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption));
    // The value is stored at the index the box returned, not at a running count, since a sorted
    // box may insert the caption anywhere.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
  }
}

// The detail controls show the slot of the tray list's value.
void LoadDetails(DriverContext* ctx, DialogDesc* dialog) {
  const DWORD s = SelectedSlot(ctx, dialog);
  // The lists are refilled before the values are set, because the entries depend on the selected
  // slot.
  FillFromSlot(ctx, dialog, kTrayPaper, kTraySlotPaper);
  FillFromSlot(ctx, dialog, kTrayMedia, kTraySlotMedia);
  if (DialogItem* paper = Item(ctx, dialog, kTrayPaper))
    OptSetItemValue(ctx, paper, UcfTraySlotValue(ctx, s, kTraySlotPaper));
  if (DialogItem* media = Item(ctx, dialog, kTrayMedia))
    OptSetItemValue(ctx, media, UcfTraySlotValue(ctx, s, kTraySlotMedia));
  // The pair's value is the control id of the chosen button, not 0 or 1: an orientation of 0 gives
  // 2173 (kFeedPortrait), any other 2175 (kFeedLandscape). DetailCommand and SyncFeed translate it
  // back.
  if (DialogItem* feed = Item(ctx, dialog, kFeedPortrait))
    OptSetItemValue(ctx, feed, UcfTraySlotValue(ctx, s, kTraySlotOrient) ? kFeedLandscape : kFeedPortrait);
  if (DialogItem* lock = Item(ctx, dialog, kTrayLock))
    OptSetItemValue(ctx, lock, UcfTraySlotValue(ctx, s, kTraySlotLock));
}

HWND TreeOf(DialogDesc* dialog) { return UcfControlWindow(dialog, kTrayList); }

// A line of the tray list, named by its tray row's string (the settings
// summary names the trays the same way); a tray the tray table has no row
// for is named by the caption of its value.
HTREEITEM AddTray(DriverContext* ctx, HWND tree, DialogItem* item, WORD value) {
  WCHAR caption[kTextChars] = {};
  const UcfTrayRow* row = UcfTrayRowOfValue(value);
  UiResLoadLibraryString(ctx, row->valueId ? row->nameString : value, caption, kTextChars, TRUE);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = caption;
  // TrayNotify reads the tray's value back from here when the line is selected.
  insert.item.lParam = value;
  auto* line =
      reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  // Selecting the line raises TVN_SELCHANGED, but its value equals the item's, so TrayNotify does
  // not load the details a second time.
  if (line && value == OptGetItemValue(ctx, item))
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(line));
  return line;
}

// Without a description of the tray list, the trays are those of the tray
// table whose slot's paper the description knows (one line per slot).
void FillTraysOfSlots(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  bool seen[kSlots] = {};
  bool first = true;
  for (const UcfTrayRow* r = UcfTrayRows(); r->valueId; ++r) {
    const UcfTrayRow& row = *r;
    // Several table rows may share a slot; the first one whose paper option is described gets the
    // line and the later ones are skipped.
    if (row.slot >= kSlots || seen[row.slot]) continue;
    if (!DescFindOptionNode(static_cast<WORD>(kdmTray1Paper + row.slot), ctx)) continue;
    seen[row.slot] = true;
    // The first tray becomes the list's value before AddTray runs, because AddTray selects the
    // line that matches that value.
    if (first) {
      OptSetItemValue(ctx, item, row.valueId);
      first = false;
    }
    AddTray(ctx, item->window, item, row.valueId);
  }
  LoadDetails(ctx, dialog);
}

void FillTrayList(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND tree = item->window;
  if (!tree) return;
  // A tree that already has lines is left as it is, so a repeated call adds no duplicates. To fill
  // it afresh it must be emptied first, as RebuildTrayList does.
  if (SendMessageW(tree, TVM_GETCOUNT, 0, 0) != 0 || ctx->work->sheet.refreshBusy) return;
  if (!item->node) {
    FillTraysOfSlots(ctx, dialog, item);
    return;
  }
  // Has to precede the loop, whose RuleIsValueDisabled test decides which trays get a line.
  RuleSyncTrayPresence(ctx, item->node);
  bool first = true;
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const WORD value = OptGetEntryValueId(item->node, e, nullptr);
    if (!value) break;
    if (RuleIsValueDisabled(item->node, value, ctx)) continue;
    // Every fill starts at the first enabled tray, so a rebuild moves the selection there whatever
    // was selected before.
    if (first) {
      OptSetItemValue(ctx, item, value);
      first = false;
    }
    AddTray(ctx, tree, item, value);
  }
  LoadDetails(ctx, dialog);
}

void RebuildTrayList(DriverContext* ctx, DialogDesc* dialog) {
  DialogItem* item = Item(ctx, dialog, kTrayList);
  if (!item || !item->window) return;
  SendMessageW(item->window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  FillTrayList(ctx, dialog, item);
}

void RepaintTrays(DialogDesc* dialog) {
  if (HWND tree = TreeOf(dialog)) InvalidateRect(tree, nullptr, TRUE);
}

int TrayNotify(DriverContext* ctx, DialogDesc* dialog, const NMHDR* header) {
  if (header->code == TVN_SELCHANGEDW) {
    DmRaiseEvent11(ctx);
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    DialogItem* item = Item(ctx, dialog, kTrayList);
    const auto value = static_cast<UINT64>(change->itemNew.lParam);
    // Value 0 (no line selected) and the value already held are ignored, which stops the
    // selections that filling the tree makes itself.
    if (item && value && value != OptGetItemValue(ctx, item)) {
      // The list's value must change first: LoadDetails derives the slot from it.
      OptSetItemValue(ctx, item, value);
      LoadDetails(ctx, dialog);
      PageRefresh(ctx, dialog, FALSE);
    }
  }
  return 1;
}

// A detail control's new value into the selected tray's slot.
int DetailCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp) {
  const WORD c = item->controlId;
  const bool combo = c == kTrayPaper || c == kTrayMedia;
  // Other notifications, such as the list dropping down, go back unhandled before the permission
  // test, so a user who may only look can open the list without being refused.
  if (combo && HIWORD(wp) != CBN_SELCHANGE) return 0;
  if (!MayChange(ctx)) {
    Refuse(ctx, dialog);
    return 1;
  }
  const DWORD s = SelectedSlot(ctx, dialog);
  if (c == kRebuild) {
    // The command runs first, so that the options list, the tray list and the page are all redone
    // from the values it leaves.
    CtlCommand(ctx, dialog, item, wp, lp);
    UcfSheetChanged(dialog);
    if (HWND list = UcfControlWindow(dialog, kOptionList)) InvalidateRect(list, nullptr, TRUE);
    RebuildTrayList(ctx, dialog);
    PageRefresh(ctx, dialog, TRUE);
    return 1;
  }
  // Brings the control's new choice into the item's value, which the branches below read and copy
  // into the slot's option.
  CtlCommand(ctx, dialog, item, wp, lp);
  if (combo) {
    UcfSetTraySlotValue(ctx, s, c == kTrayPaper ? kTraySlotPaper : kTraySlotMedia,
                        OptGetItemValue(ctx, item));
    UcfSheetChanged(dialog);
    RepaintTrays(dialog);
    return 1;
  }
  if (c == kTrayLock) {
    // Any nonzero check value is stored as 1.
    UcfSetTraySlotValue(ctx, s, kTraySlotLock, OptGetItemValue(ctx, item) ? 1 : 0);
    UcfSheetChanged(dialog);
    RepaintTrays(dialog);
    return 1;
  }
  // The feed orientation pair.
  const UINT64 v = OptGetItemValue(ctx, item) == kFeedPortrait ? 0 : 1;
  // The reverse of the mapping in LoadDetails: a click on the landscape button leaves 2175 in the
  // item, so the slot gets 1; 2173 gives 0.
  UcfSetTraySlotValue(ctx, s, kTraySlotOrient, v);
  RepaintTrays(dialog);
  UcfSheetChanged(dialog);
  PageRefresh(ctx, dialog, TRUE);
  return 1;
}

// The feed pair shows a value the selected tray's slot does not hold (a
// refresh put the pair's option back): the slot takes the pair's value.
void SyncFeed(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  // This runs from WM_PAINT without any action of the user, so a read-only sheet is left silently,
  // with no message box.
  if (!MayChange(ctx) || !item->key) return;
  const UINT64 pair = OptGetItemValue(ctx, item);
  if (pair != kFeedPortrait && pair != kFeedLandscape) return;  // not loaded yet
  const DWORD s = SelectedSlot(ctx, dialog);
  const UINT64 v = pair == kFeedPortrait ? 0 : 1;
  // On an ordinary paint both agree and nothing is written or repainted.
  if (UcfTraySlotValue(ctx, s, kTraySlotOrient) == v) return;
  UcfSetTraySlotValue(ctx, s, kTraySlotOrient, v);
  RepaintTrays(dialog);
}

}  // namespace

UINT64 UcfTraySlotValue(DriverContext* ctx, DWORD slot, UcfTraySlotOption which) {
  // A slot out of range reads as 0, so LoadDetails then shows portrait and unlocked.
  if (!ctx || slot >= kSlots) return 0;
  // The options of a family have consecutive ids, so slot 2's paper is kdmTray1Paper + 2. `which`
  // indexes kSlotFamily directly: the order of UcfTraySlotOption and of that array must stay the
  // same.
  return OptGet(ctx, static_cast<WORD>(kSlotFamily[which] + slot));
}

void UcfSetTraySlotValue(DriverContext* ctx, DWORD slot, UcfTraySlotOption which, UINT64 value) {
  // A write to a slot out of range is dropped, so callers may pass on SelectedSlot's result
  // unchecked.
  if (!ctx || slot >= kSlots) return;
  OptSet(ctx, static_cast<WORD>(kSlotFamily[which] + slot), value);
}

int UcfOptPageHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp) {
  // Without an item the message is the page's own; the tray list's notifications arrive this way
  // and are told apart by idFrom.
  if (!item) {
    if (message == WM_NOTIFY && lp && reinterpret_cast<const NMHDR*>(lp)->idFrom == kTrayList)
      return TrayNotify(ctx, dialog, reinterpret_cast<const NMHDR*>(lp));
    if (message == WM_COMMAND && LOWORD(wp) == kTrayList) return 1;
    return 0;
  }
  switch (item->controlId) {
    case kOptionList:
      if (message == WM_DRAWITEM && lp) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // A line with item data 0 is not drawn here, nor is a change of focus alone; both are
        // answered 0.
        if (d->itemData && (d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
          DrawOption(ctx, item, d);
          return 1;
        }
        return 0;
      }
      // Acts on the release of the button: the press has already moved the selection, so
      // LB_GETCURSEL in ToggleOption gives the clicked line. The space key toggles the current
      // line.
      if (message == WM_LBUTTONUP || (message == WM_CHAR && wp == VK_SPACE)) ToggleOption(ctx, dialog, item);
      return 0;
    case kTrayList:
      if (message == WM_INITDIALOG) {
        FillTrayList(ctx, dialog, item);
        return 1;
      }
      return 0;
    case kTrayPaper:
    case kTrayMedia:
      // Only a combo without a node is filled here; for one with a node the answer is 0.
      if (message == WM_INITDIALOG && !item->node) {
        FillFromSlot(ctx, dialog, item->controlId,
                     item->controlId == kTrayPaper ? kTraySlotPaper : kTraySlotMedia);
        return 1;
      }
      return UcfIsOwnCommand(item, message, wp) ? DetailCommand(ctx, dialog, item, wp, lp) : 0;
    case kFeedPortrait:
    case kFeedLandscape:
      if (message == WM_PAINT) {
        SyncFeed(ctx, dialog, item);
        // Answers 0 even after a correction, so that the button's normal painting goes on.
        return 0;
      }
      return UcfIsOwnCommand(item, message, wp) ? DetailCommand(ctx, dialog, item, wp, lp) : 0;
    case kTrayLock:
    case kRebuild:
      return UcfIsOwnCommand(item, message, wp) ? DetailCommand(ctx, dialog, item, wp, lp) : 0;
    default:
      return 0;
  }
}

int UcfOptUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void*) {
  // The one place that checks the context, work area and dialog: the functions behind
  // UcfOptPageHandler use them unchecked, so a direct caller of it must make sure of them first.
  if (!ctx || !ctx->work || !dialog || dialog->id != kOptionDialog) return 0;
  return UcfOptPageHandler(ctx, dialog, item, message, wp, lp);
}
