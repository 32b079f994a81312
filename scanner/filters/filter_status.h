// Status codes of the image filters and image utilities (0 is success).
#pragma once

#include "platform/win32.h"

enum : DWORD {
  kSipOk = 0,
  kSipNullArgument = 0x2B01,   // null descriptor, parameter block, buffer or DIB
  kSipBadParameter = 0x2B02,   // value out of range, type refused, block missing or not lockable
  kSipNoMemory = 0x2B03,       // a block could not be allocated or locked
  kSipNeedMoreLines = 0x2B04,  // a neighbourhood filter holds its lines until more arrive
  kSipStripMismatch = 0x2B05,  // a strip differs from the first strip of its image
  kSipNotOffered = 0x2B06,     // the operation is not offered by this filter kind
  kSipNoLines = 0x2B07,        // the work image has no lines
  kSipZeroWidth = 0x2B08,      // 1-bit output of width 0
  kSipNothingToDo = 0x2B0A,    // no data and no kept lines
};
