// The constant tables of the image filters: gamma curves, averaging and MTF
// kernels, the error-diffusion thresholds and the dither matrices. The numbers
// lie in the read-only section ".ipTezB4"; the records that point into it are
// ordinary data. The filters only read them.
#pragma once

#include "platform/win32.h"

#if defined(__GNUC__)
#define SCN_FILTER_TABLE __attribute__((section(".ipTezB4")))
#else
#define SCN_FILTER_TABLE
#endif

// A gamma curve: 256 values 0-255 indexed by brightness.
struct ScnCurveRecord {
  DWORD reserved0;
  DWORD reserved1;
  const DWORD* curve;
  DWORD reserved2;
};
constexpr int kScnCurveSets = 4;
constexpr int kScnCurveRecords = 16;  // 12 colour (3 x set + plane), then 4 gray (12 + set)
extern const ScnCurveRecord kScnCurveRecordTable[kScnCurveRecords];
extern const DWORD kScnCurves[kScnCurveRecords][256];

// A 5 x 5 kernel: rows from two lines above to two below, each from two
// pixels left to two right (word 12 is the pixel), then the divisor of an
// averaging kernel (MTF kernels do not read it).
struct ScnKernel {
  LONG weight[25];
  LONG divisor;
};
constexpr int kScnAverageKernels = 13;
constexpr int kScnMtfFirstKernels = 11;
constexpr int kScnMtfSecondKernels = 10;
extern const ScnKernel kScnAverageKernelTable[kScnAverageKernels];
extern const ScnKernel kScnMtfFirstKernelTable[kScnMtfFirstKernels];
extern const ScnKernel kScnMtfSecondKernelTable[kScnMtfSecondKernels];

// Threshold bytes stored row by row.
struct ScnMatrixRecord {
  BYTE rows;
  BYTE columns;
  const BYTE* values;
};
constexpr int kScnDiffusionTables = 1;
constexpr int kScnDitherMatrices = 11;  // record 0 is empty and never chosen
extern const ScnMatrixRecord kScnDiffusionTable[kScnDiffusionTables];
extern const ScnMatrixRecord kScnDitherTable[kScnDitherMatrices];
