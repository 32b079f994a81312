/*
 * Decodes a little-endian page stream of two layers: blocks with 8-byte headers, which are
 * gathered into pages, and inside the display-list blocks a run of records that ignores the block
 * borders. WalkBlocks does the outer layer for memory and files alike, and ListWalker cuts the
 * inner bytes into records and passes each to a callback. DecodeStream and ReadStreamFile keep
 * lists for decoding later, while SummariseStreamFile feeds the walker as the pieces arrive and so
 * never holds a whole list. Malformed input is noted as a Problem with its offset; the walk goes
 * on where the next length can still be found and stops where it cannot.
 */
#include "tools/stream/stream_decoder.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

namespace kelpstream {

namespace {

// These readers put values together byte by byte, so the fields need no alignment and the host's
// byte order does not matter. They check no bounds: the caller must know that the bytes are there.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
int16_t I16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
Rect RectAt(const uint8_t* p) { return Rect{I32(p), I32(p + 4), I32(p + 8), I32(p + 12)}; }
// Colour records hold red first and image palettes blue first; both readers give 0xRRGGBB. The
// bytes 12 34 56 (hex) become 0x123456 here and 0x563412 in Bgr.
uint32_t Rgb(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2]; }
uint32_t Bgr(const uint8_t* p) { return (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0]; }

std::string Hex(uint32_t v, int digits = 2) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%0*X", digits, v);
  return b;
}

// The subpaths from `at` to `end` of a record; false when they do not fill it.
bool Subpaths(const uint8_t* r, size_t at, size_t end, std::vector<Subpath>& out, std::string& why) {
  while (at < end) {
    if (end - at < 12) {
      why = "a subpath header runs past the record";
      return false;
    }
    Subpath s;
    uint32_t count = U32(r + at);
    s.start = Point{I32(r + at + 4), I32(r + at + 8)};
    at += 12;
    // The count comes from the data and nothing is reserved for it: a count too large just runs
    // into the end of the record.
    for (uint32_t i = 0; i < count; ++i) {
      if (end - at < 4) {
        why = "a segment runs past the record";
        return false;
      }
      uint32_t kind = U32(r + at);
      size_t need = kind == 1 ? 28 : 12;
      if (kind > 1) {
        why = "segment kind " + std::to_string(kind);
        return false;
      }
      if (end - at < need) {
        why = "a segment runs past the record";
        return false;
      }
      Segment seg;
      seg.curve = kind == 1;
      for (int k = 0; k < (seg.curve ? 3 : 1); ++k)
        seg.p[k] = Point{I32(r + at + 4 + 8 * k), I32(r + at + 8 + 8 * k)};
      s.segments.push_back(seg);
      at += need;
    }
    out.push_back(std::move(s));
  }
  return true;
}

// Each part counts as the 32-bit words it fills in the record: 3 for a subpath header, 3 for a
// line, 7 for a curve, and one more in all when there are several subpaths. Two subpaths of one
// line each make 3 + 3 + 3 + 3 + 1 = 13. No subpaths at all still make 3.
uint32_t WordCount(const std::vector<Subpath>& subs) {
  uint32_t w = 3;
  for (size_t i = 0; i < subs.size(); ++i) {
    if (i) w += 3;
    for (const Segment& s : subs[i].segments) w += s.curve ? 7 : 3;
  }
  return w + (subs.size() > 1 ? 1 : 0);
}

// Only the low four bits name the format; the higher ones are flags that Fields reads by itself. 0
// stands for a format not handled, and the image record is then refused.
uint32_t BitsOfFormat(uint8_t format) {
  switch (format & 0x0F) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 8;
    case 4:
      return 24;
    default:
      return 0;
  }
}

// The size of the record at `p` with `left` bytes of the list after it; 0 when unknown.
uint32_t RecordSize(const uint8_t* p, size_t left, std::string& why) {
  switch (p[0]) {
    case 0x31:
    case 0x32:
    case 0x34:
    case 0x35:
    case 0x37:
    case 0x61:
      return 4;
    case 0x33:
    case 0x36:
      return 8;
    case 0x60:
      return 16;
    case 0x30:
      return p[1];
    case 0x40:
      if (left < 6) return 0;
      // Six bytes of header and the payload, rounded up to a multiple of 4: a payload of 16 gives
      // 25 & ~3 = 24, which holds the 22 bytes used.
      return (U16(p + 4) + 9u) & ~3u;
    case 0x50:
    case 0x56:
      if (left < 16) return 0;
      return U16(p + 14);
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x20:
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x55:
    case 0x57:
      if (left < 8) return 0;
      return U32(p + 4);
    default:
      why = "unknown opcode " + Hex(p[0]);
      return 0;
  }
}

// Walk tests this before it calls Fields, which reads its fixed offsets without a check of its
// own. A field read further into a record needs a larger minimum here.
uint32_t MinimumSize(uint8_t op) {
  switch (op) {
    case 0x10:
      return 24;
    case 0x11:
    case 0x12:
      return 28;
    case 0x13:
      return 24;
    case 0x20:
      return 56;
    case 0x30:
      return 8;
    case 0x40:
      return 8;
    case 0x50:
      return 28;
    case 0x56:
      return 36;
    case 0x51:
    case 0x52:
    case 0x55:
      return 36;
    case 0x53:
    case 0x57:
      return 64;
    case 0x54:
      return 28;
    default:
      return 4;
  }
}

// Expects the bitmap's width, height and packing to be set in `rec`, and fills rec.bitmap from the
// bytes as they are (packing 0) or through UnpackGlyph (packing 2).
bool DecodeGlyphBits(Record& rec, const uint8_t* data, uint32_t length, std::string& why) {
  size_t rowBytes = (rec.bitmapWidth + 7) / 8;
  size_t expected = rowBytes * rec.bitmapHeight;
  // Dividing the product again shows whether it wrapped in size_t: a wrapped one no longer gives
  // rowBytes.
  if (rec.bitmapHeight && expected / rec.bitmapHeight != rowBytes) {
    why = "glyph bitmap too large";
    return false;
  }
  if (rec.packing == 2) return UnpackGlyph(data, length, expected, rec.bitmap, &why);
  if (rec.packing != 0) {
    why = "packing " + std::to_string(rec.packing);
    return false;
  }
  if (length < expected) {
    why = "raw glyph bitmap shorter than its rows";
    return false;
  }
  // Bytes beyond the rows are left out; a raw bitmap may be longer than it needs, but not shorter.
  rec.bitmap.assign(data, data + expected);
  return true;
}

// Fills the fields of one record whose bytes are r[0 .. size).
bool Fields(Record& rec, const uint8_t* r, std::string& why) {
  const uint32_t n = rec.size;
  switch (rec.op) {
    case 0x10:
      rec.rect = RectAt(r + 8);
      // Kinds 5 and 6 carry one rectangle, the others a second at bytes 24 to 39, so 40 bytes are
      // needed where the general minimum is 24.
      if (rec.b2 != 5 && rec.b2 != 6) {
        if (n < 40) {
          why = "rectangle record of kind " + std::to_string(rec.b2) + " shorter than 40 bytes";
          return false;
        }
        rec.rect2 = RectAt(r + 24);
      }
      return true;
    case 0x11:
    case 0x12:
      rec.rect = RectAt(r + 8);
      rec.wordCount = U32(r + 24);
      if (!Subpaths(r, 28, n, rec.subpaths, why)) return false;
      // Both path opcodes share one layout, so a curve parses without error here and has to be
      // refused afterwards.
      if (rec.op == 0x12)
        for (const Subpath& s : rec.subpaths)
          for (const Segment& seg : s.segments)
            if (seg.curve) {
              why = "a path of lines holds a curve";
              return false;
            }
      // A cross-check of the parse: the stored count must match what the subpaths just read add up
      // to.
      if (rec.wordCount != WordCount(rec.subpaths)) {
        why = "data word count " + std::to_string(rec.wordCount) + ", the subpaths make " +
              std::to_string(WordCount(rec.subpaths));
        return false;
      }
      return true;
    case 0x13: {
      rec.rect = RectAt(r + 8);
      bool wide = (rec.b2 & 0x10) != 0;
      size_t entry = wide ? 12 : 6;
      // The division drops the padding: with narrow entries, a record of 44 bytes has 20 after its
      // header, which make 3 spans and leave 2 bytes.
      size_t count = (n - 24) / entry;
      // Spans past the first 2000 are not kept and no problem is noted; the walk still steps over
      // the whole record, as it goes by the record's size.
      if (count > 2000) count = 2000;
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = r + 24 + i * entry;
        Span sp = wide ? Span{I32(e), I32(e + 4), I32(e + 8)} : Span{U16(e), U16(e + 2), U16(e + 4)};
        rec.spans.push_back(sp);
      }
      return true;
    }
    case 0x20: {
      rec.rect = RectAt(r + 8);
      rec.srcX = I32(r + 24);
      rec.srcY = I32(r + 28);
      rec.srcWidth = U32(r + 32);
      rec.rows = U32(r + 36);
      rec.dstX = I32(r + 40);
      rec.dstY = I32(r + 44);
      rec.dstWidth = I32(r + 48);
      rec.dstHeight = I32(r + 52);
      rec.bitsPerPixel = BitsOfFormat(rec.b2);
      if (!rec.bitsPerPixel) {
        why = "image pixel format " + std::to_string(rec.b2 & 0x0F);
        return false;
      }
      // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
      // so 32 bytes. The 64-bit cast comes before the product, which could otherwise wrap.
      uint64_t rowBytes = (static_cast<uint64_t>(rec.srcWidth) * rec.bitsPerPixel + 31) / 32 * 4;
      // A palette has 2^bits entries of 3 bytes; flag 0x20 or 24 bits per pixel means there is
      // none. At 4 bits the rows thus start at 56 + 16 * 3 = 104.
      size_t entries = (rec.b2 & 0x20) || rec.bitsPerPixel == 24 ? 0 : (1u << rec.bitsPerPixel);
      const uint64_t head = 56 + entries * 3;
      // The rows must fit what the record holds after its header and palette,
      // checked by division: their product can pass 2^64 and wrap round.
      if (head > n || (rowBytes && rec.rows > (n - head) / rowBytes)) {
        why = "image length " + std::to_string(n) + " for " + std::to_string(rec.rows) + " rows of " +
              std::to_string(rowBytes) + " bytes after " + std::to_string(head) +
              " bytes of header and palette";
        return false;
      }
      // This cannot wrap after the test above. Only the end of the record is padded, not the
      // palette: 1 bit per pixel, 32 pixels by 10 rows needs 62 + 40 = 102 bytes, so the length
      // must be 104.
      uint64_t need = head + rowBytes * rec.rows;
      if (((need + 3) & ~3ull) != n) {
        why = "image length " + std::to_string(n) + " for " + std::to_string(need) +
              " bytes of header, palette and rows";
        return false;
      }
      for (size_t i = 0; i < entries; ++i) rec.palette.push_back(Bgr(r + 56 + i * 3));
      rec.rowBytes = static_cast<uint32_t>(rowBytes);
      const uint8_t* rows = r + 56 + entries * 3;
      rec.pixels.assign(rows, rows + rowBytes * rec.rows);
      return true;
    }
    case 0x30: {
      if (n != 8 && n != 12 && n != 16) {
        why = "colour record length " + std::to_string(n);
        return false;
      }
      // One colour is there in any case, and flags 0x08 and 0x10 add one each, so the count lies
      // between 1 and 3.
      int count = 1 + ((rec.b2 & 0x08) ? 1 : 0) + ((rec.b2 & 0x10) ? 1 : 0);
      // Four bytes of header and 3 per colour, rounded up to 4: one, two and three colours need 8,
      // 12 and 16 bytes.
      if (static_cast<uint32_t>((count * 3 + 7) & ~3) != n) {
        why = "colour record length " + std::to_string(n) + " for " + std::to_string(count) + " colours";
        return false;
      }
      rec.colorCount = count;
      for (int i = 0; i < count; ++i) rec.colors[i] = Rgb(r + 4 + 3 * i);
      return true;
    }
    case 0x33:
      rec.lineWidth = I16(r + 2);
      rec.dashMask = U32(r + 4);
      return true;
    case 0x36:
      rec.miterLimit = U32(r + 4);
      return true;
    case 0x40: {
      // The same field gave RecordSize the record's length, so the payload lies within the record.
      uint32_t payload = U16(r + 4);
      rec.patternSize = rec.b2;
      rec.patternBits.assign(r + 6, r + 6 + payload);
      return true;
    }
    case 0x50:
    case 0x56: {
      rec.fontFlags = U16(r + 4);
      rec.weight = I16(r + 6);
      rec.escapement = I16(r + 8);
      rec.emWidth = I16(r + 10);
      rec.emHeight = I16(r + 12);
      rec.valueC = I16(r + 20);
      rec.defaultChar = I16(r + 22);
      // The name starts 8 bytes later in a 0x56 record. The search for its closing zero is bounded
      // by the record, and a name that reaches the end without one is refused.
      size_t at = rec.op == 0x50 ? 24 : 32;
      while (at < n && r[at]) rec.face.push_back(static_cast<char>(r[at++]));
      if (at >= n) {
        why = "face name without its terminator";
        return false;
      }
      return true;
    }
    case 0x51:
      rec.rect = RectAt(r + 8);
      rec.x = I32(r + 24);
      rec.y = I32(r + 28);
      rec.ch = U16(r + 32);
      // With b2 at 0 the record is a bare position of exactly 36 bytes. Any other value means that
      // a word count at 36 and an outline from 40 follow; here the count is stored but not
      // compared with the subpaths, as it is for paths.
      if (rec.b2 == 0) {
        if (n != 36) {
          why = "character position of " + std::to_string(n) + " bytes";
          return false;
        }
        return true;
      }
      if (n < 40) {
        why = "glyph outline without its data word count";
        return false;
      }
      rec.wordCount = U32(r + 36);
      if (!Subpaths(r, 40, n, rec.subpaths, why)) return false;
      return true;
    case 0x52: {
      rec.rect = RectAt(r + 8);
      rec.x = I32(r + 24);
      rec.y = I32(r + 28);
      uint32_t count = U16(r + 32);
      // Flag 0x80 gives each character an advance of its own; without it one advance serves the
      // whole string, and an empty string has none. The advances come before the characters: 3
      // characters without the flag take 2 + 6 bytes after the first 36.
      uint32_t advances = (rec.b2 & 0x80) ? count : (count ? 1 : 0);
      if (36 + 2ull * (advances + count) > n) {
        why = "character string runs past its record";
        return false;
      }
      for (uint32_t i = 0; i < advances; ++i) rec.advances.push_back(I16(r + 36 + 2 * i));
      for (uint32_t i = 0; i < count; ++i)
        rec.chars.push_back(static_cast<char16_t>(U16(r + 36 + 2 * (advances + i))));
      return true;
    }
    case 0x53:
    case 0x57: {
      rec.rect = RectAt(r + 8);
      rec.x = I32(r + 24);
      rec.y = I32(r + 28);
      rec.bitmapOffset = U32(r + 32);
      rec.bitmapLeft = I32(r + 36);
      rec.bitmapTop = I32(r + 40);
      rec.bitmapWidth = U32(r + 44);
      rec.bitmapHeight = U32(r + 48);
      rec.bitmapLength = U32(r + 52);
      rec.ch = U16(r + 60);
      rec.packing = r[62];
      // A zero offset means that the glyph comes without its bitmap, so the record must end after
      // its 64 fixed bytes.
      if (rec.bitmapOffset == 0) {
        if (rec.bitmapLength != 0 || n != 64) {
          why = "glyph without a bitmap offset carries data";
          return false;
        }
        return true;
      }
      // The bitmap can only follow the fixed part directly. The 64-bit sum is tested first, so
      // that a huge length cannot wrap and pass the 32-bit comparison. A length of 10 needs a
      // record of (64 + 10 + 3) & ~3 = 76 bytes.
      if (rec.bitmapOffset != 64 || 64ull + rec.bitmapLength > n ||
          n != ((64u + rec.bitmapLength + 3) & ~3u)) {
        why = "glyph bitmap does not fill its record";
        return false;
      }
      if (rec.b2 & 0x40) {
        why = "glyph marked as held by the printer carries a bitmap";
        return false;
      }
      return DecodeGlyphBits(rec, r + 64, rec.bitmapLength, why);
    }
    case 0x54:
      rec.bitmapLength = U32(r + 8);
      rec.bitmapWidth = U32(r + 12);
      rec.bitmapHeight = U32(r + 16);
      rec.ch = U16(r + 24);
      rec.packing = r[26];
      // As for the glyphs above, but with a fixed part of 28 bytes: the bitmap must fill the
      // record up to at most 3 bytes of padding.
      if (28ull + rec.bitmapLength > n || n != ((28u + rec.bitmapLength + 3) & ~3u)) {
        why = "glyph definition does not fill its record";
        return false;
      }
      return DecodeGlyphBits(rec, r + 28, rec.bitmapLength, why);
    case 0x55: {
      rec.rect = RectAt(r + 8);
      rec.x = I32(r + 24);
      rec.y = I32(r + 28);
      uint32_t count = U32(r + 32);
      // Entries take 6 bytes each, so 5 of them end at 36 + 30 = 66 and need a record of 68. The
      // 64-bit test comes first, as the 32-bit product can wrap for a large count.
      if (36ull + 6ull * count > n || n != ((36u + 6 * count + 3) & ~3u)) {
        why = "glyph run does not fill its record";
        return false;
      }
      for (uint32_t i = 0; i < count; ++i)
        rec.run.push_back(RunEntry{I16(r + 36 + 6 * i), I16(r + 38 + 6 * i), U16(r + 40 + 6 * i)});
      return true;
    }
    case 0x60:
      rec.pageWidth = I32(r + 4);
      rec.pageHeight = I32(r + 8);
      rec.xres = U16(r + 12);
      rec.yres = U16(r + 14);
      return true;
    // The remaining opcodes have no data beyond the bytes that Walk has already copied.
    default:
      return true;
  }
}

}  // namespace

// Undoes a run-length packing. Each token has a control byte: bit 7 tells repeat from literal,
// bits 3 to 6 how many zero bytes come first, bits 0 to 2 the length. The bytes 8A FF (hex) mean
// one zero, then FF 2 + 2 = 4 times. `expected` is an upper limit only: `out` ends with the last
// token's bytes and can be shorter on success, so its size has to be checked before rows are read
// from it.
bool UnpackGlyph(const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out,
                 std::string* error) {
  out.clear();
  size_t in = 0, at = 0;
  // A field at its highest value goes on in further bytes, which are added up until one is below
  // 255: a zero count of 15 followed by 255 and 3 is 273.
  auto extension = [&](size_t& value) {
    while (true) {
      if (in >= size) return false;
      uint8_t b = data[in++];
      value += b;
      if (b < 255) return true;
    }
  };
  while (in < size) {
    uint8_t control = data[in++];
    size_t zeros = (control >> 3) & 0x0F, length = control & 0x07;
    // The order matters: when both fields are extended, the bytes of the zero count come before
    // those of the length.
    if (zeros == 15 && !extension(zeros)) {
      if (error) *error = "zero-count extension runs past the data";
      return false;
    }
    if (length == 7 && !extension(length)) {
      if (error) *error = "length extension runs past the data";
      return false;
    }
    bool repeat = (control & 0x80) != 0;
    // A repeat covers at least 2 bytes and a literal at least 1, so a stored length of 0 still has
    // a meaning.
    size_t count = repeat ? length + 2 : length + 1;
    // Tested before `out` grows, so false counts cannot make it larger than `expected`.
    if (at + zeros > expected || at + zeros + count > expected) {
      if (error) *error = "packed glyph writes past its bitmap";
      return false;
    }
    at += zeros;
    if (repeat && in >= size) {
      if (error) *error = "repeat token without its byte";
      return false;
    }
    if (!repeat && size - in < count) {
      if (error) *error = "literal token runs past the data";
      return false;
    }
    // Growing with zeros writes the skipped bytes as well as making room for the token.
    out.resize(at + count, 0);
    if (repeat) {
      std::memset(out.data() + at, data[in++], count);
    } else {
      std::memcpy(out.data() + at, data + in, count);
      in += count;
    }
    at += count;
  }
  return true;
}

namespace {

// The block walk of a stream, from memory or from a file: each header with
// its checks, the texts, the pages, and each display-list block's bytes
// handed on in pieces of at most `piece` bytes (with `keepData` also kept in
// the block, as the other blocks keep theirs). `read` copies `n` bytes from
// offset `at` of the stream; false stops the walk.
template <class Read, class List>
void WalkBlocks(Stream& s, size_t size, Read read, size_t piece, bool keepData, List list) {
  size_t at = 0;
  // The page that later blocks belong to, set again whenever one is added. It stays set after a
  // trailer, when inPage turns false; a display list that comes then starts a new page.
  Page* page = nullptr;
  bool inPage = false;
  std::vector<uint8_t> buffer;
  while (at < size) {
    if (size - at < 8) {
      s.problems.push_back({at, "a block header runs past the end of the stream"});
      break;
    }
    uint8_t header[8];
    if (!read(at, 8, header)) break;
    Block b;
    b.type = header[0];
    b.offset = at;
    b.length = U32(header + 4);
    if (header[1] || header[2] || header[3])
      s.problems.push_back({at, "reserved bytes of a block header are not 0"});
    // Compared with what is left, not by adding to `at`, so a huge length cannot wrap. At least 8
    // bytes remain at this point, so the difference cannot wrap either.
    if (b.length > size - at - 8) {
      s.problems.push_back({at, "block " + Hex(b.type) + " of " + std::to_string(b.length) +
                                    " bytes runs past the end of the stream"});
      break;
    }
    const size_t start = at + 8;
    // Moved on before the data is handled; from here on the block's place in the stream is
    // b.offset, and problems must use that.
    at += 8 + b.length;
    if (b.type == 0xF5) {
      if (!inPage) {
        // Pass-through pages have no page text; their lists start a page of their own.
        s.pages.emplace_back();
        page = &s.pages.back();
        inPage = true;
      }
      page->chunks += 1;
      // A block of length 0 adds to the page's chunks but never reaches `list`, so a caller cannot
      // count on a call for each page.
      for (size_t from = 0; from < b.length;) {
        const size_t n = std::min<size_t>(piece, b.length - from);
        buffer.resize(n);
        // The pieces already handed on stay with the page, but the block itself is not added to
        // s.blocks.
        if (!read(start + from, n, buffer.data())) return;
        if (keepData) b.data.insert(b.data.end(), buffer.begin(), buffer.end());
        list(*page, buffer.data(), n);
        from += n;
      }
      s.blocks.push_back(std::move(b));
      continue;
    }
    // The other blocks are read whole, whatever `piece` says, because their texts are needed in
    // one.
    b.data.resize(b.length);
    if (b.length && !read(start, b.length, b.data.data())) break;
    std::string text(b.data.begin(), b.data.end());
    switch (b.type) {
      case 0xF3:
        s.jobTexts.push_back(text);
        break;
      case 0xF7:
        s.devmodes.push_back(b.data);
        break;
      case 0xF4:
        // Page text opens a new page even when the one before had no trailer.
        s.pages.emplace_back();
        page = &s.pages.back();
        page->pageText = text;
        inPage = true;
        break;
      case 0xF0:
        // A page takes one marker. A second one without page text between them is noted and gets a
        // page of its own, so the blocks that follow do not mix with the earlier page.
        if (!page || page->marker) {
          s.problems.push_back({b.offset, "page-start marker without its page text"});
          s.pages.emplace_back();
          page = &s.pages.back();
          inPage = true;
        }
        if (b.length) s.problems.push_back({b.offset, "page-start marker with data"});
        page->marker = true;
        break;
      case 0xF1:
        if (!page) {
          s.problems.push_back({b.offset, "page trailer without a page"});
          s.pages.emplace_back();
          page = &s.pages.back();
        }
        page->trailer = text;
        inPage = false;
        break;
      default:
        // Unlike an unknown record, an unknown block has a readable length, so the walk goes on
        // behind it and the block is kept.
        s.problems.push_back({b.offset, "unknown block type " + Hex(b.type)});
        break;
    }
    s.blocks.push_back(std::move(b));
  }
}

// What the summary tells of one page.
struct PageCount {
  size_t records = 0;
  bool problems = false;
  bool sized = false;  // the list starts with a page start, whose size follows
  int32_t width = 0, height = 0;
  uint16_t xres = 0;
};

void PrintCounts(FILE* out, const Summary& sum, const Stream& s, const std::vector<PageCount>& pages) {
  std::fprintf(out,
               "%zu blocks, %zu job texts, %zu pages, %zu records (%zu images), %zu display-list bytes\n",
               sum.blocks, sum.jobTexts, sum.pages, sum.records, sum.images, sum.displayListBytes);
  for (size_t i = 0; i < s.pages.size() && i < pages.size(); ++i) {
    const PageCount& c = pages[i];
    std::fprintf(out, "page %zu: %zu display-list blocks, %zu records", i + 1, s.pages[i].chunks, c.records);
    if (c.sized) std::fprintf(out, ", %dx%d pixels at %u dpi", c.width, c.height, c.xres);
    std::fprintf(out, "%s\n", c.problems ? ", PROBLEMS" : "");
  }
  for (const Problem& p : s.problems) std::fprintf(out, "problem at %zu: %s\n", p.offset, p.text.c_str());
}

// Counts one decoded record into the summary and its page.
void CountRecord(const Record& r, Summary& sum, PageCount& page) {
  // Only the first record can give the page its size, so this test has to come before the count
  // goes up.
  if (page.records == 0 && r.op == 0x60) {
    page.sized = true;
    page.width = r.pageWidth;
    page.height = r.pageHeight;
    page.xres = r.xres;
  }
  ++page.records;
  ++sum.records;
  ++sum.perOpcode[r.op];
  if (r.op == 0x20) ++sum.images;
}

}  // namespace

Stream DecodeStream(const uint8_t* data, size_t size) {
  Stream s;
  // Needs no check, as WalkBlocks asks only for ranges it has compared with `size`.
  const auto read = [data](size_t at, size_t n, uint8_t* out) {
    std::memcpy(out, data + at, n);
    return true;
  };
  const auto list = [](Page& page, const uint8_t* bytes, size_t n) {
    page.displayList.insert(page.displayList.end(), bytes, bytes + n);
  };
  // With no limit on the piece, each display-list block arrives in one call. keepData leaves its
  // bytes in the block too, so they are held twice: there and in the page's joined list.
  WalkBlocks(s, size, read, std::numeric_limits<size_t>::max(), true, list);
  return s;
}

Stream DecodeStream(const std::vector<uint8_t>& bytes) { return DecodeStream(bytes.data(), bytes.size()); }

namespace {

// A stream file opened for reading at any offset: `ok` false (and the error
// set) when it is not a regular file that can be read.
struct StreamFile {
  std::ifstream f;
  uintmax_t size = 0;
  bool ok = false;
  bool failed = false;  // a read came short

  StreamFile(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    // Only a regular file has a size to bound the walk with; for others the size stays 0 and `ok`
    // comes out false.
    if (!ec && std::filesystem::is_regular_file(st)) size = std::filesystem::file_size(path, ec);
    f.open(path, std::ios::binary);
    ok = !ec && std::filesystem::is_regular_file(st) && f;
    if (!ok && error) *error = "cannot read " + path;
  }
  bool Read(size_t at, size_t n, uint8_t* to) {
    f.seekg(static_cast<std::streamoff>(at));
    f.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
    // Tells of the latest read only. That is enough because WalkBlocks ends at the first read that
    // fails, so no later one can cover it up.
    failed = static_cast<size_t>(f.gcount()) != n;
    return !failed;
  }
};

}  // namespace

// Reads the blocks of a file, but keeps the display lists of the first `keepPages` pages only; the
// later pages still count their chunks. Display-list blocks keep their length and no data. After a
// failed read, `s` holds what was decoded up to then.
bool ReadStreamFile(const std::string& path, size_t keepPages, Stream& s, std::string* error) {
  s = Stream();
  StreamFile file(path, error);
  if (!file.ok) return false;
  const uintmax_t size = file.size;
  bool& failed = file.failed;
  const auto read = [&](size_t at, size_t n, uint8_t* to) { return file.Read(at, n, to); };
  const auto list = [&](Page& page, const uint8_t* bytes, size_t n) {
    // The page being filled is already in s.pages: with keepPages 2, the third page sees a size of
    // 3 and its list is dropped.
    if (s.pages.size() <= keepPages) page.displayList.insert(page.displayList.end(), bytes, bytes + n);
  };
  WalkBlocks(s, static_cast<size_t>(size), read, size_t{1} << 20, false, list);
  if (failed && error) *error = "cannot read " + path;
  return !failed;
}

// Gives the same counts as PrintSummary without keeping the lists: each page has a walker that is
// fed pieces of up to 1 MiB as they are read. A read error ends in false with only the first line
// printed.
bool SummariseStreamFile(FILE* out, const std::string& path, std::string* error) {
  StreamFile file(path, error);
  if (!file.ok) return false;
  const uintmax_t size = file.size;
  std::fprintf(out, "stream %s: %ju bytes\n", path.c_str(), size);
  Stream s;
  Summary sum;
  std::vector<PageCount> pages;
  // Shared by the walkers in turn, as each adds to it. It may be cleared only once `finish` has
  // noted for the page whether it was empty.
  std::vector<Problem> problems;
  std::unique_ptr<ListWalker> walker;
  const auto finish = [&] {
    if (!walker) return;
    // End can still deliver held-back records and add problems, so it has to run before the page's
    // result is taken.
    walker->End([&](Record&& r) { CountRecord(r, sum, pages.back()); });
    pages.back().problems = !problems.empty();
    walker.reset();
  };
  bool& failed = file.failed;
  const auto read = [&](size_t at, size_t n, uint8_t* to) { return file.Read(at, n, to); };
  const auto list = [&](Page&, const uint8_t* bytes, size_t n) {
    // Lists are only ever added to the last page: a new page ends the one before.
    while (pages.size() < s.pages.size()) {
      finish();
      pages.emplace_back();
      problems.clear();
      walker = std::make_unique<ListWalker>(problems);
    }
    sum.displayListBytes += n;
    walker->Feed(bytes, n, [&](Record&& r) { CountRecord(r, sum, pages.back()); });
  };
  WalkBlocks(s, static_cast<size_t>(size), read, size_t{1} << 20, false, list);
  // No later page closes the last one, so its walker is ended here.
  finish();
  if (failed) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  // Pages without a display list have no records.
  pages.resize(s.pages.size());
  sum.blocks = s.blocks.size();
  sum.pages = s.pages.size();
  sum.jobTexts = s.jobTexts.size();
  PrintCounts(out, sum, s, pages);
  return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit) {
  bytes.clear();
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // The limit is tested before the buffer is made, so a file that is too large costs no memory.
  if (ec || size > limit) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes.resize(static_cast<size_t>(size));
  f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that gave fewer bytes than its size promised leaves a shorter buffer and still counts
  // as read; only a stream marked bad gives false.
  bytes.resize(static_cast<size_t>(f.gcount()));
  return !f.bad();
}

// Decodes whole records from the start of `data` and returns how many bytes they took; the caller
// must offer the rest again with more behind it. `last` says that nothing more will come, which
// turns an incomplete record from a reason to wait into a problem.
size_t ListWalker::Walk(const uint8_t* data, size_t size, bool last,
                        const std::function<void(Record&&)>& take) {
  size_t at = 0;
  while (at < size && !stopped_) {
    const size_t left = size - at;
    // A record's length lies in its first 16 bytes: with less than that, or
    // less than the record, wait for the rest of the list.
    if (!last && left < 16) break;
    // The offset within the whole list: done_ counts the bytes that earlier calls used up.
    const size_t offset = done_ + at;
    if (left < 4) {
      Stop({offset, "a record runs past the end of the display list"});
      break;
    }
    const uint8_t* p = data + at;
    std::string why;
    uint32_t n = RecordSize(p, left, why);
    // A zero length must not pass, since the walk would then stay at the same record for ever.
    if (n == 0 && why.empty()) why = "record " + Hex(p[0]) + " without a readable length";
    if (!why.empty()) {
      Stop({offset, why});
      break;
    }
    // Must stand before Fields, which relies on the minimum; the lengths of records are multiples
    // of 4.
    if (n % 4 || n < MinimumSize(p[0])) {
      Stop({offset, "record " + Hex(p[0]) + " of length " + std::to_string(n) + " is not a valid length"});
      break;
    }
    if (n > left) {
      // Leaves the record's start unused, so that Feed can hold it for the next piece.
      if (!last) break;
      Stop({offset, "record " + Hex(p[0]) + " of length " + std::to_string(n) +
                        " runs past the end of the display list"});
      break;
    }
    Record rec;
    rec.op = p[0];
    rec.b1 = p[1];
    rec.b2 = p[2];
    rec.b3 = p[3];
    rec.offset = offset;
    rec.size = n;
    if (!Fields(rec, p, why)) {
      Stop({offset, "record " + Hex(rec.op) + ": " + why});
      break;
    }
    // Clip scan lines may spread over several records: flag 0x02 marks the first, 0x04 a later one
    // and 0x08 the last. A single record with 0x0A opens and closes its region at once. Breaks of
    // this order are noted, but the records are still delivered, as their lengths are sound.
    if (rec.op == 0x13) {
      if ((rec.b2 & 0x02) && spanRegionOpen_)
        problems_.push_back({offset, "clip region starts inside another"});
      if ((rec.b2 & 0x04) && !spanRegionOpen_)
        problems_.push_back({offset, "clip continuation without its first record"});
      spanRegionOpen_ = !(rec.b2 & 0x08);
    } else if (spanRegionOpen_) {
      // Any other record ends an open region, so a missing last part is noted once and not for
      // each record that follows.
      problems_.push_back({offset, "record " + Hex(rec.op) + " inside a clip region"});
      spanRegionOpen_ = false;
    }
    // Noted before `take`, which is handed the record to move from.
    if (!records_) firstOp_ = rec.op;
    lastOp_ = rec.op;
    ++records_;
    take(std::move(rec));
    at += n;
  }
  done_ += at;
  return at;
}

// Ends the list for good: without a usable record there is no telling where the next one starts.
// Later calls to Feed then add only to total_.
void ListWalker::Stop(Problem p) {
  problems_.push_back(std::move(p));
  stopped_ = true;
}

// Takes the list in pieces of any size. pending_ holds the start of a record that is not complete
// yet: if a piece ends 10 bytes into a record of 40, those 10 wait and are joined with the next
// piece.
void ListWalker::Feed(const uint8_t* data, size_t size, const std::function<void(Record&&)>& take) {
  total_ += size;
  if (stopped_) return;
  if (pending_.empty()) {
    // Whole records straight from the piece; only a record's start waits.
    size_t used = Walk(data, size, false, take);
    if (!stopped_) pending_.assign(data + used, data + size);
    return;
  }
  pending_.insert(pending_.end(), data, data + size);
  size_t used = Walk(pending_.data(), pending_.size(), false, take);
  // Drops what was decoded, so pending_ begins at a record's start again.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  if (stopped_) pending_.clear();
}

// To be called once after the last Feed. Records in the last bytes, such as the 4 bytes of 0x61,
// are held back while fewer than 16 bytes are there, so without this call they would be lost.
void ListWalker::End(const std::function<void(Record&&)>& take) {
  if (!stopped_ && !pending_.empty()) Walk(pending_.data(), pending_.size(), true, take);
  pending_.clear();
  // Both tests go by the records decoded, so an empty list passes without a problem. A list that
  // stopped early is usually reported here as well, since its last decoded record is seldom 0x61.
  if (records_ && firstOp_ != 0x60) problems_.push_back({0, "the display list does not start with 0x60"});
  if (records_ && lastOp_ != 0x61) problems_.push_back({total_, "the display list does not end with 0x61"});
}

// Returns the records up to the first one that stops the walk. Problems are added behind those
// already in `problems`, which is not cleared.
std::vector<Record> DecodeDisplayList(const std::vector<uint8_t>& list, std::vector<Problem>& problems) {
  std::vector<Record> out;
  ListWalker walker(problems);
  const auto keep = [&out](Record&& r) { out.push_back(std::move(r)); };
  walker.Feed(list.data(), list.size(), keep);
  walker.End(keep);
  return out;
}

const char* BlockName(uint8_t type) {
  switch (type) {
    case 0xF0:
      return "page start";
    case 0xF1:
      return "page trailer";
    case 0xF3:
      return "job text";
    case 0xF4:
      return "page text";
    case 0xF5:
      return "display list";
    case 0xF7:
      return "device mode";
    default:
      return "unknown";
  }
}

const char* RecordName(const Record& r) {
  switch (r.op) {
    case 0x10:
      // The same two kinds for which Fields reads no second rectangle.
      return r.b2 == 5 || r.b2 == 6 ? "clip rectangle" : "rectangle";
    case 0x11:
      return r.b2 == 5 ? "clip path" : "path with curves";
    case 0x12:
      return r.b2 == 5 ? "clip path" : "path of lines";
    case 0x13:
      return "clip scan lines";
    case 0x20:
      return "image";
    case 0x30:
      return "colour";
    case 0x31:
      return "raster operation";
    case 0x32:
      return "background mode";
    case 0x33:
      return "line style";
    case 0x34:
      return "dash phase";
    case 0x35:
      return "line end cap";
    case 0x36:
      return "line join";
    case 0x37:
      return "clip reset";
    case 0x40:
      return "pattern";
    case 0x50:
      return "font select";
    case 0x51:
      return r.b2 == 1 ? "glyph outline" : "character position";
    case 0x52:
      return "character string";
    case 0x53:
      return "glyph";
    case 0x54:
      return "glyph definition";
    case 0x55:
      return "glyph run";
    case 0x56:
      return "font definition";
    case 0x57:
      return "glyph, not cached";
    case 0x60:
      return "page start";
    case 0x61:
      return "page end";
    default:
      return "unknown";
  }
}

namespace {
std::string RectText(const Rect& r) {
  char b[80];
  std::snprintf(b, sizeof b, "(%" PRId32 ",%" PRId32 ")-(%" PRId32 ",%" PRId32 ")", r.left, r.top, r.right,
                r.bottom);
  return b;
}
std::string ColorText(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%06X", c & 0xFFFFFF);
  return b;
}
}  // namespace

// One line for a record: opcode, name and size, then the fields that Fields sets for that opcode.
// Opcodes without a case below, such as 0x37 and 0x61, end after the size.
std::string DescribeRecord(const Record& r) {
  std::ostringstream o;
  o << Hex(r.op) << " " << RecordName(r) << " [" << r.size << "]";
  switch (r.op) {
    case 0x10:
      // The conversion to int has the byte printed as a number; a byte type would come out as a
      // character.
      o << " kind " << int(r.b2) << " " << RectText(r.rect);
      break;
    case 0x11:
    case 0x12: {
      size_t segs = 0;
      for (const Subpath& s : r.subpaths) segs += s.segments.size();
      o << " flags " << Hex(r.b2) << " bounds " << RectText(r.rect) << " subpaths " << r.subpaths.size()
        << " segments " << segs << " words " << r.wordCount;
      break;
    }
    case 0x13:
      o << " flags " << Hex(r.b2) << " spans " << r.spans.size() << " bounds " << RectText(r.rect);
      break;
    case 0x20:
      o << " " << r.bitsPerPixel << " bpp" << ((r.b2 & 0x10) ? " grey" : "")
        << ((r.b2 & 0x20) ? " no palette" : "") << ((r.b3 & 0x04) ? " band" : "") << " " << r.srcWidth << "x"
        << r.rows << " at (" << r.dstX << "," << r.dstY << ") " << r.dstWidth << "x" << r.dstHeight;
      break;
    case 0x30:
      o << " flags " << Hex(r.b2);
      for (int i = 0; i < r.colorCount; ++i) o << " " << ColorText(r.colors[i]);
      break;
    case 0x31:
      o << " " << Hex(r.b1);
      break;
    case 0x32:
    case 0x34:
    case 0x35:
      o << " " << int(r.b1);
      break;
    case 0x33:
      o << " width " << r.lineWidth << " mask " << Hex(r.dashMask, 8) << " scale " << int(r.b1);
      break;
    case 0x36:
      o << " join " << int(r.b1) << " miter " << r.miterLimit;
      break;
    case 0x40:
      o << " flags " << Hex(r.b1) << " size " << r.patternSize << " payload " << r.patternBits.size();
      break;
    case 0x50:
    case 0x56:
      o << " \"" << r.face << "\" flags " << Hex(r.fontFlags, 4) << " em " << r.emWidth << "x" << r.emHeight
        << " weight " << r.weight << " escapement " << r.escapement;
      break;
    case 0x51:
      // Hex gives "0x0041" for the letter A, and cutting off its first two characters leaves
      // "U+0041".
      o << " U+" << Hex(r.ch, 4).substr(2) << " at (" << r.x << "," << r.y << ")";
      break;
    case 0x52:
      o << " " << r.chars.size() << " characters at (" << r.x << "," << r.y << ")";
      break;
    case 0x53:
    case 0x57:
      // The bitmap offset decides the ending, as it is 0 for a record that brings no bitmap.
      o << " U+" << Hex(r.ch, 4).substr(2) << " flags " << Hex(r.b2) << " at (" << r.x << "," << r.y << ")"
        << (r.bitmapOffset ? " bitmap " + std::to_string(r.bitmapWidth) + "x" +
                                 std::to_string(r.bitmapHeight) + (r.packing == 2 ? " packed" : " raw")
                           : " cached");
      break;
    case 0x54:
      o << " U+" << Hex(r.ch, 4).substr(2) << " " << r.bitmapWidth << "x" << r.bitmapHeight;
      break;
    case 0x55:
      o << " " << r.run.size() << " glyphs at (" << r.x << "," << r.y << ")";
      break;
    case 0x60:
      o << " " << r.pageWidth << "x" << r.pageHeight << " at " << r.xres << "x" << r.yres << " dpi";
      break;
  }
  return o.str();
}

// Makes control and non-ASCII bytes visible: each unbroken run of them becomes hex digits in one
// pair of angle brackets. A line feed also ends its run and is written out after it, so "A\r\nB"
// becomes "A<0D0A>", a line break and "B".
std::string ShowText(const std::string& text) {
  std::string out;
  std::string run;
  auto flush = [&] {
    if (!run.empty()) out += "<" + run + ">";
    run.clear();
  };
  // Read as unsigned, since bytes from 0x80 up could otherwise be negative.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      char h[4];
      std::snprintf(h, sizeof h, "%02X", c);
      run += h;
      if (c == '\n') {
        flush();
        out += "\n";
      }
    } else {
      flush();
      out.push_back(static_cast<char>(c));
    }
  }
  // Text that ends in such bytes still has its run waiting.
  flush();
  return out;
}

namespace {

// Decodes each page's stored list only to count it, so a page whose list ReadStreamFile did not
// keep counts as having no records and no bytes.
Summary CountPages(const Stream& s, std::vector<PageCount>& pages) {
  Summary sum;
  sum.blocks = s.blocks.size();
  sum.pages = s.pages.size();
  sum.jobTexts = s.jobTexts.size();
  pages.assign(s.pages.size(), PageCount());
  for (size_t i = 0; i < s.pages.size(); ++i) {
    std::vector<Problem> problems;
    // A new walker for each page, because the checks of the first and last record and an open clip
    // region belong to one list.
    ListWalker walker(problems);
    const auto count = [&](Record&& r) { CountRecord(r, sum, pages[i]); };
    walker.Feed(s.pages[i].displayList.data(), s.pages[i].displayList.size(), count);
    walker.End(count);
    sum.displayListBytes += s.pages[i].displayList.size();
    pages[i].problems = !problems.empty();
  }
  return sum;
}

}  // namespace

Summary Summarise(const Stream& s) {
  std::vector<PageCount> pages;
  return CountPages(s, pages);
}

void PrintSummary(FILE* out, const Stream& s) {
  std::vector<PageCount> pages;
  const Summary sum = CountPages(s, pages);
  PrintCounts(out, sum, s, pages);
}

void PrintStream(FILE* out, const Stream& s, bool records) {
  size_t pageIndex = 0;
  for (const Block& b : s.blocks) {
    std::fprintf(out, "%08zX  block %02X %-12s %u bytes\n", b.offset, b.type, BlockName(b.type), b.length);
    if (b.type == 0xF1 || b.type == 0xF3 || b.type == 0xF4) {
      // ShowText keeps the line breaks, so the text can be split again and each line set under its
      // block.
      std::string text = ShowText(std::string(b.data.begin(), b.data.end()));
      std::istringstream lines(text);
      std::string line;
      while (std::getline(lines, line)) std::fprintf(out, "          | %s\n", line.c_str());
    }
    // The records come under the page's trailer, after its display-list blocks. pageIndex goes up
    // with the trailers, so the pairing holds as long as each page has exactly one.
    if (b.type == 0xF1 && records && pageIndex < s.pages.size()) {
      std::vector<Problem> problems;
      auto recs = DecodeDisplayList(s.pages[pageIndex].displayList, problems);
      std::fprintf(out, "          page %zu: %zu records\n", pageIndex + 1, recs.size());
      for (const Record& r : recs)
        std::fprintf(out, "          %08zX %s\n", r.offset, DescribeRecord(r).c_str());
      for (const Problem& p : problems)
        std::fprintf(out, "          problem at %zu: %s\n", p.offset, p.text.c_str());
      ++pageIndex;
    }
  }
  for (const Problem& p : s.problems) std::fprintf(out, "problem at %zu: %s\n", p.offset, p.text.c_str());
}

}  // namespace kelpstream
