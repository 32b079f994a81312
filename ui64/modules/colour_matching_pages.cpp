// The colour-matching module's pages: the profile list of the
// colour-matching dialog (4010), the add and modify dialogs of a profile
// entry (4011, 4012: a file that is not a usable profile is refused), the
// custom-quality dialog's object binding when it opens (1021), and the focus
// after a refused name (1021, 1033).
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_actions.h"
#include "common/tables/option_ids.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/colour_matching_file_dialog.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/sheets/dialog_proc.h"

namespace {

constexpr WORD kQualityDialog = 1021;  // KPD_IDD_DIALOG_USER_PQC
constexpr WORD kSaveUser = 1033;       // KPD_IDD_DIALOG_SAVE_USER
constexpr WORD kIcmDialog = 4010;      // KPD_IDD_DIALOG_USER_ICMMODE
constexpr WORD kAddDialog = 4011;      // KPD_IDD_CMMADDPROFILE
constexpr WORD kModifyDialog = 4012;   // KPD_IDD_CMMMODPROFILE
constexpr WORD kProfileList = 2256;    // KPD_IDC_USER_QUALITY_CHOICE_ICMMODE2
constexpr WORD kPathEdit = 2825;       // KPD_IDC_CMM_EDIT_FILE
constexpr WORD kFirstProfileValue = 565;
constexpr DWORD kChangeNewEntry = 0x10000000;
constexpr WORD kStrBadProfile = 10077;
constexpr int kPathChars = 520;

void FillProfiles(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND combo = item->window;
  if (!combo || !item->node) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int count = UcfCmmGetCount(ctx);
  const int max = UcfCmmGetMax(ctx);
  for (const DescValueEntry* e = OptNextValueEntry(item->node, nullptr); e;
       e = OptNextValueEntry(item->node, e)) {
    const BYTE* rule = nullptr;
    const WORD value = OptGetEntryValueId(item->node, e, &rule);
    if (value == 0) break;
    const bool profile = value >= kFirstProfileValue && value < kFirstProfileValue + max;
    if (profile && value - kFirstProfileValue >= count) break;
    if (!profile && rule && OptIsValueDisabled(ctx, item->node, value)) continue;
    WCHAR text[kPathChars] = {};
    if (profile) {
      UcfCmmLoadEntry(ctx, value - kFirstProfileValue);
      OptGetString(ctx, OptFindKey(ctx, kCmmNameOption), text, kPathChars);
    } else {
      UcfUiString(ctx, value, text, kPathChars);
    }
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
  }
  CtxSendEvent<kEventQualityEntryChanged>(ctx);
  if (item->key) item->key->state |= 1;
  CtlRefresh(ctx, dialog, item);
}

// OK of the add or modify dialog: the path must name a usable profile.
int ProfileOk(DriverContext* ctx, DialogDesc* dialog) {
  WCHAR path[kPathChars] = {};
  if (HWND edit = UcfItemWindow(dialog, kPathEdit, ctx)) GetWindowTextW(edit, path, kPathChars);
  if (UcfCmmProfileFileValid(path)) return 0;
  UcfWarn(ctx, dialog->window, kStrBadProfile, kPathEdit);
  return 1;
}

}  // namespace

int UcfCmmUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog) return 0;
  const WORD d = dialog->id;
  if (message == kMsgRefused && !item && (d == kQualityDialog || d == kSaveUser)) {
    if (HWND edit = UcfItemWindow(dialog, d == kQualityDialog ? 2281 : 2455, ctx)) SetFocus(edit);
    return 1;
  }
  if (d == kIcmDialog && item && item->controlId == kProfileList) {
    if (message == WM_INITDIALOG) {
      FillProfiles(ctx, dialog, item);
      return 1;
    }
    if (message == WM_COMMAND && LOWORD(wp) == kProfileList && HIWORD(wp) == CBN_SELCHANGE) {
      CtlCommand(ctx, dialog, item, wp, lp);
      const int entry = UcfCmmSelectedEntry(ctx);
      if (entry >= 0) UcfCmmLoadEntry(ctx, entry);
      return 1;
    }
    return 0;
  }
  if (d == kQualityDialog && !item && message == WM_INITDIALOG) {
    const UINT64 mode = OptGetRaw(ctx, opt::kdmAdjustMode);
    const UINT64 object = OptGetRaw(ctx, opt::kdmAdjustObject);
    if (mode == 0) DlgApplyActionKind(ctx, 108);
    if (mode == 1 && object <= 2) DlgApplyActionKind(ctx, static_cast<WORD>(104 + object));
    return 0;
  }
  if (message == WM_COMMAND && UcfCmmReferenceButton(ctx, dialog, item, wp, lp)) return 1;
  if ((d == kAddDialog || d == kModifyDialog) && !item) {
    if (ctx->work->changeWord & kChangeNewEntry) {
      OptSetString(ctx, OptFindKey(ctx, kCmmNameOption), TEXT(""));
      OptSetString(ctx, OptFindKey(ctx, kCmmPathOption), TEXT(""));
      OptClearChangeFlags(ctx, kChangeNewEntry);
    }
    if (message == WM_COMMAND && LOWORD(wp) == IDOK) return ProfileOk(ctx, dialog);
  }
  return 0;
}
