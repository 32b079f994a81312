// The chapter module's pages: the chapter dialog (1044) with its page-list
// input, entry list, delete and clear buttons, and the chapter list of the
// cover page (1042). The page-list input reads pages and ranges typed as
// "1,5,9-12", checks them against the model's limits and merges them into the
// entries; a refusal shows its message and leaves the entries as they were.
#include <algorithm>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/modules/chapter_list.h"
#include "common/modules/chapter_module.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_eval.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/combo_lists.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/chapter_private.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/tray_labels.h"

namespace {

constexpr WORD kChapterDialog = 1044;  // KPD_IDD_DIALOG_CHAPTER
constexpr WORD kCoverPage = 1042;      // KPD_IDD_CVRMARK
constexpr WORD kPageEdit = 2776;       // KPD_IDC_CHAPTER_PAGE
constexpr WORD kDialogList = 2800;     // KPD_IDC_CHAPTER_CHOICE_CHAPTER
constexpr WORD kPageList = 2813;       // KPD_IDC_CVRMARK_CHOICE_CHAPTERLIST
constexpr WORD kAddButton = 2792;      // KPD_IDC_CHAPTER_BUTTON_ADD
constexpr WORD kDeleteButton = 2802;   // KPD_IDC_CHAPTER_BUTTON_DELL
constexpr WORD kClearButton = 2803;    // KPD_IDC_CHAPTER_BUTTON_DELLALL
constexpr WORD kChapterCheck = 2726;   // KPD_IDC_CVRMARK_CHOICE_CHAPTER
constexpr WORD kActionInput = 300, kActionDelete = 301, kActionClear = 302;
constexpr int kInputChars = 512;
constexpr int kMaxValues = 512;
constexpr UINT kCapabilityBadCharText = 9;
// Messages.
constexpr WORD kStrBadChar = 12047, kStrBadCharOther = 12049, kStrAskDelete = 10064, kStrAskClear = 12001;
constexpr WORD kStrTrayWarning = 10074;

struct Value {
  LONG first, last;
};

bool IsDigit(WCHAR c) { return c >= L'0' && c <= L'9'; }

// A decimal number of up to six digits; -1 for none or too long.
LONG Number(const WCHAR* from, const WCHAR* to) {
  if (from >= to || to - from > 6) return -1;
  LONG n = 0;
  for (const WCHAR* p = from; p < to; ++p) {
    if (!IsDigit(*p)) return -1;
    n = n * 10 + (*p - L'0');
  }
  return n;
}

// The values of the typed text, sorted; kChapterOk or the refusal.
int ParsePages(DriverContext* ctx, const WCHAR* text, bool rangeKind, std::vector<Value>* out) {
  const LONG max = static_cast<LONG>(OptGetRaw(ctx, opt::wdmChapterMax));
  std::vector<Value> values;
  std::vector<bool> taken(static_cast<size_t>(kUcfChapterPageMax) + 1, false);
  auto add = [&](LONG first, LONG last) {
    if (taken[static_cast<size_t>(first)]) return true;
    if (static_cast<int>(values.size()) >= kMaxValues) return false;
    taken[static_cast<size_t>(first)] = true;
    values.push_back({first, last});
    return true;
  };
  // Ranges first, then single pages.
  for (int pass = 0; pass < 2; ++pass) {
    const WCHAR* p = text;
    while (*p) {
      const WCHAR* end = p;
      while (*end && *end != L',') ++end;
      const WCHAR* dash = p;
      while (dash < end && *dash != L'-') ++dash;
      const bool isRange = dash < end;
      if (isRange && pass == 0) {
        const WCHAR* second = dash + 1;
        const WCHAR* again = second;
        while (again < end && *again != L'-') ++again;
        LONG a = Number(p, dash), b = Number(second, end);
        if (a < 0 || second == end || again < end || b < 0) return kChapterBadPage;
        if (a > b) std::swap(a, b);
        if (a < 1 || b > kUcfChapterPageMax) return kChapterBadPage;
        if (rangeKind) {
          if (!add(a, b)) return kChapterTooMany;
        } else {
          for (LONG page = a; page <= b; ++page)
            if (!add(page, 0)) return kChapterTooMany;
        }
        if (static_cast<LONG>(values.size()) > max) return kChapterTooMany;
      } else if (!isRange && pass == 1 && end > p) {
        const LONG page = Number(p, end);
        if (page < 1 || page > kUcfChapterPageMax) return kChapterBadPage;
        if (!add(page, 0)) return kChapterTooMany;
      }
      p = *end ? end + 1 : end;
    }
  }
  std::sort(values.begin(), values.end(), [](const Value& x, const Value& y) { return x.first < y.first; });
  *out = values;
  return kChapterOk;
}

HWND ListOf(DriverContext* ctx, const DialogDesc* dialog) {
  HWND list = UcfItemWindow(dialog, kDialogList, ctx);
  return list ? list : UcfItemWindow(dialog, kPageList, ctx);
}

DialogDesc* ChapterDialog(DriverContext* ctx) { return TblFindDialog(ctx, kChapterDialog); }

void Refuse(DriverContext* ctx, HWND owner, WORD stringId) { UcfWarn(ctx, owner, stringId, kPageEdit); }

// Action 300: the page-list input.
void PageListInput(DriverContext* ctx) {
  DialogDesc* dialog = ChapterDialog(ctx);
  HWND owner = dialog ? dialog->window : nullptr;
  WCHAR text[kInputChars + 1] = {};
  if (HWND edit = UcfItemWindow(dialog, kPageEdit, ctx)) GetWindowTextW(edit, text, kInputChars + 1);
  for (const WCHAR* p = text; *p; ++p)
    if (!IsDigit(*p) && *p != L',' && *p != L'-') {
      Refuse(ctx, owner, CtxHasCapability(kCapabilityBadCharText) ? kStrBadChar : kStrBadCharOther);
      return;
    }
  const bool rangeKind = OptGetRaw(ctx, opt::wdmChapterKind) == kUcfChapterKindRange;
  std::vector<Value> values;
  int refusal = ParsePages(ctx, text, rangeKind, &values);
  if (refusal == kChapterOk && !values.empty()) {
    std::vector<LONG> first, last;
    for (const Value& v : values) {
      first.push_back(v.first);
      last.push_back(v.last);
    }
    refusal = UcfChapterMerge(ctx, first.data(), last.data(), static_cast<int>(first.size()));
  }
  if (refusal != kChapterOk) {
    Refuse(ctx, owner, static_cast<WORD>(refusal));
    return;
  }
  if (HWND list = ListOf(ctx, dialog)) {
    const LONG n = UcfChapterCount(ctx);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(n > 0 ? n - 1 : 0), 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  if (dialog) PageRefresh(ctx, dialog, FALSE);
}

void Remember(DriverContext* ctx, void* privateBlock) {
  ChapterCopy* copy = ChapterPrivateCopy(ctx, privateBlock);
  if (copy && copy->remembered < 0) copy->remembered = UcfChapterCount(ctx);
}

void DeleteSelected(DriverContext* ctx, void* privateBlock) {
  DialogDesc* dialog = ChapterDialog(ctx);
  HWND list = ListOf(ctx, dialog);
  if (!list) return;
  if (DlgAskOkCancel(ctx, dialog->window, kStrAskDelete) != IDOK) return;
  const auto selected = static_cast<LONG>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  const LONG count = UcfChapterCount(ctx);
  if (selected < 0 || selected >= count) return;
  Remember(ctx, privateBlock);
  UcfChapterDelete(ctx, selected);
  const LONG now = UcfChapterCount(ctx);
  SendMessageW(list, LB_SETCURSEL,
               static_cast<WPARAM>(selected < now ? selected : (selected > 0 ? selected - 1 : 0)), 0);
  InvalidateRect(list, nullptr, TRUE);
  PageRefresh(ctx, dialog, FALSE);
}

void ClearAll(DriverContext* ctx, void* privateBlock) {
  DialogDesc* dialog = ChapterDialog(ctx);
  if (DlgMessageBox(ctx, dialog ? dialog->window : nullptr, kStrAskClear, MB_OKCANCEL) != IDOK) return;
  Remember(ctx, privateBlock);
  UcfChapterClear(ctx);
  if (HWND list = ListOf(ctx, dialog)) {
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  if (dialog) PageRefresh(ctx, dialog, FALSE);
}

// ---- the entry lists

void FillList(DriverContext* ctx, DialogItem* item) {
  if (!item->window) return;
  CtxSendEvent<kEventSettingsLoaded>(ctx);
  SendMessageW(item->window, LB_RESETCONTENT, 0, 0);
  const LONG max = static_cast<LONG>(OptGetRaw(ctx, opt::wdmChapterMax));
  for (LONG i = 0; i < max && i < 1000; ++i)
    SendMessageW(item->window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TEXT("")));
  SendMessageW(item->window, LB_SETCURSEL, 0, 0);
}

// The UI string of the choice a value of an option stands for.
void ChoiceText(DriverContext* ctx, WORD option, UINT64 value, WCHAR* out, int chars) {
  out[0] = 0;
  const LONG choice =
      static_cast<LONG>(OptMapValueToChoice(ctx, OptFindKey(ctx, option), static_cast<DWORD>(value)));
  if (choice > 0) UcfUiString(ctx, static_cast<WORD>(choice), out, chars);
}

// One row of an entry list: number, page or range, kind, tray, print.
void DrawRow(DriverContext* ctx, const DialogDesc* dialog, const DRAWITEMSTRUCT* draw) {
  if (!draw || draw->itemID == static_cast<UINT>(-1)) return;
  const bool coverPage = dialog->id == kCoverPage;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const int background = coverPage ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  const int foreground = coverPage ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  RECT r = draw->rcItem;
  FillRect(draw->hDC, &r, GetSysColorBrush(background));
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, GetSysColor(foreground));
  const LONG w = r.left + r.right;
  const LONG edges[] = {r.left, w * 24 / 320, w * 50 / 320, w * 142 / 320, w * 246 / 320, r.right};
  for (int i = 1; i < 5; ++i) {
    MoveToEx(draw->hDC, edges[i], r.top, nullptr);
    LineTo(draw->hDC, edges[i], r.bottom);
  }
  WCHAR columns[5][64] = {};
  wsprintfW(columns[0], TEXT("%u"), draw->itemID + 1);
  const UcfChapterEntry* e = UcfChapterEntryAt(ctx, static_cast<LONG>(draw->itemID));
  if (e && e->page != 0) {
    if (e->kind == kUcfChapterKindRange)
      lstrcpynW(columns[1], e->rangeText, 16);
    else
      wsprintfW(columns[1], TEXT("%d"), e->page);
    constexpr WORD kKindStrings[] = {906, 907, 908, 13535};
    if (e->kind < 4) UcfUiString(ctx, kKindStrings[e->kind], columns[2], 64);
    if (e->kind == 0 || e->kind == kUcfChapterKindRange) {
      ChoiceText(ctx, opt::wdmChapterTray, static_cast<USHORT>(e->tray), columns[3], 64);
      constexpr WORD kPrintStrings[] = {915, 909, 910};
      if (e->print < 3) UcfUiString(ctx, kPrintStrings[e->print], columns[4], 64);
    }
  }
  for (int i = 0; i < 5; ++i) {
    RECT cell{edges[i] + 2, r.top, edges[i + 1] - 2, r.bottom};
    DrawTextW(draw->hDC, columns[i], -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  MoveToEx(draw->hDC, r.left, r.bottom - 1, nullptr);
  LineTo(draw->hDC, r.right, r.bottom - 1);
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &r);
}

// The chapter check box turned on while an entry feeds from the paper's own
// tray: warned once.
void ChapterChecked(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item->window || SendMessageW(item->window, BM_GETCHECK, 0, 0) != BST_CHECKED) return;
  if (OptGetRaw(ctx, opt::kdmFuncSelectChapter)) return;
  const auto source = static_cast<SHORT>(OptGetRaw(ctx, opt::dmDefaultSource));
  if (source == 7) return;
  for (LONG i = 0; i < UcfChapterCount(ctx); ++i) {
    const UcfChapterEntry* e = UcfChapterEntryAt(ctx, i);
    if (e && e->page && e->tray == source) {
      DlgShowMessage(ctx, dialog->window, kStrTrayWarning);
      return;
    }
  }
}

// The tray labels of the cover, mark, back-cover, reverse-cover and chapter
// dialogs and the cover page: the whole label, without the media type, or
// the name only, for the tray the label stands for.
int CoverTrayLabel(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message) {
  static constexpr WORD kCoverDialogs[] = {1030, 1031, 1043, 4014, kChapterDialog, kCoverPage};
  if (std::find(std::begin(kCoverDialogs), std::end(kCoverDialogs), dialog->id) == std::end(kCoverDialogs))
    return 0;
  static constexpr WORD kFull[] = {2458, 2462, 2518, 2754, 2772};
  static constexpr WORD kNoMedia[] = {2459, 2519, 2760, 2782};
  const WORD id = item->controlId;
  const int tray = CtlTrayOfLabel(id);
  if (tray < 0) return 0;
  if (std::find(std::begin(kFull), std::end(kFull), id) != std::end(kFull))
    return CtlPaintTrayLabel(ctx, dialog, item, message, tray);
  if (std::find(std::begin(kNoMedia), std::end(kNoMedia), id) != std::end(kNoMedia))
    return CtlPaintTrayLabelNoMedia(ctx, dialog, item, message, tray);
  if (id == 2463) return CtlPaintTrayLabelNameOnly(ctx, dialog, item, message, tray);
  return 0;
}

// ---- the tray combos of the cover and chapter dialogs

// A tray combo whose entry of the device's default tray carries a mark: the
// option holding that tray, the device-query function bit that says the
// device reported it, and the mark's string.
struct MarkedCombo {
  WORD control;
  WORD defaultTray;
  BYTE functionBit;
  WORD mark;
};
constexpr MarkedCombo kMarkedCombos[] = {
    {2440, opt::kdmCoverDefTray, 0x01, 916},         // cover
    {2752, opt::kdmCoverDefTray, 0x01, 916},         // back cover
    {2443, opt::kdmMPDefTray, 0x02, 911},            // inserted sheet
    {2846, opt::kdmReverseCoverDefTray, 0x40, 919},  // reverse cover
};
constexpr WORD kCoverDialogs[] = {1030, 1031, 1043, 4014};
constexpr WORD kChapterTrayCombo = 2771;    // KPD_IDC_CHAPTER_CHOICE_TRAY
constexpr BYTE kChapterFunctionBit = 0x04;  // 0x08, 0x10 for separator trays 2, 3
constexpr WORD kChapterMark = 912;          // 913, 914 for separator trays 2, 3
constexpr DWORD kTraySlots = 32;
constexpr DWORD kEntryChars = 1025;

bool IsCoverDialog(WORD id) {
  return std::find(std::begin(kCoverDialogs), std::end(kCoverDialogs), id) != std::end(kCoverDialogs);
}

const MarkedCombo* MarkedComboOf(WORD control) {
  for (const MarkedCombo& c : kMarkedCombos)
    if (c.control == control) return &c;
  return nullptr;
}

BYTE FunctionBits(DriverContext* ctx) { return static_cast<BYTE>(OptGetRaw(ctx, opt::kdmBidiFunc) & 0xFF); }

// The mark of a cover combo's entry: the device reported a default tray for
// the combo and it is this entry's tray.
WORD CoverMark(DriverContext* ctx, const MarkedCombo& combo, DWORD stored) {
  if (!(FunctionBits(ctx) & combo.functionBit)) return 0;
  const auto tray = static_cast<SHORT>(OptGetRaw(ctx, combo.defaultTray));
  return tray == static_cast<SHORT>(stored) ? combo.mark : 0;
}

// The mark of a chapter-tray entry: separator tray 1, 2 or 3 (the first
// that fits) when the tray is that separator's default tray the device
// reported (while the model takes that many separator trays), or the device
// counts the tray among that separator's trays.
WORD ChapterMark(DriverContext* ctx, WORD valueId, DWORD stored) {
  const auto trayMax = static_cast<LONG>(OptGetRaw(ctx, opt::wdmChapterTrayMax));
  const UcfTrayRow* row = UcfTrayRowOfValue(valueId);
  const DWORD slot = row->valueId ? row->slot : kTraySlots;
  const BYTE bits = FunctionBits(ctx);
  for (int k = 0; k < 3; ++k) {
    const auto tray = static_cast<SHORT>(OptGetRaw(ctx, static_cast<WORD>(opt::kdmChapterDefTray1 + k)));
    const bool isDefault =
        trayMax > k && (bits & (kChapterFunctionBit << k)) && tray == static_cast<SHORT>(stored);
    const auto separators =
        static_cast<DWORD>(OptGetRaw(ctx, static_cast<WORD>(opt::kdmTrayChapterSep1 + k)));
    const bool isSeparator = slot < kTraySlots && ((separators >> slot) & 1) != 0;
    if (isDefault || isSeparator) return static_cast<WORD>(kChapterMark + k);
  }
  return 0;
}

// WM_INITDIALOG of a marked tray combo: the option's values the rules allow,
// each named by its value id and, for the device's default tray, followed by
// three blanks and the mark; then the entry of the value in force selected.
// 0 when the combo is left to its control kind (no window, key or node).
int FillTrayCombo(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, const MarkedCombo* combo) {
  HWND window = CtlWindowOf(dialog, item);
  if (!window || !item->key || !item->node) return 0;
  SendMessageW(window, CB_RESETCONTENT, 0, 0);
  WCHAR text[kEntryChars];
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    if (RuleIsValueDisabled(item->node, id, ctx)) continue;
    const DWORD stored = OptMapChoiceToValue(ctx, item->key, id);
    const WORD mark = combo ? CoverMark(ctx, *combo, stored) : ChapterMark(ctx, id, stored);
    text[0] = 0;
    UiResLoadLibraryString(ctx, id, text, kEntryChars, TRUE);
    if (mark) {
      WCHAR markText[kEntryChars] = {};
      UiResLoadLibraryString(ctx, mark, markText, kEntryChars, TRUE);
      lstrcatW(text, TEXT("   "));
      const int used = lstrlenW(text);
      lstrcpynW(text + used, markText, static_cast<int>(kEntryChars) - used);
    }
    const LRESULT at = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(at), id);
  }
  CtlComboSelectValue(ctx, dialog, item);
  return 1;
}

}  // namespace

int UcfChapterUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                        LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog || !item) return 0;
  if (message == WM_PAINT || message == WM_ERASEBKGND)
    if (const int answer = CoverTrayLabel(ctx, dialog, item, message)) return answer;
  if (message == WM_INITDIALOG) {
    if (IsCoverDialog(dialog->id))
      if (const MarkedCombo* combo = MarkedComboOf(item->controlId))
        return FillTrayCombo(ctx, dialog, item, combo);
    if ((dialog->id == kChapterDialog || dialog->id == kCoverPage) && item->controlId == kChapterTrayCombo)
      return FillTrayCombo(ctx, dialog, item, nullptr);
  }
  if (dialog->id != kChapterDialog && dialog->id != kCoverPage) return 0;
  const WORD id = item->controlId;
  if (id == kDialogList || id == kPageList) {
    switch (message) {
      case WM_INITDIALOG:
        FillList(ctx, item);
        return 1;
      case WM_DRAWITEM:
        DrawRow(ctx, dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return 1;
      case WM_PAINT:
        return 1;
      case WM_COMMAND:
        if (LOWORD(wp) != id) return 0;
        if (HIWORD(wp) == LBN_SELCHANGE) PageRefresh(ctx, dialog, FALSE);
        return 1;
      default:
        return 0;
    }
  }
  if (id == kPageEdit && message == WM_INITDIALOG && dialog->id == kChapterDialog) {
    if (item->window) SetWindowTextW(item->window, TEXT(""));
    return 0;
  }
  if (id == kChapterCheck && message == WM_COMMAND && LOWORD(wp) == id) {
    ChapterChecked(ctx, dialog, item);
    return 0;
  }
  // The three buttons of the chapter dialog run the module's actions.
  if (dialog->id == kChapterDialog && message == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == BN_CLICKED) {
    if (id == kAddButton) CtxUcfAction(ctx, kActionInput);
    if (id == kDeleteButton) CtxUcfAction(ctx, kActionDelete);
    if (id == kClearButton) CtxUcfAction(ctx, kActionClear);
    return id == kAddButton || id == kDeleteButton || id == kClearButton ? 1 : 0;
  }
  return 0;
}

int UiChapterActionHandler(DriverContext* ctx, WORD action, void* privateBlock) {
  switch (action) {
    case kActionInput:
      PageListInput(ctx);
      return 1;
    case kActionDelete:
      DeleteSelected(ctx, privateBlock);
      return 1;
    case kActionClear:
      ClearAll(ctx, privateBlock);
      return 1;
    default:
      return UcfChapterActionHandler(ctx, action, privateBlock);
  }
}

// Event 3 of the chapter dialog's delete button: disabled while no entry, or
// an empty one, is selected. For an entry its rules decide, and a button
// without rules is enabled: the state it took on an empty list does not stay.
int UiChapterItemState(DriverContext* ctx, ItemStateEvent* block) {
  if (!block || !block->item || block->item->controlId != kDeleteButton || !block->dialog ||
      block->dialog->id != kChapterDialog)
    return 0;
  HWND list = UcfItemWindow(block->dialog, kDialogList, ctx);
  const LONG selected = list ? static_cast<LONG>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
  const UcfChapterEntry* e = selected >= 0 ? UcfChapterEntryAt(ctx, selected) : nullptr;
  const bool entry = e && e->page != 0;
  if (entry && block->item->node) return 1;
  block->item->state = static_cast<WORD>((block->item->state & ~kItemEnableStateMask) |
                                         (entry ? 0u : 1u << kItemEnableStateShift));
  block->answer = 1;
  return 1;
}
