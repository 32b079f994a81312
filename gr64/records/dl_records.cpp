/*
 * Turns each drawing call into one binary record in the output queue. A writer works out the full
 * record length first, reserves it through Record, which zeroes the block and sets the opcode, and
 * then stores its fields at fixed offsets. All checks that can refuse a record come before that
 * reservation, so once it succeeds nothing fails and no half-filled record stays in the queue. The
 * length a writer computes must cover every byte it stores later, because the stores themselves
 * are not bounds-checked. The only state shared between calls is the queue, so records lie there
 * in call order.
 */
#include "gr64/records/dl_records.h"

#include <cstring>

#include "gr64/draw/draw_state.h"
#include "gr64/stream/out_stream.h"

namespace {

inline void Put8(BYTE* r, DWORD at, BYTE v) { r[at] = v; }
// memcpy puts no alignment demand on the offset and stores the value in the machine's byte order,
// which is little-endian on Windows.
inline void Put16(BYTE* r, DWORD at, WORD v) { std::memcpy(r + at, &v, 2); }
inline void Put32(BYTE* r, DWORD at, DWORD v) { std::memcpy(r + at, &v, 4); }
inline void PutRect(BYTE* r, DWORD at, const RECTL& rc) {
  Put32(r, at, static_cast<DWORD>(rc.left));
  Put32(r, at + 4, static_cast<DWORD>(rc.top));
  Put32(r, at + 8, static_cast<DWORD>(rc.right));
  Put32(r, at + 12, static_cast<DWORD>(rc.bottom));
}
inline DWORD Round4(DWORD n) { return (n + 3) & ~3u; }

// A zero-filled record of n bytes (a multiple of 4) with its opcode.
BYTE* Record(OutStream* s, DWORD n, BYTE opcode) {
  BYTE* r = DlAllocRecord(s, n);
  if (!r) return nullptr;
  // The writers rely on this fill: they skip reserved fields, padding and string terminators and
  // expect them to read as 0.
  std::memset(r, 0, n);
  r[0] = opcode;
  return r;
}

// The four-byte form: opcode, one parameter, two zero bytes. It carries no length field.
BYTE* Small(OutStream* s, BYTE opcode, BYTE param) {
  BYTE* r = Record(s, 4, opcode);
  if (r) r[1] = param;
  return r;
}

}  // namespace

BYTE* DlPutRect(OutStream* s, const RECTL& first, const RECTL& second, BYTE kind) {
  // The two clip kinds hold one rectangle and ignore the second argument: 8 + 16 = 24 bytes
  // against 8 + 2 * 16 = 40.
  const bool single = kind == kDlRectClip || kind == kDlRectClipBare;
  const DWORD n = single ? 24 : 40;
  BYTE* r = Record(s, n, kDlRect);
  if (!r) return nullptr;
  r[2] = kind;
  Put32(r, 4, n);
  PutRect(r, 8, first);
  if (!single) PutRect(r, 24, second);
  return r;
}

BYTE* DlPutColor(OutStream* s, BYTE flags, DWORD foreground, DWORD background, DWORD third) {
  DWORD colourBytes = 3;
  if (flags & kDlColorBackground) colourBytes += 3;
  if (flags & kDlColorThird) colourBytes += 3;
  // The 4-byte head plus the colours, rounded up to 4: one colour gives 10 & ~3 = 8, two give 12,
  // three give 16.
  const DWORD n = (colourBytes + 7) & ~3u;
  BYTE* r = Record(s, n, kDlColor);
  if (!r) return nullptr;
  r[1] = static_cast<BYTE>(n);
  r[2] = static_cast<BYTE>(flags | kDlColorAlways);
  DWORD at = 4;
  // Colours are packed without gaps, so the third one starts at byte 10 after a background but at
  // byte 7 without one. A reader needs the flags to tell them apart.
  auto colour = [&](DWORD c) {
    r[at] = static_cast<BYTE>(c);
    r[at + 1] = static_cast<BYTE>(c >> 8);
    r[at + 2] = static_cast<BYTE>(c >> 16);
    at += 3;
  };
  colour(foreground);
  if (flags & kDlColorBackground) colour(background);
  if (flags & kDlColorThird) colour(third);
  return r;
}

// 0xF0 is the pattern-copy code and 0xCC the source-copy code; a plain pattern copy is written as
// source copy, other codes pass unchanged.
BYTE* DlPutRop(OutStream* s, BYTE rop3) { return Small(s, kDlRop, rop3 == 0xF0 ? 0xCC : rop3); }
BYTE* DlPutBackMode(OutStream* s, BYTE mode) { return Small(s, kDlBackMode, mode); }

BYTE* DlPutLineStyle(OutStream* s, SHORT width, DWORD dashMask, BYTE dashScale) {
  BYTE* r = Record(s, 8, kDlLineStyle);
  if (!r) return nullptr;
  r[1] = dashScale;
  Put16(r, 2, static_cast<WORD>(width));
  Put32(r, 4, dashMask);
  return r;
}

BYTE* DlPutDashPhase(OutStream* s, BYTE phase) { return Small(s, kDlDashPhase, phase); }
BYTE* DlPutLineCap(OutStream* s, BYTE cap) { return Small(s, kDlLineCap, cap); }

BYTE* DlPutLineJoin(OutStream* s, BYTE join, DWORD miterLimit256) {
  BYTE* r = Record(s, 8, kDlLineJoin);
  if (!r) return nullptr;
  r[1] = join;
  Put32(r, 4, miterLimit256);
  return r;
}

BYTE* DlPutClipReset(OutStream* s) { return Small(s, kDlClipReset, 0); }

BYTE* DlPutPattern(OutStream* s, const RealBrush& brush) {
  DWORD size = brush.patternSize;
  DWORD payload = 0;
  BYTE flags = 0;
  // Kind 0 has no pixels, so its record is just the 6-byte head padded to 8.
  if (brush.kind == 0) {
    payload = 0;
  } else if (brush.kind == 2 || (brush.kind == 3 && brush.bitsPerPixel == 1)) {
    // One bit a pixel: an 8 x 8 pattern takes 8 bytes, a 32 x 32 one 128.
    payload = size * size / 8;
    flags = 0x80;
  } else if (brush.kind == 3 && brush.bitsPerPixel == 24) {
    payload = size * size * 3;
    flags = 0x80 | 0x01;
  } else {
    return nullptr;
  }
  // Tested before the reservation, since a record already in the queue would not be taken back
  // here.
  if (payload && !brush.bits) return nullptr;
  if (brush.hostMatched) flags |= 0x40;
  // The 6-byte head plus the payload, rounded up to 4: a payload of 8 gives 17 & ~3 = 16, of which
  // the last two bytes are padding.
  const DWORD n = (payload + 9) & ~3u;
  BYTE* r = Record(s, n, kDlPattern);
  if (!r) return nullptr;
  r[1] = flags;
  // Only 16, 32 and 64 are named in the record; another size, 8 included, is written as 0.
  r[2] = static_cast<BYTE>(size == 16 || size == 32 || size == 64 ? size : 0);
  r[3] = 1;
  // The exact payload without head or padding. It fits 16 bits for the named sizes: 64 x 64 at 24
  // bits is 12288 bytes.
  Put16(r, 4, static_cast<WORD>(payload));
  if (payload) std::memcpy(r + 6, brush.bits, payload);
  return r;
}

BOOL DlPutBrushOrigin(OutStream*, LONG, LONG) { return TRUE; }

BYTE* DlPutPageStart(OutStream* s, LONG width, LONG height, WORD xres, WORD yres) {
  BYTE* r = Record(s, 16, kDlPageStart);
  if (!r) return nullptr;
  Put32(r, 4, static_cast<DWORD>(width));
  Put32(r, 8, static_cast<DWORD>(height));
  Put16(r, 12, xres);
  Put16(r, 14, yres);
  return r;
}

BYTE* DlPutPageEnd(OutStream* s) { return Small(s, kDlPageEnd, 0); }

// ---- paths and clip spans

DWORD DlPathWordCount(const DlSubpath* subs, DWORD count) {
  // The first subpath's count and start point. Two subpaths of one line each give 3 + 3 + 3 + 3 +
  // 1 = 13.
  DWORD words = 3;
  for (DWORD i = 0; i < count; ++i) {
    if (i) words += 3;
    for (DWORD k = 0; k < subs[i].count; ++k) words += subs[i].segments[k].curve ? 7 : 3;
  }
  return words + (count > 1 ? 1 : 0);
}

BYTE* DlPutPath(OutStream* s, bool curves, BYTE kind, const RECTL& bounds, const DlSubpath* subs,
                DWORD count) {
  // This sizing pass must match the writing loop below: 12 bytes for a subpath's count and start,
  // 4 + 8 for a line, 4 + 24 for a curve. One subpath with one line makes a record of 28 + 24 = 52
  // bytes.
  DWORD data = 0;
  bool closed = false;
  for (DWORD i = 0; i < count; ++i) {
    data += 12;
    for (DWORD k = 0; k < subs[i].count; ++k) data += subs[i].segments[k].curve ? 28 : 12;
    closed = closed || subs[i].closed;
  }
  const DWORD n = 28 + data;
  BYTE* r = Record(s, n, curves ? kDlPathCurves : kDlPathLines);
  if (!r) return nullptr;
  // One closed subpath is enough to set 0x08 for the whole record; the data holds no mark for each
  // subpath.
  r[2] = static_cast<BYTE>(kind | (closed ? 0x08 : 0) | (count > 1 ? 0x10 : 0));
  Put32(r, 4, n);
  PutRect(r, 8, bounds);
  Put32(r, 24, DlPathWordCount(subs, count));
  DWORD at = 28;
  for (DWORD i = 0; i < count; ++i) {
    Put32(r, at, subs[i].count);
    Put32(r, at + 4, static_cast<DWORD>(subs[i].start.x));
    Put32(r, at + 8, static_cast<DWORD>(subs[i].start.y));
    at += 12;
    for (DWORD k = 0; k < subs[i].count; ++k) {
      const DlPathSegment& seg = subs[i].segments[k];
      Put32(r, at, seg.curve ? 1 : 0);
      at += 4;
      for (int p = 0; p < (seg.curve ? 3 : 1); ++p) {
        Put32(r, at, static_cast<DWORD>(seg.p[p].x));
        Put32(r, at + 4, static_cast<DWORD>(seg.p[p].y));
        at += 8;
      }
    }
  }
  return r;
}

// The span count is not stored, only the record length. Narrow entries keep the low 16 bits of
// each value, so a caller with larger coordinates has to set kDlSpanWide.
BYTE* DlPutClipRects(OutStream* s, BYTE flags, const RECTL& bounds, const LONG* spans, DWORD count) {
  const bool wide = (flags & kDlSpanWide) != 0;
  const DWORD entryBytes = wide ? 12 : 6;
  // An odd number of narrow spans leaves two zero bytes at the end: 3 spans take 18 bytes, rounded
  // to 20, and the record is 44 long.
  const DWORD n = 24 + Round4(count * entryBytes);
  BYTE* r = Record(s, n, kDlClipSpans);
  if (!r) return nullptr;
  r[2] = flags;
  Put32(r, 4, n);
  PutRect(r, 8, bounds);
  for (DWORD i = 0; i < count * 3; ++i) {
    if (wide)
      Put32(r, 24 + i * 4, static_cast<DWORD>(spans[i]));
    else
      Put16(r, 24 + i * 2, static_cast<WORD>(spans[i]));
  }
  return r;
}

// ---- text and glyphs

WORD DlFontFlags(const DlFontSpec& spec) {
  WORD f = 0;
  if (spec.italicSim) f |= 0x0001;
  if (spec.boldSim) f |= 0x0002;
  switch (spec.fontKind) {
    case 1:
      f |= 0x0004;
      break;
    case 2:
      f |= 0x0008;
      break;
    case 3:
      f |= 0x0010;
      break;
    case 4:
      f |= 0x0200;
      break;
  }
  // Glyph-index text sets the same bit as font kind 3, so the word alone does not tell the two
  // apart.
  if (spec.textKind == 3) f |= 0x0010;
  if (spec.secondBold) f |= 0x0020;
  if (spec.optionFlag == 1) f |= 0x0040;
  if (spec.vertical) f |= 0x0080;
  // Kind 5 has no bit of its own in the switch and is marked by this one alone. An outline font
  // (kind 4) with simulated bold gives 0x0002 + 0x0200 + 0x2000 = 0x2202.
  if (spec.fontKind != 2) f |= 0x2000;
  return f;
}

namespace {

// The face name as the font records hold it: whole 16-bit units up to the
// unit that holds the terminator, then one zero byte. The copy reads only the
// name's own bytes.
DWORD FaceBytes(const char* face) {
  DWORD len = face ? static_cast<DWORD>(std::strlen(face)) : 0;
  // Names of 4 and 5 characters both need 3 units, thus 7 bytes; a null name counts as empty and
  // takes 3.
  DWORD units = len / 2 + 1;  // the unit with the terminator included
  return units * 2 + 1;
}

// Both font records share this layout except for where the name starts and where the character set
// and pitch bytes lie. A 5-character name at offset 24 gives (7 + 24 + 3) & ~3 = 32 bytes.
BYTE* Font(OutStream* s, const DlFontSpec& spec, BYTE opcode, DWORD nameAt) {
  DWORD nameBytes = FaceBytes(spec.faceName);
  const DWORD n = (nameBytes + nameAt + 3) & ~3u;
  BYTE* r = Record(s, n, opcode);
  if (!r) return nullptr;
  if (opcode == kDlFontSelect) {
    r[2] = spec.charset;
    r[3] = spec.pitchAndFamily;
  } else {
    r[1] = spec.charset;
    r[2] = spec.pitchAndFamily;
  }
  Put16(r, 4, DlFontFlags(spec));
  Put16(r, 6, static_cast<WORD>(spec.weight));
  Put16(r, 8, static_cast<WORD>(spec.escapement));
  Put16(r, 10, static_cast<WORD>(spec.sizeB));
  Put16(r, 12, static_cast<WORD>(spec.sizeA));
  // Font records keep their length here as 16 bits, not at offset 4, where the flags are.
  Put16(r, 14, static_cast<WORD>(n));
  Put16(r, 20, static_cast<WORD>(spec.valueC));
  Put16(r, 22, static_cast<WORD>(spec.valueD));
  // Copied without its terminator; the zero fill supplies it, and FaceBytes has counted the room.
  if (spec.faceName) std::memcpy(r + nameAt, spec.faceName, std::strlen(spec.faceName));
  return r;
}

}  // namespace

BYTE* DlPutFontSelect(OutStream* s, const DlFontSpec& spec) { return Font(s, spec, kDlFontSelect, 24); }
BYTE* DlPutFontDefine(OutStream* s, const DlFontSpec& spec) { return Font(s, spec, kDlFontDefine, 32); }

// Byte 2 stays 0, which separates this record from the glyph outline with the same opcode.
BYTE* DlPutTextPos(OutStream* s, const RECTL& cell, LONG x, LONG y, WCHAR ch) {
  BYTE* r = Record(s, 36, kDlTextPos);
  if (!r) return nullptr;
  Put32(r, 4, 36);
  PutRect(r, 8, cell);
  Put32(r, 24, static_cast<DWORD>(x));
  Put32(r, 28, static_cast<DWORD>(y));
  Put16(r, 32, static_cast<WORD>(ch));
  return r;
}

BYTE* DlPutGlyphOutline(OutStream* s, const RECTL& rect, LONG x, LONG y, WCHAR ch, const void* outline,
                        DWORD bytes) {
  const DWORD n = Round4(36 + bytes);
  BYTE* r = Record(s, n, kDlTextPos);
  if (!r) return nullptr;
  r[2] = 1;
  Put32(r, 4, n);
  PutRect(r, 8, rect);
  Put32(r, 24, static_cast<DWORD>(x));
  Put32(r, 28, static_cast<DWORD>(y));
  Put16(r, 32, static_cast<WORD>(ch));
  // With a null outline the reserved bytes stay zero, but the record keeps its full length.
  if (bytes && outline) std::memcpy(r + 36, outline, bytes);
  return r;
}

BYTE* DlPutGlyphString(OutStream* s, const RECTL& background, LONG x, LONG y, const SHORT* advances,
                       DWORD advanceCount, const WCHAR* chars, DWORD count) {
  const DWORD n = Round4(36 + 2 * (advanceCount + count));
  BYTE* r = Record(s, n, kDlGlyphString);
  if (!r) return nullptr;
  // The number of advances is not stored, so this flag is the only mark that there is one for each
  // character. A single character with its one advance sets it too.
  r[2] = static_cast<BYTE>(advanceCount == count && count > 0 ? 0x80 : 0);
  Put32(r, 4, n);
  PutRect(r, 8, background);
  Put32(r, 24, static_cast<DWORD>(x));
  Put32(r, 28, static_cast<DWORD>(y));
  Put16(r, 32, static_cast<WORD>(count));
  // The characters follow the advances directly: three characters with one shared advance start at
  // 38, with three advances at 42.
  DWORD at = 36;
  for (DWORD i = 0; i < advanceCount; ++i, at += 2) Put16(r, at, static_cast<WORD>(advances[i]));
  for (DWORD i = 0; i < count; ++i, at += 2) Put16(r, at, static_cast<WORD>(chars[i]));
  return r;
}

BYTE* DlPutGlyph(OutStream* s, BYTE opcode, BYTE flags, const RECTL& rect, LONG x, LONG y, WCHAR ch,
                 const DlGlyphBitmap& bitmap) {
  // Without data the record is the bare 64-byte head, yet position and size are still written.
  // With 10 bytes of data the capacity is 12 and the record 76 long.
  const DWORD capacity = bitmap.data ? Round4(bitmap.length) : 0;
  const DWORD n = 64 + capacity;
  BYTE* r = Record(s, n, opcode);
  if (!r) return nullptr;
  r[2] = flags;
  Put32(r, 4, n);
  PutRect(r, 8, rect);
  Put32(r, 24, static_cast<DWORD>(x));
  Put32(r, 28, static_cast<DWORD>(y));
  // The offset of the bitmap from the start of the record; 0 says that none follows.
  Put32(r, 32, bitmap.data ? 64 : 0);
  Put32(r, 36, static_cast<DWORD>(bitmap.left));
  Put32(r, 40, static_cast<DWORD>(bitmap.top));
  Put32(r, 44, bitmap.width);
  Put32(r, 48, bitmap.height);
  // The exact length, without the padding that the record length at offset 4 includes.
  Put32(r, 52, bitmap.data ? bitmap.length : 0);
  Put16(r, 60, static_cast<WORD>(ch));
  r[62] = bitmap.packing;
  if (bitmap.data) std::memcpy(r + 64, bitmap.data, bitmap.length);
  return r;
}

BYTE* DlPutGlyphDefine(OutStream* s, BYTE flags, WCHAR ch, const DlGlyphBitmap& bitmap) {
  // A blank glyph gets no record, so null here can mean an empty bitmap as well as a failed
  // reservation.
  if (!bitmap.data || !bitmap.length) return nullptr;
  const DWORD n = 28 + Round4(bitmap.length);
  BYTE* r = Record(s, n, kDlGlyphDefine);
  if (!r) return nullptr;
  r[2] = flags;
  Put32(r, 4, n);
  Put32(r, 8, bitmap.length);
  Put32(r, 12, bitmap.width);
  Put32(r, 16, bitmap.height);
  Put16(r, 24, static_cast<WORD>(ch));
  r[26] = bitmap.packing;
  std::memcpy(r + 28, bitmap.data, bitmap.length);
  return r;
}

BYTE* DlPutGlyphRun(OutStream* s, BYTE flags, const RECTL& background, LONG x, LONG y,
                    const DlGlyphRunEntry* entries, DWORD count) {
  // Six bytes an entry, so an odd count ends in two zero bytes: 3 entries take 18, rounded to 20,
  // for 56 in all.
  const DWORD n = 36 + Round4(6 * count);
  BYTE* r = Record(s, n, kDlGlyphRun);
  if (!r) return nullptr;
  r[2] = flags;
  Put32(r, 4, n);
  PutRect(r, 8, background);
  Put32(r, 24, static_cast<DWORD>(x));
  Put32(r, 28, static_cast<DWORD>(y));
  Put32(r, 32, count);
  for (DWORD i = 0; i < count; ++i) {
    Put16(r, 36 + i * 6, static_cast<WORD>(entries[i].dx));
    Put16(r, 38 + i * 6, static_cast<WORD>(entries[i].dy));
    Put16(r, 40 + i * 6, static_cast<WORD>(entries[i].ch));
  }
  return r;
}
