#include "ui64/sheets/dialog_proc.h"

#include <cstring>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/host_windows.h"
#include "common/derived/lock_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/environment_bytes.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/settingsfiles/default_section.h"
#include "common/storage/help_file.h"
#include "common/storage/lock_data.h"
#include "common/storage/sheet_commit.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/settings_layout.h"
#include "ui64/controls/control_joins.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/resources/page_theme.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/item_binding.h"
#include "ui64/sheets/page_help.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/page_refreshers.h"
#include "ui64/sheets/sub_dialogs.h"
#include "ui64/sheets/value_change.h"

namespace {

using namespace opt;

constexpr WORD kOptionDialog = 1011;  // the installed-options dialog, page of the printer sheet
constexpr DWORD kItemPresetButton = 0x2000000;
constexpr DWORD kItemSecretOnDoubleClick = 0x20000000;
constexpr UINT kStringSaveAsNew = 372;
constexpr UINT kStringOverwrite = 373;

DlgPageJoins g_joins = DlgDefaultPageJoins();
// The control kinds reach the pipeline, the refresh and the tips through
// their joins, which the sheets fill as the library starts.
[[maybe_unused]] const bool g_controlsJoined = (CtlPageJoinsInUse() = DlgControlJoins(), true);

SheetState* Sheet(DriverContext* ctx) { return ctx && ctx->work ? &ctx->work->sheet : nullptr; }

// The refresh keeps its own guards (the page's relayout, a refresh running).
void Refresh(DriverContext* ctx, DialogDesc* dialog, BOOL full) {
  if (Sheet(ctx) && dialog && g_joins.refresh) g_joins.refresh(ctx, dialog, full);
}

void CancelTip(DriverContext* ctx) {
  if (ctx && g_joins.cancelTip) g_joins.cancelTip(ctx);
}

bool IsClosingCommand(WORD command) {
  return command == IDOK || command == IDCANCEL || command == IDYES || command == IDNO || command == IDCLOSE;
}

// Every item of the dialog is offered the message until one handles it.
INT_PTR ControlDispatch(DriverContext* ctx, DialogDesc* dialog, HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (!ctx || !dialog || !g_joins.ctlOnMessage) return 0;
  const bool byId = msg == WM_MEASUREITEM || msg == WM_DRAWITEM;
  for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) {
    DialogItem* item = &dialog->items[i];
    if (!item->window && msg != WM_MEASUREITEM) continue;
    if (byId && item->controlId != LOWORD(wp)) continue;
    if (!g_joins.ctlOnMessage(ctx, dialog, item, msg, wp, lp)) continue;
    if (msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLORSCROLLBAR)
      return GetWindowLongPtrW(window, DWLP_MSGRESULT);
    return 1;
  }
  return 0;
}

// The brush of a disabled text field, as it shows on a dialog of the
// system's face: grey with grey text. The page's own brush (the white
// texture of a themed page) would leave the field white on white; other
// controls keep what the page gives them. Null for anything else.
HBRUSH DisabledFieldBrush(HWND control, HDC dc) {
  WCHAR name[8] = {};
  if (!control || !dc || IsWindowEnabled(control) || GetClassNameW(control, name, 8) == 0 ||
      lstrcmpiW(name, TEXT("Edit")) != 0)
    return nullptr;
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  return GetSysColorBrush(COLOR_BTNFACE);
}

void ForgetWindows(DialogDesc* dialog) {
  dialog->window = nullptr;
  for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) dialog->items[i].window = nullptr;
}

void ShowHelp(DriverContext* ctx, HWND window, const DialogDesc* dialog) {
  const WCHAR* file = ctx ? CtxGetHelpFilePath(ctx) : nullptr;
  if (dialog && file && file[0]) WinHelpW(window, file, HELP_CONTEXT, dialog->helpId);
}

// The closing buttons of a sub-dialog (1, 2, 6, 7, 8).
INT_PTR OnClosingCommand(DriverContext* ctx, DialogDesc* dialog, HWND window, WORD command) {
  DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, command) : nullptr;
  const bool bidi = ctx && OptGetRaw(ctx, kdmBiDirect) == 1;
  if (dialog && dialog->id == kOptionDialog && bidi) item = TblFindDialogItem(ctx, dialog, IDOK);
  if (command == IDOK) {
    SetFocus(GetDlgItem(window, IDOK));
    MSG pending;
    if (PeekMessageW(&pending, window, kMsgShowAlert, kMsgShowAlert, PM_NOREMOVE)) return 0;
  }
  if (item && g_joins.onValueChange && g_joins.onValueChange(ctx, dialog, item) != 0) {
    Refresh(ctx, dialog, FALSE);
    return 0;
  }
  SheetState* s = Sheet(ctx);
  if (s) s->applied = (command == IDCANCEL || command == IDNO) ? 0 : 1;
  if (dialog && ctx) {
    if (dialog->id == kOptionDialog) {
      // The installed options decide which trays and bins the pages offer.
      if (command == IDOK || bidi) {
        if (s) s->applied = 1;
        PageRefreshSourceCombos(ctx);
        PageRefreshOutputTrayCombos(ctx);
      }
    } else {
      INT_PTR result = 0;
      const int answer = g_joins.closing ? g_joins.closing(ctx, dialog, item, command, &result) : -1;
      if (answer == 0) return result;
      if (answer < 0) {
        UcfDialogCommandEvent e{dialog, item, command};
        CtxSendEvent<kEventDialogClosing>(ctx, &e);
      }
    }
    ForgetWindows(dialog);
  }
  if (dialog && TblIsFileDialog(*dialog)) return 0;
  EndDialog(window, command);
  return 1;
}

// A read-only text of several lines (a summary) shows from its first line
// with nothing selected once it has the focus: the dialog manager selects
// the whole text of the edit it gives the first focus (and scrolls it to the
// end), which hides what the summary says.
void DeselectSummary(HWND control) {
  WCHAR cls[8] = {};
  if (!control || !GetClassNameW(control, cls, 8) || lstrcmpiW(cls, TEXT("Edit")) != 0) return;
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  if ((style & (ES_MULTILINE | ES_READONLY)) != (ES_MULTILINE | ES_READONLY)) return;
  SendMessageW(control, EM_SETSEL, 0, 0);
  SendMessageW(control, EM_SCROLLCARET, 0, 0);
}

INT_PTR OnCommand(DriverContext* ctx, DialogDesc* dialog, HWND window, WPARAM wp, LPARAM lp) {
  CancelTip(ctx);
  if (HIWORD(wp) == EN_SETFOCUS) DeselectSummary(reinterpret_cast<HWND>(lp));
  WORD command = LOWORD(wp);
  if (const DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, command) : nullptr)
    if (item->flags & kItemPresetButton) command = kCmdSaveNewPreset;
  if (IsClosingCommand(command)) return OnClosingCommand(ctx, dialog, window, command);
  switch (command) {
    case kCmdHelp:
      ShowHelp(ctx, window, dialog);
      return 0;
    case kCmdSaveNewPreset:
    case kCmdOverwritePreset:
      return g_joins.presetCommand ? g_joins.presetCommand(ctx, dialog, window, command) : 0;
    case kMsgPressOk:
      PostMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0);
      return 0;
    default:
      break;
  }
  bool handled = false;
  for (SHORT i = 0; ctx && dialog && dialog->items && g_joins.ctlOnCommand && i < dialog->itemCount; ++i) {
    DialogItem* item = &dialog->items[i];
    if (item->window && g_joins.ctlOnCommand(ctx, dialog, item, wp, lp)) {
      handled = true;
      break;
    }
  }
  if (!handled) return 0;
  // A notice the page's own refresh caused (an edit whose text it set from
  // the option sends EN_CHANGE) is no command of the user's: the preset in
  // force is not loaded again over what was changed on the other pages (at
  // OK that refresh comes after the choices and before the device mode is
  // handed back).
  const SheetState* s = Sheet(ctx);
  if (!s || !s->refreshBusy) DlgReloadPresetPage(ctx, dialog);
  if (DlgAnyKeyChanged(ctx))
    SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
  Refresh(ctx, dialog, FALSE);
  return 1;
}

// The lock data of the printer page before the commit: the small-paper tray
// lock follows the tray lock (the paper-gate list of the shipped tables is
// empty, so a locked tray adds nothing).
void LocksBeforeCommit(DriverContext* ctx) {
  SheetState* s = Sheet(ctx);
  if (!s || !s->lockChanged || OptGetLockInfo(ctx) != 0) return;
  if (!OptIsTrayLocked(ctx)) OptSetRaw(ctx, kdmLockInfoLockSmallPaperTray, 0);
}

void LocksAfterCommit(DriverContext* ctx) {
  SheetState* s = Sheet(ctx);
  if (!s || !s->lockChanged || OptGetLockInfo(ctx) != 0) return;
  CtxSendEvent<kEventApplyResolutionLock>(ctx);
  CtxSendEvent<kEventApplyPresetLocks>(ctx);
  if (OptIsDefaultLocked(ctx) && ctx->work->lockDefaults && ctx->settings) {
    std::memcpy(ctx->work->lockDefaults, ctx->settings, kSettingsBlockSize);
    StoreWriteLockDefaults(ctx->printer, ctx);
    CtxSaveDefaultSection(ctx);
    CtxSendEvent<kEventSaveStampLocks>(ctx);
  } else {
    CtxSendEvent<kEventDeleteStampLocks>(ctx);
  }
  if (CtxIsRemotePrinter(ctx) != 1) StoreSaveLockedValues(ctx->printer, ctx);
}

INT_PTR OnApply(DriverContext* ctx, DialogDesc* dialog, HWND window) {
  SheetState* s = Sheet(ctx);
  if (!s) return 0;
  s->applyBusy = 1;
  if (ctx->work->changeWord & kChangePresetSavePending) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    const WORD command =
        GetDlgItem(GetParent(window), kCmdOverwritePreset) ? kCmdOverwritePreset : kCmdSaveNewPreset;
    PostMessageW(window, WM_COMMAND, command, 0);
    s->applyBusy = 0;
    return 1;
  }
  const bool document = dialog && (dialog->flags & kDialogDocumentPage);
  const bool printer = dialog && (dialog->flags & kDialogPrinterPage);
  const bool commits = dialog && dialog->id == s->firstPageId;
  // The dialog's own rule, then (once, on the page that commits the sheet)
  // the alerts timed for OK and Apply: a refusal keeps the sheet open on the
  // page in front.
  if (DlgDialogRuleRefuses(ctx, dialog) ||
      (commits && (document || printer) && DlgJudgeOkApplyAlerts(ctx, dialog))) {
    HWND current = reinterpret_cast<HWND>(SendMessageW(GetParent(window), PSM_GETCURRENTPAGEHWND, 0, 0));
    Refresh(ctx, TblFindDialogByHwnd(ctx, current), TRUE);
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    s->applied = 0;
    s->applyBusy = 0;
    return 1;
  }
  SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
  s->applied = 1;
  const bool presetPage =
      dialog && (dialog->flags & kDialogPresetSheetPage) && DmGetEnvOf(ctx, DmEnv::PresentUIMode) != 1;
  if (commits && (document || printer || presetPage)) {
    if (document) CtxUcfAction(ctx, kActionDocumentApply);
    if (printer) LocksBeforeCommit(ctx);
    SendMessageW(GetParent(window), PSM_UNCHANGED, reinterpret_cast<WPARAM>(window), 0);
    OptSetRaw(ctx, wdmUIStart, 0);
    if (SysIsNt5OrLater()) {
      StoreApplySheetChanges(ctx);
      OptSetRaw(ctx, wdmUIStart, 1);
    }
    DlgClearKeyChanges(ctx);
    Refresh(ctx, dialog, TRUE);
    if (document) CtxSendEvent<kEventDocumentApplied>(ctx);
    if (printer) {
      LocksAfterCommit(ctx);
      // Every Apply of the printer sheet ends the lock change, also one whose
      // lock steps did not run: a later Apply must not take the settings of
      // its own time as new lock defaults.
      s->lockChanged = 0;
    }
  }
  s->applyBusy = 0;
  return 0;
}

INT_PTR OnNotify(DriverContext* ctx, DialogDesc* dialog, HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  CancelTip(ctx);
  const auto* header = reinterpret_cast<const NMHDR*>(lp);
  SheetState* s = Sheet(ctx);
  if (header) {
    switch (header->code) {
      case PSN_SETACTIVE:
        if (dialog && ctx) {
          ctx->dialogId = dialog->id;
          Refresh(ctx, dialog, TRUE);
        }
        break;
      case PSN_RESET:
        if (s) s->applied = 0;
        break;
      case PSN_HELP:
        ShowHelp(ctx, window, dialog);
        break;
      case PSN_APPLY:
        if (OnApply(ctx, dialog, window)) return 1;
        break;
      default:
        break;
    }
  }
  return ControlDispatch(ctx, dialog, window, msg, wp, lp);
}

INT_PTR OnInitDialog(DriverContext* ctx, DialogDesc* dialog, HWND window) {
  SheetState* s = Sheet(ctx);
  if (dialog && s) {
    s->layoutPending = 1;
    EnableWindow(window, FALSE);
    if (SysIsVistaOrLater())
      SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
    if (GetWindowTextLengthW(window) == 0)
      if (const WCHAR* name = CtxGetPrinterName(ctx)) SetWindowTextW(window, name);
    if (g_joins.bindItems) g_joins.bindItems(ctx, nullptr);
    CtxResetHostWndProcs(ctx, window);
    for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) {
      DialogItem* item = &dialog->items[i];
      item->window = GetDlgItem(window, item->controlId);
      item->savedWindowProc = nullptr;
      if (g_joins.ctlInit) g_joins.ctlInit(ctx, dialog, item);
    }
    PostMessageW(window, kMsgRelayout, 0, 0);
  }
  return 1;
}

// The plain relayout: every control shown where the template put it, but on
// a page of a sheet the closing and help buttons of a dialog that is also a
// sub-dialog stay hidden (the sheet's own buttons close it).
BOOL CALLBACK ShowChild(HWND child, LPARAM isPage) {
  if (GetParent(child) != GetAncestor(child, GA_PARENT)) return TRUE;
  const int id = GetDlgCtrlID(child);
  if (isPage && (IsClosingCommand(static_cast<WORD>(id)) || id == kCmdHelp)) return TRUE;
  ShowWindow(child, SW_SHOWNA);
  return TRUE;
}
BOOL CALLBACK HideChild(HWND child, LPARAM) {
  ShowWindow(child, SW_HIDE);
  return TRUE;
}

void OnRelayout(DriverContext* ctx, DialogDesc* dialog, HWND window) {
  SheetState* s = Sheet(ctx);
  if (!dialog || !s) return;
  if (g_joins.relayout)
    g_joins.relayout(ctx, dialog, window);
  else
    EnumChildWindows(window, ShowChild, (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? 1 : 0);
  EnableWindow(window, TRUE);
  s->layoutPending = 0;
  DlgClearKeyChanges(ctx);
  Refresh(ctx, dialog, TRUE);
}

// The item a mouse message is about: the one holding the capture, else the
// visible one under the point.
DialogItem* MouseItem(DriverContext* ctx, DialogDesc* dialog, HWND window, LPARAM lp) {
  if (DialogItem* held = TblFindDialogItemByHwnd(ctx, dialog, GetCapture())) return held;
  POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  HWND child = ChildWindowFromPoint(window, at);
  if (!child || child == window || !IsWindowVisible(child)) return nullptr;
  return TblFindDialogItemByHwnd(ctx, dialog, child);
}

INT_PTR OnMouse(DriverContext* ctx, DialogDesc* dialog, HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (!dialog) return 0;
  DialogItem* item = MouseItem(ctx, dialog, window, lp);
  if (msg == WM_RBUTTONDBLCLK) {
    if (item && (wp & MK_CONTROL) && (wp & MK_SHIFT) && (item->flags & kItemSecretOnDoubleClick)) {
      UcfDialogItemEvent e{dialog, item};
      CtxSendEvent<kEventItemSecret>(ctx, &e);
    }
    return 0;
  }
  if (item && g_joins.ctlOnMessage && g_joins.ctlOnMessage(ctx, dialog, item, msg, wp, lp)) return 0;
  if (msg == WM_MOUSEMOVE) CancelTip(ctx);
  return 0;
}

// The sheet's buttons for a preset the presets feature opened the sheet for:
// OK becomes "save as new" or "overwrite", or a second button joins it.
void AdaptPresetButtons(DriverContext* ctx, HWND page) {
  DWORD& change = ctx->work->changeWord;
  if (!(change & (kChangePresetSaveAsNew | kChangePresetOverwrite))) return;
  HWND sheet = GetParent(page);
  HWND ok = GetDlgItem(sheet, IDOK);
  if (!ok) return;
  RECT okRect{}, cancelRect{};
  GetWindowRect(ok, &okRect);
  MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&okRect), 2);
  const int width = (okRect.right - okRect.left) * 4 / 3;
  const int height = okRect.bottom - okRect.top;
  MoveWindow(ok, okRect.right - width, okRect.top, width, height, TRUE);
  WCHAR caption[128];
  if ((change & kChangePresetSaveAsNew) && (change & kChangePresetOverwrite)) {
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    if (cancel) {
      GetWindowRect(cancel, &cancelRect);
      MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&cancelRect), 2);
    }
    const int step = cancelRect.left - (okRect.right - width);
    UiResLoadLibraryString(ctx, kStringSaveAsNew, caption, 128, FALSE);
    const DWORD style =
        static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_STYLE)) & ~static_cast<DWORD>(BS_DEFPUSHBUTTON);
    HWND extra = CreateWindowExW(
        static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_EXSTYLE)), TEXT("BUTTON"), caption, style,
        okRect.right - width - step, cancel ? cancelRect.top : okRect.top, width, height, sheet,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCmdSaveNewPreset)), nullptr, nullptr);
    if (extra) {
      // The second button behaves as OK does: the sheet's procedure, data and font.
      SetWindowLongPtrW(extra, GWLP_WNDPROC, GetWindowLongPtrW(ok, GWLP_WNDPROC));
      SetWindowLongPtrW(extra, GWLP_USERDATA, GetWindowLongPtrW(ok, GWLP_USERDATA));
      SendMessageW(extra, WM_SETFONT, SendMessageW(ok, WM_GETFONT, 0, 0), FALSE);
    }
    change &= ~kChangePresetSaveAsNew;
  }
  if (change & kChangePresetSaveAsNew) {
    UiResLoadLibraryString(ctx, kStringSaveAsNew, caption, 128, FALSE);
    SetWindowTextW(ok, caption);
    SetWindowLongPtrW(ok, GWLP_ID, kCmdSaveNewPreset);
    change &= ~kChangePresetSaveAsNew;
  } else if (change & kChangePresetOverwrite) {
    UiResLoadLibraryString(ctx, kStringOverwrite, caption, 128, FALSE);
    SetWindowTextW(ok, caption);
    SetWindowLongPtrW(ok, GWLP_ID, kCmdOverwritePreset);
    change &= ~kChangePresetOverwrite;
  }
  change |= kChangePresetSavePending;
  CtxResetHostWndProcs(ctx, sheet);
}

}  // namespace

DlgPageJoins& DlgPageJoinsInUse() { return g_joins; }

CtlPageJoins DlgControlJoins() {
  CtlPageJoins j{};
  j.valueChanged = DlgOnValueChange;
  j.runItemAlert = DlgRunItemAlert;
  j.runItemAction = DlgRunItemAction;
  j.refresh = PageRefresh;
  j.infoTip = InfoTipShow;
  return j;
}

// Everything is in the build but the lock data of the printer page, which
// joins when it is built (docs/sheets.md).
DlgPageJoins DlgDefaultPageJoins() {
  DlgPageJoins j{};
  j.bindItems = DlgBindItems;
  j.refresh = PageRefresh;
  j.ctlInit = [](DriverContext* ctx, DialogDesc* dialog, DialogItem* item) { CtlInit(ctx, dialog, item); };
  j.ctlOnCommand = [](DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp,
                      LPARAM lp) -> BOOL { return CtlOnCommand(ctx, dialog, item, wp, lp) != 0; };
  j.ctlOnMessage = [](DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                      LPARAM lp) -> BOOL { return CtlOnMessage(ctx, dialog, item, msg, wp, lp) != 0; };
  j.onValueChange = [](DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
    return DlgOnValueChange(ctx, dialog, item, 0, FALSE);
  };
  j.showAlert = [](DriverContext* ctx, HWND window, WORD, LPARAM alert) {
    DlgShowAlert(ctx, reinterpret_cast<const BYTE*>(alert), window);
  };
  j.relayout = DlgRelayout;
  j.cancelTip = [](DriverContext* ctx) { DlgUpdateInfoTip(ctx, nullptr, nullptr, 0, 0); };
  j.tipTimer = [](DriverContext* ctx, HWND window, WPARAM) { InfoTipTimer(ctx, window); };
  j.contextHelp = DlgContextHelp;
  j.closing = DlgSubDialogClosing;
  j.presetCommand = DlgPresetCommand;
  j.measureItem = DlgMeasureItem;
  j.openSubDialog = DlgOpenSubDialog;
  return j;
}

BOOL DlgDialogRuleRefuses(DriverContext* ctx, DialogDesc* dialog) {
  SheetState* s = Sheet(ctx);
  if (!s || !dialog || !g_joins.onValueChange) return FALSE;
  DialogItem probe{};
  probe.uiId = dialog->ruleNode;
  if (ctx->description && dialog->ruleNode) probe.node = OptGetDescNode(ctx, dialog->ruleNode);
  const LONG kept = s->applied;
  s->applied = 1;
  const int refused = g_joins.onValueChange(ctx, dialog, &probe);
  const bool accepted = s->applied != 0;
  s->applied = kept;
  return refused == 1 || !accepted ? TRUE : FALSE;
}

void DlgClearPendingOnClose(DriverContext* ctx, UINT message, WPARAM wp, LPARAM lp) {
  SheetState* s = Sheet(ctx);
  if (!s) return;
  bool closing = false;
  if (message == WM_NOTIFY && lp) {
    const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
    closing = code == PSN_APPLY || code == PSN_RESET;
  } else if (message == WM_COMMAND) {
    closing = IsClosingCommand(LOWORD(wp));
  }
  if (closing) {
    s->actionGuard = 0;
    s->actionNode = nullptr;
  }
}

void DlgClearControlText(DriverContext* ctx, WORD dialogId, WORD controlId) {
  const DialogDesc* dialog = TblFindDialog(ctx, dialogId);
  if (dialog && dialog->window) SetDlgItemTextW(dialog->window, controlId, TEXT(""));
}

int DlgAnyKeyChanged(DriverContext* ctx) {
  if (!ctx || !ctx->keys) return 0;
  OptionKey* keys = OptKeyRecords(ctx);
  for (WORD i = 0, n = OptKeyCount(ctx); keys && i < n; ++i)
    if (keys[i].state & kStateChangeMask) return 1;
  return 0;
}

void DlgClearKeyChanges(DriverContext* ctx) {
  if (ctx && ctx->keys) OptClearChangeMarks(ctx);
}

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message != WM_INITDIALOG) return DlgProc(window, message, wp, lp);
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lp);
  auto* ctx = page ? reinterpret_cast<DriverContext*>(page->lParam) : nullptr;
  if (ctx && ctx->work) {
    ctx->dialogId =
        IS_INTRESOURCE(page->pszTemplate) ? LOWORD(reinterpret_cast<ULONG_PTR>(page->pszTemplate)) : 0;
    AdaptPresetButtons(ctx, window);
  }
  EnumChildWindows(window, HideChild, 0);
  return DlgProc(window, message, wp, reinterpret_cast<LPARAM>(ctx));
}

INT_PTR CALLBACK DlgProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_MEASUREITEM) {
    if (CtxUcfUiMessage(nullptr, nullptr, nullptr, message, wp, lp) == 1) return 1;
    if (g_joins.measureItem && g_joins.measureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) return 1;
  }
  DriverContext* ctx = nullptr;
  DialogDesc* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    ctx = reinterpret_cast<DriverContext*>(lp);
    SetWindowLongPtrW(window, DWLP_USER, lp);
    if (ctx && ctx->work) {
      dialog = TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId));
      if (dialog) {
        dialog->window = window;
        if (ctx->work->sheet.firstPageId == 0) ctx->work->sheet.firstPageId = dialog->id;
      }
      if (g_joins.bindItems) g_joins.bindItems(ctx, nullptr);
    } else {
      ctx = nullptr;
    }
  } else {
    ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(window, DWLP_USER));
    if (ctx && !ctx->work) ctx = nullptr;
    dialog = TblFindDialogByHwnd(ctx, window);
  }
  if (message == WM_COMMAND && ctx) ctx->work->sheet.lastCommand = LOWORD(wp);
  DlgClearPendingOnClose(ctx, message, wp, lp);
  if (message != WM_MEASUREITEM && CtxUcfUiMessage(ctx, dialog, nullptr, message, wp, lp) == 1) {
    Refresh(ctx, dialog, FALSE);
    return message == WM_PAINT ? 0 : 1;
  }
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(ctx, dialog, window);
    case WM_PAINT:
      if (dialog && dialog->window) {
        if (DlgAnyKeyChanged(ctx)) {
          Refresh(ctx, dialog, FALSE);
        } else {
          PAINTSTRUCT ps;
          BeginPaint(window, &ps);
          if (!IsRectEmpty(&ps.rcPaint)) Refresh(ctx, dialog, FALSE);
          EndPaint(window, &ps);
        }
      }
      return 0;
    case WM_ERASEBKGND:
      if (UiResDrawingPageBackground()) return 0;
      CancelTip(ctx);
      if (dialog && dialog->window) Refresh(ctx, dialog, FALSE);
      return 0;
    case WM_NCPAINT:
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_COMMAND:
      return OnCommand(ctx, dialog, window, wp, lp);
    case WM_NOTIFY:
      return OnNotify(ctx, dialog, window, message, wp, lp);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return OnMouse(ctx, dialog, window, message, wp, lp);
    case WM_CONTEXTMENU:
    case WM_HELP:
      if (ctx && g_joins.contextHelp) g_joins.contextHelp(ctx, window, message, wp, lp);
      return 1;
    case WM_TIMER:
      if (ctx && g_joins.tipTimer) g_joins.tipTimer(ctx, window, wp);
      return 0;
    case kMsgShowAlert:
      if (lp) {
        if (ctx && g_joins.showAlert) g_joins.showAlert(ctx, window, LOWORD(wp), lp);
        SetFocus(GetDlgItem(window, LOWORD(wp)));
      }
      return 0;
    case kMsgRelayout:
      OnRelayout(ctx, dialog, window);
      return 0;
    case WM_CTLCOLORSTATIC:
      if (HBRUSH face = DisabledFieldBrush(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
        return reinterpret_cast<INT_PTR>(face);
      break;
    default:
      break;
  }
  return ControlDispatch(ctx, dialog, window, message, wp, lp);
}
