// The job factory: which kind of job the settings call for, and the job.
#include <new>

#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

bool HasAreas(const DWORD* side) {
  return side[scnside::kHasAreas] || side[scnside::kHasAreas + 1] || side[scnside::kHasAreas + 2];
}

// Gives null both for an unknown kind and when memory runs out, because nothrow new raises no
// exception. CreateJob reports either case as kScnNoMemory.
ScnJob* NewJob(DWORD kind) {
  switch (kind) {
    case kScnKindFlatbed:
      return new (std::nothrow) ScnFlatbedJob();
    case kScnKindFeeder:
      return new (std::nothrow) ScnFeederJob();
    case kScnKindDuplex:
      return new (std::nothrow) ScnDuplexJob();
    case kScnKindFlatbedPlane:
      return new (std::nothrow) ScnFlatbedPlaneJob();
    case kScnKindFeederPlane:
      return new (std::nothrow) ScnFeederPlaneJob();
    case kScnKindDuplexPlane:
      return new (std::nothrow) ScnDuplexPlaneJob();
    case kScnKindFlatbedPlain:
      return new (std::nothrow) ScnFlatbedPlainJob();
    case kScnKindFeederPlain:
      return new (std::nothrow) ScnFeederPlainJob();
    case kScnKindDuplexPlain:
      return new (std::nothrow) ScnDuplexPlainJob();
    default:
      return nullptr;
  }
}

}  // namespace

// Plane colour outranks the imprint areas, which only decide between the kinds 0 to 2 and the
// plain kinds 11 to 13. A feeder scan with side mode 2, no planes and areas on side 1 alone gives
// kind 2; without those areas it gives 12 + 1 = 13.
DWORD ScnJobFactory::SelectKind(const ScnScanParam* scan, const ScnProcessParam* process, DWORD* kind) {
  if (!scan || !process || !kind) return kScnMissing;
  const DWORD type = process->w[scnproc::kType];
  // The two bit colour types always take planes. Full colour takes them only when compression and
  // kByte59 are 0 and kPreviewPlanes is 3.
  const bool planes = type == kScnTypeColourBits || type == kScnTypeColourHalftone ||
                      (type == kScnTypeColour && scan->w[kCompression] == 0 && scan->w[kByte59] == 0 &&
                       scan->w[kPreviewPlanes] == 3);
  const bool one_side_areas = HasAreas(process->Side(scan->w[kBackSide] ? 1 : 0));
  if (scan->w[kFeeder] == 0) {
    *kind = planes ? kScnKindFlatbedPlane : one_side_areas ? kScnKindFlatbed : kScnKindFlatbedPlain;
    return kScnOk;
  }
  switch (scan->w[kSideMode]) {
    case 0:
      *kind = planes ? kScnKindFeederPlane : one_side_areas ? kScnKindFeeder : kScnKindFeederPlain;
      return kScnOk;
    case 2: {
      // Both sides pass through one job here, so areas on either side rule out the plain kind.
      const bool areas = HasAreas(process->Side(0)) || HasAreas(process->Side(1));
      *kind = planes ? kScnKindDuplexPlane : areas ? kScnKindDuplex : kScnKindDuplexPlain;
      return kScnOk;
    }
    default:
      return kScnNotSupported;
  }
}

DWORD ScnJobFactory::CreateJob(ScnJob** out, ScnScanParam* scan, ScnProcessParam* process,
                               const ScnAreaLimitTable* limits, HMODULE library, HMODULE profile,
                               ScnDevice* device, const char* folder, DWORD budget) {
  if (!out || !scan || !process || !limits || !library || !profile || !device || !folder) return kScnMissing;
  DWORD kind = 0;
  if (DWORD rc = SelectKind(scan, process, &kind)) return rc;
  ScnJob* job = NewJob(kind);
  *out = job;
  // The slot is written before this test, so the caller finds null there after a failed
  // allocation.
  if (!job) return kScnNoMemory;
  if (DWORD rc = job->Init(device, library, profile, scan, process, limits, folder, budget)) {
    DeleteJob(out);
    return rc;
  }
  return kScnOk;
}

// End runs while the object is still whole, so a derived override is reached. The slot is cleared
// afterwards, which makes a second call harmless.
void ScnJobFactory::DeleteJob(ScnJob** slot) {
  if (!slot || !*slot) return;
  (*slot)->End();
  delete *slot;
  *slot = nullptr;
}
