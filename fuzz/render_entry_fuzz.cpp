// The rendering library's entry from a caller: the device mode an
// application hands to the job's device context (a buffer that holds what
// its header claims, as caller_devmode builds it) at DrvEnablePDEV, and a
// document whose drawing calls carry hostile arguments (rectangles turned
// inside out or past any page, paths of points far off, bitmaps read from
// any offset, fonts of any size, brushes and raster operations of any code)
// and whose escapes carry buffers of any size and content. Coordinates reach
// as far as the graphics engine hands them to a driver (28.4 fixed point);
// path points are any fixed-point value.
//
// Stretches and transfers may carry a one-bit mask (ROP4 0xCCAA and 0xAACC
// draw through it) read from any mask point.
//
// Byte 0: bit 0 with a device mode (bytes 1-2: its length, then the mode),
// else the printer's default; the rest is a list of calls, each an op byte
// and its arguments, zeros once the input runs out (at most 48 calls).
// Every input enables its own PDEV and surface, prints one document and
// disables them; the sandbox's files are put back after it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/devmode/devmode_layout.h"
#include "fuzz/field_reader.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/machine_checkpoint.h"
#include "fuzz/observe.h"
#include "fuzz/sample_machine.h"
#include "gr64/context/rendering_builds.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "platform/gdi_engine.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

using kelpfuzz::ObserveValue;

// The output library of the driver folder: takes everything, writes nothing.
HANDLE WINAPI OutStartDocEx(HANDLE, DWORD) { return reinterpret_cast<HANDLE>(0x77); }
BOOL WINAPI OutWrite(HANDLE, LPVOID, DWORD n, LPDWORD written) {
  *written = n;
  return TRUE;
}
BOOL WINAPI OutCall(HANDLE) { return TRUE; }

struct Machine {
  kelpfuzz::Sandbox box{"kelp-render-entry-fuzz"};
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  // The job every input prints as, added once: adding one rewrites the
  // printer's record, which the next input's reads would take in again.
  DWORD job = 0;
  kelpfuzz::MachineCheckpoint files;
  Machine() {
    kelpfuzz::InstallSamplePrinter(box, u"Office");
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer, nullptr))
      kelpfuzz::SetupFailed("the sample printer did not open");
    GrInstallRenderingSeams();
    kelp::sandbox::RegisterModule(kelp::sandbox::DriverDirectory() + u"\\KC52T205.DLL",
                                  {{"DrvSplStartDocEx", reinterpret_cast<void*>(OutStartDocEx)},
                                   {"DrvSplWritePrinter", reinterpret_cast<void*>(OutWrite)},
                                   {"DrvSplStartPage", reinterpret_cast<void*>(OutCall)},
                                   {"DrvSplEndPage", reinterpret_cast<void*>(OutCall)},
                                   {"DrvSplEndDoc", reinterpret_cast<void*>(OutCall)},
                                   {"DrvSplClose", reinterpret_cast<void*>(OutCall)}});
    GrSetModule(reinterpret_cast<HMODULE>(this));
    DRVENABLEDATA ded{};
    if (!PdevFillEnableData(0x30101, sizeof ded, &ded)) kelpfuzz::SetupFailed("the driver did not enable");
    hdev = kelp::gdi::CreateDevice(ded);
    job = kelp::sandbox::AddPrintJob(u"Office", u"Fuzz", u"KelpUser", 1);
    if (!job) kelpfuzz::SetupFailed("no print job of the sample printer");
    files.Take(box.root);
  }
};

// The input read field by field; zeros once it runs out.
class Reader : public kelpfuzz::FieldReader {
 public:
  using FieldReader::FieldReader;
  // A coordinate: mostly on the page, sometimes anywhere the graphics engine
  // hands a driver (device coordinates it keeps within 28.4 fixed point).
  LONG Coord() {
    const uint8_t kind = U8();
    if (kind < 0xC0) return static_cast<LONG>(U16()) - 2000;
    constexpr LONG kReach = (1 << 27) - 1;
    return static_cast<LONG>(U32() % (2u * kReach + 1)) - kReach;
  }
  // A point of a path (28.4 fixed point): on the page, or any FIX.
  FIX Fix() {
    const uint8_t kind = U8();
    if (kind < 0xC0) return (static_cast<LONG>(U16()) - 2000) * 16;
    return static_cast<FIX>(U32());
  }
  RECTL Rect() { return RECTL{Coord(), Coord(), Coord(), Coord()}; }
  POINTL Point() { return POINTL{Coord(), Coord()}; }
};

// The engine objects of one input, freed after it.
struct Objects {
  HDEV hdev;
  SURFOBJ* target;
  std::vector<BRUSHOBJ*> brushes;
  std::vector<CLIPOBJ*> clips;
  std::vector<PATHOBJ*> paths;
  std::vector<std::pair<HSURF, SURFOBJ*>> bitmaps;
  std::vector<XLATEOBJ*> xlates;
  std::vector<FONTOBJ*> fonts;
  std::vector<STROBJ*> strings;
  ~Objects() {
    for (BRUSHOBJ* b : brushes) kelp::gdi::DeleteBrush(b);
    for (CLIPOBJ* c : clips) kelp::gdi::DeleteClip(c);
    for (PATHOBJ* p : paths) EngDeletePath(p);
    for (auto& [h, so] : bitmaps) {
      EngUnlockSurface(so);
      EngDeleteSurface(h);
    }
    for (XLATEOBJ* x : xlates) kelp::gdi::DeleteXlate(x);
    for (STROBJ* s : strings) kelp::gdi::DeleteString(s);
    for (FONTOBJ* f : fonts) kelp::gdi::DeleteFont(f);
  }
  BRUSHOBJ* Brush(Reader& in) {
    const uint8_t kind = in.U8() % 3;
    if (kind == 0) return nullptr;
    const ULONG rgb = in.U32() & 0xFFFFFF;
    BRUSHOBJ* b = kind == 1 ? kelp::gdi::CreateSolidBrush(hdev, target, rgb)
                            : kelp::gdi::CreateHatchBrush(hdev, target, in.U8() % 8, rgb, ~rgb & 0xFFFFFF);
    if (b) brushes.push_back(b);
    return b;
  }
  CLIPOBJ* Clip(Reader& in) {
    const uint8_t n = in.U8() % 5;
    std::vector<RECTL> rects;
    for (uint8_t i = 1; i < n; ++i) rects.push_back(in.Rect());
    CLIPOBJ* c = kelp::gdi::CreateClip(n ? in.Rect() : RECTL{0, 0, 4800, 6600}, rects);
    if (c) clips.push_back(c);
    return c;
  }
  PATHOBJ* Path(Reader& in) {
    PATHOBJ* p = kelp::gdi::CreatePath();
    if (!p) return nullptr;
    paths.push_back(p);
    const uint8_t n = in.U8() % 24;
    for (uint8_t i = 0; i < n; ++i) {
      const uint8_t op = in.U8();
      const POINTFIX a{in.Fix(), in.Fix()};
      switch (op % 5) {
        case 0:
          kelp::gdi::PathMoveTo(p, a);
          break;
        case 1:
        case 2:
          kelp::gdi::PathLineTo(p, a);
          break;
        case 3:
          kelp::gdi::PathBezierTo(p, a, POINTFIX{in.Fix(), in.Fix()}, POINTFIX{in.Fix(), in.Fix()});
          break;
        default:
          kelp::gdi::PathClose(p);
      }
    }
    return p;
  }
  // A bitmap of the engine of the format (up to 40 x 40), its bits from the
  // input (at most `most` bytes, repeated).
  SURFOBJ* Surface(Reader& in, ULONG format, size_t most) {
    const LONG w = 1 + in.U8() % 40, h = 1 + in.U8() % 40;
    HSURF hs = reinterpret_cast<HSURF>(
        EngCreateBitmap(SIZEL{w, h}, 0, format, (in.U8() & 1) ? BMF_TOPDOWN : 0, nullptr));
    if (!hs) return nullptr;
    SURFOBJ* so = EngLockSurface(hs);
    if (!so) {
      EngDeleteSurface(hs);
      return nullptr;
    }
    bitmaps.emplace_back(hs, so);
    const std::vector<BYTE> bits = in.Bytes(std::min<size_t>(so->cjBits, most));
    for (size_t i = 0; i < so->cjBits; ++i) static_cast<BYTE*>(so->pvBits)[i] = bits[i % bits.size()];
    return so;
  }
  // A small bitmap of any format, with the colour translation of its palette.
  SURFOBJ* Bitmap(Reader& in, XLATEOBJ** xlate) {
    static constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_24BPP, BMF_32BPP};
    const ULONG format = kFormats[in.U8() % 5];
    SURFOBJ* so = Surface(in, format, 64);
    if (!so) return nullptr;
    std::vector<ULONG> palette;
    if (format == BMF_1BPP || format == BMF_4BPP || format == BMF_8BPP) {
      const size_t n = format == BMF_1BPP ? 2 : format == BMF_4BPP ? 16 : 256;
      for (size_t i = 0; i < n; ++i) palette.push_back(static_cast<ULONG>(i * 0x010305) & 0xFFFFFF);
    }
    *xlate = kelp::gdi::CreateXlate(hdev, format, palette);
    if (*xlate) xlates.push_back(*xlate);
    return so;
  }
  // A one-bit mask.
  SURFOBJ* Mask(Reader& in) { return Surface(in, BMF_1BPP, 32); }
};

// The escapes a caller sends, with any code now and then.
ULONG EscapeCode(Reader& in) {
  static constexpr ULONG kCodes[] = {QUERYESCSUPPORT,
                                     SETCOPYCOUNT,
                                     PASSTHROUGH,
                                     GETTECHNOLOGY,
                                     111,
                                     141,
                                     4096,
                                     4097,
                                     4098,
                                     4099,
                                     4100,
                                     4101};
  const uint8_t pick = in.U8();
  return pick < 0xF0 ? kCodes[pick % (sizeof kCodes / sizeof kCodes[0])] : in.U32();
}

void Calls(Reader& in, HDEV hdev, SURFOBJ* pso, bool banding) {
  Objects o{hdev, pso, {}, {}, {}, {}, {}, {}, {}};
  POINTL zero{0, 0};
  for (int n = 0; n < 48 && in.Left(); ++n) {
    switch (in.U8() % 9) {
      case 0: {  // an escape with buffers of any size and content
        const ULONG code = EscapeCode(in);
        std::vector<BYTE> inBuf = in.Bytes(in.U8());
        std::vector<BYTE> out(in.U8());
        ObserveValue(DrvEscape(pso, code, static_cast<ULONG>(inBuf.size()),
                               inBuf.empty() ? nullptr : inBuf.data(), static_cast<ULONG>(out.size()),
                               out.empty() ? nullptr : out.data()));
        kelpfuzz::Observe(out.data(), out.size());
        break;
      }
      case 1: {  // a filled rectangle
        RECTL rc = in.Rect();
        POINTL org = in.Point();
        CLIPOBJ* clip = o.Clip(in);
        BRUSHOBJ* brush = o.Brush(in);
        const ROP4 rop = in.U16();
        ObserveValue(
            DrvBitBlt(pso, nullptr, nullptr, clip, nullptr, &rc, nullptr, nullptr, brush, &org, rop));
        break;
      }
      case 2: {  // a stroked path
        PATHOBJ* path = o.Path(in);
        CLIPOBJ* clip = o.Clip(in);
        BRUSHOBJ* brush = o.Brush(in);
        LINEATTRS la{};
        la.fl = in.U8() & 3;
        la.iJoin = in.U8() % 4;
        la.iEndCap = in.U8() % 4;
        la.elWidth.l = static_cast<LONG>(in.U16());
        la.elStyleState.l = static_cast<LONG>(in.U32());
        FLOAT_LONG style[4] = {};
        la.cstyle = in.U8() % 5;
        for (ULONG i = 0; i < la.cstyle; ++i) style[i].l = static_cast<LONG>(in.U16());
        la.pstyle = la.cstyle ? style : nullptr;
        POINTL org = in.Point();
        if (path) ObserveValue(DrvStrokePath(pso, path, clip, nullptr, brush, &org, &la, in.U16()));
        break;
      }
      case 3: {  // a filled path
        PATHOBJ* path = o.Path(in);
        CLIPOBJ* clip = o.Clip(in);
        BRUSHOBJ* brush = o.Brush(in);
        POINTL org = in.Point();
        const MIX mix = in.U16();
        const FLONG mode = (in.U8() & 1) ? FP_WINDINGMODE : FP_ALTERNATEMODE;
        if (path) ObserveValue(DrvFillPath(pso, path, clip, brush, &org, mix, mode));
        break;
      }
      case 4: {  // a bitmap copied from any source point
        XLATEOBJ* xlate = nullptr;
        SURFOBJ* src = o.Bitmap(in, &xlate);
        RECTL dst = in.Rect();
        POINTL at = in.Point();
        CLIPOBJ* clip = o.Clip(in);
        if (src) ObserveValue(DrvCopyBits(pso, src, clip, xlate, &dst, &at));
        break;
      }
      case 5: {  // a bitmap stretched from any source rectangle
        XLATEOBJ* xlate = nullptr;
        SURFOBJ* src = o.Bitmap(in, &xlate);
        RECTL dst = in.Rect(), from = in.Rect();
        CLIPOBJ* clip = o.Clip(in);
        // Bits 0-1 the stretch mode, bit 7 a mask, bit 6 a raster operation
        // with a brush.
        const uint8_t how = in.U8();
        const ULONG mode = 1 + how % 4;
        SURFOBJ* mask = (how & 0x80) ? o.Mask(in) : nullptr;
        POINTL maskAt = mask ? in.Point() : zero;
        if (how & 0x40) {
          BRUSHOBJ* brush = o.Brush(in);
          const ROP4 rop = in.U16();
          if (src)
            ObserveValue(DrvStretchBltROP(pso, src, mask, clip, xlate, nullptr, &zero, &dst, &from,
                                          mask ? &maskAt : nullptr, mode, brush, rop));
        } else if (src) {
          ObserveValue(DrvStretchBlt(pso, src, mask, clip, xlate, nullptr, &zero, &dst, &from,
                                     mask ? &maskAt : nullptr, mode));
        }
        break;
      }
      case 6: {  // a bitmap through a raster operation
        XLATEOBJ* xlate = nullptr;
        SURFOBJ* src = o.Bitmap(in, &xlate);
        RECTL dst = in.Rect();
        POINTL at = in.Point();
        CLIPOBJ* clip = o.Clip(in);
        BRUSHOBJ* brush = o.Brush(in);
        const ROP4 rop = in.U16();
        // A raster operation whose background differs from its foreground
        // draws through a mask.
        SURFOBJ* mask = (rop >> 8) != (rop & 0xFF) ? o.Mask(in) : nullptr;
        POINTL maskAt = mask ? in.Point() : zero;
        if (src)
          ObserveValue(
              DrvBitBlt(pso, src, mask, clip, xlate, &dst, &at, mask ? &maskAt : nullptr, brush, &zero, rop));
        break;
      }
      case 7: {  // text of any size and place
        kelp::gdi::FontSpec spec;
        spec.height = static_cast<LONG>(in.U16()) - 100;
        spec.weight = in.U16();
        spec.italic = in.U8() & 1;
        spec.escapement = static_cast<LONG>(in.U16()) - 3600;
        spec.charset = in.U8();
        FONTOBJ* font = kelp::gdi::CreateFont(spec);
        if (!font) break;
        o.fonts.push_back(font);
        std::u16string text;
        std::vector<POINTL> positions;
        for (uint8_t i = 0, n = in.U8() % 12; i < n; ++i) {
          text.push_back(static_cast<char16_t>(in.U16()));
          positions.push_back(in.Point());
        }
        RECTL background = in.Rect();
        STROBJ* s = kelp::gdi::CreateString(font, text, positions, background, in.U8());
        if (!s) break;
        o.strings.push_back(s);
        CLIPOBJ* clip = o.Clip(in);
        BRUSHOBJ* fore = o.Brush(in);
        BRUSHOBJ* opaque = o.Brush(in);
        RECTL rcOpaque = in.Rect();
        ObserveValue(DrvTextOut(pso, s, font, clip, nullptr, (in.U8() & 1) ? &rcOpaque : nullptr, fore,
                                opaque, &zero, in.U16()));
        break;
      }
      default:  // the next page (a banded page ends with its last band)
        if (banding) break;
        ObserveValue(DrvSendPage(pso));
        ObserveValue(DrvStartPage(pso));
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1) return 0;
  Reader in(data + 1, size - 1);
  std::vector<BYTE> devmode;
  if (data[0] & 1) {
    devmode = in.Bytes(in.U16() % 2048);
    if (devmode.size() < dm::kOffFields) devmode.resize(dm::kOffFields, 0);
    devmode.resize(std::max<size_t>(devmode.size(), dm::ClaimedExtent(devmode.data())), 0);
  }
  GDIINFO gdi{};
  DEVINFO dev{};
  HSURF patterns[HS_DDI_MAX] = {};
  DHPDEV dh = DrvEnablePDEV(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                            HS_DDI_MAX, patterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev,
                            &dev, m.hdev, const_cast<LPWSTR>(u"Office"), m.printer);
  ObserveValue(dh != nullptr);
  if (dh) {
    kelp::gdi::SetDevicePdev(m.hdev, dh, gdi, dev);
    DrvCompletePDEV(dh, m.hdev);
    if (HSURF hsurf = DrvEnableSurface(dh)) {
      const bool banding = kelp::gdi::DescribeSurface(hsurf).banding;
      if (SURFOBJ* pso = EngLockSurface(hsurf)) {
        if (DrvStartDoc(pso, const_cast<LPWSTR>(u"Fuzz"), m.job) && DrvStartPage(pso)) {
          if (!banding) {
            Calls(in, m.hdev, pso, false);
            ObserveValue(DrvSendPage(pso));
          } else {
            // The calls go into the first band; the page ends with its last.
            POINTL band{0, 0};
            bool more = DrvStartBanding(pso, &band) != FALSE;
            if (more && band.x != -1) Calls(in, m.hdev, pso, true);
            for (int n = 0; more && band.x != -1 && n < 4096; ++n) more = DrvNextBand(pso, &band) != FALSE;
          }
          ObserveValue(DrvEndDoc(pso, 0));
        }
        EngUnlockSurface(pso);
      }
      DrvDisableSurface(dh);
    }
    DrvDisablePDEV(dh);
  }
  m.files.Restore();
  return 0;
}
