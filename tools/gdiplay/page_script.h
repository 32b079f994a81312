// Page scripts: a small text format of drawing calls that the print harness
// plays through a printer driver as the graphics engine would (docs/page-script.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpplay {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool none = false;
  uint32_t Word() const { return r | (g << 8) | (b << 16); }  // 0x00BBGGRR
};

enum class Op {
  Page,
  Pen,
  Brush,
  Rop,
  Clip,
  Line,
  Curve,
  Polygon,
  Rect,
  Ellipse,
  Text,
  Image,
};

struct Command {
  Op op;
  int line = 0;
  std::vector<double> numbers;  // coordinates and sizes in points
  // Pen and brush.
  Rgb color, color2;
  std::string style = "solid";  // pen: solid dash dot dashdot; brush: solid hatch none
  std::string cap = "round", join = "round";
  std::string hatch;
  // Clip.
  std::string clipKind = "none";  // none rect ellipse
  // Polygon.
  bool winding = false;
  // Text.
  std::string font, text;
  bool bold = false, italic = false;
  double angle = 0;
  bool opaque = false;
  Rgb textColor, opaqueColor;
  // Image.
  int pixelWidth = 0, pixelHeight = 0, bitsPerPixel = 24;
  std::string imageKind = "gradient";
  bool grey = false;
  std::string maskKind;  // empty: no mask
  // Raster operation.
  uint8_t rop3 = 0;
};

struct PageScript {
  std::string document;
  std::vector<Command> commands;
  size_t Pages() const;
};

// The pixels of an image command, as the harness hands them to the driver:
// `values` per pixel (top row first) a palette index for 1, 4 and 8 bits
// (palette entries 0x00BBGGRR), else 0x00RRGGBB.
struct ScriptBitmap {
  int width = 0, height = 0, bitsPerPixel = 24;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> values;
  // The colour of a pixel, 0x00RRGGBB.
  uint32_t Rgb(int x, int y) const;
};
ScriptBitmap MakeScriptBitmap(const Command& c);
// The mask of an image command (none: width 0): one bit a pixel of the
// image's size, drawn from the mask's kind as a one-bit image of that kind
// is; 1 where the image shows, 0 where what lies beneath stays.
ScriptBitmap MakeScriptMask(const Command& c);

// Parses a script; false with "line N: ..." when a line is not understood.
bool ParsePageScript(const std::string& text, PageScript& out, std::string* error);
bool LoadPageScript(const std::string& path, PageScript& out, std::string* error);

}  // namespace kelpplay
