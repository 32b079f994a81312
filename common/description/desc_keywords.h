// The keyword handlers of the description reader. Each takes the parse state
// and the statement just read and answers 1 (taken) or 0 (refused); a refused
// statement is skipped without a message.
#pragma once

#include "common/description/desc_parse_state.h"
#include "common/description/desc_text_buffer.h"

using DescKeywordHandler = int (*)(DescParseState* state, DescStatement* st);

// Option blocks.
int DescHandleOpenUI(DescParseState* state, DescStatement* st);
int DescHandleCloseUI(DescParseState* state, DescStatement* st);
int DescHandleValueLine(DescParseState* state, DescStatement* st);
int DescHandleDefaultLine(DescParseState* state, DescStatement* st);
// Kind data and commands of the open block.
int DescHandleNumericValue(DescParseState* state, DescStatement* st);
int DescHandleStringValue(DescParseState* state, DescStatement* st);
int DescHandleOptionCommand(DescParseState* state, DescStatement* st);
// Paper geometry and tray papers.
int DescHandlePageValue(DescParseState* state, DescStatement* st);
int DescHandlePageMMValue(DescParseState* state, DescStatement* st);
int DescHandleSlotPaper(DescParseState* state, DescStatement* st);
// Fonts.
int DescHandleDeviceFonts(DescParseState* state, DescStatement* st);
int DescHandleFontCartridge(DescParseState* state, DescStatement* st);
int DescHandleTTFS(DescParseState* state, DescStatement* st);
// Command strings and command groups.
int DescHandleCommandString(DescParseState* state, DescStatement* st);
int DescHandleCommandGroup(DescParseState* state, DescStatement* st);
// Header texts.
int DescHandleFileVersion(DescParseState* state, DescStatement* st);
int DescHandleUIResDLLName(DescParseState* state, DescStatement* st);
int DescHandleExcDepDLLName(DescParseState* state, DescStatement* st);
// Rule statements.
int DescHandleJudge(DescParseState* state, DescStatement* st);
int DescHandleItem(DescParseState* state, DescStatement* st);
int DescHandleAction(DescParseState* state, DescStatement* st);
int DescHandleTransact(DescParseState* state, DescStatement* st);
int DescHandleAlertAction(DescParseState* state, DescStatement* st);
int DescHandleAlert(DescParseState* state, DescStatement* st);
int DescHandleExclusive(DescParseState* state, DescStatement* st);

// Shared helpers of the handlers.
// The open block's option (the first node of its symbol) and the open block's
// own node (symbol and sub-index); null when no block is open.
DescOptionNode* DescBlockOption(DescParseState* state);
DescOptionNode* DescBlockNode(DescParseState* state);
// The entry of a Pick-kind node with that value number, or null.
DescValueEntry* DescFindEntry(DescOptionNode* node, uint64_t value);
// The entry for the value named by `name` when `node` has the layout `kind`;
// null otherwise.
DescValueEntry* DescFindEntryOfKind(DescOptionNode* node, uint16_t kind, const char* name);
// A node's kind data block of the given layout, created zero-filled when the
// node has none; null when the node has another layout or memory runs out.
void* DescKindData(DescParseState* state, DescOptionNode* node, uint16_t kind, size_t size);
// An upper bound of the words or groups left in a value (for arrays filled
// while scanning).
uint32_t DescRemainingBytes(const DescTextBuffer* b);
