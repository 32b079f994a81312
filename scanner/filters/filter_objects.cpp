// The seven filter objects are built when the library loads and released and
// destroyed when it unloads.
#include "scanner/filters/filter_objects.h"

namespace {

ScnGrayFilter g_gray;
ScnGammaFilter g_gamma;
ScnAverageFilter g_average;
ScnMtfFilter g_mtf;
ScnErrorDiffusionFilter g_diffusion;
ScnDitherFilter g_dither;
ScnThresholdFilter g_threshold;

ScnFilter* const g_list[kScnFilterKinds] = {&g_gray,      &g_gamma,  &g_average,  &g_mtf,
                                            &g_diffusion, &g_dither, &g_threshold};

// One critical section per object, made when the library loads.
struct FilterLocks {
  CRITICAL_SECTION section[kScnFilterKinds];
  FilterLocks() {
    for (CRITICAL_SECTION& cs : section) InitializeCriticalSection(&cs);
  }
  ~FilterLocks() {
    for (CRITICAL_SECTION& cs : section) DeleteCriticalSection(&cs);
  }
};
FilterLocks g_locks;

}  // namespace

ScnGrayFilter& ScnGrayObject() { return g_gray; }
ScnGammaFilter& ScnGammaObject() { return g_gamma; }
ScnAverageFilter& ScnAverageObject() { return g_average; }
ScnMtfFilter& ScnMtfObject() { return g_mtf; }
ScnErrorDiffusionFilter& ScnErrorDiffusionObject() { return g_diffusion; }
ScnDitherFilter& ScnDitherObject() { return g_dither; }
ScnThresholdFilter& ScnThresholdObject() { return g_threshold; }
ScnFilter& ScnFilterObject(ScnFilterKind kind) { return *g_list[kind]; }

ScnFilterGuard::ScnFilterGuard(ScnFilterKind kind) : kind_(kind) {
  EnterCriticalSection(&g_locks.section[kind]);
}
ScnFilterGuard::~ScnFilterGuard() { LeaveCriticalSection(&g_locks.section[kind_]); }
