/*
 * Records who is calling, the system, the permission and the installed tools in the context's
 * working device mode. The first step returns the values that must outlive the merge of the
 * caller's device mode, and the second writes them back from that copy.
 */
#include "ui64/docprops/doc_environment.h"

#include "common/derived/explorer_process.h"
#include "common/devmode/environment_bytes.h"
#include "common/storage/printer_default_devmode.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"

namespace {
constexpr int kCompanionJobBinding = 2;
constexpr int kCompanionPreview = 8;
}  // namespace

void UiSetCallSource(DriverContext* ctx, DWORD mode) {
  if (SysIsWin2000BeforeSp4()) {
    DmSetEnvOf(ctx, DmEnv::CallSrc, 1);
    DmSetEnvOf(ctx, DmEnv::OSKind, 2);
    return;
  }
  DWORD callSrc = 0;
  // Without kDmUserDefault the byte is 0; with it 1, except on Windows 2000 SP4 outside Explorer.
  // The older systems above get 1 whatever the mode.
  if (mode & kDmUserDefault) callSrc = (SysIsWin2000Sp4() && !SysIsExplorerProcess()) ? 0 : 1;
  DmSetEnvOf(ctx, DmEnv::CallSrc, callSrc);
  DmSetEnvOf(ctx, DmEnv::OSKind, SysIsNt5OrLater() ? 2 : 1);
}

UiDocEnvironment UiSetDocumentEnvironment(DriverContext* ctx, DWORD mode) {
  UiSetCallSource(ctx, mode);
  DmSetEnvOf(ctx, DmEnv::NoPermission, (mode & kDmNoPermission) ? 1 : 0);
  DmSetEnvOf(ctx, DmEnv::ServerClientMode, CtxIsRemotePrinter(ctx) == 1 ? 1 : 0);
  UiDocEnvironment kept{};
  kept.jwInstalled = StoreIsCompanionInstalled(kCompanionJobBinding) ? 1 : 0;
  kept.vnInstalled = StoreIsCompanionInstalled(kCompanionPreview) ? 1 : 0;
  DmSetEnvOf(ctx, DmEnv::JWInstalled, kept.jwInstalled);
  DmSetEnvOf(ctx, DmEnv::VNInstalled, kept.vnInstalled);
  kept.userCodeGet = DmGetEnvOf(ctx, DmEnv::UserCodeGet) == 1;
  return kept;
}

void UiRestoreDocumentEnvironment(DriverContext* ctx, const UiDocEnvironment& kept) {
  DmSetEnvOf(ctx, DmEnv::JWInstalled, kept.jwInstalled);
  DmSetEnvOf(ctx, DmEnv::VNInstalled, kept.vnInstalled);
  DmSetEnvOf(ctx, DmEnv::UserCodeGet, kept.userCodeGet ? 1 : 0);
  // Follows the remembered kdmUserCodeGet, so a kdmUserCodeDLL of 1 beside a kdmUserCodeGet of 0
  // ends as 0.
  DmSetEnvOf(ctx, DmEnv::UserCodeDLL, kept.userCodeGet ? 1 : 0);
}
