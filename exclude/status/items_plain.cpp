// The plain item families: one option each, the value at +4. Plain items
// store the value the rules allow; four of them also set the device mode's
// field flag; the action items store the packed action field in the model
// INI; three items need a capability of the model; one is read-only.
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_key.h"
#include "exclude/status/status_families.h"
#include "exclude/status/status_journal.h"

namespace {

WORD MainOption(const StatusCall& call) {
  const StatItemRow* row = StatRowOf(call.id);
  return row ? row->mainOption : 0;
}

int ApplyPlain(StatusCall& call) {
  const WORD option = MainOption(call);
  const DWORD value = StatValue(call);
  if (option == 0 || !StatAllowed(call.ctx, option, value)) return -1;
  StatStore(call.ctx, option, value);
  return 1;
}

int CheckPlain(StatusCall& call) { return StatRaw(call.ctx, MainOption(call)) == StatValue(call) ? 1 : 0; }

int GetPlain(StatusCall& call) {
  if (call.record != nullptr) StatPutU32(call, kStatValueOffset, StatRaw(call.ctx, MainOption(call)));
  return static_cast<int>(kStatRecordSize);
}

// --- Plain with a field flag of the device mode ------------------------------------------

DWORD FieldFlagOf(DWORD id) {
  switch (id) {
    case 2:
      return 0x200;  // default source
    case 5:
      return 0x800;  // colour
    case 6:
      return 0x1;  // orientation
    case 9:
      return 0x100;  // copies
  }
  return 0;
}

int ApplyPlainFlag(StatusCall& call) {
  if (ApplyPlain(call) != 1) return -1;
  StatStore(call.ctx, opt::dmFields, StatRaw(call.ctx, opt::dmFields) | FieldFlagOf(call.id));
  return 1;
}

// --- Actions: bits of one 2-byte field, stored whole as "kdmAction" ---------------------

constexpr int kCompanionMergeTool = 2;

int ApplyAction(StatusCall& call) {
  if (call.id == 29 && !StoreIsCompanionInstalled(kCompanionMergeTool)) return -1;
  if (ApplyPlain(call) != 1) return -1;
  StatSaveActionField(call.ctx);
  return 1;
}

// --- Items that need a capability of the model -------------------------------------------

DWORD CapabilityOf(DWORD id) {
  switch (id) {
    case 52:
      return 80;
    case 53:
      return 81;
    case 57:
      return 87;
  }
  return 0;
}

int ApplyCapability(StatusCall& call) {
  if (!StatCapPresent(call, CapabilityOf(call.id))) return -1;
  if (ApplyPlain(call) != 1) return -1;
  if (call.id == 57) StatSaveKey(call, opt::kdmPreviewPrint);
  return 1;
}

int GetCapability(StatusCall& call) {
  if (!StatCapPresent(call, CapabilityOf(call.id))) return -1;
  if (call.id == 57)
    if (OptionKey* key = OptFindKey(call.ctx, opt::kdmPreviewPrint))
      StoreReadKeyFromPrinterData(call.ctx->printer, call.ctx, key, 0, nullptr);
  return GetPlain(call);
}

}  // namespace

const StatItemOps kStatPlainOps = {ApplyPlain, CheckPlain, GetPlain};
const StatItemOps kStatPlainFlagOps = {ApplyPlainFlag, CheckPlain, GetPlain};
const StatItemOps kStatActionOps = {ApplyAction, CheckPlain, GetPlain};
const StatItemOps kStatCapabilityOps = {ApplyCapability, CheckPlain, GetCapability};
const StatItemOps kStatGetOnlyOps = {nullptr, nullptr, GetPlain};
