// The key records of a context and the layout steps of a new settings block.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

// The key records of a context.
WORD OptKeyCount(const DriverContext* ctx);
OptionKey* OptKeyRecords(DriverContext* ctx);
SIZE_T OptKeyRecordSize();
// Clears the change mark of every key record.
void OptClearChangeMarks(DriverContext* ctx);

// Writes the three section starts into a new settings block.
void OptInitSectionStarts(BYTE* block);
// Sets the count and reference keys of the baseline's three font lists to 0.
void OptClearBaselineFontListRefs(DriverContext* ctx);
