// Actions of the model description: each names a target and a value. An
// option target stores the value (a user-interface choice, or for a text
// option the id of a user-interface string); the pseudo option wdmBuiltInFunc
// hands the value to the built-in function handler as an action kind; a dialog
// target ends the transact that reached it, and the caller opens that dialog.
//
// The records are those of the relocated compiled description (an ActionItem
// list: next, 16-bit target, 16-bit target kind, 32-bit value).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Target kinds of an action.
inline constexpr SHORT kActionOnOption = 0;
inline constexpr SHORT kActionOnDialog = 1;

// Action kinds that the built-in function handler takes itself.
inline constexpr WORD kBuiltInPaperRate = 1;      // BUILT_IN_FUNC_RATE: paper follow-up
inline constexpr WORD kBuiltInClearDialog = 2;    // BUILT_IN_FUNC_CLEAR_DIALOG: change flag
inline constexpr WORD kBuiltInPaperFreeSize = 3;  // BUILT_IN_FUNC_PAPER_FREESIZEX
inline constexpr WORD kBuiltInPrintFreeSize = 4;  // BUILT_IN_FUNC_PRINT_FREESIZEX
// The change flag that BUILT_IN_FUNC_CLEAR_DIALOG raises.
inline constexpr DWORD kChangeDialogCleared = 0x10000000;

// Runs the actions of a list in order. Returns FALSE when the list ran to its
// end; TRUE when a dialog action stopped it, with the dialog id in *dialogId
// (the actions after it are not run).
BOOL RuleRunActions(const BYTE* firstAction, DriverContext* ctx, WORD* dialogId);

// The built-in function handler that actions on wdmBuiltInFunc reach, shared
// with the property sheets: kinds 1, 3 and 4 bring the paper keys in line
// (OptSyncPaperKeys with the kind), kind 2 raises change flag 0x10000000, and
// every other kind is offered to the feature modules' action handlers in table
// order until one takes it. Nothing without a context.
void DlgApplyActionKind(DriverContext* ctx, WORD kind);
