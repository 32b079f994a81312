/*
 * Fills, draws and runs the dialogs' owner-drawn push buttons. The init functions set the window
 * text; CtlButtonMessage then answers the measure and draw messages, and an auxiliary list of two
 * lines decides which of the two drawing routines is used. Both routines paint the face first and
 * then the picture of each value the rules allow for the item's node. A press goes through
 * CtlButtonCommand, which asks the item's alert before running its action, while CtlRepeatStep
 * moves the values of other controls.
 */
#include "ui64/controls/buttons.h"

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/lookup/picture_text.h"
#include "common/rules/rule_eval.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/valuemap/item_values.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/control_window.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kCaptionChars = 260;
// Equal to -1 cast to WORD, the lookup's answer for a control without a text.
constexpr WORD kNoCaption = 0xFFFF;

// The buffer is emptied first, so an id of 0 or kNoCaption yields an empty string. The capacity
// must be at least one character.
void LoadString(DriverContext* ctx, WORD id, WCHAR* out, DWORD capacity) {
  out[0] = 0;
  if (id && id != kNoCaption) UiResLoadLibraryString(ctx, id, out, capacity, TRUE);
}

// The values of the node the rules allow, each given to `draw`.
template <typename Fn>
void ForEachAllowedValue(DriverContext* ctx, const DialogItem* item, Fn draw) {
  // An id of 0 ends the walk, even if entries follow it. Callers draw each value into the same
  // rectangle, so when several are allowed the later pictures land on top of the earlier ones.
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    if (!RuleIsValueDisabled(item->node, id, ctx)) draw(id);
  }
}

// In the list, entries 1 and 2 are the string ids of the two texts, and a nonzero entry 4 asks for
// a line between them.
void DrawTwoLine(DriverContext* ctx, DialogItem* item, const WORD* list, const DRAWITEMSTRUCT* d,
                 bool pressed) {
  HDC dc = d->hDC;
  const RECT& r = d->rcItem;
  DlgDrawButtonFace(ctx, nullptr, item, nullptr, dc, r, kFaceBevels, pressed, FALSE);
  // The picture gets a square as wide as the button is high, and the text the remainder less an 8
  // pixel margin. A button of 200 by 48 at the origin has its picture in x 0 to 48 and its text in
  // x 48 to 192, y 8 to 40.
  const LONG side = r.bottom - r.top;
  RECT text{r.left + side, r.top + 8, r.right - 8, r.bottom - 8};
  WCHAR first[kCaptionChars], second[kCaptionChars];
  LoadString(ctx, list[1], first, kCaptionChars);
  LoadString(ctx, list[2], second, kCaptionChars);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = GetTextColor(dc);
  SIZE line{};
  GetTextExtentPoint32W(dc, TEXT("X"), 1, &line);
  const bool enabled = !(d->itemState & ODS_DISABLED);
  auto draw = [&](const WCHAR* s, RECT at, UINT format) {
    // Disabled text is embossed: a white copy one pixel down and right, then the grey text over
    // it. The white copy must come first or it would cover the grey.
    if (!enabled) {
      RECT shadow = at;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawTextW(dc, s, -1, &shadow, format);
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextW(dc, s, -1, &at, format);
  };
  draw(first, text, DT_WORDBREAK | DT_NOPREFIX);
  RECT below = text;
  // The second text starts one line height plus 7 pixels lower. With a text top of 8 and a line
  // height of 13 that is y 28, and the separating bar takes y 24 to 25.
  below.top += line.cy + 7;
  draw(second, below, DT_WORDBREAK | DT_NOPREFIX);
  if (list[4])
    CtlFillBar(dc, text.left, below.top - 4, text.right, below.top - 3,
               enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  // The device context belongs to the sender of the draw message, so its text colour and
  // background mode are put back.
  SetTextColor(dc, oldColour);
  SetBkMode(dc, mode);
  RECT square{r.left, r.top, r.left + side, r.bottom};
  ForEachAllowedValue(ctx, item, [&](WORD id) { CtlDrawPicture(ctx, dc, square, id, kCtlPictureCentred); });
}

void DrawCaptioned(DriverContext* ctx, DialogItem* item, const DRAWITEMSTRUCT* d, bool pressed) {
  HDC dc = d->hDC;
  const RECT& r = d->rcItem;
  // The face with the caption the table gives the control.
  const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const LONG width = DlgDrawButtonFace(ctx, nullptr, item, d->hwndItem, dc, r, kFaceBevels, pressed, FALSE);
  SetTextColor(dc, oldColour);
  const LONG height = r.bottom - r.top;
  ForEachAllowedValue(ctx, item, [&](WORD id) {
    RECT p{};
    // The face routine returns the caption's width, and 0 leaves the whole face to the picture.
    // Otherwise the picture sits directly left of the centred caption: on a face 200 wide and 40
    // high with a caption of 80, the caption starts at x 60 and the picture takes x 20 to 60.
    if (width == 0) {
      p = RECT{r.left, r.top + 2, r.right, r.bottom};
    } else {
      const LONG captionLeft = (r.left + r.right - width) / 2;
      p = RECT{captionLeft - height, r.top + 2, captionLeft, r.bottom};
    }
    CtlDrawPicture(ctx, dc, p, id, kCtlPictureCentred);
  });
}

}  // namespace

WORD CtlButtonCaption(WORD controlId) {
  const SHORT id = LkpPictureTextId(controlId);
  return id == -1 ? kNoCaption : static_cast<WORD>(id);
}

int CtlButtonInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND window = CtlWindowOf(dialog, item);
  const WORD id = CtlButtonCaption(item->controlId);
  // The two special ids differ here: 0 leaves the window text as it is, while kNoCaption loads an
  // empty string and so clears it.
  if (window && id != 0) {
    WCHAR caption[kCaptionChars] = {};
    LoadString(ctx, id, caption, kCaptionChars);
    SetWindowTextW(window, caption);
  }
  return 1;
}

int CtlCaptionButtonInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND window = CtlWindowOf(dialog, item);
  const WORD* list = CtlAuxList(item, kAuxTwoLines);
  if (window && list) {
    // Two full strings of 259 characters, the space and the terminator need 520 places, which fit
    // in the 522 here.
    WCHAR first[kCaptionChars], second[kCaptionChars], both[2 * kCaptionChars + 2] = {};
    LoadString(ctx, list[1], first, kCaptionChars);
    LoadString(ctx, list[2], second, kCaptionChars);
    size_t n = 0;
    for (const WCHAR* s = first; *s; ++s) both[n++] = *s;
    both[n++] = L' ';
    for (const WCHAR* s = second; *s; ++s) both[n++] = *s;
    both[n] = 0;
    SetWindowTextW(window, both);
  }
  return 1;
}

int CtlButtonCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM, LPARAM) {
  if (!item->node) return 1;
  const WORD answer = CtlRunItemAlert(ctx, dialog, item->node);
  // These three answers drop the action; any other answer lets it run. The return value is 1
  // either way, so the caller cannot tell whether the action ran.
  if (answer == IDCANCEL || answer == IDNO || answer == IDABORT) return 1;
  CtlRunItemAction(ctx, dialog, item->node, item->actionKind);
  return 1;
}

// Returns 1 when the message was dealt with, and 0 when it is of another kind or its control id is
// not this item's.
int CtlButtonMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM, LPARAM lp) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      HWND window = CtlWindowOf(dialog, item);
      if (!m || m->CtlID != item->controlId || !window) return 0;
      RECT r{};
      GetClientRect(window, &r);
      // The item is reported at the current size of the button's client area, so the window must
      // exist by now.
      m->itemWidth = static_cast<UINT>(r.right - r.left);
      m->itemHeight = static_cast<UINT>(r.bottom - r.top);
      return 1;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!d || d->CtlID != item->controlId || d->CtlType != ODT_BUTTON) return 0;
      if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return 1;
      const bool pressed = (d->itemState & ODS_SELECTED) != 0;
      const bool focused = (d->itemState & ODS_FOCUS) != 0 || (d->itemAction & ODA_FOCUS) != 0;
      if (const WORD* list = CtlAuxList(item, kAuxTwoLines))
        DrawTwoLine(ctx, item, list, d, pressed);
      else
        DrawCaptioned(ctx, item, d, pressed);
      // The focus rectangle has to come after the face, because DrawFocusRect inverts the pixels
      // already there.
      if (focused) {
        RECT inner = d->rcItem;
        InflateRect(&inner, -3, -3);
        DrawFocusRect(d->hDC, &inner);
      }
      return 1;
    }
    default:
      return 0;
  }
}

LRESULT CALLBACK CtlButtonWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // Until the window's user data is set, every message is answered with 0 and reaches neither
  // CtlWindowProc nor the default handling.
  if (!GetWindowLongPtrW(window, GWLP_USERDATA)) return 0;
  return CtlWindowProc(window, msg, wp, lp);
}

// Adds each listed step to its target control and keeps the result within that control's range.
// Without a list nothing changes.
int CtlRepeatStep(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  const auto* list = static_cast<const AuxStepTargets*>(TblAuxList(item, kAuxStepTargets));
  if (!list || !list->entries) return 1;
  for (WORD i = 0; i < list->count; ++i) {
    const AuxStepTarget& e = list->entries[i];
    DialogItem* target = TblFindDialogItem(ctx, dialog, e.control);
    CtlRange range;
    // A target that is not in the dialog, has no option key or has no range is passed over, and
    // the remaining ones are still stepped.
    if (!target || !OptItemKey(ctx, target) || !CtlGetRange(target->node, &range)) continue;
    LONG value = static_cast<LONG>(OptGetItemValue(ctx, target)) + e.step;
    // With a maximum of 100, a value of 98 and a step of 5 give 103, which is stored as 100.
    if (value > range.maximum) value = range.maximum;
    if (value < range.minimum) value = range.minimum;
    // Going through DWORD keeps a negative value from being sign-extended: -1 is stored as
    // 0x00000000FFFFFFFF, and the cast to LONG above turns it back into -1.
    OptSetItemValue(ctx, target, static_cast<UINT64>(static_cast<DWORD>(value)));
  }
  return 1;
}
