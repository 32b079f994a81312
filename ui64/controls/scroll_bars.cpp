/*
 * Ties horizontal scroll bars, sliders and trackbars to the numeric option of their dialog item.
 * The init functions set the range, the refresh functions move the control to the option's value,
 * and WM_HSCROLL stores a new position back. A slider is a scroll bar painted over by
 * CtlPaintSlider, which takes range and position from the window, so both must be set before it
 * runs. A slider can also run reversed: its position is then counted from the high end, and the
 * signs on its buttons change places.
 */
#include "ui64/controls/scroll_bars.h"

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/lookup/picture_parts.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/valuemap/item_values.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/edit_fields.h"
#include "ui64/resources/paint_dc.h"
#include "ui64/resources/pictures.h"
#include "ui64/resources/preview.h"
#include "ui64/resources/ui_resources.h"

namespace {

// Range and steps for an item whose description gives no range or whose slider record names no
// track picture.
constexpr LONG kDefaultMinimum = 0;
constexpr LONG kDefaultMaximum = 200;
constexpr LONG kDefaultLine = 1;
constexpr LONG kDefaultPage = 10;

// The members are INT because SBM_GETRANGE writes through two int pointers; they stay 0 if the
// window does not answer.
struct Range {
  INT low = 0, high = 0;
};
Range RangeOf(HWND bar) {
  Range r;
  SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&r.low), reinterpret_cast<LPARAM>(&r.high));
  return r;
}
LONG Clamp(LONG v, LONG low, LONG high) { return v < low ? low : v > high ? high : v; }

const AuxSliderSteps* StepsOf(const DialogItem* item) {
  return static_cast<const AuxSliderSteps*>(TblAuxList(item, kAuxSliderSteps));
}

// The position a slider shows for its option's value.
LONG ShownPosition(DriverContext* ctx, HWND bar, DialogItem* item, bool reversed) {
  LONG value = static_cast<LONG>(OptGetItemValue(ctx, item));
  if (reversed) {
    const Range r = RangeOf(bar);
    // With a range of 0 to 200, an option value of 50 is shown at 150. CtlScrollBarMessage uses
    // the same subtraction to get from 150 back to 50.
    value = Clamp(r.high - value, r.low, r.high);
  }
  return value;
}

// The sign of a slider's button: minus, and plus with the vertical bar.
void DrawSign(HDC dc, const RECT& face, bool plus, COLORREF colour, int leftInset, int rightInset) {
  // The strokes are two pixels thick around the middle: a face from 0 to 17 has its middle at 8
  // and the bar from 7 to 9.
  const LONG middle = (face.top + face.bottom) / 2;
  CtlFillBar(dc, face.left + leftInset, middle - 1, face.right - rightInset, middle + 1, colour);
  if (plus) {
    const LONG centre = (face.left + face.right) / 2;
    CtlFillBar(dc, centre - 1, face.top + 4, centre + 1, face.bottom - 4, colour);
  }
}

// The text fields beside the scroll bars that set a number (the copy guard's
// text size, angle and line gap and its pattern's density; the toner-save
// densities of text, line art and photos): each shows its bar's number.
struct NumberBeside {
  WORD bar, field;
};
constexpr NumberBeside kNumbersBeside[] = {
    {2934, 2935}, {2952, 2953}, {2955, 2956}, {2964, 2965}, {3032, 3031}, {3035, 3034}, {3038, 3037},
};

void ShowNumberBeside(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  for (const NumberBeside& n : kNumbersBeside) {
    if (n.bar != item->controlId) continue;
    HWND field = CtlWindowOf(dialog, TblFindDialogItem(ctx, dialog, n.field));
    if (!field) return;
    // Sixteen characters hold any 32-bit number with its sign and the closing zero.
    WCHAR text[16] = {}, shown[16] = {};
    wsprintfW(text, TEXT("%ld"), static_cast<LONG>(OptGetItemValue(ctx, item)));
    GetWindowTextW(field, shown, 16);
    // Setting the text makes an edit control notify its parent and moves the caret, so a field
    // that already shows the number is left alone.
    if (lstrcmpW(text, shown) != 0) SetWindowTextW(field, text);
    return;
  }
}

}  // namespace

bool CtlSliderReversed(DriverContext* ctx, DialogItem* item) {
  // The answer starts at 0, so a slider runs forwards unless a handler of the event says
  // otherwise.
  UcfItemAnswerEvent e{item, 0};
  CtxSendEvent<kEventScrollReversed>(ctx, &e);
  return e.answer != 0;
}

// Painting, the press test and the pressed-button popup all take the button width from here; they
// must agree, or clicks would miss the drawn buttons.
int CtlArrowWidth() { return GetSystemMetrics(SM_CXHSCROLL); }

int CtlScrollBarInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND bar = CtlWindowOf(dialog, item);
  if (!OptItemKey(ctx, item) || !bar) return 0;
  CtlRange range;
  LONG low = kDefaultMinimum, high = kDefaultMaximum;
  if (CtlGetRange(item->node, &range)) low = range.minimum, high = range.maximum;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // Only the range is set: neither a page size nor a position is passed, and the position comes
  // with the refresh.
  info.fMask = SIF_RANGE;
  info.nMin = low;
  info.nMax = high;
  SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  SendMessageW(bar, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0);
  if (item->kind == kKindSlider) {
    // Visual styles off, so that the framework's painting is what shows.
    if (HMODULE theme = LoadLibraryExW(TEXT("UxTheme.DLL"), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      using SetThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
      if (auto set =
              reinterpret_cast<SetThemeFn>(reinterpret_cast<void*>(GetProcAddress(theme, "SetWindowTheme"))))
        set(bar, TEXT(" "), TEXT(" "));
      FreeLibrary(theme);
    }
  }
  return 1;
}

void CtlScrollBarRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND bar = CtlWindowOf(dialog, item);
  if (!bar || !OptItemKey(ctx, item)) return;
  SendMessageW(bar, SBM_SETPOS, static_cast<WPARAM>(OptGetItemValue(ctx, item)), TRUE);
  // Refresh only ever disables the bar; it does not enable it again when the item is no longer
  // greyed.
  if (CtlIsGreyed(item) && IsWindowEnabled(bar)) EnableWindow(bar, FALSE);
  ShowNumberBeside(ctx, dialog, item);
}

void CtlSliderRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND bar = CtlWindowOf(dialog, item);
  if (!bar || !OptItemKey(ctx, item)) return;
  const bool reversed = CtlSliderReversed(ctx, item);
  // The position has to be set before CtlPaintSlider is called, which reads it back from the
  // window.
  SendMessageW(bar, SBM_SETPOS, static_cast<WPARAM>(ShownPosition(ctx, bar, item, reversed)), TRUE);
  if (CtlIsGreyed(item) && IsWindowEnabled(bar)) EnableWindow(bar, FALSE);
  CtlPaintSlider(ctx, dialog, item, reversed);
}

int CtlScrollBarMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                        LPARAM lp) {
  HWND bar = CtlWindowOf(dialog, item);
  // For both messages handled here lp is the control's window, so those of other bars on the page
  // are turned away.
  if (!bar || reinterpret_cast<HWND>(lp) != bar) return 0;
  if (msg == WM_CTLCOLORSCROLLBAR) {
    const AuxSliderSteps* steps = StepsOf(item);
    if (item->kind != kKindSlider || !steps || !steps->trackPicture || !dialog || !dialog->window) return 0;
    SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
    return 1;
  }
  if (msg != WM_HSCROLL || CtlIsGreyed(item) || !OptItemKey(ctx, item)) return 0;
  const AuxSliderSteps* steps = StepsOf(item);
  LONG line = kDefaultLine, page = kDefaultPage;
  // The record's own steps count only together with a track picture; otherwise the bar moves by 1
  // and 10.
  if (steps && steps->trackPicture) line = steps->lineStep, page = steps->pageStep;
  LONG position = static_cast<LONG>(SendMessageW(bar, SBM_GETPOS, 0, 0));
  switch (LOWORD(wp)) {
    case SB_LINELEFT:
      position -= line;
      break;
    case SB_LINERIGHT:
      position += line;
      break;
    case SB_PAGELEFT:
      position -= page;
      break;
    case SB_PAGERIGHT:
      position += page;
      break;
    case SB_LEFT:
      // These two codes move by one here, whatever the line step is, and do not jump to an end.
      position -= 1;
      break;
    case SB_RIGHT:
      position += 1;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The tracked position arrives in 16 bits. The cast to SHORT keeps negative ones: 0xFFF6
      // becomes -10, not 65526.
      position = static_cast<SHORT>(HIWORD(wp));
      break;
    default:
      // Other codes, such as SB_ENDSCROLL, leave the position alone, yet it is still stored and
      // the rules still run.
      break;
  }
  const Range r = RangeOf(bar);
  position = Clamp(position, r.low, r.high);
  LONG value = position;
  if (item->kind == kKindSlider && CtlSliderReversed(ctx, item)) value = r.high - position;
  // Going through DWORD leaves the upper half 0 for a negative value; reading it back as LONG
  // restores the sign.
  CtlSetValueAndRunRules(ctx, dialog, item, static_cast<UINT64>(static_cast<DWORD>(value)));
  // A scroll bar does not move its own thumb, so the refresh is what puts it at the stored value.
  CtlRefreshPage(ctx, dialog, FALSE);
  return 1;
}

void CtlPaintSliderPlain(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  CtlPaintSlider(ctx, dialog, item, false);
}
void CtlPaintSliderReversed(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  CtlPaintSlider(ctx, dialog, item, true);
}

void CtlPaintSlider(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, bool reversed) {
  HWND bar = CtlWindowOf(dialog, item);
  if (!bar) return;
  const Range r = RangeOf(bar);
  const LONG span = r.high - r.low;
  // The thumb's place is divided by the span, so an empty range ends here, before a device context
  // is taken.
  if (span <= 0) return;
  // From here on the position counts from the low end, 0 to span.
  LONG position = Clamp(static_cast<LONG>(SendMessageW(bar, SBM_GETPOS, 0, 0)), r.low, r.high) - r.low;
  const HDC dc = DlgGetPaintDC(ctx, bar);
  if (!dc) return;
  RECT client{};
  GetClientRect(bar, &client);
  const LONG arrow = CtlArrowWidth();
  const LONG trackStart = client.left + arrow, trackEnd = client.right - arrow;
  const LONG trackLength = trackEnd - trackStart;
  RECT track{trackStart, client.top, trackEnd, client.bottom};
  FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  // The track picture as the base of a composition (tinted by the preview's
  // colour adjustment), at its own height and stretched along the whole
  // track, so that its ends meet the buttons whatever width the dialog's
  // font gives the slider and its middle lies under the thumb's middle
  // position; a palette display keeps the plain track.
  const AuxSliderSteps* steps = StepsOf(item);
  if (steps && steps->trackPicture && !UiResIsPaletteDisplay()) {
    SIZE size{};
    if (CtlPictureSize(ctx, steps->trackPicture, &size) && trackLength > 0) {
      RECT picture{trackStart, client.top, trackEnd, client.top + size.cy};
      // The composition draws into the current paint context, so this one is put in place and the
      // previous one restored afterwards.
      const HDC slot = DlgSetPaintDC(dc);
      UiResBeginPreview(ctx);
      UiResDrawPreview(ctx, dialog, item, nullptr, &picture, steps->trackPicture, kPictureBase);
      UiResEndPreview(ctx, nullptr, &picture);
      DlgSetPaintDC(slot);
    }
  }
  const COLORREF ink = GetSysColor(CtlIsGreyed(item) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
  RECT left{client.left, client.top, trackStart, client.bottom};
  DlgDrawButtonFace(ctx, dialog, item, nullptr, dc, left, kFaceBevels, FALSE, FALSE);
  // The left button carries the minus, or the plus when reversed; the right one carries the
  // opposite sign.
  DrawSign(dc, left, reversed, ink, 3, 4);
  RECT right{trackEnd, client.top, client.right, client.bottom};
  DlgDrawButtonFace(ctx, dialog, item, nullptr, dc, right, kFaceBevels, FALSE, FALSE);
  DrawSign(dc, right, !reversed, ink, 3, 4);
  const LONG room = trackLength - arrow;
  // The thumb is as wide as a button, so it travels the track less one width. With a client width
  // of 240 and buttons of 20, the room is 180; position 50 of 200 gives 45, and the thumb starts
  // at 65. The 64-bit product cannot overflow, and a track without room keeps the thumb at its
  // start.
  const LONG thumbLeft =
      trackStart + (room > 0 ? static_cast<LONG>(static_cast<LONGLONG>(room) * position / span) : 0);
  RECT thumb{thumbLeft, client.top, thumbLeft + arrow, client.bottom};
  const bool focused = GetFocus() == bar;
  DlgDrawButtonFace(ctx, dialog, item, nullptr, dc, thumb, kFaceBevels, focused, focused);
  DlgReleasePaintDC(ctx, bar, dc);
}

bool CtlSliderPressBlocked(DriverContext* ctx, HWND slider, DialogItem* item, int x) {
  if (!OptItemKey(ctx, item)) return false;
  RECT client{};
  GetClientRect(slider, &client);
  const LONG arrow = CtlArrowWidth();
  const Range r = RangeOf(slider);
  // Uses the position the option's value should have, not the window's, and blocks a press on a
  // button that could move it no further.
  const LONG value = ShownPosition(ctx, slider, item, CtlSliderReversed(ctx, item));
  if (x < client.left + arrow && value <= r.low) return true;
  if (x >= client.right - arrow && value >= r.high) return true;
  return false;
}

HWND CtlShowPressedSign(DriverContext* ctx, HWND slider, DialogItem* item, int x) {
  RECT client{};
  GetClientRect(slider, &client);
  const LONG arrow = CtlArrowWidth();
  const bool onLeft = x < client.left + arrow;
  const bool onRight = x >= client.right - arrow;
  if (!onLeft && !onRight) return nullptr;
  const bool reversed = CtlSliderReversed(ctx, item);
  POINT at{onLeft ? client.left : client.right - arrow, client.top};
  // A popup window is placed in screen coordinates, unlike the client position worked out above.
  ClientToScreen(slider, &at);
  HWND page = GetParent(slider);
  HWND popup = CreateWindowExW(0, TEXT("STATIC"), nullptr, WS_POPUP, at.x, at.y, arrow,
                               client.bottom - client.top, page, nullptr, UiResLoad(ctx), nullptr);
  if (!popup) return nullptr;
  // Shown without activation, so that the keyboard focus stays where it was.
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  if (HDC dc = GetDC(popup)) {
    RECT face{0, 0, arrow, client.bottom - client.top};
    DlgDrawButtonFace(ctx, nullptr, item, nullptr, dc, face, kFaceBevels, TRUE, TRUE);
    const bool plus = onLeft ? reversed : !reversed;
    DrawSign(dc, face, plus, RGB(0, 0, 0), 4, 4);
    ReleaseDC(popup, dc);
  }
  // Drops the pending paint; otherwise the static control would paint itself over the sign just
  // drawn.
  ValidateRect(popup, nullptr);
  // The window is not remembered here, so destroying it is up to the caller.
  return popup;
}

int CtlTrackbarInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND bar = CtlWindowOf(dialog, item);
  if (!OptItemKey(ctx, item) || !bar) return 0;
  CtlRange range;
  LONG low = kDefaultMinimum, high = kDefaultMaximum;
  if (CtlGetRange(item->node, &range)) low = range.minimum, high = range.maximum;
  // The range goes first because a trackbar cuts a position to its present range. Both bounds
  // travel in one LPARAM and must fit in 16 bits each.
  SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(low, high));
  SendMessageW(bar, TBM_SETPOS, TRUE, static_cast<LPARAM>(OptGetItemValue(ctx, item)));
  return 1;
}

void CtlTrackbarRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND bar = CtlWindowOf(dialog, item);
  if (!bar || !OptItemKey(ctx, item)) return;
  SendMessageW(bar, TBM_SETPOS, TRUE, static_cast<LPARAM>(OptGetItemValue(ctx, item)));
}

int CtlTrackbarMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM,
                       LPARAM lp) {
  HWND bar = CtlWindowOf(dialog, item);
  if (msg != WM_HSCROLL || !bar || reinterpret_cast<HWND>(lp) != bar || !OptItemKey(ctx, item)) return 0;
  // A trackbar has already moved its thumb when it notifies, so the position is read from it and
  // wp is not needed. The value is stored without running the rules or refreshing the page.
  const LRESULT position = SendMessageW(bar, TBM_GETPOS, 0, 0);
  OptSetItemValue(ctx, item, static_cast<UINT64>(static_cast<DWORD>(position)));
  return 1;
}
