// Custom paper codes as the built-in conditions see them: which codes are
// custom sizes, whether a custom size is wide enough for a finishing step, and
// in which feed direction a custom size lies.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// 256, 384-393, 448 and 449 (low 16 bits compared).
bool CondIsCustomPaperCode(DWORD code);
// 384-393 and 449 only.
bool CondIsStoredCustomPaperCode(DWORD code);

// Width limits in 1/1200 inch.
inline constexpr LONG kCondWidthAnyFinishing = 8501;
inline constexpr LONG kCondWidthThreeHole = 10865;
inline constexpr LONG kCondWidthFourHole = 12045;

// Whether the custom size of a code is wide enough: codes other than 256,
// 384-393 and 448 always are. anyFinishing = 1: wider than 8501. Otherwise by
// the installed punch variant: a 3-hole variant needs more than 10865, a
// 4-hole variant more than 12045.
bool CondIsCustomWidthEnough(DriverContext* ctx, int anyFinishing, DWORD code);
// The same, where the punch-variant limits apply only to the punch codes of
// that variant (17-19 three holes, 33-35 four holes).
bool CondIsCustomWidthEnoughForPunch(DriverContext* ctx, int anyFinishing, DWORD code);

// The feed bit of a custom size: 0 (short edge first) when its orientation
// option says landscape (1), else 1. Code 449 has no orientation option and
// gives 1, as does any code that is not a custom size.
WORD CondGetCustomPaperFeed(DriverContext* ctx, DWORD code);
