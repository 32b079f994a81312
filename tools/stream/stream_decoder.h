// Decoder of the KELP print stream (docs/stream-format.md): the stream blocks
// of a document, each page's display list, and its records with every field.
// A host library: the command-line host and the tests use it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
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

// The same walk over a display list that comes in pieces (as its blocks
// follow one another in a stream): each whole record is decoded and handed
// to `take` as soon as its last byte is there, so only the start of a record
// that the next piece completes is held. End() after the last piece.
class ListWalker {
 public:
  explicit ListWalker(std::vector<Problem>& problems) : problems_(problems) {}
  void Feed(const uint8_t* data, size_t size, const std::function<void(Record&&)>& take);
  void End(const std::function<void(Record&&)>& take);

 private:
  size_t Walk(const uint8_t* data, size_t size, bool last, const std::function<void(Record&&)>& take);
  void Stop(Problem p);
  std::vector<Problem>& problems_;
  std::vector<uint8_t> pending_;
  size_t done_ = 0;   // bytes of the list walked before pending_
  size_t total_ = 0;  // bytes of the list fed
  size_t records_ = 0;
  uint8_t firstOp_ = 0, lastOp_ = 0;
  bool spanRegionOpen_ = false, stopped_ = false;
};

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
// The stream in a file, read in pieces, with the display lists of the first
// `keepPages` pages only (the other pages keep their blocks' counts and
// texts). False (with the reason) when the file cannot be read.
bool ReadStreamFile(const std::string& path, size_t keepPages, Stream& s, std::string* error);
// What PrintSummary prints of the stream in a file, after a line with the
// file's size, read in pieces: a page's display list is never held whole.
// False (with the reason) when the file cannot be read.
bool SummariseStreamFile(FILE* out, const std::string& path, std::string* error);

}  // namespace kelpstream
