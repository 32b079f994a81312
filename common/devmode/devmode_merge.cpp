/*
 * Merges an outside device mode into the context's settings in place, by way of a scratch copy.
 * The copy starts as the context's own settings, takes the incoming bytes, and is then used,
 * migrated or given back the context's private part. Its private part replaces the context's in
 * one block, with a few receiver values saved and restored around that step; its public part is
 * merged later, after the locked values are loaded. The flags choose the later steps, and
 * mergeFlags in the work area carries the common-section result to them. A separate pass checks
 * single options and resets those without a symbol.
 */
#include "common/devmode/devmode_merge.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/devmode/common_section.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seam_calls.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/devmode_version.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/private_fields.h"
#include "common/devmode/public_fields.h"
#include "common/rules/rule_transacts.h"
#include "common/sys/memory.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/validators/option_validation.h"
#include "common/validators/reset_table.h"

#include <cstring>
#include <iterator>

using namespace dm;

namespace {

// Option ids the merge reads or sets.
enum : WORD {
  kOptFuncSelectScale = opt::kdmFuncSelectScale,
  kOptOutPaperSize = opt::kdmOutPaperSize,
  kOptQualityTextBitmapSupport = opt::kdmQualityFuncTextBitmapSupport,
  kOptExtOutputEmfSpool = opt::kdmExtOutputEMFSpool,
  kOptExtOutput2A4Fit = opt::kdmExtOutput2A4Fit,
  kOptFunc2SelectPreviewFlag = opt::kdmFunc2SelectPreviewFlag,
  kOptUiStart = opt::wdmUIStart,
  kOptCtrlWorkPrompt = opt::wdmCtrlWorkPrompt,
  kOptImageFormJob = opt::wdmImageFormJob,
  kOptHidden2Func7Default = opt::wdmCustomFunc1,  // its description default sets kdmHidden2Func7
  kOptLock000PrintType = opt::kdmLock000InfoBitPrintType,
};

constexpr DWORD kJobControlMergeMask = 0x389F;

// The environment bytes that belong to the receiving side.
constexpr DmEnv kReceiverEnv[] = {
    DmEnv::CallSrc,  DmEnv::OSKind,       DmEnv::BatchInst,        DmEnv::PrintLog,
    DmEnv::BiDirect, DmEnv::NoPermission, DmEnv::ServerClientMode, DmEnv::PropertyType,
    DmEnv::TSE,      DmEnv::Admin,        DmEnv::BidiFunc};

constexpr WORD kValidateFirstId = 35;
// ValValidateOption's answer for a key without a description symbol.
constexpr int kValidateNoSymbol = 2;
constexpr WORD kValidateCount = 600;

DWORD Get(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }
bool Switch(const DriverContext* ctx, WORD number) { return UcfFeatureEnabled(ctx, number, 0) != FALSE; }
// A null table entry means the step is left out, so optional seams go through here and need no
// test at the call.
template <typename F, typename... A>
void Call(F f, A... args) {
  if (f) f(args...);
}

// The values of the receiving side saved across the copy of the private part.
struct Kept {
  // Entry i belongs to kReceiverEnv[i]; Keep and PutBack walk the same array, so its order may
  // change but the two loops must stay paired.
  BYTE env[std::size(kReceiverEnv)];
  BYTE lockPrnMethod;
  DWORD frontFunc;
  DWORD supportFunc2;
};

// Must run before the private part is overwritten, since it reads the receiver's values from
// `own`. With the setting locks off lockPrnMethod stays 0, and PutBack, testing the same switch,
// does not write it.
Kept Keep(const BYTE* own, const DriverContext* ctx) {
  Kept k{};
  for (size_t i = 0; i < std::size(kReceiverEnv); ++i) k.env[i] = DmGetEnv(own, kReceiverEnv[i]);
  if (Switch(ctx, kSwitchSettingLocks)) k.lockPrnMethod = DmGetLockPrnMethod(own);
  k.frontFunc = DmGetFrontFunc(own);
  k.supportFunc2 = DmGetSupportFunc2Select(own);
  return k;
}

// Runs after the private part was replaced: whatever is not written back here stays as the copy
// brought it.
void PutBack(const Kept& k, BYTE* own, DriverContext* ctx, DWORD flags) {
  for (size_t i = 0; i < std::size(kReceiverEnv); ++i) DmSetEnv(own, kReceiverEnv[i], k.env[i]);
  if (Switch(ctx, kSwitchSettingLocks) && Get(ctx, kOptLock000PrintType) != 0 &&
      Get(ctx, kOptFunc2SelectPreviewFlag) == 0 && !(flags & kDmMergeEnableDc))
    DmSetLockPrnMethod(own, k.lockPrnMethod);
  DmSetFrontFunc(own, k.frontFunc);
  // Only a merge for the notification probe restores these; both setters get the same saved value.
  if (flags & kDmMergeNotifyProbe) {
    DmSetSupportJobComplete(own, k.supportFunc2);
    DmSetSupportJobErr(own, k.supportFunc2);
  }
}

// Class of the private part of the working copy: 0 take it, 1 migrate it,
// 2 replace it by the context's own.
int Classify(const BYTE* copy) {
  // The full validity test comes first, so the version is compared only for a private part that
  // fails it but is of the same model.
  if (DmIsPrivateValidIn(copy, kDevmodeSize)) return kDmVersionUse;
  if (DmIsPrivateSameModelIn(copy, kDevmodeSize)) return DmCheckPrivateVersion(copy);
  return kDmVersionIncompatible;
}

// A zero-filled block of the global heap, wiped and freed on leaving the
// scope (it holds a device mode, passwords among it).
struct GlobalBlock {
  BYTE* p;
  explicit GlobalBlock(SIZE_T bytes) : p(static_cast<BYTE*>(SysAllocZero(bytes))) {}
  ~GlobalBlock() { SysFreeWiped(p); }
  // A copied block would wipe and free the same memory twice.
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  BYTE* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Brings an older private part forward: the conversion runs on the context's
// keys, so the copy is put into the context for the run and taken back.
bool Migrate(DriverContext* ctx, BYTE* own, BYTE* copy) {
  GlobalBlock save(kDevmodeSize);
  if (!save) return false;
  std::memcpy(save.get(), own, kDevmodeSize);
  std::memcpy(own, copy, kDevmodeSize);
  // `copy` only supplies the old version number here; the converted values and the new version
  // stamp land in `own`, which is why it is copied back next.
  DmMigratePrivate(copy, ctx);
  std::memcpy(copy, own, kDevmodeSize);
  std::memcpy(own, save.get(), kDevmodeSize);
  return true;
}

int Merge(DriverContext* ctx, const BYTE* incoming, SIZE_T size, DWORD flags, const DmMergeSteps& steps) {
  // Without either flag there is nothing to do, and that counts as success; a context without
  // settings or work area is a failure.
  if (!(flags & (kDmMergeInput | kDmMergeDocument))) return 1;
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  const DevmodeSeams& s = DmSeams();
  BYTE* own = ctx->settings;

  // Replaces the flags of the previous merge, so a common-section mark left by it does not reach
  // the tests further down.
  ctx->work->mergeFlags = flags;
  if (!(flags & kDmMergeSettingsFile)) SetRaw(ctx, kOptCtrlWorkPrompt, (flags & kDmMergePrompt) ? 1 : 0);

  GlobalBlock copy(kDevmodeSize);
  if (!copy) return 0;
  // Seeding the copy with the context's settings gives every byte the incoming record does not
  // supply a valid value, and lets a merge without input run through the same steps.
  std::memcpy(copy.get(), own, kDevmodeSize);

  if (incoming) {
    // The result is not needed: Classify judges the private part that the copy now holds.
    DmCopyIncomingFrom(incoming, size, copy.get(), kDevmodeSize);
    switch (Classify(copy.get())) {
      case kDmVersionMigrate:
        if (!Migrate(ctx, own, copy.get())) return 0;
        break;
      case kDmVersionUse:
        break;
      default:  // foreign or incompatible: only its public fields survive
        std::memcpy(copy.get() + kPublicSize, own + kPublicSize, kPrivateSize);
        break;
    }
  }

  // Has to come before the private part is taken over, so that changes made to the copy go along
  // with it.
  if (steps.commonSection && !s.mergeSkipsCommonSection) {
    DmApplyCommonSection(ctx, copy.get());
    // `flags` is a separate local value, so the mark is carried over for the merged event.
    if (ctx->work->mergeFlags & kDmMergeCommonApplied) flags |= kDmMergeCommonApplied;
  }

  const Kept kept = Keep(own, ctx);
  // The public part of `own` is left alone here; DmMergePublicFields still needs both sides to
  // merge them field by field.
  std::memcpy(own + kPublicSize, copy.get() + kPublicSize, kPrivateSize);
  PutBack(kept, own, ctx, flags);

  WORD quality = static_cast<WORD>(DmGetQualityFunc(own));
  // The description default decides this bit in both directions, whatever the merged private part
  // held.
  quality = Default(ctx, kOptQualityTextBitmapSupport) ? (quality | kQualityTextBitmapSupport)
                                                       : (quality & ~kQualityTextBitmapSupport);
  DmSetQualityFunc(own, quality);
  // Only bit 7 of the hidden word changes; the whole 32-bit word is kept.
  if (Default(ctx, kOptHidden2Func7Default))
    Put32(own, kOffHidden2Func, DmGetHidden2Func(own) | kHidden2Func7);

  // An image form job starts its document with scaling and 2A4 fit off and the output paper at
  // 1024, which follows the page.
  if ((flags & kDmMergeStartDoc) && Get(ctx, kOptImageFormJob) != 0) {
    SetRaw(ctx, kOptFuncSelectScale, 0);
    SetRaw(ctx, kOptOutPaperSize, 1024);
    SetRaw(ctx, kOptExtOutput2A4Fit, 0);
  }

  if (Switch(ctx, kSwitchPrinterCapability) && (flags & kDmGroupPagePlugin)) Call(s.pagePluginStep, ctx);

  // Any one bit of the group is enough: kDmMergePrompt (0x4) is in 0x0C220004 and runs the step,
  // while kDmMergeDocument (0x2000000) alone is not and skips it.
  if (Switch(ctx, kSwitchSettingLocks) && (flags & kDmGroupLocking)) {
    Call(s.loadLockedValues, ctx);
    if (CtxIsRemotePrinter(ctx) == 1) {
      CtxSendEvent<kEventApplyResolutionLock>(ctx);
      CtxSendEvent<kEventApplyPresetLocks>(ctx);
    }
  }

  DmMergePublicFields(own, static_cast<const BYTE*>(copy.get()), ctx);

  // The two companion bytes are not among the receiver bytes put back, so they came with the copy
  // and are asked for anew; with installMarks off the copy's values stay.
  if (steps.installMarks) SetCompanionBytes(own, ctx);
  if (steps.userCodes) Call(s.userCodeSetFlags, ctx);

  if (steps.jobItems && (flags & kDmMergePrompt)) Call(s.jobCtlReadMasked, ctx, kJobControlMergeMask);
  if (!(flags & kDmMergeSettingsFile) && (flags & kDmGroupLocking)) Call(s.loadStoredKeys, ctx, 1);
  if (steps.userCodes) Call(s.userCodeRefresh, ctx);
  if (Switch(ctx, kSwitchControlPlugins) && (flags & kDmGroupPlugin)) Call(s.controlPluginStep, ctx);

  DmApplyPublicToOptions(own, copy.get(), ctx);

  // The event gets the flags widened to 64 bits in a local variable; a change made through the
  // pointer has no effect on the steps below.
  UINT64 eventFlags = flags;
  CtxSendEvent<kEventMerged>(ctx, &eventFlags);

  SetRaw(ctx, kOptExtOutputEmfSpool, 1);
  SetRaw(ctx, kOptUiStart, 0);

  if (flags & kDmGroupTransact) RuleRunAllOptionTransacts(ctx);

  // Tests the work area's flags, where the common section leaves its mark. With that mark or a
  // prompt the public fields are rebuilt from the options; otherwise only the paper step runs.
  if (ctx->work->mergeFlags & (kDmMergeCommonApplied | kDmMergePrompt))
    DmSyncPublicFromOptions(ctx->settings, ctx, 2);
  else
    DmApplyPaperAfterMerge(ctx);
  return 1;
}

}  // namespace

int DmMergeBytesWith(DriverContext* ctx, const BYTE* incoming, SIZE_T size, DWORD flags,
                     const DmMergeSteps& steps) {
  // A null buffer gets size 0, whatever size the caller passed.
  return Merge(ctx, incoming, incoming ? size : 0, flags, steps);
}

int DmMergeDevmodeWith(DriverContext* ctx, const DEVMODEW* incoming, DWORD flags, const DmMergeSteps& steps) {
  const BYTE* bytes = incoming ? Bytes(incoming) : nullptr;
  return Merge(ctx, bytes, bytes ? ClaimedExtent(bytes) : 0, flags, steps);
}

// The device mode argument is unused; values are read and reset through the context's option keys.
// Only the answer kValidateNoSymbol leads to a reset, which receives the value that failed.
void DmValidateOptionRange(BYTE*, DriverContext* ctx, int pass) {
  for (WORD id = kValidateFirstId; id < kValidateFirstId + kValidateCount; ++id) {
    if (!OptFindKey(ctx, id)) continue;  // no key of that id
    const DWORD value = Get(ctx, id);
    if (ValValidateOption(id, value, ctx) == kValidateNoSymbol) ValResetOption(id, value, pass, ctx);
  }
}

void DmValidateOptions(BYTE* devmode, DriverContext* ctx, int pass) {
  DmValidateOptionRange(devmode, ctx, pass);
}
