// Printer-configuration keys set from the device's answer.
#include "common/lookup/device_answer_keys.h"

#include <initializer_list>

#include "common/lookup/default_other.h"
#include "common/lookup/finisher_table.h"
#include "common/optionkeys/option_keys.h"

namespace {

constexpr DWORD kOneStepCode = 101;

}  // namespace

const FinisherRow* TblFindInstalledFinisher(DriverContext* ctx) {
  return LkpFindInstalledFinisherBy([ctx](uint16_t id) { return OptGetRaw(ctx, id, nullptr) != 0; });
}

// Both markers are handled in turn, so with both on the second phase has the last word. With code
// 132, phase 1 sets 10074 and clears 10098, 10077 and its marker 10058; phase 2 then sets 10098
// and clears 10074, 10101 and 10102.
void OptApplyFinisherVariant(DWORD code, DriverContext* ctx) {
  const FinisherVariantStep* steps = LkpGetFinisherVariantSteps();
  for (WORD marker : {WORD{opt::kdmOutputOptionTypeFin2000}, WORD{opt::kdmOutputOption2TypeFin1Dom}}) {
    if (OptGetRaw(ctx, marker, nullptr) == 0) continue;
    for (const FinisherVariantStep* s = steps; s->markerKey != 0; ++s) {
      if (s->markerKey != marker || s->variantCode != code) continue;
      for (uint16_t id : s->setOn) {
        if (id != 0) OptSetRaw(ctx, id, 1);
      }
      for (uint16_t id : s->setOff) {
        if (id != 0) OptSetRaw(ctx, id, 0);
      }
      break;
    }
    // Runs even when no step matched the code, so a marker that was on is used up by any code.
    OptSetRaw(ctx, marker, 0);
  }
}

// The option is set before the flag, and a null flag only skips the report to the caller.
void OptApplyOneStepTrayCount(WORD optionId, DWORD code, DWORD* flag, DriverContext* ctx) {
  if (optionId != opt::kdmSourceOptionType1Step || code != kOneStepCode) return;
  OptSetRaw(ctx, opt::kdm1StepOptionNum, 1);
  if (flag != nullptr) *flag = 1;
}

void OptBuildDefaultOther(DriverContext* ctx) {
  OptionKey* key = nullptr;
  const auto* field =
      reinterpret_cast<const char*>(static_cast<ULONG_PTR>(OptGetRaw(ctx, opt::kdmOther, &key)));
  if (field == nullptr || field[0] != 0) return;
  char code[64];
  const int size = static_cast<int>(TblTypeSize(key->typeCode));
  // The builder zero-fills size bytes, so a size larger than the local array would write past its
  // end.
  if (size <= 0 || size > static_cast<int>(sizeof(code))) return;
  LkpBuildDefaultOtherCode(code, size, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmDriverType, nullptr)),
                           static_cast<DWORD>(OptGetRaw(ctx, opt::kdmPrinterMemory, nullptr)));
  OptSetRaw(ctx, opt::kdmOther, static_cast<UINT64>(reinterpret_cast<ULONG_PTR>(code)));
}
