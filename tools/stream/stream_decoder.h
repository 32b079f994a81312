// Decoder of the KELP print stream (docs/stream-format.md): the stream blocks
// of a document, each page's display list, and its records with every field.
// A host library: the command-line host and the tests use it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kelpstream {

struct Problem {
  size_t offset;  // in the stream, or in the page's display list for records
  std::string text;
};

struct Block {
  uint8_t type = 0;
  size_t offset = 0;  // of the header in the stream
  uint32_t length = 0;
  std::vector<uint8_t> data;
};

struct Page {
  std::string pageText;  // 0xF4
  bool marker = false;   // 0xF0 seen
  std::string trailer;   // 0xF1
  std::vector<uint8_t> displayList;
  size_t chunks = 0;  // 0xF5 blocks
};

struct Stream {
  std::vector<Block> blocks;
  std::vector<std::string> jobTexts;  // each 0xF3 block
  std::vector<std::vector<uint8_t>> devmodes;
  std::vector<Page> pages;
  std::vector<Problem> problems;
  // The page records of every page (after DecodeStream decoded them).
};

// Splits a stream into blocks and pages; never reads outside `size`.
Stream DecodeStream(const uint8_t* data, size_t size);
Stream DecodeStream(const std::vector<uint8_t>& bytes);
// The whole of a plain file of at most `limit` bytes; false for anything
// else (no such file, a folder, a device or pipe, larger, unreadable), before
// a byte is read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit = uint64_t{1} << 30);

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct Point {
  int32_t x = 0, y = 0;  // 28.4 fixed point
};
struct Segment {
  bool curve = false;
  std::array<Point, 3> p{};
};
struct Subpath {
  Point start;
  std::vector<Segment> segments;
};
struct Span {
  int32_t y = 0, x0 = 0, x1 = 0;  // both x inclusive
};
struct RunEntry {
  int16_t dx = 0, dy = 0;
  uint16_t ch = 0;
};

struct Record {
  uint8_t op = 0;
  uint8_t b1 = 0, b2 = 0, b3 = 0;
  size_t offset = 0;  // in the page's display list
  uint32_t size = 0;
  Rect rect, rect2;  // 0x10 rectangles; bounds of paths, spans; image destination; text rectangles
  // Paths and glyph outlines.
  uint32_t wordCount = 0;
  std::vector<Subpath> subpaths;
  // Clip spans.
  std::vector<Span> spans;
  // Image.
  int32_t srcX = 0, srcY = 0;
  uint32_t srcWidth = 0, rows = 0;
  int32_t dstX = 0, dstY = 0, dstWidth = 0, dstHeight = 0;
  uint32_t bitsPerPixel = 0, rowBytes = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint8_t> pixels;    // rows * rowBytes
  // Colour: foreground, background, third (0x00RRGGBB), how many.
  std::array<uint32_t, 3> colors{};
  int colorCount = 0;
  // Pen.
  int16_t lineWidth = 0;
  uint32_t dashMask = 0;
  uint32_t miterLimit = 0;
  // Pattern.
  uint16_t patternSize = 0;
  std::vector<uint8_t> patternBits;
  // Font.
  uint16_t fontFlags = 0;
  int16_t weight = 0, escapement = 0, emWidth = 0, emHeight = 0, valueC = 0, defaultChar = 0;
  std::string face;
  // Text and glyphs.
  int32_t x = 0, y = 0;
  uint16_t ch = 0;
  std::vector<int16_t> advances;
  std::u16string chars;
  int32_t bitmapLeft = 0, bitmapTop = 0;
  uint32_t bitmapWidth = 0, bitmapHeight = 0, bitmapLength = 0, bitmapOffset = 0;
  uint8_t packing = 0;
  // Unpacked rows of (width + 7) / 8 bytes; the zero bytes after the last
  // one a packed bitmap writes are left out.
  std::vector<uint8_t> bitmap;
  std::vector<RunEntry> run;
  // Page start.
  int32_t pageWidth = 0, pageHeight = 0;
  uint16_t xres = 0, yres = 0;
};

// The records of a page's display list; problems found on the way are
// appended (the walk stops at the first record it cannot read).
std::vector<Record> DecodeDisplayList(const std::vector<uint8_t>& list, std::vector<Problem>& problems);

// Unpacks a packed glyph bitmap of `expected` bytes into `out`, which ends
// with the last byte a token writes (the rest of the bitmap is zero, and a
// bitmap that claims more rows than its tokens fill costs no memory); false
// (with the reason) for a token that runs past the input or writes past the
// bitmap.
bool UnpackGlyph(const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out,
                 std::string* error);

// Readable names and one-line descriptions.
const char* BlockName(uint8_t type);
const char* RecordName(const Record& r);
std::string DescribeRecord(const Record& r);
// Command text with its control characters shown as <1B>, <0D0A> and so on.
std::string ShowText(const std::string& text);

// What `kelphost decode` prints: every block, and with `records` every record.
void PrintStream(FILE* out, const Stream& s, bool records);
// Counts for a short summary.
struct Summary {
  size_t blocks = 0, pages = 0, records = 0, jobTexts = 0, images = 0;
  size_t displayListBytes = 0;
  std::array<size_t, 256> perOpcode{};
};
Summary Summarise(const Stream& s);
void PrintSummary(FILE* out, const Stream& s);

}  // namespace kelpstream
