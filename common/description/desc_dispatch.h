// Hands each statement of a description to its keyword handler.
#pragma once

#include "common/description/desc_parse_state.h"
#include "common/description/desc_text_buffer.h"

// 0 when the statement was taken, 3 when it was refused or its keyword is not
// known. Inside an open block a statement keyed by the block's option name is
// a value line and `Default<name>` a default line.
int DescDispatchStatement(DescParseState* state, DescStatement* st);
