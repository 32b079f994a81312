// The colour-matching module's profile file dialog: the reference button of
// the add and modify dialogs (4011, 4012) opens the stamp's file dialog 4003
// as the profile dialog (kind 0x4400: "*.kcm" and "*.*", the path field's
// text as the first name), and this hook judges the file chosen there: a
// name with wildcards filters the list, any other name is made a full path
// from the dialog's folder list and must name a usable profile in a folder
// of the machine, else warning 10077 keeps the dialog open.
#include "ui64/modules/colour_matching_file_dialog.h"

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/host_windows.h"
#include "common/context/work_area.h"
#include "common/modules/judge_hooks.h"
#include "common/sys/os_version.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/sheets/file_dialogs.h"

namespace {

constexpr WORD kAddDialog = 4011;     // KPD_IDD_CMMADDPROFILE
constexpr WORD kModifyDialog = 4012;  // KPD_IDD_CMMMODPROFILE
constexpr WORD kFileRefer = 4003;     // KPD_FILEREFER
constexpr WORD kReferenceButton = 2826;
constexpr int kNameBox = 1152;
constexpr int kFolderList = 1121;
constexpr int kTypeBox = 1136;
constexpr WORD kStrBadProfile = 10077;
constexpr DWORD kNameChars = 1025;
constexpr DWORD kFolderPartChars = 260;

// The context of the dialog the hook serves (its window's user data).
DriverContext* ContextOf(HWND window) {
  auto* ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return ctx && ctx->work ? ctx : nullptr;
}

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

bool Append(WCHAR* to, size_t capacity, const WCHAR* from) {
  size_t n = Length(to);
  for (size_t i = 0; from[i]; ++i) {
    if (n + 1 >= capacity) return false;
    to[n++] = from[i];
  }
  to[n] = 0;
  return true;
}

bool HasWildcard(const WCHAR* s) {
  for (; *s; ++s)
    if (*s == u'*' || *s == u'?') return true;
  return false;
}

// The folder list's entry `i`; false when it is too long or missing.
bool FolderPart(HWND list, int i, WCHAR* part) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0 || n >= static_cast<LRESULT>(kFolderPartChars)) return false;
  part[0] = 0;
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(part));
  return true;
}

// The typed name as a full path: a name with a drive as it is; one that
// starts with "\" on the drive root of the folder list's first entry; any
// other after the entries 0 .. the selected one, each ended by "\".
bool FullPath(HWND window, const WCHAR* name, WCHAR* path, size_t capacity) {
  path[0] = 0;
  if (name[0] && name[1] == u':') return Append(path, capacity, name);
  HWND list = GetDlgItem(window, kFolderList);
  if (!list) return false;
  WCHAR part[kFolderPartChars];
  if (!FolderPart(list, 0, part)) return false;
  if (name[0] == u'\\') {
    if (Length(part) < 2 || part[1] != u':') return false;
    part[2] = 0;  // the drive ("C:")
    return Append(path, capacity, part) && Append(path, capacity, name);
  }
  const auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  for (int i = 0; i <= selected; ++i) {
    if (i > 0 && !FolderPart(list, i, part)) return false;
    if (!Append(path, capacity, part)) return false;
    const size_t n = Length(path);
    if (n && path[n - 1] != u'\\' && !Append(path, capacity, TEXT("\\"))) return false;
  }
  return Append(path, capacity, name);
}

void SetConfirmed(DriverContext* ctx, LONG confirmed) {
  if (ctx && ctx->work) ctx->work->sheet.applied = confirmed;
}

// OK: 1 keeps the dialog open, 0 lets the system dialog go on.
UINT_PTR Ok(HWND window, DriverContext* ctx) {
  WCHAR name[kNameChars] = {};
  GetDlgItemTextW(window, kNameBox, name, static_cast<int>(kNameChars));
  if (HasWildcard(name)) return 0;  // the list is filtered by the pattern
  WCHAR path[kNameChars] = {};
  if (!name[0] || !FullPath(window, name, path, kNameChars) || !UcfCmmProfileFileValid(path)) {
    UcfWarn(ctx, window, kStrBadProfile, kNameBox);
    return 1;
  }
  // The system dialog gives back exactly the path judged here.
  SetDlgItemTextW(window, kNameBox, path);
  SetConfirmed(ctx, 1);
  return 0;
}

}  // namespace

UINT_PTR CALLBACK UcfCmmFileDlgHook(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* record = reinterpret_cast<const OPENFILENAMEW*>(lp);
      auto* ctx = record ? reinterpret_cast<DriverContext*>(record->lCustData) : nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(ctx));
      if (SysIsVistaOrLater())
        SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
      CtxResetHostWndProcs(ctx, window);
      return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return 1;
    case WM_COMMAND:
      break;
    default:
      return 0;
  }
  DriverContext* ctx = ContextOf(window);
  if (!ctx) return 0;
  switch (LOWORD(wp)) {
    case IDOK:
      return Ok(window, ctx);
    case IDCANCEL:
      SetConfirmed(ctx, 0);
      return 0;
    case kTypeBox:
      if (HIWORD(wp) == CBN_SELCHANGE) {
        // The pattern of the type chosen, and the list shown again.
        const LRESULT type = SendDlgItemMessageW(window, kTypeBox, CB_GETCURSEL, 0, 0);
        SetDlgItemTextW(window, kNameBox, type > 0 ? TEXT("*.*") : TEXT("*.kcm"));
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      return 0;
    default:
      return 0;
  }
}

int UcfCmmReferenceButton(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp) {
  if (!ctx || !dialog || !item || (dialog->id != kAddDialog && dialog->id != kModifyDialog) ||
      item->controlId != kReferenceButton || LOWORD(wp) != kReferenceButton)
    return 0;
  // For the button's own command (which opens 4003) the file dialog is the
  // profile dialog.
  DialogDesc* refer = TblFindDialog(ctx, kFileRefer);
  if (refer) refer->flags = kFileKindStamp | kFileKindProfile;
  CtlCommand(ctx, dialog, item, wp, lp);
  if (refer) refer->flags = kFileKindStamp;
  return 1;
}
