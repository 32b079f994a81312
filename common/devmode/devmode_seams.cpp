#include "common/devmode/devmode_seams.h"

#include "common/context/driver_context.h"
#include "common/derived/auth_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"
#include "common/tables/symbol_tables.h"

namespace {

DWORD GetRaw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }
void SetRaw(DriverContext* ctx, WORD id, DWORD value) { OptSetRaw(ctx, id, value); }
void SetString(DriverContext* ctx, WORD id, const WCHAR* text) { OptSetString(ctx, OptFindKey(ctx, id), text); }

void ForEachKey(DriverContext* ctx, WORD fromPosition, void (*visit)(DriverContext*, WORD, void*), void* arg) {
  const OptionKeyTable* table = ctx ? ctx->keys : nullptr;
  if (!table) return;
  for (UINT i = fromPosition; i < table->count; ++i) visit(ctx, static_cast<WORD>(table->keys[i].id), arg);
}

void SetChoice(DriverContext* ctx, WORD id, DWORD choice) { OptSet(ctx, id, choice); }

// A description default: a choice for a key with a value; a string key's
// default names a user-interface string, which needs the resource library
// (not in this build yet: the key keeps its value).
void SetFromResource(DriverContext* ctx, WORD id, DWORD value) {
  OptionKey* key = OptFindKey(ctx, id);
  if (!key) return;
  switch (OptValueType(key->typeCode)) {
    case kVtAnsi: case kVtWide: case kVtAnsiField: case kVtWideField: case 13: case 14: case 15:
      return;
    default:
      OptSetByKey(ctx, key, value);
  }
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

// Every feature switch in use (0 to 5) is on.
BOOL SwitchesInUseOn(const DriverContext*, WORD number) { return number <= 5 ? TRUE : FALSE; }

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
  s.featureEnabled = SwitchesInUseOn;
  return s;
}

DevmodeSeams& DmSeams() { return g_seams; }
