// The state a dialog control takes from the rules: its disabled state (bits
// 0-1 of the item's state word, from the disable judges) and its enable state
// (bits 2-3, from the display-state judges, which a feature module may decide
// instead), and whether a control must be recomputed because a rule that
// governs it reads an option that has just changed.
#pragma once

#include "common/context/dialog_records.h"
#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;

// The value a control stands for when its option is a Pick option: its
// control id (the buttons of a radio group share one UI id, and the choice ids
// of their option are their control ids).
WORD ItemValueId(const DialogItem* item);

// The item of the page KPD_IDD_OTHERS that is always disabled.
inline constexpr WORD kItemAlwaysDisabled = 2478;

// The option-level disable judge of the node with that key-name symbol; 0 for
// symbol 0 or without a node.
LONG OptIsOptionDisabled(DriverContext* ctx, WORD symbol);
// The disabled state of a value: the option-level judge, and for Pick kinds
// then the value's own; item 2478 is always disabled; no node: 0.
LONG OptIsValueDisabled(DriverContext* ctx, const DescOptionNode* node, WORD valueId);
// The enable state of an item (the caller stores it into bits 2-3).
LONG OptEvalItemState(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// 1 when an option operand of the rule program names an option whose key is
// marked changed (also 0 for a null program). The walk is bounded by the
// compiled description's block.
int OptExprTouchesChangedKey(DriverContext* ctx, const void* program);
// Whether the item's enable state, or its disabled state, must be refreshed.
int OptItemStateChanged(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int OptItemValueStateChanged(DriverContext* ctx, DialogItem* item);
