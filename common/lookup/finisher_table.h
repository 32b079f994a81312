// The finisher table: each finisher option key of the printer configuration
// with the device bin codes of its output bins.
#pragma once

#include <cstdint>

inline constexpr uint16_t kNoBinCode = 0xFFFF;

struct FinisherRow {
  uint16_t optionId;  // 0xFFFF in the end row
  uint16_t binCode;   // kNoBinCode: none
  uint16_t binCode2;  // kNoBinCode: none
};

// 35 rows and the end row (option id 0xFFFF).
const FinisherRow* LkpGetFinisherTable();
int LkpFinisherRowCount();

// Whether the code is a bin code of some finisher: the third column for
// selector 32, the second for any other selector. The "none" marker is no code.
bool TblIsFinisherBinCode(uint32_t code, uint32_t selector);

// The first row whose key is installed (isInstalled(optionId) true), else the end row.
template <typename IsInstalled>
const FinisherRow* LkpFindInstalledFinisherBy(IsInstalled&& isInstalled) {
  const FinisherRow* row = LkpGetFinisherTable();
  while (row->optionId != 0xFFFF && !isInstalled(row->optionId)) ++row;
  return row;
}

// What the finisher-variant code of the device's answer turns on and off, in
// the phase of the marker key (10058 first, then 10102).
struct FinisherVariantStep {
  uint16_t markerKey;
  uint32_t variantCode;
  uint16_t setOn[1];   // 0: none
  uint16_t setOff[3];  // 0: none
};
// The steps in the order they apply; ends with marker 0.
const FinisherVariantStep* LkpGetFinisherVariantSteps();
