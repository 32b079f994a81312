// The job module's pages: the job-type dialog with its user id, names and
// passwords (each new password asked a second time), the job-merge file name
// checked against the merge folder, the authentication dialog and the
// network key of the advanced page; and the small behaviours the module adds
// to the preset, basic, finishing, device, tray-name, version, user-code,
// hidden-function and disk-limit dialogs.
#include <initializer_list>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/derived/auth_fields.h"
#include "common/derived/input_char.h"
#include "common/derived/paper_helpers.h"
#include "common/devmode/environment_bytes.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/rules/rule_transacts.h"
#include "common/sys/printer_facts.h"
#include "common/tables/dialog_table.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/item_values.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/edit_fields.h"
#include "ui64/devquery/device_query.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/jobctl/job_control.h"
#include "ui64/modules/module_pages.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/page_refreshers.h"
#include "ui64/sheets/tray_labels.h"
#include "ui64/sheets/value_change.h"

namespace {

using namespace opt;

// Dialogs.
constexpr WORD kPresetPage = 1001;
constexpr WORD kBasicPage = 1002;
constexpr WORD kFinishPage = 1004;
constexpr WORD kDevicePage = 1010;
constexpr WORD kTrayPicture = 2159;
constexpr WORD kDevicePageLabels[] = {2410, 2411, 2412, 2413, 2538, 2566, 2770, 2539, 2540};
constexpr WORD kTrayNamePage = 1015;
constexpr WORD kJobType = 1019;
constexpr WORD kVersion = 1025;
constexpr WORD kUserCodePage = 1008;
constexpr WORD kUserCodeInput = 1027;
constexpr WORD kUserCodeConfirm = 1028;
constexpr WORD kHiddenFunctions = 1065;
constexpr WORD kPasswordConfirm = 4005;
constexpr WORD kAdvanced = 4019;
constexpr WORD kAuthPasswordConfirm = 4020;
constexpr WORD kNetworkKeyConfirm = 4021;
constexpr WORD kAuthentication = 4022;
constexpr WORD kVersion2 = 4027;
constexpr WORD kDiskLimit = 4029;

// Controls of the job-type dialog.
constexpr WORD kUserId = 2241;
constexpr WORD kMergeName = 2243;
constexpr WORD kPasswordLocked = 2245;
constexpr WORD kPasswordStored = 2533;
constexpr WORD kPasswordSave = 3060;
constexpr WORD kPasswordOther = 3108;
constexpr WORD kOwnerName = 2423;
constexpr WORD kDocumentName = 2532;
constexpr WORD kNameHold = 3058;
constexpr WORD kNameSave = 3059;
constexpr WORD kNamePrintAndSave = 3107;
constexpr WORD kConfirmField = 2527;          // of the confirmation dialog
constexpr WORD kUserCodeField = 2375;         // of the user-code input dialog
constexpr WORD kStringEnterUserCode = 10036;  // "Enter a user code."
constexpr WORD kUserCodeChars = 8;
constexpr WORD kJobTypeButtons[] = {2033, 2042};  // the job-type buttons of the preset and basic pages
constexpr int kPasswordChars = 8;
constexpr int kNetworkKeyChars = 32;
constexpr int kAuthPasswordChars = 192;
// Authentication controls.
constexpr WORD kNetworkKeyField = 2988;
constexpr WORD kNetworkKeyConfirmField = 2999;
constexpr WORD kAuthUserField = 3003;
constexpr WORD kAuthPasswordField = 3006;
constexpr WORD kAuthPasswordConfirmField = 2996;

// The framework's messages that ask the advanced settings' check boxes to
// take the state they show.
constexpr DWORD kMsgCheckSyncAuthentication = 2985;
constexpr DWORD kMsgCheckSyncNetwork = 2986;

// Change flags of the context.
constexpr DWORD kFlagJobPassword = 0x8000000;
constexpr DWORD kFlagNetworkKey = 0x400000;

// Strings of the resource library.
constexpr UINT kStringPasswordsDiffer = 10034;
constexpr UINT kStringMergeFileExists = 10050;
constexpr UINT kStringMergeNameInvalid = 10051;
constexpr UINT kStringAuthPasswordsDiffer = 12013;
constexpr UINT kStringNetworkKeysDiffer = 12014;
constexpr UINT kStringDeviceChanged = 10056;
constexpr UINT kStringRegionLetter = 10101;
constexpr UINT kStringRegionOther = 10100;
constexpr UINT kStringPrinterDataRefused = 12065;

// Print methods.
constexpr BYTE kMethodLocked = 1;
constexpr BYTE kMethodStored = 3;
constexpr BYTE kMethodMerge = 5;
constexpr BYTE kMethodHold = 8;
constexpr BYTE kMethodSave = 9;
constexpr BYTE kMethodPrintAndSave = 10;

// Job-control items.
constexpr DWORD kJobItemsVersion = 1;
constexpr DWORD kJobItemsAuthUser = 2048;
constexpr DWORD kJobItemsAuthPassword = 4096;
constexpr DWORD kNotifyNoUser = 9;
constexpr DWORD kDeviceMachine140 = 140;

constexpr DWORD kTextChars = 1025;
constexpr DWORD kPathChars = 261;
constexpr int kVersionChars = 8;  // the driver version field: 8 ANSI bytes and the terminator

BYTE Method(DriverContext* ctx) { return static_cast<BYTE>(OptGetRaw(ctx, kdmPrnMethod) & 0xFF); }

WORD PasswordFieldOf(BYTE method) {
  switch (method) {
    case kMethodLocked:
      return kPasswordLocked;
    case kMethodStored:
      return kPasswordStored;
    case kMethodSave:
      return kPasswordSave;
    default:
      return kPasswordOther;
  }
}

bool IsPasswordField(WORD control) {
  return control == kPasswordLocked || control == kPasswordStored || control == kPasswordSave ||
         control == kPasswordOther;
}
bool IsNameField(WORD control) {
  return control == kOwnerName || control == kDocumentName || control == kMergeName || control == kNameHold ||
         control == kNameSave || control == kNamePrintAndSave;
}
// ---------------------------------------------------------------- paste filters

// How a paste's bytes are judged: a user id takes letters and digits of one
// byte; a name takes anything but a double quote (a double-byte character is
// skipped whole); the authentication user takes what may be typed there.
enum class PasteRule { kUserId, kNoQuote, kAuthUser };

// The limits of the pasted text the filters look at, in bytes.
constexpr DWORD kUserIdPasteBytes = 8;
constexpr DWORD kOwnerPasteBytes = 16;
constexpr DWORD kNamePasteBytes = 17;
constexpr DWORD kMergePasteBytes = 65;
constexpr DWORD kAuthUserPasteBytes = 128;

bool IsAsciiAlnum(BYTE b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// True when the clipboard's CF_TEXT, at most `limit` bytes of it, breaks the
// rule. A clipboard that cannot be opened or holds no text lets the paste go
// on.
bool PasteRefused(HWND owner, DWORD limit, PasteRule rule) {
  BYTE bytes[kAuthUserPasteBytes + 1] = {};
  if (limit > kAuthUserPasteBytes || !OpenClipboard(owner)) return false;
  bool got = false;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const auto* p = static_cast<const BYTE*>(GlobalLock(h))) {
      const SIZE_T size = GlobalSize(h);
      const SIZE_T n = size < limit ? size : limit;
      for (SIZE_T i = 0; i < n; ++i) bytes[i] = p[i];
      GlobalUnlock(h);
      got = true;
    }
  }
  CloseClipboard();
  if (!got) return false;
  const UINT page = GetACP();
  for (DWORD i = 0; i < limit && bytes[i]; ++i) {
    const BYTE b = bytes[i];
    const bool lead = IsDBCSLeadByteEx(page, b) != FALSE;
    switch (rule) {
      case PasteRule::kUserId:
        if (lead || !IsAsciiAlnum(b)) return true;
        break;
      case PasteRule::kNoQuote:
        if (lead)
          ++i;
        else if (b == '"')
          return true;
        break;
      case PasteRule::kAuthUser:
        if (lead || !StrIsValidInputChar(b, 1)) return true;
        break;
    }
  }
  return false;
}

// The paste filter of a job-type dialog field: 1 refuses the paste.
int JobTypePaste(const DialogDesc* dialog, WORD control) {
  if (IsPasswordField(control)) return 1;  // a password is typed, never pasted
  if (control == kUserId) return PasteRefused(dialog->window, kUserIdPasteBytes, PasteRule::kUserId) ? 1 : 0;
  DWORD limit = 0;
  if (control == kOwnerName)
    limit = kOwnerPasteBytes;
  else if (control == kMergeName)
    limit = kMergePasteBytes;
  else if (IsNameField(control))
    limit = kNamePasteBytes;
  return limit && PasteRefused(dialog->window, limit, PasteRule::kNoQuote) ? 1 : 0;
}

// A secret field's text wiped from the window.
void WipeField(HWND field) {
  if (!field) return;
  WCHAR blank[kTextChars];
  const int n = GetWindowTextLengthW(field);
  for (int i = 0; i < n && i + 1 < static_cast<int>(kTextChars); ++i) blank[i] = L' ';
  blank[n < static_cast<int>(kTextChars) ? n : kTextChars - 1] = 0;
  SetWindowTextW(field, blank);
  SetWindowTextW(field, TEXT(""));
}

// The text of a control of the dialog, at most `chars` characters.
void FieldText(const DialogDesc* dialog, WORD control, WCHAR* text, int chars) {
  text[0] = 0;
  if (HWND field = UcfControlWindow(dialog, control)) GetWindowTextW(field, text, chars + 1);
}

// The option of a field cleared, the field emptied and focused.
void ClearAndFocus(DriverContext* ctx, const DialogDesc* dialog, WORD control) {
  OptSetItemString(ctx, control, TEXT(""));
  HWND field = UcfControlWindow(dialog, control);
  WipeField(field);
  if (field) SetFocus(field);
}

bool Same(const WCHAR* a, const WCHAR* b) { return lstrcmpW(a, b) == 0; }

void Wipe(WCHAR* text, size_t chars) {
  volatile WCHAR* p = text;
  for (size_t i = 0; i < chars; ++i) p[i] = 0;
}

// The dialog's own record forgotten and the modal dialog ended with `result`
// by the module itself.
void EndOwnDialog(DialogDesc* dialog, INT_PTR result) {
  HWND window = dialog->window;
  dialog->window = nullptr;
  for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) dialog->items[i].window = nullptr;
  EndDialog(window, result);
}

// A confirmation dialog: the field the user typed into against the secret,
// compared here and never stored. OK with the same text closes with IDOK,
// another text with IDNO; the field is wiped either way.
INT_PTR ConfirmOk(DriverContext*, DialogDesc* dialog, WORD field, const WCHAR* secret, int chars) {
  WCHAR typed[kTextChars] = {};
  FieldText(dialog, field, typed, chars);
  const bool same = secret && Same(typed, secret);
  Wipe(typed, kTextChars);
  WipeField(UcfControlWindow(dialog, field));
  EndOwnDialog(dialog, same ? IDOK : IDNO);
  return 1;
}

// ---------------------------------------------------------------- job type

// The secret the open confirmation dialog compares with: the password field
// of the print method in the job-type dialog, the authentication password or
// the network key.
bool SecretFor(DriverContext* ctx, WORD confirmDialog, WCHAR* secret, int* chars) {
  const DialogDesc* source = nullptr;
  WORD field = 0;
  if (confirmDialog == kPasswordConfirm) {
    source = TblFindDialog(ctx, kJobType);
    field = PasswordFieldOf(Method(ctx));
    *chars = kPasswordChars;
  } else if (confirmDialog == kAuthPasswordConfirm) {
    source = TblFindDialog(ctx, kAuthentication);
    field = kAuthPasswordField;
    *chars = kAuthPasswordChars;
  } else if (confirmDialog == kNetworkKeyConfirm) {
    source = TblFindDialog(ctx, kAdvanced);
    field = kNetworkKeyField;
    *chars = kNetworkKeyChars;
  }
  if (!source || !source->window) return false;
  FieldText(source, field, secret, *chars);
  return true;
}

// Runs a confirmation dialog: 1 confirmed, 0 cancelled or differing (with the
// differing string shown).
int Confirm(DriverContext* ctx, DialogDesc* dialog, WORD confirmDialog, UINT differs, bool* cancelled) {
  const INT_PTR r = UcfRunSubDialog(ctx, confirmDialog, dialog->window);
  *cancelled = r == IDCANCEL;
  if (r == IDOK) return 1;
  if (r != IDCANCEL) UcfShowString(ctx, dialog->window, differs);
  return 0;
}

// A merge file name may not name a folder or a device.
bool MergeNameValid(const WCHAR* name) {
  for (const WCHAR* p = name; *p; ++p)
    for (const WCHAR* bad = TEXT("\\/:;,*?\"<>|"); *bad; ++bad)
      if (*p == *bad) return false;
  return true;
}

bool StartsWith(const WCHAR* s, const WCHAR* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (*s != *prefix) return false;
  return true;
}
void Append(WCHAR* to, size_t capacity, const WCHAR* from) {
  size_t n = static_cast<size_t>(lstrlenW(to));
  for (; *from && n + 1 < capacity; ++from) to[n++] = *from;
  to[n] = 0;
}

// The merge folder of the model INI with <OS> or <OSDRIVE> replaced.
void MergeFolder(DriverContext* ctx, WCHAR* folder) {
  WCHAR raw[kPathChars] = {};
  const WCHAR* section = CtxGetPrinterName(ctx);
  SysIniReadString(section ? section : TEXT(""), TEXT("DrvDefJobMergePath"), TEXT("<OS>\\Temp\\Kmp"), raw,
                   kPathChars, CtxGetModelIniPath(ctx));
  WCHAR windows[kPathChars] = {};
  GetWindowsDirectoryW(windows, kPathChars);
  folder[0] = 0;
  if (StartsWith(raw, TEXT("<OSDRIVE>"))) {
    lstrcpynW(folder, windows, 3);
    Append(folder, kPathChars, raw + 9);
  } else if (StartsWith(raw, TEXT("<OS>"))) {
    lstrcpynW(folder, windows, kPathChars);
    Append(folder, kPathChars, raw + 4);
  } else {
    lstrcpynW(folder, raw, kPathChars);
  }
}

// The merge file name's error string, 0 when it may be used.
UINT MergeNameError(DriverContext* ctx, const DialogDesc* dialog) {
  WCHAR name[kTextChars] = {};
  FieldText(dialog, kMergeName, name, 64);
  if (!name[0]) return 0;
  if (!MergeNameValid(name)) return kStringMergeNameInvalid;
  WCHAR folder[kPathChars] = {}, ext[kPathChars] = {}, full[3 * kPathChars] = {};
  MergeFolder(ctx, folder);
  const WCHAR* section = CtxGetPrinterName(ctx);
  SysIniReadString(section ? section : TEXT(""), TEXT("DrvDefJobMergeFileExt"), TEXT("kmp"), ext, kPathChars,
                   CtxGetModelIniPath(ctx));
  lstrcpynW(full, folder, 3 * kPathChars);
  Append(full, 3 * kPathChars, TEXT("\\"));
  Append(full, 3 * kPathChars, name);
  Append(full, 3 * kPathChars, TEXT("."));
  Append(full, 3 * kPathChars, ext);
  return GetFileAttributesW(full) != INVALID_FILE_ATTRIBUTES ? kStringMergeFileExists : 0;
}

void SetCharsetWhenFilled(DriverContext* ctx, const DialogDesc* dialog, std::initializer_list<WORD> fields) {
  for (WORD f : fields) {
    WCHAR text[kTextChars] = {};
    FieldText(dialog, f, text, 64);
    if (text[0]) {
      OptSetCharsetKey(ctx, kdmCharSet);
      return;
    }
  }
}

int JobTypeOk(DriverContext* ctx, DialogDesc* dialog) {
  if (OptGetChangeFlags(ctx) & kFlagJobPassword) {
    DialogItem* ok = TblFindDialogItem(ctx, dialog, IDOK);
    if (ok && DlgOnValueChange(ctx, dialog, ok, 0, FALSE) != 0) return 1;
    const WORD field = PasswordFieldOf(Method(ctx));
    WCHAR password[kTextChars] = {};
    FieldText(dialog, field, password, kPasswordChars);
    const bool filled = password[0] != 0;
    Wipe(password, kTextChars);
    if (filled) {
      bool cancelled = false;
      if (!Confirm(ctx, dialog, kPasswordConfirm, kStringPasswordsDiffer, &cancelled)) {
        ClearAndFocus(ctx, dialog, field);
        return 1;
      }
    }
    OptClearChangeFlags(ctx, kFlagJobPassword);
  }
  const BYTE method = Method(ctx);
  if (method == kMethodMerge) {
    if (const UINT error = MergeNameError(ctx, dialog)) {
      UcfShowString(ctx, dialog->window, error);
      if (HWND f = UcfControlWindow(dialog, kMergeName)) SetFocus(f);
      return 1;
    }
  }
  if (method == kMethodStored) SetCharsetWhenFilled(ctx, dialog, {kOwnerName, kDocumentName});
  if (method == kMethodMerge) SetCharsetWhenFilled(ctx, dialog, {kMergeName});
  if (method == kMethodHold || method == kMethodSave || method == kMethodPrintAndSave)
    SetCharsetWhenFilled(ctx, dialog, {kNameHold, kNameSave, kNamePrintAndSave});
  return 0;
}

// Messages of the job-type dialog.
int JobTypeMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp) {
  const WORD control = item ? item->controlId : 0;
  switch (message) {
    case WM_INITDIALOG:
      if (item && IsPasswordField(control) && item->window)
        SendMessageW(item->window, EM_SETPASSWORDCHAR, L'*', 0);
      return 0;
    case WM_CHAR:
      return item && IsNameField(control) && wp == '"' ? 1 : 0;
    case WM_PASTE:
      return item ? JobTypePaste(dialog, control) : 0;
    case WM_COPY:
    case WM_CUT:
      // A password is never taken out.
      return item && IsPasswordField(control) ? 1 : 0;
    case WM_COMMAND:
      if (!item) {
        if (LOWORD(wp) == IDOK) return JobTypeOk(ctx, dialog);
        if (LOWORD(wp) == IDCANCEL) OptClearChangeFlags(ctx, kFlagJobPassword);
        return 0;
      }
      if (UcfIsOwnCommand(item, message, wp) && IsPasswordField(control) &&
          (HIWORD(wp) == EN_CHANGE || HIWORD(wp) == EN_UPDATE)) {
        CtlCommand(ctx, dialog, item, wp, 0);
        const bool enabled = item->window && IsWindowEnabled(item->window);
        if (enabled && item->key && (item->key->state & kStateChangeMask) == kStateChanged)
          OptRaiseChangeFlags(ctx, kFlagJobPassword);
        return 1;
      }
      return 0;
    case kMsgAlertRefused:
      if (!item) {
        const MessageRecord* record = TblFindMessage(ctx, LOWORD(wp));
        if (record) {
          const WORD id = record->textId;
          const bool userId = id == 10003 || id == 10004 || id == 12025 || id == 12026 || id == 12031;
          if (userId) {
            if (HWND f = UcfControlWindow(dialog, kUserId)) SetFocus(f);
          } else {
            ClearAndFocus(ctx, dialog, PasswordFieldOf(Method(ctx)));
          }
        }
        return 1;
      }
      return 0;
    case WM_DESTROY:
      // The password fields leave no text behind in the window layer.
      if (!item)
        for (WORD f : {kPasswordLocked, kPasswordStored, kPasswordSave, kPasswordOther})
          WipeField(UcfControlWindow(dialog, f));
      return 0;
    default:
      return 0;
  }
}

// The confirmation dialogs compare and wipe.
int ConfirmMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp) {
  const WORD field = dialog->id == kPasswordConfirm       ? kConfirmField
                     : dialog->id == kAuthPasswordConfirm ? kAuthPasswordConfirmField
                                                          : kNetworkKeyConfirmField;
  // The confirmation is typed as long as the secret it confirms and is
  // compared when the dialog closes: it never enters the settings.
  if (message == WM_INITDIALOG && item && item->controlId == field && item->window) {
    const int chars = dialog->id == kPasswordConfirm       ? kPasswordChars
                      : dialog->id == kAuthPasswordConfirm ? kAuthPasswordChars
                                                           : kNetworkKeyChars;
    SendMessageW(item->window, EM_SETPASSWORDCHAR, L'*', 0);
    SendMessageW(item->window, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0);
    return 1;
  }
  if (UcfIsOwnCommand(item, message, wp) && item->controlId == field) return 1;
  if (message == WM_PAINT && item && item->controlId == field) return 1;
  if ((message == WM_PASTE || message == WM_COPY || message == WM_CUT) && item && item->controlId == field)
    return 1;
  if (message == WM_CHAR && item && item->controlId == field && dialog->id != kPasswordConfirm) {
    const WCHAR ch = static_cast<WCHAR>(wp);
    if (dialog->id == kNetworkKeyConfirm) return (ch == 8 || (ch >= 0x20 && ch <= 0x7E)) ? 0 : 1;
    return StrIsValidInputChar(ch, 2) ? 0 : 1;
  }
  if (message == WM_COMMAND && !item && LOWORD(wp) == IDOK) {
    WCHAR secret[kTextChars] = {};
    int chars = 0;
    const bool known = SecretFor(ctx, dialog->id, secret, &chars);
    const INT_PTR r = ConfirmOk(ctx, dialog, field, known ? secret : nullptr, chars);
    Wipe(secret, kTextChars);
    return static_cast<int>(r);
  }
  if (message == WM_COMMAND && !item && LOWORD(wp) == IDCANCEL) WipeField(UcfControlWindow(dialog, field));
  return 0;
}

// ---------------------------------------------------------------- authentication

int AuthenticationOk(DriverContext* ctx, DialogDesc* dialog) {
  DialogItem* ok = TblFindDialogItem(ctx, dialog, IDOK);
  if (ok && DlgOnValueChange(ctx, dialog, ok, 0, FALSE) != 0) return 1;
  OptionKey* key = OptFindKey(ctx, wdmAuthenticationPassword);
  WCHAR password[kTextChars] = {};
  if (key) OptGetString(ctx, key, password, kAuthPasswordChars + 1);
  const bool filled = password[0] != 0;
  Wipe(password, kTextChars);
  if (OptGetRaw(ctx, kdmPrnFuncAuthenticationMode) && filled) {
    bool cancelled = false;
    if (!Confirm(ctx, dialog, kAuthPasswordConfirm, kStringAuthPasswordsDiffer, &cancelled)) {
      ClearAndFocus(ctx, dialog, kAuthPasswordField);
      if (key) OptSetString(ctx, key, TEXT(""));
      return 1;
    }
  }
  const DWORD filledMask = OptGetFilledAuthFields(ctx, 3);
  JobCtlOpen(ctx);
  if (filledMask & 1) {
    JobCtlWriteItems(ctx, kJobItemsAuthUser);
    OptSetAuthCharsets(ctx, 1);
  } else {
    JobCtlCallNotify(ctx, kNotifyNoUser);
    if (OptionKey* user = OptFindKey(ctx, wdmAuthenticationUserName)) OptSetString(ctx, user, TEXT(""));
  }
  if (filledMask & 2) {
    JobCtlWriteItems(ctx, kJobItemsAuthPassword);
    OptSetAuthCharsets(ctx, 2);
  } else {
    if (key) OptSetString(ctx, key, TEXT(""));
    JobCtlWriteItems(ctx, kJobItemsAuthPassword);
  }
  JobCtlClose(ctx);
  return 0;
}

int AuthenticationMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                          WPARAM wp) {
  const WORD control = item ? item->controlId : 0;
  switch (message) {
    case WM_INITDIALOG:
      if (control == kAuthPasswordField && item->window)
        SendMessageW(item->window, EM_SETPASSWORDCHAR, L'*', 0);
      return 0;
    case WM_CHAR:
      if (control == kAuthPasswordField) return StrIsValidInputChar(static_cast<WCHAR>(wp), 2) ? 0 : 1;
      if (control == kAuthUserField) return StrIsValidInputChar(static_cast<WCHAR>(wp), 1) ? 0 : 1;
      return 0;
    case WM_PASTE:
      if (control == kAuthUserField)
        return PasteRefused(dialog->window, kAuthUserPasteBytes, PasteRule::kAuthUser) ? 1 : 0;
      return control == kAuthPasswordField ? 1 : 0;
    case WM_COPY:
    case WM_CUT:
      return control == kAuthPasswordField ? 1 : 0;
    case WM_COMMAND:
      return !item && LOWORD(wp) == IDOK ? AuthenticationOk(ctx, dialog) : 0;
    case kMsgAlertRefused:
      if (item) return 0;
      if (const MessageRecord* record = TblFindMessage(ctx, LOWORD(wp))) {
        const WORD focus = record->textId == 12015   ? kAuthUserField
                           : record->textId == 12016 ? kAuthPasswordField
                                                     : 0;
        if (HWND f = focus ? UcfControlWindow(dialog, focus) : nullptr) SetFocus(f);
      }
      return 1;
    case WM_DESTROY:
      if (!item) WipeField(UcfControlWindow(dialog, kAuthPasswordField));
      return 0;
    default:
      return 0;
  }
}

// The network key of the advanced settings: asked a second time when they
// are applied, as a page of a sheet (PSN_APPLY, `asPage`) or as a dialog
// (its OK). A refusal keeps the page or the dialog: 1.
int NetworkKeyApply(DriverContext* ctx, DialogDesc* dialog, bool asPage) {
  if (!(OptGetChangeFlags(ctx) & kFlagNetworkKey)) return 0;
  auto refuse = [&] {
    // A page refreshes the sheet's current page; a dialog is its own.
    DialogDesc* current = asPage ? TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId)) : nullptr;
    PageRefresh(ctx, current && current->window ? current : dialog, TRUE);
    if (asPage) SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    return 1;
  };
  DialogItem probe{};
  probe.uiId = dialog->ruleNode;
  if (DlgOnValueChange(ctx, dialog, &probe, 0, FALSE) != 0) return refuse();
  WCHAR key[kTextChars] = {};
  FieldText(dialog, kNetworkKeyField, key, kNetworkKeyChars);
  const bool filled = key[0] != 0;
  Wipe(key, kTextChars);
  if (OptGetRaw(ctx, kdmPrnFuncAuthenticationMode) && OptGetRaw(ctx, kdmPrnFuncAuthenticationSecureMode) &&
      filled) {
    if (OptionKey* check = OptFindKey(ctx, wdmChkAuthenticationNetworkKey))
      OptSetString(ctx, check, TEXT(""));
    bool cancelled = false;
    if (!Confirm(ctx, dialog, kNetworkKeyConfirm, kStringNetworkKeysDiffer, &cancelled)) {
      OptSetItemString(ctx, kNetworkKeyField, TEXT(""));
      HWND field = UcfControlWindow(dialog, kNetworkKeyField);
      WipeField(field);
      if (field && (!asPage || ctx->dialogId == dialog->id)) SetFocus(field);
      return refuse();
    }
  }
  OptClearChangeFlags(ctx, kFlagNetworkKey);
  return 0;
}

// A check box of the advanced settings takes its new state only when the
// box and the option differ (a notification that changes nothing is
// consumed as it is).
int SyncCheckBox(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp) {
  if (item->kind != kKindCheckBox || !item->window) return 0;
  const bool checked = SendMessageW(item->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const UINT64 value = OptGetItemValue(ctx, item);
  if (checked != (value != 0)) CtlCommand(ctx, dialog, item, wp, lp);
  return 1;
}

int AdvancedMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp) {
  if (!UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0)) return 0;
  const WORD control = item ? item->controlId : 0;
  switch (message) {
    case WM_SETFOCUS:
      if (control == kNetworkKeyField) OptRaiseChangeFlags(ctx, kFlagNetworkKey);
      return 0;
    case WM_CHAR:
      if (control == kNetworkKeyField) {
        const WCHAR ch = static_cast<WCHAR>(wp);
        return (ch == 8 || (ch >= 0x20 && ch <= 0x7E)) ? 0 : 1;
      }
      return 0;
    case WM_PASTE:
    case WM_COPY:
    case WM_CUT:
      return control == kNetworkKeyField ? 1 : 0;
    case WM_NOTIFY: {
      // Whatever the notification, the info tip goes first.
      if (const auto cancelTip = DlgPageJoinsInUse().cancelTip) cancelTip(ctx);
      if (item) return 0;
      const auto* header = reinterpret_cast<const NMHDR*>(lp);
      if (!header) return 0;
      if (header->code == PSN_APPLY) return NetworkKeyApply(ctx, dialog, true);
      if (header->code == PSN_RESET) OptClearChangeFlags(ctx, kFlagNetworkKey);
      return 0;
    }
    case kMsgCheckSyncAuthentication:
    case kMsgCheckSyncNetwork:
      return item ? SyncCheckBox(ctx, dialog, item, MAKEWPARAM(control, BN_CLICKED), 0) : 0;
    case WM_COMMAND:
      if (!item) {
        // Opened as a dialog, the advanced settings apply with their OK.
        if (LOWORD(wp) == IDOK) return NetworkKeyApply(ctx, dialog, false);
        if (LOWORD(wp) == IDCANCEL) OptClearChangeFlags(ctx, kFlagNetworkKey);
        return 0;
      }
      if (!UcfIsOwnCommand(item, message, wp)) return 0;
      if (control == kNetworkKeyField) {
        if (HIWORD(wp) == EN_CHANGE || HIWORD(wp) == EN_UPDATE) {
          CtlCommand(ctx, dialog, item, wp, lp);
          return 1;
        }
        return 0;
      }
      return SyncCheckBox(ctx, dialog, item, wp, lp);
    case WM_DESTROY:
      // The network key leaves no text behind in the window layer.
      if (!item) WipeField(UcfControlWindow(dialog, kNetworkKeyField));
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- other pages

// The preset and basic pages: a paper, source or scaling choice refreshes the
// whole page.
int PaperPageMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                     LPARAM lp) {
  if (!UcfIsOwnCommand(item, message, wp)) return 0;
  const WORD c = item->controlId;
  if (HIWORD(wp) == BN_CLICKED && (c == kJobTypeButtons[0] || c == kJobTypeButtons[1])) {
    // The framework opens the dialog a button's rules name. A job-type
    // button without rules of its own (the model description gives it no
    // node), or a page without the framework's sub-dialogs, gets the
    // job-type dialog from the module.
    if (DlgPageJoinsInUse().openSubDialog && item->node) return 0;
    const INT_PTR r = UcfRunSubDialog(ctx, kJobType, dialog->window);
    if (r == IDOK) UcfSheetChanged(dialog);
    PageRefresh(ctx, dialog, TRUE);
    return 1;
  }
  const bool paper = c == 2007 || c == 2017 || c == 2070 || (dialog->id == kPresetPage && c == 2023) ||
                     (dialog->id == kBasicPage && c == 2053);
  if (!paper || HIWORD(wp) != CBN_SELCHANGE) return 0;
  CtlCommand(ctx, dialog, item, wp, lp);
  UcfSheetChanged(dialog);
  PageRefresh(ctx, dialog, TRUE);
  return 1;
}

int FinishPageMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp) {
  if (!UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) || !UcfIsOwnCommand(item, message, wp) ||
      item->controlId != 2107)
    return 0;
  CtlCommand(ctx, dialog, item, wp, lp);
  if (OptGetRaw(ctx, kdmLock000InfoBitDefault)) {
    if (OptGetRaw(ctx, kdmFuncSelectStaple))
      if (const DialogItem* staple = TblFindDialogItem(ctx, dialog, 2100); staple && staple->node)
        RuleRunOptionTransact(staple->node, ctx);
    if (OptGetRaw(ctx, kdmFuncSelectPunch))
      if (const DialogItem* punch = TblFindDialogItem(ctx, dialog, 2102); punch && punch->node)
        RuleRunOptionTransact(punch->node, ctx);
  }
  return 1;
}

int DevicePageMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM) {
  if (!item) return 0;
  const WORD c = item->controlId;
  if (c == kTrayPicture) {
    // The group box round the machine picture is drawn over the tray labels
    // inside it: when it is painted, each shown label is painted again after
    // it, in the label's own paint (painted now, the box would cover it).
    if (message == WM_PAINT || message == WM_ERASEBKGND)
      for (WORD label : kDevicePageLabels)
        if (DialogItem* l = TblFindDialogItem(ctx, dialog, label))
          CtlPaintTrayLabelByItem(ctx, dialog, l, WM_ERASEBKGND);
    return 0;
  }
  if (message == WM_PASTE && c == kUserId)
    return PasteRefused(dialog->window, kUserIdPasteBytes, PasteRule::kUserId) ? 1 : 0;
  if (message == WM_COMMAND && UcfIsOwnCommand(item, message, wp)) {
    if (c == 2160) {
      if (BidiUpdateWithProgress(ctx, dialog->window) == 0) {
        DmSetBiDirect1(ctx);
        BidiShowMessage(ctx, dialog->window);
        return 1;
      }
      return 0;
    }
    if (c == 2112) {
      BidiQueryDeviceVersions(ctx, dialog->window);
      JobCtlReadMasked(ctx, kJobItemsVersion);
      return 0;
    }
    if (c == 2570) {
      JobCtlOpen(ctx);
      JobCtlSetLanguage(ctx);
      JobCtlClose(ctx);
      return 0;
    }
    if (c == 2152 && HIWORD(wp) == CBN_SELCHANGE && item->window) {
      const LRESULT at = SendMessageW(item->window, CB_GETCURSEL, 0, 0);
      const LRESULT data =
          at >= 0 ? SendMessageW(item->window, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) : -1;
      if (static_cast<UINT64>(data) != OptGetItemValue(ctx, item))
        UcfShowString(ctx, dialog->window, kStringDeviceChanged);
      return 0;
    }
    return 0;
  }
  if (message == WM_PAINT && c == 2877 && item->window && IsWindowVisible(item->window)) {
    WCHAR text[kTextChars] = {};
    UiResLoadLibraryString(ctx, OptIsLetterRegion(ctx) ? kStringRegionLetter : kStringRegionOther, text,
                           kTextChars, TRUE);
    SetWindowTextW(item->window, text);
    return 0;
  }
  return CtlPaintTrayLabelByItem(ctx, dialog, item, message);
}

// The tray-name fields say which output tray is in edit while they have the
// focus.
int TrayNameMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp) {
  if (!item) return 0;
  const WORD c = item->controlId;
  if (c < 2193 || c > 2209 || (c - 2193) % 2 != 0) return 0;
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    OptSetRaw(ctx, wdmPrintPostTrayNo, message == WM_SETFOCUS ? static_cast<UINT64>((c - 2193) / 2 + 1) : 0);
    PageRefresh(ctx, dialog, FALSE);
    return 0;
  }
  if (UcfIsOwnCommand(item, message, wp) && HIWORD(wp) == EN_CHANGE) {
    CtlCommand(ctx, dialog, item, wp, lp);
    // The output-tray lists name the trays by these names.
    PageRefreshOutputTrayCombos(ctx);
    UcfSheetChanged(dialog);
    return 1;
  }
  return 0;
}

// The version dialogs show a stand-in version while the driver INI names one
// ("DummyVersion" of its section "common"): the driver version in force is
// kept aside when the dialog starts and put back when it closes. The version
// is only shown, never a setting: both stores leave the key's change mark as
// it was, or the preset in force would take them for a change of the settings
// and give way to "no preset" when the dialog closes.
void SetShownVersion(DriverContext* ctx, OptionKey* key, const WCHAR* text) {
  const UINT64 mark = key->state & kStateChangeMask;
  OptSetString(ctx, key, text);
  key->state = (key->state & ~UINT64{kStateChangeMask}) | mark;
}

void ShowStandInVersion(DriverContext* ctx) {
  UcfModuleWork& w = ctx->work->moduleWork;
  char* saved = w.versionSave;
  saved[0] = 0;
  w.versionSaved = 0;
  const WCHAR* ini = CtxGetDriverIniPath(ctx);
  OptionKey* key = OptFindKey(ctx, wdmDriverVersion);
  if (!ini || !*ini || !key) return;
  WCHAR standIn[kVersionChars + 1] = {};
  SysIniReadString(TEXT("common"), TEXT("DummyVersion"), TEXT(""), standIn, kVersionChars + 1, ini);
  if (!standIn[0]) return;
  WCHAR current[kVersionChars + 1] = {};
  const BYTE* field = OptGetString(ctx, key, current, kVersionChars + 1);
  if (!field) return;
  // The field's own bytes, as the driver keeps them (ANSI).
  for (int i = 0; i < kVersionChars; ++i) saved[i] = static_cast<char>(field[i]);
  saved[kVersionChars] = 0;
  w.versionSaved = 1;
  SetShownVersion(ctx, key, standIn);
}

void RestoreVersion(DriverContext* ctx) {
  UcfModuleWork& w = ctx->work->moduleWork;
  if (!w.versionSaved) return;
  WCHAR text[kVersionChars + 1] = {};
  MultiByteToWideChar(CP_ACP, 0, w.versionSave, -1, text, kVersionChars + 1);
  text[kVersionChars] = 0;
  if (OptionKey* key = OptFindKey(ctx, wdmDriverVersion)) SetShownVersion(ctx, key, text);
  for (char& c : w.versionSave) c = 0;
  w.versionSaved = 0;
}

// The version dialogs: the stand-in version while they are open, and the
// summary that follows the settings on every paint.
int VersionMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp) {
  if (item && item->controlId == 3086 && message == WM_PAINT) UcfSummaryBuildText(ctx, dialog, item);
  if (item) return 0;
  if (message == WM_INITDIALOG) ShowStandInVersion(ctx);
  // Whichever way the dialog closes, the version in force comes back.
  if ((message == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) || message == WM_DESTROY)
    RestoreVersion(ctx);
  return 0;
}

// A printer-data value set (`type`, `size` bytes of `data`), or removed when
// `data` is null; the system's answer. A document sheet's printer handle may
// only print, so when it is refused the printer is opened again to manage it,
// as the system grants to whoever may: an administrator's change is stored
// from either sheet, anyone else's is refused for want of the right.
DWORD ChangePrinterValue(DriverContext* ctx, const WCHAR* name, DWORD type, const BYTE* data, DWORD size) {
  auto change = [&](HANDLE printer) -> DWORD {
    if (data) return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, const_cast<LPBYTE>(data), size);
    const DWORD r = DeletePrinterDataW(printer, const_cast<LPWSTR>(name));
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
  };
  DWORD result = change(ctx->printer);
  const WCHAR* printerName = CtxGetPrinterName(ctx);
  if (result != ERROR_ACCESS_DENIED || !printerName || !printerName[0]) return result;
  PRINTER_DEFAULTSW manage{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE managed = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &managed, &manage)) {
    const DWORD e = GetLastError();
    return e ? e : ERROR_ACCESS_DENIED;
  }
  result = change(managed);
  ClosePrinter(managed);
  return result;
}

// A DWORD value set, or removed when `value` is null.
DWORD ChangePrinterValue(DriverContext* ctx, const WCHAR* name, const DWORD* value) {
  return ChangePrinterValue(ctx, name, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                            value ? sizeof *value : 0);
}

// A printer-data value as it stands (its type and bytes, or its absence), to
// be put back when a change that belongs with it is refused.
class KeptPrinterValue {
 public:
  KeptPrinterValue(DriverContext* ctx, const WCHAR* name) : ctx_(ctx), name_(name) {
    BYTE small[16] = {};
    DWORD needed = 0;
    DWORD r = GetPrinterDataW(ctx->printer, const_cast<LPWSTR>(name), &type_, small, sizeof small, &needed);
    if (r == ERROR_SUCCESS) {
      if (needed <= sizeof small)
        bytes_.assign(small, small + needed);
      else
        r = ERROR_INVALID_DATA;
    } else if (r == ERROR_MORE_DATA) {
      bytes_.resize(needed);
      r = GetPrinterDataW(ctx->printer, const_cast<LPWSTR>(name), &type_, bytes_.data(), needed, &needed);
      if (needed != bytes_.size()) r = ERROR_INVALID_DATA;
    }
    present_ = r == ERROR_SUCCESS;
    known_ = present_ || r == ERROR_FILE_NOT_FOUND;
  }
  // The value back as it was; the system's answer (a value that could not be
  // read cannot be put back).
  DWORD Restore() const {
    if (!known_) return ERROR_INVALID_DATA;
    return ChangePrinterValue(ctx_, name_, type_, present_ ? bytes_.data() : nullptr,
                              static_cast<DWORD>(bytes_.size()));
  }

 private:
  DriverContext* ctx_;
  const WCHAR* name_;
  DWORD type_ = 0;
  std::vector<BYTE> bytes_;
  bool present_ = false;
  bool known_ = false;
};

// A value written, or removed when it is 0 (a value that is not there is
// removed already); the system's answer. A value that already holds what is
// asked is left alone, so that a user who may not change the printer's
// values can still close the dialog when they are not changed.
// `changed`, when given, says whether a change was made.
DWORD WriteDwordOrDelete(DriverContext* ctx, const WCHAR* name, DWORD value, bool* changed = nullptr) {
  if (changed) *changed = false;
  DWORD stored = 0, got = 0;
  const bool present = PathReadPrinterDataSized(ctx->printer, &stored, sizeof stored, name, &got) != FALSE;
  if (present ? (got == sizeof stored && stored == value) : value == 0) return ERROR_SUCCESS;
  const DWORD result = ChangePrinterValue(ctx, name, value ? &value : nullptr);
  if (changed) *changed = result == ERROR_SUCCESS;
  return result;
}

// A printer-data write refused: the user is told why (the missing right, or
// the system's text of what else went wrong) and the dialog stays open
// (consumed), so that nothing looks saved that was not.
int PrinterDataRefused(DriverContext* ctx, const DialogDesc* dialog, DWORD error) {
  if (error == ERROR_ACCESS_DENIED)
    UcfShowString(ctx, dialog->window, kStringPrinterDataRefused);
  else
    DlgShowSystemError(ctx, error, dialog->window);
  return 1;
}

int HiddenFunctionsMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                           WPARAM wp) {
  if (item || message != WM_COMMAND || LOWORD(wp) != IDOK) return 0;
  // The two values are stored together or not at all: when the second is
  // refused, the first is put back as it was before the dialog stays open.
  const KeptPrinterValue first(ctx, TEXT("KMFSave"));
  bool firstChanged = false;
  DWORD error = WriteDwordOrDelete(ctx, TEXT("KMFSave"), static_cast<DWORD>(OptGetRaw(ctx, kdmHidden2Func3)),
                                   &firstChanged);
  if (error == ERROR_SUCCESS) {
    error = WriteDwordOrDelete(ctx, TEXT("KDFSave"), static_cast<DWORD>(OptGetRaw(ctx, kdmHidden2Func4)));
    if (error != ERROR_SUCCESS && firstChanged) first.Restore();
  }
  if (error != ERROR_SUCCESS) return PrinterDataRefused(ctx, dialog, error);
  if (OptGetRaw(ctx, kdmHidden2Func5) && UcfRunSubDialog(ctx, kDiskLimit, dialog->window) == IDCANCEL) {
    PageRefresh(ctx, dialog, TRUE);
    return 1;
  }
  return 0;
}

int DiskLimitMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp) {
  if (item && item->controlId == 3110 && message == WM_PASTE) return 1;
  if (item || message != WM_COMMAND || LOWORD(wp) != IDOK) return 0;
  const auto space = static_cast<LONG>(OptGetRaw(ctx, kdmDiskSpace));
  if (space == -1) {
    if (HWND f = UcfControlWindow(dialog, 3110)) SetFocus(f);
    return 1;
  }
  const DWORD value = static_cast<DWORD>(space);
  const DWORD error = ChangePrinterValue(ctx, TEXT("DiskLimit"), &value);
  if (error != ERROR_SUCCESS) return PrinterDataRefused(ctx, dialog, error);
  return 0;
}

}  // namespace

namespace {

// The printer sheet's Apply (and OK) once the User Code page was opened:
// "Send a user code" on without a code is refused with its message before
// anything is committed (the first page's Apply commits the sheet), for a
// user who may change the printer's settings (anyone else changes nothing
// there).
int UserCodePageApply(DriverContext* ctx, DialogDesc* dialog, LPARAM lp) {
  const auto* header = reinterpret_cast<const NMHDR*>(lp);
  const DialogDesc* page = TblFindDialog(ctx, kUserCodePage);
  if (!header || header->code != PSN_APPLY || !dialog->window || !page || !page->window) return 0;
  if (UcfSheetReadOnly(ctx)) return 0;
  WCHAR code[kUserCodeChars + 1] = {};
  if (OptionKey* key = OptFindKey(ctx, kdmLogCode)) OptGetString(ctx, key, code, kUserCodeChars + 1);
  const bool missing = OptGetRaw(ctx, kdmLogCodeUse) != 0 && !code[0];
  if (!missing) return 0;
  DlgShowMessage(ctx, dialog->window, kStringEnterUserCode);
  SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
  return 1;
}

}  // namespace

int UcfJobPageHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp) {
  if (!ctx || !ctx->work || !dialog) return 0;
  if (!item && message == WM_NOTIFY && (dialog->flags & kDialogPrinterPage) &&
      UserCodePageApply(ctx, dialog, lp))
    return 1;
  switch (dialog->id) {
    case kJobType:
      return JobTypeMessage(ctx, dialog, item, message, wp);
    case kPasswordConfirm:
      return ConfirmMessage(ctx, dialog, item, message, wp);
    case kAuthPasswordConfirm:
    case kNetworkKeyConfirm:
      return UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0)
                 ? ConfirmMessage(ctx, dialog, item, message, wp)
                 : 0;
    case kAuthentication:
      return UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0)
                 ? AuthenticationMessage(ctx, dialog, item, message, wp)
                 : 0;
    case kAdvanced:
      return AdvancedMessage(ctx, dialog, item, message, wp, lp);
    case kPresetPage:
    case kBasicPage:
      return PaperPageMessage(ctx, dialog, item, message, wp, lp);
    case kFinishPage:
      return FinishPageMessage(ctx, dialog, item, message, wp, lp);
    case kDevicePage:
      if (message == WM_INITDIALOG && !item && TblGetConstantNumber(ctx, kDcMachineId) == kDeviceMachine140) {
        HWND from = UcfControlWindow(dialog, 2540), to = UcfControlWindow(dialog, 2411);
        if (from && to) {
          RECT r{};
          GetWindowRect(from, &r);
          MapWindowPoints(nullptr, dialog->window, reinterpret_cast<POINT*>(&r), 2);
          MoveWindow(to, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
      }
      return DevicePageMessage(ctx, dialog, item, message, wp, lp);
    case kTrayNamePage:
      return TrayNameMessage(ctx, dialog, item, message, wp, lp);
    case kVersion:
    case kVersion2:
      return VersionMessage(ctx, dialog, item, message, wp);
    case kUserCodeInput:
      if (!item && message == WM_COMMAND && LOWORD(wp) == IDOK) {
        // A code of anything but digits (one stored so) is refused; the
        // question takes the code only with Yes: No, and Escape, which
        // closes it without an answer, leave the input open.
        WCHAR code[kTextChars];
        FieldText(dialog, kUserCodeField, code, kTextChars - 1);
        if (!CtlAllDigits(code)) {
          CtlEditRefuseNonDigits(ctx, dialog->window);
          return 1;
        }
        return UcfRunSubDialog(ctx, kUserCodeConfirm, dialog->window) == IDYES ? 0 : 1;
      }
      return 0;
    case kHiddenFunctions:
      return HiddenFunctionsMessage(ctx, dialog, item, message, wp);
    case kDiskLimit:
      return DiskLimitMessage(ctx, dialog, item, message, wp);
    default:
      return 0;
  }
}

int UcfJobUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void*) {
  return UcfJobPageHandler(ctx, dialog, item, message, wp, lp);
}
