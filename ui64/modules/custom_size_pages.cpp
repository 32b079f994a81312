// The custom paper-size module's pages: the list of the ten stored custom
// sizes (1017), the input of one custom paper or print size (1041) and the
// OK of the unit dialog (1013), which converts the custom paper size for the
// new unit so that the exact 0.01-inch values never drift.

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/derived/custom_paper.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lists/custom_sizes.h"
#include "common/modules/custom_size_module.h"
#include "common/modules/item_limits.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/units/length_units.h"
#include "common/valuemap/user_units.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refresh.h"

namespace {

constexpr WORD kUnitDialog = 1013;   // KPD_IDD_DIALOG_UNIT
constexpr WORD kListDialog = 1017;   // KPD_IDD_DIALOG_FREESIZE
constexpr WORD kInputDialog = 1041;  // KPD_IDD_DIALOG_FREESIZE_INPUT
constexpr WORD kEntryList = 2364;    // KPD_IDC_FREESIZE_CHOICE_ENTRY
constexpr WORD kListTray = 2217;
constexpr WORD kListDefault = 2227;
constexpr WORD kListEdits[] = {2220, 2224, 2392, 2394, 2398, 2400, 2365};
constexpr WORD kListSpins[] = {2221, 2225, 2393, 2395, 2399, 2401};
constexpr WORD kInputEdits[] = {2682, 2683, 2684, 2689, 2690, 2691};
constexpr WORD kInputSpins[] = {2685, 2686, 2687, 2692, 2693, 2694};
constexpr WORD kInputClampItems[] = {2697, 2701, 2702, 3073, 3074, 2704};
constexpr WORD kLengthEdits[] = {2682, 2683, 2684};
constexpr WORD kWidthEdits[] = {2689, 2690, 2691};

template <size_t N>
bool In(const WORD (&ids)[N], WORD id) {
  for (WORD v : ids)
    if (v == id) return true;
  return false;
}

LONG& EntryInEdit(DriverContext* ctx) { return ctx->work->moduleWork.freeSizeEntry; }

HWND ListWindow(DriverContext* ctx, const DialogDesc* dialog) {
  return UcfItemWindow(dialog, kEntryList, ctx);
}

// The entry in edit selected in the list again, stored, and the list repainted.
void StoreEntryInEdit(DriverContext* ctx, const DialogDesc* dialog) {
  HWND list = ListWindow(ctx, dialog);
  const LONG n = EntryInEdit(ctx);
  if (list) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
  ListStoreCustomSize(ctx, n);
  if (list) InvalidateRect(list, nullptr, TRUE);
}

// An entry's text as the list shows it: its name as the user stored it and
// its size (the decoration of the entry strings).
void EntryText(DriverContext* ctx, UINT stringId, WCHAR* text, DWORD chars) {
  UiResLoadString(ctx, stringId, text, chars, TRUE);
}

// Filled once per dialog: a list that holds its ten entries keeps them and
// the entry in edit.
void FillEntryList(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND list = item->window;
  if (!list || SendMessageW(list, LB_GETCOUNT, 0, 0) == kListCustomSizes) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kListCustomSizes; ++i) {
    WCHAR text[128];
    EntryText(ctx, static_cast<UINT>(kListCustomSizeCaption + i), text, 128);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), kListCustomSizeCaption + i);
  }
  EntryInEdit(ctx) = 0;
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  ListSelectCustomSize(ctx, 0);
  CtlCommand(ctx, dialog, item, MAKEWPARAM(kEntryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void DrawEntry(DriverContext* ctx, DialogItem* item, const DRAWITEMSTRUCT* draw) {
  if (!draw || draw->itemID == static_cast<UINT>(-1)) return;
  const bool disabled = item->window && !IsWindowEnabled(item->window);
  const bool inEdit =
      static_cast<LONG>(draw->itemData) - static_cast<LONG>(kListCustomSizeCaption) == EntryInEdit(ctx);
  const int background = disabled ? COLOR_BTNFACE : inEdit ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  const int foreground = disabled ? COLOR_GRAYTEXT : inEdit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  RECT r = draw->rcItem;
  FillRect(draw->hDC, &r, GetSysColorBrush(background));
  WCHAR text[128];
  EntryText(ctx, static_cast<UINT>(draw->itemData), text, 128);
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, GetSysColor(foreground));
  DrawTextW(draw->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &r);
}

int ListDialogMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp) {
  if (!item) {
    // OK stores the entry in edit; the dialog's closing work writes the ten
    // sizes to the model INI (where no closing work is joined, they go here).
    if (message == WM_COMMAND && LOWORD(wp) == IDOK) {
      ListStoreCustomSize(ctx, EntryInEdit(ctx));
      if (!DlgPageJoinsInUse().closing) ListSaveAllCustomSizes(ctx);
    }
    return 0;
  }
  const WORD id = item->controlId;
  if (id == kEntryList) {
    switch (message) {
      case WM_INITDIALOG:
        FillEntryList(ctx, dialog, item);
        return 1;
      case WM_DRAWITEM:
        DrawEntry(ctx, item, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return 1;
      case WM_SETFOCUS:
        SendMessageW(item->window, LB_SETCURSEL, static_cast<WPARAM>(EntryInEdit(ctx)), 0);
        return 0;
      case WM_COMMAND: {
        if (LOWORD(wp) != kEntryList || HIWORD(wp) != LBN_SELCHANGE) return 0;
        const LRESULT chosen = SendMessageW(item->window, LB_GETCURSEL, 0, 0);
        if (chosen < 0 || chosen >= kListCustomSizes) return 0;
        CtlCommand(ctx, dialog, item, wp, lp);
        ListStoreCustomSize(ctx, EntryInEdit(ctx));
        EntryInEdit(ctx) = static_cast<LONG>(chosen);
        ListSelectCustomSize(ctx, static_cast<int>(chosen));
        CtlCommand(ctx, dialog, item, wp, lp);
        InvalidateRect(item->window, nullptr, TRUE);
        PageRefresh(ctx, dialog, FALSE);
        return 1;
      }
      default:
        return 0;
    }
  }
  if (message == WM_COMMAND && LOWORD(wp) == id) {
    if (In(kListEdits, id) && (HIWORD(wp) == EN_KILLFOCUS || HIWORD(wp) == EN_CHANGE)) {
      CtlCommand(ctx, dialog, item, wp, lp);
      StoreEntryInEdit(ctx, dialog);
      return 1;
    }
    if (id == kListTray) {
      // The tray goes into the entry after the combo stored it, so that the
      // entry keeps the tray just chosen.
      CtlCommand(ctx, dialog, item, wp, lp);
      StoreEntryInEdit(ctx, dialog);
      return 1;
    }
    if (id == kListDefault) {
      ListImportCustomSizes(ctx);
      for (int n = 0; n < kListCustomSizes; ++n) {
        EntryInEdit(ctx) = n;
        ListSelectCustomSize(ctx, n);
        CtlCommand(ctx, dialog, item, wp, lp);
        ListStoreCustomSize(ctx, n);
      }
      EntryInEdit(ctx) = 0;
      if (HWND list = ListWindow(ctx, dialog)) SendMessageW(list, LB_SETCURSEL, 0, 0);
      ListSelectCustomSize(ctx, 0);
      PageRefresh(ctx, dialog, TRUE);
      return 1;
    }
  }
  if (message == WM_VSCROLL && In(kListSpins, id) && item->window &&
      reinterpret_cast<HWND>(lp) == item->window) {
    CtlMessage(ctx, dialog, item, message, wp, lp);
    StoreEntryInEdit(ctx, dialog);
    return 1;
  }
  return 0;
}

// The input dialog is where the custom size is edited: the size's own rules,
// which open the custom-size dialogs after the size changed on a page, stay
// quiet for its fields (else leaving a field would open the list over it).
class SizeRulesQuiet {
 public:
  SizeRulesQuiet(DriverContext* ctx, const DialogItem* item)
      : sheet_(ctx->work->sheet), guard_(sheet_.actionGuard), node_(sheet_.actionNode) {
    if (!item->node) return;
    sheet_.actionGuard = 1;
    sheet_.actionNode = item->node;
  }
  ~SizeRulesQuiet() {
    sheet_.actionGuard = guard_;
    sheet_.actionNode = node_;
  }
  SizeRulesQuiet(const SizeRulesQuiet&) = delete;
  SizeRulesQuiet& operator=(const SizeRulesQuiet&) = delete;

 private:
  SheetState& sheet_;
  LONG guard_;
  const void* node_;
};

int InputDialogMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                       LPARAM lp) {
  if (!item) return 0;
  const WORD id = item->controlId;
  if (message == WM_KILLFOCUS && In(kInputEdits, id) && item->window) {
    // The field's own focus loss (its value stored, the pipeline run), then
    // the edit control's.
    {
      SizeRulesQuiet quiet(ctx, item);
      CtlMessage(ctx, dialog, item, message, wp, lp);
    }
    if (item->savedWindowProc)
      CallWindowProcW(reinterpret_cast<WNDPROC>(item->savedWindowProc), item->window, message, wp, lp);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wp) == id) {
    if (In(kInputEdits, id) && (HIWORD(wp) == EN_KILLFOCUS || HIWORD(wp) == EN_CHANGE)) {
      CtlCommand(ctx, dialog, item, wp, lp);
      return 1;
    }
    if (In(kInputClampItems, id) && UcfCustomSizeInchMode(ctx)) {
      CtlCommand(ctx, dialog, item, wp, lp);
      UcfCustomSizeClamp(ctx);
      return 1;
    }
  }
  if (message == WM_VSCROLL && In(kInputSpins, id) && item->window &&
      reinterpret_cast<HWND>(lp) == item->window) {
    SizeRulesQuiet quiet(ctx, item);
    CtlMessage(ctx, dialog, item, message, wp, lp);
    return 1;
  }
  return 0;
}

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : v > hi ? hi : v; }

// One dimension converted for the new unit (inch: the exact 0.01-inch field
// from the 1/1200-inch value; millimetre: the 1/1200-inch value from the
// exact field), never outside the item's range.
void ConvertDimension(DriverContext* ctx, const WORD (&ids)[3], WORD sizeOption, WORD inchOption,
                      bool toInch) {
  const DialogItem* item = UcfCustomSizeFirstItem(ctx, ids);
  // The description's numeric record may lie unaligned: it is copied.
  DescNumericData range{};
  const void* data = DescGetValueList(sizeOption, ctx, nullptr);
  if (data) std::memcpy(&range, data, sizeof range);
  const DescNumericData* numeric = data ? &range : nullptr;
  const auto device = static_cast<LONG>(OptGetRaw(ctx, sizeOption));
  const bool isDefault = numeric && device == numeric->defaultValue;
  if (toInch) {
    LONG inch;
    if (isDefault) {
      inch = static_cast<LONG>(OptGetInUserUnit(ctx, 0, device));
    } else {
      const DWORD tenthMm =
          OptDeviceToUser(kUserUnitTenthMm, static_cast<DWORD>(device < 0 ? 0 : device), 1200);
      inch = static_cast<LONG>(OptMmToInch(tenthMm));
      LONG lo = 0, hi = 0;
      if (item && OptGetItemLimits(ctx, item, &lo, &hi)) inch = Clamp(inch, lo, hi);
    }
    OptSetRaw(ctx, inchOption, static_cast<DWORD>(inch));
    return;
  }
  if (isDefault) return;
  const DWORD tenthMm = OptInchToMmCeil(static_cast<DWORD>(OptGetRaw(ctx, inchOption)));
  LONG value = static_cast<LONG>(OptSetInUserUnit(ctx, 0, static_cast<LONG>(tenthMm)));
  if (numeric) value = Clamp(value, numeric->minimum, numeric->maximum);
  OptSetRaw(ctx, sizeOption, static_cast<DWORD>(value));
}

void UnitDialogOk(DriverContext* ctx) {
  const auto unit = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmDspUnit));
  if ((OptGetRaw(ctx, opt::wdmDspUnit) & 0xFF) == (unit & 0xFF)) return;
  OptSetRaw(ctx, opt::wdmDspUnit, unit);
  if (UcfCustomSizeInchMode(ctx)) {
    ConvertDimension(ctx, kLengthEdits, opt::kdmPaperFreeSizeLength, opt::kdmPaperINCHLength, true);
    ConvertDimension(ctx, kWidthEdits, opt::kdmPaperFreeSizeWidth, opt::kdmPaperINCHWidth, true);
  } else if (OptIsCustomPaperMm(ctx) && OptGetRaw(ctx, opt::wdmInputFreeSizeType) == 1) {
    ConvertDimension(ctx, kLengthEdits, opt::kdmPaperFreeSizeLength, opt::kdmPaperINCHLength, false);
    ConvertDimension(ctx, kWidthEdits, opt::kdmPaperFreeSizeWidth, opt::kdmPaperINCHWidth, false);
  }
}

}  // namespace

int UcfCustomSizeUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                           LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog) return 0;
  switch (dialog->id) {
    case kUnitDialog:
      if (!item && message == WM_COMMAND && LOWORD(wp) == IDOK) UnitDialogOk(ctx);
      return 0;
    case kListDialog:
      return ListDialogMessage(ctx, dialog, item, message, wp, lp);
    case kInputDialog:
      return InputDialogMessage(ctx, dialog, item, message, wp, lp);
    default:
      return 0;
  }
}
