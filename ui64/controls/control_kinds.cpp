/*
 * Routes the events of a dialog item to the functions of its kind through one constant table.
 * CtlInit hooks the window and sets up the control; CtlRefresh, CtlOnCommand and CtlOnMessage then
 * find the row by item->kind and call its entry, where null means nothing to do. These four offer
 * the event to CtxUcfUiMessage before the row, and its answer can take the kind's place. A handled
 * command, or a handled message that is not about drawing, posts a paint to the page. CtlCommand
 * and CtlMessage reach the row without that offer.
 */
#include "ui64/controls/control_kinds.h"

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "ui64/controls/buttons.h"
#include "ui64/controls/check_radio.h"
#include "ui64/controls/combo_lists.h"
#include "ui64/controls/control_window.h"
#include "ui64/controls/edit_fields.h"
#include "ui64/controls/preset_lists.h"
#include "ui64/controls/scroll_bars.h"
#include "ui64/controls/spin_controls.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/controls/tab_tree.h"

namespace {

constexpr WORD kPresetIconList = 2001;

// The 34 kinds in table order: activate, init, refresh, command, message and
// the window procedure put on the control.
constexpr CtlRefreshFn kStatic = CtlStaticRefresh;
// The rows are not in numeric order (24 comes before 22, 23 after 63), so lookup scans from the
// top. The first value is the kind an item carries; a null function leaves that step out.
constexpr ControlKind kKinds[] = {
    {1, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {2, CtlActivateNextValue, nullptr, CtlPictureRefresh, nullptr, nullptr, CtlWindowProc},
    {3, CtlActivateNextValue, nullptr, CtlIconRefresh, nullptr, nullptr, CtlWindowProc},
    {4, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {5, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {6, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {21, nullptr, CtlButtonInit, kStatic, CtlButtonCommand, CtlButtonMessage, CtlButtonWindowProc},
    {24, nullptr, CtlCaptionButtonInit, kStatic, CtlButtonCommand, CtlButtonMessage, CtlButtonWindowProc},
    {22, CtlCheckActivate, nullptr, CtlCheckRefresh, CtlCheckCommand, nullptr, CtlWindowProc},
    {41, CtlRadioActivate, nullptr, CtlRadioRefresh, CtlRadioCommand, nullptr, CtlWindowProc},
    {42, nullptr, CtlListInit, CtlListSelectValue, CtlListCommand, nullptr, CtlWindowProc},
    {43, nullptr, CtlComboInit, CtlComboSelectValue, CtlComboCommand, nullptr, CtlWindowProc},
    {44, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {45, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {46, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {47, nullptr, CtlOwnerListInit, nullptr, CtlListCommand, CtlOwnerListMessage, CtlWindowProc},
    {48, nullptr, CtlComboInit, CtlComboRefreshSelection, CtlComboCommand, CtlComboDrawItem, CtlWindowProc},
    {49, nullptr, CtlOwnerListInit, nullptr, CtlListCommand, CtlCheckListMessage, CtlWindowProc},
    {50, nullptr, CtlPresetListInit, nullptr, CtlPresetListCommand, CtlPresetListMessage, CtlWindowProc},
    {61, nullptr, CtlEditInit, CtlEditRefresh, CtlEditCommand, nullptr, CtlWindowProc},
    {62, nullptr, CtlEditInit, CtlEditRefresh, CtlEditCommand, nullptr, CtlWindowProc},
    {63, nullptr, CtlNumEditInit, CtlNumEditRefresh, CtlNumEditCommand, CtlNumEditMessage, CtlWindowProc},
    {23, nullptr, CtlSpinInit, CtlSpinRefresh, nullptr, CtlSpinMessage, CtlWindowProc},
    {64, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {65, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {81, nullptr, CtlSpinInit, CtlSpinRefresh, nullptr, CtlSpinMessage, CtlWindowProc},
    {82, nullptr, CtlScrollBarInit, CtlScrollBarRefresh, nullptr, CtlScrollBarMessage, CtlWindowProc},
    {83, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {84, nullptr, CtlScrollBarInit, CtlSliderRefresh, nullptr, CtlScrollBarMessage, CtlWindowProc},
    {85, nullptr, CtlTrackbarInit, CtlTrackbarRefresh, nullptr, CtlTrackbarMessage, CtlWindowProc},
    {101, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {102, nullptr, nullptr, kStatic, nullptr, nullptr, CtlWindowProc},
    {104, nullptr, CtlTabInit, nullptr, nullptr, CtlTabMessage, CtlWindowProc},
    {105, nullptr, CtlTreeInit, nullptr, nullptr, CtlTreeMessage, CtlWindowProc},
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 34, "34 control kinds");

bool IsHidden(const DialogItem* item) { return (item->state & kItemDisabledMask) != 0; }

// Digits of n after `at` in `out`; the new end.
size_t PutNumber(WCHAR* out, size_t at, size_t capacity, DWORD n) {
  WCHAR digits[12];
  int count = 0;
  // Digits are gathered from the last to the first and then written in reverse: 305 gives 5, 0, 3
  // and comes out as 305. The do loop makes 0 print one digit, and the largest DWORD has 10, so
  // the buffer holds it.
  do {
    digits[count++] = static_cast<WCHAR>(L'0' + n % 10);
    n /= 10;
  } while (n && count < 11);
  while (count > 0 && at + 1 < capacity) out[at++] = digits[--count];
  out[at] = 0;
  return at;
}
size_t PutText(WCHAR* out, size_t at, size_t capacity, const WCHAR* text) {
  for (; *text && at + 1 < capacity; ++text) out[at++] = *text;
  out[at] = 0;
  return at;
}

void PostPaint(const DialogDesc* dialog) {
  // Posted rather than sent, so the page handles it after the current handler has returned.
  if (dialog && dialog->window) PostMessageW(dialog->window, WM_PAINT, 0, 0);
}

}  // namespace

const ControlKind* CtlKindTable(size_t* count) {
  if (count) *count = sizeof(kKinds) / sizeof(kKinds[0]);
  return kKinds;
}

const ControlKind* CtlFindKind(WORD kind) {
  for (const ControlKind& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

const WORD* CtlAuxList(const DialogItem* item, WORD tag) {
  // The first word of a list is its tag; a list with another tag counts as none.
  const auto* list = item ? static_cast<const WORD*>(item->auxList) : nullptr;
  return list && list[0] == tag ? list : nullptr;
}

size_t CtlKindRefusal(const DialogDesc* dialog, const DialogItem* item, WCHAR* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  if (!item || CtlFindKind(item->kind)) return 0;
  size_t at = PutText(out, 0, capacity, TEXT("control "));
  at = PutNumber(out, at, capacity, item->controlId);
  at = PutText(out, at, capacity, TEXT(" of dialog "));
  at = PutNumber(out, at, capacity, dialog ? dialog->id : 0);
  at = PutText(out, at, capacity, TEXT(": kind "));
  at = PutNumber(out, at, capacity, item->kind);
  at = PutText(out, at, capacity, TEXT(" is no control kind; the control is left as its template made it"));
  return at;
}

int CtlInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item) return 0;
  if (CtxUcfUiMessage(ctx, dialog, item, WM_INITDIALOG, 0, 0) == 1) return 0;
  const ControlKind* row = CtlFindKind(item->kind);
  if (!row) {
    WCHAR reason[160];
    if (CtlKindRefusal(dialog, item, reason, 160)) OutputDebugStringW(reason);
    return 0;
  }
  // savedWindowProc also marks a window already hooked; without this test a second init would save
  // the new procedure as the old one and lose the control's own.
  if (row->windowProc && item->window && !item->savedWindowProc) {
    item->savedWindowProc = reinterpret_cast<void*>(
        SetWindowLongPtrW(item->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(row->windowProc)));
    // The window keeps the item's address, so the item must stay where it is for as long as the
    // window may use it.
    SetWindowLongPtrW(item->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(item));
  }
  return row->init ? row->init(ctx, dialog, item) : 0;
}

void CtlRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item) return;
  if (CtxUcfUiMessage(ctx, dialog, item, WM_PAINT, 0, 0) == 1) return;
  const ControlKind* row = CtlFindKind(item->kind);
  if (row && row->refresh) row->refresh(ctx, dialog, item);
}

int CtlCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp) {
  const ControlKind* row = item ? CtlFindKind(item->kind) : nullptr;
  return row && row->command ? row->command(ctx, dialog, item, wp, lp) : 0;
}

int CtlOnCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp) {
  if (!item) return 0;
  int result = static_cast<int>(CtxUcfUiMessage(ctx, dialog, item, WM_COMMAND, wp, lp));
  // The id is checked only here, so CtxUcfUiMessage also sees commands of other controls passed
  // with this item.
  if (result == 0 && item->controlId == LOWORD(wp)) result = CtlCommand(ctx, dialog, item, wp, lp);
  if (result != 0) PostPaint(dialog);
  return result;
}

int CtlMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp) {
  if (!item) return 0;
  if (msg == WM_LBUTTONDOWN && item->kind == kKindSlider) return 0;
  const ControlKind* row = CtlFindKind(item->kind);
  return row && row->message ? row->message(ctx, dialog, item, msg, wp, lp) : 0;
}

int CtlOnMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp) {
  if (!item) return 0;
  // This test and the next come before CtxUcfUiMessage, so it does not see such messages either.
  if (msg == WM_RBUTTONDOWN && item->controlId == kPresetIconList) return 0;
  if (IsHidden(item)) return 0;
  int result = static_cast<int>(CtxUcfUiMessage(ctx, dialog, item, msg, wp, lp));
  if (result == 0) result = CtlMessage(ctx, dialog, item, msg, wp, lp);
  // Drawing and colour messages come from painting itself; a new paint posted for each could keep
  // the page painting without end.
  if (result != 0 && msg != WM_DRAWITEM && msg != WM_CTLCOLORLISTBOX && msg != WM_CTLCOLORSCROLLBAR)
    PostPaint(dialog);
  return result;
}

void CtlSelectComboByData(DriverContext* ctx, DialogDesc* dialog, WORD controlId, LPARAM data) {
  DialogItem* item = TblFindDialogItem(ctx, dialog, controlId);
  if (!item || !item->window) return;
  const LRESULT count = SendMessageW(item->window, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(item->window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != data) continue;
    SendMessageW(item->window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // Selecting by message raises no CBN_SELCHANGE, so the command is run by hand, after the
    // selection it reads. The low word can be 0 because CtlCommand does not compare the control
    // id. Only the first match is taken; without one nothing changes.
    CtlCommand(ctx, dialog, item, MAKEWPARAM(0, CBN_SELCHANGE), 0);
    return;
  }
}

DialogItem* CtlItemAtPoint(const DialogDesc* dialog, int x, int y) {
  if (!dialog || !dialog->items) return nullptr;
  // Runs from the last item down, so of overlapping windows the later item wins; a count of 3
  // visits 2, 1, 0, and a count of 0 or less visits none.
  for (SHORT i = dialog->itemCount; i-- > 0;) {
    DialogItem* item = &dialog->items[i];
    RECT r{};
    if (!item->window || IsHidden(item) || !GetWindowRect(item->window, &r)) continue;
    // The point is in screen coordinates, and right and bottom lie outside: a window from 10 to 20
    // takes 10 to 19.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return item;
  }
  return nullptr;
}

// The item must not be null. Without a stored window the control is looked up by its id on the
// page, and the result can still be null.
HWND CtlWindowOf(const DialogDesc* dialog, const DialogItem* item) {
  if (item->window) return item->window;
  return dialog && dialog->window ? GetDlgItem(dialog->window, item->controlId) : nullptr;
}

// Resets the range before the first test, so a false return leaves default values behind. What
// third and style hold depends on the layout, numeric or string.
bool CtlGetRange(const DescOptionNode* node, CtlRange* range) {
  *range = CtlRange{};
  const void* data = node ? DescNodeData(node) : nullptr;
  if (!data) return false;
  switch (DescLayoutKind(DescNodeFlags(node))) {
    case kDescNumeric:
      // The signed 16-bit fields keep their bits when turned into words, so -1 is stored as
      // 0xFFFF.
      range->unitString = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, lead)));
      range->chars = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, first)));
      range->third = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, fifth)));
      range->style = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, sixth)));
      range->minimum = DescField<int32_t>(data, offsetof(DescNumericData, minimum));
      range->maximum = DescField<int32_t>(data, offsetof(DescNumericData, maximum));
      return true;
    case kDescString:
      // Minimum and maximum keep their defaults for a string.
      range->chars = DescField<uint16_t>(data, offsetof(DescStringData, lengthLimit));
      range->third = DescField<uint16_t>(data, offsetof(DescStringData, charClass));
      range->style = DescField<uint16_t>(data, offsetof(DescStringData, display));
      return true;
    default:
      return false;
  }
}

const DescValueEntry* CtlFirstValueEntry(const DescOptionNode* node) {
  // Only the data of a pick kind is read as value entries; for other nodes the null result makes
  // Refill's loop end at once, and the box stays empty.
  if (!node || !DescIsPickKind(DescNodeFlags(node))) return nullptr;
  return static_cast<const DescValueEntry*>(DescNodeData(node));
}
