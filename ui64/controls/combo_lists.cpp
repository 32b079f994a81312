/*
 * Fills combo and list boxes from an option node and carries values between box and option. Refill
 * stores each value id as item data, and later steps work on that id: SelectValue searches for it,
 * the command handlers read it from the selected entry, and the draw handlers turn it into a
 * picture or a name. A Box table of message numbers lets combos and lists share these helpers. A
 * new selection passes RefuseLocked before it reaches CtlSetValueAndRunRules. Refill must come
 * before selection, because resetting a box drops its entries and its selection.
 */
#include "ui64/controls/combo_lists.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/lookup/picture_text.h"
#include "common/rules/rule_eval.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_key.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kTextChars = 1025;

// The messages of a combo box and of a list box.
struct Box {
  UINT reset, add, setData, getData, count, getSel, setSel;
};
// Both tables are passed by reference and must not be copied, since SelectValue tells a combo by
// the address of kCombo.
constexpr Box kCombo{CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA,
                     CB_GETCOUNT,     CB_GETCURSEL, CB_SETCURSEL};
constexpr Box kList{LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA,
                    LB_GETCOUNT,     LB_GETCURSEL, LB_SETCURSEL};

// Combo boxes compare 16-bit options by their low word.
DWORD ComparableValue(DriverContext* ctx, const DialogItem* item, bool combo) {
  // The caller must have checked item->key. For a combo, a 16-bit value whose low 32 bits are
  // 0xFFFF8001 becomes 0x8001, which can match the WORD id kept as item data.
  const UINT64 value = OptGetItemValue(ctx, item);
  const UINT type = TblValueType(item->key->typeCode);
  if (combo && (type == kVtS16 || type == kVtU16)) return static_cast<WORD>(value);
  return static_cast<DWORD>(value);
}

// Empties the control and adds the node's values the rules do not disable,
// each with its value id as item data.
void Refill(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, const Box& box, bool withText) {
  HWND window = CtlWindowOf(dialog, item);
  if (!item->key || !window) return;
  SendMessageW(window, box.reset, 0, 0);
  WCHAR text[kTextChars];
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    // An id of 0 ends the list, and the entries after it are not looked at.
    if (id == 0) break;
    if (RuleIsValueDisabled(item->node, id, ctx)) continue;
    // Cleared for each entry, so that without a loaded name an empty string is added rather than
    // the name before it.
    text[0] = 0;
    if (withText) UiResLoadLibraryString(ctx, id, text, kTextChars, TRUE);
    const LRESULT at = SendMessageW(window, box.add, 0, reinterpret_cast<LPARAM>(text));
    // The index comes from the add message because a sorting box may insert the entry anywhere; a
    // negative result means nothing was added.
    if (at >= 0) SendMessageW(window, box.setData, static_cast<WPARAM>(at), id);
  }
}

// The entry whose item data is `value`, or -1.
LRESULT EntryOf(HWND window, const Box& box, DWORD value) {
  const LRESULT count = SendMessageW(window, box.count, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (static_cast<DWORD>(SendMessageW(window, box.getData, static_cast<WPARAM>(i), 0)) == value) return i;
  return -1;
}

// The entry whose value names the option's stored value, or -1: the
// entries of a key of two lists are the description's (portrait) choices,
// while the key shows the landscape list's choices in landscape.
LRESULT EntryOfStoredValue(DriverContext* ctx, const DialogItem* item, HWND window, const Box& box) {
  const LRESULT count = SendMessageW(window, box.count, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto choice = static_cast<DWORD>(SendMessageW(window, box.getData, static_cast<WPARAM>(i), 0));
    if (OptChoiceNamesStoredValue(ctx, item->key, choice)) return i;
  }
  return -1;
}

// Looks for the exact value first and tries the landscape match only when that fails. With `clear`
// an unmatched value removes the selection; without it the old selection stays. Setting a
// selection by message sends no selection-change notice, so this cannot run the command handlers
// again.
void SelectValue(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, const Box& box, bool clear) {
  HWND window = CtlWindowOf(dialog, item);
  if (!item->key || !window) return;
  LRESULT at = EntryOf(window, box, ComparableValue(ctx, item, &box == &kCombo));
  if (at < 0 && VmapUsesLandscapeList(ctx, static_cast<WORD>(item->key->id)))
    at = EntryOfStoredValue(ctx, item, window, box);
  if (at < 0) {
    if (clear) SendMessageW(window, box.setSel, static_cast<WPARAM>(-1), 0);
    return;
  }
  if (SendMessageW(window, box.getSel, 0, 0) != at)
    SendMessageW(window, box.setSel, static_cast<WPARAM>(at), 0);
}

// A value the rules show but lock, refused with the item's notice when its
// list of tag 4 asks for that: the notice is shown and the old value's entry
// selected again. True when refused.
bool RefuseLocked(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, const Box& box, DWORD value,
                  DWORD old) {
  const WORD* aux = CtlAuxList(item, kAuxLockedValues);
  DWORD flag = 0;
  // The flag is 32 bits held in two words, low word first: words 1 and 0 give 1, words 0 and 1
  // give 0x10000, and either one turns refusal on.
  if (aux) flag = static_cast<DWORD>(aux[2]) | (static_cast<DWORD>(aux[3]) << 16);
  if (!flag || !item->disabledNotice || !RuleGetValueDisplayState(item->node, static_cast<WORD>(value), ctx))
    return false;
  WCHAR text[kTextChars] = {};
  UiResLoadLibraryString(ctx, item->disabledNotice, text, kTextChars, TRUE);
  MessageBoxW(dialog ? dialog->window : nullptr, text, TEXT("Information"), MB_ICONINFORMATION);
  HWND window = CtlWindowOf(dialog, item);
  // The box has already moved to the refused entry by the time its notice arrives, so the entry of
  // the old value is looked up and selected again.
  const LRESULT at = EntryOf(window, box, old);
  if (at >= 0) SendMessageW(window, box.setSel, static_cast<WPARAM>(at), 0);
  return true;
}

// One entry of an owner-drawn combo or list box, its background filled:
// a locked value (a list of tag 4 with a picture) in grey after a square
// holding that picture; a value with a picture of its own after a square
// holding it; else the text at the left edge.
void DrawEntryText(DriverContext* ctx, const DialogItem* item, const DRAWITEMSTRUCT* d, const WCHAR* text,
                   bool selected) {
  HDC dc = d->hDC;
  const RECT& r = d->rcItem;
  const auto value = static_cast<WORD>(d->itemData);
  const auto* locked = static_cast<const AuxLockedValues*>(TblAuxList(item, kAuxLockedValues));
  // The square is as wide as the entry is high: an entry from x 0 to 100 and y 10 to 26 keeps 0 to
  // 16 for the picture and starts the text at 16.
  const LONG side = r.bottom - r.top;
  RECT square{r.left, r.top, r.left + side, r.bottom};
  RECT after{r.left + side, r.top, r.right, r.bottom};
  const int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldInk;
  if (locked && locked->refuseLocked && locked->picture && RuleGetValueDisplayState(item->node, value, ctx)) {
    oldInk = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text, -1, &after, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    CtlDrawPicture(ctx, dc, square, locked->picture, kCtlPictureCentred);
  } else {
    const int ink = CtlIsGreyed(item) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    oldInk = SetTextColor(dc, GetSysColor(ink));
    const WORD picture = TblControlValueResource(item, value);
    if (picture) {
      DrawTextW(dc, text, -1, &after, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      CtlDrawPicture(ctx, dc, square, picture, kCtlPictureCentred);
    } else {
      RECT t = r;
      t.left += 2;
      DrawTextW(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
  }
  SetTextColor(dc, oldInk);
  SetBkMode(dc, mode);
}

void FocusFrame(const DRAWITEMSTRUCT* d) {
  // DrawFocusRect inverts pixels, so drawing the same frame twice removes it. A focus-only action
  // thus adds the frame or takes it away, while a redraw after the background fill starts from no
  // frame.
  if ((d->itemAction & ODA_FOCUS) || (d->itemState & ODS_FOCUS)) {
    RECT r = d->rcItem;
    DrawFocusRect(d->hDC, &r);
  }
}

}  // namespace

int CtlComboDrawItem(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_DRAWITEM) return 0;
  const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  if (!d || d->CtlID != item->controlId || d->CtlType != ODT_COMBOBOX) return 0;
  if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    FocusFrame(d);
    return 1;
  }
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  RECT r = d->rcItem;
  const int background = CtlIsGreyed(item) ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  FillRect(d->hDC, &r, GetSysColorBrush(background));
  // The entry under the pointer of the dropped list gets its value tip
  // (its whole name, however narrow the combo) beside the combo's right
  // edge, level with the entry.
  RECT combo{};
  // The tip's y adds the entry's top inside the dropped list to the combo's bottom: 300 and 32
  // give 332. An item id of -1, the empty selection, gets no tip.
  if (selected && !CtlIsGreyed(item) && static_cast<int>(d->itemID) >= 0 && dialog && dialog->window &&
      SendMessageW(d->hwndItem, CB_GETDROPPEDSTATE, 0, 0) && GetWindowRect(d->hwndItem, &combo))
    CtlShowInfoTip(ctx, item, dialog->window, combo.right, combo.bottom + r.top, static_cast<int>(d->itemID));
  WCHAR* text = ctx->work->scratch;
  text[0] = 0;
  if (static_cast<int>(d->itemID) >= 0) {
    // A length of -1 is an error, and one over 1024 does not fit with its terminator; both leave
    // the text empty.
    const LRESULT length = SendMessageW(d->hwndItem, CB_GETLBTEXTLEN, d->itemID, 0);
    if (length >= 0 && length < static_cast<LRESULT>(kTextChars))
      SendMessageW(d->hwndItem, CB_GETLBTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
  }
  DrawEntryText(ctx, item, d, text, selected);
  FocusFrame(d);
  return 1;
}

int CtlOwnerListMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM,
                        LPARAM lp) {
  HWND list = CtlWindowOf(dialog, item);
  if (!list) return 0;
  if (msg == WM_CTLCOLORLISTBOX) {
    if (reinterpret_cast<HWND>(lp) != list || !dialog || !dialog->window) return 0;
    // None of these brushes is created here, so none may be deleted here: system and stock brushes
    // belong to Windows, the other is kept in ctx->work.
    HGDIOBJ face =
        ctx->work && ctx->work->drawing[0] ? ctx->work->drawing[0] : GetSysColorBrush(COLOR_BTNFACE);
    HGDIOBJ brush = CtlIsGreyed(item) ? face : GetStockObject(WHITE_BRUSH);
    SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
    return 1;
  }
  if (msg != WM_DRAWITEM) return 0;
  const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  if (!d || d->CtlID != item->controlId || d->CtlType != ODT_LISTBOX) return 0;
  // Refill gives no entry item data of 0, so an entry with 0 has no value to draw and gets at most
  // the focus frame.
  if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || d->itemData == 0) {
    FocusFrame(d);
    return 1;
  }
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  const int background = CtlIsGreyed(item) ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  RECT r = d->rcItem;
  FillRect(d->hDC, &r, GetSysColorBrush(background));
  if (item->flags & kItemFlagValuePictures) {
    CtlDrawValue(ctx, d->hDC, r, static_cast<WORD>(d->itemData), CtlIsGreyed(item));
  } else {
    WCHAR* text = ctx->work->scratch;
    text[0] = 0;
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, d->itemID, 0);
    if (length >= 0 && length < static_cast<LRESULT>(kTextChars))
      SendMessageW(list, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
    // The entries of these lists hold no text: the value's name stands in.
    if (!text[0]) UiResLoadLibraryString(ctx, static_cast<WORD>(d->itemData), text, kTextChars, TRUE);
    DrawEntryText(ctx, item, d, text, selected);
  }
  FocusFrame(d);
  return 1;
}

int CtlComboInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  Refill(ctx, dialog, item, kCombo, true);
  SelectValue(ctx, dialog, item, kCombo, true);
  return 0;
}

void CtlComboSelectValue(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  SelectValue(ctx, dialog, item, kCombo, true);
}

void CtlComboRefreshSelection(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (item->key && (item->key->state & kStateChangeMask) != 0) SelectValue(ctx, dialog, item, kCombo, false);
}

int CtlComboCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM) {
  HWND window = CtlWindowOf(dialog, item);
  if (!window || !item->key) return 0;
  switch (HIWORD(wp)) {
    case CBN_SELCHANGE: {
      if (!dialog || ctx->dialogId != dialog->id) return 0;
      const DWORD old = ComparableValue(ctx, item, true);
      const LRESULT at = SendMessageW(window, CB_GETCURSEL, 0, 0);
      if (at < 0) return 0;
      const auto value = static_cast<DWORD>(SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
      if (RefuseLocked(ctx, dialog, item, kCombo, value, old)) return 1;
      // Choosing the current value again still goes through the pipeline, but without storing.
      if (value == old) {
        CtlValueChanged(ctx, dialog, item, value, FALSE);
      } else {
        CtlSetValueAndRunRules(ctx, dialog, item, value);
        // The option is read again because an alert or a rule may have kept or restored the old
        // value; then no event goes out.
        if (ComparableValue(ctx, item, true) != old) {
          UcfItemEvent e{item};
          CtxSendEvent<kEventListValueDiffers>(ctx, &e);
        }
      }
      return 1;
    }
    case CBN_DROPDOWN: {
      const LRESULT at = SendMessageW(window, CB_GETCURSEL, 0, 0);
      // Only a selection at index 1 to 3 posts the message; index 0, 4 and up, and no selection
      // (-1) do not. Posting lets this notice return first, and the 0 result spares a repaint in
      // CtlOnCommand.
      if (at >= 1 && at <= 3) PostMessageW(window, kMsgComboDropped, 0, 0);
      return 0;
    }
    default:
      return 0;
  }
}

// Selects nothing itself: kind 42 gets its selection from CtlListSelectValue, its refresh
// function.
int CtlListInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  Refill(ctx, dialog, item, kList, true);
  return 0;
}

// Adds empty strings, since CtlOwnerListMessage loads a name when it draws the entry. Kinds 47 and
// 49 have no refresh function, so the selection is made here.
int CtlOwnerListInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  Refill(ctx, dialog, item, kList, false);
  CtlListSelectValue(ctx, dialog, item);
  return 0;
}

void CtlListSelectValue(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  SelectValue(ctx, dialog, item, kList, true);
}

int CtlListCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM) {
  HWND window = CtlWindowOf(dialog, item);
  if (!window || !item->key || HIWORD(wp) != LBN_SELCHANGE) return 0;
  const LRESULT at = SendMessageW(window, LB_GETCURSEL, 0, 0);
  if (at < 0) return 0;
  const auto value = static_cast<DWORD>(SendMessageW(window, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  const DWORD old = ComparableValue(ctx, item, false);
  // Unlike the combo, choosing the current value again does nothing here. A refused value still
  // returns 1, so CtlOnCommand repaints the page.
  if (value == old) return 0;
  if (!RefuseLocked(ctx, dialog, item, kList, value, old)) CtlSetValueAndRunRules(ctx, dialog, item, value);
  return 1;
}
