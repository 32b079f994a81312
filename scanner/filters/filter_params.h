// The parameter blocks of the filter exports (32-bit little-endian fields).
#pragma once

#include "platform/win32.h"

struct SipGrayParam {
  LONG weight[3];  // planes 0 (red), 1 (green), 2 (blue); must not sum to 0
};
struct SipGammaParam {
  DWORD curve_set;  // 0-3
  LONG contrast;    // 0 means 128
  LONG brightness;  // 0 means 128
};
struct SipAverageParam {
  DWORD kernel;  // 0-12
};
struct SipMtfParam {
  DWORD first_kernel;   // 0-10
  DWORD second_kernel;  // 0-9
  LONG first_weight;
  LONG second_weight;
};
struct SipDiffusionParam {
  DWORD table;  // only 0
};
struct SipDitherParam {
  DWORD matrix;  // 1-10
};
struct SipThresholdParam {
  BYTE threshold;  // 0 means 128
};
