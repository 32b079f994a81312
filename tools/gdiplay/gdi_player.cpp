/*
 * Plays a parsed page script through a printer driver's rendering library by calling its entry
 * points directly. PrintScript opens the printer, loads the library, enables the device and its
 * surface, starts the job and hands the pages to a Player, once per page or once per band. The
 * Player turns script commands into drawing calls, which go to the driver where the surface hooks
 * them and to the engine's Eng functions otherwise. Surface, device description and report are
 * shared by both, so replacing the device during a job also means building a new Player. Teardown
 * runs against the order of setup: document, surface, device, driver, library, printer.
 */
#include "tools/gdiplay/gdi_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "platform/gdi_engine.h"
#include "platform/sandbox.h"

namespace kelpplay {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Distance of a cubic's control points from its end points, as a part of the radius, at which four
// cubics come very close to an ellipse. A radius of 100 gives control points 55.2 away.
constexpr double kKappa = 0.5522847498;

// Turns the engine's untyped function pointer into the signature F. Nothing checks the match, so F
// must be the type belonging to the index given to Driver::Hook.
template <class F>
F Fn(PFN p) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}
template <class F>
F Export(HMODULE m, const char* name) {
  return GetProcAddressAs<F>(m, name);
}

// Makes text fit for error messages. Each UTF-16 unit from 0x80 up becomes one question mark, so a
// surrogate pair gives two.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Converts from the ANSI code page through a fixed buffer of 1023 characters. When the conversion
// fails, as it does for empty input or a result that does not fit, the answer is an empty string
// and not a shortened one.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  WCHAR buffer[1024] = {};
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), buffer, 1023);
  out.assign(buffer, buffer + (n > 0 ? n : 0));
  return out;
}

// The driver's functions the harness calls directly.
struct Driver {
  HMODULE module = nullptr;
  HDEV hdev = nullptr;
  DHPDEV dhpdev = nullptr;
  PFN Hook(ULONG index) const { return kelp::gdi::DeviceFunction(hdev, index); }
};

// What one drawing call needs: the surface, the band it draws into and the
// state the script set.
struct PenState {
  kelpplay::Rgb color;
  double width = 0;  // points; 0 the thinnest line
  std::string style = "solid", cap = "round", join = "round";
};
// The hatch name and color2 matter only for the style "hatch". "none" suppresses the fill, and any
// other style is drawn as solid in color.
struct BrushState {
  std::string style = "solid";
  kelpplay::Rgb color, color2;
  std::string hatch;
};

// Holds the script's drawing state and issues the calls for one surface. It keeps references to
// the driver and the report and a bare surface pointer, so it must not be used once that surface
// has been unlocked.
class Player {
 public:
  Player(Driver& d, SURFOBJ* pso, const kelp::gdi::SurfaceInfo& info, const GDIINFO& gdi, PrintReport& report)
      : d_(d), pso_(pso), info_(info), gdi_(gdi), report_(report) {
    // A driver that reports no resolution is taken as 600 dpi; with zero, Dev would map every
    // coordinate to 0.
    dpi_ = gdi.ulLogPixelsX ? gdi.ulLogPixelsX : 600;
    pageW_ = static_cast<LONG>(gdi.ulHorzRes);
    pageH_ = static_cast<LONG>(gdi.ulVertRes);
  }

  // Plays the commands of one page with the band's origin (0, 0 for a whole
  // page) and height.
  void PlayPage(const std::vector<const Command*>& page, LONG bandY, LONG bandHeight) {
    bandY_ = bandY;
    bandH_ = bandHeight;
    // The state starts afresh on each call because a banded page is played once per band.
    // Otherwise the pen, brush, ROP and clip left at the end of the page would apply to its first
    // commands in the next band.
    pen_ = PenState();
    pen_.color = Rgb{};
    brush_ = BrushState();
    brush_.color = Rgb{};
    rop3_ = 0;
    clip_.clear();
    clipOn_ = false;
    for (const Command* c : page) Play(*c);
  }

 private:
  Driver& d_;
  SURFOBJ* pso_;
  kelp::gdi::SurfaceInfo info_;
  GDIINFO gdi_;
  PrintReport& report_;
  double dpi_ = 600;
  LONG pageW_ = 0, pageH_ = 0;
  LONG bandY_ = 0, bandH_ = 0;
  PenState pen_;
  BrushState brush_;
  // 0 means that no ROP is set, in which case fills simply copy the brush.
  uint8_t rop3_ = 0;
  std::vector<RECTL> clip_;  // page coordinates
  // Kept apart from clip_ because a clip that is on but has no rectangles hides everything, while
  // a clip that is off hides nothing.
  bool clipOn_ = false;
  // The fonts belong to the player and are deleted with it. The key leaves out the resolution,
  // which is fixed for one player.
  std::map<std::tuple<std::u16string, LONG, LONG, bool, LONG>, FONTOBJ*> fonts_;

 public:
  ~Player() {
    for (auto& f : fonts_) kelp::gdi::DeleteFont(f.second);
  }

 private:
  // Points to device pixels, 72 points to the inch: at 600 dpi, 36 points are 300 pixels. The
  // result is not rounded, so callers choose where rounding happens.
  double Dev(double points) const { return points * dpi_ / 72.0; }
  // Path coordinates are fixed point with 4 fraction bits, hence the factor 16. One point at 600
  // dpi is 8.33 pixels and becomes 133.
  FIX Fx(double points) const { return static_cast<FIX>(std::lround(Dev(points) * 16)); }
  // As Fx, but relative to the band. With a band origin of 1000 at 600 dpi, y = 144 points is page
  // row 1200, so band row 200, stored as 3200.
  FIX FxY(double points) const { return static_cast<FIX>(std::lround((Dev(points) - bandY_) * 16)); }
  // Decides who draws: the driver's function is called where the surface declared the hook, and
  // the engine's function of the same kind elsewhere.
  bool Hooked(FLONG hook) const { return (info_.hooks & hook) != 0; }

  RECTL Bounds() const { return RECTL{0, 0, info_.size.cx, info_.device ? info_.size.cy : bandH_}; }

  // The clip of a call in surface coordinates; trivial without a script clip.
  CLIPOBJ* MakeClip() {
    if (!clipOn_) return kelp::gdi::CreateClip(Bounds(), {});
    std::vector<RECTL> rects;
    RECTL b = Bounds();
    // Moves each page rectangle into the band and cuts it to the surface. For a band at 1000 of
    // height 500, rows 900 to 1200 become -100 to 200 and are cut to 0 to 200. Rows 1600 to 1700
    // become 600 to 700, end up with bottom above top and are dropped.
    for (RECTL r : clip_) {
      r.top -= bandY_;
      r.bottom -= bandY_;
      RECTL c{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right),
              std::min(r.bottom, b.bottom)};
      if (c.right > c.left && c.bottom > c.top) rects.push_back(c);
    }
    // An empty clip is a one-pixel rectangle outside the surface's area.
    if (rects.empty()) rects.push_back(RECTL{-2, -2, -1, -1});
    return kelp::gdi::CreateClip(b, rects);
  }

  // Counts one drawing step of the script and notes a refusal. The last error is read here, so
  // calls made between the refused call and this one can replace it.
  void Count(BOOL ok, const char* what, int line) {
    ++report_.drawingCalls;
    if (ok) return;
    ++report_.refusedCalls;
    // Further refusals are still counted but get no note, which keeps the report short when a
    // driver refuses everything.
    if (report_.refusedCalls <= 5)
      report_.notes.push_back(std::string(what) + " of line " + std::to_string(line) +
                              " was refused (error " + std::to_string(GetLastError()) + ")");
  }

  // The caller owns the result and deletes it. A null result means that the brush style is "none"
  // and there is nothing to fill; the pen's brush is made without looking at color.none, which
  // callers test first.
  BRUSHOBJ* MakeBrush(bool forPen) {
    if (forPen) return kelp::gdi::CreateSolidBrush(d_.hdev, pso_, pen_.color.Word());
    if (brush_.style == "none") return nullptr;
    if (brush_.style == "hatch") {
      static const char* names[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
      // The position in names is the engine's hatch number, so the order of the array must stay.
      // An unknown name falls back to 0, horizontal.
      ULONG hatch = 0;
      for (ULONG i = 0; i < 6; ++i)
        if (brush_.hatch == names[i]) hatch = i;
      return kelp::gdi::CreateHatchBrush(d_.hdev, pso_, hatch, brush_.color.Word(), brush_.color2.Word());
    }
    return kelp::gdi::CreateSolidBrush(d_.hdev, pso_, brush_.color.Word());
  }

  // Builds the line attributes from the pen. The result points into the caller's style vector,
  // which must outlive it and must not grow afterwards.
  LINEATTRS Attrs(std::vector<FLOAT_LONG>& style) const {
    LINEATTRS la{};
    double w = Dev(pen_.width);
    // Lines up to 1.5 pixels wide are drawn as cosmetic lines of width 1. At 600 dpi a pen of 0.1
    // points is 0.83 pixels and cosmetic; one of 0.5 points is 4.17 pixels and geometric. The flag
    // also decides which member of the width and style unions is valid: the float for geometric
    // lines, the integer for cosmetic ones.
    bool geometric = pen_.width > 0 && w > 1.5;
    la.fl = geometric ? LA_GEOMETRIC : 0;
    if (geometric)
      la.elWidth.e = static_cast<FLOATL>(w);
    else
      la.elWidth.l = 1;
    // Join and cap names that are not recognised end up as round.
    la.iJoin = pen_.join == "bevel" ? JOIN_BEVEL : pen_.join == "miter" ? JOIN_MITER : JOIN_ROUND;
    la.iEndCap = pen_.cap == "flat" ? ENDCAP_BUTT : pen_.cap == "square" ? ENDCAP_SQUARE : ENDCAP_ROUND;
    // With this limit a miter tip lies at most five line widths from its corner. The margin in
    // OutsideBand allows six, so the two have to be changed together.
    la.eMiterLimit = 10.0f;
    std::vector<double> units;
    if (pen_.style == "dash") units = {3, 1};
    if (pen_.style == "dot") units = {1, 1};
    if (pen_.style == "dashdot") units = {3, 1, 1, 1};
    if (!units.empty()) {
      la.fl |= LA_STYLED;
      // The units alternate between dash and gap. A geometric line scales them by twice its width,
      // so a dash pen 10 pixels wide gets 60 on and 20 off; a cosmetic line passes 3 and 1 as they
      // are.
      for (double u : units) {
        FLOAT_LONG f{};
        if (geometric)
          f.e = static_cast<FLOATL>(u * std::max(w, 1.0) * 2);
        else
          f.l = static_cast<LONG>(u);
        style.push_back(f);
      }
      la.cstyle = static_cast<ULONG>(style.size());
      // Taken after the last push_back, because a growing vector moves its storage.
      la.pstyle = style.data();
    }
    return la;
  }

  // Strokes and/or fills a path with the pen and the brush as the surface
  // hooks them (the engine draws what the surface leaves to it).
  void DrawPath(PATHOBJ* ppo, bool fill, bool stroke, bool winding, int line) {
    // The path is consumed: it is deleted at the end, so callers pass a fresh one and must not
    // touch it afterwards.
    CLIPOBJ* pco = MakeClip();
    // The identity, since path points and pen width are already in device pixels.
    XFORMOBJ* pxo = kelp::gdi::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
    BRUSHOBJ* fillBrush = fill ? MakeBrush(false) : nullptr;
    // Polygons and ellipses ask for both fill and stroke and rely on these tests to drop what the
    // brush or the pen leaves out. If neither remains, no call is made and none is counted.
    if (fill && !fillBrush) fill = false;
    stroke = stroke && !pen_.color.none;
    BRUSHOBJ* penBrush = stroke ? MakeBrush(true) : nullptr;
    std::vector<FLOAT_LONG> style;
    LINEATTRS la = Attrs(style);
    // The brush origin moves up with the band, so a pattern stays fixed to the page. With an
    // origin of 0 a hatch could jump at the seams between bands.
    POINTL origin{0, -bandY_};
    // The low byte is the foreground mix and the next byte the background mix; both get the same
    // operation.
    MIX mix = rop3_ ? MixOfRop3(rop3_) : (R2_COPYPEN | (R2_COPYPEN << 8));
    FLONG options = winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    if (fill && stroke) {
      auto f = Hooked(HOOK_STROKEANDFILLPATH)
                   ? Fn<PFN_DrvStrokeAndFillPath>(d_.Hook(INDEX_DrvStrokeAndFillPath))
                   : EngStrokeAndFillPath;
      Count(f(pso_, ppo, pco, pxo, penBrush, &la, fillBrush, &origin, mix, options), "stroke and fill", line);
    } else if (fill) {
      auto f = Hooked(HOOK_FILLPATH) ? Fn<PFN_DrvFillPath>(d_.Hook(INDEX_DrvFillPath)) : EngFillPath;
      Count(f(pso_, ppo, pco, fillBrush, &origin, mix, options), "fill", line);
    } else if (stroke) {
      // A stroke on its own copies its colour whatever rop3_ holds; the script's ROP takes effect
      // in fills and in the combined call.
      const MIX copy = R2_COPYPEN | (R2_COPYPEN << 8);
      auto f = Hooked(HOOK_STROKEPATH) ? Fn<PFN_DrvStrokePath>(d_.Hook(INDEX_DrvStrokePath)) : EngStrokePath;
      BOOL ok = f(pso_, ppo, pco, pxo, penBrush, &origin, &la, copy);
      // FALSE is the driver's way to say that it cannot draw this line, as distinct from
      // DDI_ERROR, which does not lead here. The widened outline can overlap itself, so it is
      // filled in winding mode; alternate mode would leave holes at the overlaps.
      if (ok == FALSE && Hooked(HOOK_STROKEPATH) && Hooked(HOOK_FILLPATH)) {
        // A line the driver cannot stroke: the engine widens it into its
        // outline and has the driver fill that.
        PATHOBJ* wide = kelp::gdi::WidenPath(ppo, pso_, pxo, &la);
        if (wide) {
          ok = Fn<PFN_DrvFillPath>(d_.Hook(INDEX_DrvFillPath))(pso_, wide, pco, penBrush, &origin, copy,
                                                               FP_WINDINGMODE);
          EngDeletePath(wide);
        }
      }
      // A stroke that went through the fallback counts as one call, with the result of the fill.
      Count(ok, "stroke", line);
    }
    if (fillBrush) kelp::gdi::DeleteBrush(fillBrush);
    if (penBrush) kelp::gdi::DeleteBrush(penBrush);
    kelp::gdi::DeleteXform(pxo);
    kelp::gdi::DeleteClip(pco);
    EngDeletePath(ppo);
  }

  // Searches the table by value; the index found is the ROP2 number, and entry 0 is only filler
  // because ROP2 numbers start at 1. For example 0x5A stands at index 7 and gives 0x0707.
  static MIX MixOfRop3(uint8_t rop3) {
    // The ROP2 whose pattern/destination logic the ROP3 has.
    static const uint8_t kRop3[17] = {0,    0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                      0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    for (MIX r2 = 1; r2 <= 16; ++r2)
      if (kRop3[r2] == rop3) return r2 | (r2 << 8);
    // ROPs that involve a source, such as 0xCC, have no ROP2 counterpart and are drawn as a plain
    // copy.
    return R2_COPYPEN | (R2_COPYPEN << 8);
  }

  // Centre and radii are in points. The outline starts at the rightmost point and goes round in
  // four quarter curves, reaching the bottom first as y grows downwards. The caller receives
  // ownership of the path, which DrawPath then takes over.
  PATHOBJ* EllipsePath(double cx, double cy, double rx, double ry) {
    PATHOBJ* p = kelp::gdi::CreatePath();
    auto pt = [&](double x, double y) { return POINTFIX{Fx(x), FxY(y)}; };
    double kx = rx * kKappa, ky = ry * kKappa;
    kelp::gdi::PathMoveTo(p, pt(cx + rx, cy));
    kelp::gdi::PathBezierTo(p, pt(cx + rx, cy + ky), pt(cx + kx, cy + ry), pt(cx, cy + ry));
    kelp::gdi::PathBezierTo(p, pt(cx - kx, cy + ry), pt(cx - rx, cy + ky), pt(cx - rx, cy));
    kelp::gdi::PathBezierTo(p, pt(cx - rx, cy - ky), pt(cx - kx, cy - ry), pt(cx, cy - ry));
    kelp::gdi::PathBezierTo(p, pt(cx + kx, cy - ry), pt(cx + rx, cy - ky), pt(cx + rx, cy));
    kelp::gdi::PathClose(p);
    kelp::gdi::PathMarkEllipse(p);
    return p;
  }

  // Rounds the edges and not the size, so neighbouring rectangles share an edge without gap or
  // overlap. At 600 dpi, x = 1 with width 1 covers pixels 8 to 17, and x = 2 with width 1 covers
  // 17 to 25. The band origin is subtracted after rounding, which keeps the size equal in every
  // band.
  RECTL DevRect(double x, double y, double w, double h) const {
    return RECTL{static_cast<LONG>(std::lround(Dev(x))), static_cast<LONG>(std::lround(Dev(y))) - bandY_,
                 static_cast<LONG>(std::lround(Dev(x + w))),
                 static_cast<LONG>(std::lround(Dev(y + h))) - bandY_};
  }

  // Fill and outline are separate calls, a pattern blit and a stroked path, and are counted
  // separately. The command must carry four numbers: x, y, width and height.
  void Rect(const Command& c) {
    const auto& n = c.numbers;
    RECTL r = DevRect(n[0], n[1], n[2], n[3]);
    if (brush_.style != "none") {
      BRUSHOBJ* pbo = MakeBrush(false);
      CLIPOBJ* pco = MakeClip();
      POINTL origin{0, -bandY_};
      uint8_t rop = rop3_ ? rop3_ : 0xF0;
      // No mask is passed, so both halves of the ROP4 hold the same ROP3; without a script ROP
      // this is 0xF0F0, a pattern copy.
      ROP4 rop4 = rop | (rop << 8);
      auto f = Hooked(HOOK_BITBLT) ? Fn<PFN_DrvBitBlt>(d_.Hook(INDEX_DrvBitBlt)) : EngBitBlt;
      Count(f(pso_, nullptr, nullptr, pco, nullptr, &r, nullptr, nullptr, pbo, &origin, rop4),
            "rectangle fill", c.line);
      kelp::gdi::DeleteClip(pco);
      kelp::gdi::DeleteBrush(pbo);
    }
    if (!pen_.color.none) {
      PATHOBJ* p = kelp::gdi::CreatePath();
      // The outline uses the unrounded corners in sixteenths of a pixel, not the whole pixels of
      // r.
      kelp::gdi::PathMoveTo(p, POINTFIX{Fx(n[0]), FxY(n[1])});
      kelp::gdi::PathLineTo(p, POINTFIX{Fx(n[0] + n[2]), FxY(n[1])});
      kelp::gdi::PathLineTo(p, POINTFIX{Fx(n[0] + n[2]), FxY(n[1] + n[3])});
      kelp::gdi::PathLineTo(p, POINTFIX{Fx(n[0]), FxY(n[1] + n[3])});
      kelp::gdi::PathClose(p);
      DrawPath(p, false, true, false, c.line);
    }
  }

  // Places every character itself and passes the positions to the driver. The numbers are x, y and
  // the size in points; colours come from the command, not from the pen or brush.
  void Text(const Command& c) {
    kelp::gdi::FontSpec spec;
    spec.face = Widen(c.font);
    spec.height = static_cast<LONG>(std::lround(Dev(c.numbers[2])));
    spec.weight = c.bold ? FW_BOLD : FW_NORMAL;
    spec.italic = c.italic;
    // The font wants tenths of a degree, so 45 becomes 450.
    spec.escapement = static_cast<LONG>(std::lround(c.angle * 10));
    spec.dpi = static_cast<ULONG>(dpi_);
    FONTOBJ* pfo = RealisedFont(spec);
    std::u16string text = Widen(c.text);
    double a = c.angle * kPi / 180.0;
    double x = Dev(c.numbers[0]), y = Dev(c.numbers[1]) - bandY_;
    std::vector<POINTL> pos;
    double minX = x, maxX = x, minY = y, maxY = y;
    for (char16_t ch : text) {
      // The running position stays a double and is rounded per character, so rounding errors do
      // not add up along the string.
      pos.push_back(POINTL{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
      double adv = kelp::gdi::FontAdvance(pfo, ch);
      x += adv * std::cos(a);
      // Angles run counterclockwise while y grows downwards, hence the minus. At 90 degrees an
      // advance of 50 leaves x as it is and lowers y by 50.
      y -= adv * std::sin(a);
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The background is the box of the character positions, including the end of the last advance,
    // enlarged by parts of the font height. For a height of 100 that is 10 pixels at the sides, 80
    // above and 30 below.
    double em = static_cast<double>(spec.height);
    RECTL background{
        static_cast<LONG>(std::floor(minX - em * 0.1)), static_cast<LONG>(std::floor(minY - em * 0.8)),
        static_cast<LONG>(std::ceil(maxX + em * 0.1)), static_cast<LONG>(std::ceil(maxY + em * 0.3))};
    FLONG accel = c.angle == 0 ? SO_HORIZONTAL : 0;
    STROBJ* pstro = kelp::gdi::CreateString(pfo, text, pos, background, accel);
    BRUSHOBJ* fore = kelp::gdi::CreateSolidBrush(d_.hdev, pso_, c.textColor.Word());
    BRUSHOBJ* opaque = c.opaque ? kelp::gdi::CreateSolidBrush(d_.hdev, pso_, c.opaqueColor.Word()) : nullptr;
    CLIPOBJ* pco = MakeClip();
    // Both brushes are solid, so there is no pattern to align with the band.
    POINTL org{0, 0};
    // The second byte is the background mix: R2_NOP leaves the area behind transparent text
    // untouched.
    MIX mix = R2_COPYPEN | ((c.opaque ? R2_COPYPEN : R2_NOP) << 8);
    auto f = Hooked(HOOK_TEXTOUT) ? Fn<PFN_DrvTextOut>(d_.Hook(INDEX_DrvTextOut)) : EngTextOut;
    Count(f(pso_, pstro, pfo, pco, nullptr, c.opaque ? &background : nullptr, fore, opaque, &org, mix),
          "text", c.line);
    // The font is not deleted here; fonts_ keeps it for later text.
    kelp::gdi::DeleteClip(pco);
    if (opaque) kelp::gdi::DeleteBrush(opaque);
    kelp::gdi::DeleteBrush(fore);
    kelp::gdi::DeleteString(pstro);
  }

  // As the engine does, a font is realised once per document and size: every
  // text call in it gets the same font object (and unique id).
  FONTOBJ* RealisedFont(const kelp::gdi::FontSpec& spec) {
    auto key = std::make_tuple(spec.face, spec.height, spec.weight, spec.italic, spec.escapement);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, kelp::gdi::CreateFont(spec)).first;
    return it->second;
  }

  // A bitmap of the engine with the pixels of a script bitmap.
  static SURFOBJ* EngineBitmap(const ScriptBitmap& bitmap, ULONG format) {
    // The caller gets a locked surface and releases it with FreeEngineBitmap, or gets null with
    // nothing left to release.
    HBITMAP hb = EngCreateBitmap(SIZEL{bitmap.width, bitmap.height}, 0, format, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hb));
    if (!so) {
      EngDeleteSurface(reinterpret_cast<HSURF>(hb));
      return nullptr;
    }
    for (int yy = 0; yy < bitmap.height; ++yy)
      for (int xx = 0; xx < bitmap.width; ++xx)
        kelpPutPixel(so, xx, yy, bitmap.values[static_cast<size_t>(yy) * bitmap.width + xx],
                     bitmap.bitsPerPixel);
    return so;
  }
  // Accepts null so that Image can clean up after a partial failure. The handle is read first
  // because the SURFOBJ may not be used after it is unlocked.
  static void FreeEngineBitmap(SURFOBJ* so) {
    if (!so) return;
    HSURF handle = so->hsurf;
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }

  // The source bitmap of an image command and its colours; with a mask, the
  // transfer keeps what lies beneath where the mask is 1 (ROP4 0xCCAA, as a
  // stretch with a mask implies).
  void Image(const Command& c) {
    const int pw = c.pixelWidth, ph = c.pixelHeight, bpp = c.bitsPerPixel;
    // Depths not listed here become 24 bits, in step with the default case of kelpPutPixel.
    ULONG format = bpp == 1    ? BMF_1BPP
                   : bpp == 4  ? BMF_4BPP
                   : bpp == 8  ? BMF_8BPP
                   : bpp == 16 ? BMF_16BPP
                   : bpp == 32 ? BMF_32BPP
                               : BMF_24BPP;
    ScriptBitmap bitmap = MakeScriptBitmap(c);
    SURFOBJ* src = EngineBitmap(bitmap, format);
    SURFOBJ* mask = c.maskKind.empty() ? nullptr : EngineBitmap(MakeScriptMask(c), BMF_1BPP);
    if (!src || (!c.maskKind.empty() && !mask)) {
      // The drawing is reported as refused although no drawing function was reached, so a missing
      // bitmap shows up in the counts.
      Count(FALSE, "image bitmap", c.line);
      FreeEngineBitmap(src);
      FreeEngineBitmap(mask);
      return;
    }
    std::vector<ULONG> palette(bitmap.palette.begin(), bitmap.palette.end());
    XLATEOBJ* pxlo = kelp::gdi::CreateXlate(d_.hdev, format, palette);
    const auto& n = c.numbers;
    RECTL dst = DevRect(n[0], n[1], n[2], n[3]);
    CLIPOBJ* pco = MakeClip();
    LONG dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    POINTL maskPt{0, 0};
    // An image that lands on exactly its own pixel size is copied, any other is stretched. At 600
    // dpi an image 100 pixels wide fits a width of 12 points exactly, while 24 points need 200
    // pixels. A mirrored target has a negative size and so goes to the stretch call as well.
    if (dw == pw && dh == ph) {
      POINTL srcPt{0, 0};
      auto f = Hooked(HOOK_BITBLT) ? Fn<PFN_DrvBitBlt>(d_.Hook(INDEX_DrvBitBlt)) : EngBitBlt;
      Count(f(pso_, src, mask, pco, pxlo, &dst, &srcPt, mask ? &maskPt : nullptr, nullptr, nullptr,
              mask ? 0xCCAA : 0xCCCC),
            "image", c.line);
    } else {
      RECTL srcRect{0, 0, pw, ph};
      POINTL ht{0, 0};
      auto f = Hooked(HOOK_STRETCHBLT) ? Fn<PFN_DrvStretchBlt>(d_.Hook(INDEX_DrvStretchBlt)) : EngStretchBlt;
      Count(
          f(pso_, src, mask, pco, pxlo, nullptr, &ht, &dst, &srcRect, mask ? &maskPt : nullptr, COLORONCOLOR),
          "image", c.line);
    }
    kelp::gdi::DeleteClip(pco);
    kelp::gdi::DeleteXlate(pxlo);
    FreeEngineBitmap(src);
    FreeEngineBitmap(mask);
  }

  // Writes one pixel in the surface's own layout. Up to 8 bits v is stored as an index; above that
  // it is a colour of three bytes. Coordinates are not checked against the surface.
  static void kelpPutPixel(SURFOBJ* so, int x, int y, ULONG v, int bpp) {
    // Rows are found through lDelta, since scan lines are padded and their length does not follow
    // from the width alone.
    BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
    switch (bpp) {
      case 1:
        // The highest bit is the leftmost pixel: x = 10 is mask 0x20 in byte 1. The other bits are
        // kept.
        if (v & 1)
          row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
        else
          row[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
        break;
      case 4:
        // Even columns use the high half of the byte and odd ones the low half; the neighbour's
        // half is kept.
        row[x >> 1] = (x & 1) ? static_cast<BYTE>((row[x >> 1] & 0xF0) | (v & 15))
                              : static_cast<BYTE>((row[x >> 1] & 0x0F) | ((v & 15) << 4));
        break;
      case 8:
        row[x] = static_cast<BYTE>(v);
        break;
      case 16: {
        // Keeps the top five bits of each colour byte, in 5-5-5 order. 0xFF8000 gives 31, 16 and
        // 0, so 0x7E00, stored low byte first.
        WORD w = static_cast<WORD>((((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31));
        row[2 * x] = static_cast<BYTE>(w);
        row[2 * x + 1] = static_cast<BYTE>(w >> 8);
        break;
      }
      case 32:
        row[4 * x] = static_cast<BYTE>(v);
        row[4 * x + 1] = static_cast<BYTE>(v >> 8);
        row[4 * x + 2] = static_cast<BYTE>(v >> 16);
        row[4 * x + 3] = 0;
        break;
      default:
        row[3 * x] = static_cast<BYTE>(v);
        row[3 * x + 1] = static_cast<BYTE>(v >> 8);
        row[3 * x + 2] = static_cast<BYTE>(v >> 16);
        break;
    }
  }

  // As the engine does for a band, a drawing that lies wholly above or below
  // it is not played: its rows (with room for the widest pen join) are
  // outside. Text is always played.
  bool OutsideBand(const Command& c) const {
    // On a device surface, or without a band height, everything is played.
    if (info_.device || bandH_ <= 0) return false;
    const auto& n = c.numbers;
    double top = 0, bottom = 0;
    switch (c.op) {
      case Op::Line:
      case Op::Curve:
      case Op::Polygon:
        if (n.size() < 2) return false;
        top = bottom = n[1];
        // The numbers are x, y pairs, so y values sit at odd positions. For a curve the control
        // points count too; the curve lies within their range.
        for (size_t i = 3; i < n.size(); i += 2) top = std::min(top, n[i]), bottom = std::max(bottom, n[i]);
        break;
      case Op::Rect:
      case Op::Image:
        if (n.size() < 4) return false;
        // A negative height puts the second edge above the first, hence minimum and maximum.
        top = std::min(n[1], n[1] + n[3]);
        bottom = std::max(n[1], n[1] + n[3]);
        break;
      case Op::Ellipse:
        if (n.size() < 4) return false;
        top = n[1] - std::fabs(n[3]);
        bottom = n[1] + std::fabs(n[3]);
        break;
      default:
        // Besides text this covers the commands that set state. They must run in every band, or
        // later drawings would use the wrong pen, brush, ROP or clip.
        return false;
    }
    // In pixels: a pen of 1 point at 600 dpi gives 50 + 4 = 54. It has to be at least as large as
    // the reach of a miter join, or a tip would be cut off at a band edge.
    const double margin = 6 * Dev(std::fabs(pen_.width)) + 4;
    return Dev(bottom) + margin < bandY_ || Dev(top) - margin >= static_cast<double>(bandY_) + bandH_;
  }

  // Runs one command, changing the state or drawing with it. The number list is indexed without a
  // length check, so a command must arrive with the numbers its kind needs, for instance one for a
  // pen and four for an ellipse.
  void Play(const Command& c) {
    const auto& n = c.numbers;
    if (OutsideBand(c)) return;
    switch (c.op) {
      case Op::Page:
        break;
      case Op::Pen:
        pen_.color = c.color;
        pen_.width = n[0];
        pen_.style = c.style;
        pen_.cap = c.cap;
        pen_.join = c.join;
        break;
      case Op::Brush:
        brush_.style = c.style;
        brush_.color = c.color;
        brush_.color2 = c.color2;
        brush_.hatch = c.hatch;
        break;
      case Op::Rop:
        rop3_ = c.rop3;
        break;
      case Op::Clip:
        // A new clip replaces the previous one and is not intersected with it. The rectangles are
        // kept in page pixels, and MakeClip fits them to the band at each drawing.
        clip_.clear();
        clipOn_ = c.clipKind != "none";
        if (c.clipKind == "rect") {
          // Takes groups of x, y, width and height; an incomplete group at the end is ignored.
          for (size_t i = 0; i + 3 < n.size(); i += 4) {
            RECTL r{static_cast<LONG>(std::lround(Dev(n[i]))), static_cast<LONG>(std::lround(Dev(n[i + 1]))),
                    static_cast<LONG>(std::lround(Dev(n[i] + n[i + 2]))),
                    static_cast<LONG>(std::lround(Dev(n[i + 1] + n[i + 3])))};
            clip_.push_back(r);
          }
        } else if (c.clipKind == "ellipse") {
          // The ellipse as rectangles of two device rows each.
          double cx = Dev(n[0]), cy = Dev(n[1]), rx = Dev(n[2]), ry = Dev(n[3]);
          for (double y = cy - ry; y < cy + ry; y += 2) {
            // The width is taken at the middle of the two-row strip. With cy = 100, ry = 10 and rx
            // = 20, the first strip starts at 90, t is -0.9 and half is 8.7. A radius ry of 0
            // makes no strip, so there is no division by zero.
            double t = (y + 1 - cy) / ry;
            // The last strip can have its middle beyond the ellipse, where the square root would
            // be of a negative number.
            if (std::fabs(t) > 1) continue;
            double half = rx * std::sqrt(1 - t * t);
            clip_.push_back(
                RECTL{static_cast<LONG>(std::lround(cx - half)), static_cast<LONG>(std::lround(y)),
                      static_cast<LONG>(std::lround(cx + half)), static_cast<LONG>(std::lround(y + 2))});
          }
        }
        break;
      case Op::Line:
      case Op::Curve: {
        PATHOBJ* p = kelp::gdi::CreatePath();
        kelp::gdi::PathMoveTo(p, POINTFIX{Fx(n[0]), FxY(n[1])});
        if (c.op == Op::Line) {
          for (size_t i = 2; i + 1 < n.size(); i += 2)
            kelp::gdi::PathLineTo(p, POINTFIX{Fx(n[i]), FxY(n[i + 1])});
        } else {
          // Each curve takes six numbers: two control points and the end point, which also starts
          // the next curve. Fourteen numbers make a start point and two curves.
          for (size_t i = 2; i + 5 < n.size(); i += 6)
            kelp::gdi::PathBezierTo(p, POINTFIX{Fx(n[i]), FxY(n[i + 1])},
                                    POINTFIX{Fx(n[i + 2]), FxY(n[i + 3])},
                                    POINTFIX{Fx(n[i + 4]), FxY(n[i + 5])});
        }
        DrawPath(p, false, true, false, c.line);
        break;
      }
      case Op::Polygon: {
        PATHOBJ* p = kelp::gdi::CreatePath();
        kelp::gdi::PathMoveTo(p, POINTFIX{Fx(n[0]), FxY(n[1])});
        for (size_t i = 2; i + 1 < n.size(); i += 2)
          kelp::gdi::PathLineTo(p, POINTFIX{Fx(n[i]), FxY(n[i + 1])});
        kelp::gdi::PathClose(p);
        DrawPath(p, true, true, c.winding, c.line);
        break;
      }
      case Op::Rect:
        Rect(c);
        break;
      case Op::Ellipse:
        DrawPath(EllipsePath(n[0], n[1], n[2], n[3]), true, true, false, c.line);
        break;
      case Op::Text:
        Text(c);
        break;
      case Op::Image:
        Image(c);
        break;
    }
  }
};

// Each Page command opens a new list, even one that stays empty; commands before the first Page
// are dropped. The lists point into script.commands, so the script must stay alive and unchanged
// while they are in use.
std::vector<std::vector<const Command*>> SplitPages(const PageScript& script) {
  std::vector<std::vector<const Command*>> pages;
  for (const Command& c : script.commands) {
    if (c.op == Op::Page)
      pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back(&c);
  }
  return pages;
}

}  // namespace

PrintReport PrintScript(const PageScript& script, const PrintOptions& options) {
  PrintReport report;
  // Returns a copy of the report with the error set, keeping what has been gathered so far.
  auto fail = [&](const std::string& why) {
    report.error = why;
    return report;
  };
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(options.printer.c_str()), &printer, nullptr))
    return fail("no printer \"" + Narrow(options.printer) + "\"");
  std::unique_ptr<void, void (*)(void*)> closePrinter(printer, [](void* h) { ClosePrinter(h); });

  // The rendering library, by the full path the printer's driver names.
  DWORD needed = 0;
  // The first call has no buffer and serves to learn the size needed.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed))
    return fail("the printer's driver information cannot be read");
  // The strings of DRIVER_INFO_2 lie inside the info buffer, which therefore has to live until the
  // configuration file's path is read further down.
  std::u16string driverPath = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath;
  Driver d;
  d.module = LoadLibraryW(driverPath.c_str());
  if (!d.module) return fail("the rendering library " + Narrow(driverPath) + " does not load");
  // The guards are declared in the order of acquisition, so on return the device goes before the
  // library whose functions it lists, and the library before the printer handle.
  std::unique_ptr<void, void (*)(void*)> freeModule(d.module,
                                                    [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); });

  auto query = Export<PFN_DrvQueryDriverInfo>(d.module, "DrvQueryDriverInfo");
  auto enable = Export<PFN_DrvEnableDriver>(d.module, "DrvEnableDriver");
  auto disable = Export<PFN_DrvDisableDriver>(d.module, "DrvDisableDriver");
  if (!query || !enable || !disable) return fail("the rendering library lacks its entry points");
  DWORD userMode = 0, size = 0;
  // Both a failed query and an answer of 0 end the job, since the library is called inside this
  // process.
  if (!query(DRVQUERY_USERMODE, &userMode, sizeof userMode, &size) || !userMode)
    return fail("the driver does not answer that it runs in user mode");
  DRVENABLEDATA ded{};
  if (!enable(DDI_DRIVER_VERSION_NT5_01_SP1, sizeof ded, &ded)) return fail("DrvEnableDriver failed");
  d.hdev = kelp::gdi::CreateDevice(ded);
  std::unique_ptr<void, void (*)(void*)> deleteDevice(
      d.hdev, [](void* h) { kelp::gdi::DeleteDevice(static_cast<HDEV>(h)); });

  // Stays empty if the options ask for no settings, and a null device mode is then passed on. It
  // lives to the end of the function because resetPdev uses it again.
  std::vector<BYTE> devmode;
  if (!options.settings.empty() || options.withDevmode || !options.devmode.empty()) {
    std::string why;
    if (!BuildDevmode(options.printer, options.settings, devmode, &why,
                      options.devmode.empty() ? nullptr : &options.devmode))
      return fail(why);
  }
  HSURF patterns[HS_DDI_MAX] = {};
  std::u16string deviceName = options.printer;
  d.dhpdev = Fn<PFN_DrvEnablePDEV>(d.Hook(INDEX_DrvEnablePDEV))(
      devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, HS_DDI_MAX, patterns,
      sizeof report.gdi, reinterpret_cast<ULONG*>(&report.gdi), sizeof report.dev, &report.dev, d.hdev,
      deviceName.data(), printer);
  if (!d.dhpdev) return fail("DrvEnablePDEV failed (error " + std::to_string(GetLastError()) + ")");
  // The device must know its PDEV before the calls that follow; DrvEnableSurface expects a
  // completed PDEV.
  kelp::gdi::SetDevicePdev(d.hdev, d.dhpdev, report.gdi, report.dev);
  Fn<PFN_DrvCompletePDEV>(d.Hook(INDEX_DrvCompletePDEV))(d.dhpdev, d.hdev);

  // Reads d.dhpdev when it is called, so after a reset it disables the current PDEV and not the
  // first one.
  auto disablePdev = [&] { Fn<PFN_DrvDisablePDEV>(d.Hook(INDEX_DrvDisablePDEV))(d.dhpdev); };
  HSURF hsurf = Fn<PFN_DrvEnableSurface>(d.Hook(INDEX_DrvEnableSurface))(d.dhpdev);
  if (!hsurf) {
    disablePdev();
    disable();
    return fail("DrvEnableSurface failed");
  }
  kelp::gdi::SurfaceInfo surface = kelp::gdi::DescribeSurface(hsurf);
  report.raster = surface.banding;
  SURFOBJ* pso = EngLockSurface(hsurf);

  std::u16string document = options.document.empty() ? Widen(script.document) : options.document;
  if (document.empty()) document = u"Page script";
  auto pages = SplitPages(script);
  // The job is added before DrvStartDoc because the driver is given its number there.
  report.jobId =
      kelp::sandbox::AddPrintJob(options.printer, document, options.user, static_cast<DWORD>(pages.size()));
  // The lock is released before the driver destroys its surface. pso is null if a reset found no
  // new surface.
  auto endAll = [&] {
    if (pso) EngUnlockSurface(pso);
    Fn<PFN_DrvDisableSurface>(d.Hook(INDEX_DrvDisableSurface))(d.dhpdev);
    disablePdev();
    disable();
  };
  // The job's device context: escapes on it reach the driver's DrvEscape.
  HDC dc = kelp::gdi::CreatePrinterDC(d.hdev, pso);
  std::unique_ptr<void, void (*)(void*)> deleteDc(
      dc, [](void* h) { kelp::gdi::DeletePrinterDC(static_cast<HDC>(h)); });
  // The user-interface library of the printer answers the document events.
  using DocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);
  HMODULE ui = nullptr;
  DocumentEventFn documentEvent = nullptr;
  if (options.documentEvents) {
    std::u16string configPath = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pConfigFile;
    ui = LoadLibraryW(configPath.c_str());
    documentEvent = ui ? Export<DocumentEventFn>(ui, "DrvDocumentEvent") : nullptr;
    if (!documentEvent)
      report.notes.push_back("no document events: the user-interface library does not load");
  }
  std::unique_ptr<void, void (*)(void*)> freeUi(ui, [](void* m) {
    if (m) FreeLibrary(static_cast<HMODULE>(m));
  });
  // Counts the events answered with success; any other answer is passed over and the job goes on.
  auto sendEvent = [&](int event) {
    if (documentEvent && documentEvent(printer, dc, event, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_SUCCESS)
      ++report.documentEvents;
  };
  sendEvent(DOCUMENTEVENT_STARTDOC);
  // Remembered so that older debug output is not taken for the reason of a failure.
  const std::vector<std::u16string> debugBefore = kelp::sandbox::DebugOutput();
  if (!Fn<PFN_DrvStartDoc>(d.Hook(INDEX_DrvStartDoc))(pso, document.data(), report.jobId)) {
    // The error is read first, before other calls can change it.
    std::string why = "DrvStartDoc failed (error " + std::to_string(GetLastError()) + ")";
    // What the driver wrote to the debugger's output on the way says why.
    const std::vector<std::u16string> debugAfter = kelp::sandbox::DebugOutput();
    if (debugAfter != debugBefore && !debugAfter.empty()) {
      std::u16string line = debugAfter.back();
      while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.pop_back();
      // A UTF-16 unit needs at most three bytes in UTF-8, and the extra byte keeps the buffer from
      // being empty.
      std::string text(line.size() * 3 + 1, '\0');
      const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), text.data(),
                                        static_cast<int>(text.size()), nullptr, nullptr);
      if (n > 0) why += ": " + text.substr(0, static_cast<size_t>(n));
    }
    endAll();
    return fail(why);
  }
  sendEvent(DOCUMENTEVENT_STARTDOCPOST);
  HANDLE transform = nullptr;
  if (!options.deviceProfile.empty()) {
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsVersion = 0x400;
    space.lcsSize = sizeof space;
    space.lcsCSType = LCS_sRGB;
    space.lcsIntent = LCS_GM_IMAGES;
    // A copy, because the driver's function takes a pointer that is not const.
    std::vector<BYTE> profile = options.deviceProfile;
    transform = Fn<PFN_DrvIcmCreateColorTransform>(d.Hook(INDEX_DrvIcmCreateColorTransform))(
        d.dhpdev, &space, nullptr, 0, profile.data(), static_cast<ULONG>(profile.size()), nullptr, 0, 0);
    report.colorTransform = transform != nullptr;
  }
  // Held by pointer so that resetPdev can exchange it for one bound to the new surface.
  auto player = std::make_unique<Player>(d, pso, surface, report.gdi, report);
  // A new PDEV of the same device mode takes the job over from the current one.
  auto resetPdev = [&]() -> bool {
    // The new descriptions stay in locals until the switch, so a refused PDEV leaves the report
    // and the current PDEV as they were.
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF morePatterns[HS_DDI_MAX] = {};
    DHPDEV next = Fn<PFN_DrvEnablePDEV>(d.Hook(INDEX_DrvEnablePDEV))(
        devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, HS_DDI_MAX,
        morePatterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, d.hdev, deviceName.data(),
        printer);
    if (!next) return false;
    const DHPDEV old = d.dhpdev;
    kelp::gdi::SetDevicePdev(d.hdev, next, gdi, dev);
    Fn<PFN_DrvCompletePDEV>(d.Hook(INDEX_DrvCompletePDEV))(next, d.hdev);
    HSURF nextSurface = Fn<PFN_DrvEnableSurface>(d.Hook(INDEX_DrvEnableSurface))(next);
    // DrvResetPDEV carries the job's state from the old PDEV to the new one, so both must still be
    // enabled here. The old one is taken down only afterwards, whether or not the driver agreed.
    const bool taken = nextSurface && Fn<PFN_DrvResetPDEV>(d.Hook(INDEX_DrvResetPDEV))(old, next);
    EngUnlockSurface(pso);
    Fn<PFN_DrvDisableSurface>(d.Hook(INDEX_DrvDisableSurface))(old);
    Fn<PFN_DrvDisablePDEV>(d.Hook(INDEX_DrvDisablePDEV))(old);
    d.dhpdev = next;
    if (!nextSurface) {
      pso = nullptr;
      return false;
    }
    surface = kelp::gdi::DescribeSurface(nextSurface);
    pso = EngLockSurface(nextSurface);
    report.gdi = gdi;
    report.dev = dev;
    // The old player holds the unlocked surface and fonts of the old setup; the new one starts
    // with an empty font cache and reads the resolution again.
    player = std::make_unique<Player>(d, pso, surface, report.gdi, report);
    if (taken) ++report.resets;
    return taken;
  };
  auto startPage = Fn<PFN_DrvStartPage>(d.Hook(INDEX_DrvStartPage));
  auto sendPage = Fn<PFN_DrvSendPage>(d.Hook(INDEX_DrvSendPage));
  auto endDoc = Fn<PFN_DrvEndDoc>(d.Hook(INDEX_DrvEndDoc));
  bool ok = true;
  for (const auto& page : pages) {
    // resetBeforePage counts from 1: with 3, the reset runs once two pages are done. With 0 it
    // does not run.
    if (options.resetBeforePage == report.pages + 1 && !resetPdev()) {
      report.error = "DrvResetPDEV before page " + std::to_string(report.pages + 1) + " failed";
      ok = false;
      break;
    }
    if (!startPage(pso)) {
      report.error = "DrvStartPage of page " + std::to_string(report.pages + 1) + " failed";
      ok = false;
      break;
    }
    if (surface.banding) {
      auto startBanding = Fn<PFN_DrvStartBanding>(d.Hook(INDEX_DrvStartBanding));
      auto nextBand = Fn<PFN_DrvNextBand>(d.Hook(INDEX_DrvNextBand));
      POINTL band{0, 0};
      if (!startBanding(pso, &band)) {
        report.error = "DrvStartBanding failed";
        ok = false;
        break;
      }
      // The driver picks the next band's origin and sets x to -1 when the page is finished. The
      // whole page is played for each band, with drawings outside it skipped by the player.
      while (band.x != -1 && ok) {
        player->PlayPage(page, band.y, surface.size.cy);
        ++report.bands;
        if (!nextBand(pso, &band)) {
          report.error = "DrvNextBand failed";
          ok = false;
        }
      }
    } else {
      player->PlayPage(page, 0, surface.size.cy);
      // Only an unbanded page needs this call; with banding, DrvNextBand has already passed on
      // each band.
      if (!sendPage(pso)) {
        report.error = "DrvSendPage failed";
        ok = false;
      }
    }
    // Leaves before the count goes up, so report.pages holds completed pages only.
    if (!ok) break;
    ++report.pages;
  }
  if (transform)
    Fn<PFN_DrvIcmDeleteColorTransform>(d.Hook(INDEX_DrvIcmDeleteColorTransform))(d.dhpdev, transform);
  // The flag 1 tells the driver that the document is aborted. This has to come before endAll,
  // while the surface still exists.
  endDoc(pso, ok ? 0 : 1);
  endAll();
  report.ok = ok;
  return report;
}

}  // namespace kelpplay
