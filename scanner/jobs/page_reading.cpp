// Page reading: the area and window of a scan, a detected size applied to the
// parameters, and the page read from the device into the page buffer,
// completed with fill when the device delivers less.
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/common/scan_units.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

// A size in bytes that must fit the 32-bit words of the records.
bool Fits(unsigned long long v) { return v <= 0xFFFFFFFFull; }

}  // namespace

// feeder[0] turns the feeder on and feeder[1] gives its side mode, which is ignored for the
// flatbed. The result is width and length in millimetres, then the same two in dots at the scan's
// resolutions.
DWORD ScnJob::GetAreaLimits(const DWORD* feeder, DWORD* out) const {
  if (!scan_ || !feeder || !out || !limits_) return kScnMissing;
  DWORD entry = kScnAreaFlatbed;
  if (feeder[0]) {
    if (feeder[1] == 0 || feeder[1] == 3)
      entry = kScnAreaFeederOneSide;
    else if (feeder[1] == 2)
      entry = kScnAreaFeederBothSides;
    else
      return kScnNotSupported;
  }
  const ScnAreaEntry& e = limits_->group[ScnAreaGroupOf(scan_->w[kImageType])].entry[entry];
  out[0] = e.width_mm;
  out[1] = e.length_mm;
  out[2] = ScnMmToDots(e.width_mm, scan_->w[kXResolution]);
  out[3] = ScnMmToDots(e.length_mm, scan_->w[kYResolution]);
  return kScnOk;
}

// The size is cut before the offsets, so the subtractions below cannot wrap under zero. With a
// limit of 2550 dots, a width of 2600 at left 20 becomes width 2550 at left 0. When the settings
// have no limits the frame stays as reported.
void ScnJob::BoundFrame(ScnImageFrame* f) const {
  DWORD limit[4];
  if (GetAreaLimits(scan_->w + kFeeder, limit) != kScnOk) return;
  if (f->width > limit[2]) f->width = limit[2];
  if (f->length > limit[3]) f->length = limit[3];
  if (f->left > limit[2] - f->width) f->left = limit[2] - f->width;
  if (f->top > limit[3] - f->length) f->top = limit[3] - f->length;
}

DWORD ScnJob::SetMaximumWindow() {
  DWORD limit[4];
  if (DWORD rc = GetAreaLimits(scan_->w + kFeeder, limit)) return rc;
  const DWORD type = scan_->w[kImageType];
  scan_->w[kLeft] = scan_->w[kTop] = 0;
  // The exact width is kept beside the rounded one: the process parameters take the exact width,
  // the frame the rounded one.
  scan_->w[kWidthBeforeRounding] = limit[2];
  scan_->w[kWidth] = ScnRoundWidth(limit[2], type);
  process_->w[scnproc::kWidth] = scan_->w[kWidthBeforeRounding];
  process_->w[scnproc::kLinesCopy] = scan_->w[kLength];
  scan_->w[kLength] = limit[3];
  std::memset(&frame_, 0, sizeof(frame_));
  frame_.width = scan_->w[kWidth];
  frame_.length = scan_->w[kLength];
  return device_->SetWindow(scan_);
}

// Carries frame_ into both parameter records. The scan gets a rounded width, while the output line
// is worked out from the exact width and its own alignment.
DWORD ScnJob::ApplyDetectedSize() {
  const DWORD type = scan_->w[kImageType];
  scan_->w[kLeft] = frame_.left;
  scan_->w[kTop] = frame_.top;
  scan_->w[kWidthBeforeRounding] = frame_.width;
  scan_->w[kWidth] = ScnRoundWidth(frame_.width, type);
  scan_->w[kLength] = frame_.length;
  const DWORD bits = process_->w[scnproc::kOutputBits];
  const DWORD bpl = ScnBytesPerLineEx(frame_.width, bits, process_->w[scnproc::kAlignment], FALSE);
  process_->w[scnproc::kBytesPerLine] = bpl;
  // Counts the pixels of the padded line, not of the frame: 101 pixels at 8 bits padded to 104
  // bytes give 104.
  process_->w[scnproc::kPixels] = bits ? static_cast<DWORD>(bpl * 8ull / bits) : 0;
  process_->w[scnproc::kLines] = frame_.length;
  const unsigned long long total = static_cast<unsigned long long>(bpl) * frame_.length;
  total_bytes_ = Fits(total) ? static_cast<DWORD>(total) : 0;
  process_->w[scnproc::kWidth] = frame_.width;
  process_->w[scnproc::kLinesCopy] = frame_.length;
  return kScnOk;
}

// Returns whole lines in every mode. With kReadWhole 0 one read takes the page; otherwise
// kReadAmount is a byte budget when kReadBudget is 0, and a number of reads when it is not.
DWORD ScnJob::GetReadSize(DWORD line) const {
  if (line == 0) return 0;
  unsigned long long size;
  const DWORD lines = scan_->w[kLength];
  if (scan_->w[kReadWhole] == 0) {
    size = static_cast<unsigned long long>(lines) * line;
  } else if (scan_->w[kReadBudget] == 0) {
    // The budget is rounded down to whole lines: 10000 bytes at 300 per line give 33 lines, or
    // 9900 bytes.
    size = scan_->w[kReadAmount] / line * static_cast<unsigned long long>(line);
  } else {
    const DWORD reads = scan_->w[kReadAmount];
    if (reads == 0) return 0;  // a number of reads of 0 says nothing
    // Rounds the lines per read up, so the given number of reads covers the page: 1001 lines in 4
    // reads give 251 lines each.
    size = (static_cast<unsigned long long>(lines) + reads - 1) / reads * line;
  }
  if (size < line) size = line;  // at least one line per read
  return Fits(size) ? static_cast<DWORD>(size) : 0;
}

// Sets up the page buffer and the read size before the first ReadBlock. Failures after the
// allocation release the buffer again, so no half-prepared page stays behind.
DWORD ScnJob::PrepareRead() {
  bytes_read_ = 0;
  // Must come before band_ is overwritten below, since the old handle would be lost with it.
  if (DWORD rc = FreeBlocks()) return rc;
  std::memcpy(image_.w, process_->w, sizeof(image_.w));
  std::memcpy(&band_, process_->w + scnproc::kBand, sizeof(band_));
  band_.first_line = band_.lines = band_.bytes = 0;
  band_.handle = 0;
  DWORD limit[4];
  // All zero words select the flatbed entry, so the first allocation is bounded by the flatbed
  // length for feeder jobs too. AppendData grows the buffer when a page needs more.
  const DWORD flatbed[kFeederWords] = {};
  if (DWORD rc = GetAreaLimits(flatbed, limit)) return rc;
  const DWORD bpl = band_.bytes_per_line;
  if (bpl == 0) return kScnZeroLine;
  const unsigned long long total = static_cast<unsigned long long>(scan_->w[kLength]) * bpl;
  if (!Fits(total)) return kScnNoMemory;
  DWORD lines = image_.w[scnproc::kLines];
  if (lines > limit[3]) lines = limit[3];
  if (lines == 0) lines = 1;
  ScnLockedBlock page = ScnAllocLocked(static_cast<unsigned long long>(lines) * bpl);
  if (!page.handle) return kScnNoMemory;
  // The buffer is kept unlocked between steps, and each user locks it for its own access. This
  // lets GlobalReAlloc move it.
  GlobalUnlock(page.handle);
  band_.handle = ScnHandleWord(page.handle);
  // The records hold handles as 32-bit words. A block without a usable word cannot be stored, so
  // it is freed while its handle is still at hand.
  if (!band_.handle) {
    ScnFreeHandle(&page.handle);
    return kScnNoMemory;
  }
  band_.line_capacity = lines;
  band_.byte_capacity = lines * bpl;
  // The process parameters name the page buffer too, so that whoever frees
  // the image frees the page read when the library has replaced it.
  process_->w[scnproc::kImageHandle] = band_.handle;
  DWORD unused = 0;
  if (DWORD rc = device_->GetLinesPerRead(budget_ / 2, &unused)) {
    FreeBlocks();
    return rc;
  }
  read_bytes_ = GetReadSize(DeviceLineBytes());
  if (read_bytes_ == 0) {
    FreeBlocks();
    return kScnNotSupported;
  }
  band_.position = kScnBandWhole;
  total_bytes_ = static_cast<DWORD>(total);
  return kScnOk;
}

// Performs one device read and turns its result into a step outcome. The page completes when
// total_bytes_ is reached or when the device signals its end, whichever comes first.
INT ScnJob::ReadBlock(DWORD* total, DWORD* done) {
  const DWORD line = DeviceLineBytes();
  HGLOBAL block = nullptr;
  DWORD length = 0;
  const DWORD rc = device_->ReadImageData(read_bytes_, line, &block, &length);
  INT outcome;
  // The two end codes may come with a last piece of data, so the block is converted and stored
  // before the page is closed.
  if (rc == kScnOk || rc == kScnEndOfMedium || rc == kScnEndOfData) {
    DWORD l = line, alignment = 0;
    // The conversion gets the addresses of the length and the block, so the code below must use
    // the values it leaves and not those of the read.
    DWORD conv = ConvertBlock(image_.w[scnproc::kType], &l, &alignment, &length, &block);
    if (conv == kScnOk && length && TakeWholePage(&block, length)) {
      length = 0;
    } else if (conv == kScnOk && length) {
      const auto* p = static_cast<const BYTE*>(GlobalLock(block));
      conv = p ? AppendData(p, length) : kScnMissing;
      GlobalUnlock(block);
    }
    if (conv) {
      outcome = Fail(conv);
    } else if (rc != kScnOk) {
      *total = *done = total_bytes_;  // the device ended the page
      outcome = kScnStepComplete;
    } else {
      *total = total_bytes_;
      *done = bytes_read_;
      // A full buffer completes the page even if the device has not signalled an end.
      outcome = bytes_read_ < total_bytes_ ? kScnStepRunning : kScnStepComplete;
    }
  } else if (rc == kScnDataNotReady) {
    outcome = kScnStepNotReady;
  } else {
    outcome = Fail(rc);
  }
  // Reached on every path. TakeWholePage sets block to null when it keeps the memory, so the new
  // page buffer is not freed here.
  ScnFreeHandle(&block);
  return outcome;
}

// Copies at most what the page still lacks and moves bytes_read_ and the band counts forward
// together.
DWORD ScnJob::AppendData(const BYTE* data, DWORD length) {
  HGLOBAL h = ScnWordHandle(band_.handle);
  if (!h || !data) return kScnMissing;
  if (bytes_read_ >= total_bytes_) return kScnOk;  // the page is full: the rest is dropped
  if (length > total_bytes_ - bytes_read_) length = total_bytes_ - bytes_read_;
  const DWORD end = bytes_read_ + length;
  if (end > band_.byte_capacity) {
    // Grows by half to avoid a reallocation per read, but not past total_bytes_. With capacity
    // 1000, 900 bytes read, 200 more and a total of 1300, the end is 1100, the grown size 1500,
    // and 1300 is requested. The 64-bit factor keeps the sum from wrapping.
    const unsigned long long grown = band_.byte_capacity + band_.byte_capacity / 2ull;
    const DWORD want = grown > end ? static_cast<DWORD>(grown < total_bytes_ ? grown : total_bytes_) : end;
    if (DWORD rc = ResizeImageBuffer(&band_, want)) return rc;
    // Resizing may have moved the block to another handle.
    h = ScnWordHandle(band_.handle);
  }
  if (GlobalSize(h) < end) return kScnMissing;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!p) return kScnMissing;
  std::memcpy(p + bytes_read_, data, length);
  GlobalUnlock(h);
  bytes_read_ = end;
  band_.bytes += length;
  band_.lines = band_.bytes_per_line ? band_.bytes / band_.bytes_per_line : 0;
  return kScnOk;
}

// A read that holds the whole page before anything else was read becomes the
// page buffer itself instead of being copied into it: the block is cut to the
// page buffer's size and the empty buffer is freed. False (and nothing
// changed) when the block cannot be taken so; the caller then appends it.
bool ScnJob::TakeWholePage(HGLOBAL* block, DWORD length) {
  if (!block || !*block || bytes_read_ != 0 || band_.bytes != 0 || length < total_bytes_ || total_bytes_ == 0)
    return false;
  HGLOBAL page = ScnWordHandle(band_.handle);
  const DWORD capacity = band_.byte_capacity > total_bytes_ ? band_.byte_capacity : total_bytes_;
  const SIZE_T size = GlobalSize(*block);
  // A block smaller than the page buffer is left to AppendData; this path only cuts blocks down.
  if (!page || size < capacity) return false;
  HGLOBAL taken = *block;
  if (size > capacity) {
    taken = GlobalReAlloc(*block, capacity, GMEM_MOVEABLE);
    // A failed GlobalReAlloc leaves the old block valid, so the caller can still append from it.
    if (!taken) return false;
    *block = taken;
  }
  const DWORD word = ScnHandleWord(taken);
  if (!word) return false;
  if (capacity > total_bytes_) {
    auto* p = static_cast<BYTE*>(GlobalLock(taken));
    if (!p) return false;
    std::memset(p + total_bytes_, 0, capacity - total_bytes_);  // as the empty page buffer held
    GlobalUnlock(taken);
  }
  ScnFreeHandle(&page);
  // Compares with the old handle word, so it has to run before band_.handle is replaced.
  if (process_ && process_->w[scnproc::kImageHandle] == band_.handle)
    process_->w[scnproc::kImageHandle] = word;
  band_.handle = word;
  band_.byte_capacity = capacity;
  band_.line_capacity = band_.bytes_per_line ? capacity / band_.bytes_per_line : 0;
  // Counts the page only: bytes the read delivered beyond total_bytes_ are not part of it.
  bytes_read_ = total_bytes_;
  band_.bytes = total_bytes_;
  band_.lines = band_.bytes_per_line ? band_.bytes / band_.bytes_per_line : 0;
  *block = nullptr;
  return true;
}

// Size 0 frees the buffer, a missing buffer is allocated, and a larger size grows it. A smaller
// size changes only the recorded capacities: a 5000 byte block resized to 4000 keeps its memory.
// The process parameters' copy of the handle is kept in step.
DWORD ScnJob::ResizeImageBuffer(ScnBandInfo* band, DWORD size) {
  if (!band) return kScnMissing;
  HGLOBAL h = ScnWordHandle(band->handle);
  if (size == 0) {
    const DWORD rc = h && !ScnFreeHandle(&h) ? kScnMissing : kScnOk;
    if (process_ && process_->w[scnproc::kImageHandle] == band->handle)
      process_->w[scnproc::kImageHandle] = 0;
    band->handle = band->line_capacity = band->byte_capacity = 0;
    return rc;
  }
  // No buffer is made larger than the page. This may bring the size to 0, which the allocation
  // below turns into one byte.
  if (size > total_bytes_) size = total_bytes_;
  if (!h) {
    ScnLockedBlock b = ScnAllocLocked(size ? size : 1);
    if (!b.handle) return kScnNoMemory;
    GlobalUnlock(b.handle);
    band->handle = ScnHandleWord(b.handle);
    if (process_) process_->w[scnproc::kImageHandle] = band->handle;
  } else if (size > GlobalSize(h)) {
    // A block that cannot grow stays as it was: the page read so far is kept.
    HGLOBAL grown = GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return kScnNoMemory;
    if (grown != h) {
      band->handle = ScnHandleWord(grown);
      if (process_) process_->w[scnproc::kImageHandle] = band->handle;
    }
  }
  band->byte_capacity = size;
  band->line_capacity = band->bytes_per_line ? size / band->bytes_per_line : 0;
  return kScnOk;
}

// Brings the buffer to the size of the output image and fills what the device did not deliver. The
// size comes from the copy in image_ that PrepareRead took.
DWORD ScnJob::FinishRead() {
  const unsigned long long final_size =
      static_cast<unsigned long long>(ScnBytesPerLineEx(
          image_.w[scnproc::kPixels], image_.w[scnproc::kOutputBits], image_.w[scnproc::kAlignment], FALSE)) *
      image_.w[scnproc::kLines];
  if (!Fits(final_size)) return kScnNoMemory;
  if (DWORD rc = ResizeImageBuffer(&band_, static_cast<DWORD>(final_size))) return rc;
  HGLOBAL h = ScnWordHandle(band_.handle);
  // Skipped when the page is complete, and when a final size of 0 has freed the buffer.
  if (h && band_.byte_capacity > bytes_read_) {
    if (GlobalSize(h) < band_.byte_capacity) return kScnMissing;
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) return kScnMissing;
    FillPage(p, bytes_read_, band_.byte_capacity - bytes_read_, image_.w[scnproc::kType],
             image_.w[scnproc::kReverse]);
    GlobalUnlock(h);
  }
  // From here the fill counts as image. If the final size is below the bytes read, the count drops
  // to it.
  bytes_read_ = band_.bytes = band_.byte_capacity;
  band_.lines = band_.line_capacity;
  return kScnOk;
}

DWORD ScnJob::FillPage(BYTE* buffer, DWORD data, DWORD gap, DWORD type, DWORD reverse) const {
  if (!buffer) return kScnMissing;
  // 0x77 sets the three low bits of each half byte; the other types use all ones.
  const BYTE fill = type == kScnTypeColourBits || type == kScnTypeColourHalftone ? 0x77 : 0xFF;
  const DWORD mode = process_ ? process_->Side(side_)[scnside::kFillMode] : 0;
  // These modes put the fill before the image. With 6 bytes of data and a gap of 2, the data moves
  // to offsets 2 to 7 and the fill takes 0 and 1. The ranges may overlap, hence memmove.
  if (mode == 1 || mode == 3) {
    std::memmove(buffer + gap, buffer, data);
    // Zeros must be written here for reversed images too, because the start of the buffer still
    // holds image bytes after the move.
    std::memset(buffer, reverse == 1 ? 0 : fill, gap);
  } else if (reverse != 1) {
    std::memset(buffer + data, fill, gap);
  }
  return kScnOk;
}
