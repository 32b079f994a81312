/*
 * Works on the option values of a driver context, whose work area holds two saved paper sets that
 * the fits fill and the restore functions read back. The reload runs in a fixed order: the job
 * strings are set aside, the stored settings loaded, the device mode merged, the page fitted and
 * the strings put back, each step building on what the one before left. For a replaced PDEV, the
 * code reads and writes raw device-mode blocks through the context's keys and copies strings
 * between two contexts. The paper-set functions use ctx->work unchecked, so the work area must
 * exist before they are called.
 */
#include "gr64/doc/job_reapply.h"

#include <cstring>
#include <initializer_list>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/derived/paper_helpers.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/paper_sync.h"
#include "common/devquery/device_query_state.h"
#include "common/install/install_markers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/storage/stored_options.h"
#include "common/storage/stored_user_code.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_key.h"
#include "gr64/jobctl/job_queries.h"
#include "gr64/pdev/pdev_record.h"

namespace {

using namespace opt;

// The output paper sizes, both ends included, on which the two paper fits act. JobCmdMergeFields
// tests for the first of them alone.
constexpr DWORD kFollowPageFirst = 1024, kFollowPageLast = 1028;
constexpr DWORD kClientMode = 1;

// A job string kept over the reload, and the longest text that is kept.
struct KeptString {
  WORD option;
  // In characters, without the terminator. A longer text is dropped whole, not shortened: a user
  // code of 9 characters is not kept.
  int longest;
};
constexpr KeptString kKept[] = {{kdmUserID, 8},         {kdmUserCode, 8},   {kdmJOBPassword, 8},
                                {kdmStoredPassword, 8}, {kdmOwnerName, 16}, {kdmDocumentName, 16},
                                {kdmTelNo, 64}};
// The longest limit in kKept, 64, and the terminator. A larger limit there needs a larger value
// here.
constexpr int kKeptChars = 65;
constexpr UINT kStringChars = 512;

// The job strings copied into the context of a reset PDEV; the credentials
// only with the authentication items.
constexpr WORD kJobStrings[] = {kdmUserCode,     kdmOwnerName, kdmJOBPassword, kdmUserID,
                                kdmDocumentName, kdmTelNo,     kdmTelLine,     kdmStoredPassword};
constexpr WORD kCredentials[] = {wdmAuthenticationUserName, wdmAuthenticationNetworkKey,
                                 wdmAuthenticationPassword};

JobPaperSet& Set(DriverContext* ctx, int n) { return ctx->work->paperSets[n]; }

// Takes the three values that a fit may change, so it has to run before the fit writes them. A
// second save overwrites the first.
void SavePaperSet(DriverContext* ctx, int n) {
  JobPaperSet& s = Set(ctx, n);
  s.outPaperSize = static_cast<DWORD>(OptGetRaw(ctx, kdmOutPaperSize));
  s.scale = static_cast<DWORD>(OptGetRaw(ctx, kdmFuncSelectScale));
  s.scaleType = static_cast<DWORD>(OptGetRaw(ctx, kdmScaleType));
  s.saved = 1;
}

// The saved flag stays set, so the same values can be restored again until the flag is cleared.
// Without a saved set the options stay as they are.
void RestorePaperSet(DriverContext* ctx, int n) {
  const JobPaperSet& s = Set(ctx, n);
  if (!s.saved) return;
  OptSetRaw(ctx, kdmOutPaperSize, s.outPaperSize);
  OptSetRaw(ctx, kdmFuncSelectScale, s.scale);
  OptSetRaw(ctx, kdmScaleType, s.scaleType);
}

// Once a fit has stored a standard size outside the range, this turns false and a later fit leaves
// the page alone.
bool FollowsPage(DriverContext* ctx) {
  const auto out = static_cast<DWORD>(OptGetRaw(ctx, kdmOutPaperSize));
  return out >= kFollowPageFirst && out <= kFollowPageLast;
}

// No N-up, and no duplex of a type other than 1-3.
bool PlainLayout(DriverContext* ctx) {
  if (OptGetRaw(ctx, kdmFuncSelectNup) != 0) return false;
  const auto type = OptGetRaw(ctx, kdmDuplexType);
  // The type counts only while duplex is on: duplex off with type 0 is plain, duplex on with type
  // 0 is not.
  return OptGetRaw(ctx, kdmFuncSelectDuplex) == 0 || (type >= 1 && type <= 3);
}

void ApplyStandardPaper(DriverContext* ctx) {
  const DWORD standard = OptGetStandardPaperSize(ctx);
  OptSetRaw(ctx, kdmOutPaperSize, standard);
  DmApplyOutPaperSize(standard, kdmOutPaperSize, ctx, ctx->settings);
}

// The option must exist in both contexts, otherwise nothing is copied. Strings travel as wide text
// through the string accessors, other values raw. An empty source string is written too and so
// replaces a text in the target.
void CopyValue(DriverContext* into, DriverContext* from, WORD id) {
  OptionKey* source = OptFindKey(from, id);
  OptionKey* target = OptFindKey(into, id);
  if (!source || !target) return;
  const UINT type = TblValueType(source->typeCode);
  if (TblIsAnsiType(type) || TblIsWideType(type)) {
    WCHAR text[kStringChars] = {};
    OptGetString(from, source, text, kStringChars);
    OptSetString(into, target, text);
    // The text may be a password or an authentication key, so the stack copy is cleared before the
    // buffer goes out of scope.
    SysWipe(text, sizeof text);
  } else {
    OptStoreRaw(into, target, OptLoadRaw(from, source));
  }
}

bool JobStringEmpty(DriverContext* ctx, WORD id) {
  // One character and a terminator are enough to tell an empty string from a filled one.
  WCHAR first[2] = {};
  OptGetString(ctx, OptFindKey(ctx, id), first, 2);
  return first[0] == 0;
}

}  // namespace

// ---- paper sets

void JobCmdPaperSaved(DriverContext* ctx, BOOL save) {
  // Dropping the set clears just its flag. The old values stay in the work area, but a restore
  // passes over them.
  if (save)
    SavePaperSet(ctx, 0);
  else
    Set(ctx, 0).saved = 0;
}
void JobCmdRestorePaper(DriverContext* ctx) { RestorePaperSet(ctx, 0); }
BOOL JobCmdFirstSetSaved(DriverContext* ctx) { return Set(ctx, 0).saved ? TRUE : FALSE; }
// Changes the flag without reading the options. Marking the set as saved makes a later restore
// write whatever values the set last held.
void JobCmdMarkFirstSet(DriverContext* ctx, BOOL saved) { Set(ctx, 0).saved = saved ? 1 : 0; }
void JobCmdRememberSecondSet(DriverContext* ctx, BOOL save) {
  if (save)
    SavePaperSet(ctx, 1);
  else
    Set(ctx, 1).saved = 0;
}
void JobCmdRestoreSecondSet(DriverContext* ctx) { RestorePaperSet(ctx, 1); }
BOOL JobCmdSecondSetSaved(DriverContext* ctx) { return Set(ctx, 1).saved ? TRUE : FALSE; }
void JobCmdMarkSecondSet(DriverContext* ctx, BOOL saved) { Set(ctx, 1).saved = saved ? 1 : 0; }

void JobCmdSavePaper(DriverContext* ctx) {
  // Returning here leaves the saved flag from an earlier call as it was, unlike the branch below,
  // which clears it.
  if (!FollowsPage(ctx)) return;
  if (!OptCheckFitToStandardSize(ctx)) {
    JobCmdPaperSaved(ctx, FALSE);
    return;
  }
  // Saved before the standard paper goes in, because that overwrites the output size and the lines
  // after it the scaling.
  JobCmdPaperSaved(ctx, TRUE);
  ApplyStandardPaper(ctx);
  if (PlainLayout(ctx)) {
    OptSetRaw(ctx, kdmFuncSelectScale, 1);
    OptSetRaw(ctx, kdmScaleType, 2);
  }
}

// The counterpart of JobCmdSavePaper: it acts when the fit check fails, uses the second set and
// chooses scale type 1 instead of 2.
void JobCmdSavePaper2(DriverContext* ctx) {
  if (!FollowsPage(ctx)) return;
  if (OptCheckFitToStandardSize(ctx)) {
    JobCmdRememberSecondSet(ctx, FALSE);
    return;
  }
  JobCmdRememberSecondSet(ctx, TRUE);
  // The set is already saved at this point, so a paper outside the region list leaves a saved set
  // equal to the current options.
  if (!TblPaperInRegionList(ctx, static_cast<DWORD>(OptGetRaw(ctx, dmPaperSize)))) return;
  ApplyStandardPaper(ctx);
  // Scaling that is on with a type other than 2 is kept. Scale 1 with type 3 stays so, while scale
  // 1 with type 2, or no scaling at all, ends as scale 1 with type 1 in a plain layout.
  const bool scaledOtherwise = OptGetRaw(ctx, kdmFuncSelectScale) != 0 && OptGetRaw(ctx, kdmScaleType) != 2;
  if (PlainLayout(ctx) && !scaledOtherwise) {
    OptSetRaw(ctx, kdmFuncSelectScale, 1);
    OptSetRaw(ctx, kdmScaleType, 1);
  }
}

void JobCmdAdjustPage(DriverContext* ctx) {
  const auto fields = static_cast<DWORD>(OptGetRaw(ctx, dmFields));
  // Without the collate field sorting is turned off. With the field set but collation not
  // DMCOLLATE_TRUE, neither branch runs and the sort option keeps its value.
  if (!(fields & DM_COLLATE))
    OptSetRaw(ctx, kdmFuncSelectSort, 0);
  else if (OptGetRaw(ctx, dmCollate) == DMCOLLATE_TRUE)
    OptSetRaw(ctx, kdmFuncSelectSort, 1);
  JobCmdFitPage(ctx);
  // Sent last, so a feature module that handles the event finds sorting and paper already settled.
  CtxSendEvent<kEventAdjustPage>(ctx);
}

// With both bits set the fits run in this order, and the second judges the options as the first
// left them. A kdmFrontFunc with neither bit, such as 0x10, changes nothing.
void JobCmdFitPage(DriverContext* ctx) {
  const auto front = static_cast<DWORD>(OptGetRaw(ctx, kdmFrontFunc));
  if (front & kJobFrontFuncFit) JobCmdSavePaper(ctx);
  if (front & kJobFrontFuncFit2) JobCmdSavePaper2(ctx);
}

// ---- the reload

void BidiSelectSettingsSource(DriverContext* ctx) {
  bool on;
  // The printer's flag decides in client mode and also when the context has no client flag.
  // Otherwise the client flag decides.
  if (OptGetRaw(ctx, kdmServerClientMode) == kClientMode || !BidiClientFlagPresent(ctx))
    on = BidiPrinterFlagOn(ctx->printer) != FALSE;
  else
    on = BidiClientFlagSet(ctx) != FALSE;
  if (on)
    DmSetCallSrc1(ctx);
  else
    DmSetCallSrc0(ctx);
}

// The stored settings and the device mode can overwrite the job's strings, which is why these are
// read first and written back after both. Without a context or work area nothing is done, yet the
// result is still 1.
int JobCmdReapplyJob(DriverContext* ctx, const BYTE* devmode, DWORD size, DWORD mergeFlags, HANDLE printer,
                     DWORD jobId) {
  if (!ctx || !ctx->work) return 1;
  // 1. The job strings set now that fit are kept.
  WCHAR kept[sizeof kKept / sizeof kKept[0]][kKeptChars] = {};
  for (size_t i = 0; i < sizeof kKept / sizeof kKept[0]; ++i) {
    // One character larger than the kept buffer, which leaves room for a text of 65 characters,
    // one over the longest limit, to be recognised as too long.
    WCHAR text[kKeptChars + 1] = {};
    OptGetString(ctx, OptFindKey(ctx, kKept[i].option), text, kKeptChars + 1);
    // A text that is too long leaves its slot empty, and an empty slot is not written back later.
    if (lstrlenW(text) <= kKept[i].longest) lstrcpynW(kept[i], text, kKeptChars);
  }
  const UINT64 telLine = OptGetRaw(ctx, kdmTelLine);
  // 2. The stored settings.
  StoreLoadKeys(ctx->printer, ctx, kStoreAllSections, kStoreModeNormal);
  StoreLoadKeys(ctx->printer, ctx, kSectionWork, kStoreModeByKeyName);
  const StoreHooks& hooks = StoreGetHooks();
  // Either hook may be unset. The results are loaded only when the first hook reports some pending
  // and the second exists.
  if (hooks.clientResultsPending && hooks.clientResultsPending(ctx) && hooks.loadClientResults)
    hooks.loadClientResults(ctx);
  // 3.-5. The job's device mode, the page and the call source.
  if (devmode)
    DmMergeIncomingFrom(ctx, devmode, size, mergeFlags);
  else
    DmMergeIncoming(ctx, nullptr, mergeFlags);
  // Has to follow the merge, since it reads the fields, collation and paper options that the merge
  // may have changed.
  JobCmdAdjustPage(ctx);
  BidiSelectSettingsSource(ctx);
  // 6. The kept strings back.
  for (size_t i = 0; i < sizeof kKept / sizeof kKept[0]; ++i)
    if (kept[i][0]) OptSetString(ctx, OptFindKey(ctx, kKept[i].option), kept[i]);
  // Put back without a test, so a value of 0 also replaces the reloaded one.
  OptSetRaw(ctx, kdmTelLine, telLine);
  SysWipe(kept, sizeof kept);
  // 7.-8. The job-control library's strings; the preview flag.
  JobCtlQueryDeviceInfo(ctx, printer, jobId);
  // A job that has no user code of its own (from the application or the
  // job-control library) carries the printer's, when the printer sends one.
  WCHAR code[9];
  // Asked after the job-control query, so a code from there wins. The buffer holds 8 characters
  // and the terminator, the same limit as kKept sets for the user code.
  if (JobStringEmpty(ctx, kdmUserCode) && StoreUserCodeForJob(ctx, code))
    OptSetString(ctx, OptFindKey(ctx, kdmUserCode), code);
  SysWipe(code, sizeof code);
  OptSetRaw(ctx, kdmFunc2SelectPreviewFlag, 1);
  return 1;
}

void JobCmdReapplyJob(PdevRecord* pdev, DWORD mergeFlags) {
  JobCmdReapplyJob(pdev->ctx, pdev->devmodeCopy, pdev->devmodeCopySize, mergeFlags, pdev->printer,
                   pdev->jobId);
}

// ---- reset PDEV

int JobCmdSameMedia(DriverContext* ctx, const BYTE* a, const BYTE* b) {
  // The blocks are read through the context's keys, so both must have the layout these keys
  // describe. A missing option counts as a difference.
  if (!a || !b) return 0;
  for (WORD id : {static_cast<WORD>(dmColor), static_cast<WORD>(dmPrintQuality),
                  static_cast<WORD>(kdmFuncSelectDuplex)}) {
    OptionKey* key = OptFindKey(ctx, id);
    if (!key || OptLoadBlockRaw(a, key) != OptLoadBlockRaw(b, key)) return 0;
  }
  return 1;
}

void JobCmdMergeFields(DriverContext* ctx, BYTE* target, const BYTE* source) {
  // Bits named as bits are copied alone; every other field whole (a bit
  // option stands for the byte or word that holds it).
  struct Field {
    WORD id;
    bool bitOnly;
  };
  static constexpr Field kFirst[] = {{kdmExtPrintArea, false}, {dmOrientation, false}, {dmPaperSize, false},
                                     {dmCopies, false},        {kdmScaleH, false},     {kdmScaleV, false}};
  static constexpr Field kFollowPage[] = {{kdmOutPaperSize, false},
                                          {dmDefaultSource, false},
                                          {dmMediaType, false},
                                          {kdmMediaType, false},
                                          {kdmOutputTrayID, false}};
  static constexpr Field kRest[] = {{kdmImagePrint, false},
                                    {kdmColorProcess, false},
                                    {kdmExtOutputEMFSpool, true},
                                    {kdmColorMatching, false},
                                    {kdmColorMatchingMode, false},
                                    {kdmICMType, false},
                                    {kdmICMIntent, false},
                                    {kdmAdjustMode, false},
                                    {kdmAdjustObject, false},
                                    {kdmColorMode, false},
                                    {kdmCharBlack, false},
                                    {kdmAutoCorrectPhoto, false},
                                    {kdmDitherType, false},
                                    {kdmBrightness, false},
                                    {kdmContrast, false},
                                    {kdmSaturation, false},
                                    {kdmColorBalanceR, false},
                                    {kdmColorBalanceG, false},
                                    {kdmColorBalanceB, false},
                                    {kdmPlaneUseCMYKCyan, false},
                                    {kdmDstResolutionBoth, false},
                                    {kdmQualityFunc168Line, false},
                                    {kdmUseUserMacro, false},
                                    {kdmPrintMacro, false},
                                    {kdmBalanceMacro, false},
                                    {kdmUserPrintMacro, false},
                                    {kdmTTFont, false},
                                    {kdmResBorder, false},
                                    {kdmSmoothing, false},
                                    {kdmExtOutputprinterSide, true},
                                    {kdmCosmeticLine, false},
                                    {kdmFuncSelectTonerSave, true},
                                    {kdmTonerSave, false},
                                    {kdmTonerSaveDensityType, false},
                                    {kdmTonerSaveDensityText, false},
                                    {kdmTonerSaveDensityLine, false},
                                    {kdmTonerSaveDensityImage, false}};
  auto copy = [&](const Field& f) {
    OptionKey* key = OptFindKey(ctx, f.id);
    if (!key) return;
    const UINT type = TblValueType(key->typeCode);
    // A bit option without bitOnly takes the other way below: its whole storage unit is moved, and
    // with it the neighbouring bits that share the unit.
    if (f.bitOnly || !TblIsBitType(type)) {
      if (OptLoadBlockRaw(target, key) != OptLoadBlockRaw(source, key))
        OptStoreBlockRaw(target, key, OptLoadBlockRaw(source, key));
      return;
    }
    BYTE* to = OptGetBlockValuePtr(target, key);
    const BYTE* from = OptGetBlockValuePtr(const_cast<BYTE*>(source), key);
    if (to && from) std::memmove(to, from, TblTypeSize(key->typeCode));
  };
  for (const Field& f : kFirst) copy(f);
  // Tested before kFollowPage is copied, because that list replaces the output size itself. With
  // 1024 in the target and 9 in the source, the target takes 9 together with the source's tray and
  // media fields. With 9 in the target all five stay.
  OptionKey* out = OptFindKey(ctx, kdmOutPaperSize);
  if (out && OptLoadBlockRaw(target, out) == kFollowPageFirst)
    for (const Field& f : kFollowPage) copy(f);
  for (const Field& f : kRest) copy(f);
}

// Both blocks must hold at least `size` bytes, and `newer` is rewritten in place.
int JobCmdMergeDevmodes(DriverContext* ctx, const BYTE* older, BYTE* newer, DWORD size) {
  if (!ctx || !older || !newer || size == 0) return 0;
  BYTE* scratch = static_cast<BYTE*>(SysAllocZero(size));
  if (!scratch) return 0;
  int merged = 0;
  if (JobCmdSameMedia(ctx, older, newer)) {
    // The newer settings are set aside first, since the next copy overwrites them and the field
    // merge still needs them as its source.
    std::memcpy(scratch, newer, size);
    std::memcpy(newer, older, size);
    JobCmdMergeFields(ctx, newer, scratch);
    merged = 1;
  }
  SysFree(scratch);
  return merged;
}

// The older context is only the source. The same context on both sides is left alone.
void JobCmdCopyJobStrings(DriverContext* newer, DriverContext* older) {
  if (!newer || !older || newer == older) return;
  for (WORD id : kJobStrings) CopyValue(newer, older, id);
  // The new context's authentication feature decides, so credentials do not reach a context where
  // it is off.
  if (UcfFeatureEnabled(newer, kSwitchJobAuthentication, 0))
    for (WORD id : kCredentials) CopyValue(newer, older, id);
}
