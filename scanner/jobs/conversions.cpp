// Conversions of the data the device delivers (lines padded to 32 bits, colour
// as 24-bit pixels or as three planes) into the job's layout: lines padded to
// a multiple of 4 bytes, colour as interleaved pixels. A converting operation
// replaces the block and leaves the caller's block, line size and length
// unchanged when it fails.
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

// A new block for a converted image; the old one is freed when it is done.
struct Replacement {
  ScnLockedBlock block;
  const BYTE* source = nullptr;
  HGLOBAL source_handle = nullptr;

  // On success both blocks stay locked until Commit, and a caller that gives up in between has to
  // undo both itself. On failure the old block is left unlocked and still belongs to the caller.
  DWORD Begin(HGLOBAL old, unsigned long long bytes, DWORD lock_failure) {
    source_handle = old;
    source = static_cast<const BYTE*>(GlobalLock(old));
    if (!source) return lock_failure;
    block = ScnAllocLocked(bytes);
    if (!block.handle) {
      GlobalUnlock(old);
      return kScnNoMemory;
    }
    return kScnOk;
  }
  // Hands the new block to the caller and frees the old one.
  void Commit(HGLOBAL* slot) {
    // Both data pointers end here, so every line must have been copied before. The old handle is
    // freed through the saved copy, and the slot then takes the new one.
    GlobalUnlock(source_handle);
    ScnFreeHandle(&source_handle);
    GlobalUnlock(block.handle);
    *slot = block.handle;
  }
};

}  // namespace

// Sends gray and bit data to AlignLines, and 24-bit colour to AlignColourLines only when its lines
// need it. Colour that needs no change returns kScnOk with all four values as they came.
DWORD ScnJob::ConvertBlock(DWORD type, DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block) {
  if (!line || !alignment || !length || !block || !*block) return kScnMissing;
  // No data counts as success. This also has to come before the remainder below, which would
  // divide by a zero line size.
  if (*length == 0 || *line == 0) return kScnOk;
  if (*length % *line) return kScnNotWholeLines;
  if (type != kScnTypeColour) return AlignLines(line, alignment, length, block);
  // Full colour is realigned when the device's lines carry more than the
  // page's width, and whenever its line size is not the page's own (a page
  // whose width is not a multiple of 4 pixels would otherwise be sheared).
  const bool wanted = scan_->w[kCompression] != 0 || scan_->w[kByte59] == 1 || scan_->w[kPreviewPlanes] == 1;
  // A zero band line size gives nothing to compare with; then only the three scan words can ask
  // for realignment.
  if (wanted || (band_.bytes_per_line && *line != band_.bytes_per_line))
    return AlignColourLines(line, alignment, length, block);
  return kScnOk;
}

// Rounds the line size up to a multiple of 4 and copies line by line, filling the added bytes:
// 13-byte lines become 16 bytes with 3 of padding. Line size and length change only after the new
// block is in place.
DWORD ScnJob::AlignLines(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block) {
  if (!line || !alignment || !length || !block || !*block || *line == 0) return kScnMissing;
  const DWORD l = *line, l4 = (l + 3) / 4 * 4;
  *alignment = 32;
  if (l == l4) return kScnOk;
  const DWORD lines = *length / l;
  Replacement r;
  if (DWORD rc = r.Begin(*block, static_cast<unsigned long long>(lines) * l4, kScnMissing)) return rc;
  // The loop reads lines x l bytes, and the length is only the caller's word, so it is held
  // against the real block before the first copy.
  if (GlobalSize(*block) < static_cast<SIZE_T>(lines) * l) {
    GlobalUnlock(*block);
    ScnFreeHandle(&r.block.handle);
    return kScnMissing;
  }
  const BYTE pad = scan_->w[kReverse] == 1 ? 0 : 0xFF;
  for (DWORD y = 0; y < lines; ++y) {
    std::memcpy(r.block.data + static_cast<size_t>(y) * l4, r.source + static_cast<size_t>(y) * l, l);
    if (pad) std::memset(r.block.data + static_cast<size_t>(y) * l4 + l, pad, l4 - l);
  }
  r.Commit(block);
  *line = l4;
  *length = lines * l4;
  return kScnOk;
}

// Takes the target line from the page width, not from the device's line size: 10 pixels need 30
// bytes and make a 32-byte line. Whatever a device line carries beyond the page's pixels is
// dropped.
DWORD ScnJob::AlignColourLines(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block) {
  if (!line || !alignment || !length || !block || !*block || *line == 0) return kScnMissing;
  const DWORD l = *line, w = image_.w[scnproc::kWidth];
  const DWORD l24 = ScnBytesPerLineEx(w, 24, 32, FALSE);
  if (l24 == 0) return kScnZeroLine;
  const DWORD lines = *length / l;
  Replacement r;
  if (DWORD rc = r.Begin(*block, static_cast<unsigned long long>(lines) * l24, kScnMissing)) return rc;
  if (GlobalSize(*block) < static_cast<SIZE_T>(lines) * l) {
    GlobalUnlock(*block);
    ScnFreeHandle(&r.block.handle);
    return kScnMissing;
  }
  // The pixels of a line, never more than either line holds.
  DWORD copy = 3 * w;
  // These two limits keep the copy inside both lines. For a 10-pixel page and 28-byte device
  // lines, 28 bytes are copied and the last 4 of the 32 are filled with the padding value.
  if (copy > l) copy = l;
  if (copy > l24) copy = l24;
  const BYTE pad = scan_->w[kReverse] == 1 ? 0 : 0xFF;
  for (DWORD y = 0; y < lines; ++y) {
    BYTE* to = r.block.data + static_cast<size_t>(y) * l24;
    std::memcpy(to, r.source + static_cast<size_t>(y) * l, copy);
    if (l24 > l && pad) std::memset(to + l, pad, l24 - l);
  }
  r.Commit(block);
  *line = l24;
  *length = lines * l24;
  *alignment = 32;
  return kScnOk;
}

// Spreads one plane's bits over bytes of two pixels, the left pixel in the high half. Planes 0, 1
// and 2 own the bits 4, 2 and 1 of each half. For plane 0, 0xA0 sets 0x40 in the first two output
// bytes and moves the offset on by 4.
DWORD ScnJob::PackPlaneBits(BYTE* output, DWORD* offset, BYTE plane_byte, DWORD plane, DWORD bits) {
  if (!output || !offset || plane > 2) return kScnMissing;
  const BYTE high = static_cast<BYTE>(0x40 >> plane), low = static_cast<BYTE>(0x04 >> plane);
  for (DWORD k = 0; k < bits && k < 8; ++k) {
    // Bits are only added, which lets three planes share a byte; the caller must see that the
    // output starts at zero.
    if (plane_byte & (0x80 >> k)) output[*offset] |= (k % 2 == 0) ? high : low;
    // The offset moves after the second pixel of a byte. An odd bit count leaves it on a
    // half-filled byte, so such a count fits only the last call of a plane's line.
    if (k % 2 == 1) ++*offset;
  }
  return kScnOk;
}

namespace {

// The staging buffer and the page buffer of an interleave, both locked, and
// how many whole lines of each fit.
struct PlaneSource {
  const BYTE* staging = nullptr;
  BYTE* page = nullptr;
  HGLOBAL staging_handle = nullptr, page_handle = nullptr;
  DWORD lines = 0;  // plane lines to interleave

  DWORD Lock(HGLOBAL s, HGLOBAL p) {
    staging_handle = s;
    page_handle = p;
    staging = static_cast<const BYTE*>(GlobalLock(s));
    page = static_cast<BYTE*>(GlobalLock(p));
    if (!staging || !page) {
      Unlock();
      return kScnNoMemory;
    }
    return kScnOk;
  }
  // The pointers show which locks are held, so this also serves a Lock that got only one of the
  // two, and a second call does nothing.
  void Unlock() {
    if (staging) GlobalUnlock(staging_handle);
    if (page) GlobalUnlock(page_handle);
    staging = nullptr;
    page = nullptr;
  }
};

// Locks both buffers and settles the line count as the smallest of what is staged, what the
// staging block holds, what the page block holds and the band's capacity. On kScnOk the caller
// must call Unlock.
DWORD BeginInterleave(const ScnBandInfo* band, DWORD staged, DWORD plane_line, HGLOBAL staging,
                      PlaneSource* src) {
  if (staged % plane_line) return kScnNotWholeLines;
  if (DWORD rc = src->Lock(staging, ScnWordHandle(band->handle))) return rc;
  // Lines that the staging holds for all three planes, and that the page
  // buffer can take.
  DWORD lines = staged / (3 * plane_line);
  const SIZE_T stage_size = GlobalSize(staging);
  if (static_cast<unsigned long long>(lines) * 3 * plane_line > stage_size)
    lines = static_cast<DWORD>(stage_size / (3ull * plane_line));
  const DWORD bpl = band->bytes_per_line;
  const SIZE_T page_size = GlobalSize(ScnWordHandle(band->handle));
  // A band without a line size takes no lines, which also avoids dividing by zero.
  const DWORD fit = bpl ? static_cast<DWORD>(page_size / bpl) : 0;
  if (lines > fit) lines = fit;
  if (lines > band->line_capacity) lines = band->line_capacity;
  src->lines = lines;
  return kScnOk;
}

}  // namespace

DWORD ScnJob::InterleavePlanes(ScnLibImage* image, ScnBandInfo* band, DWORD staged, DWORD plane_line,
                               HGLOBAL staging, DWORD* staged_word) {
  if (!image || !band || !staged_word) return kScnMissing;
  if (staged == 0 || plane_line == 0) return kScnOk;
  PlaneSource src;
  if (DWORD rc = BeginInterleave(band, staged, plane_line, staging, &src)) return rc;
  // Plane starts follow the staged amount, not src.lines, which may have been cut. With 3000 bytes
  // staged in 100-byte lines the planes start at 0, 1000 and 2000 even when the page takes only 8
  // lines.
  const DWORD plane = staged / (3 * plane_line) * plane_line;  // bytes of one staged plane
  DWORD width = image->w[scnproc::kWidth];
  // The width is cut to the staged line and then to a third of the page line, so no pixel is read
  // from or written to the next line.
  if (width > plane_line) width = plane_line;
  if (3 * width > band->bytes_per_line) width = band->bytes_per_line / 3;
  for (DWORD c = 0; c < 3; ++c) {
    for (DWORD y = 0; y < src.lines; ++y) {
      const BYTE* from = src.staging + static_cast<size_t>(c) * plane + static_cast<size_t>(y) * plane_line;
      BYTE* to = src.page + static_cast<size_t>(y) * band->bytes_per_line + c;
      for (DWORD x = 0; x < width; ++x) to[3 * x] = from[x];
    }
  }
  src.Unlock();
  return kScnOk;
}

DWORD ScnJob::InterleaveBitPlanes(ScnLibImage* image, ScnBandInfo* band, DWORD staged, DWORD plane_line,
                                  HGLOBAL staging, DWORD* staged_word) {
  if (!image || !band || !staged_word) return kScnMissing;
  if (staged == 0 || plane_line == 0) return kScnOk;
  PlaneSource src;
  if (DWORD rc = BeginInterleave(band, staged, plane_line, staging, &src)) return rc;
  const DWORD plane = staged / (3 * plane_line) * plane_line;
  DWORD width = image->w[scnproc::kWidth];
  if (width > 8 * plane_line) width = 8 * plane_line;
  // Two pixels share a page byte, so the page line holds twice its bytes in pixels.
  if ((width + 1) / 2 > band->bytes_per_line) width = 2 * band->bytes_per_line;
  for (DWORD y = 0; y < src.lines; ++y) {
    BYTE* out = src.page + static_cast<size_t>(y) * band->bytes_per_line;
    // PackPlaneBits only sets bits, so what the page buffer held before must go first, once per
    // line and ahead of all three planes.
    std::memset(out, 0, (width + 1) / 2);
    for (DWORD c = 0; c < 3; ++c) {
      const BYTE* from = src.staging + static_cast<size_t>(c) * plane + static_cast<size_t>(y) * plane_line;
      DWORD offset = 0;
      for (DWORD i = 0; i < width / 8; ++i) PackPlaneBits(out, &offset, from[i], c, 8);
      // A width of 20 takes two full bytes and then 4 bits of the third, ending at offset 10, the
      // number of bytes cleared above.
      if (width % 8) PackPlaneBits(out, &offset, from[width / 8], c, width % 8);
    }
  }
  src.Unlock();
  return kScnOk;
}

DWORD ScnJob::PlanarToPacked24(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block) {
  if (!line || !alignment || !length || !block || !*block || *line < 3) return kScnMissing;
  // Each line holds its three planes one after another, a third of the line apiece: in a 30-byte
  // line they start at 0, 10 and 20. One or two bytes left over by the division are not read.
  const DWORD l = *line, third = l / 3;
  DWORD w = image_.w[scnproc::kWidth];
  // A missing page width, or one wider than a plane, falls back to the plane's own bytes, so the
  // reads stay within each third.
  if (w == 0 || w > third) w = third;
  const DWORD out_line = ScnBytesPerLineEx(w, 24, 32, FALSE);
  const DWORD lines = *length / l;
  Replacement r;
  if (DWORD rc = r.Begin(*block, static_cast<unsigned long long>(lines) * out_line, kScnMissing)) return rc;
  const BYTE pad = scan_->w[kReverse] == 1 ? 0 : 0xFF;
  for (DWORD y = 0; y < lines; ++y) {
    const BYTE* from = r.source + static_cast<size_t>(y) * l;
    BYTE* to = r.block.data + static_cast<size_t>(y) * out_line;
    for (DWORD x = 0; x < w; ++x)
      for (DWORD c = 0; c < 3; ++c) to[3 * x + c] = from[c * third + x];
    if (pad) std::memset(to + 3 * w, pad, out_line - 3 * w);
  }
  r.Commit(block);
  *line = out_line;
  *length = lines * out_line;
  *alignment = 32;
  return kScnOk;
}

DWORD ScnJob::PlanarBitsToPacked4(DWORD* line, DWORD* alignment, DWORD* length, HGLOBAL* block) {
  if (!line || !alignment || !length || !block || !*block || *line < 3) return kScnMissing;
  // The width comes from the line itself, not from the page: 9 bytes give planes of 3 bytes, 24
  // pixels and 12 output bytes.
  const DWORD l = *line, third = l / 3, w = third * 8;
  const DWORD out_line = ScnBytesPerLineEx(w, 4, 32, FALSE);
  const DWORD lines = *length / l;
  Replacement r;
  if (DWORD rc = r.Begin(*block, static_cast<unsigned long long>(lines) * out_line, kScnMissing)) return rc;
  for (DWORD y = 0; y < lines; ++y) {
    const BYTE* from = r.source + static_cast<size_t>(y) * l;
    BYTE* to = r.block.data + static_cast<size_t>(y) * out_line;
    for (DWORD c = 0; c < 3; ++c) {
      // Starting again at 0 lays each plane over the same output bytes, where the three bits of a
      // pixel meet.
      DWORD offset = 0;
      for (DWORD i = 0; i < third; ++i) PackPlaneBits(to, &offset, from[c * third + i], c, 8);
    }
    const DWORD used = (w + 1) / 2;
    if (out_line > used && scan_->w[kReverse] != 1) std::memset(to + used, 0x77, out_line - used);
  }
  r.Commit(block);
  *line = out_line;
  *length = lines * out_line;
  *alignment = 32;
  return kScnOk;
}
