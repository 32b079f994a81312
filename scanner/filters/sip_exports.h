// The image filter and image utility exports of the scanner library.
#pragma once

#include "platform/win32.h"
#include "scanner/filters/filter_params.h"
#include "scanner/filters/image_info.h"

KELP_API DWORD WINAPI sipConvGrayScale(ScnImageInfo* image, const SipGrayParam* param);
KELP_API DWORD WINAPI sipConvGamma(ScnImageInfo* image, const SipGammaParam* param);
// ScnAverageFilter holds two lines back until those below arrive: a first strip of 10 lines gives
// 8, and one under 3 lines gives kSipNeedMoreLines.
KELP_API DWORD WINAPI sipAverage(ScnImageInfo* image, const SipAverageParam* param);
// ScnMtfFilter adds 32 to the centre tap and divides by 32, so two zero weights leave the pixels
// unchanged.
KELP_API DWORD WINAPI sipMTF(ScnImageInfo* image, const SipMtfParam* param);
KELP_API DWORD WINAPI sipErrorDiffusion(ScnImageInfo* image, const SipDiffusionParam* param);
KELP_API DWORD WINAPI sipDither(ScnImageInfo* image, const SipDitherParam* param);
KELP_API DWORD WINAPI sipThreshold(ScnImageInfo* image, const SipThresholdParam* param);
KELP_API DWORD WINAPI sipDIB2Line(HGLOBAL dib, ScnImageInfo* result);
KELP_API DWORD WINAPI sipLine2DIB(ScnImageInfo* image, HGLOBAL* dib);
KELP_API DWORD WINAPI sipReverseImage(BYTE* data, DWORD length);
KELP_API DWORD WINAPI sipDiscard(void);
