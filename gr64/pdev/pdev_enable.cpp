// The PDEV's life: enabled from the printer's driver context and the job's
// device mode, completed with the engine's device, disabled with everything
// it holds.
#include <cstring>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_merge.h"
#include "common/optionkeys/option_keys.h"
#include "common/plugins/plugin_registry.h"
#include "common/rules/rule_eval.h"
#include "common/storage/sheet_commit.h"
#include "common/tables/driver_constants.h"
#include "common/tables/size_constants.h"
#include "gr64/doc/escapes.h"
#include "gr64/draw/draw_state.h"
#include "gr64/output/filter_chain.h"
#include "gr64/pdev/gdi_info.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pdev/pdev_settings.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/text/font_table.h"
#include "gr64/text/text_convert.h"

namespace {

HMODULE g_module = nullptr;

constexpr DWORD kMergeEnable = 0x10008;
constexpr ULONG kVersionInfoSize = 276;

// The job's device mode as the PDEV keeps it: always the whole driver device
// mode. The context's merged device mode is the base; the caller's public
// fields, and its private part when it is this driver's, are copied over it
// within the extent the caller's record claims.
BYTE* NormalisedDevmode(PdevRecord* pdev, const DEVMODEW* incoming, DWORD* size) {
  const DWORD full = OptDmSize();
  auto* copy = static_cast<BYTE*>(PoolAlloc(pdev->pool, full));
  if (!copy) return nullptr;
  std::memcpy(copy, pdev->ctx->settings, full);
  DWORD extent = static_cast<DWORD>(incoming->dmSize) + incoming->dmDriverExtra;
  DmCopyIncomingFrom(reinterpret_cast<const BYTE*>(incoming), extent, copy, full);
  *size = full;
  return copy;
}

}  // namespace

HMODULE GrModule() { return g_module; }
void GrSetModule(HMODULE module) { g_module = module; }

BOOL PdevIsValid(const PdevRecord* pdev) {
  return pdev && pdev->headMagic == kPdevMagic && pdev->tailMagic == kPdevMagic ? TRUE : FALSE;
}

PdevRecord* PdevOfHandle(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PdevRecord*>(dhpdev);
  if (!PdevIsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev;
}

PdevRecord* PdevOfSurface(SURFOBJ* pso) {
  if (!pso) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return PdevOfHandle(pso->dhpdev);
}

void PdevReleaseAll(PdevRecord* pdev) {
  if (!pdev) return;
  if (pdev->devmodeCopy) PoolFree(pdev->pool, pdev->devmodeCopy);
  pdev->devmodeCopy = nullptr;
  pdev->module = nullptr;
  DriverContext* ctx = pdev->ctx;
  pdev->ctx = nullptr;
  if (ctx) CtxRelease(ctx);
  MemPool* pool = pdev->pool;
  pdev->headMagic = pdev->tailMagic = 0;
  PoolDestroy(pool);
}

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                              ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                              LPWSTR pwszDeviceName, HANDLE hDriver) {
  MemPool* pool = PoolCreate();
  if (!pool) return nullptr;
  auto* pdev = static_cast<PdevRecord*>(PoolAlloc(pool, sizeof(PdevRecord)));
  if (!pdev) {
    PoolDestroy(pool);
    return nullptr;
  }
  std::memset(pdev, 0, sizeof *pdev);
  pdev->headMagic = pdev->tailMagic = kPdevMagic;
  pdev->pool = pool;
  pdev->printer = hDriver;
  pdev->module = g_module;
  pdev->out.pdev = pdev;
  DlReset(&pdev->out);
  bool ok = pdev->module != nullptr;
  if (ok) {
    pdev->ctx = CtxCreate(hDriver, hDriver, kCtxKindRenderingRequest);
    ok = pdev->ctx != nullptr;
  }
  // A context from the cache holds the settings of an earlier job: a new PDEV
  // starts from the printer's own, as with a context built for it, whatever
  // device mode (or none) its application gives. Nor does it keep the
  // earlier job's strings.
  if (ok && pdev->ctx->work->takenFromCache) ok = CtxRestartSettings(pdev->ctx);
  if (ok) JobCtlClearItems(pdev->ctx, kJobItemsCommit);
  ok = ok && DmMergeIncoming(pdev->ctx, pdm, kMergeEnable) != 0;
  if (ok && pdm) {
    pdev->devmodeCopy = NormalisedDevmode(pdev, pdm, &pdev->devmodeCopySize);
    ok = pdev->devmodeCopy != nullptr;
  }
  ok = ok && PdevReadSettings(pdev);
  if (ok && pdevcaps) PdevFillGdiInfo(pdev, pdevcaps, cjCaps);
  if (ok) {
    ULONG patternSize = PdevHalftonePatternSize(pdev->resolution, pdev->resolution, FALSE);
    if (patternSize > 15) patternSize = HT_PATSIZE_6x6_M;
    ok = pdi && PdevFillDevInfo(pdev, pdi, cjDevInfo, patternSize);
  }
  if (ok) {
    pdev->deviceFonts = nullptr;
    if (cjDevInfo >= offsetof(DEVINFO, cFonts) + sizeof(ULONG)) pdi->cFonts = 0;
    if (phsurfPatterns)
      for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
    pdev->clipCache = DrawClipCacheNew(pdev);
    ok = pdev->clipCache != nullptr;
  }
  if (!ok) {
    if (pdev->defaultPalette) EngDeletePalette(pdev->defaultPalette);
    PlugFreeList(pdev->plugins);
    PdevReleaseAll(pdev);
    return nullptr;
  }
  pdev->systemVersion.dwOSVersionInfoSize = kVersionInfoSize;
  GetVersionExW(&pdev->systemVersion);
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  if (PdevRecord* pdev = PdevOfHandle(dhpdev)) pdev->engineDevice = hdev;
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  PdevRecord* pdev = PdevOfHandle(dhpdev);
  if (!pdev) return;
  // A document that was started and never ended (an aborted job) is ended at
  // its output, which is unloaded, unless it was handed to another PDEV.
  if ((pdev->state & kPdevDocStarted) && pdev->out.module) OutEndDocument(pdev);
  DrawClipCacheFree(pdev, pdev->clipCache);
  pdev->clipCache = nullptr;
  // A transform the graphics engine did not delete goes with its PDEV.
  EscReleaseColorTransform(pdev);
  if (pdev->defaultPalette) EngDeletePalette(pdev->defaultPalette);
  pdev->defaultPalette = nullptr;
  TextFreeFontTable(pdev, static_cast<DeviceFontTable*>(pdev->deviceFonts));
  pdev->deviceFonts = nullptr;
  PlugFreeList(pdev->plugins);
  pdev->plugins = nullptr;
  PlugFreeIdList(reinterpret_cast<PluginIdList*>(pdev->filterChain));
  pdev->filterChain = nullptr;
  PdevReleaseAll(pdev);
}
