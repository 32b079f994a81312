/*
 * Shows one tab page at a time by hiding and showing sibling controls of the dialog window, and
 * lists the context's dialogs in a tree. The page lists come from the item's auxiliary list;
 * CtlTabInit turns their captions into tabs and shows page 0, and a selection change leads through
 * CtlTabMessage to CtlTabShowPage. CtlTabHidesItem reads the same lists and the live selection, so
 * it keeps no state of its own. CtlTreeInit builds its lines in one local buffer and inserts them
 * as it goes.
 */
#include "ui64/controls/tab_tree.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_key.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/item_values.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kLineChars = 1025;

const CtlTabPages* PagesOf(const DialogItem* item) {
  return static_cast<const CtlTabPages*>(TblAuxList(item, kAuxTabPages));
}

// An id without a window in `page` is skipped, so a list may name controls the dialog does not
// have.
void ShowControls(HWND page, const CtlTabPage& p, int how) {
  for (WORD i = 0; p.controls && i < p.count; ++i)
    if (HWND control = GetDlgItem(page, p.controls[i])) ShowWindow(control, how);
}

// 8-bit text as UTF-16 into `out` from position `at`; the new end.
size_t Widen(const char* text, WCHAR* out, size_t at, size_t capacity) {
  // One place stays free for the terminator, so `at` must be below `capacity` on entry. The cast
  // through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (; text && *text && at + 1 < capacity; ++text)
    out[at++] = static_cast<WCHAR>(static_cast<unsigned char>(*text));
  out[at] = 0;
  return at;
}

// The value as decimal digits from position `at`.
size_t AppendNumber(LONGLONG value, WCHAR* out, size_t at, size_t capacity) {
  WCHAR digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also gives the right magnitude for the smallest LONGLONG,
  // which has no positive counterpart.
  ULONGLONG v = negative ? 0 - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
  // The digits come out lowest first, 305 as 5, 0, 3, and are copied back from the end. The do
  // loop gives zero its one digit.
  do {
    digits[n++] = static_cast<WCHAR>(L'0' + v % 10);
    v /= 10;
  } while (v && n < 22);
  if (negative && at + 1 < capacity) out[at++] = L'-';
  while (n > 0 && at + 1 < capacity) out[at++] = digits[--n];
  out[at] = 0;
  return at;
}

// The tree copies the text during the call, so the caller may reuse its buffer for the next line.
// TVI_LAST keeps the order of the tables.
HTREEITEM Insert(HWND tree, HTREEITEM parent, WCHAR* text, DriverContext* ctx) {
  TVINSERTSTRUCTW in{};
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM;
  in.item.pszText = text;
  in.item.lParam = reinterpret_cast<LPARAM>(ctx);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

}  // namespace

int CtlTabInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND tab = CtlWindowOf(dialog, item);
  const CtlTabPages* pages = PagesOf(item);
  if (!tab || !pages || !pages->pages) return 0;
  for (WORD i = 0; i < pages->count; ++i) {
    // The context's scratch buffer is overwritten for each caption; the tab control has copied the
    // text by the time the insert returns.
    WCHAR* caption = ctx->work->scratch;
    caption[0] = 0;
    UiResLoadLibraryString(ctx, pages->pages[i].caption, caption, 1025, TRUE);
    TCITEMW t{};
    t.mask = TCIF_TEXT | TCIF_PARAM;
    t.pszText = caption;
    t.lParam = reinterpret_cast<LPARAM>(ctx);
    SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&t));
  }
  // Inserting tabs sends no TCN_SELCHANGE, so the first page has to be shown here.
  CtlTabShowPage(ctx, dialog, item, 0);
  return 0;
}

int CtlTabMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM, LPARAM lp) {
  HWND tab = CtlWindowOf(dialog, item);
  const auto* n = reinterpret_cast<const NMHDR*>(lp);
  // `lp` is a pointer only for WM_NOTIFY, so the message test must stay ahead of the reads through
  // `n`.
  if (msg != WM_NOTIFY || !tab || !n || n->hwndFrom != tab || n->code != static_cast<UINT>(TCN_SELCHANGE))
    return 0;
  // Without a selection the answer is -1, which CtlTabShowPage ignores.
  CtlTabShowPage(ctx, dialog, item, static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)));
  return 0;
}

void CtlTabShowPage(DriverContext*, DialogDesc* dialog, DialogItem* item, int page) {
  const CtlTabPages* pages = PagesOf(item);
  HWND window =
      dialog && dialog->window ? dialog->window : (item->window ? GetParent(item->window) : nullptr);
  if (!pages || !pages->pages || !window || page < 0 || page >= pages->count) return;
  // Hiding must come before showing, because a control may be on several pages. With pages {10,
  // 11} and {11, 12}, choosing page 0 hides 11 and 12, then shows 10 and 11; the other order would
  // lose 11.
  for (WORD i = 0; i < pages->count; ++i)
    if (i != page) ShowControls(window, pages->pages[i], SW_HIDE);
  ShowControls(window, pages->pages[page], SW_SHOW);
}

bool CtlTabHidesItem(const DialogDesc* dialog, const DialogItem* item) {
  const DialogItem* tab = nullptr;
  for (SHORT i = 0; dialog && dialog->items && i < dialog->itemCount && !tab; ++i)
    if (dialog->items[i].kind == kKindTab) tab = &dialog->items[i];
  const CtlTabPages* pages = tab ? PagesOf(tab) : nullptr;
  if (!pages || !pages->pages || !item || item == tab) return false;
  // Before the tab window exists page 0 counts as selected, the page CtlTabInit shows first.
  const LRESULT selected = tab->window ? SendMessageW(tab->window, TCM_GETCURSEL, 0, 0) : 0;
  auto onPage = [&](const CtlTabPage& p) {
    for (WORD i = 0; p.controls && i < p.count; ++i)
      if (p.controls[i] == item->controlId) return true;
    return false;
  };
  bool elsewhere = false;
  // Being on the selected page wins over being on another one, in whichever order they are listed.
  // An item on no page is not hidden by the tab.
  for (WORD i = 0; i < pages->count; ++i) {
    if (!onPage(pages->pages[i])) continue;
    if (i == selected) return false;
    elsewhere = true;
  }
  return elsewhere;
}

int CtlTreeInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND tree = CtlWindowOf(dialog, item);
  if (!tree || !ctx->dialogs || !ctx->dialogs->records) return 0;
  // Empties the tree first, so that a repeated init does not list the dialogs twice.
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  WCHAR line[kLineChars];
  for (WORD d = 0; d < ctx->dialogs->count; ++d) {
    const DialogDesc& dlg = ctx->dialogs->records[d];
    Widen(dlg.name, line, 0, kLineChars);
    HTREEITEM root = Insert(tree, TVI_ROOT, line, ctx);
    for (SHORT i = 0; dlg.items && i < dlg.itemCount; ++i) {
      const DialogItem& it = dlg.items[i];
      const NameRecord* name = TblFindNameBySymbol(ctx, it.uiId);
      size_t at = 0;
      if (name && name->name) {
        at = Widen(name->name, line, 0, kLineChars);
        if (at + 1 < kLineChars) line[at++] = 0xFF1A;  // a full-width colon
        line[at] = 0;
        // A text option shows 0, as an item without an option does.
        const OptionKey* key = OptItemKey(ctx, &it);
        const bool text = key &&
                          !(TblValueType(key->typeCode) >= kVtS8 && TblValueType(key->typeCode) <= kVtU32) &&
                          !TblIsBitType(TblValueType(key->typeCode));
        const UINT64 value = text ? 0 : OptGetItemValue(ctx, &it);
        // The low 32 bits are read as signed: 0xFFFFFFFF is shown as -1.
        at = AppendNumber(static_cast<LONGLONG>(static_cast<LONG>(value)), line, at, kLineChars);
      } else {
        // An item without a symbolic name still gets its line, so a dialog's branch has one line
        // for each item, in table order.
        Widen("none", line, 0, kLineChars);
      }
      Insert(tree, root, line, ctx);
    }
  }
  return 0;
}

int CtlTreeMessage(DriverContext*, DialogDesc*, DialogItem*, UINT, WPARAM, LPARAM) { return 0; }
