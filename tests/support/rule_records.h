// Rule records of the relocated compiled description built by hand, for the
// cases a description cannot express yet (dialog targets and dialog controls
// are compiled as 0 while there is no dialog table).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/description/compiled_image.h"

namespace kelptest {

class RuleRecords {
 public:
  // An ActionItem before `next`.
  const BYTE* Action(WORD target, SHORT kind, LONG value, const BYTE* next = nullptr) {
    BYTE* r = Add(kDescActionItemSize, next);
    DescSetField<int16_t>(r, kActionTarget, static_cast<int16_t>(target));
    DescSetField<int16_t>(r, kActionTargetKind, kind);
    DescSetField<int32_t>(r, kActionValue, value);
    return r;
  }
  // A TransactPair: judge program (null: always) and its first action.
  const BYTE* Pair(const void* judge, const BYTE* firstAction, const BYTE* next = nullptr) {
    BYTE* r = Add(kDescTransactPairSize, next);
    DescSetField<const void*>(r, kPairJudge, judge);
    DescSetField<const BYTE*>(r, kPairFirstAction, firstAction);
    return r;
  }
  // An AlertBranch: button, transact list, dialog and control of the focus.
  const BYTE* Branch(SHORT button, const BYTE* firstPair, SHORT dialog, SHORT control,
                     const BYTE* next = nullptr) {
    BYTE* r = Add(kDescAlertBranchSize, next);
    DescSetField<int16_t>(r, kBranchButton, button);
    DescSetField<const BYTE*>(r, kBranchFirstPair, firstPair);
    DescSetField<int16_t>(r, kBranchDialog, dialog);
    DescSetField<int16_t>(r, kBranchControl, control);
    return r;
  }
  // An AlertRec.
  const BYTE* Alert(const void* judge, SHORT message, SHORT icon, SHORT buttons, SHORT timing,
                    const BYTE* firstBranch, const BYTE* next = nullptr) {
    BYTE* r = Add(kDescAlertRecSize, next);
    DescSetField<const void*>(r, kAlertJudge, judge);
    DescSetField<int16_t>(r, kAlertMessage, message);
    DescSetField<int16_t>(r, kAlertIcon, icon);
    DescSetField<int16_t>(r, kAlertButtons, buttons);
    DescSetField<int16_t>(r, kAlertTiming, timing);
    DescSetField<const BYTE*>(r, kAlertFirstBranch, firstBranch);
    return r;
  }

 private:
  BYTE* Add(size_t size, const BYTE* next) {
    blocks_.push_back(std::make_unique<uint64_t[]>(size / 8));
    BYTE* r = reinterpret_cast<BYTE*>(blocks_.back().get());
    std::memset(r, 0, size);
    DescSetField<const BYTE*>(r, 0, next);
    return r;
  }
  std::vector<std::unique_ptr<uint64_t[]>> blocks_;
};

}  // namespace kelptest
