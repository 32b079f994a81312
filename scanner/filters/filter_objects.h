// The process-wide filter objects: one of each kind for the life of the
// loaded library, in the order in which sipDiscard releases them.
#pragma once

#include "scanner/filters/image_filter.h"

enum ScnFilterKind {
  kScnFilterGray,
  kScnFilterGamma,
  kScnFilterAverage,
  kScnFilterMtf,
  kScnFilterErrorDiffusion,
  kScnFilterDither,
  kScnFilterThreshold,
  kScnFilterKinds
};

ScnGrayFilter& ScnGrayObject();
ScnGammaFilter& ScnGammaObject();
ScnAverageFilter& ScnAverageObject();
ScnMtfFilter& ScnMtfObject();
ScnErrorDiffusionFilter& ScnErrorDiffusionObject();
ScnDitherFilter& ScnDitherObject();
ScnThresholdFilter& ScnThresholdObject();
// The list that sipDiscard walks.
ScnFilter& ScnFilterObject(ScnFilterKind kind);
