/*
 * Finishes a document-properties call by handing the working device mode back to the caller.
 * UiUpdateCallerDevmode prefers the joined engine's function and otherwise runs UiCopyToCaller,
 * which clears the job-control options, copies through DmCopyShaped and then sets the collate
 * fields. That order matters, because UiSetCollate corrects the copy that has just been written.
 */
#include "ui64/docprops/caller_copy.h"

#include <cstddef>
#include <iterator>

#include "common/context/driver_context.h"
#include "common/devmode/devmode_convert.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "ui64/entry/ui_joins.h"

namespace {

// The job-control items of mask 0x389F.
constexpr WORD kJobTexts[] = {opt::kdmUserCode,
                              opt::kdmOwnerName,
                              opt::kdmJOBPassword,
                              opt::kdmUserID,
                              opt::kdmDocumentName,
                              opt::kdmStoredPassword,
                              opt::wdmAuthenticationUserName,
                              opt::wdmAuthenticationPassword,
                              opt::wdmAuthenticationNetworkKey};

// The fields end at byte 102, as dmCollate starts at 100.
constexpr size_t kCollateEnd = offsetof(DEVMODEW, dmCollate) + sizeof(short);

// The caller's device mode as far as its own size says it holds the fields.
bool Holds(const DEVMODEW* dm, size_t end) { return dm && dm->dmSize >= end; }

}  // namespace

const WORD* UiJobTextOptions(int* count) {
  if (count) *count = static_cast<int>(std::size(kJobTexts));
  return kJobTexts;
}

void UiSetCollate(DriverContext* ctx, DEVMODEW* dm, const DEVMODEW* in, bool keepCaller) {
  if (!Holds(dm, kCollateEnd)) return;
  // When sorting cannot be selected the collate fields are cleared, even if `keepCaller` is set.
  if (!DmIsSortSelectable(ctx)) {
    dm->dmFields &= ~static_cast<DWORD>(DM_COLLATE);
    dm->dmCollate = 0;
    return;
  }
  if (keepCaller && Holds(in, offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) && (in->dmFields & DM_COLLATE) &&
      (SysIsWin2000BeforeSp4() || DmGetEnvOf(ctx, DmEnv::CallSrc) != 1))
    return;
  dm->dmFields |= DM_COLLATE;
  dm->dmCollate = OptGetRaw(ctx, opt::kdmFuncSelectSort) ? 1 : 0;
}

int UiCopyToCaller(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  const SheetCommitState& s = ctx->work->commit;
  if (!(s.callerMode & (DM_UPDATE | DM_COPY))) return 1;
  // The clearing happens before the copy and stays in force even if the copy then fails.
  for (WORD id : kJobTexts) OptSetRaw(ctx, id, 0);
  auto* working = reinterpret_cast<DEVMODEW*>(ctx->settings);
  const bool documentKind = (ctx->work->kind & kCtxKindDocument) != 0;
  if (s.output) {
    // An input too short to hold dmFields is not used as the model for the output's shape.
    const DEVMODEW* reference = Holds(s.input, dm::kOffFields) ? s.input : nullptr;
    if (DmCopyShaped(working, reference, s.output, s.outputSize, ctx) != 1) return 0;
  }
  // DM_UPDATE alone, outside a document context, adjusts the working device mode rather than the
  // output. A null output is passed over by UiSetCollate.
  if ((s.callerMode & DM_COPY) || documentKind)
    UiSetCollate(ctx, s.output, s.input, true);
  else
    UiSetCollate(ctx, working, nullptr, false);
  return 1;
}

int UiUpdateCallerDevmode(DriverContext* ctx) {
  const auto f = UiJoinsInUse().engine.updateCallerDevmode;
  return f ? f(ctx) : UiCopyToCaller(ctx);
}
