// Paper codes of the driver's own: the custom sizes, and the output paper
// that follows the page.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr DWORD kValFollowPaperSize = 1024;  // kdmOutPaperSize: the size of the page

// 1 when the code is non-zero and the code of one of the context's custom-size slots.
int ValIsUserPaperCode(DWORD code, const DriverContext* ctx);
// 1 for 1024.
int ValIsFollowPaperSize(DWORD code);
// 1 for 256, 384-393 and 448.
int ValIsCustomPaperCode(DWORD code);
// The stored custom size (0-9) that raw dmPaperSize or kdmOutPaperSize names
// with a code 384-393, else -1.
int ValGetPaperSizeUserIndex(const DriverContext* ctx);
int ValGetOutPaperUserIndex(const DriverContext* ctx);
