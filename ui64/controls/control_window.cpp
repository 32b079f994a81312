#include "ui64/controls/control_window.h"

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/lookup/hit_areas.h"
#include "common/lookup/picture_parts.h"
#include "common/modules/custom_size_range.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/valuemap/display_text.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"
#include "ui64/controls/buttons.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/edit_fields.h"
#include "ui64/controls/hot_areas.h"
#include "ui64/controls/scroll_bars.h"
#include "ui64/controls/static_pictures.h"

namespace {

constexpr UINT kMsgRepeat = 0x8002;
constexpr UINT_PTR kRepeatTimer = 2;
constexpr UINT kRepeatPeriod = 100;
constexpr int kRepeatDelay = 3;  // ticks before the steps repeat
constexpr WORD kPreviewPicture = 2039;
constexpr WORD kOptionList = 2164;
constexpr WORD kTrayPicture = 2067;
constexpr WORD kExtensionPicture = 3203;
constexpr WORD kSourceCombo = 2007;
constexpr WORD kOutputCombo = 2066;
constexpr WORD kSwitchSettingLocks = 2;
constexpr LONG kTipBelow = 4;
constexpr int kConversionBytes = 2050;

struct Call {
  DriverContext* ctx;
  DialogDesc* dialog;
  DialogItem* item;
  HWND window;
  HWND page;
  WNDPROC previous;
  LRESULT Pass(UINT msg, WPARAM wp, LPARAM lp) const {
    return previous ? CallWindowProcW(previous, window, msg, wp, lp) : 0;
  }
};

bool IsRepeatButton(const DialogItem* item) {
  return item->kind == kKindButton && TblAuxList(item, kAuxStepTargets) != nullptr;
}

SheetBinding& Cursors(DriverContext* ctx) { return ctx->work->binding; }
bool HoverShown(DriverContext* ctx) {
  HCURSOR now = GetCursor();
  return now && (now == Cursors(ctx).noticeCursor || now == Cursors(ctx).pressedCursor);
}
bool HoverUp(DriverContext* ctx) {
  return Cursors(ctx).noticeCursor && GetCursor() == Cursors(ctx).noticeCursor;
}
bool PressedUp(DriverContext* ctx) {
  return Cursors(ctx).pressedCursor && GetCursor() == Cursors(ctx).pressedCursor;
}

bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsTrayPicture(const DialogItem* item) {
  return item->kind == kKindPicture &&
         (item->controlId == kTrayPicture || item->controlId == kExtensionPicture);
}

// A tray of the tray picture under a point: the hot area, the combo that
// lists the tray and the area's rectangle as hit.
struct TrayHit {
  const HotArea* area = nullptr;
  WORD combo = 0;
  RECT rect{};
};

// The hot areas are in the pixels of the machine picture, which the control
// shows stretched to its own size: a point of the control in those pixels,
// and an area back in the control's.
LONG Scale(LONG v, LONG to, LONG from) {
  return from > 0 ? static_cast<LONG>(static_cast<LONGLONG>(v) * to / from) : v;
}
SIZE MachinePicture() {
  const PicturePart* row = TblFindPicturePart(kHitAreaPicture);
  return row && row->width && row->height ? SIZE{row->width, row->height} : SIZE{0, 0};
}

// The input trays while the page's paper-source combo is enabled, else the
// output trays while its output-tray combo is. The point (screen) is taken
// relative to the picture's top and to its left edge, or to its right edge
// for the extensions picture; the area found comes back in the control's
// pixels, relative to the same edges.
bool HitTray(const Call& c, POINT screen, TrayHit* hit) {
  RECT w{};
  if (!GetWindowRect(c.window, &w)) return false;
  const LONG width = w.right - w.left, height = w.bottom - w.top;
  const SIZE picture = MachinePicture();
  const POINT at{screen.x - (c.item->controlId == kExtensionPicture ? w.right : w.left), screen.y - w.top};
  const POINT inPicture{Scale(at.x, picture.cx, width), Scale(at.y, picture.cy, height)};
  const struct {
    const HotArea* areas;
    WORD combo;
  } sets[] = {{TblGetHitAreasA(), kSourceCombo}, {TblGetHitAreasB(), kOutputCombo}};
  for (const auto& set : sets) {
    const DialogItem* box = TblFindDialogItem(c.ctx, c.dialog, set.combo);
    if (!box || !box->window || !IsWindowEnabled(box->window)) continue;
    RECT r{};
    if (const HotArea* area = DlgHitTestHotArea(c.ctx, &r, picture.cx ? inPicture : at, set.areas)) {
      if (picture.cx)
        r = RECT{Scale(r.left, width, picture.cx), Scale(r.top, height, picture.cy),
                 Scale(r.right, width, picture.cx), Scale(r.bottom, height, picture.cy)};
      *hit = TrayHit{area, set.combo, r};
      return true;
    }
  }
  return false;
}

// With the setting locks on and the paper source locked, only the locked
// tray may be picked on the picture.
bool TrayLockedAway(const Call& c, WORD tray) {
  if (!UcfFeatureEnabled(c.ctx, kSwitchSettingLocks, 0) || OptGetRaw(c.ctx, opt::kdmLock000InfoBitTray) == 0)
    return false;
  const OptionKey* source = OptFindKey(c.ctx, opt::dmDefaultSource);
  if (!source) return false;
  const DWORD locked = static_cast<DWORD>(OptGetRaw(c.ctx, opt::wdmLock001Info));
  return OptMapValueToChoice(c.ctx, source, locked) != tray;
}

bool IsPictureKind(const DialogItem* item) { return item->kind == kKindPicture || item->kind == kKindIcon; }

// A picture or icon that a click steps through its linked control.
bool IsLinkedPicture(const DialogItem* item) {
  return IsPictureKind(item) && item->linkedControl && item->controlId != kPreviewPicture &&
         item->controlId != 0;
}

// Whether the point (client) lies in a hot area of a linked picture. A
// picture whose values have no areas in the picture table is hot all over.
bool InHotArea(const Call& c, POINT at) {
  RECT client{};
  GetClientRect(c.window, &client);
  bool hasAreas = false;
  const int area = CtlPictureAreaAt(c.ctx, c.item, at, SIZE{client.right, client.bottom}, &hasAreas);
  return !hasAreas || area > 0;
}

// Whether the pointer (screen) over a picture, icon or list may click it.
bool Clickable(const Call& c, POINT screen) {
  const DialogItem* item = c.item;
  if (CtlIsHidden(item) || CtlIsGreyed(item) || IsTrayPicture(item)) return false;
  switch (item->kind) {
    case kKindOwnerList:
      return item->controlId != kOptionList;
    case kKindPresetList:
      return true;
    case kKindPicture:
    case kKindIcon: {
      if (!IsLinkedPicture(item)) return false;
      POINT at = screen;
      ScreenToClient(c.window, &at);
      if (!InHotArea(c, at)) return false;
      const DialogItem* linked = TblFindDialogItem(c.ctx, nullptr, item->linkedControl);
      if (!linked) linked = TblFindDialogItemByNumber(c.ctx, nullptr, item->linkedControl);
      return linked && !CtlIsHidden(linked) && !CtlIsGreyed(linked);
    }
    default:
      return false;
  }
}

// A window over the control that is none of the page's items (a notice
// icon, a window a module put there) takes the pointer. A frame that holds
// the control whole, such as a group box, lies under it, not over it.
bool UnderOtherWindow(const Call& c, POINT at) {
  RECT mine{};
  GetWindowRect(c.window, &mine);
  for (HWND child = GetWindow(c.page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{}, both{};
    if (child == c.window || !IsWindowVisible(child) || !GetWindowRect(child, &r)) continue;
    if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom) continue;
    if (IntersectRect(&both, &r, &mine) && EqualRect(&both, &mine)) continue;
    if (!TblFindDialogItemByHwnd(c.ctx, c.dialog, child)) return true;
  }
  return false;
}

LRESULT HitTest(const Call& c, WPARAM wp, LPARAM lp) {
  const POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  if (UnderOtherWindow(c, at)) return c.Pass(WM_NCHITTEST, wp, lp);
  // A later item over this one takes the pointer.
  bool after = false;
  for (SHORT i = 0; c.dialog->items && i < c.dialog->itemCount; ++i) {
    DialogItem* other = &c.dialog->items[i];
    if (other == c.item) {
      after = true;
      continue;
    }
    RECT r{};
    if (!after || !other->window || other->kind == kKindTab || CtlIsHidden(other) ||
        !GetWindowRect(other->window, &r))
      continue;
    if (at.x >= r.left && at.x <= r.right && at.y >= r.top && at.y <= r.bottom)
      return c.Pass(WM_NCHITTEST, wp, lp);
  }
  SheetBinding& b = Cursors(c.ctx);
  RECT w{};
  GetWindowRect(c.window, &w);
  // The control's lower-left corner, a little below it, unless a tray of
  // the tray picture places the tip at its own corner.
  POINT tip{w.left, w.bottom + kTipBelow};
  bool clickable = false;
  if (IsTrayPicture(c.item) && !CtlIsHidden(c.item) && !CtlIsGreyed(c.item)) {
    c.item->tipText = 0;
    TrayHit hit;
    if (HitTray(c, at, &hit)) {
      clickable = true;
      c.item->tipText = hit.area->value;
      tip.x = c.item->controlId == kExtensionPicture ? hit.rect.left + w.right : hit.rect.right + w.left;
      tip.y = hit.rect.top + w.top;
    }
  } else {
    clickable = Clickable(c, at);
  }
  if (c.item->kind == kKindPresetList) tip = at;
  CtlShowInfoTip(c.ctx, c.item, c.page, tip.x, tip.y, -1);
  if (clickable) {
    if (b.noticeCursor && !HoverShown(c.ctx)) {
      HCURSOR before = SetCursor(b.noticeCursor);
      if (!b.savedCursor) b.savedCursor = before;
    }
  } else if (b.savedCursor) {
    SetCursor(b.savedCursor);
    b.savedCursor = nullptr;
  }
  switch (c.item->kind) {
    case kKindStatic:
    case kKindPicture:
    case kKindIcon:
    case kKindGroupBox:
      return HTCLIENT;
    case kKindSlider: {
      POINT client = at;
      ScreenToClient(c.window, &client);
      if (CtlSliderPressBlocked(c.ctx, c.window, c.item, client.x)) return HTERROR;
      return c.Pass(WM_NCHITTEST, wp, lp);
    }
    default:
      return c.Pass(WM_NCHITTEST, wp, lp);
  }
}

void PostPagePaint(const Call& c) {
  if (c.page) PostMessageW(c.page, WM_PAINT, 0, 0);
}

// The item a click on a linked picture acts on, and the dialog it belongs
// to; none when the link leads nowhere.
DialogItem* LinkTarget(const Call& c, DialogDesc** where) {
  *where = c.dialog;
  if (!c.item->linkedControl) return c.item;
  if (DialogItem* byId = TblFindDialogItem(c.ctx, nullptr, c.item->linkedControl)) return byId;
  // A radio group by its item number: the button after the checked one,
  // wrapping to the first whose control id differs from the value.
  DialogTable* table = c.ctx->dialogs;
  for (WORD d = 0; table && table->records && d < table->count; ++d) {
    DialogDesc* dialog = &table->records[d];
    DialogItem* checked = nullptr;
    for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) {
      DialogItem* it = &dialog->items[i];
      if (it->uiId != c.item->linkedControl) continue;
      if (!checked && OptGetItemValue(c.ctx, it) == it->controlId) {
        checked = it;
        continue;
      }
      if (checked && !CtlIsHidden(it) && !CtlIsGreyed(it)) {
        *where = dialog;
        return it;
      }
    }
    if (!checked) continue;
    for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) {
      DialogItem* it = &dialog->items[i];
      if (it->uiId == c.item->linkedControl && it != checked && !CtlIsHidden(it) && !CtlIsGreyed(it) &&
          OptGetItemValue(c.ctx, it) != it->controlId) {
        *where = dialog;
        return it;
      }
    }
    *where = dialog;
    return checked;
  }
  return nullptr;
}

// The release of a press: the left button's, or the space bar's on an
// auto-repeat button (whose release point is none: it acts on no picture).
LRESULT Release(const Call& c, UINT msg, WPARAM wp, LPARAM lp) {
  PostMessageW(c.window, kMsgRepeat, 0, 0);
  if (PressedUp(c.ctx)) SetCursor(Cursors(c.ctx).noticeCursor);
  if (c.item->kind == kKindCheckList) CtlMessage(c.ctx, c.dialog, c.item, msg, wp, lp);
  if (c.item->kind == kKindSlider && (CtlIsHidden(c.item) || CtlIsGreyed(c.item))) return 0;
  if ((IsPictureKind(c.item) || HoverUp(c.ctx)) && msg == WM_LBUTTONUP) {
    RECT client{};
    GetClientRect(c.window, &client);
    const POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    // A linked picture acts on a release inside one of its hot areas only.
    if (Contains(client, at) && IsLinkedPicture(c.item) && !InHotArea(c, at)) return c.Pass(msg, wp, lp);
    if (Contains(client, at) && IsTrayPicture(c.item)) {
      POINT screen = at;
      ClientToScreen(c.window, &screen);
      TrayHit hit;
      if (!HitTray(c, screen, &hit)) return 0;
      if (hit.combo == kSourceCombo && TrayLockedAway(c, hit.area->value)) return c.Pass(msg, wp, lp);
      CtlSelectComboByData(c.ctx, c.dialog, hit.combo, hit.area->value);
      PostPagePaint(c);
      if (c.page) SendMessageW(GetParent(c.page), PSM_CHANGED, reinterpret_cast<WPARAM>(c.page), 0);
      return 0;
    }
    if (Contains(client, at)) {
      DialogDesc* where = nullptr;
      DialogItem* target = LinkTarget(c, &where);
      if (!target || CtlIsHidden(target) || CtlIsGreyed(target)) return c.Pass(msg, wp, lp);
      const ControlKind* row = CtlFindKind(target->kind);
      if (row && row->activate && row->activate(c.ctx, where, target, msg, wp, lp)) {
        if (HWND focus = CtlWindowOf(where, target)) SetFocus(focus);
        PostPagePaint(c);
        return 0;
      }
    }
  }
  return c.Pass(msg, wp, lp);
}

LRESULT Press(const Call& c, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsRepeatButton(c.item)) PostMessageW(c.window, kMsgRepeat, msg, 0);
  if (c.item->kind == kKindSlider && msg != WM_KEYDOWN) {
    if (CtlIsHidden(c.item) || CtlIsGreyed(c.item)) return 0;
    RECT client{};
    GetClientRect(c.window, &client);
    const POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    if (!Contains(client, at)) return c.Pass(msg, wp, lp);
    if (CtlSliderPressBlocked(c.ctx, c.window, c.item, at.x)) return 0;
    HWND popup = CtlShowPressedSign(c.ctx, c.window, c.item, at.x);
    const LRESULT result = c.Pass(msg, wp, lp);
    if (popup) DestroyWindow(popup);
    return result;
  }
  return c.Pass(msg, wp, lp);
}

LRESULT Repeat(const Call& c, WPARAM wp) {
  if (!IsRepeatButton(c.item) || wp == 0) return 0;
  CtlRepeatStep(c.ctx, c.dialog, c.item);
  PostPagePaint(c);
  if (!SetTimer(c.window, kRepeatTimer, kRepeatPeriod, nullptr)) return 0;
  int countdown = kRepeatDelay;
  bool pressed = true;
  for (;;) {
    MSG m{};
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Nothing is queued: wait for the next message (the timer's at the latest).
      if (!GetMessageW(&m, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
    }
    if (m.message == kMsgRepeat && m.hwnd == c.window) break;
    if (m.message == WM_MOUSEMOVE && m.hwnd == c.window && wp != WM_KEYDOWN) {
      POINT at{static_cast<SHORT>(LOWORD(m.lParam)), static_cast<SHORT>(HIWORD(m.lParam))};
      ClientToScreen(c.window, &at);
      pressed = CtlItemAtPoint(c.dialog, at.x, at.y) == c.item;
    } else if (m.message == WM_TIMER && m.hwnd == c.window && m.wParam == kRepeatTimer) {
      if (countdown > 0) {
        --countdown;
      } else if (pressed) {
        CtlRepeatStep(c.ctx, c.dialog, c.item);
        PostPagePaint(c);
      }
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  KillTimer(c.window, kRepeatTimer);
  return 0;
}

LRESULT ArrowStep(const Call& c, WPARAM vk, LPARAM lp) {
  DialogItem* item = c.item;
  CtlRange range;
  if (!OptItemKey(c.ctx, item) || !CtlGetRange(item->node, &range) || CtlIsHidden(item) || CtlIsGreyed(item))
    return c.Pass(WM_KEYDOWN, vk, lp);
  LONG value = static_cast<LONG>(OptGetItemValue(c.ctx, item));
  LONG step = 1, minimum = range.minimum, maximum = range.maximum;
  const bool length = (item->flags & kItemFlagDisplayUnit) != 0;
  if (length) {
    step = static_cast<LONG>(OptSetInUserUnit(c.ctx, 0, 1));
    LONG least = 0, greatest = 0;
    if (UcfCustomSizeItemRange(c.ctx, item, &least, &greatest)) minimum = least, maximum = greatest;
  }
  // The step starts from the number the field shows (typed, perhaps, and not
  // stored for lying outside the range) and never goes against the arrow.
  LONG shown = 0;
  if (CtlNumEditShownNumber(c.ctx, c.dialog, item, &shown))
    value = length ? static_cast<LONG>(OptSetInUserUnit(c.ctx, 0, shown)) : shown;
  if (vk == VK_UP) {
    if (value >= maximum) return 0;
    value = value + step > maximum ? maximum : value + step;
  } else {
    if (value <= minimum) return 0;
    value = value - step < minimum ? minimum : value - step;
  }
  UcfItemDeviceEvent e{item, value};
  CtxSendEvent<kEventEditArrowStep>(c.ctx, &e);
  OptSetItemValue(c.ctx, item, static_cast<UINT64>(static_cast<DWORD>(value)));
  CtlNumEditShow(c.ctx, c.dialog, item);
  PostMessageW(c.window, WM_PAINT, 0, 0);
  PostPagePaint(c);
  return 0;
}

bool IsDigit(WPARAM ch) { return ch >= L'0' && ch <= L'9'; }
bool IsLetter(WPARAM ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

// The bytes the field's text takes in the ANSI code page, without its
// current selection (or whole, with `whole`); -1 when it cannot be had.
int AnsiBytes(HWND field, bool whole) {
  const int length = GetWindowTextLengthW(field);
  if (length < 0 || length >= kConversionBytes) return -1;
  WCHAR text[kConversionBytes / 2 + 1] = {};
  GetWindowTextW(field, text, kConversionBytes / 2 + 1);
  DWORD from = 0, to = 0;
  if (!whole) SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  if (to > static_cast<DWORD>(length)) to = static_cast<DWORD>(length);
  if (from > to) from = to;
  int bytes = 0;
  if (from > 0)
    bytes += WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(from), nullptr, 0, nullptr, nullptr);
  if (static_cast<int>(to) < length)
    bytes += WideCharToMultiByte(CP_ACP, 0, text + to, length - static_cast<int>(to), nullptr, 0, nullptr,
                                 nullptr);
  return bytes;
}

bool TextFieldLimited(const Call& c, CtlRange* range) {
  return c.item->kind == kKindText && OptItemKey(c.ctx, c.item) && CtlGetRange(c.item->node, range);
}

// A text field of an ANSI text option without a range record: the store
// cuts what does not fit, and the refresh that follows would put the cut
// text back with the caret at the start, so that the next character lands
// in front. Such a field refuses what does not fit, as a ranged one does.
bool AnsiTextField(const Call& c) {
  const OptionKey* key = c.item->kind == kKindText ? OptItemKey(c.ctx, c.item) : nullptr;
  if (!key) return false;
  const UINT type = TblValueType(key->typeCode);
  return TblIsAnsiType(type) || type == kVtAnsiString;
}

LRESULT Character(const Call& c, WPARAM ch, LPARAM lp) {
  DialogItem* item = c.item;
  if (item->kind == kKindCheckList) {
    CtlMessage(c.ctx, c.dialog, item, WM_CHAR, ch, lp);
    return c.Pass(WM_CHAR, ch, lp);
  }
  if (item->kind == kKindNumber) {
    const WCHAR separator = OptUsesDecimalComma(c.ctx) ? L',' : L'.';
    const bool sign = ch == L'-' && CtlNumEditTakesSign(c.ctx, item);
    if (!IsDigit(ch) && ch != VK_BACK && ch != separator && !sign) return 0;
    return c.Pass(WM_CHAR, ch, lp);
  }
  CtlRange range;
  const bool ranged = TextFieldLimited(c, &range);
  if ((ranged || AnsiTextField(c)) && ch != VK_BACK) {
    if (ranged && (range.third & kRangeAlphanumeric) && !IsDigit(ch) && !IsLetter(ch)) return 0;
    if (ranged && (range.third & kRangeNumeric) && !IsDigit(ch)) return 0;
    const int room = static_cast<int>(TblTypeSize(OptItemKey(c.ctx, item)->typeCode)) - 1;
    const int used = AnsiBytes(c.window, false);
    if (used >= 0) {
      const WCHAR w = static_cast<WCHAR>(ch);
      int bytes = WideCharToMultiByte(CP_ACP, 0, &w, 1, nullptr, 0, nullptr, nullptr);
      if (bytes <= 0) bytes = 1;
      if (used + bytes > room) return 0;
    }
  }
  return c.Pass(WM_CHAR, ch, lp);
}

// The clipboard's text holds a character that is no digit (the first 1,024
// characters are looked at; a clipboard without text holds none).
bool ClipboardHoldsNonDigit(HWND owner) {
  if (!OpenClipboard(owner)) return false;
  bool found = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const WCHAR*>(GlobalLock(h))) {
      const SIZE_T chars = GlobalSize(h) / sizeof(WCHAR);
      for (SIZE_T i = 0; i < chars && i < kConversionBytes / 2 && text[i] && !found; ++i)
        found = !IsDigit(text[i]);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return found;
}

LRESULT Paste(const Call& c, WPARAM wp, LPARAM lp) {
  CtlRange range;
  if (CtlEditTakesDigitsOnly(c.item) && ClipboardHoldsNonDigit(c.window)) {
    CtlEditRefuseNonDigits(c.ctx, c.page);
    return 0;
  }
  if (TextFieldLimited(c, &range)) {
    DWORD from = 0, to = 0;
    SendMessageW(c.window, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    if (from == to) {
      const int room = static_cast<int>(TblTypeSize(OptItemKey(c.ctx, c.item)->typeCode)) - 1;
      const int used = AnsiBytes(c.window, true);
      if (used >= room) return 0;
    }
  }
  return c.Pass(WM_PASTE, wp, lp);
}

// Excludes from the paint DC the earlier siblings that overlap the control
// without holding it whole, so that they are not painted over.
void ClipSiblings(HWND window, HDC dc) {
  RECT mine{};
  GetWindowRect(window, &mine);
  HWND page = GetParent(window);
  for (HWND sibling = GetWindow(page, GW_CHILD); sibling && sibling != window;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    RECT other{}, both{};
    if (!IsWindowVisible(sibling) || !GetWindowRect(sibling, &other)) continue;
    if (!IntersectRect(&both, &other, &mine) || EqualRect(&both, &mine)) continue;
    POINT a{other.left, other.top}, b{other.right, other.bottom};
    ScreenToClient(window, &a);
    ScreenToClient(window, &b);
    ExcludeClipRect(dc, a.x, a.y, b.x, b.y);
  }
}

LRESULT Paint(const Call& c, WPARAM wp, LPARAM lp) {
  if (c.item->kind != kKindPicture && c.item->kind != kKindSlider) return c.Pass(WM_PAINT, wp, lp);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(c.window, &ps);
  if (dc) {
    ClipSiblings(c.window, dc);
    if (c.item->kind == kKindPicture) {
      DlgSetPaintDC(dc);
      CtlPaintPicture(c.ctx, c.dialog, c.item, nullptr, nullptr);
    } else {
      DlgSetPaintDC(dc);
      if (CtlSliderReversed(c.ctx, c.item))
        CtlPaintSliderReversed(c.ctx, c.dialog, c.item);
      else
        CtlPaintSliderPlain(c.ctx, c.dialog, c.item);
    }
    DlgSetPaintDC(nullptr);
  }
  EndPaint(c.window, &ps);
  return 0;
}

LRESULT Erase(const Call& c, WPARAM wp, LPARAM lp) {
  const DialogItem* item = c.item;
  const bool white =
      item->kind == kKindOwnerList || item->kind == kKindPresetList ||
      (item->kind == kKindPicture && (item->controlId == kPreviewPicture || item->controlId == 0));
  if (!white) return c.Pass(WM_ERASEBKGND, wp, lp);
  RECT r{};
  GetClientRect(c.window, &r);
  HGDIOBJ brush = nullptr;
  if (CtlIsGreyed(item))
    brush = c.ctx->work->drawing[0] ? c.ctx->work->drawing[0] : GetSysColorBrush(COLOR_BTNFACE);
  else if (item->kind == kKindOwnerList)
    brush = GetStockObject(WHITE_BRUSH);
  else
    brush = c.ctx->work->drawing[1] ? c.ctx->work->drawing[1] : GetStockObject(WHITE_BRUSH);
  FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(brush));
  return 1;
}

}  // namespace

LRESULT CALLBACK CtlWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  auto* item = reinterpret_cast<DialogItem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!item) return 0;
  const auto previous = reinterpret_cast<WNDPROC>(item->savedWindowProc);
  HWND page = GetParent(window);
  auto* ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page, DWLP_USER));
  DialogDesc* dialog = ctx && ctx->work ? TblFindDialogByHwnd(ctx, page) : nullptr;
  if (!dialog) return previous ? CallWindowProcW(previous, window, msg, wp, lp) : 0;
  const Call c{ctx, dialog, item, window, page, previous};
  const HWND outerPaint = msg == WM_PAINT ? DlgSetOwnPaintWindow(window) : nullptr;
  const LRESULT handled = CtxUcfUiMessage(ctx, dialog, item, msg, wp, lp);
  if (msg == WM_PAINT) DlgSetOwnPaintWindow(outerPaint);
  if (handled == 1) return 0;
  switch (msg) {
    case WM_NCHITTEST:
      return HitTest(c, wp, lp);
    case WM_SETCURSOR:
      if (HoverShown(ctx)) return 1;
      return c.Pass(msg, wp, lp);
    case WM_MOUSEMOVE:
      if (HoverUp(ctx) && (wp & MK_LBUTTON)) SetCursor(Cursors(ctx).pressedCursor);
      return c.Pass(msg, wp, lp);
    case WM_LBUTTONDOWN:
      if (HoverUp(ctx)) SetCursor(Cursors(ctx).pressedCursor);
      return Press(c, msg, wp, lp);
    case WM_LBUTTONDBLCLK:
      return Press(c, msg, wp, lp);
    case WM_LBUTTONUP:
      return Release(c, msg, wp, lp);
    case kMsgRepeat:
      return Repeat(c, wp);
    case WM_RBUTTONDOWN:
      if (GetKeyState(VK_LBUTTON) < 0) PostMessageW(window, WM_LBUTTONUP, wp, lp);
      return c.Pass(msg, wp, lp);
    case WM_KEYDOWN:
      if (wp == VK_SPACE && IsRepeatButton(item)) return Press(c, msg, wp, lp);
      if ((wp == VK_UP || wp == VK_DOWN) && item->kind == kKindNumber &&
          !(item->flags & kItemFlagNoArrowSteps))
        return ArrowStep(c, wp, lp);
      return c.Pass(msg, wp, lp);
    case WM_KEYUP:
      if (wp == VK_SPACE && IsRepeatButton(item)) return Release(c, msg, wp, lp);
      return c.Pass(msg, wp, lp);
    case WM_RBUTTONDBLCLK:
      // The hidden-function trigger is the page's: a label takes the mouse
      // itself (it answers HTCLIENT), so its double click goes on to the page.
      if ((wp & MK_CONTROL) && (wp & MK_SHIFT) && (item->flags & kItemFlagHiddenTrigger)) {
        POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
        MapWindowPoints(window, page, &at, 1);
        SendMessageW(page, msg, wp, MAKELPARAM(at.x, at.y));
        return 0;
      }
      return c.Pass(msg, wp, lp);
    case WM_CHAR:
      return Character(c, wp, lp);
    case WM_PASTE:
      return Paste(c, wp, lp);
    case WM_KILLFOCUS:
      if (item->kind == kKindNumber) CtlMessage(ctx, dialog, item, msg, wp, lp);
      if (item->kind == kKindSlider) InvalidateRect(window, nullptr, FALSE);
      return c.Pass(msg, wp, lp);
    case WM_PAINT:
      return Paint(c, wp, lp);
    case WM_ERASEBKGND:
      return Erase(c, wp, lp);
    default:
      return c.Pass(msg, wp, lp);
  }
}
