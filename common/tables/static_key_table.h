// Shape of the static key table: 1,994 records sorted by id, ids 1-1560 at
// positions 0-1559 and ids 10001-10434 directly behind them.
#pragma once

#include "platform/win32.h"

constexpr UINT kStaticKeyCount = 1994;
constexpr UINT kDenseKeyCount = 1560;      // ids 1-1560
constexpr UINT kFirstConfigKeyId = 10001;  // printer configuration
constexpr UINT kLastConfigKeyId = 10434;

constexpr bool TblStaticKeyIdValid(UINT id) {
  return (id >= 1 && id <= kDenseKeyCount) || (id >= kFirstConfigKeyId && id <= kLastConfigKeyId);
}
// Position of a valid id in the table.
constexpr UINT TblStaticKeyPosition(UINT id) {
  return id <= kDenseKeyCount ? id - 1 : id - kFirstConfigKeyId + kDenseKeyCount;
}
