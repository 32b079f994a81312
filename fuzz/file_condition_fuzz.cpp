// The rules a default settings file carries about where it applies, on a
// context of the sample printer whose description holds the condition
// option's judges. Byte 0 of the input says what the rest is:
//   even: one condition expression, evaluated over the description's rules
//         (its bits 1-3 set the settings the judges look at: colour model,
//         finisher, and the tint-block function of the file kinds);
//   odd:  a default settings file, whose [condition] groups, [disable] list,
//         kind (as a .ksd and a .ksr file) and version key are read.
// Without a description every token is false; with it each token asks its
// judge about the settings in force. The context is put back after each
// input, with the sandbox's files.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"

namespace {

struct Machine {
  kelpfuzz::SampleContext sample{"kelp-file-condition-fuzz", nullptr, nullptr};
  const RuleSet* rules = nullptr;
  Machine() {
    const NameRecord* name = TblFindNameByText(sample.ctx(), kSfConditionOptionName);
    rules = name ? DescFindExclusive(name->symbol, sample.ctx()) : nullptr;
    if (!rules) kelpfuzz::SetupFailed("the sample description has no condition option rules");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data, --size;
  DriverContext* ctx = m.sample.ctx();
  OptSetRaw(ctx, opt::kdmMachineTypeColor, (choice >> 1) & 1);
  OptSetRaw(ctx, opt::kdmOutputOptionTypeFin1000, (choice >> 2) & 1);
  OptSetRaw(ctx, opt::kdmFunc2SelectTintBlockUI, (choice >> 3) & 1);
  if (!(choice & 1)) {
    if (size >= kSfConditionBytes) size = kSfConditionBytes - 1;
    char text[kSfConditionBytes];
    std::memcpy(text, data, size);
    text[size] = 0;
    // The walk alone, then over the rules.
    kelpfuzz::ObserveValue(SetFileEvalExpression(text, nullptr, nullptr));
    kelpfuzz::ObserveValue(SetFileEvalExpression(text, m.rules, ctx));
  } else {
    for (const char16_t* path : {u"C:\\Users\\fuzz\\cond.ksd", u"C:\\Users\\fuzz\\cond.ksr"}) {
      kelpfuzz::PutFile(path, data, size);
      const WCHAR* file = reinterpret_cast<const WCHAR*>(path);
      kelpfuzz::ObserveValue(SetFileEvalCondition(file, ctx));
      kelpfuzz::ObserveValue(SetFileIsEnabledForDriver(file, ctx));
      kelpfuzz::ObserveValue(SetFileIsAllowedKind(file, ctx));
      kelpfuzz::ObserveValue(SetFileIsConverted(file, ctx));
    }
  }
  m.sample.Reset();
  return 0;
}
