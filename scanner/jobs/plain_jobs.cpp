// Plain kinds: nothing to imprint. The image size comes from the parameters
// when no detection is asked for; a size transfer that does run is kept in a
// cached frame; a file or memory transfer without a finished size transfer
// streams the page from the device band by band.
#include <cstring>
#include <new>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

// Continue codes are -1 to -5 carried in an unsigned word, so the cast to INT has to come before
// the range test: static_cast<DWORD>(-2) passes, while 0 and positive codes fail.
bool IsContinue(DWORD rc) {
  const auto v = static_cast<INT>(rc);
  return v <= -1 && v >= -5;
}

}  // namespace

// Shifts the base job's kind by the flatbed plain offset. FirstPage, PageFromData and GetImageSize
// branch on the result, so the sum has to land on the plain constants.
template <class Base>
DWORD ScnPlainJob<Base>::Kind() const {
  return Base::Kind() + kScnKindFlatbedPlain;
}

// Builds the frame without a device read. The length comes from the kLinesCopy word, and the
// fields not set here stay zero.
template <class Base>
ScnImageFrame ScnPlainJob<Base>::FrameFromParams() const {
  ScnImageFrame f{};
  f.unit = kScnUnitPixels;
  f.width = this->process_->w[scnproc::kWidth];
  f.length = this->process_->w[scnproc::kLinesCopy];
  return f;
}

// Tells whether a page counts as the first for detection mode 1. A feeder looks at the sheet
// alone, duplex also wants side 0, so sheet 1 side 1 is not first; other kinds answer true.
template <class Base>
bool ScnPlainJob<Base>::FirstPage(DWORD sheet, DWORD side) const {
  switch (Kind()) {
    case kScnKindFeederPlain:
      return sheet == 1;
    case kScnKindDuplexPlain:
      return sheet == 1 && side == 0;
    default:
      return true;
  }
}

// Decides whether the page's length follows the data received. On a flatbed a nonzero mode is
// enough; on the other kinds mode 2 covers every page and mode 1 only the first. ReadBand pads the
// page to its planned length when this is false.
template <class Base>
bool ScnPlainJob<Base>::PageFromData() const {
  const LONG mode = this->detection_mode_;
  if (Kind() == kScnKindFlatbedPlain) return mode != 0;
  return mode == 2 || (mode == 1 && FirstPage(this->sheet_, this->side_));
}

// Runs one call of the size transfer with cache_ as the target frame. The status is kept once the
// transfer has ended, because GetImageSize may report it one call later than it arose.
template <class Base>
DWORD ScnPlainJob<Base>::SizeIntoCache(DWORD* progress, DWORD* sheet, DWORD* side) {
  this->out_.frame = &cache_;
  const DWORD rc = this->Transfer(kScnOpSize, progress, sheet, side);
  if (this->Ended()) {
    size_done_ = true;
    size_status_ = rc;
  }
  return rc;
}

template <class Base>
void ScnPlainJob<Base>::EndOutput(DWORD rc) {
  // The page a finished output transfer used is gone: the next output call
  // starts from the device again.
  if (this->Ended() || (!this->table_ && !IsContinue(rc))) size_done_ = false;
}

// Answers from the parameters, from cache_ or by running the size transfer, in that order of
// tests. The early answers leave the device alone.
template <class Base>
DWORD ScnPlainJob<Base>::GetImageSize(ScnImageFrame* frame, DWORD* progress, DWORD* sheet, DWORD* side) {
  if (!frame || !progress || !sheet || !side) return kScnMissing;
  const DWORD mode = this->LatchDetection(this->scan_->w[kDetection]);
  // Once an output call has marked itself as first, the size is only reported, with full progress,
  // and no size transfer starts.
  if (first_op_ == 1) {
    *frame = mode == 0 ? FrameFromParams() : cache_;
    *progress = 1000;
    return kScnOk;
  }
  // Zero also stops a later GetImageDIB from claiming first place, as that method changes only a
  // negative value.
  first_op_ = 0;
  if (mode == 0) {
    *frame = FrameFromParams();
    *progress = 0;
    return kScnOk;
  }
  // In mode 1 the pages after the first reuse the frame found on the first one, so no size
  // transfer runs for them.
  if (Kind() != kScnKindFlatbedPlain && mode == 1 && !FirstPage(*sheet, *side)) {
    *frame = cache_;
    *progress = 0;
    return kScnOk;
  }
  // A finished size transfer is answered from the cache. Its status is handed out once and then
  // cleared, so repeated calls return zero with the same frame.
  if (size_done_ && !this->table_) {
    *frame = cache_;
    *progress = Kind() == kScnKindFlatbedPlain ? 1000 : 700;
    const DWORD status = size_status_;
    size_status_ = 0;
    return status;
  }
  const DWORD rc = SizeIntoCache(progress, sheet, side);
  if (!this->Ended()) return rc;
  // A flatbed answers in the same call that ended the transfer, and clears the kept status because
  // it is returned right here. Other kinds leave it in size_status_ for the following call.
  if (Kind() == kScnKindFlatbedPlain) {
    *frame = cache_;
    size_status_ = 0;
    return rc;
  }
  return static_cast<DWORD>(-2);  // the next call answers the frame
}

// Takes at least two rounds: calls run the size transfer until it ends and then return -2, and the
// next call, finding size_done_ set, lets the base produce the image.
template <class Base>
DWORD ScnPlainJob<Base>::GetImageDIB(DWORD reserved, HGLOBAL* out, DWORD* progress, DWORD* sheet,
                                     DWORD* side) {
  if (!out || !progress || !sheet || !side) return kScnMissing;
  if (first_op_ < 0) first_op_ = 1;
  if (!size_done_) {
    const DWORD rc = SizeIntoCache(progress, sheet, side);
    return this->Ended() ? static_cast<DWORD>(-2) : rc;
  }
  const DWORD rc = Base::GetImageDIB(reserved, out, progress, sheet, side);
  EndOutput(rc);
  return rc;
}

// Needs no size transfer beforehand. Start looks at size_done_ to choose between the base's path
// and the band path, and EndOutput then decides whether the size result survives.
template <class Base>
DWORD ScnPlainJob<Base>::GetImageMemory(BYTE* buffer, DWORD capacity, DWORD reserved, DWORD* written,
                                        DWORD* progress, DWORD* sheet, DWORD* side) {
  if (!buffer || !written || !progress || !sheet || !side) return kScnMissing;
  first_op_ = 1;
  const DWORD rc = Base::GetImageMemory(buffer, capacity, reserved, written, progress, sheet, side);
  EndOutput(rc);
  return rc;
}

template <class Base>
DWORD ScnPlainJob<Base>::GetImageFile(const char* name, DWORD format, DWORD reserved, DWORD* progress,
                                      DWORD* sheet, DWORD* side) {
  if (!name || !progress || !sheet || !side) return kScnMissing;
  first_op_ = 1;
  // A file transfer already under way must go on to the base call. Without this test, a format 0
  // transfer with size_done_ unset would be interrupted by a new size transfer.
  const bool running_file = this->table_ && this->op_ == kScnOpFile;
  if (format == 0 && !size_done_ && !running_file) {
    // A whole-page format needs the page read first.
    const DWORD rc = SizeIntoCache(progress, sheet, side);
    return this->Ended() ? static_cast<DWORD>(-2) : rc;
  }
  const DWORD rc = Base::GetImageFile(name, format, reserved, progress, sheet, side);
  EndOutput(rc);
  return rc;
}

// Picks the path for an operation. Size, preview and DIB go to the base; file output goes there
// for format 0 or after a size transfer, memory output only after a size transfer. The remaining
// file and memory cases load the band table, and unknown operations are refused.
template <class Base>
DWORD ScnPlainJob<Base>::Start(DWORD operation, DWORD detection, DWORD sheet, DWORD side) {
  this->LatchDetection(detection);
  band_path_ = false;
  switch (operation) {
    case kScnOpSize:
    case kScnOpPreview:
    case kScnOpDib:
      return Base::Start(operation, detection, sheet, side);
    case kScnOpFile:
      if (this->out_.file_format == 0 || size_done_) return Base::Start(operation, detection, sheet, side);
      break;
    case kScnOpMemory:
      if (size_done_) return Base::Start(operation, detection, sheet, side);
      break;
    default:
      return kScnParamNoTable;
  }
  // The band path: the page straight from the device, band by band.
  std::memset(this->side_copy_, 0, sizeof(this->side_copy_));
  // The block is fetched into the cleared copy first, and the file fields are written over it
  // afterwards; the other way round the fetch could overwrite them.
  this->GetSideBlock(this->ImprintSide(side), this->side_copy_);
  if (operation == kScnOpFile) {
    this->side_copy_[scnside::kFileOutput] = 1;
    BYTE* b = ScnSideBytes(this->side_copy_);
    std::memcpy(b + scnside::kFileNameByte, this->out_.file_name, scnside::kFileNameBytes);
    ScnPutWord(b, scnside::kFileFormatByte, this->out_.file_format);
  }
  band_path_ = true;
  // A leftover waiting_ count would make BandStep deliver bytes of an earlier band instead of
  // reading a new one.
  waiting_ = delivered_ = 0;
  band_code_ = 0;
  return this->LoadTable(new (std::nothrow) ScnLibParamTableSimple(), operation, sheet, side);
}

// Routes the two band steps, 1536 to prepare and 1537 to read and deliver, and passes other ids to
// the base. BandStep reports its own progress because it knows the byte counts.
template <class Base>
INT ScnPlainJob<Base>::RunStep(DWORD id, DWORD* progress) {
  if (id == 1536) {
    const INT outcome = PrepareBand();
    this->SetProgress(id, outcome, 0, 0, progress);
    return outcome;
  }
  if (id == 1537) return BandStep(progress);
  const INT outcome = Base::RunStep(id, progress);
  // Unless the step failed, the feeder and duplex kinds copy the frame width into cache_, which
  // GetImageSize hands out for later pages.
  if ((id == 258 || id == 259) && outcome != kScnStepFailed && Kind() != kScnKindFlatbedPlain)
    cache_.width = this->frame_.width;
  return outcome;
}

// The base stops the transfer first, then the band state is cleared so that nothing undelivered
// carries over. size_done_ is left as it is.
template <class Base>
DWORD ScnPlainJob<Base>::StopImageTransfer() {
  const DWORD rc = Base::StopImageTransfer();
  waiting_ = delivered_ = 0;
  band_code_ = 0;
  band_path_ = false;
  return rc;
}

// Sets the band's position and remembers the code: 1 first, 2 middle, 3 middle with padding to
// follow, 4 last. Other codes change nothing.
template <class Base>
void ScnPlainJob<Base>::SetBandPosition(DWORD k) {
  switch (k) {
    case 1:
      this->band_.position = kScnBandFirst;
      break;
    case 2:
    case 3:
      this->band_.position = kScnBandMiddle;
      break;
    case 4:
      // A page that ends in its first band is both first and last, so First becomes Whole.
      // NextBand must therefore have set the position before code 4 arrives.
      this->band_.position = this->band_.position == kScnBandFirst ? kScnBandWhole : kScnBandLast;
      break;
    default:
      return;
  }
  band_code_ = k;
}

// Readies the buffer for the next band. bytes_read_ still holds the total before this band, so
// zero means the page is only beginning.
template <class Base>
void ScnPlainJob<Base>::NextBand() {
  this->band_.position = this->bytes_read_ ? kScnBandMiddle : kScnBandFirst;
  // With kReverse set the old band is wiped to 0, the same value PadBand uses as fill in that
  // case.
  if (this->process_->w[scnproc::kReverse] == 1) {
    HGLOBAL h = ScnWordHandle(this->band_.handle);
    auto* p = h ? static_cast<BYTE*>(GlobalLock(h)) : nullptr;
    if (p) {
      std::memset(p, 0, this->band_.byte_capacity);
      GlobalUnlock(h);
    }
  }
  this->band_.bytes = this->band_.lines = this->band_.first_line = 0;
}

// Sets up image_, band_ and the band buffer for a page, and fixes expected_, the byte count at
// which the page is complete. The first failing step returns its code, and success returns kScnOk.
template <class Base>
DWORD ScnPlainJob<Base>::PrepareBandBuffers() {
  this->FreeBlocks();
  std::memcpy(this->image_.w, this->process_->w, sizeof(this->image_.w));
  std::memcpy(&this->band_, this->process_->w + scnproc::kBand, sizeof(this->band_));
  this->band_.first_line = this->band_.lines = this->band_.bytes = 0;
  // The copied handle word is cleared so that band_ names no block until the new buffer exists.
  this->band_.handle = 0;
  DWORD* img = this->image_.w;
  // This type is delivered as 24-bit colour, so the type, depths, alignment and line size change
  // together. The totals below use the new line size.
  if (img[scnproc::kType] == kScnTypeColour5) {
    img[scnproc::kType] = kScnTypeColour;
    img[scnproc::kOutputBits] = img[scnproc::kInputBits] = 24;
    img[scnproc::kAlignment] = 8;
    this->band_.bytes_per_line = ScnBytesPerLineEx(img[scnproc::kWidth], 24, 8, FALSE);
  }
  const DWORD bpl = this->band_.bytes_per_line;
  if (bpl == 0) return kScnZeroLine;
  // The product is formed in 64 bits and checked, because the byte counters are 32-bit and a
  // wrapped total would end the page early.
  const unsigned long long total = static_cast<unsigned long long>(this->scan_->w[kLength]) * bpl;
  if (total > 0xFFFFFFFFull) return kScnNoMemory;
  expected_ = this->total_bytes_ = static_cast<DWORD>(total);
  DWORD unused = 0;
  if (DWORD rc = this->device_->GetLinesPerRead(this->budget_ / 2, &unused)) return rc;
  const DWORD line = this->DeviceLineBytes();
  const DWORD read = this->GetReadSize(line);
  if (line == 0 || read == 0) return kScnNotSupported;
  // Whole groups of four lines: a standard device's read asks for that many.
  DWORD lines = (read / line + 3) / 4 * 4;
  if (lines == 0) lines = 4;
  ScnLockedBlock buf = ScnAllocLocked(static_cast<unsigned long long>(lines) * bpl);
  if (!buf.handle) return kScnNoMemory;
  GlobalUnlock(buf.handle);
  this->band_.handle = ScnHandleWord(buf.handle);
  // If the handle has no word form, the block would be lost once this method returns, so it is
  // freed here.
  if (!this->band_.handle) {
    ScnFreeHandle(&buf.handle);
    return kScnNoMemory;
  }
  this->process_->w[scnproc::kImageHandle] = this->band_.handle;
  this->band_.line_capacity = lines;
  this->band_.byte_capacity = lines * bpl;
  NextBand();
  return kScnOk;
}

// Resets the page counters and builds the buffers before the areas are applied. Setting code 1
// also replaces a leftover code 3, which would make BandStep pad instead of read.
template <class Base>
INT ScnPlainJob<Base>::PrepareBand() {
  this->bytes_read_ = 0;
  waiting_ = delivered_ = 0;
  if (DWORD rc = PrepareBandBuffers()) return this->Fail(rc);
  if (DWORD rc = this->ApplyAreas()) return this->Fail(rc);
  SetBandPosition(1);
  return kScnStepDone;
}

template <class Base>
DWORD ScnPlainJob<Base>::PadBand(DWORD offset, DWORD* count) {
  HGLOBAL h = ScnWordHandle(this->band_.handle);
  const DWORD bpl = this->band_.bytes_per_line;
  if (!h || !count || bpl == 0) return kScnMissing;
  const DWORD capacity = this->band_.byte_capacity < GlobalSize(h) ? this->band_.byte_capacity
                                                                   : static_cast<DWORD>(GlobalSize(h));
  const DWORD want = expected_ > this->bytes_read_ ? expected_ - this->bytes_read_ : 0;
  const DWORD room = capacity > offset ? capacity - offset : 0;
  const DWORD n = want < room ? want : room;
  if (n) {
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) return kScnMissing;
    const DWORD type = this->image_.w[scnproc::kType];
    const BYTE fill = this->process_->w[scnproc::kReverse] == 1                      ? 0
                      : type == kScnTypeColourBits || type == kScnTypeColourHalftone ? 0x77
                                                                                     : 0xFF;
    std::memset(p + offset, fill, n);
    GlobalUnlock(h);
  }
  this->band_.bytes = offset + n;
  this->band_.lines = (offset + n) / bpl;
  // bytes_read_ already includes the offset bytes of this band, so they are taken off to find its
  // first line. This has to precede the addition of n.
  this->band_.first_line = (this->bytes_read_ - offset) / bpl;
  this->bytes_read_ += n;
  *count = n;
  return kScnOk;
}

// Reads one band, converts it, copies it into the band buffer and classifies it. Complete here
// means that the device need not be read again for this page; the remaining bands, if there are
// some, are padding.
template <class Base>
INT ScnPlainJob<Base>::ReadBand() {
  const DWORD line = this->DeviceLineBytes();
  const DWORD bpl = this->band_.bytes_per_line;
  if (line == 0 || bpl == 0) return this->Fail(kScnZeroLine);
  const unsigned long long ask = static_cast<unsigned long long>(this->band_.line_capacity) * line;
  if (ask > 0xFFFFFFFFull) return this->Fail(kScnNoMemory);
  HGLOBAL block = nullptr;
  DWORD length = 0;
  const DWORD rc = this->device_->ReadImageData(static_cast<DWORD>(ask), line, &block, &length);
  // Not ready leaves the counters and the band code untouched, so the same band can be asked for
  // again.
  if (rc == kScnDataNotReady) {
    ScnFreeHandle(&block);
    return kScnStepNotReady;
  }
  if (rc != kScnOk && rc != kScnEndOfMedium && rc != kScnEndOfData) {
    ScnFreeHandle(&block);
    return this->Fail(rc);
  }
  DWORD l = line, alignment = 0;
  if (DWORD conv = this->ConvertBlock(this->image_.w[scnproc::kType], &l, &alignment, &length, &block)) {
    ScnFreeHandle(&block);
    return this->Fail(conv);
  }
  HGLOBAL band = ScnWordHandle(this->band_.handle);
  const SIZE_T size = band ? GlobalSize(band) : 0;
  DWORD room = this->band_.byte_capacity < size ? this->band_.byte_capacity : static_cast<DWORD>(size);
  // Conversion can change the length, so the copy is bounded by the converted length, the stated
  // capacity and the real size of the block.
  const DWORD copy = length < room ? length : room;
  if (copy) {
    const auto* from = static_cast<const BYTE*>(GlobalLock(block));
    auto* to = static_cast<BYTE*>(GlobalLock(band));
    if (from && to) std::memcpy(to, from, copy);
    if (from) GlobalUnlock(block);
    if (to) GlobalUnlock(band);
    if (!from || !to) {
      ScnFreeHandle(&block);
      return this->Fail(kScnMissing);
    }
  }
  ScnFreeHandle(&block);
  // The band holds what was copied; more than it can take would be lost.
  if (length > copy) return this->Fail(kScnNoMemory);
  const DWORD before = this->bytes_read_;
  this->band_.bytes = copy;
  this->band_.first_line = before / bpl;
  this->band_.lines = copy / bpl;
  this->bytes_read_ += copy;
  if (rc == kScnOk) {
    if (this->bytes_read_ >= expected_) {
      // Trims a read that overshoots the page. With 1000 expected, 800 read before and 400 copied,
      // the excess is 200, so the band keeps 200 bytes and the total is set back to 1000.
      const DWORD excess = this->bytes_read_ - expected_;
      this->band_.bytes -= excess;
      this->band_.lines = this->band_.bytes / bpl;
      this->bytes_read_ = expected_;
      SetBandPosition(4);
      return kScnStepComplete;
    }
    // A first band keeps its First position and code 1; only bands with data before them become
    // middle ones.
    if (before) SetBandPosition(2);
    return kScnStepRunning;
  }
  // The device ended the page.
  if (PageFromData()) {
    this->frame_.length = this->band_.first_line + this->band_.lines;
    if (Kind() != kScnKindFlatbedPlain) {
      cache_.length = this->frame_.length;
      // PrepareBandBuffers plans from this word, so in mode 1 later pages take the detected length
      // and are padded to it.
      this->scan_->w[kLength] = this->frame_.length;
    }
    // Lowering the target to what arrived lets delivery finish without waiting for lines that will
    // not come.
    expected_ = this->bytes_read_;
    SetBandPosition(4);
    return kScnStepComplete;
  }
  DWORD count = 0;
  if (DWORD pad = PadBand(this->band_.bytes, &count)) return this->Fail(pad);
  if (this->bytes_read_ >= expected_) {
    SetBandPosition(4);
  } else if (before) {
    SetBandPosition(3);
  } else {
    // SetBandPosition(3) would turn First into Middle, so the code is stored directly.
    band_code_ = 3;  // a first band keeps its position; padding bands follow
  }
  return kScnStepComplete;
}

// Hands the caller one buffer of whole lines per call and keeps the rest of the band in waiting_.
// It completes when the expected bytes are delivered or the last band is drained.
template <class Base>
INT ScnPlainJob<Base>::DeliverBandToMemory() {
  auto& out = this->out_;
  if (out.reserved != 0) return this->Fail(kScnNotSupported);
  HGLOBAL h = ScnWordHandle(this->band_.handle);
  const DWORD bpl = this->band_.bytes_per_line;
  if (!h || bpl == 0 || !out.buffer || !out.written) return this->Fail(kScnMissing);
  // Rounds the buffer down to whole lines: 1000 bytes with 300-byte lines gives 900. A buffer
  // shorter than one line fails.
  const DWORD block = out.capacity / bpl * bpl;
  if (block == 0) return this->Fail(kScnZeroRead);
  const SIZE_T size = GlobalSize(h);
  const DWORD bytes = this->band_.bytes < size ? this->band_.bytes : static_cast<DWORD>(size);
  if (waiting_ > bytes) waiting_ = bytes;
  // Never more than the page: the library's byte count is only its word.
  DWORD n = block < waiting_ ? block : waiting_;
  const DWORD left = expected_ > delivered_ ? expected_ - delivered_ : 0;
  if (n > left) n = left;
  if (n) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    if (!p) return this->Fail(kScnMissing);
    // waiting_ counts the undelivered tail, so the source starts that far from the end. A
    // 2400-byte band in blocks of 900 is read from 0, 900 and 1800.
    std::memcpy(out.buffer, p + (bytes - waiting_), n);
    GlobalUnlock(h);
  }
  *out.written = n;
  waiting_ -= n;
  delivered_ += n;
  if (delivered_ < expected_ && !(band_code_ == 4 && waiting_ == 0)) return kScnStepRunning;
  waiting_ = 0;
  out.buffer = nullptr;
  out.written = nullptr;
  out.capacity = out.reserved = out.delivered = 0;
  if (DWORD rc = this->FreeImage()) return this->Fail(rc);
  return kScnStepComplete;
}

// Copies nothing: the whole band counts as delivered at once, which leaves waiting_ at zero so
// that the next call fetches a new band. The page ends at the expected count or after code 4.
template <class Base>
INT ScnPlainJob<Base>::FinishBandFile() {
  delivered_ += waiting_;
  waiting_ = 0;
  if (delivered_ < expected_ && band_code_ != 4) return kScnStepRunning;
  auto& out = this->out_;
  out.capacity = out.delivered = 0;
  out.file_name[0] = 0;
  out.file_format = 0;
  if (DWORD rc = this->FreeImage()) return this->Fail(rc);
  return kScnStepComplete;
}

// Fetches and processes a band only when the previous one is used up, then delivers from it. A
// small memory buffer thus takes several calls per band without touching the device.
template <class Base>
INT ScnPlainJob<Base>::BandStep(DWORD* progress) {
  if (waiting_ == 0) {
    NextBand();
    // Code 3 means the device has ended the page early, so whole bands of fill are made here until
    // the expected size is reached.
    if (band_code_ == 3) {
      DWORD count = 0;
      if (DWORD rc = PadBand(0, &count)) return this->Fail(rc);
      if (this->bytes_read_ >= expected_) SetBandPosition(4);
    } else {
      const INT read = ReadBand();
      if (read == kScnStepFailed || read == kScnStepNotReady) return read;
    }
    // The library over the band, in one go.
    if (DWORD rc = this->set_image_(&this->image_, &this->band_, 0, 10); rc & 0xFFFF) return this->Fail(rc);
    DWORD slice_progress = 0;
    for (DWORD slices = 0;; ++slices) {
      // Bounds the loop, so a library that keeps reporting unfinished work ends in a timeout
      // failure.
      if (slices >= ScnJob::kExecuteSlices) return this->Fail(kScnTimedOut);
      const INT ran = this->Execute(&slice_progress);
      if (ran == kScnStepFailed) return ran;
      if (ran == kScnStepComplete) break;
    }
    if (DWORD rc = this->get_image_(&this->image_, &this->band_); rc & 0xFFFF) return this->Fail(rc);
    // The palette is copied back only after the page's last band has been through the library.
    if (band_code_ == 4) this->CopyPaletteBack();
    HGLOBAL h = ScnWordHandle(this->band_.handle);
    const SIZE_T size = h ? GlobalSize(h) : 0;
    // Taken after the get call, which receives band_ and may change its byte count, and held to
    // the real size of the block.
    waiting_ = this->band_.bytes < size ? this->band_.bytes : static_cast<DWORD>(size);
  }
  const INT outcome = this->op_ == kScnOpMemory ? DeliverBandToMemory() : FinishBandFile();
  this->SetProgress(1537, outcome, delivered_, expected_, progress);
  if (outcome == kScnStepComplete) {
    delivered_ = waiting_ = 0;
    band_code_ = 0;
  }
  return outcome;
}

// The member bodies live in this source file, so other sources can link only against the bases
// instantiated here. A new base needs its own line.
template class ScnPlainJob<ScnFlatbedJob>;
template class ScnPlainJob<ScnFeederJob>;
template class ScnPlainJob<ScnDuplexJob>;
