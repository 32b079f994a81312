// Feeder jobs, one side and both sides: their own steps, sheets and the line
// counts of pages whose length comes from the device.
#include <cstring>
#include <new>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

// StartFlatbed asks this hook for the table of size and preview transfers, so a feeder job changes
// those two and inherits the rest. Without memory it returns null, which LoadTable answers with
// kScnNoMemory.
ScnLibParamTable* ScnFeederJob::NewSizeTable() const { return new (std::nothrow) ScnLibParamTableFeeder(); }
ScnLibParamTable* ScnDuplexJob::NewSizeTable() const { return new (std::nothrow) ScnLibParamTableDuplex(); }

DWORD ScnFeederJob::Start(DWORD operation, DWORD detection, DWORD sheet, DWORD side) {
  // Size and preview transfers take the feeder's tables; the outputs of a
  // page read are the flatbed form's.
  return StartFlatbed(operation, detection, sheet, side);
}

INT ScnFeederJob::ReadLength(bool from_data) {
  const DWORD rc = device_->ReadBufferInfo(&frame_);
  if (rc == kScnDataNotReady) return kScnStepNotReady;
  // An error other than not ready does not fail the step; it waits in detection_ until
  // DetectDocumentSize reports it.
  if (rc) detection_.SetPending(rc);
  if (from_data) {
    if (band_.bytes_per_line) frame_.length = band_.bytes / band_.bytes_per_line;
    return kScnStepDone;
  }
  BoundFrame(&frame_);
  ApplyDetectedSize();
  return kScnStepDone;
}

INT ScnFeederJob::RunStep(DWORD id, DWORD* progress) {
  INT outcome;
  switch (id) {
    case 1:
      outcome = counters_in_use_ ? Result(CheckCounters(sheet_, side_)) : kScnStepDone;
      break;
    case 2:
      outcome = SendFeederSettings(true, false);
      break;
    case 8:
      outcome = SendFeederSettings(true, true);
      break;
    case 259:  // as 258: the detected size applied and the window set
      // The null progress keeps the base from reporting under id 258; SetProgress below reports
      // under 259.
      outcome = ScnFlatbedJob::RunStep(258, nullptr);
      break;
    case 260:
      outcome = ReadLength(false);
      break;
    case 264:
      outcome = ReadLength(true);
      break;
    case 520: {
      DWORD rc = ClampReadLines(&image_, &band_, bytes_read_);
      if (rc == kScnOk) rc = FinishRead();
      outcome = Result(rc);
      break;
    }
    case 521:
      outcome = Result(SetReadBytes(&image_, &band_, ReadCount()));
      break;
    default:
      // Returns at once because the base has already set the progress, or for step 770 has taken
      // it from the library.
      return ScnFlatbedJob::RunStep(id, progress);
  }
  SetProgress(id, outcome, 0, 0, progress);
  return outcome;
}

void ScnFeederJob::NextSide(DWORD operation, DWORD* sheet, DWORD* side) {
  if (operation == kScnOpSize || !sheet || !side) return;
  ++*sheet;
  *side = 0;
}

DWORD ScnFeederJob::GetPageIndex(DWORD sheet, DWORD, DWORD* out) {
  if (!out) return kScnMissing;
  *out = sheet ? sheet - 1 : 0;
  return kScnOk;
}

// Both sides of a sheet come before the next sheet: sheet 1 side 0 goes to sheet 1 side 1, then to
// sheet 2 side 0.
void ScnDuplexJob::NextSide(DWORD operation, DWORD* sheet, DWORD* side) {
  if (operation == kScnOpSize || !sheet || !side) return;
  if (*side == 0) {
    *side = 1;
  } else {
    *side = 0;
    ++*sheet;
  }
}

// Pages count from zero across both sides: sheet 3 side 1 gives 2 * 3 - 2 + 1 = 5. Sheet 0 yields
// the side itself, so the subtraction cannot wrap.
DWORD ScnDuplexJob::GetPageIndex(DWORD sheet, DWORD side, DWORD* out) {
  if (!out || side > 1) return kScnMissing;
  *out = sheet ? 2 * sheet - 2 + side : side;
  return kScnOk;
}

DWORD ScnFeederJob::ClampReadLines(ScnLibImage* image, ScnBandInfo* band, DWORD bytes) {
  if (!image || !band) return kScnMissing;
  const DWORD bpl = band->bytes_per_line;
  if (bpl == 0) return kScnZeroLine;
  DWORD flatbed[4], feeder[4];
  const DWORD f0[kFeederWords] = {}, f1[kFeederWords] = {1};
  if (DWORD rc = GetAreaLimits(f0, flatbed)) return rc;
  if (DWORD rc = GetAreaLimits(f1, feeder)) return rc;
  DWORD lines = bytes / bpl;
  if (lines <= flatbed[3])
    lines = flatbed[3];
  else if (lines > feeder[3])
    lines = feeder[3];
  // The product is taken in 64 bits: 70000 lines of 70000 bytes are 4900000000, more than a DWORD
  // holds, and are refused before either record changes.
  const unsigned long long total = static_cast<unsigned long long>(lines) * bpl;
  if (total > 0xFFFFFFFFull) return kScnNoMemory;
  image->w[scnproc::kLines] = image->w[scnproc::kLinesCopy] = lines;
  band->lines = lines;
  band->bytes = static_cast<DWORD>(total);
  return kScnOk;
}

DWORD ScnFeederJob::SetBandBytes(ScnLibImage* image, ScnBandInfo* band, DWORD bytes) {
  if (!image || !band) return kScnMissing;
  // Nothing read: the band gives up its block as well. Its handle word is cleared before the free,
  // so a failed free is not tried again.
  if (bytes == 0) {
    image->w[scnproc::kLines] = image->w[scnproc::kLinesCopy] = 0;
    band->lines = band->bytes_per_line = band->bytes = 0;
    HGLOBAL h = ScnWordHandle(band->handle);
    band->handle = 0;
    return h && !ScnFreeHandle(&h) ? kScnMissing : kScnOk;
  }
  if (band->bytes_per_line == 0) return kScnZeroLine;
  // A partial last line is dropped: 1000 bytes at 300 a line become 3 lines and 900 bytes.
  const DWORD lines = bytes / band->bytes_per_line;
  image->w[scnproc::kLines] = image->w[scnproc::kLinesCopy] = lines;
  band->lines = lines;
  band->bytes = lines * band->bytes_per_line;
  return kScnOk;
}

DWORD ScnFeederJob::SetReadBytes(ScnLibImage* image, ScnBandInfo* band, DWORD bytes) {
  // Kept before the first SetBandBytes, which clears the handle when bytes is zero.
  const DWORD handle = band ? band->handle : 0;
  if (DWORD rc = SetBandBytes(image, band, bytes)) return rc;
  // The process parameters repeat the image words and, from kBand on, the band, so both copies
  // must get the same counts.
  auto* header = reinterpret_cast<ScnLibImage*>(process_->w);
  auto* process_band = reinterpret_cast<ScnBandInfo*>(process_->w + scnproc::kBand);
  // A block the job's band has just freed is not freed again through the
  // process parameters' copy of its handle.
  if (bytes == 0 && process_band->handle == handle) process_band->handle = 0;
  return SetBandBytes(header, process_band, bytes);
}
