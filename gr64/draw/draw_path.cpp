/*
 * Turns a GDI path into display-list records, or into a bare outline block for glyphs. Enumerate
 * walks the PATHOBJ and pushes 32-bit words through a Words writer, while Scan gathers the totals
 * behind the header, flags and word count. The same walk with a writer that has no buffer measures
 * the path. Record writers reserve queue space first, fill it, then trim the surplus. The
 * enumeration position lives in the PATHOBJ, so a full pass has to start with PATHOBJ_vEnumStart.
 */
#include "gr64/draw/draw_path.h"

#include <cstring>

#include "gr64/draw/draw_state.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/records/dl_records.h"
#include "gr64/stream/out_stream.h"

namespace {

constexpr DWORD kHeader = 28;
constexpr ULONG kPathLimit = 5000;
// Above this reservation the path is measured before it is reserved.
constexpr DWORD64 kOptimisticLimit = 4u << 20;

// Writes 32-bit words into [base, base + cap); with no base it only counts.
// A word that would pass the end marks the writer overflowed.
struct Words {
  BYTE* base = nullptr;
  DWORD64 cap = 0;
  DWORD64 at = 0;
  bool overflow = false;
  // Fills in a word already passed over, without moving `at`; Enumerate needs it for the segment
  // count, known only when the subpath ends.
  void Put(DWORD64 pos, DWORD v) {
    if (!base) return;
    if (pos + 4 > cap) {
      overflow = true;
      return;
    }
    std::memcpy(base + pos, &v, 4);
  }
  // `at` moves on while counting, so it ends as the needed size; after an overflow it stays put
  // and must not be read as that size.
  void Push(DWORD v) {
    if (base && at + 4 > cap) {
      overflow = true;
      return;
    }
    if (base) std::memcpy(base + at, &v, 4);
    at += 4;
  }
};

struct Scan {
  DWORD lines = 0, curves = 0, subs = 0;
  bool closed = false;  // some subpath closed
  bool curvesSeen = false;
  bool bad = false;    // Bezier data not in threes
  bool empty = false;  // an enumeration gave no points
};

// A line takes 3 words (tag, x, y), a curve 7 (tag and three points), a subpath start 3 (segment
// count, x, y). Two subpaths of 2 lines each give 12 + 6 + 1 = 19.
DWORD WordCount(const Scan& s) { return 3 * s.lines + 7 * s.curves + 3 * s.subs + (s.subs > 1 ? 1 : 0); }

// Enumerates from the path's current position into `w`, the offsets added to
// every coordinate. With `one` it stops after the first subpath ends. `more`
// tells whether the path holds more data after what was read.
void Enumerate(PATHOBJ* ppo, Words& w, LONG dx, LONG dy, bool one, Scan& scan, bool& more, bool& thisClosed) {
  bool open = false;
  DWORD64 countAt = 0;
  DWORD segs = 0;
  thisClosed = false;
  more = false;
  auto endSub = [&] {
    if (!open) return;
    w.Put(countAt, segs);
    open = false;
  };
  do {
    PATHDATA pd{};
    more = PATHOBJ_bEnum(ppo, &pd) != FALSE;
    // An empty batch has no pptfx[0] to read; `continue` still tests the loop condition, so the
    // walk ends when GDI has no more.
    if (pd.count == 0 || !pd.pptfx) {
      scan.empty = true;
      if (pd.flags & PD_ENDSUBPATH) endSub();
      continue;
    }
    ULONG first = 0;
    // A batch may carry on the subpath of the one before. If none is open it starts one, and its
    // first point is the start, not a segment.
    if ((pd.flags & PD_BEGINSUBPATH) || !open) {
      endSub();
      open = true;
      segs = 0;
      scan.subs += 1;
      countAt = w.at;
      w.Push(0);
      w.Push(static_cast<DWORD>(pd.pptfx[0].x + dx));
      w.Push(static_cast<DWORD>(pd.pptfx[0].y + dy));
      first = 1;
    }
    ULONG n = pd.count - first;
    if (pd.flags & PD_BEZIERS) {
      // A batch of 7 points that begins a subpath leaves 6, two curves. Returning here leaves the
      // segment count at 0, so callers must drop what was written.
      if (n % 3) {
        scan.bad = true;
        return;
      }
      for (ULONG i = first; i < pd.count; i += 3) {
        w.Push(1);
        for (ULONG k = 0; k < 3; ++k) {
          w.Push(static_cast<DWORD>(pd.pptfx[i + k].x + dx));
          w.Push(static_cast<DWORD>(pd.pptfx[i + k].y + dy));
        }
        ++segs;
        ++scan.curves;
      }
      scan.curvesSeen = true;
    } else {
      for (ULONG i = first; i < pd.count; ++i) {
        w.Push(0);
        w.Push(static_cast<DWORD>(pd.pptfx[i].x + dx));
        w.Push(static_cast<DWORD>(pd.pptfx[i].y + dy));
        ++segs;
        ++scan.lines;
      }
    }
    // Closing is kept as a flag; no line back to the start is added.
    if (pd.flags & PD_CLOSEFIGURE) {
      scan.closed = true;
      thisClosed = true;
    }
    if (pd.flags & PD_ENDSUBPATH) {
      endSub();
      // `more` keeps the last answer of PATHOBJ_bEnum, so the caller can go on from here with the
      // next subpath.
      if (one) break;
    }
  } while (more && !w.overflow);
  endSub();
}

RECTL BoundsOf(PATHOBJ* ppo) {
  RECTFX b{};
  PATHOBJ_vGetBounds(ppo, &b);
  // From 28.4 fixed point to whole pixels, rounding down: 24 (1.5) gives 1.
  return RECTL{b.xLeft >> 4, b.yTop >> 4, b.xRight >> 4, b.yBottom >> 4};
}

void Header(BYTE* r, bool curves, BYTE flags, DWORD length, const RECTL& bounds, DWORD words) {
  std::memset(r, 0, kHeader);
  r[0] = curves ? kDlPathCurves : kDlPathLines;
  r[2] = flags;
  std::memcpy(r + 4, &length, 4);
  const LONG b[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
  std::memcpy(r + 8, b, 16);
  std::memcpy(r + 24, &words, 4);
}

// Reserves `bytes` (rounded up to 4) or null.
BYTE* Reserve(PdevRecord* pdev, DWORD64 bytes) {
  bytes = (bytes + 3) & ~DWORD64{3};
  if (bytes > 0x7FFFFFFF) return nullptr;
  return DlAllocRecord(&pdev->out, static_cast<DWORD>(bytes));
}

// The data bytes of the whole path, measured by a counting enumeration;
// false for data the record cannot express.
bool Measure(PATHOBJ* ppo, DWORD64& bytes) {
  Words count;
  Scan scan;
  bool more = false, closed = false;
  PATHOBJ_vEnumStart(ppo);
  Enumerate(ppo, count, 0, 0, false, scan, more, closed);
  bytes = count.at;
  return !scan.bad;
}

// One record of the whole path: the record and its scan, or null.
BYTE* WriteWhole(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind, Scan& scan, DWORD64& dataBytes) {
  OutStream* s = &pdev->out;
  // 40 bytes cover the header and one subpath start (28 + 12), and 40 per curve exceed the 28 a
  // curve takes. Many subpaths can still overflow this, which leads to the measured second pass.
  DWORD64 reserve = 40 + DWORD64{40} * ppo->cCurves;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 || reserve > kOptimisticLimit) {
      // Measured exactly: the curve count is only a hint.
      if (!Measure(ppo, dataBytes)) return nullptr;
      reserve = kHeader + dataBytes;
      // Makes this the last try when the optimistic one was skipped for size.
      pass = 1;
    }
    BYTE* r = Reserve(pdev, reserve);
    if (!r) return nullptr;
    Words w;
    w.base = r + kHeader;
    w.cap = reserve - kHeader;
    scan = Scan();
    bool more = false, closed = false;
    PATHOBJ_vEnumStart(ppo);
    Enumerate(ppo, w, 0, 0, false, scan, more, closed);
    if (scan.bad || w.overflow) {
      DlTrimRecord(s, r);  // given back whole
      if (scan.bad || pass == 1) return nullptr;
      continue;
    }
    dataBytes = w.at;
    BYTE flags = static_cast<BYTE>(kind | (scan.closed ? 0x08 : 0) | (scan.subs > 1 ? 0x10 : 0));
    DWORD length = static_cast<DWORD>((kHeader + w.at + 3) & ~DWORD64{3});
    Header(r, scan.curvesSeen, flags, length, BoundsOf(ppo), WordCount(scan));
    DlTrimRecord(s, r + length);
    return r;
  }
  return nullptr;
}

// `dataBytes` must come from a complete earlier pass: it bounds any single subpath, so it is
// reserved anew for each record and trimmed afterwards. The bounds in each header are those of the
// whole path.
BYTE* PerSubpath(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind, DWORD64 dataBytes) {
  OutStream* s = &pdev->out;
  const RECTL bounds = BoundsOf(ppo);
  PATHOBJ_vEnumStart(ppo);
  bool curvesSeen = false, more = true;
  BYTE* last = nullptr;
  while (more) {
    BYTE* r = Reserve(pdev, kHeader + dataBytes);
    if (!r) return nullptr;
    Words w;
    w.base = r + kHeader;
    w.cap = dataBytes;
    Scan scan;
    bool closed = false;
    Enumerate(ppo, w, 0, 0, true, scan, more, closed);
    if (scan.bad || w.overflow) {
      DlTrimRecord(s, r);
      return nullptr;
    }
    // Trailing empty batches give no subpath, so the reserved record is dropped.
    if (scan.subs == 0) {
      DlTrimRecord(s, r);
      break;
    }
    // Stays set: a subpath of lines after a curved one is also headed as a curve record.
    curvesSeen = curvesSeen || scan.curvesSeen;
    DWORD length = static_cast<DWORD>((kHeader + w.at + 3) & ~DWORD64{3});
    Header(r, curvesSeen, static_cast<BYTE>(kind | (closed ? 0x08 : 0)), length, bounds,
           3 * scan.lines + 7 * scan.curves + 3);
    DlTrimRecord(s, r + length);
    last = r;
  }
  return last;
}

}  // namespace

// Exactly 5,000 curves still fit, and so does a null path.
BOOL DrawPathFits(PdevRecord* pdev, PATHOBJ* ppo) {
  return !(pdev->drawState.pathLimit && ppo && ppo->cCurves > kPathLimit);
}

BYTE* DrawPathRecordWhole(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind) {
  if (!ppo) return nullptr;
  Scan scan;
  DWORD64 bytes = 0;
  return WriteWhole(pdev, ppo, kind, scan, bytes);
}

BYTE* DrawPathRecordPerSubpath(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind) {
  DWORD64 bytes = 0;
  if (!ppo || !Measure(ppo, bytes)) return nullptr;
  return PerSubpath(pdev, ppo, kind, bytes);
}

// The whole path is written first because its scan tells whether a split is needed; `bytes` then
// sizes the reservations of the split.
BYTE* DrawPathRecord(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind) {
  if (!ppo) return nullptr;
  Scan scan;
  DWORD64 bytes = 0;
  BYTE* r = WriteWhole(pdev, ppo, kind, scan, bytes);
  if (!r) return nullptr;
  if (kind == kDrawPathStroke && scan.subs > 1 && scan.closed) {
    // A printer strokes one record as one figure: the subpaths go one by one.
    DlTrimRecord(&pdev->out, r);
    return PerSubpath(pdev, ppo, kind, bytes);
  }
  return r;
}

BYTE* TextOutlineBuffer(PdevRecord* pdev, ULONG curves, DWORD* size) {
  DWORD64 n = 16 + DWORD64{40} * curves;
  if (n > 0x7FFFFFFF) return nullptr;
  BYTE* b = static_cast<BYTE*>(PoolAlloc(pdev->pool, static_cast<SIZE_T>(n)));
  if (b && size) *size = static_cast<DWORD>(n);
  return b;
}

DWORD TextOutlinePoints(PdevRecord*, PATHOBJ* ppo, DWORD* closed, BYTE* buffer, DWORD size, LONG dx,
                        LONG dy) {
  if (!ppo || !buffer || size < 4) return 0;
  Words w;
  // The first word is kept free for the data word count, known only after the walk.
  w.base = buffer + 4;
  w.cap = size - 4;
  Scan scan;
  bool more = false, lastClosed = false;
  PATHOBJ_vEnumStart(ppo);
  Enumerate(ppo, w, dx, dy, false, scan, more, lastClosed);
  // Stricter than the record writers: a batch without points fails the outline too.
  if (scan.bad || scan.empty || w.overflow) return 0;
  DWORD words = WordCount(scan);
  std::memcpy(buffer, &words, 4);
  if (closed) *closed = scan.closed ? 1 : 0;
  DWORD64 bytes = (4 + w.at + 3) & ~DWORD64{3};
  if (bytes > size) return 0;
  std::memset(buffer + 4 + w.at, 0, static_cast<size_t>(bytes - 4 - w.at));
  return static_cast<DWORD>(bytes);
}
