/*
 * Shows option values as text, icons, composed pictures and tray labels, and finds which picture
 * area lies under a point. The painters and the hit test walk a node's value entries in order,
 * stop at value id 0 and pass over values the rules disable; a PickOne item without a linked
 * control is narrowed to its current value when drawn. Picture painting works on shared preview
 * settings and a shared paint DC slot, so these are set before the composition begins and put back
 * after it ends. The tray label painter builds one line from left to right, carrying the x
 * position from part to part.
 */
#include "ui64/controls/static_pictures.h"

#include <new>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lookup/picture_parts.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/resources/preview.h"
#include "ui64/resources/ui_resources.h"

namespace {

// Capacity of the text buffers in characters, with the terminating zero included.
constexpr DWORD kTextChars = 1025;
constexpr WORD kInitialSettingsDialog = 1010;
constexpr WORD kPaperSizeItem = 2168;
constexpr WORD kMediaTypeItem = 2170;
constexpr UINT kTrayNameSeparator = 854;
constexpr WORD kFeedPictureLong = 6194;
constexpr WORD kFeedPictureShort = 6193;
// The tray index whose label ends after the name text, without paper, feed picture or media.
constexpr int kNameOnlyTray = 29;
constexpr UINT64 kLandscape = 2;  // DMORIENT_LANDSCAPE
constexpr WORD kPagePicturePortrait = 6008;
constexpr WORD kPagePictureLandscape = 6007;

bool IsPickOne(const DialogItem* item) {
  return item->node && (DescNodeFlags(item->node) & kDescPickOne) != 0;
}

// The value a picture or icon shows: its option's for a PickOne node
// without a linked control, else 0 (all values).
DWORD ShownValue(DriverContext* ctx, const DialogItem* item) {
  if (!IsPickOne(item) || item->linkedControl) return 0;
  return static_cast<DWORD>(OptGetItemValue(ctx, item));
}

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Needs a terminated string in the buffer and cuts what does not fit: with a capacity of 4, "ab"
// and "cde" give "abc". The result stays terminated.
void Append(WCHAR* to, size_t capacity, const WCHAR* from) {
  size_t n = Length(to);
  for (; *from && n + 1 < capacity; ++from) to[n++] = *from;
  to[n] = 0;
}

// The text of a value id of another item's key: the raw value mapped to
// the item's choice, then that choice's string.
void ChoiceText(DriverContext* ctx, WORD itemControl, WORD rawOption, WCHAR* out, DWORD capacity) {
  // Emptied first, so a missing item, key or choice leaves an empty string that callers can
  // measure and draw.
  out[0] = 0;
  const DialogItem* item = TblFindDialogItem(ctx, nullptr, itemControl);
  OptionKey* key = item ? OptItemKey(ctx, item) : nullptr;
  if (!key) return;
  const DWORD choice = OptMapValueToChoice(ctx, key, static_cast<DWORD>(OptGetRaw(ctx, rawOption)));
  // String resource ids are 16 bits wide, so 0 and anything larger are not looked up.
  if (choice && choice <= 0xFFFF) UiResLoadLibraryString(ctx, choice, out, capacity, TRUE);
}

}  // namespace

// Expands a resource string with one integer, without handing the string to a printf function, so
// a conversion that expects other arguments cannot read any. The result is cut to the capacity and
// stays terminated; a null format gives an empty string. For example "%04d" with -5 gives "-005",
// and "%d of %s" with 5 gives "5 of %s".
void CtlFormatValueText(const WCHAR* format, LONG value, WCHAR* out, size_t capacity) {
  if (!out || capacity == 0) return;
  size_t o = 0;
  bool used = false;
  auto put = [&](WCHAR c) {
    // One place is kept back for the terminating zero written at the end.
    if (o + 1 < capacity) out[o++] = c;
  };
  for (size_t i = 0; format && format[i]; ++i) {
    if (format[i] != L'%') {
      put(format[i]);
      continue;
    }
    if (format[i + 1] == L'%') {
      put(L'%');
      ++i;
      continue;
    }
    // Flags, width and length of a conversion.
    size_t j = i + 1;
    // The plus and space flags are skipped over without effect; only the minus and zero flags
    // change the output.
    bool zero = false, left = false;
    for (; format[j] == L'-' || format[j] == L'0' || format[j] == L'+' || format[j] == L' '; ++j) {
      if (format[j] == L'0') zero = true;
      if (format[j] == L'-') left = true;
    }
    int width = 0;
    // Digits stop counting once the width reaches 64, which keeps it from overflowing: "%9999d"
    // pads to 99.
    for (; format[j] >= L'0' && format[j] <= L'9'; ++j)
      if (width < 64) width = width * 10 + (format[j] - L'0');
    while (format[j] == L'l' || format[j] == L'h') ++j;
    const WCHAR conv = format[j];
    const bool integer = conv == L'd' || conv == L'i' || conv == L'u' || conv == L'x' || conv == L'X';
    if (used || !integer) {
      // Copied as it stands: only one integer is given.
      for (; i <= j && format[i]; ++i) put(format[i]);
      // The copy loop ended one past the conversion and the outer loop adds one more, so i steps
      // back. At the end of the string the break keeps that step from reading on.
      --i;
      if (!format[j]) break;
      continue;
    }
    used = true;
    WCHAR digits[24];
    int n = 0;
    const bool hex = conv == L'x' || conv == L'X';
    const bool negative = !hex && conv != L'u' && value < 0;
    // Hex and unsigned conversions take the value's 32 bits as they are, so -1 gives ffffffff. A
    // negative decimal is negated in 64 bits, because the least LONG has no positive counterpart
    // in 32.
    ULONGLONG v = hex || conv == L'u'
                      ? static_cast<DWORD>(value)
                      : static_cast<ULONGLONG>(negative ? -static_cast<LONGLONG>(value) : value);
    // Digits are collected last first and put out backwards below. The test comes after the first
    // pass so that a value of 0 still gives one digit.
    do {
      const int d = static_cast<int>(v % (hex ? 16 : 10));
      digits[n++] = static_cast<WCHAR>(d < 10 ? L'0' + d : (conv == L'X' ? L'A' : L'a') + d - 10);
      v /= hex ? 16 : 10;
    } while (v && n < 22);
    const int total = n + (negative ? 1 : 0);
    // Padding depends on the sign's place: spaces go before it, zeros between it and the digits,
    // and left-aligned padding after the number. The minus flag overrides the zero flag.
    if (!left && !zero)
      for (int k = total; k < width; ++k) put(L' ');
    if (negative) put(L'-');
    if (!left && zero)
      for (int k = total; k < width; ++k) put(L'0');
    while (n > 0) put(digits[--n]);
    if (left)
      for (int k = total; k < width; ++k) put(L' ');
    i = j;
  }
  out[o] = 0;
}

// Sets the window text from the item's value, formatted by the strings of the enabled value
// entries. A later entry replaces the text of an earlier one, so the last enabled entry with a
// non-empty string is what stays. If a buffer cannot be allocated the old text is kept.
void CtlStaticRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND window = CtlWindowOf(dialog, item);
  if (!window || !item->node) return;
  const DescValueEntry* e = CtlFirstValueEntry(item->node);
  if (!e) return;
  auto* format = new (std::nothrow) WCHAR[kTextChars];
  auto* text = new (std::nothrow) WCHAR[kTextChars];
  if (format && text) {
    const auto value = static_cast<LONG>(OptGetItemValue(ctx, item));
    for (; e; e = OptNextValueEntry(item->node, e)) {
      const WORD id = OptGetEntryValueId(item->node, e, nullptr);
      if (id == 0) break;
      if (RuleIsValueDisabled(item->node, id, ctx)) continue;
      format[0] = 0;
      UiResLoadLibraryString(ctx, id, format, kTextChars, TRUE);
      if (!format[0]) continue;
      CtlFormatValueText(format, value, text, kTextChars);
      SetWindowTextW(window, text);
    }
  }
  delete[] format;
  delete[] text;
}

// Draws nothing itself: the window is marked invalid without erasing and is painted when its
// WM_PAINT comes.
void CtlPictureRefresh(DriverContext*, DialogDesc* dialog, DialogItem* item) {
  if (HWND window = CtlWindowOf(dialog, item)) InvalidateRect(window, nullptr, FALSE);
}

// Unlike the picture refresh, this draws at once, at the window's top left corner and in the
// icon's own size. An item that is not PickOne draws its enabled icons over one another.
void CtlIconRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND window = CtlWindowOf(dialog, item);
  if (!window || !item->node) return;
  const DWORD current = ShownValue(ctx, item);
  HMODULE library = UiResLoad(ctx);
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    if ((current != 0 && current != id) || RuleIsValueDisabled(item->node, id, ctx)) continue;
    HICON icon = library ? static_cast<HICON>(LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0))
                         : nullptr;
    if (icon) {
      const HDC dc = DlgGetPaintDC(ctx, window);
      if (dc) DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
      DlgReleasePaintDC(ctx, window, dc);
      // The icon was loaded without LR_SHARED, so it belongs to this function and must be
      // destroyed here.
      DestroyIcon(icon);
    }
    if (IsPickOne(item)) break;
  }
}

// Steps the option to the next enabled value in list order, wrapping once. With values 11, 12 and
// 13, 12 current and 13 disabled, the first walk finds nothing and the second takes 11; were 11
// disabled too, 12 would be stored again if enabled. Returns 1 when a value was stored, and 0 when
// the current value is not in the list or nothing can be selected.
int CtlActivateNextValue(DriverContext* ctx, DialogDesc*, DialogItem* item, UINT, WPARAM, LPARAM) {
  if (!item->node || !OptItemKey(ctx, item)) return 0;
  const DWORD current = static_cast<DWORD>(OptGetItemValue(ctx, item));
  const DescValueEntry* first = CtlFirstValueEntry(item->node);
  const DescValueEntry* at = nullptr;
  for (const DescValueEntry* e = first; e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    if (id == current) {
      at = e;
      break;
    }
  }
  if (!at) return 0;
  auto selectable = [&](const DescValueEntry* e, WORD* id) {
    *id = OptGetEntryValueId(item->node, e, nullptr);
    return *id != 0 && !RuleIsValueDisabled(item->node, *id, ctx);
  };
  WORD next = 0;
  for (const DescValueEntry* e = OptNextValueEntry(item->node, at); e; e = OptNextValueEntry(item->node, e)) {
    WORD id = 0;
    // The end of the list is tested apart from selectable, which also fails for a disabled value
    // that the walk must merely pass over.
    if (OptGetEntryValueId(item->node, e, nullptr) == 0) break;
    if (selectable(e, &id)) {
      next = id;
      break;
    }
  }
  // Wrapping once to the first entry: the current value itself counts when
  // it is the only one left.
  for (const DescValueEntry* e = first; !next && e; e = OptNextValueEntry(item->node, e)) {
    WORD id = 0;
    if (OptGetEntryValueId(item->node, e, nullptr) == 0) break;
    if (selectable(e, &id)) next = id;
    if (e == at) break;
  }
  if (!next) return 0;
  OptSetItemValue(ctx, item, next);
  return 1;
}

// Composes the item's pictures in a preview and puts the result in the given rectangle, or in the
// item's window when rect is null. The early returns come before the paint DC slot and the preview
// settings are touched, so later exits added here must restore both.
void CtlPaintPicture(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, HDC dc, const RECT* rect) {
  // The pictures of the values: the node's, else (a page overview that the
  // description gives no values) the page picture of the orientation.
  WORD fallback[1] = {0};
  const DescValueEntry* first = item->node ? CtlFirstValueEntry(item->node) : nullptr;
  if (!first) {
    if (!CtlAuxList(item, kAuxOverview)) return;
    fallback[0] =
        OptGetRaw(ctx, opt::dmOrientation) == kLandscape ? kPagePictureLandscape : kPagePicturePortrait;
  }
  HWND window = CtlWindowOf(dialog, item);
  RECT area{};
  if (rect) {
    area = *rect;
  } else if (window) {
    GetClientRect(window, &area);
  } else {
    return;
  }
  DWORD flags = 0;
  ColourAdjust adjust = kColourNeutral;
  if (const WORD* words = CtlAuxList(item, kAuxColourSliders)) {
    LONG* values[6] = {&adjust.lightness, &adjust.contrast, &adjust.colourfulness,
                       &adjust.red,       &adjust.green,    &adjust.blue};
    // Words 3 to 8 of the list name the options for the six settings, in the order of the array
    // above. Raw values are shifted by 50, so -10 becomes 40.
    for (int i = 0; i < 6; ++i) *values[i] = static_cast<LONG>(OptGetRaw(ctx, words[3 + i])) + 50;
    flags = kPictureBase;
  }
  const HDC saved = DlgPaintDCSlot();
  if (dc) DlgSetPaintDC(dc);
  // The composition's background: white for the page overviews, else the
  // dialog's face.
  const bool white = CtlAuxList(item, kAuxOverview) != nullptr;
  UiResSetPreviewBackground(GetSysColor(white ? COLOR_WINDOW : COLOR_BTNFACE));
  UiResSetPreviewAdjust(adjust);
  UiResBeginPreview(ctx);
  const DWORD current = first ? ShownValue(ctx, item) : 0;
  const bool greyed = CtlIsGreyed(item);
  const RECT origin{0, 0, area.right - area.left, area.bottom - area.top};
  bool overlaid = false;
  bool filled = false;  // the background behind values drawn without a composition
  auto drawValue = [&](WORD id) {
    UcfPictureLevelEvent level{item, id, 0xFFFF};
    CtxSendEvent<kEventPicturePartLevel>(ctx, &level);
    // The event starts with 0xFFFF, which therefore means that no module gave a level.
    if (level.level != 0xFFFF) {
      // The module's level tints this picture alone, drawn over the others.
      ColourAdjust one = kColourNeutral;
      one.lightness = level.level + 50;
      UiResSetPreviewAdjust(one);
      flags = kPictureBase;
      UiResSetPreviewAlternate();
    }
    if (!UiResDrawPreview(ctx, dialog, item, rect ? nullptr : window, rect, id, flags)) {
      // A value without a picture shows as its name.
      SIZE size{};
      // The name goes into the composition when there is a buffer. Without one it is drawn
      // straight to the paint DC, whose background is filled only before the first name, so that a
      // second does not wipe it out.
      if (HDC back = UiResPreviewBuffer(&size)) {
        CtlDrawValue(ctx, back, RECT{0, 0, size.cx, size.cy}, id, greyed);
      } else {
        const HDC target = DlgGetPaintDC(ctx, window);
        if (target && !filled)
          FillRect(target, &area, GetSysColorBrush(white ? COLOR_WINDOW : COLOR_BTNFACE));
        filled = true;
        if (target) CtlDrawValue(ctx, target, area, id, greyed);
        DlgReleasePaintDC(ctx, window, target);
      }
    }
    const int list = CtlOverlayList(id);
    // Modules hear of the drawn preview once per paint, for the first picture found in an overlay
    // list. The index is the picture's row in the table, or 0 when it has none.
    if (list && !overlaid) {
      overlaid = true;
      const PicturePart* part = TblFindPicturePart(id);
      const auto index = static_cast<LONG>(part ? part - TblGetPictureTable() : 0);
      UcfPreviewEvent e{item, list == 1 ? 50 : 68, list == 1 ? 69 : 50, dc, origin, index};
      CtxSendEvent<kEventPreviewDrawn>(ctx, &e);
    }
  };
  if (first) {
    for (const DescValueEntry* e = first; e; e = OptNextValueEntry(item->node, e)) {
      const WORD id = OptGetEntryValueId(item->node, e, nullptr);
      if (id == 0) break;
      // A current value of 0 lets all values through, so a PickOne item with a linked control
      // shows its first enabled value.
      if (current != 0 && current != id) continue;
      if (RuleIsValueDisabled(item->node, id, ctx)) continue;
      drawValue(id);
      if (IsPickOne(item)) break;
      // Pictures after the first are drawn with this flag in place of the base flag.
      flags = kPictureOverDrawn;
    }
  } else {
    drawValue(fallback[0]);
  }
  if (item->controlId == 0) {
    // A module's own overlay goes into the composition.
    SIZE size{};
    HDC back = UiResPreviewBuffer(&size);
    // The slot points at the composition buffer only during this event, so that a module painting
    // through it draws into the preview, and is put back before the preview ends.
    const HDC before = DlgPaintDCSlot();
    if (back) DlgSetPaintDC(back);
    UcfPictureOverlayEvent e{item, origin, 0};
    CtxSendEvent<kEventPictureOverlay>(ctx, &e);
    DlgSetPaintDC(before);
  }
  UiResEndPreview(ctx, rect ? nullptr : window, rect);
  // The adjustment and background are not tied to one item, so they are reset here for the next
  // preview.
  UiResSetPreviewAdjust(kColourNeutral);
  UiResSetPreviewBackground(GetSysColor(COLOR_BTNFACE));
  DlgSetPaintDC(saved);
}

namespace {

// Where the picture table puts a row's picture on an area of `area` size:
// the row's anchor moved by its placement flags, then the picture's
// nominal size around it.
RECT PlacedArea(const PicturePart& row, SIZE area) {
  // The row's x and y act as offsets from the chosen edge or centre. On an area 200 wide, a row
  // with x -4, width 20 and the right flag starts at -4 + 180 = 176 and ends at 196.
  LONG x = row.x, y = row.y;
  if (row.flags & kPictureRightX) x += area.cx - row.width;
  if (row.flags & kPictureCentreX) x += area.cx / 2 - row.width / 2;
  if (row.flags & kPictureCentreY) y += area.cy / 2 - row.height / 2;
  if (row.flags & kPictureBottomY) y += area.cy - row.height;
  return RECT{x, y, x + row.width, y + row.height};
}

}  // namespace

// Returns the picture table index of the area under the point, or 0 for none. Values are walked in
// the order CtlPaintPicture draws them and a later hit replaces an earlier one, so the picture on
// top wins. hasAreas tells whether the values have any area rows, even where these are disabled or
// missed.
int CtlPictureAreaAt(DriverContext* ctx, const DialogItem* item, POINT at, SIZE client, bool* hasAreas) {
  if (hasAreas) *hasAreas = false;
  if (!item || !item->node || client.cx <= 0 || client.cy <= 0) return 0;
  const DescValueEntry* first = CtlFirstValueEntry(item->node);
  // A base picture among the values fixes the pixels the areas are in; the
  // control shows it stretched.
  SIZE area = client;
  POINT p = at;
  for (const DescValueEntry* e = first; e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    const PicturePart* row = TblFindPicturePart(id);
    if (row && (row->flags & kPictureBase) && row->width > 0 && row->height > 0) {
      area = SIZE{row->width, row->height};
      // Scales the point from the control to the base picture: with a base of 100 by 50 shown on
      // 200 by 100, the point 60, 40 becomes 30, 20. The product is taken in 64 bits so that it
      // cannot overflow.
      p = POINT{static_cast<LONG>(static_cast<LONGLONG>(at.x) * area.cx / client.cx),
                static_cast<LONG>(static_cast<LONGLONG>(at.y) * area.cy / client.cy)};
      break;
    }
  }
  const PicturePart* table = TblGetPictureTable();
  int hit = 0;
  for (const DescValueEntry* e = first; e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    bool usable = true, asked = false;
    // One picture id can have several rows, so the table is searched to its closing row with id 0.
    // The rules are asked at most once per value, and only if it has an area.
    for (int i = 0; table[i].pictureId != 0; ++i) {
      if (table[i].pictureId != id || (table[i].flags & kPictureBase)) continue;
      if (hasAreas) *hasAreas = true;
      if (!asked) {
        asked = true;
        usable =
            !RuleIsValueDisabled(item->node, id, ctx) && RuleGetValueDisplayState(item->node, id, ctx) == 0;
      }
      const RECT r = PlacedArea(table[i], area);
      // The right and bottom edges are outside, so areas that touch do not both claim a point on
      // the shared edge.
      if (usable && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) hit = i;
    }
  }
  return hit;
}

// Sorts a picture id into list 1 or 2, or 0 for neither; CtlPaintPicture picks the two sizes of
// its preview event by the answer. No id is in both lists, so the order of the searches does not
// matter. The fallback page pictures fall in different lists: portrait 6008 in 1, landscape 6007
// in 2.
int CtlOverlayList(WORD pictureId) {
  static constexpr WORD kListA[] = {6001, 6004, 6005, 6008, 6009, 6011, 6013, 6016, 6017, 6019, 6021,
                                    6023, 6025, 6027, 6029, 6031, 6033, 6037, 6040, 6043, 6046, 7414};
  static constexpr WORD kListB[] = {6002, 6003, 6006, 6007, 6010, 6012, 6014, 6015, 6018,
                                    6020, 6022, 6024, 6026, 6028, 6030, 6032, 6034, 6035,
                                    6036, 6038, 6039, 6041, 6042, 6044, 6045, 7415};
  for (WORD id : kListA)
    if (id == pictureId) return 1;
  for (WORD id : kListB)
    if (id == pictureId) return 2;
  return 0;
}

// Paints a tray label as one line: name, paper, feed picture and media, as far as the mode allows.
// Returns 1 when the message was dealt with, which includes putting the painting off to the
// label's own WM_PAINT, and 0 otherwise.
int CtlPaintTrayLabelEx(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, int tray,
                        int mode) {
  HWND label = CtlWindowOf(dialog, item);
  if (!label) return 0;
  if (msg == WM_ERASEBKGND) {
    // The label is painted in its own WM_PAINT, which the system sends once
    // what is being drawn now (the page's background, the group box round the
    // label, or the label's own erasing) is done: a posted WM_PAINT paints
    // nothing where nothing is invalid, and painting the label from another
    // window's message would let that window draw over it afterwards.
    InvalidateRect(label, nullptr, FALSE);
    return 1;
  }
  // The tray number is added to the first id of several option groups below, so it must stay
  // within 0 to 31.
  if (msg != WM_PAINT || tray < 0 || tray > 31) return 0;
  if (DlgOwnPaintWindow() != label && !DlgPaintDCSlot()) {
    InvalidateRect(label, nullptr, FALSE);
    return 1;
  }
  PAINTSTRUCT ps{};
  // BeginPaint is needed even when the slot's DC is used instead: it validates the label, without
  // which WM_PAINT would keep coming. The exits after it must call EndPaint.
  HDC dc = BeginPaint(label, &ps);
  if (DlgPaintDCSlot()) dc = DlgPaintDCSlot();
  if (!dc) {
    EndPaint(label, &ps);
    return 1;
  }
  RECT client{};
  GetClientRect(label, &client);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(CtlIsGreyed(item) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  HGDIOBJ oldFont = nullptr;
  if (HWND page = GetParent(label))
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0)))
      oldFont = SelectObject(dc, font);
  // The label stands on what its page gives a static control to paint on
  // (the face of a plain dialog, the tab's texture on a themed page), as a
  // static control itself paints; the face where the page gives nothing.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  HWND page = GetParent(label);
  // The page may change the DC's text colour while it answers WM_CTLCOLORSTATIC, so the label's
  // colour is kept and set again afterwards. The brush belongs to the page and is not deleted
  // here.
  const COLORREF ink = GetTextColor(dc);
  auto* behind =
      page ? reinterpret_cast<HBRUSH>(SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                   reinterpret_cast<LPARAM>(label)))
           : nullptr;
  SetTextColor(dc, ink);  // the page's colours are for its own statics
  FillRect(dc, &client, behind ? behind : GetSysColorBrush(COLOR_BTNFACE));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldBack = SetBkColor(dc, face);

  WCHAR text[kTextChars] = {};
  if (dialog && dialog->id == kInitialSettingsDialog) {
    GetWindowTextW(label, text, kTextChars);
  } else {
    const auto value = static_cast<DWORD>(OptGetItemValue(ctx, item));
    if (value && value <= 0xFFFF) UiResLoadLibraryString(ctx, value, text, kTextChars, TRUE);
    if (mode != kTrayLabelNameOnly) {
      WCHAR separator[64] = {};
      UiResLoadLibraryString(ctx, kTrayNameSeparator, separator, 64, TRUE);
      Append(text, kTextChars, separator);
    }
  }
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(Length(text)), &extent);
  RECT r = client;
  DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  // The measured width of the name is where the next part starts. The text height also serves as
  // the side of the square feed picture, with the label's height standing in when it is 0.
  LONG x = client.left + extent.cx;
  const LONG height = extent.cy > 0 ? extent.cy : client.bottom - client.top;
  if (mode != kTrayLabelNameOnly && tray != kNameOnlyTray && TblFindDialogItem(ctx, dialog, kPaperSizeItem)) {
    WCHAR media[kTextChars] = {};
    if (mode == kTrayLabelFull)
      ChoiceText(ctx, kMediaTypeItem, static_cast<WORD>(opt::kdmTray1Media + tray), media, kTextChars);
    WCHAR slashMedia[kTextChars] = {L'/'};
    Append(slashMedia, kTextChars, media);
    // Stays zero outside the full mode, which leaves the media's room to the paper name.
    SIZE mediaExtent{};
    if (mode == kTrayLabelFull)
      GetTextExtentPoint32W(dc, slashMedia, static_cast<int>(Length(slashMedia)), &mediaExtent);
    const LONG reserved = height + mediaExtent.cx;
    WCHAR paper[kTextChars] = {};
    ChoiceText(ctx, kPaperSizeItem, static_cast<WORD>(opt::kdmTray1Paper + tray), paper, kTextChars);
    SIZE paperExtent{};
    GetTextExtentPoint32W(dc, paper, static_cast<int>(Length(paper)), &paperExtent);
    // The paper name gives way first. With the right edge at 200, x at 60, height 12 and media 40
    // wide, 52 is reserved and 88 is left: a name 100 wide is cut to 88 with an ellipsis, the
    // picture starts at 148 and the media fills 160 to 200.
    LONG room = client.right - x - reserved;
    if (room < 0) room = 0;
    const LONG paperWidth = paperExtent.cx < room ? paperExtent.cx : room;
    RECT pr{x, client.top, x + paperWidth, client.bottom};
    DrawTextW(dc, paper, -1, &pr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    x += paperWidth;
    // The feed picture: long edge first or short edge first.
    const bool orientSet = OptGetRaw(ctx, static_cast<WORD>(opt::kdmTrayOrient0 + tray)) != 0;
    const bool feedOne = OptGetRaw(ctx, opt::kdmMachineTypeFeed) == 1;
    // The long picture is used when both conditions agree. With the orientation option at 0, a
    // machine feed type of 1 gives the short picture and any other type the long one.
    const WORD feed = (orientSet == feedOne) ? kFeedPictureLong : kFeedPictureShort;
    const LONG top = client.top + (client.bottom - client.top - height) / 2;
    RECT square{x, top, x + height, top + height};
    CtlDrawPicture(ctx, dc, square, feed, kCtlPictureCentred);
    x += height;
    if (mode == kTrayLabelFull) {
      RECT mr{x, client.top, client.right, client.bottom};
      DrawTextW(dc, slashMedia, -1, &mr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
  }
  // The DC may be the one from the slot, which outlives this call, so its font, mode and colours
  // are put back. The font came from the page and is only deselected.
  if (oldFont) SelectObject(dc, oldFont);
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  EndPaint(label, &ps);
  return 1;
}
