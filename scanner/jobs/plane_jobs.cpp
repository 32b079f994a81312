// Colour-plane kinds: the device sends the red, green and blue planes of a
// page one after another (all red lines, then all green, then all blue); the
// job stages them and interleaves them once the page is complete.
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

// Staging belongs to this class, so it is released here even if the page was never finished.
template <class Base>
ScnPlaneJob<Base>::~ScnPlaneJob() {
  FreeStaging();
}

template <class Base>
DWORD ScnPlaneJob<Base>::Kind() const {
  return Base::Kind() + 3;
}

// Resets the counters together with the handle, since ReadBlock uses staged_ as its write offset
// and staging_lines_ as the size of the block.
template <class Base>
void ScnPlaneJob<Base>::FreeStaging() {
  ScnFreeHandle(&staging_);
  staged_ = 0;
  staging_lines_ = 0;
}

// Prepares the ordinary page buffer through ScnJob directly, then a staging block of the same line
// count with three plane lines for each. A failure after the first step frees the page blocks
// again.
template <class Base>
DWORD ScnPlaneJob<Base>::PrepareRead() {
  if (DWORD rc = ScnJob::PrepareRead()) return rc;
  const DWORD plane = this->PlaneLineBytes();
  // The read size is asked for in units of three plane lines, one per colour, and a zero plane
  // line is kept from reaching GetReadSize.
  this->read_bytes_ = plane ? this->GetReadSize(3 * plane) : 0;
  if (this->read_bytes_ == 0) {
    this->FreeBlocks();
    return plane ? kScnNotSupported : kScnZeroLine;
  }
  // Drops the staging of an earlier page, and with it staged_, before the new block is allocated.
  FreeStaging();
  capacity_word_ = 0;
  const DWORD lines = this->band_.line_capacity;
  ScnLockedBlock staging = ScnAllocLocked(static_cast<unsigned long long>(lines) * plane * 3);
  if (!staging.handle) {
    this->FreeBlocks();
    return kScnNoMemory;
  }
  GlobalUnlock(staging.handle);
  staging_ = staging.handle;
  staging_lines_ = lines;
  return kScnOk;
}

// Turns the staged planes into output lines, using one routine for kScnTypeColour and the
// bit-plane routine for the rest. With 100-byte plane lines, 30000 staged bytes are 100 lines; at
// 300 output bytes per line that sets bytes_read_ to 30000, held to the band's capacity.
template <class Base>
DWORD ScnPlaneJob<Base>::Interleave() {
  const DWORD plane = this->PlaneLineBytes();
  const DWORD type = this->image_.w[scnproc::kType];
  DWORD word = staged_;
  const DWORD rc =
      type == kScnTypeColour
          ? this->InterleavePlanes(&this->image_, &this->band_, staged_, plane, staging_, &word)
          : this->InterleaveBitPlanes(&this->image_, &this->band_, staged_, plane, staging_, &word);
  if (rc == kScnOk) {
    // The page read, in the lines of the output.
    const unsigned long long lines = plane ? staged_ / (3ull * plane) : 0;
    const unsigned long long bytes = lines * this->band_.bytes_per_line;
    this->bytes_read_ =
        static_cast<DWORD>(bytes < this->band_.byte_capacity ? bytes : this->band_.byte_capacity);
    this->band_.bytes = this->bytes_read_;
  }
  return rc;
}

// Appends one device block to the staging and interleaves only when the page is complete or the
// data ends. Until then the green and blue planes may still be missing.
template <class Base>
INT ScnPlaneJob<Base>::ReadBlock(DWORD* total, DWORD* done) {
  const DWORD plane = this->PlaneLineBytes();
  const unsigned long long page = static_cast<unsigned long long>(this->scan_->w[kLength]) * plane * 3;
  HGLOBAL block = nullptr;
  DWORD length = 0;
  const DWORD rc = this->device_->ReadImageData(this->read_bytes_, plane, &block, &length);
  INT outcome;
  if (rc == kScnOk || rc == kScnEndOfMedium || rc == kScnEndOfData) {
    const bool feeder = Base::Kind() != kScnKindFlatbed;
    DWORD room = staging_lines_ * plane * 3 > staged_ ? staging_lines_ * plane * 3 - staged_ : 0;
    if (feeder && length > room) {
      // The feeder's page may be longer than planned: the staging doubles,
      // up to twice the longest page the feeder takes.
      DWORD limit[4] = {};
      this->GetAreaLimits(this->scan_->w + kFeeder, limit);
      DWORD most = this->image_.w[scnproc::kLines] > limit[3] ? this->image_.w[scnproc::kLines] : limit[3];
      // Twice the lines needed so far, to spare repeated growth: 30000 staged plus 6000 new bytes
      // at 100-byte plane lines gives 240 lines. The next line caps this at twice the longest
      // page.
      unsigned long long want = 2ull * (staged_ + static_cast<unsigned long long>(length)) / plane / 3;
      if (want > 2ull * most) want = 2ull * most;
      if (want > staging_lines_ && want * plane * 3 <= 0xFFFFFFFFull) {
        HGLOBAL grown =
            GlobalReAlloc(staging_, static_cast<SIZE_T>(want * plane * 3), GMEM_MOVEABLE | GMEM_ZEROINIT);
        // A failed GlobalReAlloc leaves the old block valid, so staging_ is replaced only on
        // success. On failure room stays as it was and the copy is cut to it.
        if (grown) {
          staging_ = grown;
          staging_lines_ = static_cast<DWORD>(want);
          capacity_word_ = staging_lines_;
          room = staging_lines_ * plane * 3 - staged_;
        }
      }
    }
    const DWORD take = length < room ? length : room;  // what does not fit is dropped
    if (take) {
      const auto* from = static_cast<const BYTE*>(GlobalLock(block));
      auto* to = static_cast<BYTE*>(GlobalLock(staging_));
      if (from && to) std::memcpy(to + staged_, from, take);
      if (from) GlobalUnlock(block);
      if (to) GlobalUnlock(staging_);
      staged_ += take;
    }
    if (Base::Kind() == kScnKindFeeder) this->band_.bytes = staged_;
    const DWORD page32 = page > 0xFFFFFFFFull ? 0xFFFFFFFF : static_cast<DWORD>(page);
    if (rc == kScnOk) {
      *total = page32;
      *done = staged_;
      // Compared against the planned page in raw plane bytes, not output bytes, because staged_
      // counts what the device sent.
      if (staged_ < page32) {
        outcome = kScnStepRunning;
      } else {
        capacity_word_ = 0;
        outcome = this->Result(Interleave());
        if (outcome == kScnStepDone) outcome = kScnStepComplete;
      }
    } else if (rc == kScnEndOfData) {
      *total = *done = page32;
      // The lines come from what really arrived, so 45000 bytes at 100-byte plane lines are 150. A
      // feeder page longer than the band buffer enlarges it before interleaving, and a failed
      // resize takes the place of the interleave result.
      DWORD lines = plane ? staged_ / plane / 3 : 0;
      DWORD grow = kScnOk;
      if (feeder && lines > this->band_.line_capacity)
        grow = this->ResizeImageBuffer(&this->band_, lines * this->band_.bytes_per_line);
      capacity_word_ = 0;
      outcome = this->Result(grow ? grow : Interleave());
      if (outcome == kScnStepDone) outcome = kScnStepComplete;
    } else {
      // The medium ended: nothing is interleaved, so the page keeps only fill.
      capacity_word_ = 0;
      staged_ = 0;
      outcome = kScnStepComplete;
    }
  } else if (rc == kScnDataNotReady) {
    outcome = kScnStepNotReady;
  } else {
    outcome = this->Fail(rc);
  }
  // The device block is released on every outcome, as its bytes are already in the staging.
  ScnFreeHandle(&block);
  return outcome;
}

// Brings the buffer to its final size and fills whatever the interleaved lines do not cover. After
// an ended medium staged_ is 0, so the fill starts at the first byte.
template <class Base>
DWORD ScnPlaneJob<Base>::FinishRead() {
  const unsigned long long final_size =
      static_cast<unsigned long long>(ScnBytesPerLineEx(this->image_.w[scnproc::kPixels],
                                                        this->image_.w[scnproc::kOutputBits],
                                                        this->image_.w[scnproc::kAlignment], FALSE)) *
      this->image_.w[scnproc::kLines];
  if (final_size > 0xFFFFFFFFull) return kScnNoMemory;
  if (DWORD rc = this->ResizeImageBuffer(&this->band_, static_cast<DWORD>(final_size))) return rc;
  const DWORD plane = this->PlaneLineBytes();
  const unsigned long long lines = plane ? staged_ / 3 / plane : 0;
  unsigned long long produced = lines * this->band_.bytes_per_line;
  const DWORD capacity = this->band_.byte_capacity;
  if (produced > capacity) produced = capacity;
  HGLOBAL h = ScnWordHandle(this->band_.handle);
  if (h && capacity > produced) {
    // The real block size is checked before filling, since the stated capacity alone would not
    // prevent a write past the end.
    if (GlobalSize(h) < capacity) return kScnMissing;
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) return kScnMissing;
    this->FillPage(p, static_cast<DWORD>(produced), capacity - static_cast<DWORD>(produced),
                   this->image_.w[scnproc::kType], this->image_.w[scnproc::kReverse]);
    GlobalUnlock(h);
  }
  // From here the page counts as full, fill included, so the byte and line counts equal the
  // capacity.
  this->bytes_read_ = this->band_.bytes = capacity;
  this->band_.lines = this->band_.line_capacity;
  return kScnOk;
}

// Takes a count of raw plane bytes and sets the line counts from it: 30000 bytes at 100-byte plane
// lines give 100 lines, and a partial line is dropped. Zero means an empty page and releases the
// band's block.
template <class Base>
DWORD ScnPlaneJob<Base>::SetBandBytes(ScnLibImage* image, ScnBandInfo* band, DWORD bytes) {
  if (!image || !band) return kScnMissing;
  if (bytes == 0) {
    image->w[scnproc::kLines] = image->w[scnproc::kLinesCopy] = 0;
    band->lines = band->bytes_per_line = band->bytes = 0;
    HGLOBAL h = ScnWordHandle(band->handle);
    // The word is cleared before the free, so the band does not name a released block.
    band->handle = 0;
    return h && !ScnFreeHandle(&h) ? kScnMissing : kScnOk;
  }
  const DWORD plane = this->PlaneLineBytes();
  if (plane == 0) return kScnZeroLine;
  const DWORD lines = bytes / (3 * plane);
  image->w[scnproc::kLines] = image->w[scnproc::kLinesCopy] = lines;
  band->lines = lines;
  band->bytes = lines * band->bytes_per_line;
  return kScnOk;
}

// As the bodies are in this source file, only these bases can be linked from elsewhere.
template class ScnPlaneJob<ScnFlatbedJob>;
template class ScnPlaneJob<ScnFeederJob>;
template class ScnPlaneJob<ScnDuplexJob>;
