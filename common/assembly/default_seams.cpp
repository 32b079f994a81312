// Every default seam filler: the tables through which lower areas reach the
// areas above them, filled with the functions this build has.
#include "common/assembly/default_seams.h"

#include "common/assembly/context_factory.h"
#include "common/assembly/context_tables.h"
#include "common/conditions/condition_dispatch.h"
#include "common/conditions/fallback_resolution.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/derived/paper_helpers.h"
#include "common/description/description_cache.h"
#include "common/devmode/common_section.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/paper_sync.h"
#include "common/devquery/device_query.h"
#include "common/install/batch_install.h"
#include "common/install/default_lists.h"
#include "common/install/install_locale.h"
#include "common/install/install_seams.h"
#include "common/install/printer_rename.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_items.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/quality_list.h"
#include "common/lists/quality_macro.h"
#include "common/lists/stamps.h"
#include "common/modules/custom_size_range.h"
#include "common/modules/judge_hooks.h"
#include "common/modules/preset_list_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/plugins/plugin_ui.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_transacts.h"
#include "common/rules/rule_ui_seams.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/context_fonts.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/storage/help_file.h"
#include "common/storage/lock_data.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/sheet_commit.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"

namespace {

// --- Context

// Every feature switch in use (0 to 5) is on.
BOOL AllSwitchesOn(const DriverContext*, WORD number, ULONG_PTR) { return number <= 5 ? TRUE : FALSE; }

void FreeResourceLibraries(DriverContext* ctx) {
  if (ctx->uiRes) FreeLibrary(ctx->uiRes);
  if (ctx->uiResNeutral) FreeLibrary(ctx->uiResNeutral);
  ctx->uiRes = nullptr;
  ctx->uiResNeutral = nullptr;
}

// --- Device mode

// The first transact list of the symbol's Exclusive entry (the index the
// device-mode code passes, 0); the second list is not run.
WORD RunExclusiveTransact(WORD symbol, WORD index, DriverContext* ctx) {
  return index == 0 ? RuleRunExclusiveTransact(symbol, ctx) : 0;
}

void LoadStoredKeys(DriverContext* ctx, int section) {
  if (ctx) StoreLoadKeys(ctx->printer, ctx, section, 0);
}

void LoadLockedValues(DriverContext* ctx) {
  if (ctx) StoreLoadLockedValues(ctx->printer, ctx);
}

BOOL CompanionInstalled(DriverContext*, int kind) { return StoreIsCompanionInstalled(kind); }

// --- Install

void CommitPackInstall(DriverContext* ctx) { InstApplyPackInstall(ctx, kInstPackInstallCommit); }

DriverContext* CreateInstallContext(HANDLE printer, WORD flags, LONG kind) {
  return CtxCreateEx(printer, printer, flags, kind);
}

// --- Option synchronisation, for the conditions and the paper follow-up below it

void SyncQualityFromDestRes(DriverContext* ctx) { DmSyncQualityFromDestRes(ctx->settings, ctx); }
void SyncResolutionFromQuality(DriverContext* ctx) { DmSyncResolutionFromQuality(ctx->settings, ctx); }
void ComputePaperDots(DriverContext* ctx) { DmComputePaperDots(ctx->settings, ctx); }

void ApplyPaperSize(DriverContext* ctx, DWORD paper) {
  DmApplyPaperSizeEx(paper, opt::dmPaperSize, ctx, ctx->settings);
}
void ApplyOutPaperSize(DriverContext* ctx, DWORD paper) {
  DmApplyOutPaperSizeEx(paper, opt::kdmOutPaperSize, ctx, ctx->settings);
}

void ReloadStamp(DriverContext* ctx, WORD id) { ListLoadStamp(ctx, id); }

// --- The common section

void LoadPrinterSection(DriverContext* ctx) { StoreLoadSections(ctx->printer, kStorePrinterSection, ctx); }

}  // namespace

DevmodeSeams DmDefaultSeams() {
  DevmodeSeams s{};
  s.runExclusiveTransact = RunExclusiveTransact;
  s.loadStoredKeys = LoadStoredKeys;
  s.loadLockedValues = LoadLockedValues;
  s.companionInstalled = CompanionInstalled;
  s.loadPrinterDefaultDevmode = StoreLoadPrinterDefaultDevmodeTo;
  s.printerInfoDevmode = StorePrinterInfoDevmode;
  s.loadCustomSize = ListLoadCustomSizeOfCode;
  s.helpLangIndex = StrGetHelpLangIndex;
  s.helpValueLangIndex = StrGetHelpValueLangIndex;
  // The quality-macro probe of the print quality loads the macro's entry.
  s.loadQualitySlot = ListLoadQualitySlot;
  // The plug-in steps (each acts only with its capability bit).
  s.pagePluginStep = PlugMergePagePlugin;
  s.controlPluginStep = PlugMergeControlPlugins;
  // Job control and the user-code provider: the user-interface library fills them.
  return s;
}

// The synchronisation reads the stored lists: the quality entry of the user
// print macro, the stamp in use, the stored custom sizes.
DmSyncSeams DmDefaultSyncSeams() {
  DmSyncSeams s{};
  s.applyQualityMacro = ListApplyQualityMacro;
  s.reloadStamp = ReloadStamp;
  s.storedCustomSize = ListGetCustomSizeOfCode;
  return s;
}

// The common section's device refresh is the quiet update of the library that
// carries the device-configuration client (its attach fills it); without it
// the refresh answers as a printer without a device query does.
DmCommonSectionSeams DmDefaultCommonSectionSeams() {
  DmCommonSectionSeams s{};
  s.loadPrinterSection = LoadPrinterSection;
  return s;
}

// The resolution fallback of the built-in conditions re-derives the
// resolution and paper items through the option synchronisation.
CondDevmodeSeam CondDefaultDevmodeSeam() {
  return CondDevmodeSeam{SyncQualityFromDestRes, SyncResolutionFromQuality, ComputePaperDots};
}

// The paper follow-up applies the papers through the device mode's paper
// items; the stored custom sizes load through the lists.
PaperSyncSeam DerDefaultPaperSyncSeam() {
  PaperSyncSeam s{};
  s.applyPaperSize = ApplyPaperSize;
  s.applyOutPaperSize = ApplyOutPaperSize;
  s.loadCustomSize = ListLoadCustomSize;
  return s;
}

BYTE* CtxBareSettingsBlock(DriverContext* ctx, UINT mode) {
  BYTE* block = static_cast<BYTE*>(SysAllocZero(OptSettingsBlockSize()));
  if (block) OptInitSectionStarts(block);
  return block;
}

namespace {

// The custom paper module's range of a tray and orientation, as the
// resource strings ask for it (dimension 1 the length, 0 the width).
BOOL PaperTableLookup(DriverContext* ctx, LONG tray, LONG orientation, LONG* largest, LONG* smallest,
                      int dimension) {
  if (tray < 0 || tray > 0xFFFF || orientation < 0 || orientation > 0xFFFF) return FALSE;
  return UcfPaperTableLookup(ctx, static_cast<WORD>(tray), static_cast<WORD>(orientation),
                             dimension == 1 ? TRUE : FALSE, smallest, largest);
}

// The context keeps what the step did; one whose name's sections are another
// printer's that could not be set aside is built from the defaults.
BOOL SettleSections(DriverContext* ctx, const PRINTER_INFO_2W* info) {
  const int carried = InstSettleSections(ctx, info, nullptr);
  ctx->work->install.sectionsCarried = carried == kInstCarryDone      ? kInstBuildMoved
                                       : carried == kInstCarryFailed  ? kInstBuildUnfinished
                                       : carried == kInstCarryBlocked ? kInstBuildForeign
                                                                      : 0;
  return TRUE;
}

}  // namespace

ContextSeams CtxDefaultSeams() {
  ContextSeams s{};
  // The help file's language into the work area.
  s.names = {CtxGetHelpLangCode};
  // The compiled description (shared through the process-wide list) and the
  // rule evaluator's stack.
  s.description = {DescLoad, RuleInitEvalStack, RuleFreeEvalStack, DescCacheFreeAll};
  // The default settings block; the stored settings; the font lists.
  s.settings = {DmBuildDefault,          StoreLoadSettings,         StoreFreeBlockFontLists,
                StoreCopyBlockFontLists, StoreSettleSavedFontTable, StoreFontListReleaseAll};
  // Install markers: the job-control items a batch install left; a
  // printer's sections under its name.
  s.install = {InstContextMarkerStep, SettleSections};
  // Feature modules: the library's attach code puts its module table in;
  // every feature switch in use is on; the preset snapshots are the lists';
  // the custom-size ranges of the resource strings are the custom paper
  // module's own lookup.
  s.modules = {nullptr, AllSwitchesOn, ListPresetSnapshot, PaperTableLookup};
  // Property-sheet framework: the libraries freed, the context's copy of the
  // dialog records; no hook, every string empty (the user-interface library
  // fills those).
  s.sheets = {FreeResourceLibraries, nullptr, nullptr, CtxCloneDialogRecords, CtxFreeDialogRecords, nullptr};
  return s;
}

SetFileSeams SetFileDefaultSeams() {
  SetFileSeams s{};
  // A plain load refreshes the cached locale code with its paper and unit.
  s.applyLocaleCode = InstApplyLocaleCode;
  s.storeLoadedQuality = ListStoreLoadedQuality;
  s.storeLoadedSizesAndStamp = ListStoreLoadedSizesAndStamp;
  s.fillListItems = ListFillListItems;
  return s;
}

// The context factory of the assembly and the preset module's list keys; job
// control, the server modules and the property-sheet messages are the
// user-interface library's and join at its attach.
InstSeams InstDefaultSeams() {
  InstSeams s{};
  s.createContext = CreateInstallContext;
  s.releaseContext = CtxReleaseAs;
  s.presetAppend = UcfPresetAppend;
  s.presetClearAll = UcfPresetClearAll;
  s.programWaitMs = kInstProgramWaitMs;
  return s;
}

// The server connection and the device-configuration client's results join
// at the attach of the libraries that carry them.
StoreHooks StoreDefaultHooks() { return StoreHooks{}; }

// The printer sheet's commit runs the one-time preset refresh after a
// settings package was installed (the pack install of the commit, kind 1);
// the job-control library and the property pages join from the user-interface
// library.
StoreCommitSeams StoreDefaultCommitSeams() {
  StoreCommitSeams s{};
  s.packInstall = CommitPackInstall;
  return s;
}

// The device-configuration client shows no progress window and records no
// failure until a library fills its entries.
BidiSeams BidiDefaultSeams() { return BidiSeams{}; }

// The built-in conditions and the feature modules' judge hooks answer the rule
// evaluator.
RuleSeams RuleDefaultSeams() { return RuleSeams{CondEvalBuiltin, UcfJudgeHook}; }

// The common code has no user interface: no alert is shown (its default button
// answers) and no focus moves until the property sheets fill the table.
RuleUiSeams RuleDefaultUiSeams() { return RuleUiSeams{}; }
