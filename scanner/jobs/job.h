// Scan jobs: the object that carries one acquisition between the start and
// the end of a job. Every image call runs the job one step further along a
// step table of the scan-control library and returns a continue code
// (-5 .. -1) or the final result.
//
//   ScnJob                    records, common steps, outputs, page reading
//     ScnFlatbedJob           the step engine; flatbed (kind 0)
//       ScnFeederJob          feeder, one side (kind 1)
//         ScnDuplexJob        feeder, both sides (kind 2)
//       ScnPlaneJob<...>      colour in three planes (kinds 3, 4, 5)
//       ScnPlainJob<...>      nothing to imprint: size cache and bands (kinds 11, 12, 13)
#pragma once

#include "platform/win32.h"
#include "scanner/common/status_holder.h"
#include "scanner/devices/device.h"
#include "scanner/records/device_info.h"
#include "scanner/records/outside_modules.h"
#include "scanner/records/process_param.h"
#include "scanner/records/scan_param.h"
#include "scanner/tables/lib_param_table.h"

// Job kinds as the factory numbers them.
enum : DWORD {
  kScnKindFlatbed = 0,
  kScnKindFeeder = 1,
  kScnKindDuplex = 2,
  kScnKindFlatbedPlane = 3,
  kScnKindFeederPlane = 4,
  kScnKindDuplexPlane = 5,
  kScnKindFlatbedPlain = 11,
  kScnKindFeederPlain = 12,
  kScnKindDuplexPlain = 13,
};

// Outcomes of a step.
enum : INT {
  kScnStepFailed = -1,
  kScnStepDone = 0,
  kScnStepNotReady = 1,
  kScnStepRunning = 2,
  kScnStepComplete = 3,
};

// What the running transfer is to deliver to its caller.
struct ScnOutputRequest {
  HGLOBAL* handle_out = nullptr;  // DIB and preview
  BYTE* buffer = nullptr;         // memory
  DWORD* written = nullptr;
  DWORD capacity = 0;
  DWORD reserved = 0;
  DWORD delivered = 0;
  ScnImageFrame* frame = nullptr;  // image size
  char file_name[scnside::kFileNameBytes] = {};
  DWORD file_format = 0;
};

class ScnJob {
 public:
  ScnJob() = default;
  ScnJob(const ScnJob&) = delete;
  ScnJob& operator=(const ScnJob&) = delete;
  virtual ~ScnJob();

  DWORD Init(ScnDevice* device, HMODULE library, HMODULE profile, ScnScanParam* scan,
             ScnProcessParam* process, const ScnAreaLimitTable* limits, const char* folder, DWORD budget);
  virtual DWORD Kind() const = 0;

  // The operations the scanner object forwards (0x2201 where a kind offers none).
  virtual DWORD GetImageSize(ScnImageFrame* frame, DWORD* progress, DWORD* sheet, DWORD* side);
  virtual DWORD DetectDocumentSize(ScnImageFrame* frame, DWORD* progress, DWORD* sheet, DWORD* side);
  virtual DWORD GetImageDIB(DWORD reserved, HGLOBAL* out, DWORD* progress, DWORD* sheet, DWORD* side);
  virtual DWORD GetImageMemory(BYTE* buffer, DWORD capacity, DWORD reserved, DWORD* written, DWORD* progress,
                               DWORD* sheet, DWORD* side);
  virtual DWORD GetImageFile(const char* name, DWORD format, DWORD reserved, DWORD* progress, DWORD* sheet,
                             DWORD* side);
  virtual DWORD GetImagePreview(DWORD reserved, HGLOBAL* out, DWORD* progress, const DWORD* palette,
                                DWORD* sheet, DWORD* side);
  virtual DWORD OperateScanner(DWORD operation, DWORD value, DWORD reserved);
  virtual DWORD StopImageTransfer();
  virtual DWORD GetPaletteData(DWORD* buffer, DWORD sheet, DWORD side);
  virtual DWORD End();
  // Number of the page of this sheet and side for the counters.
  virtual DWORD GetPageIndex(DWORD sheet, DWORD side, DWORD* out);

  // ---- geometry and page reading
  DWORD GetAreaLimits(const DWORD* feeder, DWORD* out) const;
  DWORD SetMaximumWindow();
  DWORD ApplyDetectedSize();
  virtual DWORD PrepareRead();
  DWORD GetReadSize(DWORD line_bytes) const;  // 0 when the settings give none
  virtual INT ReadBlock(DWORD* total, DWORD* done);
  DWORD AppendData(const BYTE* data, DWORD length);
  bool TakeWholePage(HGLOBAL* block, DWORD length);
  DWORD ResizeImageBuffer(ScnBandInfo* band, DWORD size);
  virtual DWORD FinishRead();
  // Fills `gap` bytes of a page buffer holding `data` bytes of image.
  DWORD FillPage(BYTE* buffer, DWORD data, DWORD gap, DWORD type, DWORD reverse) const;
  // Cuts a frame the device reported to the largest area of the settings.
  void BoundFrame(ScnImageFrame* frame) const;

  // ---- conversions of read data to the job's line layout
  DWORD ConvertBlock(DWORD type, DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block);
  DWORD AlignLines(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block);
  DWORD AlignColourLines(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block);
  DWORD InterleavePlanes(ScnLibImage* image, ScnBandInfo* band, DWORD staged, DWORD plane_line,
                         HGLOBAL staging, DWORD* staged_word);
  DWORD InterleaveBitPlanes(ScnLibImage* image, ScnBandInfo* band, DWORD staged, DWORD plane_line,
                            HGLOBAL staging, DWORD* staged_word);
  static DWORD PackPlaneBits(BYTE* output, DWORD* offset, BYTE plane_byte, DWORD plane, DWORD bits);
  DWORD PlanarToPacked24(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block);
  DWORD PlanarBitsToPacked4(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block);

  // ---- imprint
  DWORD ApplyAreas();
  DWORD BuildImprintText(BYTE* area);
  DWORD ComputeCounter(BOOL up, INT start, INT step, DWORD sheet, DWORD side, INT* value);

  // ---- outputs and blocks
  DWORD ReleaseImage();
  DWORD FreeImage();
  // The bytes of the page read so far as the feeder's line counts take them.
  virtual DWORD ReadCount() const { return bytes_read_; }

  // State, for the scanner object and the tests.
  bool Transferring() const { return table_ != nullptr; }
  const ScnImageFrame& DetectedFrame() const { return frame_; }
  const ScnBandInfo& Band() const { return band_; }
  const ScnLibImage& Image() const { return image_; }
  DWORD BytesRead() const { return bytes_read_; }
  DWORD TotalBytes() const { return total_bytes_; }
  DWORD ReadBytes() const { return read_bytes_; }
  DWORD Budget() const { return budget_; }
  const DWORD* SideCopy() const { return side_copy_; }
  ScnLibParamTable* Table() const { return table_; }

  // How long a device may stay not ready, or the library keep running,
  // before a step gives up (consecutive busy answers).
  static constexpr DWORD kBusyTimeMs = 120000;
  static constexpr DWORD kBusyCalls = 100000;
  static constexpr DWORD kExecuteSlices = 100000;

 protected:
  // The common steps; kinds handle their own first.
  INT RunCommonStep(DWORD id, DWORD* progress);
  // A step's outcome from an operation's result (the low 16 bits decide).
  INT Result(DWORD rc);
  INT Fail(DWORD rc);
  void SetProgress(DWORD id, INT outcome, DWORD done, DWORD total, DWORD* progress) const;
  INT DetectSize(bool soft);
  INT Execute(DWORD* progress);
  void CopyPaletteBack();
  INT HandOver();
  INT EndFile();
  INT DeliverMemory(DWORD* progress);
  INT FillFrame();
  void DeleteTable();
  // Frees the image blocks the job holds (the band's and the one the process
  // parameters name) without touching the geometry.
  DWORD FreeBlocks();
  DWORD DeviceLineBytes() const;
  // Plane line bytes of the colour-plane kinds.
  DWORD PlaneLineBytes() const;

  ScnLibParamTable* table_ = nullptr;
  ScnDevice* device_ = nullptr;
  HMODULE library_ = nullptr;
  HMODULE profile_ = nullptr;
  DWORD budget_ = 0;
  ScnScanParam* scan_ = nullptr;
  ScnProcessParam* process_ = nullptr;
  const ScnAreaLimitTable* limits_ = nullptr;
  ScnLibImage image_{};
  DWORD total_bytes_ = 0;
  ScnBandInfo band_{};
  DWORD bytes_read_ = 0;
  DWORD sheet_ = 1;
  DWORD side_ = 0;
  DWORD read_bytes_ = 0;
  DWORD side_copy_[kScnSideWords] = {};
  ScnImageFrame frame_{};
  ScnOutputRequest out_;
  DWORD op_ = 0;  // the running transfer's operation

  ScnPfcMakePreviewParamFn make_preview_ = nullptr;
  ScnPfcSetEndCounterResultFn counter_result_ = nullptr;
  ScnLibSetImageFn set_image_ = nullptr;
  ScnLibSetMotionFn set_motion_ = nullptr;
  ScnLibExecuteFn execute_ = nullptr;
  ScnLibCancelFn cancel_ = nullptr;
  ScnLibGetImageFn get_image_ = nullptr;

  ScnStatusHolder step_error_;
  ScnStatusHolder detection_;
  ScnStatusHolder warning_;
};

class ScnFlatbedJob : public ScnJob {
 public:
  DWORD Kind() const override { return kScnKindFlatbed; }
  DWORD GetImageSize(ScnImageFrame* frame, DWORD* progress, DWORD* sheet, DWORD* side) override;
  DWORD GetImageDIB(DWORD reserved, HGLOBAL* out, DWORD* progress, DWORD* sheet, DWORD* side) override;
  DWORD GetImageMemory(BYTE* buffer, DWORD capacity, DWORD reserved, DWORD* written, DWORD* progress,
                       DWORD* sheet, DWORD* side) override;
  DWORD GetImageFile(const char* name, DWORD format, DWORD reserved, DWORD* progress, DWORD* sheet,
                     DWORD* side) override;
  DWORD GetImagePreview(DWORD reserved, HGLOBAL* out, DWORD* progress, const DWORD* palette, DWORD* sheet,
                        DWORD* side) override;
  DWORD GetPageIndex(DWORD sheet, DWORD side, DWORD* out) override;

  virtual DWORD Start(DWORD operation, DWORD detection, DWORD sheet, DWORD side);
  virtual INT RunStep(DWORD id, DWORD* progress);
  virtual void NextSide(DWORD operation, DWORD* sheet, DWORD* side);
  // The side block of side 1 (side not 0) or side 0 from the process parameters.
  DWORD GetSideBlock(DWORD side, DWORD* out) const;
  DWORD MakePreviewParam(ScnScanParam* scan, ScnProcessParam* process, const DWORD* palette);
  virtual DWORD CheckCounters(DWORD sheet, DWORD side);

  // The engine: one step of a transfer of this operation.
  DWORD Transfer(DWORD operation, DWORD* progress, DWORD* sheet, DWORD* side);
  LONG Detection() const { return detection_mode_; }
  // Whether the last step ended its transfer (the table's end was reached).
  bool Ended() const { return ended_; }

 protected:
  // The side whose imprint block a transfer of this kind uses.
  virtual DWORD ImprintSide(DWORD side) const;
  // The step table of size and preview transfers.
  virtual ScnLibParamTable* NewSizeTable() const;
  virtual bool ClearsScanningWord() const { return true; }
  DWORD LatchDetection(DWORD detection);
  // Steps 2 and 8: the feeder settings and the transfer mode, when they changed.
  INT SendFeederSettings(bool feeder, bool clear_flag_a);
  DWORD StartFlatbed(DWORD operation, DWORD detection, DWORD sheet, DWORD side);
  DWORD LoadTable(ScnLibParamTable* table, DWORD operation, DWORD sheet, DWORD side);

  LONG detection_mode_ = -1;
  DWORD sent_feeder_[scnscan::kFeederWords] = {};
  DWORD sent_mode_ = 0;
  DWORD busy_calls_ = 0;
  DWORD busy_since_ = 0;
  bool ended_ = false;
};

class ScnFeederJob : public ScnFlatbedJob {
 public:
  DWORD Kind() const override { return kScnKindFeeder; }
  DWORD GetPageIndex(DWORD sheet, DWORD side, DWORD* out) override;
  DWORD Start(DWORD operation, DWORD detection, DWORD sheet, DWORD side) override;
  INT RunStep(DWORD id, DWORD* progress) override;
  void NextSide(DWORD operation, DWORD* sheet, DWORD* side) override;
  DWORD CheckCounters(DWORD sheet, DWORD side) override;

  DWORD CounterText(BOOL up, INT start, INT step, DWORD sheet, DWORD side, char* text);
  static INT CounterValue(BOOL up, INT start, INT step, DWORD index);
  DWORD ClampReadLines(ScnLibImage* image, ScnBandInfo* band, DWORD bytes);
  DWORD SetReadBytes(ScnLibImage* image, ScnBandInfo* band, DWORD bytes);
  virtual DWORD SetBandBytes(ScnLibImage* image, ScnBandInfo* band, DWORD bytes);

  bool CountersInUse() const { return counters_in_use_; }

 protected:
  ScnLibParamTable* NewSizeTable() const override;
  bool ClearsScanningWord() const override { return false; }
  // The detected page length after a buffer-information read.
  INT ReadLength(bool from_data);

  bool counters_in_use_ = true;
};

class ScnDuplexJob : public ScnFeederJob {
 public:
  DWORD Kind() const override { return kScnKindDuplex; }
  DWORD GetPageIndex(DWORD sheet, DWORD side, DWORD* out) override;
  void NextSide(DWORD operation, DWORD* sheet, DWORD* side) override;

 protected:
  DWORD ImprintSide(DWORD side) const override { return side ? 1 : 0; }
  ScnLibParamTable* NewSizeTable() const override;
};

// Colour that the device delivers as three planes, staged and interleaved
// once the page is complete.
template <class Base>
class ScnPlaneJob : public Base {
 public:
  ~ScnPlaneJob() override;
  DWORD Kind() const override;
  DWORD PrepareRead() override;
  INT ReadBlock(DWORD* total, DWORD* done) override;
  DWORD FinishRead() override;
  DWORD ReadCount() const override { return staged_; }
  DWORD StagedBytes() const { return staged_; }

 protected:
  DWORD Interleave();
  void FreeStaging();
  DWORD SetBandBytes(ScnLibImage* image, ScnBandInfo* band, DWORD bytes);

  HGLOBAL staging_ = nullptr;
  DWORD staged_ = 0;
  DWORD staging_lines_ = 0;  // capacity of the staging buffer in plane-line triples
  DWORD capacity_word_ = 0;  // lines the staging grew to on this page
};

// Nothing to imprint: the size comes from the parameters where no detection
// is asked for, and file and memory transfers without a finished size
// transfer stream the page band by band.
template <class Base>
class ScnPlainJob : public Base {
 public:
  DWORD Kind() const override;
  DWORD GetImageSize(ScnImageFrame* frame, DWORD* progress, DWORD* sheet, DWORD* side) override;
  DWORD GetImageDIB(DWORD reserved, HGLOBAL* out, DWORD* progress, DWORD* sheet, DWORD* side) override;
  DWORD GetImageMemory(BYTE* buffer, DWORD capacity, DWORD reserved, DWORD* written, DWORD* progress,
                       DWORD* sheet, DWORD* side) override;
  DWORD GetImageFile(const char* name, DWORD format, DWORD reserved, DWORD* progress, DWORD* sheet,
                     DWORD* side) override;
  DWORD Start(DWORD operation, DWORD detection, DWORD sheet, DWORD side) override;
  INT RunStep(DWORD id, DWORD* progress) override;
  DWORD StopImageTransfer() override;

  // Band operations.
  INT PrepareBand();
  DWORD PrepareBandBuffers();
  void NextBand();
  DWORD PadBand(DWORD offset, DWORD* count);
  INT DeliverBandToMemory();
  INT FinishBandFile();
  INT ReadBand();
  void SetBandPosition(DWORD k);

  bool SizeDone() const { return size_done_; }
  const ScnImageFrame& CachedFrame() const { return cache_; }
  DWORD BandCode() const { return band_code_; }
  DWORD ExpectedBytes() const { return expected_; }

 protected:
  INT BandStep(DWORD* progress);
  // Whether the device's end of this page sets its length.
  bool PageFromData() const;
  // Whether this call is on the page whose size serves the whole job.
  bool FirstPage(DWORD sheet, DWORD side) const;
  ScnImageFrame FrameFromParams() const;
  // The size transfer into the cache; -2 (or the frame for kind 11) when it ends.
  DWORD SizeIntoCache(DWORD* progress, DWORD* sheet, DWORD* side);
  void EndOutput(DWORD rc);

  LONG first_op_ = -1;
  ScnImageFrame cache_{};
  bool size_done_ = false;
  DWORD size_status_ = 0;  // a library warning of the size transfer, answered with the frame
  DWORD band_code_ = 0;
  DWORD expected_ = 0;
  DWORD waiting_ = 0;
  DWORD delivered_ = 0;
  bool band_path_ = false;
};

using ScnFlatbedPlaneJob = ScnPlaneJob<ScnFlatbedJob>;
using ScnFeederPlaneJob = ScnPlaneJob<ScnFeederJob>;
using ScnDuplexPlaneJob = ScnPlaneJob<ScnDuplexJob>;
using ScnFlatbedPlainJob = ScnPlainJob<ScnFlatbedJob>;
using ScnFeederPlainJob = ScnPlainJob<ScnFeederJob>;
using ScnDuplexPlainJob = ScnPlainJob<ScnDuplexJob>;

extern template class ScnPlaneJob<ScnFlatbedJob>;
extern template class ScnPlaneJob<ScnFeederJob>;
extern template class ScnPlaneJob<ScnDuplexJob>;
extern template class ScnPlainJob<ScnFlatbedJob>;
extern template class ScnPlainJob<ScnFeederJob>;
extern template class ScnPlainJob<ScnDuplexJob>;

// The job factory: the kind for the settings and the job object.
class ScnJobFactory {
 public:
  // The kind number, or 0x1010 through *status when the settings have none.
  static DWORD SelectKind(const ScnScanParam* scan, const ScnProcessParam* process, DWORD* kind);
  static DWORD CreateJob(ScnJob** out, ScnScanParam* scan, ScnProcessParam* process,
                         const ScnAreaLimitTable* limits, HMODULE library, HMODULE profile, ScnDevice* device,
                         const char* folder, DWORD budget);
  static void DeleteJob(ScnJob** slot);
};

// Expands a date and time template into `out` (at least the template's length
// plus one bytes).
DWORD ScnExpandDateTemplate(const char* text, char* out);
INT ScnClampCounter(INT value);
