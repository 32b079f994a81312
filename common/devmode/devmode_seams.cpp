#include "common/devmode/devmode_seams.h"

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/symbol_tables.h"

namespace {

DWORD GetRaw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }
void SetRaw(DriverContext* ctx, WORD id, DWORD value) { OptSetRaw(ctx, id, value); }

void ForEachKey(DriverContext* ctx, WORD fromPosition, void (*visit)(DriverContext*, WORD, void*), void* arg) {
  const OptionKeyTable* table = ctx ? ctx->keys : nullptr;
  if (!table) return;
  for (UINT i = fromPosition; i < table->count; ++i) visit(ctx, static_cast<WORD>(table->keys[i].id), arg);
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
  s.forEachKey = ForEachKey;
  s.keySection = KeySection;
  s.nameSymbol = NameSymbol;
  s.featureEnabled = SwitchesInUseOn;
  return s;
}

DevmodeSeams& DmSeams() { return g_seams; }
