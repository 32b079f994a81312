#include "ui64/docprops/property_sheets.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/derived/auth_fields.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"
#include "common/devquery/device_query_state.h"
#include "common/install/default_lists.h"
#include "common/install/install.h"
#include "common/install/install_locale.h"
#include "common/install/install_seams.h"
#include "common/names/driver_files.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/machine_settings.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/sheet_commit.h"
#include "common/storage/stored_options.h"
#include "common/sys/administrator.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/tables/settings_layout.h"
#include "ui64/docprops/doc_environment.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/library_handle.h"
#include "ui64/entry/ui_joins.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/sheet_pages.h"
#include "ui64/usercode/user_code.h"

namespace {

using namespace opt;

constexpr UINT kCapServerSync = 7;
constexpr DWORD kMergePrintNotification = 0x400000;
constexpr DWORD kJobItemsDocumentClose =
    0x9E;  // owner, job password, user id, document name, stored password
constexpr DWORD kJobItemPassword = 0x1000;
constexpr DWORD kJobNotifyNoUserName = 9;
constexpr WORD kTitleFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr ULONG_PTR kServiceIconPrinter = 64082;
constexpr int kCompanionJobBinding = 2;
constexpr int kCompanionPreview = 8;
constexpr DWORD kDumpMode = 8;

bool DocumentHeaderFits(const DOCUMENTPROPERTYHEADER* h) {
  return h && h->cbSize >= sizeof(DOCUMENTPROPERTYHEADER);
}
bool PrinterHeaderFits(const DevicePropertyHeader* h) {
  return h && h->cbSize >= sizeof(DevicePropertyHeader);
}

// The faces of the header and footer and of the copy guard that still hold
// the default face of the language the settings were made in (`before`)
// take the default face of the language now in force, as settings made in
// that language hold it: a face the user chose otherwise stays, and so does
// the old one where the machine's code page cannot hold the new one.
void FollowDefaultFaces(DriverContext* ctx, const WCHAR* before) {
  WCHAR now[LF_FACESIZE] = {};
  CtxDefaultFontFace(ctx, now, LF_FACESIZE);
  if (!now[0] || lstrcmpW(before, now) == 0) return;
  for (WORD option : {kdmHFFontName, kdmCopyProtectFontName}) {
    OptionKey* key = OptFindKey(ctx, option);
    WCHAR face[LF_FACESIZE] = {}, stored[LF_FACESIZE] = {};
    if (!key || !OptGetString(ctx, key, face, LF_FACESIZE) || lstrcmpW(face, before) != 0) continue;
    OptSetString(ctx, key, now);
    if (!OptGetString(ctx, key, stored, LF_FACESIZE) || lstrcmpW(stored, now) != 0)
      OptSetString(ctx, key, face);
  }
}

// The per-printer language an installer left in the user INI: "KelpInstDone"
// 1 takes "DispLang" as the language, 0 the user's locale defaults. The
// context loaded its resource library while it was built, in the language of
// the settings it was built from: a library of another language is let go,
// so that the sheet's texts come from the library of the language it shows.
// True when the printer has a display language of its own (now in force);
// `settingsFace`, when given, gets the default face of the language the
// settings were made in.
bool ApplyPrinterLanguage(DriverContext* ctx, WCHAR* settingsFace = nullptr) {
  WCHAR ini[kPathChars] = {};
  if (!InstUserIniPath(ctx, ini) || GetFileAttributesW(ini) == INVALID_FILE_ATTRIBUTES) return false;
  const WCHAR* printer = CtxGetPrinterName(ctx);
  if (!printer) return false;
  const UINT64 before = OptGetRaw(ctx, kdmLanguageID);
  WCHAR face[LF_FACESIZE] = {};
  CtxDefaultFontFace(ctx, face, LF_FACESIZE);
  if (settingsFace) lstrcpynW(settingsFace, face, LF_FACESIZE);
  const BYTE done = static_cast<BYTE>(SysIniReadInt(printer, TEXT("KelpInstDone"), -1, ini));
  if (done == 1)
    OptSetRaw(ctx, kdmLanguageID, static_cast<BYTE>(SysIniReadInt(printer, TEXT("DispLang"), 0, ini)));
  else if (done == 0)
    InstApplyLocaleDefaults(printer, ctx);
  if (OptGetRaw(ctx, kdmLanguageID) != before) {
    UiResFree(ctx);
    FollowDefaultFaces(ctx, face);
  }
  // The printer's lists in the language it shows, also when its install made
  // them in another one.
  if (done == 0 || done == 1) InstFollowDisplayLanguage(ctx);
  return done == 0 || done == 1;
}

// The device mode an application passes carries the language the printer
// had when the device mode was made: the printer's display language stays in
// force, so that the preset chooser lists the presets of the language the
// lists are in (and the pages read the name and comment of the preset in
// force from its list, not the device mode's bytes); its faces that are
// still its language's default faces follow, as the printer's own do.
void KeepPrinterLanguage(DriverContext* ctx, UINT64 language) {
  if (OptGetRaw(ctx, kdmLanguageID) == language) return;
  WCHAR face[LF_FACESIZE] = {};
  CtxDefaultFontFace(ctx, face, LF_FACESIZE);
  OptSetRaw(ctx, kdmLanguageID, language);
  UiResFree(ctx);
  FollowDefaultFaces(ctx, face);
}

void SetMachineFacts(DriverContext* ctx) {
  DmSetEnvOf(ctx, DmEnv::TSE, SysIsTerminalServer(ctx->printer) ? 1 : 0);
  DmSetEnvOf(ctx, DmEnv::Admin, CtxIsAdministrator(ctx) ? 1 : 0);
}

// What a device query left in the client-state INI for the printer, loaded
// when the printer is not reached as a server's client.
void LoadClientState(DriverContext* ctx) {
  if (DmGetEnvOf(ctx, DmEnv::ServerClientMode) != 1 && BidiClientFlagSet(ctx)) BidiLoadClientSection(ctx);
}

// The device's default trays are due: not yet copied into the document
// settings, and a device query has succeeded for the printer.
bool DefaultTraysDue(DriverContext* ctx) { return !BidiDefaultsApplied(ctx) && BidiQuerySucceeded(ctx); }

void TellResult(_PROPSHEETUI_INFO* info, ULONG_PTR result) {
  info->Result = result;
  if (result == CPSUI_OK && info->pfnComPropSheet)
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
}

// The default settings file and the dump, when the machine asks for them.
void SaveDeviceSetup(DriverContext* ctx) {
  if (!StoreIsSaveDeviceSetupOn()) return;
  SetFileWriteDefaultKst(ctx);
  WCHAR path[kPathChars] = {};
  if (SetFileDumpPath(ctx, path, kPathChars)) SetFileDumpPrinterSection(path, kDumpMode, ctx);
}

// The sheet fields every sheet starts from.
void StartSheetState(DriverContext* ctx, const _PROPSHEETUI_INFO* info, WORD kind) {
  SheetCommitState& c = ctx->work->commit;
  c.callback = info->pfnComPropSheet;
  c.callbackArg = info->hComPropSheet;
  c.applied = 0;
  SheetState& s = ctx->work->sheet;
  SysFreeWiped(s.backup);
  s = SheetState{};
  s.kind = kind;
}

// The sheet's fields cleared before its context is released: a context the
// cache hands out again must not reach the ended sheet's service or the
// caller's buffers.
void EndSheetState(DriverContext* ctx) {
  SheetCommitState& c = ctx->work->commit;
  c.callback = nullptr;
  c.callbackArg = nullptr;
  c.input = nullptr;
  c.output = nullptr;
  c.outputSize = 0;
  SysFreeWiped(ctx->work->sheet.backup);
  ctx->work->sheet = SheetState{};
}

// What the reasons after INIT share.
LONG OtherReason(_PROPSHEETUI_INFO* info, LPARAM param, const WCHAR* title,
                 void (*destroy)(_PROPSHEETUI_INFO*, DriverContext*)) {
  auto* ctx = reinterpret_cast<DriverContext*>(info->UserData);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      if (!ctx) return -1;
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(param);
      if (!header) return -1;
      header->Flags = kTitleFlags;
      header->pTitle = const_cast<LPWSTR>(title);
      header->hInst = kelpui::UiModuleHandle;
      header->IconID = kServiceIconPrinter;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      if (!ctx) return -1;
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(param);
      if (r) info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (!ctx) return -1;
      destroy(info, ctx);
      info->UserData = 0;
      return 1;
    case PROPSHEETUI_REASON_GET_ICON:
      return -1;
    default:
      return 1;
  }
}

// ---------------------------------------------------------------- document

void DestroyDocumentSheet(_PROPSHEETUI_INFO* info, DriverContext* ctx) {
  const InstSeams& job = InstSeamsInUse();
  const SheetState& s = ctx->work->sheet;
  const DWORD mode = ctx->work->commit.callerMode;
  const bool traysDue = DefaultTraysDue(ctx);
  if (s.applied == 1) {
    const bool open = job.jobOpen && job.jobOpen(ctx);
    if (open && job.jobWriteItems) job.jobWriteItems(ctx, kJobItemsDocumentClose);
    const DWORD filled = OptGetFilledAuthFields(ctx, kAuthUserName | kAuthPassword);
    if (!(filled & kAuthUserName)) {
      if (open && job.jobNotify) job.jobNotify(ctx, kJobNotifyNoUserName);
      OptSetString(ctx, OptFindKey(ctx, wdmAuthenticationUserName), TEXT(""));
    }
    if (!(filled & kAuthPassword)) {
      OptSetString(ctx, OptFindKey(ctx, wdmAuthenticationPassword), TEXT(""));
      if (open && job.jobWriteItems) job.jobWriteItems(ctx, kJobItemPassword);
    }
    if (open && job.jobClose) job.jobClose(ctx);
    if (const auto read = StoreCommitSeamsInUse().jobCtlRead) read(ctx, kJobItemUserCode);
    if (mode & (DM_UPDATE | DM_COPY)) StoreCommitDocumentSettings(ctx);
    if (traysDue) BidiMarkDefaultsApplied(ctx);
    SaveDeviceSetup(ctx);
    TellResult(info, CPSUI_OK);
  } else if (ctx->work->commit.applied == 1 && SysIsNt5OrLater()) {
    // Committed while the sheet was open: the sheet stands as accepted.
    if (traysDue) BidiMarkDefaultsApplied(ctx);
    TellResult(info, CPSUI_OK);
  } else if (traysDue) {
    // Cancelled with the device's default trays due: the user's edits are
    // dropped, the settings as they stood at open (the trays applied) are
    // committed, and the sheet stands as accepted.
    SheetState& sheet = ctx->work->sheet;
    if (sheet.backup && ctx->settings) {
      std::memcpy(ctx->settings, sheet.backup, kSettingsBlockSize);
      SysFreeWiped(sheet.backup);
      sheet.backup = nullptr;
      StoreCommitDocumentSettings(ctx);
    }
    BidiMarkDefaultsApplied(ctx);
    TellResult(info, CPSUI_OK);
  } else {
    info->Result = CPSUI_CANCEL;
  }
  EndSheetState(ctx);
  UiEntryCall call;
  call.ctx = ctx;
  UiReleaseContext(UiBody::DocumentSheet, call);
}

LONG InitDocumentSheet(_PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* h, UiEntryCall& call) {
  const UiEntrySpec& spec = UiEntryFor(UiBody::DocumentSheet);
  const UiJoins& joins = UiJoinsInUse();
  call.checked = true;
  call.mode = h->fMode;
  call.incoming = h->pdmIn;
  UiDocEnvironment env{};
  bool traysDue = false;
  bool ownLanguage = false;
  UINT64 language = 0;
  WCHAR settingsFace[LF_FACESIZE] = {};
  BYTE* backup = nullptr;
  auto steps = [&](DriverContext* ctx) {
    if (call.renamed || InstListsMissing(ctx)) InstSyncClientState(ctx);
    if (CtxHasCapability(kCapServerSync) && joins.serverSync.applyServerFiles)
      joins.serverSync.applyServerFiles(ctx);
    if (!UiRenamedCheck(spec, call)) return false;
    ownLanguage = ApplyPrinterLanguage(ctx, settingsFace);
    language = OptGetRaw(ctx, kdmLanguageID);
    SetMachineFacts(ctx);
    if (DmGetEnvOf(ctx, DmEnv::PresentUIMode) == 0) {
      OptProbePrintNotification(ctx, 1);
      call.extraMerge |= kMergePrintNotification;
    }
    LoadClientState(ctx);
    BidiPrepareSheet(ctx, nullptr);
    traysDue = DefaultTraysDue(ctx);
    if (traysDue) {
      BidiApplyDefaultTrays(ctx);
      backup = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
      if (!backup) return false;
    }
    UcodeSetFlags(ctx);
    env = UiSetDocumentEnvironment(ctx, h->fMode);
    DmSetEnvOf(ctx, DmEnv::PropertyType, 0);
    const bool mayWrite = DmGetEnvOf(ctx, DmEnv::NoPermission) == 0;
    if (SysIsWin2000BeforeSp4()) {
      if (mayWrite &&
          StoreWriteKeyToPrinterData(ctx->printer, ctx, OptFindKey(ctx, kdmSourceOptionTypeDuplex)))
        InstApplyPackInstall(ctx, kInstPackInstallDocument);
    } else if (mayWrite && DmGetEnvOf(ctx, DmEnv::CallSrc) == 1) {
      InstApplyPackInstall(ctx, kInstPackInstallDocument);
    }
    return true;
  };
  if (UiEnter(UiBody::DocumentSheet, call, steps) != UiEntryResult::Entered) {
    SysFreeWiped(backup);
    return -1;
  }
  DriverContext* ctx = call.ctx;
  UiRestoreDocumentEnvironment(ctx, env);
  if (ownLanguage) {
    KeepPrinterLanguage(ctx, language);
    // The merge took the faces back from the stored device mode.
    FollowDefaultFaces(ctx, settingsFace);
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(ctx);
  InstApplyLocaleCode(ctx);
  StartSheetState(ctx, info, kSheetKindDocument);
  if (traysDue) {
    BidiApplyDefaultTrays(ctx);
    if (ctx->settings) std::memcpy(backup, ctx->settings, kSettingsBlockSize);
    ctx->work->sheet.backup = backup;
  }
  SheetCommitState& c = ctx->work->commit;
  c.sheetFlags = 0;
  c.input = h->pdmIn;
  c.output = h->pdmOut;
  c.outputSize = h->pdmOut ? h->cbOut : 0;
  c.callerMode = h->fMode;
  PageCreateSheetPages(ctx, kSheetMaskDocument);
  call.ctx = nullptr;  // the sheet keeps it until DESTROY
  return 1;
}

// ---------------------------------------------------------------- printer

void DestroyPrinterSheet(_PROPSHEETUI_INFO* info, DriverContext* ctx) {
  if (ctx->work->sheet.applied == 1) {
    // The commit runs the pack install of the printer sheet itself.
    StoreCommitSheetSettings(ctx);
    SaveDeviceSetup(ctx);
    // The client-state INI's section served while the printer's data could
    // not be written; the printer's data holds the results from now on.
    if (BidiRewriteFlag(ctx)) BidiClearClientSection(ctx);
    TellResult(info, CPSUI_OK);
  } else {
    info->Result = CPSUI_CANCEL;
  }
  EndSheetState(ctx);
  UiEntryCall call;
  call.ctx = ctx;
  UiReleaseContext(UiBody::PrinterSheet, call);
}

void SetPrinterSheetFacts(DriverContext* ctx, bool noPermission) {
  DmSetEnvOf(ctx, DmEnv::CallSrc, 1);
  DmSetEnvOf(ctx, DmEnv::PropertyType, 1);
  DmSetEnvOf(ctx, DmEnv::NoPermission, noPermission ? 1 : 0);
}

LONG InitPrinterSheet(_PROPSHEETUI_INFO* info, const DevicePropertyHeader* h, UiEntryCall& call) {
  const UiEntrySpec& spec = UiEntryFor(UiBody::PrinterSheet);
  const bool noPermission = (h->Flags & kDevicePropertyNoPermission) != 0;
  call.checked = true;
  auto steps = [&](DriverContext* ctx) {
    if (call.renamed || InstListsMissing(ctx)) InstSyncClientState(ctx);
    if (!UiRenamedCheck(spec, call)) return false;
    ApplyPrinterLanguage(ctx);
    SetMachineFacts(ctx);
    DmSetEnvOf(ctx, DmEnv::OSKind, SysIsNt5OrLater() ? 2 : 1);
    LoadClientState(ctx);
    BidiRequestUpdate(ctx, nullptr);
    SetPrinterSheetFacts(ctx, noPermission);
    DmSetEnvOf(ctx, DmEnv::JWInstalled, StoreIsCompanionInstalled(kCompanionJobBinding) ? 1 : 0);
    DmSetEnvOf(ctx, DmEnv::VNInstalled, StoreIsCompanionInstalled(kCompanionPreview) ? 1 : 0);
    UcodeSetFlags(ctx);
    // The network key as the job-control library holds it.
    if (const auto read = DmSeams().jobCtlReadMasked) read(ctx, kJobItemNetworkKey);
    if (DmGetEnvOf(ctx, DmEnv::NoPermission) == 0 && DmGetEnvOf(ctx, DmEnv::BiDirect) == 0)
      InstApplyPackInstall(ctx, kInstPackInstallPrinter);
    return true;
  };
  if (UiEnter(UiBody::PrinterSheet, call, steps) != UiEntryResult::Entered) return -1;
  DriverContext* ctx = call.ctx;
  info->UserData = reinterpret_cast<ULONG_PTR>(ctx);
  PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
  SetPrinterW(ctx->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
  InstApplyLocaleCode(ctx);
  SetPrinterSheetFacts(ctx, noPermission);
  StartSheetState(ctx, info, kSheetKindPrinter);
  ctx->work->sheet.writable = noPermission ? 0 : 1;
  SheetCommitState& c = ctx->work->commit;
  c.sheetFlags = kSheetIsPrinterSheet;
  c.input = nullptr;
  c.output = nullptr;
  c.outputSize = 0;
  c.callerMode = 0;
  PageCreateSheetPages(ctx, kSheetMaskPrinter);
  call.ctx = nullptr;
  return 1;
}

// The printer's name as the title: the header's, else the context's.
const WCHAR* Title(const WCHAR* given, _PROPSHEETUI_INFO* info) {
  if (given) return given;
  auto* ctx = reinterpret_cast<DriverContext*>(info->UserData);
  return ctx ? CtxGetPrinterName(ctx) : nullptr;
}

}  // namespace

LONG UiDocumentSheet(_PROPSHEETUI_INFO* info, LPARAM param) {
  auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (!DocumentHeaderFits(h)) return -1;
  UiEntryCall call;
  call.printer = h->hPrinter;
  LONG result = -1;
  if (UiCheckInstall(UiEntryFor(UiBody::DocumentSheet), call) == UiEntryResult::Entered) {
    if (info->Reason == PROPSHEETUI_REASON_INIT)
      result = InitDocumentSheet(info, h, call);
    else
      result = OtherReason(info, param, Title(h->pszPrinterName, info), DestroyDocumentSheet);
  }
  UiLeave(UiBody::DocumentSheet, call);
  return result;
}

LONG UiPrinterSheet(_PROPSHEETUI_INFO* info, LPARAM param) {
  auto* h = reinterpret_cast<DevicePropertyHeader*>(info->lParamInit);
  if (!PrinterHeaderFits(h)) return -1;
  UiEntryCall call;
  call.printer = h->hPrinter;
  LONG result = -1;
  if (info->Reason == PROPSHEETUI_REASON_DESTROY ||
      UiCheckInstall(UiEntryFor(UiBody::PrinterSheet), call) == UiEntryResult::Entered) {
    if (info->Reason == PROPSHEETUI_REASON_INIT)
      result = InitPrinterSheet(info, h, call);
    else
      result = OtherReason(info, param, Title(h->pszPrinterName, info), DestroyPrinterSheet);
  }
  UiLeave(UiBody::PrinterSheet, call);
  return result;
}
