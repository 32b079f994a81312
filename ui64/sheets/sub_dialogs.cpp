#include "ui64/sheets/sub_dialogs.h"

#include <cstring>
#include <utility>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/sub_dialog_opener.h"
#include "common/description/desc_lookups.h"
#include "common/install/install_seams.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lookup/control_sizes.h"
#include "common/lookup/sheet_tables.h"
#include "common/modules/preset_list_keys.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_actions.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/file_dialogs.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/page_refreshers.h"
#include "ui64/sheets/page_reinit.h"
#include "ui64/sheets/preset_names.h"
#include "ui64/sheets/value_change.h"

namespace {

using namespace opt;

constexpr WORD kPresetChoiceBase = 119;        // kdmPresetNo of preset 0
constexpr WORD kMaintenanceListOption = 1545;  // the maintenance list's choice
constexpr int kPresetSlots = 16;
constexpr DWORD kChangeCustomSizeEdited = 0x4000000;
constexpr UINT kStringQualitySheetCaption = 5001;
constexpr WORD kMessageReadOnlyPreset = 10024;
constexpr WORD kMessageNoPresetName = 10031;
constexpr WORD kMessageDuplicatePreset = 10032;
constexpr WORD kMessageNotAFile = 10043;
constexpr WORD kMessagePresetListFull = 10049;
constexpr WORD kMessagePresetNotSaved = 10082;  // 10080 is the duplex message of the message table
constexpr DWORD kTextChars = 1025;

// Dialogs and controls with work of their own.
constexpr WORD kDialogPresetPage = 1001;
constexpr WORD kDialogLayoutPage = 1003;
constexpr WORD kDialogMaintenance = 1007;
constexpr WORD kDialogOptions = 1011;
constexpr WORD kDialogCustomSize = 1017;
constexpr WORD kDialogImageStamp = 1023;
constexpr WORD kDialogSavePreset = 1032;
constexpr WORD kDialogOverlay = 1037;
constexpr WORD kDialogCustomSizeInput = 1041;
constexpr WORD kPresetIconList = 2001;
constexpr WORD kMaintenanceList = 2139;
constexpr WORD kMaintenanceName = 2145;
constexpr WORD kStampImageFile = 2341;
constexpr WORD kOverlayFile = 2586;
constexpr WORD kOverlayButton = 2407;
constexpr WORD kStampChoice = 2088;
constexpr WORD kNupChoice = 2082;
constexpr WORD kFeedRadioA = 2173;
constexpr WORD kFeedRadioB = 2175;
constexpr UINT kStringOverlayStamp = 563;
constexpr UINT kStringNupSpecial = 13500;
constexpr UINT kStringFeedShortEdge = 13724;
constexpr UINT kStringFeedLongEdge = 13725;
constexpr UINT kCapabilityNupText = 6;

SheetState* Sheet(DriverContext* ctx) { return ctx && ctx->work ? &ctx->work->sheet : nullptr; }

// The nested sheet of the pages that share a bit with the page mask (a page
// of the custom-quality sheet only while its rule allows it), starting on
// `id` when it is among them.
INT_PTR RunNestedSheet(DriverContext* ctx, const DialogDesc& dialog, WORD mask, HWND parent,
                       HMODULE library) {
  const WORD pageMask = (dialog.flags & kDialogQualitySheetPage) ? kDialogQualitySheetPage : mask;
  const DialogTable* table = ctx->dialogs;
  const WORD count = table && table->records ? table->count : 0;
  // The pages back to back, each record as long as its size says (the
  // sheet walks them by their sizes).
#ifdef PROPSHEETPAGEW_V3_SIZE
  constexpr size_t kStride = PROPSHEETPAGEW_V3_SIZE;
#else
  constexpr size_t kStride = sizeof(PROPSHEETPAGEW);
#endif
  auto* pages = static_cast<BYTE*>(SysAllocZero(kStride * (count ? count : 1)));
  if (!pages) return -1;
  UINT used = 0;
  UINT start = 0;
  // The pages of the nested sheet may be pages of the sheet that opened it
  // too (the preset-editing pages are): their windows there are put back
  // when the nested sheet ends, so those pages go on working.
  std::vector<std::pair<DialogDesc*, std::vector<HWND>>> outer;
  for (WORD i = 0; i < count; ++i) {
    DialogDesc& d = table->records[i];
    if (!(d.flags & pageMask)) continue;
    if ((d.flags & kDialogQualitySheetPage) && d.ruleNode && OptIsOptionDisabled(ctx, d.ruleNode)) continue;
    if (d.window) {
      std::vector<HWND> windows{d.window};
      for (SHORT k = 0; d.items && k < d.itemCount; ++k) windows.push_back(d.items[k].window);
      outer.emplace_back(&d, std::move(windows));
    }
    d.window = nullptr;
    for (SHORT k = 0; d.items && k < d.itemCount; ++k) d.items[k].window = nullptr;
    if (d.id == dialog.id) start = used;
    PROPSHEETPAGEW page{};
    page.dwSize = kStride;
    page.dwFlags = PSP_HASHELP;
    page.hInstance = library;
    page.pszTemplate = MAKEINTRESOURCEW(d.id);
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(ctx);
    std::memcpy(pages + kStride * used++, &page, kStride);
  }
  WCHAR caption[kTextChars] = {};
  if (pageMask == kDialogQualitySheetPage)
    UiResLoadLibraryString(ctx, kStringQualitySheetCaption, caption, kTextChars, TRUE);
  else if (const WCHAR* name = CtxGetPrinterName(ctx))
    for (DWORD i = 0; name[i] && i + 1 < kTextChars; ++i) caption[i] = name[i];
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
  if (SysIsVistaOrLater()) header.dwFlags |= PSH_NOCONTEXTHELP;
  header.hwndParent = parent;
  header.hInstance = library;
  header.pszCaption = caption;
  header.nPages = used;
  header.nStartPage = start;
  header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEW>(pages);
  const INT_PTR result = used ? PropertySheetW(&header) : -1;
  SysFree(pages);
  for (auto& [d, windows] : outer) {
    if (!IsWindow(windows[0])) continue;
    d->window = windows[0];
    for (SHORT k = 0; d->items && k < d->itemCount && static_cast<size_t>(k) + 1 < windows.size(); ++k)
      d->items[k].window = windows[static_cast<size_t>(k) + 1];
  }
  return result;
}

// A dialog that is also a page of a sheet has a page's template (a disabled
// child); run on its own it becomes a popup with a frame.
INT_PTR RunPageAsDialog(DriverContext* ctx, WORD id, HWND parent, HMODULE library) {
  HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  const DWORD size = found ? SizeofResource(library, found) : 0;
  const void* bytes = size >= 18 ? LockResource(LoadResource(library, found)) : nullptr;
  if (!bytes) return -1;
  auto* copy = static_cast<BYTE*>(SysAllocZero(size + 4));
  if (!copy) return -1;
  std::memcpy(copy, bytes, size);
  WORD head[2];
  std::memcpy(head, copy, sizeof head);
  // An extended template has its style after the version, signature, help id
  // and extended style.
  const size_t at = head[0] == 1 && head[1] == 0xFFFF ? 12 : 0;
  DWORD style = 0;
  std::memcpy(&style, copy + at, sizeof style);
  style &= ~static_cast<DWORD>(WS_CHILD | WS_DISABLED);
  style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  std::memcpy(copy + at, &style, sizeof style);
  const INT_PTR result = DialogBoxIndirectParamW(library, reinterpret_cast<LPCDLGTEMPLATEW>(copy), parent,
                                                 DlgProc, reinterpret_cast<LPARAM>(ctx));
  SysFree(copy);
  return result;
}

INT_PTR RunModal(DriverContext* ctx, DialogDesc& dialog, HWND parent, HMODULE library) {
  ctx->dialogId = dialog.id;
  dialog.modal = 1;
  const INT_PTR result = (dialog.flags & (kDialogDocumentPage | kDialogPrinterPage))
                             ? RunPageAsDialog(ctx, dialog.id, parent, library)
                             : DialogBoxParamW(library, MAKEINTRESOURCEW(dialog.id), parent, DlgProc,
                                               reinterpret_cast<LPARAM>(ctx));
  dialog.modal = 0;
  SheetState* s = Sheet(ctx);
  if (s && s->firstPageId == dialog.id) s->firstPageId = 0;
  return result;
}

// The name of the preset item, as the user typed it.
void PresetName(DriverContext* ctx, WCHAR* buffer) {
  buffer[0] = 0;
  OptGetItemString(ctx, kMaintenanceName, buffer, kTextChars);
}

void PresetComment(DriverContext* ctx, WCHAR* buffer) {
  buffer[0] = 0;
  OptionKey* key = nullptr;
  OptGet(ctx, wdmPresetComment, &key);
  if (key) OptGetString(ctx, key, buffer, kTextChars);
}

// The preset whose stored name is `name` (the current one first), or -1.
int FindPresetByName(DriverContext* ctx, const WCHAR* name, int current) {
  const int count = ListGetPresetCount(ctx);
  WCHAR key[kListKeyChars];
  WCHAR stored[kTextChars];
  auto matches = [&](int n) {
    ListMakePresetKey(key, n, kListKeyName);
    ListReadValue(ctx, key, stored, kTextChars);
    return lstrcmpW(stored, name) == 0;
  };
  if (current >= 0 && current < count && matches(current)) return current;
  for (int n = 0; n < count; ++n)
    if (n != current && matches(n)) return n;
  return -1;
}

int CurrentPreset(DriverContext* ctx) {
  return static_cast<int>(static_cast<WORD>(OptGet(ctx, kdmPresetNo) - kPresetChoiceBase));
}

void TellRefused(DriverContext* ctx, DialogDesc* dialog, WORD command) {
  DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, command) : nullptr;
  CtxUcfUiMessage(ctx, dialog, item, kMsgAlertRefused, 0, 0);
}

// The file a stamp or overlay dialog names must be there before it closes.
bool NamedFileAccepted(DriverContext* ctx, DialogDesc* dialog, WORD control, HWND window) {
  WCHAR path[kTextChars];
  path[0] = 0;
  OptGetItemString(ctx, control, path, kTextChars);
  const bool ok = control == kStampImageFile ? FileDlgOpensAsBitmap(path)
                                             : DlgFileExists(path) && FileDlgHasKindExtension(dialog, path);
  if (!ok) DlgShowMessage(ctx, window, kMessageNotAFile);
  return ok;
}

}  // namespace

int DlgOpenSubDialog(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent) {
  if (!ctx || !ctx->work) return -1;
  HMODULE library = UiResLoad(ctx);
  if (!library) return -1;
  const auto saved = static_cast<WORD>(ctx->dialogId);
  ctx->dialogId = dialogId;
  CtxSnapshotPush(ctx);
  DialogDesc* dialog = TblFindDialog(ctx, dialogId);
  if (!dialog) {
    CtxSnapshotPop(ctx, TRUE);
    ctx->dialogId = saved;
    return 0;
  }
  SheetState& s = ctx->work->sheet;
  INT_PTR result;
  if (TblIsFileDialog(*dialog)) {
    result = FileDlgOpen(ctx, dialog, parent, library);
  } else if ((mask & 0xF0) || (dialog->flags & kDialogQualitySheetPage)) {
    result = RunNestedSheet(ctx, *dialog, mask, parent, library);
  } else {
    result = RunModal(ctx, *dialog, parent, library);
  }
  ctx->dialogId = saved;
  // The modules hear of the close with the page that opened the dialog: the
  // job module gives back or drops its captured colour modes when that page
  // is one of the custom-quality sheet.
  DialogDesc* page = TblFindDialog(ctx, saved);
  UcfParentDialogEvent event{page};
  if (s.applied) {
    CtxSnapshotPop(ctx, FALSE);
    CtxSendEvent<kEventSubDialogConfirmed>(ctx, &event);
    if (parent) {
      if (TblDialogNotifiesParent(dialogId) && page && page->window)
        SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
      PageRefresh(ctx, page, TRUE);
    }
  } else {
    CtxSnapshotPop(ctx, TRUE);
    CtxSendEvent<kEventSubDialogCancelled>(ctx, &event);
  }
  return static_cast<int>(result);
}

int DlgSubDialogClosing(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WORD command,
                        INT_PTR* result) {
  if (!ctx || !dialog) return -1;
  SheetState* s = Sheet(ctx);
  const HWND window = dialog->window;
  switch (dialog->id) {
    case kDialogCustomSizeInput:
      if (command == IDOK && item) DlgRunItemAction(ctx, dialog, item->node, item->actionKind);
      return 1;
    case kDialogCustomSize:
      if (command == IDOK) {
        if (item) DlgRunItemAction(ctx, dialog, item->node, item->actionKind);
        ListSaveAllCustomSizes(ctx);
        DlgApplyActionKind(ctx, 1);
        PageRefreshPaperSizeCombos(ctx);
      } else {
        OptClearChangeFlags(ctx, kChangeCustomSizeEdited);
        ListLoadAllCustomSizes(ctx);
      }
      return 1;
    case kDialogMaintenance: {
      if (command == IDCLOSE && window) {
        HWND close = GetDlgItem(window, IDCLOSE);
        SetFocus(close);
        if (GetFocus() != close) {
          *result = 1;
          return 0;
        }
      }
      // A repeated name keeps the dialog open; the search's message tells the
      // user.
      const int n = UcfPresetWarnDuplicateName(ctx, window, -1);
      if (n < 0) return 1;
      if (window) {
        SendDlgItemMessageW(window, kMaintenanceList, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
        if (HWND edit = GetDlgItem(window, kMaintenanceName)) {
          SetFocus(edit);
          SendMessageW(edit, EM_SETSEL, 0, -1);
        }
      }
      ListLoadPresetSlot(ctx, n);
      OptSet(ctx, kMaintenanceListOption, kPresetChoiceBase + n);
      if (DialogItem* list = TblFindDialogItem(ctx, dialog, kMaintenanceList))
        DlgOnValueChange(ctx, dialog, list, 0, FALSE);
      PageRefresh(ctx, dialog, TRUE);
      if (s) s->applied = 0;
      *result = 0;
      return 0;
    }
    case kDialogImageStamp:
    case kDialogOverlay:
      if (command == IDOK &&
          !NamedFileAccepted(ctx, dialog, dialog->id == kDialogImageStamp ? kStampImageFile : kOverlayFile,
                             window)) {
        if (s) s->applied = 0;
        *result = 0;
        return 0;
      }
      return 1;
    default:
      return -1;
  }
}

INT_PTR DlgPresetCommand(DriverContext* ctx, DialogDesc* dialog, HWND window, WORD command) {
  SheetState* s = Sheet(ctx);
  if (!s) return 0;
  if (command == kCmdSaveNewPreset) OptRaiseChangeFlags(ctx, kChangePresetStore);
  if (DlgDialogRuleRefuses(ctx, dialog)) {
    OptClearChangeFlags(ctx, kChangePresetStore);
    PageRefresh(ctx, dialog, FALSE);
    return 0;
  }
  if (command == kCmdOverwritePreset) {
    WCHAR name[kTextChars];
    PresetName(ctx, name);
    if (!name[0]) {
      DlgShowMessage(ctx, window, kMessageNoPresetName);
      TellRefused(ctx, dialog, command);
      return 0;
    }
    const int current = CurrentPreset(ctx);
    const int n = FindPresetByName(ctx, name, current);
    if (n == 0 || (n > 0 && !ListIsPresetWritable(ctx, n))) {
      DlgShowMessage(ctx, window, kMessageReadOnlyPreset);
      TellRefused(ctx, dialog, command);
      return 0;
    }
    if (n > 0 && n != current) {
      if (DlgShowMessageStyled(ctx, window, kMessageDuplicatePreset, kMessageStyleWarning, MB_YESNO) !=
          IDYES) {
        TellRefused(ctx, dialog, command);
        return 0;
      }
      OptSet(ctx, kdmPresetNo, kPresetChoiceBase + n);
    }
  } else if (DlgOpenSubDialog(ctx, kSubDialogMask, kDialogSavePreset, window) == IDCANCEL) {
    return 0;
  }
  HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // A save that fails is shown with the system's reason and ends there: the
  // sheet stays open and the list keeps only presets whose files hold them.
  auto failed = [&](DWORD code) {
    SetCursor(before);
    if (code == ERROR_SUCCESS)
      DlgShowMessage(ctx, window, kMessagePresetListFull);
    else
      DlgShowSystemError(ctx, code, window);
    TellRefused(ctx, dialog, command);
    PageRefresh(ctx, dialog, FALSE);
    return 0;
  };
  if (OptGet(ctx, kdmPresetNo) < kPresetChoiceBase) {
    // A new preset: its settings file is written first, and only a written
    // file joins the list (the first preset of an empty list included).
    WCHAR file[MAX_PATH + 1] = {};
    WCHAR name[kTextChars];
    WCHAR comment[kTextChars];
    PresetName(ctx, name);
    PresetComment(ctx, comment);
    const int count = ListGetPresetCount(ctx);
    if (count >= kPresetSlots) return failed(ERROR_SUCCESS);
    if (!CtxNextUserSettingsFile(ctx, file, MAX_PATH + 1)) return failed(ERROR_FILE_EXISTS);
    SetLastError(ERROR_SUCCESS);
    if (!SetFileSave(file, kSfPreset, ctx))
      return failed(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    UcfPresetAppend(ctx, file, name, comment);
    if (ListGetPresetCount(ctx) != count + 1) {
      // The list did not take it (its model INI cannot be written): the file
      // just written goes again, no other preset is written over, the user is
      // told and the sheet stays open.
      DeleteFileW(file);
      SetCursor(before);
      OptClearChangeFlags(ctx, kChangePresetStore);
      DlgShowMessage(ctx, window, kMessagePresetNotSaved);
      TellRefused(ctx, dialog, command);
      PageRefresh(ctx, dialog, FALSE);
      return 0;
    }
    OptSet(ctx, kdmPresetNo, kPresetChoiceBase + count);
  } else {
    ListEnsurePresetFileName(ctx, CurrentPreset(ctx));
    const int n = CurrentPreset(ctx);
    SetLastError(ERROR_SUCCESS);
    if (n >= 0 && n < kPresetSlots && !ListSavePresetSlot(ctx, n))
      return failed(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
  }
  const int n = CurrentPreset(ctx);
  PageRefreshPresetControls(ctx);
  if (n >= 0 && n < kPresetSlots) OptSet(ctx, kdmPresetNo, kPresetChoiceBase + n);
  OptClearChangeFlags(ctx, kChangePresetSavePending);
  PostMessageW(window, WM_COMMAND, kMsgPressOk, 0);
  SetCursor(before);
  PageRefresh(ctx, dialog, FALSE);
  return 0;
}

void DlgReloadPresetPage(DriverContext* ctx, DialogDesc* dialog) {
  if (!ctx || !dialog || dialog->id != kDialogPresetPage) return;
  DialogItem* list = TblFindDialogItem(ctx, dialog, kPresetIconList);
  if (!list) return;
  const auto slot = static_cast<WORD>(OptGet(ctx, kdmPresetNo) - kPresetChoiceBase);
  // A preset in force whose file is kept for another model, language or
  // version cannot be read here: the settings in force are its own already.
  if (slot >= kPresetSlots || ListIsPresetMadeElsewhere(ctx, slot)) return;
  constexpr WORD kept[] = {dmDefaultSource, kdmMediaType, kdmOutputTrayID, dmColor};
  UINT64 values[4];
  for (int i = 0; i < 4; ++i) values[i] = OptGet(ctx, kept[i]);
  // The preset in force loaded again stores what most keys hold already: only
  // what it really changes is marked, or every command of the page (a dialog
  // that only shows something, the preset list itself) would look like a
  // change of the settings and put the preset out of force.
  KeptMarks marks = CtxKeepMarks(ctx);
  ListLoadPresetSlot(ctx, slot);
  for (int i = 0; i < 4; ++i) OptSet(ctx, kept[i], values[i]);
  DlgRunItemAction(ctx, dialog, list->node, list->actionKind);
  CtxPutBackMarks(ctx, &marks);
}

const ControlSizeRow* DlgFindControlSize(WORD controlId) { return TblFindControlSize(controlId); }

BOOL DlgMeasureItem(MEASUREITEMSTRUCT* measure) {
  const ControlSizeRow* row = measure ? DlgFindControlSize(static_cast<WORD>(measure->CtlID)) : nullptr;
  if (!row) return FALSE;
  if (row->width > 0) measure->itemWidth = static_cast<UINT>(row->width);
  if (row->height > 0) measure->itemHeight = static_cast<UINT>(row->height);
  return TRUE;
}

INT_PTR DlgCommonInitHook(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT message) {
  if (!ctx || !dialog || item || message != WM_INITDIALOG || !dialog->window) return 0;
  WCHAR text[kTextChars];
  if (dialog->id == kDialogLayoutPage) {
    const DialogItem* overlay = TblFindDialogItem(ctx, dialog, kOverlayButton);
    if (overlay && !OptIsValueDisabled(ctx, overlay->node, overlay->controlId)) {
      UiResLoadLibraryString(ctx, kStringOverlayStamp, text, kTextChars, TRUE);
      SetDlgItemTextW(dialog->window, kStampChoice, text);
    }
    if (CtxHasCapability(kCapabilityNupText)) {
      UiResLoadLibraryString(ctx, kStringNupSpecial, text, kTextChars, TRUE);
      SetDlgItemTextW(dialog->window, kNupChoice, text);
    }
  } else if (dialog->id == kDialogOptions) {
    const bool longFirst = OptGetRaw(ctx, kdmMachineTypeFeed) == 0;
    UiResLoadLibraryString(ctx, longFirst ? kStringFeedLongEdge : kStringFeedShortEdge, text, kTextChars,
                           TRUE);
    SetDlgItemTextW(dialog->window, kFeedRadioA, text);
    UiResLoadLibraryString(ctx, longFirst ? kStringFeedShortEdge : kStringFeedLongEdge, text, kTextChars,
                           TRUE);
    SetDlgItemTextW(dialog->window, kFeedRadioB, text);
  }
  return 0;
}

namespace {

int InstallMessageBox(DriverContext* ctx, UINT stringId, UINT style) {
  return DlgShowMessageStyled(ctx, nullptr, static_cast<WORD>(stringId), static_cast<WORD>(style & 0xFFF0),
                              static_cast<WORD>(style & 0xF));
}

// The pack install shows the options dialog without its Cancel button; the
// answer is 1 when it was confirmed.
int InstallSubDialog(DriverContext* ctx, UINT dialogId, int mode) {
  if (!ctx || !ctx->work) return 0;
  SheetState& s = ctx->work->sheet;
  s.hideCancel = 1;
  const int result =
      DlgOpenSubDialog(ctx, static_cast<WORD>(mode), static_cast<WORD>(dialogId), GetActiveWindow());
  s.hideCancel = 0;
  return result == IDOK ? 1 : 0;
}

}  // namespace

void DlgInstallSubDialogSeams() {
  CtxSetSubDialogOpener(DlgOpenSubDialog);
  CtxSeams().sheets.commonInitHook = DlgCommonInitHook;
  InstSeams& inst = InstSeamsInUse();
  inst.messageBox = InstallMessageBox;
  inst.subDialog = InstallSubDialog;
}
