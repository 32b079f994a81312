// Module entry and the exported functions of the rendering library: the
// engine asks whether it runs in user mode, enables it and receives its hooks.
#include "common/assembly/library_lifetime.h"
#include "common/context/context_seams.h"
#include "common/modules/module_handlers.h"
#include "gr64/context/rendering_builds.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "platform/win32.h"

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    CtxSeams().modules.table = UcfModuleTable;
    GrSetModule(instance);
    GrInstallRenderingSeams();
    CtxProcessAttach();
  } else if (reason == DLL_PROCESS_DETACH) {
    CtxProcessDetach();
  }
  return TRUE;
}

KELP_API BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = TRUE;
  return TRUE;
}

KELP_API BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  return PdevFillEnableData(iEngineVersion, cj, pded);
}

KELP_API VOID APIENTRY DrvDisableDriver() {}
