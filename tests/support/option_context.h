// A driver context with the shipped key table and a zeroed SettingsBlock,
// baseline and lock-defaults copy, for tests and benchmarks of everything that
// reads or writes options. The section starts are written into each block as
// a device mode built by the driver carries them.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/table_root.h"

namespace kelptest {

inline void WriteSectionStarts(BYTE* block, WORD s1 = kDevmodeSectionStart, WORD s2 = kPrinterSectionStart,
                               WORD s3 = kWorkSectionStart) {
  std::memcpy(block + kSectionStartWord1, &s1, 2);
  std::memcpy(block + kSectionStartWord2, &s2, 2);
  std::memcpy(block + kSectionStartWord3, &s3, 2);
}

class OptionContext {
 public:
  OptionContext()
      : settings_(kSettingsBlockSize),
        baseline_(kSettingsBlockSize),
        lockDefaults_(kSettingsBlockSize),
        work_(new ContextWorkArea()) {
    const TableRoot* root = TblGetRoot();
    keys_ = OptCopyKeyTable(root);
    constants_ = *root->constants;
    context_.keys = keys_;
    context_.names = root->names;
    context_.valueSymbols = root->valueSymbols;
    context_.resourceSymbols = root->resourceSymbols;
    context_.messages = root->messages;
    context_.constants = &constants_;
    context_.settings = settings_.data();
    context_.work = work_.get();
    work_->baseline = baseline_.data();
    work_->lockDefaults = lockDefaults_.data();
    WriteSectionStarts(settings_.data());
    WriteSectionStarts(baseline_.data());
    WriteSectionStarts(lockDefaults_.data());
  }
  ~OptionContext() { OptFreeKeyTable(keys_); }
  OptionContext(const OptionContext&) = delete;
  OptionContext& operator=(const OptionContext&) = delete;

  DriverContext* get() { return &context_; }
  operator DriverContext*() { return &context_; }
  BYTE* settings() { return settings_.data(); }
  BYTE* baseline() { return baseline_.data(); }
  BYTE* lockDefaults() { return lockDefaults_.data(); }
  ContextWorkArea* work() { return work_.get(); }
  // The context's own copy of the driver constants (model id in slot 36).
  DriverConstants& constants() { return constants_; }

 private:
  std::vector<BYTE> settings_, baseline_, lockDefaults_;
  std::unique_ptr<ContextWorkArea> work_;
  OptionKeyTable* keys_ = nullptr;
  DriverConstants constants_{};
  DriverContext context_{};
};

}  // namespace kelptest
