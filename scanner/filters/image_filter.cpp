// The filter base: taking the caller's image, the work image of a call (whole
// images, or strips with the kept context lines in front), release.
#include "scanner/filters/image_filter.h"

#include <algorithm>
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/filters/filter_status.h"

ScnFilter::~ScnFilter() { ScnFilter::Release(); }

bool ScnFilter::Idle() const {
  const ScnImageInfo zero{};
  return lines_output_ == 0 && std::memcmp(&input_, &zero, sizeof zero) == 0 &&
         std::memcmp(&work_, &zero, sizeof zero) == 0 && std::memcmp(&output_, &zero, sizeof zero) == 0 &&
         std::memcmp(&keep_, &zero, sizeof zero) == 0;
}

void ScnFilter::Release() {
  ScnFreeHandle(&input_.block);
  ScnFreeHandle(&work_.block);
  ScnFreeHandle(&output_.block);
  ScnFreeHandle(&keep_.block);
  work_data_ = output_data_ = keep_data_ = nullptr;
  output_over_work_ = false;
  lines_output_ = 0;
  input_ = work_ = output_ = keep_ = ScnImageInfo{};
}

void ScnFilter::ChooseStripMode() {
  strip_mode_ = (input_.flags & kScnStripWhole) != kScnStripWhole && context_lines_ != 0;
}

DWORD ScnFilter::TakeImage(ScnImageInfo* image) {
  if (!image) return kSipNullArgument;
  // A block still held from an earlier call that never reached Prepare is
  // not the caller's any more; it must not be lost.
  ScnFreeHandle(&input_.block);
  input_ = *image;
  *image = ScnImageInfo{};
  return kSipOk;
}

DWORD ScnFilter::TakeImageKind(ScnImageInfo* image, bool* colour) {
  const DWORD rc = TakeImage(image);
  if (rc == kSipOk && colour) *colour = input_.type == kScnImageColour;
  return rc;
}

DWORD ScnFilter::PrepareOutput() { return kSipNotOffered; }
DWORD ScnFilter::EndStep() { return kSipNotOffered; }

DWORD ScnFilter::Prepare() {
  // Every step ends with the work and output blocks freed or handed over;
  // anything still named here is freed rather than lost.
  ScnFreeHandle(&output_.block);
  output_ = ScnImageInfo{};
  ScnFreeHandle(&work_.block);
  work_data_ = output_data_ = nullptr;
  output_over_work_ = false;
  if (input_.flags & kScnStripFirst) lines_output_ = 0;
  return strip_mode_ ? PrepareStrip() : PrepareSingle();
}

DWORD ScnFilter::PrepareSingle() {
  if (input_.size == 0) return kSipNothingToDo;
  if (!input_.block) return kSipBadParameter;
  if (!ScnImageFitsBlock(input_)) return kSipBadParameter;
  auto* data = static_cast<BYTE*>(GlobalLock(input_.block));
  if (!data) return kSipBadParameter;
  work_ = input_;
  work_data_ = data;
  input_.size = 0;
  input_.block = nullptr;
  return kSipOk;
}

DWORD ScnFilter::PrepareStrip() {
  switch (input_.flags & kScnStripWhole) {
    case kScnStripFirst:
      // A new image: whatever an abandoned image left behind goes.
      ScnFreeHandle(&keep_.block);
      keep_data_ = nullptr;
      keep_ = ScnImageInfo{
          kScnStripFirst,        0, input_.type, input_.x_resolution, input_.y_resolution, input_.width, 0,
          input_.bytes_per_line, 0, nullptr};
      work_ = keep_;
      break;
    case kScnStripMiddle:
      work_ = keep_;
      break;
    default:  // last strip
      work_ = keep_;
      work_.flags = keep_.flags | kScnStripLast;
      break;
  }
  work_.lines = 0;
  work_.size = 0;
  work_.block = nullptr;

  const bool data = input_.size != 0;
  if (data) {
    if (input_.type != keep_.type || input_.x_resolution != keep_.x_resolution ||
        input_.y_resolution != keep_.y_resolution || input_.width != keep_.width ||
        input_.bytes_per_line != keep_.bytes_per_line)
      return kSipStripMismatch;
    if (!input_.block || !ScnImageFitsBlock(input_)) return kSipBadParameter;
  }
  const DWORD bpl = keep_.bytes_per_line;
  if (!keep_.block) {
    const unsigned long long bytes = static_cast<unsigned long long>(bpl) * context_lines_;
    if (bytes == 0) return kSipBadParameter;
    ScnLockedBlock kb = ScnAllocLocked(bytes);
    if (!kb.handle) return kSipNoMemory;
    keep_.block = kb.handle;
    keep_data_ = kb.data;
    keep_.lines = 0;
    keep_.size = 0;
  }
  const DWORD kept = keep_.lines;
  const DWORD strip = data ? input_.lines : 0;
  const unsigned long long lines = static_cast<unsigned long long>(kept) + strip;
  if (lines == 0) {
    ScnFreeHandle(&input_.block);
    input_.size = 0;
    return kSipNothingToDo;
  }
  const unsigned long long bytes = lines * bpl;
  if (lines > 0xFFFFFFFFull || bytes > 0xFFFFFFFFull) return kSipNoMemory;
  if (!kept) {
    // Nothing kept from a strip before: the caller's block, which the filter
    // takes over anyway, is the work image as it stands.
    auto* src = static_cast<BYTE*>(GlobalLock(input_.block));
    if (!src) return kSipBadParameter;
    work_.block = input_.block;
    input_.block = nullptr;
    input_.size = 0;
    work_.first_line = keep_.first_line;
    work_.lines = static_cast<DWORD>(lines);
    work_.size = static_cast<DWORD>(bytes);
    work_data_ = src;
    return kSipOk;
  }
  ScnLockedBlock wb = ScnAllocLocked(bytes);
  if (!wb.handle) return kSipNoMemory;
  if (kept) std::memcpy(wb.data, keep_data_, static_cast<size_t>(kept) * bpl);
  if (strip) {
    auto* src = static_cast<const BYTE*>(GlobalLock(input_.block));
    if (!src) {
      ScnFreeHandle(&wb.handle);
      return kSipBadParameter;
    }
    std::memcpy(wb.data + static_cast<size_t>(kept) * bpl, src, static_cast<size_t>(strip) * bpl);
  }
  ScnFreeHandle(&input_.block);
  input_.size = 0;
  work_.first_line = keep_.first_line;
  work_.lines = static_cast<DWORD>(lines);
  work_.size = static_cast<DWORD>(bytes);
  work_.block = wb.handle;
  work_data_ = wb.data;
  return kSipOk;
}

DWORD ScnFilter::Fail(ScnImageInfo* image, DWORD code) {
  Release();
  if (image) *image = output_;
  return code;
}

DWORD ScnFilter::Finish(ScnImageInfo* image) {
  *image = output_;
  EndStep();
  return kSipOk;
}

DWORD ScnFilter::AllocOutput() {
  const unsigned long long bytes = static_cast<unsigned long long>(output_.lines) * output_.bytes_per_line;
  ScnLockedBlock ob = ScnAllocLocked(bytes);
  if (!ob.handle) {
    output_ = ScnImageInfo{};
    return kSipNoMemory;
  }
  output_.size = static_cast<DWORD>(bytes);
  output_.block = ob.handle;
  output_data_ = ob.data;
  return kSipOk;
}

DWORD ScnFilter::OutputOverWork() {
  const unsigned long long bytes = static_cast<unsigned long long>(output_.lines) * output_.bytes_per_line;
  if (strip_mode_ || !work_.block || !work_data_ || output_.lines != work_.lines ||
      output_.bytes_per_line > work_.bytes_per_line || bytes > work_.size)
    return AllocOutput();
  // The block stays locked once, now as the output's; the work image's
  // pointer still reads it while the output is computed.
  output_.size = static_cast<DWORD>(bytes);
  output_.block = work_.block;
  output_data_ = work_data_;
  work_.block = nullptr;
  output_over_work_ = true;
  return kSipOk;
}

void ScnFilter::FreeWork() {
  ScnFreeHandle(&work_.block);
  work_data_ = nullptr;
}

DWORD ScnFilter::EndWithNewOutput() {
  FreeWork();
  const bool last = output_.flags & kScnStripLast;
  HandOverOutput();
  if (last) Release();
  return kSipOk;
}

void ScnFilter::HandOverOutput() {
  // A block written over keeps only the output's bytes (shrinking never
  // moves it, so the handle stays).
  if (output_over_work_ && output_.block && output_.size && GlobalSize(output_.block) > output_.size)
    GlobalReAlloc(output_.block, output_.size, 0);
  output_over_work_ = false;
  if (output_.block) GlobalUnlock(output_.block);
  output_.block = nullptr;
  output_data_ = nullptr;
}
