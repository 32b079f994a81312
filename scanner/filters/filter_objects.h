// The process-wide filter objects: one of each kind for the life of the
// loaded library, in the order in which sipDiscard releases them. Each object
// has its own lock: an export holds the lock of the object it works with for
// the whole call, so that two threads never share an object's blocks.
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

// Holds the lock of one filter object for its lifetime.
class ScnFilterGuard {
 public:
  explicit ScnFilterGuard(ScnFilterKind kind);
  ~ScnFilterGuard();
  ScnFilterGuard(const ScnFilterGuard&) = delete;
  ScnFilterGuard& operator=(const ScnFilterGuard&) = delete;

 private:
  ScnFilterKind kind_;
};
