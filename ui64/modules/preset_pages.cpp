// The preset module's pages: the preset choosers and name fields of the main
// pages, the preset page's buttons, the save-preset dialog (1032) and the
// maintenance dialog (1007), and the preset commands of the sheets (11111
// saves the settings as a new preset, 22222 overwrites the selected one; both
// then press the sheet's OK).

#include "common/context/context_fields.h"
#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/install/default_lists.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/modules/preset_list_keys.h"
#include "common/names/driver_files.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/item_filters.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "common/tables/settings_layout.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/devquery/device_query.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/file_dialogs.h"
#include "ui64/sheets/page_help.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/page_refreshers.h"
#include "ui64/sheets/page_reinit.h"
#include "ui64/sheets/preset_names.h"
#include "ui64/sheets/value_change.h"

namespace {

constexpr WORD kPresetPage = 1001;         // KPD_IDD_PRESET
constexpr WORD kMaintenanceDialog = 1007;  // KPD_IDD_MAINTENANCE
constexpr WORD kSaveDialog = 1032;         // KPD_IDD_DIALOG_SAVE_PRESET
constexpr WORD kEditPage = 1003;           // KPD_IDD_EDIT
constexpr WORD kPresetList = 2001;         // KPD_IDC_PRESET_ICONLIST
constexpr WORD kPresetDefault = 2034;      // KPD_IDC_PRESET_BUTTON_DEFAULT
constexpr WORD kPresetChange = 2003;       // KPD_IDC_PRESET_BUTTON_CHANGE
constexpr WORD kPresetUtility = 3010;      // KPD_IDC_PRESET_BUTTON_UTILITY
constexpr WORD kListMenu = 20001;          // the preset list's shortcut menu
constexpr WORD kMenuChange = 20002;        // its command: the change button
constexpr WORD kMenuMaintenance = 20003;   // its command: the maintenance button
constexpr WORD kFeatureNotification = 1;   // the utility button's probe
constexpr DWORD kProbeSupportOnly = 1;
constexpr WORD kEditPageName = 2389;
constexpr WORD kSaveName = 2452;
constexpr WORD kMaintList = 2139;  // KPD_IDC_MAINTENANCE_ICONLIST
constexpr WORD kMaintDelete = 2140;
constexpr WORD kMaintMoveBack = 2143;
constexpr WORD kMaintMoveNext = 2144;
constexpr WORD kMaintName = 2145;
constexpr WORD kMaintComment = 2146;
constexpr WORD kMaintRefresh = 2141;  // KPD_IDC_MAINTENANCE_BUTTON_REFRESH
constexpr WORD kMaintLoad = 2142;     // KPD_IDC_MAINTENANCE_BUTTON_PRESET_LOAD
constexpr WORD kImportDialog = 4001;  // KPD_FILEOPEN
constexpr WORD kMaintSummary = 2148;  // KPD_IDC_MAINTENANCE_STATUS
constexpr WORD kMaintListOption = 1545;
constexpr UINT64 kNoPreset = 118;
constexpr UINT64 kFirstPreset = 119;
constexpr int kSlots = kUcfPresetSlots;
constexpr int kTextChars = 1025;
constexpr DWORD kChangeSaveAndOk = 0x800000;
constexpr DWORD kChangeSettingChanged = 0x10000000;

// Preset strings.
constexpr WORD kStrCopyOf = 564;
constexpr WORD kStrReadOnly = 10024;
constexpr WORD kStrEmptyName = 10031;
constexpr WORD kStrOverwrite = 10032;
constexpr WORD kStrListFull = 10049;
constexpr WORD kStrDuplicate = 10052;
constexpr WORD kStrAskDelete = 10016;

// {page, chooser, name field, maintenance button}.
struct PagePresetItems {
  WORD page, chooser, name, maintenance;
};
constexpr PagePresetItems kPages[] = {
    {1002, 2036, 2388, 2037}, {1003, 2078, 2389, 2079}, {1004, 2095, 2390, 2096}, {1005, 2109, 2391, 2114},
    {1042, 2713, 2733, 2714}, {4016, 2921, 2924, 2922}, {4030, 3112, 3113, 3114},
};
constexpr WORD kPresetPageMaintenance = 2002;
constexpr WORD kPresetSheetMask = 0x10;  // the pages of the preset-editing sheet

const PagePresetItems* PageRow(WORD page) {
  for (const PagePresetItems& row : kPages)
    if (row.page == page) return &row;
  return nullptr;
}

// The slot of the preset in force, -1 with none.
int CurrentSlot(DriverContext* ctx) {
  const auto choice = static_cast<LONG>(OptGet(ctx, opt::kdmPresetNo));
  const LONG slot = choice - static_cast<LONG>(kFirstPreset);
  return slot >= 0 && slot < kSlots ? static_cast<int>(slot) : -1;
}

void ReadListText(DriverContext* ctx, int slot, int kind, WCHAR* out) {
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, slot, kind);
  SysIniReadString(CtxGetPrinterSection(ctx), key, TEXT(""), out, kTextChars, CtxGetModelIniPath(ctx));
}

DialogItem* PresetListItem(DriverContext* ctx) {
  return TblFindDialogItem(ctx, TblFindDialog(ctx, kPresetPage), kPresetList);
}

// The preset list's value change (its rules follow the new preset).
void PresetValueChange(DriverContext* ctx) {
  if (DialogItem* list = PresetListItem(ctx))
    DlgOnValueChange(ctx, TblFindDialog(ctx, kPresetPage), list, 0, FALSE);
}

// Slot `slot` loaded and made the preset in force.
void SelectSlot(DriverContext* ctx, DialogDesc* dialog, int slot) {
  ListLoadPresetSlot(ctx, slot);
  OptSet(ctx, opt::kdmPresetNo, kFirstPreset + static_cast<UINT64>(slot));
  PresetValueChange(ctx);
  PageRefreshPresetControls(ctx);
  if (dialog) PageRefresh(ctx, dialog, FALSE);
}

// The index of the first preset named `name`; with several, the hint slot
// wins. -1 when none.
int FindIndex(DriverContext* ctx, const WCHAR* name, int hint) {
  int found = -1;
  const int count = ListGetPresetCount(ctx);
  for (int i = 0; i < count && i < kSlots; ++i) {
    WCHAR text[kTextChars];
    ReadListText(ctx, i, kListKeyName, text);
    if (lstrcmpW(text, name) != 0) continue;
    if (found < 0) found = i;
    if (hint >= 0 && i == hint) return i;
  }
  return found;
}

void ItemText(DriverContext* ctx, WORD option, WCHAR* out) {
  out[0] = 0;
  OptGetString(ctx, OptFindKey(ctx, option), out, kTextChars);
}

// `text` as the option would hold it (cut to its field); the option keeps
// `current`, its own text.
void AsItemText(DriverContext* ctx, WORD option, WCHAR* text, const WCHAR* current) {
  OptionKey* key = OptFindKey(ctx, option);
  if (!key) return;
  OptSetString(ctx, key, text);
  ItemText(ctx, option, text);
  OptSetString(ctx, key, current);
}

// ---- the choosers and name fields of the main pages

// The chooser shows the preset in force (none when it does not offer it).
void ShowCurrent(DriverContext* ctx, HWND combo) {
  const int slot = CurrentSlot(ctx);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  LRESULT shown = -1;
  for (LRESULT i = 0; slot >= 0 && i < count && shown < 0; ++i)
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
        static_cast<LRESULT>(kFirstPreset + static_cast<UINT64>(slot)))
      shown = i;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
}

// The presets by name, each with its slot as item data. A preset whose file
// is kept for another model, language or version is not offered: this
// context cannot read it.
void FillChooser(DriverContext* ctx, DialogItem* item) {
  HWND combo = item->window;
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int count = ListGetPresetCount(ctx);
  for (int i = 0; i < count && i < kSlots; ++i) {
    if (ListIsPresetMadeElsewhere(ctx, i)) continue;
    WCHAR name[kTextChars];
    ReadListText(ctx, i, kListKeyName, name);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(kFirstPreset + i));
  }
  ShowCurrent(ctx, combo);
}

// Any command of a chooser: the preset it shows put in force when it is not
// the one in force already. True when it was.
bool ChooserChanged(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item->window) return false;
  const LRESULT chosen = SendMessageW(item->window, CB_GETCURSEL, 0, 0);
  if (chosen < 0 || chosen >= kSlots) return false;
  const auto data =
      static_cast<UINT64>(SendMessageW(item->window, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
  if (data < kFirstPreset || data >= kFirstPreset + kSlots || data == OptGet(ctx, opt::kdmPresetNo))
    return false;
  ListFreePresetSnapshots(ctx);
  SelectSlot(ctx, dialog, static_cast<int>(data - kFirstPreset));
  if (dialog->window)
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
  return true;
}

// ---- the pending values: the settings-file keys beyond the layout groups
// (the installed options and trays the device reported) as they stood when
// the maintenance dialog rebuilt the preset list, put back when it closes.

struct PendingValue {
  WORD id;  // 0 ends the list
  UINT64 value;
};
constexpr WORD kExtendedFirst = 10001, kExtendedLast = 10434;
constexpr WORD kCustomMediaFirst = 1495, kCustomMediaLast = 1543;

PendingValue*& Pending(DriverContext* ctx) {
  return *reinterpret_cast<PendingValue**>(&ctx->work->fileWork.pendingValues);
}

void FreePending(DriverContext* ctx) {
  SysFree(Pending(ctx));
  Pending(ctx) = nullptr;
}

bool PendingKey(DriverContext* ctx, WORD id) {
  return OptFindKey(ctx, id) && (SetFileItemFilterExtended(id) || SetFileItemFilterCustomMedia(id, ctx));
}

void CollectPending(DriverContext* ctx) {
  FreePending(ctx);
  size_t n = 0;
  for (WORD id = kCustomMediaFirst; id <= kCustomMediaLast; ++id) n += PendingKey(ctx, id) ? 1 : 0;
  for (WORD id = kExtendedFirst; id <= kExtendedLast; ++id) n += PendingKey(ctx, id) ? 1 : 0;
  auto* list = static_cast<PendingValue*>(SysAllocZero(sizeof(PendingValue) * (n + 1)));
  if (!list) return;
  size_t at = 0;
  auto take = [&](WORD first, WORD last) {
    for (WORD id = first; id <= last && at < n; ++id)
      if (PendingKey(ctx, id)) list[at++] = PendingValue{id, OptGetRaw(ctx, id)};
  };
  take(kCustomMediaFirst, kCustomMediaLast);
  take(kExtendedFirst, kExtendedLast);
  Pending(ctx) = list;
}

// After the maintenance dialog: the values kept by a refresh go back into
// their keys and the lists that depend on them are filled again.
void StorePending(DriverContext* ctx) {
  PendingValue* list = Pending(ctx);
  if (!list) return;
  for (const PendingValue* p = list; p->id != 0; ++p) OptSetRaw(ctx, p->id, p->value);
  FreePending(ctx);
  PageRefreshSourceCombos(ctx);
  PageRefreshOutputTrayCombos(ctx);
  PageRefreshPaperSizeCombos(ctx);
}

// The maintenance dialog opened from a page; afterwards its selection is
// the preset in force. With no preset in force (the settings were edited)
// the list selects none and nothing is loaded, before or after: settings
// changed on the pages stay unless a preset is chosen in the dialog.
void OpenMaintenance(DriverContext* ctx, DialogDesc* dialog, DialogItem* button, WPARAM wp, LPARAM lp) {
  int slot = CurrentSlot(ctx);
  if (slot >= 0 && ListIsPresetMadeElsewhere(ctx, slot)) slot = -1;
  OptSet(ctx, kMaintListOption, slot < 0 ? kNoPreset : kFirstPreset + static_cast<UINT64>(slot));
  if (slot >= 0) {
    ListLoadPresetSlot(ctx, slot);
    PresetValueChange(ctx);
  }
  SheetState& sheet = ctx->work->sheet;
  const LONG guard = sheet.actionGuard;
  CtlCommand(ctx, dialog, button, wp, lp);
  // The button's own rules open the dialog where they name it; else it is
  // opened here.
  const DialogDesc* maintenance = TblFindDialog(ctx, kMaintenanceDialog);
  if (sheet.actionGuard == guard && maintenance && !maintenance->window)
    UcfRunSubDialog(ctx, kMaintenanceDialog, dialog->window);
  StorePending(ctx);
  int chosen =
      static_cast<int>(static_cast<LONG>(OptGet(ctx, kMaintListOption)) - static_cast<LONG>(kFirstPreset));
  if (chosen < 0) {
    // None chosen: the settings stay as they are, the list as the dialog left it.
    PageRefreshPresetControls(ctx);
    PageRefresh(ctx, dialog, FALSE);
    return;
  }
  if (chosen >= ListGetPresetCount(ctx) || ListIsPresetMadeElsewhere(ctx, chosen)) chosen = 0;
  SelectSlot(ctx, dialog, chosen);
}

// ---- the preset page's change and utility buttons and the list's menu

// After the preset-editing sheet was cancelled its settings are back, but a
// stamp made or deleted in it stays in the stamp list: the stamp in force is
// loaded again while it exists, else the watermark goes off.
void RecheckWatermark(DriverContext* ctx) {
  const UINT64 id = OptGetRaw(ctx, opt::kdmWmID);
  const int stamps = ListGetStampCount(ctx);
  if (OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) != 0 && stamps > 0 && id < static_cast<UINT64>(stamps)) {
    const UINT64 kind = OptGetRaw(ctx, opt::kdmWmKind);
    if (kind >= 1 && kind <= 3) {
      ListLoadStamp(ctx, static_cast<int>(id));
      OptSet(ctx, opt::kdmWmID, id);
    }
    return;
  }
  // Written only where it differs: a store marks the key changed, and the
  // preset in force would give way to "no preset".
  if (OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) != 0) OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 0);
  if (OptGetRaw(ctx, opt::kdmWmID) != 0) OptSet(ctx, opt::kdmWmID, 0);
}

// The change button: the detail pages as a sheet of their own, starting on
// the layout page, whose OK saves the settings as a new preset, overwrites
// the one in force, or offers both; a preset it added is put in force.
void ChangePreset(DriverContext* ctx, DialogDesc* page) {
  const int count = ListGetPresetCount(ctx);
  const int slot = CurrentSlot(ctx);
  DWORD offer = kChangePresetSaveAsNew;
  if (slot >= 0 && ListIsPresetWritable(ctx, slot))
    offer = count < kSlots ? kChangePresetSaveAsNew | kChangePresetOverwrite : kChangePresetOverwrite;
  OptRaiseChangeFlags(ctx, offer);
  if (OptGet(ctx, opt::kdmPresetNo) == kNoPreset)
    if (DialogItem* list = PresetListItem(ctx)) DlgRunItemAction(ctx, page, list->node, list->actionKind);
  UcfOpenSubDialog(ctx, kPresetSheetMask, kEditPage, page->window);
  // The sheet's first page takes the offer; a sheet that never opened leaves it.
  OptClearChangeFlags(ctx, kChangePresetSaveAsNew | kChangePresetOverwrite);
  if (!ctx->work->sheet.applied) {
    // The settings are those from before the sheet; what the stamp loaded
    // again leaves as it was is no change for the preset in force.
    KeptMarks marks = CtxKeepMarks(ctx);
    RecheckWatermark(ctx);
    CtxPutBackMarks(ctx, &marks);
  }
  if (ListGetPresetCount(ctx) == count + 1) {
    ListLoadPresetSlot(ctx, count);
    OptSet(ctx, opt::kdmPresetNo, kFirstPreset + static_cast<UINT64>(count));
    PresetValueChange(ctx);
    PageRefreshPresetControls(ctx);
  }
  if (HWND list = UcfItemWindow(page, kPresetList, ctx)) InvalidateRect(list, nullptr, TRUE);
}

// A right click on the preset list: the entry under the mouse is selected as
// a click selects it, and the list's menu offers the maintenance and change
// buttons (an entry greyed while its button is).
void ShowListMenu(DriverContext* ctx, DialogDesc* page, DialogItem* list, LPARAM lp) {
  HWND window = list->window;
  if (!window || !IsWindowEnabled(window)) return;
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  SendMessageW(window, WM_LBUTTONUP, 0, lp);
  HMODULE library = UiResLoad(ctx);
  HMENU menu = library ? LoadMenuW(library, MAKEINTRESOURCEW(kListMenu)) : nullptr;
  if (!menu) return;
  if (HMENU popup = GetSubMenu(menu, 0)) {
    int position = 0;
    for (WORD button : {kPresetPageMaintenance, kPresetChange}) {
      HWND b = UcfItemWindow(page, button, ctx);
      EnableMenuItem(popup, static_cast<UINT>(position++),
                     MF_BYPOSITION | (b && IsWindowEnabled(b) ? MF_ENABLED : MF_GRAYED));
    }
    POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    ClientToScreen(window, &at);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, page->window, nullptr);
  }
  DestroyMenu(menu);
}

// A command of the list's menu: a click of its button.
int MenuCommand(DriverContext* ctx, DialogDesc* page, WPARAM wp) {
  const WORD button = LOWORD(wp) == kMenuChange ? kPresetChange : kPresetPageMaintenance;
  if (HWND b = UcfItemWindow(page, button, ctx))
    PostMessageW(page->window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(b));
  return 1;
}

int PageMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                LPARAM lp) {
  const PagePresetItems* row = PageRow(dialog->id);
  if (!item) {
    if (message == kMsgRefused && row) {
      if (HWND name = UcfItemWindow(dialog, row->name, ctx)) SetFocus(name);
      return 1;
    }
    if (dialog->id == kPresetPage && message == WM_COMMAND && HIWORD(wp) == 0 &&
        (LOWORD(wp) == kMenuChange || LOWORD(wp) == kMenuMaintenance))
      return MenuCommand(ctx, dialog, wp);
    return 0;
  }
  const WORD id = item->controlId;
  if (row && id == row->chooser) {
    if (message == WM_INITDIALOG) {
      FillChooser(ctx, item);
      return 1;
    }
    if (message == WM_COMMAND && LOWORD(wp) == id) {
      // The selection is the module's; the chooser's other notifications
      // (its focus leaving as a dialog opens over the page) change nothing
      // and are left to the combo.
      const bool changed = ChooserChanged(ctx, dialog, item);
      return changed || HIWORD(wp) == CBN_SELCHANGE ? 1 : 0;
    }
    if (message == WM_PAINT) {
      if (item->window) ShowCurrent(ctx, item->window);
      return 1;
    }
    return 0;
  }
  if (row && id == row->name && message == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == EN_KILLFOCUS) {
    CtlCommand(ctx, dialog, item, wp, lp);
    PageRefreshPresetControls(ctx);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == BN_CLICKED &&
      ((row && id == row->maintenance) || (dialog->id == kPresetPage && id == kPresetPageMaintenance))) {
    OpenMaintenance(ctx, dialog, item, wp, lp);
    return 1;
  }
  if (dialog->id == kPresetPage && message == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == BN_CLICKED) {
    if (id == kPresetDefault) {
      SelectSlot(ctx, dialog, 0);
      return 1;
    }
    if (id == kPresetChange) {
      ChangePreset(ctx, dialog);
      return 1;
    }
    if (id == kPresetUtility && UcfFeatureEnabled(ctx, kFeatureNotification, 0)) {
      OptProbePrintNotification(ctx, kProbeSupportOnly);
      CtlCommand(ctx, dialog, item, wp, lp);
      return 1;
    }
  }
  if (dialog->id == kPresetPage && id == kPresetList && message == WM_RBUTTONDOWN) {
    ShowListMenu(ctx, dialog, item, lp);
    return 0;
  }
  if (dialog->id == kPresetPage && id == kPresetList && message == WM_LBUTTONDBLCLK) {
    HWND change = UcfItemWindow(dialog, kPresetChange, ctx);
    if (change && IsWindowEnabled(change))
      PostMessageW(dialog->window, WM_COMMAND, MAKEWPARAM(kPresetChange, BN_CLICKED),
                   reinterpret_cast<LPARAM>(change));
    return 0;
  }
  return 0;
}

// ---- the save-preset dialog

void SaveDialogInit(DriverContext* ctx) {
  WCHAR name[kTextChars];
  ItemText(ctx, opt::wdmPresetName, name);
  if (!name[0] || FindIndex(ctx, name, CurrentSlot(ctx)) < 0) return;
  WCHAR proposed[kTextChars];
  UcfUiString(ctx, kStrCopyOf, proposed, kTextChars);
  const int used = lstrlenW(proposed);
  lstrcpynW(proposed + used, name, kTextChars - used);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), proposed);
}

// 1 when the name may be saved (kdmPresetNo then names the slot it goes
// to, 118 for a new one); 0 after a refusal shown to the user.
int SaveDialogOk(DriverContext* ctx, HWND window) {
  WCHAR name[kTextChars];
  if (HWND field = GetDlgItem(window, kSaveName)) {
    GetWindowTextW(field, name, kTextChars);
    OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), name);
  }
  ItemText(ctx, opt::wdmPresetName, name);
  const int current = CurrentSlot(ctx);
  if (!name[0]) {
    UcfWarn(ctx, window, kStrEmptyName, kSaveName);
    return 0;
  }
  int found = FindIndex(ctx, name, current);
  if (current >= 0) {
    if (found >= 0 && found != current) {
      UcfWarn(ctx, window, kStrDuplicate, kSaveName);
      return 0;
    }
    found = current;
  }
  if (found < 0 && ListGetPresetCount(ctx) >= kSlots) {
    UcfWarn(ctx, window, kStrListFull, kSaveName);
    return 0;
  }
  // The preset found is overwritten: refused when its file is read-only (the
  // installed first preset is), the first preset included.
  if (found >= 0 && !ListIsPresetWritable(ctx, found)) {
    UcfWarn(ctx, window, kStrReadOnly, kSaveName);
    return 0;
  }
  if (current < 0 && found > 0 && DlgMessageBox(ctx, window, kStrOverwrite, MB_YESNO) != IDYES) {
    if (HWND field = GetDlgItem(window, kSaveName)) SetFocus(field);
    return 0;
  }
  OptSet(ctx, opt::kdmPresetNo, found < 0 ? kNoPreset : kFirstPreset + static_cast<UINT64>(found));
  return 1;
}

int SaveDialogMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp) {
  if (ctx->work->changeWord & kChangeSettingChanged) {
    OptSet(ctx, opt::kdmPresetNo, kNoPreset);
    OptClearChangeFlags(ctx, kChangeSettingChanged);
  }
  if (item) return 0;
  if (message == WM_INITDIALOG) {
    SaveDialogInit(ctx);
    return 0;
  }
  if (message == kMsgRefused) {
    if (HWND field = UcfItemWindow(dialog, kSaveName, ctx)) SetFocus(field);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wp) == IDOK && dialog->window)
    return SaveDialogOk(ctx, dialog->window) ? 0 : 1;
  return 0;
}

// ---- the maintenance dialog

int MaintSelected(DriverContext* ctx, const DialogDesc* dialog) {
  HWND list = UcfItemWindow(dialog, kMaintList, ctx);
  return list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
}

void FillMaintList(DriverContext* ctx, const DialogDesc* dialog) {
  HWND list = UcfItemWindow(dialog, kMaintList, ctx);
  if (!list) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const int count = ListGetPresetCount(ctx);
  for (int i = 0; i < count && i < kSlots; ++i) {
    // The entry's text is what the cell shows, the preset's name (a screen
    // reader reads it); a preset without one is named by its number.
    WCHAR name[kTextChars];
    ReadListText(ctx, i, kListKeyName, name);
    if (!name[0]) UiResLoadString(ctx, static_cast<UINT>(kFirstPreset + i), name, kTextChars, FALSE);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(kFirstPreset + i));
  }
}

// Entry n selected in the list, loaded and made the list's choice. An entry
// whose file is kept for another model, language or version (greyed) shows
// its name and comment only: it can be moved or deleted here, and its file
// is not read.
void MaintChoose(DriverContext* ctx, DialogDesc* dialog, int n) {
  if (HWND list = UcfItemWindow(dialog, kMaintList, ctx))
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
  if (ListIsPresetMadeElsewhere(ctx, n))
    ListReadPresetNameAndComment(ctx, n);
  else
    ListLoadPresetSlot(ctx, n);
  OptSet(ctx, kMaintListOption, kFirstPreset + static_cast<UINT64>(n));
  if (DialogItem* list = TblFindDialogItem(ctx, dialog, kMaintList))
    DlgOnValueChange(ctx, dialog, list, 0, FALSE);
}

// The dialog shown anew. Its summary, which shows the settings in force (an
// entry chosen loaded its own), is built again at its next paint.
void MaintShowAnew(DriverContext* ctx, DialogDesc* dialog) {
  PageRefresh(ctx, dialog, FALSE);
  if (HWND summary = UcfItemWindow(dialog, kMaintSummary, ctx)) InvalidateRect(summary, nullptr, FALSE);
}

// Entry n chosen and the dialog shown anew.
void MaintSelect(DriverContext* ctx, DialogDesc* dialog, int n) {
  MaintChoose(ctx, dialog, n);
  MaintShowAnew(ctx, dialog);
}

void SwapEntries(DriverContext* ctx, int a, int b) {
  for (int kind : {kListKeyPath, kListKeyName, kListKeyComment}) {
    WCHAR keyA[kListKeyChars], keyB[kListKeyChars], textA[kTextChars], textB[kTextChars];
    ListMakePresetKey(keyA, a, kind);
    ListMakePresetKey(keyB, b, kind);
    const WCHAR* section = CtxGetPrinterSection(ctx);
    const WCHAR* file = CtxGetModelIniPath(ctx);
    SysIniReadString(section, keyA, TEXT(""), textA, kTextChars, file);
    SysIniReadString(section, keyB, TEXT(""), textB, kTextChars, file);
    SysIniWriteString(section, keyA, textB, file);
    SysIniWriteString(section, keyB, textA, file);
  }
  ListFreePresetSnapshots(ctx);
}

void MaintMove(DriverContext* ctx, DialogDesc* dialog, bool back) {
  const int s = MaintSelected(ctx, dialog);
  const int c = ListGetPresetCount(ctx);
  int target = s;
  if (back && s > 0) target = s - 1;
  if (!back && s >= 0 && s < c - 1) target = s + 1;
  if (target == s || s <= 0 || target <= 0) return;
  SwapEntries(ctx, s, target);
  PageRefreshPresetControls(ctx);
  FillMaintList(ctx, dialog);
  MaintSelect(ctx, dialog, target);
}

// The last of `c` entries removed from the list.
void DropLastEntry(DriverContext* ctx, int c) {
  const WCHAR* section = CtxGetPrinterSection(ctx);
  const WCHAR* file = CtxGetModelIniPath(ctx);
  for (int kind : {kListKeyPath, kListKeyName, kListKeyComment}) {
    WCHAR key[kListKeyChars];
    ListMakePresetKey(key, c - 1, kind);
    SysIniWriteString(section, key, TEXT(""), file);
  }
  WCHAR count[16];
  wsprintfW(count, TEXT("%d"), c - 1);
  SysIniWriteString(section, TEXT("Count"), count, file);
  ListFreePresetSnapshots(ctx);
}

void MaintDelete(DriverContext* ctx, DialogDesc* dialog, DialogItem* button) {
  const int s = MaintSelected(ctx, dialog);
  const int c = ListGetPresetCount(ctx);
  if (s <= 0 || s >= c) return;
  // The button's alert asks; without one in the description the list's own
  // question (string 10016) does.
  const WORD answer = button->node ? DlgRunItemAlert(ctx, dialog, button->node) : 0;
  if (answer == 0 ? DlgAskOkCancel(ctx, dialog->window, kStrAskDelete) != IDOK
                  : answer != IDOK && answer != IDYES)
    return;
  for (int i = s; i + 1 < c; ++i) SwapEntries(ctx, i, i + 1);
  DropLastEntry(ctx, c);
  PageRefreshPresetControls(ctx);
  FillMaintList(ctx, dialog);
  MaintSelect(ctx, dialog, s < c - 1 ? s : c - 2);
}

// Name or comment left: saved into the selected entry unless the name is
// empty. A read-only preset is never saved (the save would overwrite its file
// and drop its mark): a changed name or comment is refused as the save dialog
// refuses it, and the entry's own are shown again.
void MaintFieldLeft(DriverContext* ctx, DialogDesc* dialog) {
  const int s = MaintSelected(ctx, dialog);
  if (s <= 0) return;
  WCHAR name[kTextChars];
  ItemText(ctx, opt::wdmPresetName, name);
  if (!ListIsPresetWritable(ctx, s)) {
    WCHAR comment[kTextChars], storedName[kTextChars], storedComment[kTextChars];
    ItemText(ctx, opt::wdmPresetComment, comment);
    ReadListText(ctx, s, kListKeyName, storedName);
    ReadListText(ctx, s, kListKeyComment, storedComment);
    AsItemText(ctx, opt::wdmPresetName, storedName, name);
    AsItemText(ctx, opt::wdmPresetComment, storedComment, comment);
    if (lstrcmpW(name, storedName) == 0 && lstrcmpW(comment, storedComment) == 0) return;
    UcfWarn(ctx, dialog->window, kStrReadOnly, kMaintName);
    MaintSelect(ctx, dialog, s);
    return;
  }
  if (!name[0]) {
    UcfWarn(ctx, dialog->window, kStrEmptyName, kMaintName);
    if (HWND list = UcfItemWindow(dialog, kMaintList, ctx))
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(s), 0);
    return;
  }
  ListSavePresetSlot(ctx, s);
  PageRefreshPresetControls(ctx);
}
// The preset's name and comment as the settings file itself gives them (the
// printer's section); an empty name becomes the file's name without folder
// and last extension.
void NameOfFile(DriverContext* ctx, const WCHAR* path, WCHAR* name, WCHAR* comment) {
  const WCHAR* section = CtxGetPrinterSection(ctx);
  SysIniReadString(section, TEXT("wdmPresetName"), TEXT(""), name, kTextChars, path);
  SysIniReadString(section, TEXT("wdmPresetComment"), TEXT(""), comment, kTextChars, path);
  if (name[0]) return;
  const WCHAR* base = path;
  for (const WCHAR* p = path; *p; ++p)
    if (*p == u'\\' || *p == u':') base = p + 1;
  lstrcpynW(name, base, kTextChars);
  WCHAR* dot = nullptr;
  for (WCHAR* p = name; *p; ++p)
    if (*p == u'.') dot = p;
  if (dot && dot != name) *dot = 0;
}

// Preset n's settings file is there.
bool PresetFileMade(DriverContext* ctx, int n) {
  WCHAR key[kListKeyChars];
  WCHAR path[kTextChars];
  ListMakePresetKey(key, n, kListKeyPath);
  ListReadPath(ctx, key, path, kTextChars);
  return path[0] && DlgFileExists(path);
}

// One chosen file appended as a preset and selected. The preset list names
// only files of the driver's data folders, so the preset gets a settings
// file of its own there with the chosen file's settings; the chosen file
// itself is only read.
void AppendFile(DriverContext* ctx, DialogDesc* dialog, const WCHAR* path) {
  if (ListGetPresetCount(ctx) >= kSlots) return;
  WCHAR name[kTextChars], comment[kTextChars];
  NameOfFile(ctx, path, name, comment);
  CtxSnapshotPush(ctx);
  CtxSetLastError(ctx, kSfOk);
  const bool loaded =
      SetFileLoad(path, kSfPreset | kSfPresetFilterOnWrite, ctx) != 0 && CtxGetLastError(ctx) == kSfOk;
  int last = -1;
  bool unmade = false;
  if (loaded) {
    UcfPresetAppend(ctx, TEXT(""), name, comment);
    last = ListGetPresetCount(ctx) - 1;
    // Without a settings file of its own the entry would stand for the
    // first preset's: it goes again, and the user is told.
    if (ListEnsurePresetFileName(ctx, last)) ListSavePresetFile(ctx, last);
    if (!PresetFileMade(ctx, last)) {
      DropLastEntry(ctx, last + 1);
      last = -1;
      unmade = true;
    }
  }
  CtxSnapshotPop(ctx, TRUE);
  if (unmade) DlgShowSystemError(ctx, ERROR_CANNOT_MAKE, dialog->window);
  if (last < 0) return;
  FillMaintList(ctx, dialog);
  MaintChoose(ctx, dialog, last);
  PageRefreshPresetControls(ctx);
}

// Load: the settings-file dialog (the button's own rules, or the import
// dialog); each file it confirmed becomes a preset at the end of the list.
void MaintLoad(DriverContext* ctx, DialogDesc* dialog, DialogItem* button, WPARAM wp, LPARAM lp) {
  if (ListGetPresetCount(ctx) >= kSlots) return;
  WCHAR* chosen = UcfPresetGetChosenPath(ctx);
  if (!chosen) return;
  chosen[0] = 0;
  if (button->node)
    CtlCommand(ctx, dialog, button, wp, lp);
  else
    UcfRunSubDialog(ctx, kImportDialog, dialog->window);
  if (!chosen[0]) return;
  WCHAR path[kUcfChosenPathChars];
  lstrcpynW(path, chosen, static_cast<int>(kUcfChosenPathChars));
  const WORD offset = UcfPresetGetChosenNameOffset();
  const size_t length = static_cast<size_t>(lstrlenW(path));
  bool several = false;
  for (size_t i = offset; offset > 0 && i < length; ++i) several = several || path[i] == u' ';
  if (!several) {
    AppendFile(ctx, dialog, path);
  } else {
    // The folder, then the names after it, each after a blank.
    size_t folderEnd = offset;
    while (folderEnd > 0 && path[folderEnd - 1] == u' ') --folderEnd;
    for (size_t at = offset; at < length;) {
      while (at < length && path[at] == u' ') ++at;
      size_t end = at;
      while (end < length && path[end] != u' ') ++end;
      if (end > at) {
        WCHAR file[kUcfChosenPathChars];
        const size_t need = folderEnd + 1 + (end - at);
        if (need < kUcfChosenPathChars) {
          size_t k = 0;
          for (size_t i = 0; i < folderEnd; ++i) file[k++] = path[i];
          if (folderEnd && file[k - 1] != u'\\') file[k++] = u'\\';
          for (size_t i = at; i < end; ++i) file[k++] = path[i];
          file[k] = 0;
          AppendFile(ctx, dialog, file);
        }
      }
      at = end;
    }
  }
  MaintShowAnew(ctx, dialog);
}

// Refresh: the device's configuration read again, the preset list rebuilt
// from the installed preset files; the configuration keys are kept for the
// page the dialog returns to.
void MaintRefresh(DriverContext* ctx, DialogDesc* dialog) {
  BidiUpdateWithProgress(ctx, dialog->window);
  DlgUpdateInfoTip(ctx, nullptr, dialog->window, 0, 0);
  CollectPending(ctx);
  InstRefreshPresets(ctx, TRUE);
  FillMaintList(ctx, dialog);
  const int duplicate = UcfPresetWarnDuplicateName(ctx, dialog->window, -1);
  const int n = duplicate < 0 ? 0 : duplicate;
  if (HWND name = UcfItemWindow(dialog, kMaintName, ctx)) {
    SetFocus(name);
    SendMessageW(name, EM_SETSEL, 0, -1);
  }
  MaintSelect(ctx, dialog, n);
}

int MaintMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                 LPARAM lp) {
  if (!item) {
    if (message == WM_INITDIALOG) FreePending(ctx);
    if (message == kMsgPresetChanged) {
      // A duplicate name the search found: the user is told and the entry
      // that repeats it selected.
      if (wp >= static_cast<WPARAM>(ListGetPresetCount(ctx))) return 1;
      UcfWarn(ctx, dialog->window, kStrDuplicate, kMaintName);
      MaintSelect(ctx, dialog, static_cast<int>(wp));
      return 1;
    }
    if (message == WM_COMMAND && LOWORD(wp) == IDOK) {
      // A duplicate name keeps the dialog open (the search's message selects
      // the entry that repeats it).
      return UcfPresetWarnDuplicateName(ctx, dialog->window, -1) < 0 ? 0 : 1;
    }
    return 0;
  }
  const WORD id = item->controlId;
  // The summary of the settings in force follows them at every paint; the
  // paint goes on.
  if (id == kMaintSummary) {
    if (message == WM_PAINT) UcfSummaryBuildText(ctx, dialog, item);
    return 0;
  }
  if (id == kMaintList) {
    if (message == WM_INITDIALOG) {
      FillMaintList(ctx, dialog);
      const int choice = static_cast<int>(static_cast<LONG>(OptGet(ctx, kMaintListOption)) -
                                          static_cast<LONG>(kFirstPreset));
      // No preset in force: no entry is selected.
      if (item->window)
        SendMessageW(item->window, LB_SETCURSEL, static_cast<WPARAM>(choice < 0 ? -1 : choice), 0);
      return 1;
    }
    if (message == WM_PAINT) return 1;
    if (message == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == LBN_SELCHANGE) {
      const int s = MaintSelected(ctx, dialog);
      if (s >= 0) MaintSelect(ctx, dialog, s);
      return 1;
    }
    return 0;
  }
  if (message != WM_COMMAND || LOWORD(wp) != id) return 0;
  switch (id) {
    case kMaintMoveBack:
    case kMaintMoveNext:
      if (HIWORD(wp) == BN_CLICKED) MaintMove(ctx, dialog, id == kMaintMoveBack);
      return 1;
    case kMaintDelete:
      if (HIWORD(wp) == BN_CLICKED) MaintDelete(ctx, dialog, item);
      return 1;
    case kMaintLoad:
      if (HIWORD(wp) == BN_CLICKED) MaintLoad(ctx, dialog, item, wp, lp);
      return 1;
    case kMaintRefresh:
      if (HIWORD(wp) == BN_CLICKED) MaintRefresh(ctx, dialog);
      return 1;
    case kMaintName:
    case kMaintComment:
      if (HIWORD(wp) != EN_CHANGE && HIWORD(wp) != EN_KILLFOCUS) return 0;
      CtlCommand(ctx, dialog, item, wp, lp);
      if (HIWORD(wp) == EN_KILLFOCUS) MaintFieldLeft(ctx, dialog);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int UcfPresetUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                       LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog) return 0;
  switch (dialog->id) {
    case kSaveDialog:
      return SaveDialogMessage(ctx, dialog, item, message, wp);
    case kMaintenanceDialog:
      return MaintMessage(ctx, dialog, item, message, wp, lp);
    default:
      return PageMessage(ctx, dialog, item, message, wp, lp);
  }
}
