#include "common/devmode/devmode_seams.h"

#include "common/context/context_fonts.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/printer_facts.h"
#include "common/derived/auth_fields.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_convert.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_transacts.h"
#include "common/storage/lock_data.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/stored_options.h"
#include "common/sys/administrator.h"
#include "common/sys/os_version.h"
#include "common/tables/symbol_tables.h"
#include "common/validators/option_validation.h"
#include "common/validators/reset_table.h"
#include "common/valuemap/option_choices.h"

namespace {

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

DevmodeSeams g_seams = DmDefaultSeams();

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

DevmodeSeams& DmSeams() { return g_seams; }
