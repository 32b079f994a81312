/*
 * Fills, draws and answers two owner-drawn list boxes: one whose cells are stored presets, one
 * whose rows are on/off options. Preset entries carry a choice number as item data, and SlotOf
 * turns it into the slot used for names, loads and snapshots. Selecting a cell loads that preset
 * into the live settings, then keeps it or rolls it back by the result of CtlValueChanged. Drawing
 * borrows the same live settings, so both paths rest on paired CtxSnapshotPush and CtxSnapshotPop
 * calls. The check list reads and writes the options named by the item's auxiliary list.
 */
#include "ui64/controls/preset_lists.h"

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/presets.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/rule_eval.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/combo_lists.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kTextChars = 1025;
constexpr WORD kPresetChoiceBase = 119;  // the choice of preset slot 0
constexpr int kPresetSlots = 16;
// Upper bound for the row index into a check list's option array, whatever the list box reports.
constexpr size_t kCheckRows = 64;

// The preset slot a list entry's item data (a choice of kdmPresetNo) names,
// or -1.
int SlotOf(LRESULT data) {
  // Choice 121 gives slot 2; 135 gives 16 and so -1. LB_ERR, which is -1, also falls out of range,
  // so a failed list box query needs no test of its own.
  const LRESULT slot = data - kPresetChoiceBase;
  return slot >= 0 && slot < kPresetSlots ? static_cast<int>(slot) : -1;
}

HBRUSH FaceBrush(DriverContext* ctx) {
  // Neither brush belongs to the caller: one stays with the work record, the other is the
  // system's.
  HGDIOBJ brush = ctx && ctx->work ? ctx->work->drawing[0] : nullptr;
  return brush ? static_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE);
}

void FocusFrame(const DRAWITEMSTRUCT* d) {
  // DrawFocusRect works by XOR, so a second call over the same rectangle erases the frame. A focus
  // action therefore draws whether the focus comes or goes; after a full redraw the state decides.
  if ((d->itemAction & ODA_FOCUS) || (d->itemState & ODS_FOCUS)) {
    RECT r = d->rcItem;
    DrawFocusRect(d->hDC, &r);
  }
}

// Finds the entry by its item data, since skipped presets make list index and slot differ.
// LB_SETCURSEL sends no LBN_SELCHANGE, so the command handler is not entered again; without a
// match the selection stays.
void SelectChoice(HWND list, LRESULT choice) {
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == choice) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
}

// The option of check-list row n, or 0.
WORD RowOption(const DialogItem* item, LRESULT row) {
  const auto* rows = static_cast<const WORD*>(item->auxList);
  if (!rows || row < 0 || static_cast<size_t>(row) >= kCheckRows) return 0;
  // The array ends with a 0, so the entries before the row are checked first and nothing behind
  // the end is read. With two options, row 2 gives the 0 itself and row 3 stops at it.
  for (LRESULT i = 0; i < row; ++i)
    if (rows[i] == 0) return 0;
  return rows[row];
}

void SheetChanged(const DialogDesc* dialog) {
  // PSM_CHANGED tells the property sheet that this page has unsaved changes, which enables its
  // Apply button.
  if (dialog && dialog->window)
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
}

}  // namespace

int CtlPresetListInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND list = CtlWindowOf(dialog, item);
  if (!list || !OptItemKey(ctx, item)) return 0;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const int count = ListGetPresetCount(ctx);
  WCHAR text[kTextChars];
  auto add = [&](WORD id) {
    // The entry's text is what its cell shows, the preset's name (a screen
    // reader reads it); a preset without one is named by its number.
    text[0] = 0;
    WCHAR key[kListKeyChars] = {};
    ListMakePresetKey(key, SlotOf(id), kListKeyName);
    ListReadValue(ctx, key, text, kTextChars);
    // The choice number doubles as the string's resource number.
    if (!text[0]) UiResLoadLibraryString(ctx, id, text, kTextChars, TRUE);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
  };
  const DescValueEntry* first = CtlFirstValueEntry(item->node);
  for (const DescValueEntry* e = first; e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    // Compares the entries added so far, not the entries visited: disabled or out-of-range values
    // are skipped without using up the count.
    if (SendMessageW(list, LB_GETCOUNT, 0, 0) >= count) break;
    if (SlotOf(id) < 0 || RuleIsValueDisabled(item->node, id, ctx)) continue;
    add(id);
  }
  // A description that does not describe the preset number: the printer's
  // stored presets stand, each by its slot.
  if (!first)
    for (int slot = 0; slot < count && slot < kPresetSlots; ++slot)
      add(static_cast<WORD>(kPresetChoiceBase + slot));
  // Must follow the filling, because the entry is looked up among those now in the list.
  CtlListSelectValue(ctx, dialog, item);
  return 0;
}

int CtlPresetListCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM) {
  HWND list = CtlWindowOf(dialog, item);
  if (!list || HIWORD(wp) != LBN_SELCHANGE || !OptItemKey(ctx, item)) return 0;
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return 0;
  const LRESULT choice = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  const int slot = SlotOf(choice);
  if (slot < 0) return 0;
  // A greyed preset (its file kept for another model, language or version)
  // is not taken: the selection goes back to the preset in force.
  if (ListIsPresetMadeElsewhere(ctx, slot)) {
    // This return comes before the push, so there is no snapshot to undo.
    MessageBeep(0xFFFFFFFF);
    SelectChoice(list, static_cast<LRESULT>(OptGetItemValue(ctx, item)));
    return 1;
  }
  ListPresetSnapshot(ctx, nullptr, kListSnapshotFreeAll);
  // The push has to come before the load and the new value. A refusal pops with TRUE and gets the
  // old settings back; an accepted choice pops with FALSE and keeps what was loaded.
  CtxSnapshotPush(ctx);
  ListLoadPresetSlot(ctx, slot);
  OptSetItemValue(ctx, item, static_cast<UINT64>(choice));
  if (CtlValueChanged(ctx, dialog, item, 0, FALSE) == 1) {
    // Refused: the settings as they were, a beep, and the list's first preset.
    CtxSnapshotPop(ctx, TRUE);
    MessageBeep(0xFFFFFFFF);
    const LRESULT first = SendMessageW(list, LB_GETITEMDATA, 0, 0);
    // An empty list answers LB_ERR here, which names no slot, so the restored settings then stand.
    if (SlotOf(first) >= 0) {
      ListLoadPresetSlot(ctx, SlotOf(first));
      OptSetItemValue(ctx, item, static_cast<UINT64>(first));
    }
    if (OptGetRaw(ctx, opt::kdmHiddenFunc13) || OptGetRaw(ctx, opt::kdmHiddenFunc14))
      CtlRunItemAction(ctx, dialog, item->node, item->actionKind);
    // The user's click has already moved the selection, so it is set again from the value now
    // stored.
    SelectChoice(list, static_cast<LRESULT>(OptGetItemValue(ctx, item)));
  } else {
    CtxSnapshotPop(ctx, FALSE);
  }
  CtlRefreshPage(ctx, dialog, TRUE);
  return 1;
}

int CtlPresetListMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM,
                         LPARAM lp) {
  if (msg != WM_DRAWITEM) return 0;
  const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  if (!d || d->CtlID != item->controlId || d->CtlType != ODT_LISTBOX) return 0;
  // A pure focus change toggles the frame alone and spares the cell the loading of a preset.
  if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    FocusFrame(d);
    return 1;
  }
  const int slot = SlotOf(static_cast<LRESULT>(d->itemData));
  // The cell is drawn from the preset's own settings, between a push and a
  // restore: drawing never changes the user's settings. A preset whose file
  // is kept for another model, language or version has none here: its cell
  // is greyed, with its name and no picture.
  const UINT64 source = OptGetRaw(ctx, opt::dmDefaultSource), media = OptGetRaw(ctx, opt::kdmMediaType);
  const UINT64 tray = OptGetRaw(ctx, opt::kdmOutputTrayID), colour = OptGetRaw(ctx, opt::dmColor);
  // No return may be added between this push and the pop at the end, or the preset being drawn
  // would stay in force as the user's settings.
  CtxSnapshotPush(ctx);
  bool elsewhere = false;
  // A snapshot of the slot is tried first; the preset itself is loaded when that fails, unless it
  // was made elsewhere.
  if (slot >= 0 && !ListPresetSnapshotSlot(ctx, slot, kListSnapshotRestore)) {
    elsewhere = ListIsPresetMadeElsewhere(ctx, slot) != FALSE;
    if (!elsewhere) ListLoadPresetSlot(ctx, slot);
  }
  const bool selected = (d->itemState & ODS_SELECTED) != 0 && !elsewhere;
  // The selected cell shows the user's present source, media, tray and colour, read before the
  // push, in place of the preset's. A draw caused by the selection change itself leaves the
  // preset's own values.
  if (selected && !(d->itemAction & ODA_SELECT)) {
    OptSetRaw(ctx, opt::dmDefaultSource, source);
    OptSetRaw(ctx, opt::kdmMediaType, media);
    OptSetRaw(ctx, opt::kdmOutputTrayID, tray);
    OptSetRaw(ctx, opt::dmColor, colour);
  }
  // The picture shows the preset as the rules bring it into line.
  if (!elsewhere) CtlRunItemAction(ctx, dialog, item->node, item->actionKind);
  if (d->itemData != 0) {
    HDC dc = d->hDC;
    const bool greyed = CtlIsGreyed(item) || elsewhere;
    const int background = greyed ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    const int ink = selected ? COLOR_HIGHLIGHTTEXT : greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT;
    WCHAR key[kListKeyChars] = {}, name[kTextChars] = {};
    if (slot >= 0) {
      ListMakePresetKey(key, slot, kListKeyName);
      ListReadValue(ctx, key, name, kTextChars);
    }
    HGDIOBJ oldFont = nullptr;
    // The cell's text uses the dialog's font. The old font goes back into the device context
    // afterwards, since the context is lent for this message.
    if (dialog && dialog->window)
      if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog->window, WM_GETFONT, 0, 0)))
        oldFont = SelectObject(dc, font);
    RECT cell = d->rcItem;
    FillRect(dc, &cell, GetSysColorBrush(background));
    SIZE extent{};
    // The sample has a tall letter and one with a descender. At a text height of 16 the name strip
    // takes the lowest 20 pixels of the cell, and the picture gets the rest.
    GetTextExtentPoint32W(dc, TEXT("Xg"), 2, &extent);
    RECT strip = cell;
    strip.top = cell.bottom - (extent.cy + 4);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldInk = SetTextColor(dc, GetSysColor(ink));
    DrawTextW(dc, name, -1, &strip, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SetTextColor(dc, oldInk);
    SetBkMode(dc, mode);
    if (oldFont) SelectObject(dc, oldFont);
    RECT rest = cell;
    rest.bottom = strip.top;
    // The linked picture must be painted before the pop, while the live options still hold this
    // preset's values.
    if (DialogItem* picture = item->linkedControl && !elsewhere
                                  ? TblFindDialogItem(ctx, nullptr, item->linkedControl)
                                  : nullptr)
      CtlPaintPicture(ctx, dialog, picture, dc, &rest);
  }
  CtxSnapshotPop(ctx, TRUE);
  FocusFrame(d);
  return 1;
}

int CtlCheckListMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                        LPARAM lp) {
  HWND list = CtlWindowOf(dialog, item);
  if (!list) return 0;
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!d || d->CtlID != item->controlId || d->CtlType != ODT_LISTBOX) return 0;
      if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || d->itemData == 0) {
        FocusFrame(d);
        return 1;
      }
      // The check state comes from the row's position, the text and greying from its item data.
      // The list's entries must therefore stand in the same order as the auxiliary option array.
      const WORD option = RowOption(item, static_cast<LRESULT>(d->itemID));
      const bool checked = option && OptGetRaw(ctx, option) != 0;
      const auto value = static_cast<WORD>(d->itemData);
      const bool greyed = CtlIsGreyed(item) || RuleGetValueDisplayState(item->node, value, ctx) != 0;
      HDC dc = d->hDC;
      RECT row = d->rcItem;
      FillRect(dc, &row, GetSysColorBrush(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
      WCHAR text[kTextChars] = {};
      UiResLoadLibraryString(ctx, value, text, kTextChars, TRUE);
      SIZE extent{};
      GetTextExtentPoint32W(dc, TEXT("X"), 1, &extent);
      RECT t = row;
      // The text starts two text heights in, 32 pixels at a height of 16, to leave space for the
      // square check picture, whose side is the row's height.
      t.left += 2 * extent.cy;
      const int mode = SetBkMode(dc, TRANSPARENT);
      const COLORREF oldInk = SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
      DrawTextW(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      SetTextColor(dc, oldInk);
      SetBkMode(dc, mode);
      const WORD picture = checked ? (greyed ? kCheckPictureOnGrey : kCheckPictureOn)
                                   : (greyed ? kCheckPictureOffGrey : kCheckPictureOff);
      const LONG side = row.bottom - row.top;
      RECT box{row.left, row.top, row.left + side, row.bottom};
      if (!CtlDrawPicture(ctx, dc, box, picture, kCtlPictureCentred)) {
        // Without the library's pictures: a box, filled when checked.
        InflateRect(&box, -2, -2);
        FrameRect(dc, &box, GetSysColorBrush(greyed ? COLOR_GRAYTEXT : COLOR_WINDOWFRAME));
        if (checked) {
          // In a row 20 pixels high the frame is 16 wide and the filling 12, which leaves a
          // one-pixel gap inside the frame line.
          InflateRect(&box, -2, -2);
          FillRect(dc, &box, GetSysColorBrush(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        }
      }
      FocusFrame(d);
      return 1;
    }
    case WM_CTLCOLORLISTBOX: {
      if (reinterpret_cast<HWND>(lp) != list || !dialog || !dialog->window) return 0;
      HGDIOBJ brush = CtlIsGreyed(item) ? FaceBrush(ctx) : GetStockObject(WHITE_BRUSH);
      SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
      return 1;
    }
    case WM_CHAR:
      if (wp != L' ') return 0;
      [[fallthrough]];
    case WM_LBUTTONUP: {
      // The row is the list box's current selection, not the mouse position, so space and click
      // share this path. With nothing selected the result is negative and no option changes.
      const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
      if (row >= 0 && !CtlIsGreyed(item)) {
        if (const WORD option = RowOption(item, row)) {
          OptSet(ctx, option, OptGet(ctx, option) ? 0 : 1);
          // The check pictures are drawn from the options, so the change shows only once the rows
          // are painted again.
          InvalidateRect(list, nullptr, TRUE);
        }
      }
      SheetChanged(dialog);
      return 0;
    }
    default:
      return 0;
  }
}
