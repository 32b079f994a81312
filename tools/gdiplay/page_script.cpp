/*
 * Turns the text of a page script into a flat list of commands, and computes the pixels of its
 * image commands. The parser works line by line: a line is cut into words, the first word picks a
 * branch, and that branch checks the other words and fills one Command. Only the line number, the
 * output and whether a page has begun carry over between lines. Parsing stops at the first bad
 * line and the error names it. The bitmap functions work later from a finished Command and rely on
 * the size and depth limits that the parser has enforced.
 */
#include "tools/gdiplay/page_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kelpplay {

namespace {

// Splits a line into words; "quoted text" is one word (\" and \\ inside). A line
// whose first word starts with '#' is a comment.
bool Words(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted,
           std::string& why) {
  // `out` and `quoted` grow in step, so quoted[i] tells whether out[i] came in quotes. A closing
  // quote ends a word even without a space after it: "a"b gives the two words a and b.
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // The test for '#' needs `out` to be empty because colours begin with '#' too: in `pen #ff0000
    // 1` the second word must survive. A remark after a command is therefore read as more words.
    if (i >= line.size() || (line[i] == '#' && out.empty())) break;
    if (line[i] == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // The character after a backslash is taken as it stands, whatever it is, so \n gives the
        // letter n.
        if (c == '\\' && i < line.size()) {
          w.push_back(line[i++]);
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w.push_back(c);
        }
      }
      if (!closed) {
        why = "a quoted text without its closing quote";
        return false;
      }
      out.push_back(w);
      quoted.push_back(true);
    } else {
      size_t s = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      out.push_back(line.substr(s, i - s));
      quoted.push_back(false);
    }
  }
  return true;
}

// The whole word must be consumed, so "12pt" fails. The range test also turns away the infinities
// and NaN that strtod can read, since every comparison with NaN is false. `v` is written even when
// the result is false.
bool Number(const std::string& w, double& v) {
  char* end = nullptr;
  v = std::strtod(w.c_str(), &end);
  return !w.empty() && end && *end == 0 && v > -1e7 && v < 1e7;
}

// Leaves `c` as it was when the word is no colour. "#ff8000" gives v = 0xff8000, hence r 255, g
// 128, b 0.
bool Color(const std::string& w, Rgb& c) {
  if (w == "none") {
    c = Rgb{};
    c.none = true;
    return true;
  }
  if (w.size() != 7 || w[0] != '#') return false;
  // Each digit is checked first because strtoul stops quietly at a character it can't use:
  // "#12zz34" would otherwise pass as 0x12.
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(w[i]))) return false;
  unsigned long v = std::strtoul(w.c_str() + 1, nullptr, 16);
  c.r = static_cast<uint8_t>(v >> 16);
  c.g = static_cast<uint8_t>(v >> 8);
  c.b = static_cast<uint8_t>(v);
  c.none = false;
  return true;
}

bool OneOf(const std::string& w, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (w == n) return true;
  return false;
}

}  // namespace

size_t PageScript::Pages() const {
  size_t n = 0;
  for (const Command& c : commands)
    if (c.op == Op::Page) ++n;
  return n;
}

// `out` is emptied first and filled as lines are accepted, so after a failure it holds the
// commands before the bad line. `error` may be null.
bool ParsePageScript(const std::string& text, PageScript& out, std::string* error) {
  out = PageScript();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool inPage = false;
  // Returns false in every case so that a check can end with `return fail(...)`. When numbersFrom
  // has failed, the message is already set and its caller just returns false.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // getline removes only the '\n', and LoadPageScript reads in binary mode, so the '\r' of a
    // CRLF file is still here and would stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w;
    std::vector<bool> quoted;
    std::string why;
    if (!Words(line, w, quoted, why)) return fail(why);
    if (w.empty()) continue;
    const std::string& verb = w[0];
    Command c;
    c.line = number;
    // Numbers from word `from` to the end, all of them.
    auto numbersFrom = [&](size_t from, size_t min, bool even) {
      for (size_t i = from; i < w.size(); ++i) {
        double v;
        if (quoted[i] || !Number(w[i], v)) return fail("\"" + w[i] + "\" is not a number");
        c.numbers.push_back(v);
      }
      if (c.numbers.size() < min) return fail(verb + " needs at least " + std::to_string(min) + " numbers");
      if (even && c.numbers.size() % 2) return fail(verb + " needs pairs of numbers");
      return true;
    };
    // Handled before the page check, so the name may stand ahead of the first page. It adds no
    // command, and a second document line replaces the first.
    if (verb == "document") {
      if (w.size() != 2) return fail("document takes one name");
      out.document = w[1];
      continue;
    }
    if (verb == "page") {
      if (w.size() != 1) return fail("page takes nothing");
      c.op = Op::Page;
      inPage = true;
      out.commands.push_back(c);
      continue;
    }
    // Ensures that the command list starts with a Page command, so each later command belongs to a
    // page.
    if (!inPage) return fail("a drawing command before the first page");
    if (verb == "pen") {
      c.op = Op::Pen;
      if (w.size() < 3 || !Color(w[1], c.color)) return fail("pen COLOR WIDTH [style] [cap] [join]");
      double width;
      if (!Number(w[2], width) || width < 0) return fail("pen width");
      c.numbers.push_back(width);
      for (size_t i = 3; i < w.size(); ++i) {
        if (OneOf(w[i], {"solid", "dash", "dot", "dashdot"}))
          c.style = w[i];
        else if (OneOf(w[i], {"flat", "square"}))
          c.cap = w[i];
        else if (OneOf(w[i], {"bevel", "miter"}))
          c.join = w[i];
        else if (w[i] != "round")
          return fail("pen style \"" + w[i] + "\"");
      }
    } else if (verb == "brush") {
      c.op = Op::Brush;
      // "none" must be tested before Color, which accepts it too and would turn it into a solid
      // brush.
      if (w.size() == 2 && w[1] == "none") {
        c.style = "none";
      } else if (w.size() == 2 && Color(w[1], c.color)) {
        c.style = "solid";
      } else if (w.size() == 5 && w[1] == "hatch" &&
                 OneOf(w[2], {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"}) &&
                 Color(w[3], c.color) && Color(w[4], c.color2)) {
        c.style = "hatch";
        c.hatch = w[2];
      } else {
        return fail("brush none | COLOR | hatch NAME COLOR COLOR");
      }
    } else if (verb == "rop") {
      c.op = Op::Rop;
      if (w.size() != 2) return fail("rop HEX");
      char* end = nullptr;
      unsigned long v = std::strtoul(w[1].c_str(), &end, 16);
      if (!end || *end || v > 0xFF) return fail("rop takes a ternary raster operation 00-FF");
      c.rop3 = static_cast<uint8_t>(v);
    } else if (verb == "clip") {
      c.op = Op::Clip;
      if (w.size() < 2) return fail("clip none | rect X Y W H ... | ellipse CX CY RX RY");
      c.clipKind = w[1];
      if (c.clipKind == "none") {
        if (w.size() != 2) return fail("clip none takes nothing");
      } else if (c.clipKind == "rect") {
        if (!numbersFrom(2, 4, false)) return false;
        if (c.numbers.size() % 4) return fail("clip rect takes groups of X Y W H");
      } else if (c.clipKind == "ellipse") {
        if (!numbersFrom(2, 4, false)) return false;
        if (c.numbers.size() != 4) return fail("clip ellipse takes CX CY RX RY");
      } else {
        return fail("clip kind \"" + c.clipKind + "\"");
      }
    } else if (verb == "line") {
      c.op = Op::Line;
      if (!numbersFrom(1, 4, true)) return false;
    } else if (verb == "curve") {
      c.op = Op::Curve;
      if (!numbersFrom(1, 8, true)) return false;
      // The first two numbers are the start point and each segment takes six more: 8 numbers make
      // one segment, 14 make two, while 10 leave 8 % 6 = 2 and are refused.
      if ((c.numbers.size() - 2) % 6) return fail("curve takes a start point and groups of three points");
    } else if (verb == "polygon") {
      c.op = Op::Polygon;
      size_t from = 1;
      if (w.size() > 1 && w[1] == "winding") c.winding = true, from = 2;
      if (!numbersFrom(from, 6, true)) return false;
    } else if (verb == "rect" || verb == "ellipse") {
      c.op = verb == "rect" ? Op::Rect : Op::Ellipse;
      if (!numbersFrom(1, 4, false)) return false;
      if (c.numbers.size() != 4) return fail(verb + " takes four numbers");
    } else if (verb == "text") {
      c.op = Op::Text;
      double x, y, size;
      // The text must be quoted even when it is a single word. x, y and size go into `numbers` in
      // that order, and Painter reads them by index.
      if (w.size() < 6 || !Number(w[1], x) || !Number(w[2], y) || !Number(w[4], size) || size <= 0 ||
          !quoted[5])
        return fail("text X Y FONT SIZE \"TEXT\" [bold] [italic] [angle DEG] [color COLOR] [opaque COLOR]");
      c.numbers = {x, y, size};
      c.font = w[3];
      c.text = w[5];
      // An option with a value skips that value with ++i. If the value is absent or unreadable,
      // the chain falls through to the last branch, so the error names the option and not the
      // value.
      for (size_t i = 6; i < w.size(); ++i) {
        if (w[i] == "bold") {
          c.bold = true;
        } else if (w[i] == "italic") {
          c.italic = true;
        } else if (w[i] == "angle" && i + 1 < w.size() && Number(w[i + 1], c.angle)) {
          ++i;
        } else if (w[i] == "color" && i + 1 < w.size() && Color(w[i + 1], c.textColor)) {
          ++i;
        } else if (w[i] == "opaque" && i + 1 < w.size() && Color(w[i + 1], c.opaqueColor)) {
          c.opaque = true;
          ++i;
        } else {
          return fail("text option \"" + w[i] + "\"");
        }
      }
    } else if (verb == "image") {
      c.op = Op::Image;
      double v;
      if (w.size() < 9) return fail("image X Y W H PIXELWIDTH PIXELHEIGHT BPP KIND [grey] [mask KIND]");
      for (size_t i = 1; i <= 4; ++i) {
        if (!Number(w[i], v)) return fail("image position and size");
        c.numbers.push_back(v);
      }
      double pw, ph, bpp;
      if (!Number(w[5], pw) || !Number(w[6], ph) || !Number(w[7], bpp) || pw < 1 || ph < 1 || pw > 4096 ||
          ph > 4096)
        return fail("image pixel size");
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail("image bits per pixel: 1, 4, 8, 16, 24 or 32");
      // A fraction is cut off, 10.7 becoming 10. The earlier test for at least 1 keeps both sizes
      // from being zero, and MakeScriptBitmap divides by them.
      c.pixelWidth = static_cast<int>(pw);
      c.pixelHeight = static_cast<int>(ph);
      c.bitsPerPixel = static_cast<int>(bpp);
      if (!OneOf(w[8], {"gradient", "checker", "rings", "stripes"}))
        return fail("image kind \"" + w[8] + "\"");
      c.imageKind = w[8];
      for (size_t i = 9; i < w.size(); ++i) {
        if (w[i] == "grey" && !c.grey) {
          c.grey = true;
        } else if (w[i] == "mask" && c.maskKind.empty() && i + 1 < w.size() &&
                   OneOf(w[i + 1], {"gradient", "checker", "rings", "stripes"})) {
          c.maskKind = w[++i];
        } else {
          return fail("image option \"" + w[i] + "\"");
        }
      }
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    out.commands.push_back(c);
  }
  if (out.Pages() == 0) {
    number = 0;
    return fail("the script has no page");
  }
  return true;
}

bool LoadPageScript(const std::string& path, PageScript& out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  return ParsePageScript(s.str(), out, error);
}

ScriptBitmap MakeScriptBitmap(const Command& c) {
  ScriptBitmap b;
  const int pw = c.pixelWidth, ph = c.pixelHeight, bpp = c.bitsPerPixel;
  b.width = pw;
  b.height = ph;
  b.bitsPerPixel = bpp;
  const bool indexed = bpp <= 8;
  if (indexed) {
    int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      // Dividing by n - 1 makes the last entry reach 255: one bit gives 0 and 255, four bits give
      // steps of 17.
      uint32_t v = static_cast<uint32_t>(i * 255 / (n - 1));
      if (c.grey) {
        b.palette.push_back(v | (v << 8) | (v << 16));
      } else {
        // A colour ramp from deep blue through green to yellow (0x00BBGGRR).
        uint32_t r = v, g = static_cast<uint32_t>(128 + v / 2) & 0xFF, bl = 255 - v;
        b.palette.push_back(r | (g << 8) | (bl << 16));
      }
    }
  }
  b.values.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
  for (int yy = 0; yy < ph; ++yy)
    for (int xx = 0; xx < pw; ++xx) {
      // Both run from 0 to 1 inclusive across the image; a side of one pixel gets 0 instead of a
      // division by zero.
      double u = pw > 1 ? static_cast<double>(xx) / (pw - 1) : 0,
             v = ph > 1 ? static_cast<double>(yy) / (ph - 1) : 0;
      // Pattern strength from 0 to 1. Checker cells and stripes are fractions of the image: at
      // width 64, xx = 8 gives 8 * 8 / 64 = 1, the second of eight columns. Multiplying before
      // dividing keeps this right for widths that 8 doesn't divide.
      double t;
      if (c.imageKind == "checker")
        t = ((xx * 8 / pw) + (yy * 8 / ph)) % 2 ? 1.0 : 0.0;
      else if (c.imageKind == "rings")
        t = 0.5 + 0.5 * std::cos(std::hypot(u - 0.5, v - 0.5) * 40);
      else if (c.imageKind == "stripes")
        t = (xx * 6 / pw) % 2 ? 0.85 : 0.15;
      else
        t = (u + v) / 2;
      uint32_t value;
      if (!indexed) {
        // Only red follows the pattern; green falls from left to right and blue grows from top to
        // bottom. With `grey` the other two copy red, so the pattern alone remains.
        uint32_t r = static_cast<uint32_t>(255 * t), g = static_cast<uint32_t>(255 * (1 - u)),
                 bl = static_cast<uint32_t>(255 * v);
        if (c.grey) g = bl = r;
        value = (r << 16) | (g << 8) | bl;
      } else {
        // As t stays within 0 to 1, the index stays inside the palette. Stripes at four bits give
        // 0.85 * 15 = 12.75, so 13, and 0.15 * 15 = 2.25, so 2.
        value = static_cast<uint32_t>(std::lround(t * ((1 << bpp) - 1)));
      }
      b.values[static_cast<size_t>(yy) * pw + xx] = value;
    }
  return b;
}

ScriptBitmap MakeScriptMask(const Command& c) {
  if (c.maskKind.empty()) return ScriptBitmap{};
  // The copy keeps the pixel size, so mask and image match pixel for pixel.
  Command one = c;
  one.bitsPerPixel = 1;
  one.imageKind = c.maskKind;
  one.grey = true;
  return MakeScriptBitmap(one);
}

// x and y must lie inside the bitmap, as they are not checked.
uint32_t ScriptBitmap::Rgb(int x, int y) const {
  uint32_t v = values[static_cast<size_t>(y) * width + x];
  if (bitsPerPixel <= 8) {
    // Palette entries hold red in the low byte, so red and blue trade places: 0x00FF8000 becomes
    // 0x000080FF.
    uint32_t e = v < palette.size() ? palette[v] : 0;
    return ((e & 0xFF) << 16) | (e & 0xFF00) | ((e >> 16) & 0xFF);
  }
  if (bitsPerPixel == 16) {
    // Five bits a component, as a 16-bit bitmap holds it.
    uint32_t r = ((v >> 19) & 31) * 255 / 31, g = ((v >> 11) & 31) * 255 / 31, b = ((v >> 3) & 31) * 255 / 31;
    return (r << 16) | (g << 8) | b;
  }
  return v;
}

}  // namespace kelpplay
