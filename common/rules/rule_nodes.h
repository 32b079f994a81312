// The option nodes the rules allow: the node of an option whose disable or
// display judge does not hold, and the variant node that readers use.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;

// Check flags of DescFindOptionNodeChecked.
inline constexpr DWORD kDescCheckDisable = 1;  // the option-level disable judge must not hold
inline constexpr DWORD kDescCheckDisplay = 2;  // the option-level display judge must not hold

// The node, or when a requested check holds on it, the first node of the list
// with the same id and sub-index 0 on which none holds (none when there is none).
const DescOptionNode* DescFindOptionNodeChecked(WORD optionId, DriverContext* ctx, DWORD checks);
// The node readers use: for the free-size width and length, the variant whose
// disable judge does not hold while wdmInputFreeSizeType is 1 (the setting is
// put back afterwards); every other id: DescFindOptionNode.
const DescOptionNode* DescFindOptionNodeVariant(WORD optionId, DriverContext* ctx);
// The variant node of the option at that index of the context's key table.
const DescOptionNode* DescFindNodeOfItem(DriverContext* ctx, UINT index);
