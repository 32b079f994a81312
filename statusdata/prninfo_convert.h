// Conversions between the extended record and the older fixed record, and
// from the device-management record.
#pragma once

#include "statusdata/prn_info.h"

namespace quodat {

constexpr uint32_t kPrnInfoSize = 2400;

// Fills the 2,400-byte record from the extended one under the group flags.
DWORD ResPrnInfoExToPrnInfo(const PrnInfoEx* info, void* prninfo, uint32_t flags);
// Fills the extended record from a device-management record of that kind.
DWORD ResPMInfoToPrnInfoEx(uint32_t kind, const void* pminfo, char letter, uint32_t flags, PrnInfoEx* info);

// The paper-size code of a tray of that size in millimetres (all ones: not given).
int16_t PaperSizeByDimensions(uint32_t width, uint32_t height);
// True when a status code belongs to the error class.
bool IsErrorClassCode(uint32_t code);

}  // namespace quodat
