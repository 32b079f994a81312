// The job base: records, the common steps of the step tables, the outputs,
// stopping, feeding and the palette.
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return GetProcAddressAs<Fn>(module, name);
}

}  // namespace

// FreeBlocks goes by the handles in band_ and process_, so band_ is wiped after it and the process
// parameters must outlive the job.
ScnJob::~ScnJob() {
  DeleteTable();
  std::memset(&image_, 0, sizeof(image_));
  FreeBlocks();
  std::memset(&band_, 0, sizeof(band_));
}

// Must succeed before a transfer starts, as the steps call the resolved library functions without
// testing them. The job keeps plain pointers to the device and the parameter blocks, and its
// destructor does not free them.
DWORD ScnJob::Init(ScnDevice* device, HMODULE library, HMODULE profile, ScnScanParam* scan,
                   ScnProcessParam* process, const ScnAreaLimitTable* limits, const char* folder,
                   DWORD budget) {
  if (!device || !library || !profile || !scan || !process || !folder) return kScnMissing;
  device_ = device;
  library_ = library;
  profile_ = profile;
  scan_ = scan;
  process_ = process;
  limits_ = limits;
  budget_ = budget;
  DeleteTable();
  std::memset(&frame_, 0, sizeof(frame_));
  out_ = ScnOutputRequest();
  make_preview_ = Resolve<ScnPfcMakePreviewParamFn>(profile, "pfcMakePreviewParam");
  counter_result_ = Resolve<ScnPfcSetEndCounterResultFn>(profile, "pfcSetEndCounterResult");
  set_image_ = Resolve<ScnLibSetImageFn>(library, "libSetImage");
  set_motion_ = Resolve<ScnLibSetMotionFn>(library, "libSetMotion");
  execute_ = Resolve<ScnLibExecuteFn>(library, "libExecute");
  cancel_ = Resolve<ScnLibCancelFn>(library, "libCancel");
  get_image_ = Resolve<ScnLibGetImageFn>(library, "libGetImage");
  // Taken and thrown away, so that errors and warnings of an earlier use are not reported in the
  // new one.
  step_error_.TakePending();
  detection_.TakePending();
  warning_.TakePending();
  if (!make_preview_ || !counter_result_ || !set_image_ || !set_motion_ || !execute_ || !cancel_ ||
      !get_image_)
    return kScnMissing;
  return kScnOk;
}

DWORD ScnJob::GetImageSize(ScnImageFrame*, DWORD*, DWORD*, DWORD*) { return kScnNotOffered; }
DWORD ScnJob::GetImageDIB(DWORD, HGLOBAL*, DWORD*, DWORD*, DWORD*) { return kScnNotOffered; }
DWORD ScnJob::GetImageMemory(BYTE*, DWORD, DWORD, DWORD*, DWORD*, DWORD*, DWORD*) { return kScnNotOffered; }
DWORD ScnJob::GetImageFile(const char*, DWORD, DWORD, DWORD*, DWORD*, DWORD*) { return kScnNotOffered; }
DWORD ScnJob::GetImagePreview(DWORD, HGLOBAL*, DWORD*, const DWORD*, DWORD*, DWORD*) {
  return kScnNotOffered;
}
DWORD ScnJob::GetPageIndex(DWORD, DWORD, DWORD*) { return kScnNotOffered; }
DWORD ScnJob::End() { return kScnOk; }

DWORD ScnJob::DetectDocumentSize(ScnImageFrame* frame, DWORD* progress, DWORD*, DWORD*) {
  // An error stored by ReadLength or a soft DetectSize comes out here, ahead of any frame.
  if (DWORD pending = detection_.TakePending()) return pending;
  if (!scan_) return kScnMissing;
  if (scan_->w[kDetection] == 0) return kScnNotSupported;
  if (!frame) return kScnMissing;
  *frame = frame_;
  frame->unit = kScnUnitPixels;
  if (progress) *progress = 1000;
  return kScnOk;
}

// Reads the process parameters' palette; step 1025 puts the library's palette there through
// CopyPaletteBack. buffer must take kScnPaletteWords words.
DWORD ScnJob::GetPaletteData(DWORD* buffer, DWORD, DWORD) {
  if (!buffer || !process_) return kScnMissing;
  std::memcpy(buffer, process_->w + scnproc::kPalette, kScnPaletteWords * sizeof(DWORD));
  return kScnOk;
}

DWORD ScnJob::OperateScanner(DWORD operation, DWORD value, DWORD) {
  if (!scan_ || !device_) return kScnMissing;
  if (operation < 1 || operation > 4) return kScnNotSupported;
  if (table_) return kScnTransferRunning;
  if (operation == 3) {
    scan_->w[kFeederFlagA] = value ? 1 : 0;
    return kScnOk;
  }
  if (operation == 4) {
    if (value) {
      scan_->w[kFeederFlagB] = 0;
    } else {
      scan_->w[kFeederFlagA] = 0;
      scan_->w[kFeederFlagB] = 1;
    }
    return kScnOk;
  }
  // Feed (1) or eject (2) a sheet with the feeder in use.
  const DWORD mode = scan_->w[kTransferMode];
  if (DWORD rc = device_->SetTransferMode(0)) return rc;
  // A copy with the feeder switched on; the settings in scan_ keep their own word 0.
  DWORD feeder[kFeederWords];
  std::memcpy(feeder, scan_->w + kFeeder, sizeof(feeder));
  feeder[0] = 1;
  if (DWORD rc = device_->SetFeederMode(feeder)) return rc;
  const DWORD rc = device_->Position(operation == 1 ? 1 : 0);
  device_->SetTransferMode(mode);
  return rc;
}

// Waits for the device, cancels the library if the current step calls for it, then frees the
// blocks and drops the table. The freeing runs even after an error, and the first error is the one
// returned.
DWORD ScnJob::StopImageTransfer() {
  if (!table_) return kScnOk;
  if (scan_) scan_->w[kScanning] = 0;
  DWORD first = device_ ? device_->WaitReady() : kScnMissing;
  if (first == kScnOk) {
    DWORD phase = 0;
    const DWORD id = table_->GetCursorId();
    // The library is cancelled only when the table gives 3 for the step under the cursor.
    // get_image_ has to come before FreeBlocks, which frees whatever handle band_ then holds.
    if (id && table_->GetValue(id, &phase) == kScnOk && phase == 3) {
      DWORD rc = cancel_();
      if ((rc & 0xFFFF) == 0) rc = get_image_(&image_, &band_);
      if (rc & 0xFFFF) first = rc;
    }
  }
  const DWORD freed = FreeBlocks();
  bytes_read_ = 0;
  out_ = ScnOutputRequest();
  DeleteTable();
  if (first) return first;
  return freed;
}

void ScnJob::DeleteTable() {
  delete table_;
  table_ = nullptr;
}

DWORD ScnJob::FreeBlocks() {
  DWORD rc = kScnOk;
  HGLOBAL band = ScnWordHandle(band_.handle);
  const DWORD named = process_ ? process_->w[scnproc::kImageHandle] : 0;
  if (band && !ScnFreeHandle(&band)) rc = kScnMissing;
  // Both records can name one block. Comparing the words frees it just once, so band_.handle may
  // be cleared only after this comparison.
  if (named && named != band_.handle) {
    HGLOBAL other = ScnWordHandle(named);
    if (!ScnFreeHandle(&other)) rc = kScnMissing;
  }
  band_.handle = 0;
  band_.line_capacity = band_.byte_capacity = 0;
  if (process_) process_->w[scnproc::kImageHandle] = 0;
  return rc;
}

DWORD ScnJob::FreeImage() {
  const DWORD rc = FreeBlocks();
  std::memset(&image_, 0, sizeof(image_));
  std::memset(&band_, 0, sizeof(band_));
  bytes_read_ = 0;
  return rc;
}

// For a block that goes to the caller: it is unlocked, not freed, and both records forget it. Only
// a different block named by the process parameters is freed.
DWORD ScnJob::ReleaseImage() {
  DWORD rc = kScnOk;
  HGLOBAL h = ScnWordHandle(band_.handle);
  if (h) {
    // GlobalUnlock returns zero both for the last unlock and for a failure, so the last error has
    // to be reset first to tell them apart.
    SetLastError(ERROR_SUCCESS);
    for (int i = 0; i < 256 && GlobalUnlock(h); ++i) {
    }
    if (GetLastError() == ERROR_INVALID_HANDLE) rc = kScnMissing;  // the block is not the heap's
  }
  const DWORD named = process_ ? process_->w[scnproc::kImageHandle] : 0;
  if (named && named != band_.handle) {
    HGLOBAL other = ScnWordHandle(named);
    if (!ScnFreeHandle(&other)) rc = kScnMissing;
  }
  if (process_) process_->w[scnproc::kImageHandle] = 0;
  band_.handle = 0;
  band_.line_capacity = band_.byte_capacity = 0;
  bytes_read_ = 0;
  return rc;
}

DWORD ScnJob::DeviceLineBytes() const {
  return ScnBytesPerLine(scan_->w[kWidth], image_.w[scnproc::kInputBits], 32, FALSE);
}

DWORD ScnJob::PlaneLineBytes() const {
  return ScnBytesPerLine(scan_->w[kWidth], scan_->w[kImageType] == kScnTypeColour ? 8 : 1, 32, FALSE);
}

// ---- steps

INT ScnJob::Fail(DWORD rc) {
  // The outcome tells only that the step failed; the code waits in step_error_ until Transfer
  // takes it. Zero is replaced, so a failure always carries an error code.
  step_error_.SetPending(rc ? rc : kScnMissing);
  return kScnStepFailed;
}

// Just the low 16 bits make an error: 0x00010000 counts as done.
INT ScnJob::Result(DWORD rc) { return (rc & 0xFFFF) ? Fail(rc) : kScnStepDone; }

// Leaves the caller's value alone for a negative outcome or a negative table value, and stops at
// 1000, the mark for finished.
void ScnJob::SetProgress(DWORD id, INT outcome, DWORD done, DWORD total, DWORD* progress) const {
  if (!progress || !table_ || outcome < 0) return;
  const INT v = table_->GetScaledValue(id, static_cast<DWORD>(outcome), done, total);
  if (v >= 0) *progress = static_cast<DWORD>(v > 1000 ? 1000 : v);
}

INT ScnJob::DetectSize(bool soft) {
  // The device writes into a copy, so frame_ keeps its last size when the read fails.
  ScnImageFrame copy = frame_;
  const DWORD rc = device_->ReadImageSize(&copy);
  if (rc == kScnDataNotReady) return kScnStepNotReady;
  // A soft detection goes on without a size: frame_ stays, and DetectDocumentSize reports the code
  // later.
  if (soft && (rc == kScnSizeUnknown || rc == kScnSizeUnknownFeeder)) {
    detection_.SetPending(rc);
    return kScnStepDone;
  }
  if (rc) return Fail(rc);
  BoundFrame(&copy);
  frame_ = copy;
  return kScnStepDone;
}

INT ScnJob::Execute(DWORD* progress) {
  DWORD p = 0;
  const DWORD rc = execute_(&p);
  if (progress) *progress = p > 1000 ? 1000 : p;
  switch (rc) {
    case kScnLibFinished:
      return kScnStepComplete;
    case kScnLibRunning:
      return kScnStepRunning;
    case kScnLibFinishedWarning:
      // Kept until Transfer ends, so a warning does not interrupt the run.
      warning_.SetPending(rc);
      return kScnStepComplete;
    case kScnLibRunningWarning:
      warning_.SetPending(rc);
      return kScnStepRunning;
    default:
      return Fail(rc);
  }
}

void ScnJob::CopyPaletteBack() {
  if (image_.w[scnproc::kType] == kScnTypeColour) return;
  std::memcpy(process_->w + scnproc::kPalette, image_.w + scnproc::kPalette,
              kScnPaletteWords * sizeof(DWORD));
}

INT ScnJob::HandOver() {
  if (!out_.handle_out || !band_.handle) return Fail(kScnMissing);
  *out_.handle_out = ScnWordHandle(band_.handle);
  // Runs after the caller has the handle, because ReleaseImage clears band_.handle. From here on
  // the block is the caller's to free.
  const DWORD rc = ReleaseImage();
  out_.handle_out = nullptr;
  return Result(rc);
}

INT ScnJob::EndFile() {
  out_.file_name[0] = 0;
  out_.file_format = 0;
  return Result(FreeImage());
}

INT ScnJob::FillFrame() {
  if (!out_.frame) return Fail(kScnMissing);
  std::memset(out_.frame, 0, sizeof(*out_.frame));
  out_.frame->unit = kScnUnitPixels;
  out_.frame->width = image_.w[scnproc::kWidth];
  out_.frame->length = image_.w[scnproc::kLinesCopy];
  return kScnStepDone;
}

// Delivers one part per call, in whole lines. With 300 bytes a line, a buffer of 1000 and 2100
// bytes in the band, the calls deliver 900, 900 and 300; the last one frees the image and
// finishes.
INT ScnJob::DeliverMemory(DWORD* progress) {
  if (out_.reserved != 0) return Fail(kScnNotSupported);
  HGLOBAL h = ScnWordHandle(band_.handle);
  const DWORD bpl = band_.bytes_per_line;
  if (!h || bpl == 0 || !out_.buffer || !out_.written) return Fail(kScnMissing);
  const DWORD block = out_.capacity / bpl * bpl;
  if (block == 0) return Fail(kScnZeroRead);
  // The library may have changed the byte count: never read past the block.
  const SIZE_T size = GlobalSize(h);
  DWORD bytes = band_.bytes;
  if (bytes > size) bytes = static_cast<DWORD>(size);
  // If the byte count falls below what was delivered, a plain unsigned subtraction would wrap to a
  // huge rest.
  const DWORD left = bytes > out_.delivered ? bytes - out_.delivered : 0;
  const DWORD n = block < left ? block : left;
  if (n) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    if (!p) return Fail(kScnMissing);
    std::memcpy(out_.buffer, p + out_.delivered, n);
    GlobalUnlock(h);
  }
  *out_.written = n;
  out_.delivered += n;
  const DWORD delivered = out_.delivered;
  if (delivered < bytes) {
    SetProgress(1028, kScnStepRunning, delivered, bytes, progress);
    return kScnStepRunning;
  }
  SetProgress(1028, kScnStepComplete, delivered, bytes, progress);
  out_.buffer = nullptr;
  out_.written = nullptr;
  // delivered must return to zero, or the next image would begin in the middle of its block.
  out_.capacity = out_.reserved = out_.delivered = 0;
  if (DWORD rc = FreeImage()) return Fail(rc);
  return kScnStepComplete;
}

// Runs the steps shared by the job kinds; the flatbed RunStep falls back to it for ids it does not
// handle. done and total are filled by block reads alone, for a progress that grows within the
// step.
INT ScnJob::RunCommonStep(DWORD id, DWORD* progress) {
  INT outcome = kScnStepDone;
  DWORD done = 0, total = 0;
  switch (id) {
    case 3:
      outcome = Result(device_->SetScanParams(scan_));
      break;
    case 4:
      outcome = Result(device_->SetWindow(scan_));
      break;
    case 257:
      outcome = DetectSize(false);
      break;
    case 258: {
      ApplyDetectedSize();
      image_.w[scnproc::kPixels] = process_->w[scnproc::kPixels];
      image_.w[scnproc::kLines] = process_->w[scnproc::kLines];
      // Line and byte counts come over from the process parameters; band_.handle is not touched.
      const DWORD* b = process_->w + scnproc::kBand;
      band_.lines = b[2];
      band_.bytes_per_line = b[3];
      band_.bytes = b[4];
      band_.line_capacity = b[6];
      band_.byte_capacity = b[7];
      outcome = Result(device_->SetWindow(scan_));
      break;
    }
    case 265:
    case 266:
      outcome = Result(SetMaximumWindow());
      break;
    case 268:
      outcome = DetectSize(true);
      break;
    case 511:
      if (scan_->w[kTransferMode] == 1) {
        scan_->w[kTransferMode] = 0;
        outcome = Result(device_->SetTransferMode(0));
      }
      break;
    case 513:
      outcome = Result(PrepareRead());
      break;
    case 514:
    case 515:
      outcome = ReadBlock(&total, &done);
      break;
    case 519:
      outcome = Result(FinishRead());
      break;
    case 769: {
      // The areas come first because they set the background in image_, which the library then
      // receives together with the table's range for step 770.
      DWORD rc = ApplyAreas();
      DWORD low = 0, high = 0;
      if (rc == kScnOk) rc = table_->GetRange(770, &low, &high);
      if (rc == kScnOk) rc = set_image_(&image_, &band_, low, high);
      outcome = Result(rc);
      break;
    }
    case 770:
      // Skips SetProgress, because the library reports its own progress.
      return Execute(progress);
    case 777:
      outcome = Result(get_image_(&image_, &band_));
      break;
    case 1025:
      CopyPaletteBack();
      break;
    case 1026:
      outcome = HandOver();
      break;
    case 1027:
      outcome = EndFile();
      break;
    case 1028:
      return DeliverMemory(progress);
    case 1030:
      outcome = FillFrame();
      break;
    default:
      // An id that no job kind handles fails the step instead of being passed over.
      outcome = Fail(kScnNotSupported);
      break;
  }
  SetProgress(id, outcome, done, total, progress);
  return outcome;
}
