/*
 * Builds, restarts and destroys driver contexts. CtxBuild first asks the cache for a matching
 * context; on a miss it allocates one and fills it in a fixed order: root image, cloned tables,
 * work area, names and model flags, then the model and settings. Optional work goes through the
 * seams, and some absent ones are noted in missingSteps instead of failing the build. A failed
 * step sends the partial context to CtxDestroy. Releases meet in CtxReleaseImpl, which offers the
 * context to the cache or destroys it.
 */
#include "common/assembly/context_factory.h"

#include <cstring>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_tables.h"
#include "common/assembly/default_seams.h"
#include "common/context/context_seams.h"
#include "common/context/feature_modules.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/sys/memory.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "common/tables/size_constants.h"
#include "common/tables/supported_models.h"

// Kept per thread, so only builds on the same thread take the installing mark; CtxBuild tests for
// exactly 1.
thread_local LONG InstInProgress = 0;

namespace {

// A higher mode leaves ctx->settings null, so CtxCacheReturn will not keep such a context and
// CtxRestartSettings refuses it.
bool BuildsSettings(WORD mode) { return mode <= 3; }

// Step 9: the work area, from the zero template.
bool MakeWorkArea(DriverContext* ctx, WORD flags, LONG kind, const PRINTER_INFO_2W* info) {
  auto* w = static_cast<ContextWorkArea*>(SysAllocZero(sizeof(ContextWorkArea)));
  if (!w) return false;
  std::memcpy(w, CtxWorkAreaTemplate(), sizeof(ContextWorkArea));
  // Attached before the allocations below, so that CtxDestroy finds the work area and the
  // snapshots made so far when one of them fails.
  ctx->work = w;
  std::memset(w->jobControlBytes, 0, sizeof(w->jobControlBytes));
  w->remoteState = 0;
  w->attributesKnown = 0;
  w->attributes = 0;
  CtxCachePrinterInfo(info, ctx);
  for (BYTE*& block : w->snapshot) {
    block = static_cast<BYTE*>(SysAllocZero(OptSettingsBlockSize()));
    if (!block) return false;
  }
  w->drawing[0] = w->drawing[1] = nullptr;
  // Both flags are stored inverted, as 1 for protection kept. The cache compares with 1: a context
  // built with kCtxNoGlobalMutex holds 0 and is refused to a request without that flag.
  w->takeMutex = (flags & kCtxNoGlobalMutex) ? 0 : 1;
  w->checkAdmin = (flags & kCtxNoAdminTest) ? 0 : 1;
  w->settingsMode = flags & kCtxSettingsModeMask;
  w->kind = kind;
  // Kept whole, because the cache compares its settings part with later requests and
  // CtxRestartSettings replays it through LoadStoredSettings.
  w->creationFlags = flags;
  static_assert(sizeof(w->callerSid) == kCtxCallerSidBytes);
  CtxCallerIdentity(w->callerSid, &w->callerAdmin);
  return true;
}

// Step 16's default settings block for the settings mode; null without memory.
BYTE* BuildDefaultSettings(DriverContext* ctx, WORD mode) {
  ContextSeams& seams = CtxSeams();
  auto buildDefault = seams.settings.buildDefault ? seams.settings.buildDefault : CtxBareSettingsBlock;
  // The bare block counts as missing defaults whether it was the fallback or was set in the seam
  // itself.
  if (buildDefault == CtxBareSettingsBlock) ctx->work->missingSteps |= kCtxMissingDefaults;
  return buildDefault(ctx, mode);
}

// The rest of step 16 over the default settings: the stored settings, the
// install markers and the baseline.
void LoadStoredSettings(DriverContext* ctx, WORD flags) {
  ContextSeams& seams = CtxSeams();
  ContextWorkArea& w = *ctx->work;
  WORD mode = flags & kCtxSettingsModeMask;
  // SettingsAsked in the cache follows the same rule, so the two must change together. Mode 2
  // without kCtxLoadStored stays on the defaults; mode 0 loads whatever the flag says.
  if (mode == 0 || (flags & kCtxLoadStored)) {
    if (seams.settings.loadStored)
      seams.settings.loadStored(ctx);
    else
      w.missingSteps |= kCtxMissingStoredSettings;
  }
  if (mode == 0) {
    if (seams.install.markerStep)
      seams.install.markerStep(ctx);
    else
      w.missingSteps |= kCtxMissingInstallMarkers;
  }
  // Comes last, so that the baseline is made after the stored settings and install markers have
  // been applied.
  CtxMakeBaseline(ctx);
}

// Steps 15 and 16: description, default settings, stored settings, install
// markers and the baseline. False: the context must not be handed out.
bool LoadModel(DriverContext* ctx, WORD flags) {
  ContextSeams& seams = CtxSeams();
  // Without a load seam the build goes on with no description; with one, a null description or a
  // nonzero result from initEvalStack fails it.
  if (seams.description.load) {
    ctx->description = seams.description.load(ctx);
    if (!ctx->description) return false;
    if (seams.description.initEvalStack && seams.description.initEvalStack(ctx) != 0) return false;
  } else {
    ctx->work->missingSteps |= kCtxMissingDescription;
  }
  ctx->settings = BuildDefaultSettings(ctx, flags & kCtxSettingsModeMask);
  if (!ctx->settings) return false;
  LoadStoredSettings(ctx, flags);
  return true;
}

}  // namespace

// Returns a cached or new context, or null when a step fails. subKind only takes part in the cache
// lookup and is not stored in a new context.
DriverContext* CtxBuild(HANDLE printer, HANDLE printer2, WORD flags, LONG kind, LONG subKind,
                        const PRINTER_INFO_2W* info) {
  // The rendering library asks for 0x10000; the installing mark goes on top of
  // the kind it turns into.
  if (kind == kCtxKindRenderingRequest) kind = kCtxKindRendering;
  // Set before the lookup, which compares kinds exactly, so an installing request cannot receive a
  // context built without the mark.
  if (InstInProgress == 1) kind |= kCtxKindInstalling;

  BYTE* fetched = nullptr;
  if (!info) {
    // info points into this block from here on, so the block is freed only after the last use of
    // info. If the call yields null, the cache lookup gets the printer name from the handle
    // instead.
    fetched = SysGetPrinterInfo(printer, 2);
    info = reinterpret_cast<const PRINTER_INFO_2W*>(fetched);
  }

  DriverContext* ctx = CtxCacheLookup(printer, printer2, flags, kind, subKind, info);
  if (ctx) {
    SysFree(fetched);
    ctx->work->takenFromCache = 1;
    return ctx;
  }

  const WORD mode = flags & kCtxSettingsModeMask;
  bool built = false;
  ctx = static_cast<DriverContext*>(SysAllocZero(sizeof(DriverContext)));
  if (ctx) {
    // The root's shared slots stay; the owned ones are made one by one, so a
    // half-built context frees exactly what it has.
    CtxCopyRootImage(ctx);
    ctx->printer = printer;
    ctx->printer2 = printer2;
    // Stops at the first failure. MakeWorkArea is last, so a true result means ctx->work can be
    // used below.
    built = CtxCloneKeys(ctx) && CtxCloneDialogs(ctx) && CtxCloneConstants(ctx) &&
            MakeWorkArea(ctx, flags, kind, info);
    if (built) {
      ContextWorkArea& w = *ctx->work;
      // Has to precede the model lookup, which searches by w.driverName. In the other modes the
      // lookup takes whatever the work area already holds.
      if (mode == 0 || mode == 1 || mode == 3) CtxGetDriverName(ctx);
      const SupportedModel* model = CtxFindModelEntry(ctx, w.driverName);
      w.modelFlags = model ? TblModelEntryFlags(model) : 0;
      if (auto lang = CtxSeams().names.helpLangCode) lang(ctx);
      w.savedFontCount = 0;
      w.savedFontTable = nullptr;
      w.savedFontTableSet = 0;
      w.valueCache = nullptr;
      w.baseline = static_cast<BYTE*>(SysAllocZero(OptSettingsBlockSize()));
      built = w.baseline != nullptr;
      if (built && UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0)) {
        w.lockDefaults = static_cast<BYTE*>(SysAllocZero(OptSettingsBlockSize()));
        built = w.lockDefaults != nullptr;
      }
      // CtxDestroy calls CtxUcfEnd for any context with a work area, so also when an earlier
      // failure kept this start from running.
      built = built && CtxUcfStart(ctx);
      // The printer's stored sections are put under its name before anything
      // of them is read.
      if (built && CtxSeams().install.settleSections) built = CtxSeams().install.settleSections(ctx, info);
      if (built && BuildsSettings(mode)) built = LoadModel(ctx, flags);
    }
  }
  SysFree(fetched);
  if (!built) {
    if (ctx) CtxDestroy(ctx, true);
    return nullptr;
  }
  return ctx;
}

bool CtxRestartSettings(DriverContext* ctx) {
  if (!ctx || !ctx->work || !ctx->settings) return false;
  ContextWorkArea& w = *ctx->work;
  if (!BuildsSettings(w.settingsMode)) return false;
  // Built before anything old is touched, so running out of memory leaves the context as it was.
  BYTE* fresh = BuildDefaultSettings(ctx, w.settingsMode);
  if (!fresh) return false;
  // The old settings (a previous job's, perhaps another user's) and the font
  // lists they refer to go; the baseline is taken anew below.
  BYTE* old = ctx->settings;
  ctx->settings = fresh;
  CtxFreeBaselineLists(ctx);
  // The old block is passed explicitly because ctx->settings already points to the fresh one. Its
  // lists must go before the block that leads to them is wiped.
  if (const auto freeLists = CtxSeams().settings.freeFontLists) freeLists(ctx, old);
  SysFreeWiped(old);
  LoadStoredSettings(ctx, w.creationFlags);
  return true;
}

// Flags 0 means settings mode 0 with stored settings loaded and both the mutex and the
// administrator check kept. The cache then reuses only a context of the same handle.
DriverContext* CtxCreate(HANDLE printer, HANDLE printer2, LONG kind) {
  return CtxBuild(printer, printer2, 0, kind, 0, nullptr);
}

DriverContext* CtxCreateEx(HANDLE printer, HANDLE printer2, WORD flags, LONG kind) {
  return CtxBuild(printer, printer2, flags, kind, 0, nullptr);
}

DriverContext* CtxCreateWithInfo(HANDLE printer, HANDLE printer2, LONG kind, const PRINTER_INFO_2W* info) {
  return CtxBuild(printer, printer2, 0, kind, 0, info);
}

DriverContext* CtxCreateForDocument(HANDLE printer, HANDLE printer2, LONG kind, LONG subKind,
                                    const PRINTER_INFO_2W* info) {
  return CtxBuild(printer, printer2, 0, kind, subKind, info);
}

void CtxRelease(DriverContext* ctx) { CtxReleaseImpl(ctx, kCtxReleaseCache); }

void CtxReleaseAs(DriverContext* ctx, WORD mode) { CtxReleaseImpl(ctx, mode); }

// After this call the context may be destroyed or held by the cache for another request, so the
// caller must not touch it again.
void CtxReleaseImpl(DriverContext* ctx, WORD mode) {
  if (!ctx) return;
  if (mode == kCtxReleaseDestroy) {
    CtxDestroy(ctx, true);
  } else if (mode == kCtxReleaseCache || mode == kCtxReleaseDeviceCaps) {
    if (DriverContext* out = CtxCacheReturn(ctx, mode)) CtxDestroy(out, true);
  } else {
    CtxDestroy(ctx, false);
  }
}

void CtxDestroy(DriverContext* ctx, bool freeFontLists) {
  if (!ctx) return;
  ContextSeams& seams = CtxSeams();
  ContextWorkArea* w = ctx->work;
  // The settings, every copy of them and the work area may hold the
  // passwords and the user code: each is wiped as it is freed.
  if (w) {
    CtxFreeBaselineLists(ctx);
    SysFreeWiped(w->baseline);
    w->baseline = nullptr;
    SysFreeWiped(w->lockDefaults);
    w->lockDefaults = nullptr;
  }
  // Must run before ctx->settings is wiped below, since the font lists are found through that
  // block.
  if (freeFontLists && ctx->settings && seams.settings.freeFontLists)
    seams.settings.freeFontLists(ctx, ctx->settings);
  UiResFree(ctx);
  if (ctx->description && seams.description.freeEvalStack) seams.description.freeEvalStack(ctx);
  CtxFreeKeys(ctx);
  CtxFreeDialogs(ctx);
  CtxFreeConstants(ctx);
  SysFreeWiped(ctx->settings);
  ctx->settings = nullptr;
  if (w) {
    for (BYTE*& block : w->snapshot) {
      SysFreeWiped(block);
      block = nullptr;
    }
    for (BYTE*& block : w->presetSnapshots) {
      SysFreeWiped(block);
      block = nullptr;
    }
    if (w->savedFontTableSet && seams.settings.settleSavedFontTable)
      seams.settings.settleSavedFontTable(ctx, nullptr, FALSE);
    if (seams.settings.releaseFontLists) seams.settings.releaseFontLists(ctx);
    SysFreeWiped(w->valueCache);
    w->valueCache = nullptr;
    CtxUcfEnd(ctx);
    if (seams.sheets.deleteDrawingObjects) seams.sheets.deleteDrawingObjects(ctx);
    // Freed after the steps above, which still read the work area or receive ctx with its work
    // pointer.
    SysFreeWiped(w);
  }
  SysFree(ctx);
}
