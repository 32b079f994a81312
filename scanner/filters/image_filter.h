// The image filter objects. A filter takes a caller's image over (the block
// becomes the filter's), builds the work image of the call, prepares and
// computes the output and hands it back in the caller's descriptor. The
// neighbourhood filters take an image in strips and keep context lines from
// one strip to the next.
#pragma once

#include "platform/win32.h"
#include "scanner/filters/filter_params.h"
#include "scanner/filters/filter_tables.h"
#include "scanner/filters/image_info.h"

class ScnFilter {
 public:
  explicit ScnFilter(DWORD context_lines) : context_lines_(context_lines), strip_mode_(context_lines != 0) {}
  virtual ~ScnFilter();
  ScnFilter(const ScnFilter&) = delete;
  ScnFilter& operator=(const ScnFilter&) = delete;

  // Builds the work image of this call from the input (and the kept lines).
  virtual DWORD Prepare();
  // Frees every block the filter holds and returns it to idle.
  virtual void Release();
  void ChooseStripMode();
  // Copies the caller's descriptor in and zeroes the caller's; the block is
  // the filter's from here on.
  DWORD TakeImage(ScnImageInfo* image);
  DWORD TakeImageKind(ScnImageInfo* image, bool* colour);
  virtual DWORD PrepareOutput();
  virtual DWORD EndStep();

  // State, for the library's own checks and the tests.
  bool StripMode() const { return strip_mode_; }
  DWORD ContextLines() const { return context_lines_; }
  DWORD LinesOutput() const { return lines_output_; }
  const ScnImageInfo& KeepRecord() const { return keep_; }
  bool Idle() const;

 protected:
  // Release, the (zero) output descriptor to the caller, the code.
  DWORD Fail(ScnImageInfo* image, DWORD code);
  // The output descriptor to the caller, then EndStep; 0.
  DWORD Finish(ScnImageInfo* image);
  // A zero-filled output block of the output descriptor's lines.
  DWORD AllocOutput();
  // The output written over the work image in the work block, which the
  // filter took over from the caller and which goes back as the output: for
  // kinds whose output line is no longer than the work line and whose pixels
  // each land at or before the place they were read from. Falls back to a new
  // block where that does not hold.
  DWORD OutputOverWork();
  void FreeWork();
  void HandOverOutput();
  // The end of a step of a kind that made a new output block: the work block
  // is freed, the output handed over, and the last output ends the image.
  DWORD EndWithNewOutput();

  DWORD context_lines_;
  bool strip_mode_;
  DWORD lines_output_ = 0;
  ScnImageInfo input_{};
  ScnImageInfo work_{};
  ScnImageInfo output_{};
  ScnImageInfo keep_{};
  BYTE* work_data_ = nullptr;
  BYTE* output_data_ = nullptr;
  BYTE* keep_data_ = nullptr;
  bool output_over_work_ = false;  // the output block is the block the work image came in

 private:
  DWORD PrepareSingle();
  DWORD PrepareStrip();
};

// Colour to gray.
class ScnGrayFilter : public ScnFilter {
 public:
  ScnGrayFilter() : ScnFilter(0) {}
  DWORD PrepareOutput() override;
  DWORD EndStep() override;
  DWORD Apply(const SipGrayParam* param, ScnImageInfo* image);
};

// In-place table lookups: the work image is the output.
class ScnLookupFilter : public ScnFilter {
 public:
  ScnLookupFilter() : ScnFilter(0) {}
  DWORD PrepareOutput() override;
  DWORD EndStep() override;
};

class ScnGammaFilter : public ScnLookupFilter {
 public:
  // `curves` are the records of planes 0-2 (one record for a gray image).
  DWORD Apply(const SipGammaParam* param, ScnImageInfo* image, const ScnCurveRecord* const curves[3]);
};

// 5 x 5 neighbourhoods: four context lines carry over from strip to strip and
// two lines are held back until the lines below them arrive.
class ScnNeighbourFilter : public ScnFilter {
 public:
  ScnNeighbourFilter() : ScnFilter(4) {}
  DWORD PrepareOutput() override;
  DWORD EndStep() override;

 protected:
  // Null arguments and PrepareOutput: kSipOk to go on, else the call's result
  // (a filter that needs more lines keeps them and answers with a zero descriptor).
  DWORD BeginApply(const void* param, ScnImageInfo* image);
  // One 5 x 5 pass with integer taps: out = clamp(trunc(sum / divisor)).
  DWORD Run(ScnImageInfo* image, const long long weights[25], long long divisor);
};

class ScnAverageFilter : public ScnNeighbourFilter {
 public:
  DWORD Apply(const SipAverageParam* param, ScnImageInfo* image);
};

class ScnMtfFilter : public ScnNeighbourFilter {
 public:
  DWORD Apply(const SipMtfParam* param, ScnImageInfo* image);
};

// Conversions to 1 bit per pixel.
class ScnBinaryFilter : public ScnFilter {
 public:
  ScnBinaryFilter() : ScnFilter(0) {}
  DWORD EndStep() override;
  virtual DWORD PrepareBitOutput();

 protected:
  DWORD PrepareBits(DWORD gray_type, DWORD colour_type);
  // Sets bit x of plane p in output line y.
  BYTE* OutputLine(DWORD y) const { return output_data_ + static_cast<size_t>(y) * output_.bytes_per_line; }
  const BYTE* WorkLine(DWORD y) const { return work_data_ + static_cast<size_t>(y) * work_.bytes_per_line; }
};

class ScnThresholdFilter : public ScnBinaryFilter {
 public:
  DWORD PrepareBitOutput() override;
  DWORD Apply(const SipThresholdParam* param, ScnImageInfo* image);
};

class ScnDitherFilter : public ScnBinaryFilter {
 public:
  DWORD PrepareBitOutput() override;
  DWORD Apply(const SipDitherParam* param, ScnImageInfo* image);
};

class ScnErrorDiffusionFilter : public ScnBinaryFilter {
 public:
  ~ScnErrorDiffusionFilter() override;
  DWORD PrepareBitOutput() override;
  void Release() override;
  DWORD Apply(const SipDiffusionParam* param, ScnImageInfo* image);

  DWORD ErrorRowEntries() const { return row_entries_; }

 private:
  void FreeRows();
  HGLOBAL rows_ = nullptr;
  SHORT* rows_data_ = nullptr;
  DWORD segment_ = 0;      // width + 4
  DWORD row_entries_ = 0;  // segment x planes
  DWORD row_bytes_ = 0;    // 2 x entries per row
};
