/*
 * Runs the steps that come before a body's own work, with one constant row per body choosing the
 * form of each. The UiEntryCall carries state from step to step: printer information read for the
 * install check also serves the context's creation, and the context then goes through sanity and
 * merge. UiEnter keeps that order and stops at the first step that fails. Callers finish with
 * UiLeave whatever the outcome, because the information read here outlives a failed step.
 */
#include "ui64/entry/entry_sequence.h"

#include <iterator>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_version.h"
#include "common/install/install.h"
#include "common/storage/font_lists.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "ui64/entry/ui_joins.h"

namespace {

constexpr LONG kUi = kCtxKindUi;

// Per body: install check, context, sanity, merge and release, in UiBody order.
// A sheet's context is destroyed when the sheet ends, never kept for the
// next call: its items are bound and its sheet started once per context, and
// it holds what the user did in that sheet (cancelled changes included), so a
// later sheet of the process taking it up would start from that and not from
// the printer's settings and stored presets.
constexpr UiEntrySpec kEntryTable[] = {
    {UiBody::DocumentSheet, UiInstallCheck::Flags1, UiCreate::WithInfo, kUi, 0, true, kDmMergeDocument, true,
     true, kCtxReleaseDestroy},
    {UiBody::PrinterSheet, UiInstallCheck::Flags1, UiCreate::WithInfo, kUi, 0, true, 0x400000A, false, false,
     kCtxReleaseDestroy},
    {UiBody::DocPropsNoSheet, UiInstallCheck::Flags1, UiCreate::Document, kCtxKindDocument, 0, true,
     0x22000008, true, true, kCtxReleaseCache},
    {UiBody::DeviceCaps, UiInstallCheck::Flags0, UiCreate::WithInfo, kCtxKindDeviceCaps, 0, false, 0x1000008,
     false, true, kCtxReleaseDeviceCaps},
    {UiBody::QueryPrint, UiInstallCheck::Plain1, UiCreate::Plain, kUi, 0, false, 0x8000008, false, true,
     kCtxReleaseCache},
    {UiBody::UpgradePrinter, UiInstallCheck::Plain1, UiCreate::Plain, kUi, 0, false, 0, false, false,
     kCtxReleaseCache},
    {UiBody::DocumentEvent, UiInstallCheck::Plain1, UiCreate::None, 0, 0, false, 0, false, false,
     kCtxReleaseCache},
    {UiBody::ConvertDevMode, UiInstallCheck::OwnWork, UiCreate::Flags, kUi, 0x300, false, 0x4000008, false,
     false, kCtxReleaseCache},
    {UiBody::PrinterEvent, UiInstallCheck::OwnWork, UiCreate::Plain, kUi, 0, false, 0, false, false,
     kCtxReleaseCache},
};

// Information already in the call is used as it is and ownInfo stays null, which is how UiLeave
// tells the caller's block from one read here.
bool FetchInfo(UiEntryCall& call) {
  if (call.info) return true;
  call.ownInfo = SysGetPrinterInfo(call.printer, 2);
  call.info = reinterpret_cast<const PRINTER_INFO_2W*>(call.ownInfo);
  return call.info != nullptr;
}

}  // namespace

const UiEntrySpec* UiEntryTable(int* count) {
  if (count) *count = static_cast<int>(std::size(kEntryTable));
  return kEntryTable;
}

// The enum value is the row index, so a body added to UiBody needs its row at the same position,
// or the bodies after it would run with another's settings.
const UiEntrySpec& UiEntryFor(UiBody body) { return kEntryTable[static_cast<int>(body)]; }

UiEntryResult UiCheckInstall(const UiEntrySpec& spec, UiEntryCall& call) {
  switch (spec.check) {
    case UiInstallCheck::Plain1:
      // Only the answer 1 passes; every other value ends the sequence before a context exists.
      return InstEnsureUpToDate1(call.printer) == 1 ? UiEntryResult::Entered : UiEntryResult::CheckFailed;
    case UiInstallCheck::Flags1:
    case UiInstallCheck::Flags0: {
      const bool needInfo = spec.create == UiCreate::WithInfo || spec.check == UiInstallCheck::Flags0 ||
                            spec.check == UiInstallCheck::Flags1;
      if (needInfo && !FetchInfo(call)) return UiEntryResult::NoPrinterInfo;
      // A printer whose sections are not where its name says: renamed, back
      // at a name it had, or with a move unfinished (the context's build
      // puts them in place).
      call.renamed = call.info && InstIsPrinterRenamed(call.printer, call.info);
      if (call.renamed) return UiEntryResult::Entered;  // sheets check later; capabilities skip it
      const DWORD flags = spec.check == UiInstallCheck::Flags1 ? kInstCheckConnection : 0;
      return InstEnsureUpToDate(call.printer, flags, call.info) == 1 ? UiEntryResult::Entered
                                                                     : UiEntryResult::CheckFailed;
    }
    default:
      return UiEntryResult::Entered;
  }
}

bool UiRenamedCheck(const UiEntrySpec& spec, UiEntryCall& call) {
  // Runs only what UiCheckInstall put off. A renamed printer under Flags0, as for DeviceCaps,
  // passes here too and so is not checked at all.
  if (!call.renamed || !call.info || spec.check != UiInstallCheck::Flags1) return true;
  return InstEnsureUpToDate(call.printer, kInstCheckConnection, call.info) == 1;
}

UiEntryResult UiCreateContext(const UiEntrySpec& spec, UiEntryCall& call) {
  // 0xFFFF means the caller made no choice: ConvertDevMode then gets 0x300 from its row, while a
  // caller's 0 is a real choice and stays 0.
  const WORD flags = call.flags != 0xFFFF ? call.flags : spec.flags;
  HANDLE p = call.printer;
  switch (spec.create) {
    case UiCreate::None:
      // The context stays null here, which the sanity and merge steps accept as nothing to do.
      return UiEntryResult::Entered;
    case UiCreate::Plain:
      call.ctx = CtxCreate(p, p, spec.kind);
      break;
    case UiCreate::WithInfo:
      call.ctx = CtxCreateWithInfo(p, p, spec.kind, call.info);
      break;
    case UiCreate::Document:
      call.ctx = CtxCreateForDocument(p, p, spec.kind, call.subKind, call.info);
      break;
    case UiCreate::Flags:
      call.ctx = CtxCreateEx(p, p, flags, spec.kind);
      break;
  }
  if (!call.ctx) return UiEntryResult::NoContext;
  if (!call.ctx->description) {
    // Going through UiReleaseContext also clears call.ctx, so a later UiLeave does not release it
    // again.
    UiReleaseContext(spec.body, call);
    return UiEntryResult::NoContext;
  }
  return UiEntryResult::Entered;
}

void UiDevmodeSanity(DriverContext* ctx) {
  BYTE* dm = ctx ? ctx->settings : nullptr;
  if (!dm) return;
  bool reset = true;
  // The private part is examined only once the claimed extent matches, since both checks below are
  // given the full driver size.
  if (dm::ClaimedExtent(dm) == dm::kDevmodeSize) {
    if (DmIsPrivateValidIn(dm, dm::kDevmodeSize)) {
      reset = false;
    } else if (DmIsPrivateSameModelIn(dm, dm::kDevmodeSize) &&
               DmCheckPrivateVersion(dm) == kDmVersionMigrate) {
      DmMigratePrivate(dm, ctx);
      reset = false;
    }
  }
  if (!reset) return;
  // The stored settings are loaded last, so that they go over the defaults and not the other way
  // round.
  DmResetToDefaults(ctx);
  StoreFreeFontLists(ctx);
  StoreLoadSettings(ctx);
}

UiEntryResult UiMerge(const UiEntrySpec& spec, UiEntryCall& call) {
  if (spec.mergeFlags == 0 || call.skipMerge || !call.ctx) return UiEntryResult::Entered;
  // With DocPropsNoSheet, a mode of 0x2 gives 0x22000008 | 0x2 = 0x2200000A; with PrinterSheet the
  // mode is ignored and 0x400000A stands unless extraMerge adds bits.
  const DWORD flags = spec.mergeFlags | (spec.mergeMode ? call.mode : 0) | call.extraMerge;
  // A null device mode does not skip the merge; it still runs for its flags alone.
  const DEVMODEW* incoming = spec.mergeIncoming ? call.incoming : nullptr;
  return DmMergeIncoming(call.ctx, incoming, flags) ? UiEntryResult::Entered : UiEntryResult::MergeFailed;
}

void UiReleaseContext(UiBody body, UiEntryCall& call) {
  if (!call.ctx) return;
  // The join must run before the release, while the context can still be read.
  if (const auto leaving = UiJoinsInUse().leaving) leaving(body, call.ctx);
  CtxReleaseImpl(call.ctx, UiEntryFor(body).releaseMode);
  call.ctx = nullptr;
}

void UiLeave(UiBody body, UiEntryCall& call) {
  UiReleaseContext(body, call);
  SysFree(call.ownInfo);
  call.ownInfo = nullptr;
  // Cleared in both cases: it may point into the block just freed, and a caller's own block is
  // merely forgotten.
  call.info = nullptr;
}
