#include "ui64/docprops/doc_environment.h"

#include "common/context/printer_facts.h"
#include "common/derived/explorer_process.h"
#include "common/devmode/environment_bytes.h"
#include "common/storage/printer_default_devmode.h"
#include "common/sys/os_version.h"

namespace {
constexpr int kCompanionJobBinding = 2;
constexpr int kCompanionPreview = 8;
}  // namespace

void UiSetCallSource(DriverContext* ctx, DWORD mode) {
  if (SysIsWin2000BeforeSp4()) {
    CtxSetEnv(ctx, DmEnv::CallSrc, 1);
    CtxSetEnv(ctx, DmEnv::OSKind, 2);
    return;
  }
  DWORD callSrc = 0;
  if (mode & kDmUserDefault) callSrc = (SysIsWin2000Sp4() && !SysIsExplorerProcess()) ? 0 : 1;
  CtxSetEnv(ctx, DmEnv::CallSrc, callSrc);
  CtxSetEnv(ctx, DmEnv::OSKind, SysIsNt5OrLater() ? 2 : 1);
}

UiDocEnvironment UiSetDocumentEnvironment(DriverContext* ctx, DWORD mode) {
  UiSetCallSource(ctx, mode);
  CtxSetEnv(ctx, DmEnv::NoPermission, (mode & kDmNoPermission) ? 1 : 0);
  CtxSetEnv(ctx, DmEnv::ServerClientMode, CtxIsRemotePrinter(ctx) == 1 ? 1 : 0);
  UiDocEnvironment kept{};
  kept.jwInstalled = StoreIsCompanionInstalled(kCompanionJobBinding) ? 1 : 0;
  kept.vnInstalled = StoreIsCompanionInstalled(kCompanionPreview) ? 1 : 0;
  CtxSetEnv(ctx, DmEnv::JWInstalled, kept.jwInstalled);
  CtxSetEnv(ctx, DmEnv::VNInstalled, kept.vnInstalled);
  kept.userCodeGet = CtxGetEnv(ctx, DmEnv::UserCodeGet) == 1;
  return kept;
}

void UiRestoreDocumentEnvironment(DriverContext* ctx, const UiDocEnvironment& kept) {
  CtxSetEnv(ctx, DmEnv::JWInstalled, kept.jwInstalled);
  CtxSetEnv(ctx, DmEnv::VNInstalled, kept.vnInstalled);
  CtxSetEnv(ctx, DmEnv::UserCodeGet, kept.userCodeGet ? 1 : 0);
  CtxSetEnv(ctx, DmEnv::UserCodeDLL, kept.userCodeGet ? 1 : 0);
}
