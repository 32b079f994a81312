#include "ui64/controls/control_kinds.h"

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "ui64/controls/check_radio.h"
#include "ui64/controls/combo_lists.h"
#include "ui64/controls/control_window.h"
#include "ui64/controls/edit_fields.h"
#include "ui64/controls/spin_controls.h"

namespace {

constexpr WORD kPresetIconList = 2001;

// The 34 kinds in table order. Slots of kinds whose handlers are not built
// yet are empty; every row carries the control window procedure.
constexpr ControlKind kKinds[] = {
    {1, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {2, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {3, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {4, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {5, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {6, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {21, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {24, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {22, CtlCheckActivate, nullptr, CtlCheckRefresh, CtlCheckCommand, nullptr, CtlWindowProc},
    {41, CtlRadioActivate, nullptr, CtlRadioRefresh, CtlRadioCommand, nullptr, CtlWindowProc},
    {42, nullptr, CtlListInit, CtlListSelectValue, CtlListCommand, nullptr, CtlWindowProc},
    {43, nullptr, CtlComboInit, CtlComboSelectValue, CtlComboCommand, nullptr, CtlWindowProc},
    {44, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {45, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {46, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {47, nullptr, CtlOwnerListInit, nullptr, CtlListCommand, nullptr, CtlWindowProc},
    {48, nullptr, CtlComboInit, CtlComboRefreshSelection, CtlComboCommand, nullptr, CtlWindowProc},
    {49, nullptr, CtlOwnerListInit, nullptr, CtlListCommand, nullptr, CtlWindowProc},
    {50, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {61, nullptr, CtlEditInit, CtlEditRefresh, CtlEditCommand, nullptr, CtlWindowProc},
    {62, nullptr, CtlEditInit, CtlEditRefresh, CtlEditCommand, nullptr, CtlWindowProc},
    {63, nullptr, CtlNumEditInit, CtlNumEditRefresh, CtlNumEditCommand, CtlNumEditMessage, CtlWindowProc},
    {23, nullptr, CtlSpinInit, CtlSpinRefresh, nullptr, CtlSpinMessage, CtlWindowProc},
    {64, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {65, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {81, nullptr, CtlSpinInit, CtlSpinRefresh, nullptr, CtlSpinMessage, CtlWindowProc},
    {82, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {83, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {84, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {85, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {101, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {102, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {104, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
    {105, nullptr, nullptr, nullptr, nullptr, nullptr, CtlWindowProc},
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 34, "34 control kinds");

bool IsHidden(const DialogItem* item) { return (item->state & kItemDisabledMask) != 0; }

void PostPaint(const DialogDesc* dialog) {
  if (dialog && dialog->window) PostMessageW(dialog->window, WM_PAINT, 0, 0);
}

}  // namespace

const ControlKind* CtlFindKind(WORD kind) {
  for (const ControlKind& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

const WORD* CtlAuxList(const DialogItem* item, WORD tag) {
  const auto* list = item ? static_cast<const WORD*>(item->auxList) : nullptr;
  return list && list[0] == tag ? list : nullptr;
}

int CtlInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item) return 0;
  if (CtxUcfUiMessage(ctx, dialog, item, WM_INITDIALOG, 0, 0) == 1) return 0;
  const ControlKind* row = CtlFindKind(item->kind);
  if (!row) return 0;
  if (row->windowProc && item->window && !item->savedWindowProc) {
    item->savedWindowProc = reinterpret_cast<void*>(
        SetWindowLongPtrW(item->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(row->windowProc)));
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
  if (msg == WM_RBUTTONDOWN && item->controlId == kPresetIconList) return 0;
  if (IsHidden(item)) return 0;
  int result = static_cast<int>(CtxUcfUiMessage(ctx, dialog, item, msg, wp, lp));
  if (result == 0) result = CtlMessage(ctx, dialog, item, msg, wp, lp);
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
    CtlCommand(ctx, dialog, item, MAKEWPARAM(0, CBN_SELCHANGE), 0);
    return;
  }
}

HWND CtlWindowOf(const DialogDesc* dialog, const DialogItem* item) {
  if (item->window) return item->window;
  return dialog && dialog->window ? GetDlgItem(dialog->window, item->controlId) : nullptr;
}

bool CtlGetRange(const DescOptionNode* node, CtlRange* range) {
  *range = CtlRange{};
  const void* data = node ? DescNodeData(node) : nullptr;
  if (!data) return false;
  switch (DescLayoutKind(DescNodeFlags(node))) {
    case kDescNumeric:
      range->unitString = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, lead)));
      range->chars = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, first)));
      range->third = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, fifth)));
      range->style = static_cast<WORD>(DescField<int16_t>(data, offsetof(DescNumericData, sixth)));
      range->minimum = DescField<int32_t>(data, offsetof(DescNumericData, minimum));
      range->maximum = DescField<int32_t>(data, offsetof(DescNumericData, maximum));
      return true;
    case kDescString:
      range->chars = DescField<uint16_t>(data, offsetof(DescStringData, lengthLimit));
      range->third = DescField<uint16_t>(data, offsetof(DescStringData, charClass));
      range->style = DescField<uint16_t>(data, offsetof(DescStringData, display));
      return true;
    default:
      return false;
  }
}

const DescValueEntry* CtlFirstValueEntry(const DescOptionNode* node) {
  if (!node || !DescIsPickKind(DescNodeFlags(node))) return nullptr;
  return static_cast<const DescValueEntry*>(DescNodeData(node));
}
