// Every default seam filler: the tables through which lower areas reach the
// areas above them, filled with the functions this build has.
#include "common/assembly/default_seams.h"
#include "common/assembly/context_tables.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/auth_fields.h"
#include "common/description/desc_lookups.h"
#include "common/description/description_cache.h"
#include "common/devmode/devmode_convert.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/paper_extents.h"
#include "common/devmode/public_fields.h"
#include "common/lists/list_seams.h"
#include "common/lists/quality_list.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_transacts.h"
#include "common/settingsfiles/default_file_conversion.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/context_fonts.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/storage/lock_data.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/stored_options.h"
#include "common/sys/administrator.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/size_constants.h"
#include "common/tables/symbol_tables.h"
#include "common/validators/option_validation.h"
#include "common/validators/reset_table.h"
#include "common/valuemap/option_choices.h"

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

INT_PTR NoHook(DriverContext*, DialogDesc*, DialogItem*, UINT) { return 0; }

void NoString(DriverContext*, UINT, WCHAR* buffer, DWORD capacity, BOOL) {
  if (buffer && capacity) buffer[0] = 0;
}

// --- Paper lookups

void NoCustomSizeToLoad(DriverContext*, WORD) {}
int ValueAllowed(DriverContext* ctx, WORD optionId, DWORD value) {
  return ValIsValueAllowed(optionId, value, ctx);
}

// --- Device mode

DWORD GetRaw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }
void SetRaw(DriverContext* ctx, WORD id, DWORD value) { OptSetRaw(ctx, id, value); }
void SetString(DriverContext* ctx, WORD id, const WCHAR* text) {
  OptSetString(ctx, OptFindKey(ctx, id), text);
}

void ForEachKey(DriverContext* ctx, WORD fromPosition, void (*visit)(DriverContext*, WORD, void*),
                void* arg) {
  const OptionKeyTable* table = ctx ? ctx->keys : nullptr;
  if (!table) return;
  for (UINT i = fromPosition; i < table->count; ++i) visit(ctx, static_cast<WORD>(table->keys[i].id), arg);
}

void SetChoice(DriverContext* ctx, WORD id, DWORD choice) { OptSet(ctx, id, choice); }

void SetFromResource(DriverContext* ctx, WORD id, DWORD value) { OptSetFromResource(ctx, id, value); }

DWORD DescriptionDefault(WORD id, DriverContext* ctx) {
  return static_cast<DWORD>(DescGetDefaultValue(id, ctx));
}

// The first transact list of the symbol's Exclusive entry (the index the
// device-mode code passes, 0); the second list is not run.
WORD RunExclusiveTransact(WORD symbol, WORD index, DriverContext* ctx) {
  return index == 0 ? RuleRunExclusiveTransact(symbol, ctx) : 0;
}

// Both authentication charsets and kdmCharSet from the ANSI code page.
void CharsetDefaults(DriverContext* ctx) {
  OptSetAuthCharsets(ctx, kAuthUserName | kAuthPassword);
  OptSetCharsetKey(ctx, opt::kdmCharSet);
}

UINT KeySection(DriverContext* ctx, WORD id) {
  const OptionKey* key = OptFindKey(ctx, id);
  return key ? OptSection(key->typeCode) : 0;
}

WORD NameSymbol(const char* name) {
  const NameRecord* record = TblFindNameByText(nullptr, name);
  return record ? record->symbol : 0;
}

void ResetOption(WORD id, DWORD value, int pass, DriverContext* ctx) { ValResetOption(id, value, pass, ctx); }

BOOL FeatureEnabled(const DriverContext* ctx, WORD number) { return UcfFeatureEnabled(ctx, number, 0); }

void LoadStoredKeys(DriverContext* ctx, int section) {
  if (ctx) StoreLoadKeys(ctx->printer, ctx, section, 0);
}

void LoadLockedValues(DriverContext* ctx) {
  if (ctx) StoreLoadLockedValues(ctx->printer, ctx);
}

BOOL CompanionInstalled(DriverContext*, int kind) { return StoreIsCompanionInstalled(kind); }
BOOL TerminalServer(DriverContext* ctx) { return SysIsTerminalServerCached(ctx ? ctx->printer : nullptr); }
BOOL Administrator(DriverContext* ctx) { return CtxIsAdministrator(ctx); }

}  // namespace

DevmodeSeams DmDefaultSeams() {
  DevmodeSeams s{};
  s.optGetRaw = GetRaw;
  s.optSetRaw = SetRaw;
  s.optSetString = SetString;
  s.optSetChoice = SetChoice;
  s.optSetFromResource = SetFromResource;
  s.setCharsetDefaults = CharsetDefaults;
  s.forEachKey = ForEachKey;
  s.keySection = KeySection;
  s.nameSymbol = NameSymbol;
  s.descDefault = DescriptionDefault;
  s.copyConverted = DmCopyConvertedIn;
  s.mergePublicFields = DmMergePublicFields;
  s.checkPublicFields = DmCheckPublicFieldsOf;
  s.runExclusiveTransact = RunExclusiveTransact;
  s.runAllOptionTransacts = RuleRunAllOptionTransacts;
  s.validateOption = ValValidateOption;
  s.resetOption = ResetOption;
  s.loadStoredKeys = LoadStoredKeys;
  s.companionInstalled = CompanionInstalled;
  s.loadLockedValues = LoadLockedValues;
  s.defaultFontFace = CtxDefaultFontFace;
  s.loadPrinterDefaultDevmode = StoreLoadPrinterDefaultDevmodeTo;
  s.printerInfoDevmode = StorePrinterInfoDevmode;
  s.sendEvent = CtxSendEvent;
  s.featureEnabled = FeatureEnabled;
  s.isNt5OrLater = SysIsNt5OrLater;
  s.isTerminalServer = TerminalServer;
  s.isAdministrator = Administrator;
  s.isBidiEnabled = CtxIsBidiEnabled;
  s.isRemotePrinter = CtxIsRemotePrinter;
  return s;
}

BYTE* CtxBareSettingsBlock(DriverContext* ctx, UINT mode) {
  BYTE* block = static_cast<BYTE*>(SysAllocZero(OptSettingsBlockSize()));
  if (block) OptInitSectionStarts(block);
  return block;
}

ContextSeams CtxDefaultSeams() {
  ContextSeams s{};
  // Help-file language: not in this build yet (the field stays empty).
  s.names = {nullptr};
  // The compiled description (shared through the process-wide list) and the
  // rule evaluator's stack.
  s.description = {DescLoad, RuleInitEvalStack, RuleFreeEvalStack, DescCacheFreeAll};
  // The default settings block; the stored settings; the font lists.
  s.settings = {DmBuildDefault,          StoreLoadSettings,       StoreFreeBlockFontLists,
                StoreCopyBlockFontLists, CtxSettleSavedFontTable, StoreFontListReleaseAll};
  // Install markers: not in this build yet.
  s.install = {nullptr};
  // Feature modules: no module table yet.
  s.modules = {nullptr, AllSwitchesOn, nullptr};
  // Property-sheet framework: only what a context needs to end cleanly.
  s.sheets = {FreeResourceLibraries, NoHook, nullptr, nullptr, nullptr, NoString};
  return s;
}

SetFileSeams SetFileDefaultSeams() {
  SetFileSeams s{};
  s.copySections = SetFileCopySections;
  s.storeLoadedQuality = ListStoreLoadedQuality;
  // The stored custom sizes and stamps join later; until then only the
  // selected quality entry is filled in.
  s.fillListItems = ListFillQualityItems;
  return s;
}

ListSeams ListDefaultSeams() { return ListSeams{}; }

DescLookupSeams DescDefaultLookupSeams() { return DescLookupSeams{NoCustomSizeToLoad, ValueAllowed}; }
