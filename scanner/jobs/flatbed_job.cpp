// The step engine, and the flatbed job whose forms the other kinds build on.
#include <cstring>
#include <new>

#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

// Tells whether the table's value for a step keeps the transfer open: -2 to -5 do so for every
// operation, -1 just for memory reads, where the caller comes back for the next part.
bool Continues(INT value, DWORD operation) {
  return (value <= -2 && value >= -5) || (value == -1 && operation == kScnOpMemory);
}

}  // namespace

DWORD ScnFlatbedJob::LatchDetection(DWORD detection) {
  // A negative mode means none is chosen yet; once a value is latched, later arguments are
  // ignored.
  if (detection_mode_ < 0) detection_mode_ = static_cast<LONG>(detection);
  return static_cast<DWORD>(detection_mode_);
}

DWORD ScnFlatbedJob::ImprintSide(DWORD) const {
  // A one-sided job imprints the back-side block when the settings say so.
  return scan_->w[kBackSide] ? 1 : 0;
}

ScnLibParamTable* ScnFlatbedJob::NewSizeTable() const { return new (std::nothrow) ScnLibParamTablePreview(); }

DWORD ScnFlatbedJob::GetSideBlock(DWORD side, DWORD* out) const {
  if (!out) return kScnMissing;
  std::memcpy(out, process_->Side(side), kScnSideBytes);
  return kScnOk;
}

// Takes ownership of the table: it is deleted when Load fails and kept in table_ otherwise. The
// old table goes only after the new one has loaded, so a failed load leaves table_ and op_ as they
// were.
DWORD ScnFlatbedJob::LoadTable(ScnLibParamTable* table, DWORD operation, DWORD sheet, DWORD side) {
  if (!table) return kScnNoMemory;
  const DWORD rc = table->Load(operation, static_cast<DWORD>(detection_mode_), sheet > 3 ? 3 : sheet, side);
  if (rc) {
    delete table;
    return rc;
  }
  DeleteTable();
  table_ = table;
  op_ = operation;
  busy_calls_ = 0;
  return kScnOk;
}

DWORD ScnFlatbedJob::StartFlatbed(DWORD operation, DWORD detection, DWORD sheet, DWORD side) {
  LatchDetection(detection);
  // Cleared for every start, so imprint areas or output flags of the last transfer do not reach
  // this one.
  std::memset(side_copy_, 0, sizeof(side_copy_));
  if (operation > kScnOpMemory) return kScnParamNoTable;
  switch (operation) {
    case kScnOpSize:
      if (ClearsScanningWord()) scan_->w[kScanning] = 0;
      GetSideBlock(ImprintSide(side), side_copy_);
      return LoadTable(NewSizeTable(), operation, sheet, side);
    case kScnOpPreview:
      side_copy_[scnside::kDibOutput] = 1;
      return LoadTable(NewSizeTable(), operation, sheet, side);
    case kScnOpDib:
      side_copy_[scnside::kDibOutput] = 1;
      break;
    case kScnOpFile: {
      // The name has to be in out_ before the start; GetImageFile stores it there just before it
      // calls Transfer.
      side_copy_[scnside::kFileOutput] = 1;
      BYTE* b = ScnSideBytes(side_copy_);
      std::memcpy(b + scnside::kFileNameByte, out_.file_name, scnside::kFileNameBytes);
      ScnPutWord(b, scnside::kFileFormatByte, out_.file_format);
      break;
    }
    default:
      break;
  }
  return LoadTable(new (std::nothrow) ScnLibParamTableFlatbed(), operation, sheet, side);
}

DWORD ScnFlatbedJob::Start(DWORD operation, DWORD detection, DWORD sheet, DWORD side) {
  return StartFlatbed(operation, detection, sheet, side);
}

// Runs one step of the table per call. Without a table it starts one first; then NextStep names
// the step, RunStep does it, SetCursor records the outcome and the table's list turns that into
// the return value. The caller repeats the call while Continues holds.
DWORD ScnFlatbedJob::Transfer(DWORD operation, DWORD* progress, DWORD* sheet, DWORD* side) {
  sheet_ = *sheet;
  side_ = *side;
  ended_ = false;
  if (!table_) {
    if (DWORD rc = Start(operation, scan_->w[kDetection], *sheet, *side)) return rc;
  }
  DWORD id = 0;
  if (DWORD rc = table_->NextStep(&id)) {
    DeleteTable();
    return rc;
  }
  INT outcome = RunStep(id, progress);
  // A device that stays not ready, or a library that keeps running, ends the
  // step with an error instead of holding the caller for ever.
  if (outcome == kScnStepNotReady || (id == 770 && outcome == kScnStepRunning)) {
    const DWORD now = GetTickCount();
    // Both limits count from the first busy call. The unsigned difference stays right when
    // GetTickCount wraps to zero.
    if (busy_calls_++ == 0) busy_since_ = now;
    if (busy_calls_ > kBusyCalls || now - busy_since_ > kBusyTimeMs) {
      busy_calls_ = 0;
      outcome = Fail(kScnTimedOut);
    }
  } else {
    busy_calls_ = 0;
  }
  table_->SetCursor(id, static_cast<DWORD>(outcome));
  // A failed step leaves the table in place, so OperateScanner still answers kScnTransferRunning
  // and StopImageTransfer has a transfer to end.
  if (outcome == kScnStepFailed) {
    const DWORD rc = step_error_.TakePending();
    return rc ? rc : kScnMissing;
  }
  INT value = 0;
  // A step or outcome the table does not list ends the transfer with the
  // table's error; nothing was delivered, so no page is counted.
  if (DWORD rc = table_->GetListValue(id, outcome, &value)) {
    DeleteTable();
    return rc;
  }
  if (Continues(value, op_)) return static_cast<DWORD>(value);
  // A warning kept by Execute surfaces here, at the end, and only when the table's own value is
  // zero.
  const DWORD status = warning_.TakePending();
  const DWORD ended = op_;
  ended_ = true;
  DeleteTable();
  // Asking for the size delivers no page, so sheet and side stay as they are for the read that
  // follows.
  if (ended != kScnOpSize) NextSide(ended, sheet, side);
  return value != 0 ? static_cast<DWORD>(value) : status;
}

// Sends the feeder words and the transfer mode only when they differ from those last sent.
// sent_feeder_ holds the words as they stand in scan_, not the adjusted copy, so the next
// comparison is like with like.
INT ScnFlatbedJob::SendFeederSettings(bool feeder, bool clear_flag_a) {
  if (clear_flag_a) scan_->w[kFeederFlagA] = 0;
  const DWORD* now = scan_->w + kFeeder;
  if (std::memcmp(now, sent_feeder_, sizeof(sent_feeder_)) != 0) {
    DWORD words[kFeederWords];
    std::memcpy(words, now, sizeof(words));
    // Word 0 switches the feeder on; the flatbed form also sends flag A as zero, and flag B goes
    // out as zero in both.
    words[0] = feeder ? 1 : 0;
    if (!feeder) words[kFeederFlagA - kFeeder] = 0;
    words[kFeederFlagB - kFeeder] = 0;
    if (DWORD rc = device_->SetFeederMode(words)) return Fail(rc);
    // Stored after the device has accepted the words, so a refused setting is sent again on the
    // next try.
    std::memcpy(sent_feeder_, now, sizeof(sent_feeder_));
  }
  if (scan_->w[kTransferMode] != sent_mode_) {
    if (DWORD rc = device_->SetTransferMode(scan_->w[kTransferMode])) return Fail(rc);
    sent_mode_ = scan_->w[kTransferMode];
  }
  return kScnStepDone;
}

INT ScnFlatbedJob::RunStep(DWORD id, DWORD* progress) {
  INT outcome;
  switch (id) {
    case 1:
      outcome = Result(CheckCounters(sheet_, side_));
      break;
    case 2:
    case 8:
      outcome = SendFeederSettings(false, false);
      break;
    default:
      return RunCommonStep(id, progress);
  }
  SetProgress(id, outcome, 0, 0, progress);
  return outcome;
}

void ScnFlatbedJob::NextSide(DWORD operation, DWORD* sheet, DWORD* side) {
  if (operation == kScnOpSize || !sheet || !side) return;
  *sheet = 1;
  *side = 0;
}

// A flatbed page always has index 0, so counters print their start value.
DWORD ScnFlatbedJob::GetPageIndex(DWORD, DWORD, DWORD* out) {
  if (!out) return kScnMissing;
  *out = 0;
  return kScnOk;
}

DWORD ScnFlatbedJob::MakePreviewParam(ScnScanParam* scan, ScnProcessParam* process, const DWORD* palette) {
  if (!scan || !process || !make_preview_) return kScnMissing;
  if (DWORD rc = make_preview_(scan, process); rc & 0xFFFF) return rc;
  DWORD* p = process->w;
  p[scnproc::kLines] = scan->w[kLength];
  if (palette)
    std::memcpy(p + scnproc::kPalette, palette, kScnPaletteWords * sizeof(DWORD));
  else
    std::memset(p + scnproc::kPalette, 0, kScnPaletteWords * sizeof(DWORD));
  const DWORD type = p[scnproc::kType];
  DWORD bits, index;
  switch (type) {
    case kScnTypeBiLevel:
    case kScnTypeHalftone:
      bits = 1, index = 1;
      break;
    case kScnTypeGray:
    case kScnTypeColour5:
      bits = 8, index = 0xFF;
      break;
    case kScnTypeColourBits:
    case kScnTypeColourHalftone:
      bits = 4, index = 7;
      break;
    case kScnTypeColour:
      bits = 24, index = 0;
      break;
    default:
      return kScnBadImageType;
  }
  p[scnproc::kOutputBits] = bits;
  // The index sits in the low byte with white above it: bi-level gives 0xFFFFFF01.
  p[scnproc::kBackground] = index | 0xFFu << 8 | 0xFFu << 16 | 0xFFu << 24;
  p[scnproc::kAlignment] = 32;
  const bool planes = type == kScnTypeColourBits || type == kScnTypeColourHalftone;
  p[scnproc::kInputBits] = planes ? 3 : bits;
  p[scnproc::kPlanar] = planes ? 1 : 0;
  // Saved first: the next line replaces the width with the rounded one, while the process
  // parameters below go on using the width before rounding.
  scan->w[kWidthBeforeRounding] = scan->w[kWidth];
  scan->w[kWidth] = ScnRoundWidth(scan->w[kWidth], type == kScnTypeColour5 ? kScnTypeColour : type);
  p[scnproc::kWidth] = scan->w[kWidthBeforeRounding];
  p[scnproc::kLinesCopy] = scan->w[kLength];
  p[scnproc::kBytesPerLine] = ScnBytesPerLineEx(scan->w[kWidthBeforeRounding], bits, 32, FALSE);
  // The pixels a padded line has room for: 304 bytes at 24 bits give 2432 / 24 = 101. The 8ull
  // keeps the product from overflowing.
  p[scnproc::kPixels] = static_cast<DWORD>(p[scnproc::kBytesPerLine] * 8ull / bits);
  return kScnOk;
}

// ---- the image calls: argument checks, the output request, one step

DWORD ScnFlatbedJob::GetImageSize(ScnImageFrame* frame, DWORD* progress, DWORD* sheet, DWORD* side) {
  if (!frame || !progress || !sheet || !side) return kScnMissing;
  out_.frame = frame;
  return Transfer(kScnOpSize, progress, sheet, side);
}

DWORD ScnFlatbedJob::GetImageDIB(DWORD, HGLOBAL* out, DWORD* progress, DWORD* sheet, DWORD* side) {
  if (!out || !progress || !sheet || !side) return kScnMissing;
  out_.handle_out = out;
  return Transfer(kScnOpDib, progress, sheet, side);
}

// The caller repeats the call until the image is through; out_.delivered is not touched here
// because it carries the position from one call to the next.
DWORD ScnFlatbedJob::GetImageMemory(BYTE* buffer, DWORD capacity, DWORD reserved, DWORD* written,
                                    DWORD* progress, DWORD* sheet, DWORD* side) {
  if (!buffer || !written || !progress || !sheet || !side) return kScnMissing;
  out_.buffer = buffer;
  out_.written = written;
  out_.capacity = capacity;
  out_.reserved = reserved;
  *written = 0;
  return Transfer(kScnOpMemory, progress, sheet, side);
}

DWORD ScnFlatbedJob::GetImageFile(const char* name, DWORD format, DWORD, DWORD* progress, DWORD* sheet,
                                  DWORD* side) {
  if (!name || !progress || !sheet || !side) return kScnMissing;
  if (!table_) {
    // At most 259 characters of the name are kept.
    std::memset(out_.file_name, 0, sizeof(out_.file_name));
    for (DWORD i = 0; i + 1 < sizeof(out_.file_name) && name[i]; ++i) out_.file_name[i] = name[i];
    out_.file_format = format;
  }
  return Transfer(kScnOpFile, progress, sheet, side);
}

DWORD ScnFlatbedJob::GetImagePreview(DWORD, HGLOBAL* out, DWORD* progress, const DWORD* palette, DWORD* sheet,
                                     DWORD* side) {
  if (!out || !progress || !sheet || !side) return kScnMissing;
  out_.handle_out = out;
  // Done once, before the first step, so the parameters are not rebuilt while the transfer runs.
  // Transfer then finds table_ set and does not start again.
  if (!table_) {
    if (DWORD rc = MakePreviewParam(scan_, process_, palette)) return rc;
    // Twice the bytes of the whole image at the rounded width, worked out in 64 bits and held at
    // 0xFFFFFFFF when it is larger.
    const unsigned long long budget =
        static_cast<unsigned long long>(ScnBytesPerLineEx(scan_->w[kWidth], process_->w[scnproc::kOutputBits],
                                                          process_->w[scnproc::kAlignment], FALSE)) *
        scan_->w[kLength] * 2;
    budget_ = budget > 0xFFFFFFFFull ? 0xFFFFFFFF : static_cast<DWORD>(budget);
    if (DWORD rc = Start(kScnOpPreview, scan_->w[kDetection], *sheet, *side)) return rc;
  }
  return Transfer(kScnOpPreview, progress, sheet, side);
}
