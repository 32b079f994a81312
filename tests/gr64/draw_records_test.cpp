// The records each drawing hook writes, decoded from the stream: a table of
// cases (first use on a page, unchanged state, changed state, every clip
// kind), with the engine objects of the host's graphics engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gr64/draw/draw_path.h"
#include "gr64/draw/draw_state.h"
#include "gr64/hooks/hooks.h"
#include "gr64/records/dl_records.h"
#include "gr64/surface/surface.h"
#include "platform/gdi_engine.h"
#include "platform/sandbox.h"
#include "tests/gr64/gr_fixture.h"

namespace kelptest {
namespace {

using kelpstream::Record;

// One line per record: the opcode and the fields that tell the state.
std::string Line(const Record& r) {
  // The table cases compare these lines as whole strings, so a change to one format means changing
  // the expected lists with it. snprintf cuts a text that would pass 160 characters instead of
  // overrunning the buffer.
  char b[160];
  switch (r.op) {
    case 0x10:
      std::snprintf(b, sizeof b, "rect k%d %d,%d,%d,%d", r.b2, r.rect.left, r.rect.top, r.rect.right,
                    r.rect.bottom);
      break;
    case 0x11:
    case 0x12:
      // The opcode is printed because it tells two kinds of path apart: 0x11 for the ellipse with
      // its curves, 0x12 for the outlines of straight segments. The word count and the number of
      // subpaths stand in for the points, which are not printed.
      std::snprintf(b, sizeof b, "path%02X f%02X w%u n%zu", r.op, r.b2, r.wordCount, r.subpaths.size());
      break;
    case 0x13:
      std::snprintf(b, sizeof b, "spans f%02X n%zu", r.b2, r.spans.size());
      break;
    case 0x20:
      std::snprintf(b, sizeof b, "image f%02X b1 %02X b3 %02X %ux%u pal%zu at %d,%d %dx%d src %d,%d", r.b2,
                    r.b1, r.b3, r.srcWidth, r.rows, r.palette.size(), r.dstX, r.dstY, r.dstWidth, r.dstHeight,
                    r.srcX, r.srcY);
      break;
    case 0x30: {
      std::string c;
      for (int i = 0; i < r.colorCount; ++i) {
        // Room for a space, six hexadecimal digits and the final zero, which a 24-bit colour fills
        // exactly.
        char one[8];
        std::snprintf(one, sizeof one, " %06X", r.colors[i]);
        c += one;
      }
      std::snprintf(b, sizeof b, "colour f%02X%s", r.b2, c.c_str());
      break;
    }
    case 0x31:
      std::snprintf(b, sizeof b, "rop %02X", r.b1);
      break;
    case 0x32:
      std::snprintf(b, sizeof b, "back %d", r.b1);
      break;
    case 0x33:
      std::snprintf(b, sizeof b, "style w%d m%08X s%d", r.lineWidth, r.dashMask, r.b1);
      break;
    case 0x34:
      std::snprintf(b, sizeof b, "phase %d", r.b1);
      break;
    case 0x35:
      std::snprintf(b, sizeof b, "cap %d", r.b1);
      break;
    case 0x36:
      std::snprintf(b, sizeof b, "join %d %u", r.b1, r.miterLimit);
      break;
    case 0x37:
      std::snprintf(b, sizeof b, "clipreset");
      break;
    case 0x40:
      std::snprintf(b, sizeof b, "pattern f%02X size %d bytes %zu", r.b1, r.b2, r.patternBits.size());
      break;
    default:
      std::snprintf(b, sizeof b, "op %02X", r.op);
  }
  return b;
}

// Path points are 28.4 fixed point, 16 steps to the pixel: Fx(10, 0) is {160, 0}. The product must
// fit a LONG, so whole pixels of 2^27 and more are out of range.
POINTFIX Fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// The tests call the Drv hooks directly on a hand-made device surface and read back the records
// they queued. The drawing state in pdev_ lives on between calls within a test, so the expected
// lines depend on what was drawn earlier in it.
class DrawRecordsTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    // ded_ receives the driver's function table, from which the host engine makes its device. A
    // failure here ends SetUp and the test body is not run.
    ASSERT_TRUE(PdevFillEnableData(0x30101, sizeof ded_, &ded_));
    hdev_ = kelp::gdi::CreateDevice(ded_);
    pdev_->engineDevice = hdev_;
    pdev_->clipCache = DrawClipCacheNew(pdev_);
    // The dash tests are worked out for 600 dpi: a cosmetic style unit is 1/50 inch, so 600 / 50 =
    // 12 pixels. Another resolution would change the expected phases and scales.
    pdev_->drawState.resolution = 600;
    pdev_->colorMachine = 1;
    // With 2 the records carry colours; the monochrome test sets 1 and then expects grey.
    pdev_->color = 2;
    // The hooks are handed just the surface, and this member is their way back to the driver's own
    // device data. The surface is a device surface without bits: drawing on it ends as records and
    // not as pixels.
    surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    surface_.iType = STYPE_DEVICE;
    surface_.iBitmapFormat = BMF_24BPP;
    // 4800 x 6600 is the page the image tests clip to; the trivial clip below has the same bounds,
    // and the expected sizes of the far-reaching targets come from it.
    surface_.sizlBitmap = SIZEL{4800, 6600};
    trivial_ = kelp::gdi::CreateClip(RECTL{0, 0, 4800, 6600}, {});
  }
  void TearDown() override {
    // Brushes, clips, paths, bitmaps and translations go first, in the order they were made, while
    // the device they were created on still exists. The device goes last.
    for (auto& f : cleanup_) f();
    kelp::gdi::DeleteClip(trivial_);
    kelp::gdi::DeleteDevice(hdev_);
    PdevTest::TearDown();
  }

  // The records of the calls since the last look, one line each.
  std::vector<std::string> Lines() {
    // Reading drains the queue: what is returned here does not come back with the next call. Tests
    // also call this just to discard the records of their preparation.
    std::vector<std::string> out;
    for (const Record& r : Flushed()) out.push_back(Line(r));
    return out;
  }
  void NewPage() {
    // Forgetting the state makes the next drawing call write its state records again, as on a new
    // page. Clearing the log drops what was written before, so a later look at it sees one call's
    // output.
    DrawStateForget(pdev_);
    Log().pieces.clear();
  }

  // Brush colours have red in the low byte, records have it in the high byte: Solid(0x0000FF)
  // comes out as "FF0000". Each call makes a new brush object, so a test that repeats a colour
  // also shows that state is compared by value.
  BRUSHOBJ* Solid(ULONG rgb) { return Keep(kelp::gdi::CreateSolidBrush(hdev_, &surface_, rgb)); }
  BRUSHOBJ* Hatch(ULONG hatch) {
    return Keep(kelp::gdi::CreateHatchBrush(hdev_, &surface_, hatch, 0x0000FF, 0xFFFFFF));
  }
  // Takes over the brush until TearDown and hands the same pointer back, so that a brush can be
  // made inside the argument list of a drawing call.
  BRUSHOBJ* Keep(BRUSHOBJ* b) {
    cleanup_.push_back([b] { kelp::gdi::DeleteBrush(b); });
    return b;
  }
  // The number of rectangles chooses the kind of clip: one gives a rectangle clip, several a
  // complex one. The fixture's trivial_ is made from an empty list.
  CLIPOBJ* Clip(std::vector<RECTL> rects) {
    CLIPOBJ* c = kelp::gdi::CreateClip(RECTL{0, 0, 4800, 6600}, rects);
    cleanup_.push_back([c] { kelp::gdi::DeleteClip(c); });
    return c;
  }
  // Three drawn lines and a closing one. Only the three count as segments in the record: 3 x 3
  // words and 3 more give the "w12" of the expected lines.
  PATHOBJ* Box(LONG l, LONG t, LONG r, LONG b) {
    PATHOBJ* p = kelp::gdi::CreatePath();
    kelp::gdi::PathMoveTo(p, Fx(l, t));
    kelp::gdi::PathLineTo(p, Fx(r, t));
    kelp::gdi::PathLineTo(p, Fx(r, b));
    kelp::gdi::PathLineTo(p, Fx(l, b));
    kelp::gdi::PathClose(p);
    cleanup_.push_back([p] { EngDeletePath(p); });
    return p;
  }
  // An open path of one segment, which makes a record of 3 + 3 = 6 words.
  PATHOBJ* Line2(LONG x0, LONG y0, LONG x1, LONG y1) {
    PATHOBJ* p = kelp::gdi::CreatePath();
    kelp::gdi::PathMoveTo(p, Fx(x0, y0));
    kelp::gdi::PathLineTo(p, Fx(x1, y1));
    cleanup_.push_back([p] { EngDeletePath(p); });
    return p;
  }
  // A bitmap of the host engine with every pixel set to `value` (its bytes).
  SURFOBJ* Bitmap(LONG w, LONG h, ULONG format, BYTE fill, bool topDown = true) {
    HSURF hs =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr));
    SURFOBJ* so = EngLockSurface(hs);
    // pvBits and cjBits cover the whole buffer, the rows' padding included, in either row order.
    // pvScan0 would not do as a start here: in a bottom-up bitmap it is the last row in memory.
    std::memset(so->pvBits, fill, so->cjBits);
    // The surface has to be unlocked before its handle can be deleted. Both are captured by value,
    // since the locals are gone when TearDown runs this.
    cleanup_.push_back([so, hs] {
      EngUnlockSurface(so);
      EngDeleteSurface(hs);
    });
    return so;
  }
  // For a bitmap that a brush was made from and that is already unlocked. Call it after the brush
  // went through Keep: the clean-up runs in the order of registration, so the brush is deleted
  // before its bitmap.
  void DeleteLater(HSURF h) {
    cleanup_.push_back([h] { EngDeleteSurface(h); });
  }
  // The palette is given for indexed sources; the tests pass an empty one for 16, 24 and 32 bits,
  // whose pixels are colours themselves.
  XLATEOBJ* Xlate(ULONG format, std::vector<ULONG> palette) {
    XLATEOBJ* x = kelp::gdi::CreateXlate(hdev_, format, palette);
    cleanup_.push_back([x] { kelp::gdi::DeleteXlate(x); });
    return x;
  }

  // The default 0xF0F0 is PATCOPY in both halves of the ROP4. The low byte is the foreground's
  // operation, the high byte the background's, which is how the cases ask for a transparent
  // background with 0xAAF0.
  BOOL Fill(BRUSHOBJ* pbo, RECTL rc, ROP4 rop4 = 0xF0F0, CLIPOBJ* pco = nullptr) {
    POINTL org{0, 0};
    return DrvBitBlt(&surface_, nullptr, nullptr, pco ? pco : trivial_, nullptr, &rc, nullptr, nullptr, pbo,
                     &org, rop4);
  }
  // The mix 0x0D0D is R2_COPYPEN for foreground and background. The default attributes, all zero,
  // mean a solid cosmetic line; `la` is a copy, so its address holds good for the call.
  BOOL Stroke(PATHOBJ* path, BRUSHOBJ* pbo, LINEATTRS la = LINEATTRS{}, CLIPOBJ* pco = nullptr) {
    POINTL org{0, 0};
    return DrvStrokePath(&surface_, path, pco ? pco : trivial_, nullptr, pbo, &org, &la, 0x0D0D);
  }

  DRVENABLEDATA ded_{};
  HDEV hdev_ = nullptr;
  SURFOBJ surface_{};
  CLIPOBJ* trivial_ = nullptr;
  // Run front to back by TearDown. A lambda stored here must capture by value, because it outlives
  // the function that added it.
  std::vector<std::function<void()>> cleanup_;
};

using Lines_t = std::vector<std::string>;

// The cases form one sequence on one page: each starts from the state the one before left, so
// reordering them or putting one in between changes the expected records.
TEST_F(DrawRecordsTest, FillsWriteTheirStateOnlyWhenItChanges) {
  struct Case {
    const char* name;
    std::function<void()> calls;
    Lines_t expected;
  };
  const RECTL rc{10, 20, 110, 70};
  // The first case shows the whole state. Later ones show what differs: under 0xAAF0 the
  // background keeps the destination (0xAA), so the colour record shrinks to one colour and the
  // mode becomes 1. A hatch is a 32 x 32 one-bit pattern, 32 x 32 / 8 = 128 bytes. 0xAAAA keeps
  // the destination in both halves, so the call succeeds without a record.
  Case cases[] = {
      {"BLACKNESS on a new page writes every state",
       [&] { Fill(nullptr, rc, 0x0000); },
       {"pattern f00 size 0 bytes 0", "colour f09 000000 FFFFFF", "back 2", "rop FF",
        "rect k1 10,20,110,70"}},
      {"WHITENESS changes the colour and the raster operation",
       [&] { Fill(nullptr, rc, 0xFFFF); },
       {"colour f09 FFFFFF FFFFFF", "rop 00", "rect k1 10,20,110,70"}},
      {"PATCOPY of a red brush: ROP 0xCC, the brush's colour",
       [&] { Fill(Solid(0x0000FF), rc); },
       {"colour f09 FF0000 FFFFFF", "rop CC", "rect k1 10,20,110,70"}},
      {"the same brush again: only the rectangle",
       [&] { Fill(Solid(0x0000FF), rc); },
       {"rect k1 10,20,110,70"}},
      {"another colour: the colour record",
       [&] { Fill(Solid(0xFF0000), rc); },
       {"colour f09 0000FF FFFFFF", "rect k1 10,20,110,70"}},
      {"a transparent background (ROP4 0xAAF0)",
       [&] { Fill(Solid(0xFF0000), rc, 0xAAF0); },
       {"colour f01 0000FF", "back 1", "rect k1 10,20,110,70"}},
      {"a hatch brush sends its pattern",
       [&] { Fill(Hatch(HS_CROSS), rc); },
       {"pattern f80 size 32 bytes 128", "colour f09 FF0000 FFFFFF", "back 2", "rect k1 10,20,110,70"}},
      {"the same hatch again sends its pattern again",
       [&] { Fill(Hatch(HS_CROSS), rc); },
       {"pattern f80 size 32 bytes 128", "rect k1 10,20,110,70"}},
      {"back to a solid brush: a pattern without bits",
       [&] { Fill(Solid(0xFF0000), rc); },
       {"pattern f00 size 0 bytes 0", "colour f09 0000FF FFFFFF", "rect k1 10,20,110,70"}},
      {"ROP4 0xAAAA draws nothing", [&] { EXPECT_TRUE(Fill(Solid(0xFF0000), rc, 0xAAAA)); }, {}},
  };
  for (const Case& c : cases) {
    c.calls();
    // Taking the lines here also empties the queue, so a case cannot see the records of the one
    // before it.
    EXPECT_EQ(Lines(), c.expected) << c.name;
  }
}

TEST_F(DrawRecordsTest, ClipsOfEveryKind) {
  struct Case {
    const char* name;
    std::function<void()> calls;
    Lines_t expected;
  };
  const RECTL rc{0, 0, 100, 100};
  BRUSHOBJ* red = Solid(0x0000FF);
  // Writes the brush's state before the table starts, and the next line throws the records away.
  // What the cases then show besides the rectangle comes from the clip alone.
  Fill(red, rc);
  Lines();
  CLIPOBJ* one = Clip({RECTL{10, 10, 50, 50}});
  // Equal to the clip above but a separate object: the case that uses it expects no clip record,
  // so a rectangle clip must be compared by its coordinates.
  CLIPOBJ* same = Clip({RECTL{10, 10, 50, 50}});
  // Two rectangles that do not touch, so the clip cannot be told by one "rect k5" record and
  // becomes a path with two subpaths.
  CLIPOBJ* two = Clip({RECTL{10, 10, 50, 50}, RECTL{60, 60, 90, 90}});
  Case cases[] = {
      {"a rectangle clip",
       [&] { Fill(red, rc, 0xF0F0, one); },
       {"rect k5 10,10,50,50", "rect k1 0,0,100,100"}},
      {"an equal rectangle of another clip object writes nothing",
       [&] { Fill(red, rc, 0xF0F0, same); },
       {"rect k1 0,0,100,100"}},
      {"a complex clip is a clip path",
       [&] { Fill(red, rc, 0xF0F0, two); },
       {"path12 f1D w25 n2", "rect k1 0,0,100,100"}},
      {"the same complex clip again writes nothing",
       [&] { Fill(red, rc, 0xF0F0, two); },
       {"rect k1 0,0,100,100"}},
      {"a trivial clip resets the clip once", [&] { Fill(red, rc); }, {"clipreset", "rect k1 0,0,100,100"}},
      {"a second trivial clip writes nothing", [&] { Fill(red, rc); }, {"rect k1 0,0,100,100"}},
  };
  for (const Case& c : cases) {
    c.calls();
    EXPECT_EQ(Lines(), c.expected) << c.name;
  }
  // The clip memory holds no record's address: after the page is written
  // out and its chunks freed, the same clip is still known by its id.
  Fill(red, rc, 0xF0F0, two);
  Lines();
  Fill(red, rc, 0xF0F0, two);
  EXPECT_EQ(Lines(), Lines_t{"rect k1 0,0,100,100"});
  // Each page starts with no clip in force.
  NewPage();
  Fill(red, rc, 0xF0F0, two);
  // The first line is enough to tell: it is a state record again. Without the new page this fill,
  // with the clip already in force, would give the rectangle alone.
  EXPECT_EQ(Lines().front(), "pattern f00 size 0 bytes 0");
}

TEST_F(DrawRecordsTest, PathsWriteThePenAndTheirRecords) {
  struct Case {
    const char* name;
    std::function<void()> calls;
    Lines_t expected;
  };
  BRUSHOBJ* black = Solid(0x000000);
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  // A geometric width is the float member of the union; a cosmetic one, as in styled below, is the
  // integer member. The flag LA_GEOMETRIC decides which one is read.
  wide.elWidth.e = 6.0f;
  wide.iJoin = JOIN_MITER;
  wide.iEndCap = ENDCAP_BUTT;
  // The record holds the limit times 256, so 4.0 is expected as 1024 and the 10.0 of the styled
  // pen as 2560.
  wide.eMiterLimit = 4.0f;
  FLOAT_LONG dash[2];
  // Cosmetic dash lengths are whole style units, so the integer members are set. Two units on and
  // one off fill the 32-bit mask in that proportion: 0xFFFFFC00 has 22 bits on and 10 off.
  dash[0].l = 2;
  dash[1].l = 1;
  LINEATTRS styled{};
  styled.fl = LA_STYLED;
  styled.elWidth.l = 1;
  styled.cstyle = 2;
  // The attributes point at the local array and the cases run later, so both must stay alive until
  // the loop below is done.
  styled.pstyle = dash;
  styled.eMiterLimit = 10.0f;
  // A closed triangle and a separate open line. One path thus serves two checks: a stroke gives a
  // record for each subpath, a fill one record holding both.
  PATHOBJ* twoSubs = kelp::gdi::CreatePath();
  kelp::gdi::PathMoveTo(twoSubs, Fx(0, 0));
  kelp::gdi::PathLineTo(twoSubs, Fx(10, 0));
  kelp::gdi::PathLineTo(twoSubs, Fx(10, 10));
  kelp::gdi::PathClose(twoSubs);
  kelp::gdi::PathMoveTo(twoSubs, Fx(20, 0));
  kelp::gdi::PathLineTo(twoSubs, Fx(30, 0));
  cleanup_.push_back([twoSubs] { EngDeletePath(twoSubs); });
  // Two Bezier curves closed by a straight edge. The record has 17 words: 7 for each curve (three
  // points against the one point of a line) and the same 3 besides that a path of lines has.
  PATHOBJ* ellipse = kelp::gdi::CreatePath();
  kelp::gdi::PathMoveTo(ellipse, Fx(10, 0));
  kelp::gdi::PathBezierTo(ellipse, Fx(10, 5), Fx(5, 10), Fx(0, 10));
  kelp::gdi::PathBezierTo(ellipse, Fx(-5, 10), Fx(-10, 5), Fx(-10, 0));
  kelp::gdi::PathClose(ellipse);
  cleanup_.push_back([ellipse] { EngDeletePath(ellipse); });
  POINTL org{0, 0};
  // One sequence on one page again. In strokes 0x08 marks a closed subpath: the box and the
  // triangle have it, the open line has f00. Word counts follow the segments: the triangle's two
  // give 2 x 3 + 3 = 9, the line's one gives 6, and both subpaths in one fill give 16. A dash
  // phase record comes once, since the phase stays 0 through the later pens.
  Case cases[] = {
      {"a cosmetic stroke on a new page: pen, pattern, modes, colour, path",
       [&] { Stroke(Box(0, 0, 10, 10), black); },
       {"style w1 mFFFFFFFF s1", "phase 0", "cap 0", "join 0 2560", "pattern f00 size 0 bytes 0", "back 2",
        "rop CC", "colour f09 000000 FFFFFF", "path12 f08 w12 n1"}},
      {"the same stroke again: only the path",
       [&] { Stroke(Box(0, 0, 10, 10), black); },
       {"path12 f08 w12 n1"}},
      {"a wide pen with a miter join and butt ends",
       [&] { Stroke(Line2(0, 0, 100, 0), black, wide); },
       {"style w6 mFFFFFFFF s1", "cap 1", "join 2 1024", "path12 f00 w6 n1"}},
      {"a cosmetic dash 2 on 1 at 600 dpi",
       [&] { Stroke(Line2(0, 0, 100, 0), black, styled); },
       {"style w1 mFFFFFC00 s1", "cap 0", "join 0 2560", "path12 f00 w6 n1"}},
      {"a stroke of two subpaths with a closed one: a record each",
       [&] { Stroke(twoSubs, Solid(0x0000FF)); },
       {"style w1 mFFFFFFFF s1", "colour f09 FF0000 FFFFFF", "path12 f08 w9 n1", "path12 f00 w6 n1"}},
      {"the same path filled by the winding rule: one record",
       [&] { DrvFillPath(&surface_, twoSubs, trivial_, Solid(0x0000FF), &org, 0x0D0D, FP_WINDINGMODE); },
       {"colour f09 FF0000 FFFFFF", "path12 f1A w16 n2"}},
      {"an ellipse has curves",
       [&] { DrvFillPath(&surface_, ellipse, trivial_, Solid(0x0000FF), &org, 0x0D0D, 0); },
       {"path11 f09 w17 n1"}},
      {"stroke and fill: the third colour",
       [&] {
         // The stroke's brush comes before the fill's in the argument list, but in the colour
         // record the fill's green is first, then the background, and the pen's black is the third
         // colour.
         DrvStrokeAndFillPath(&surface_, Box(0, 0, 10, 10), trivial_, nullptr, black, nullptr,
                              Solid(0x00FF00), &org, 0x0D0D, FP_ALTERNATEMODE);
       },
       {"colour f19 00FF00 FFFFFF 000000", "path12 f0B w12 n1"}},
      {"a stroke with a hatch brush is left to GDI",
       [&] { EXPECT_FALSE(Stroke(Box(0, 0, 10, 10), Hatch(0))); },
       {}},
  };
  for (const Case& c : cases) {
    c.calls();
    EXPECT_EQ(Lines(), c.expected) << c.name;
  }
}

TEST_F(DrawRecordsTest, StrokeAndFillIsDoneOnlyWhenBothStepsAre) {
  // A hatch fill goes the fill-then-stroke way: a fill whose brush cannot be
  // realised fails with an error, and the stroke that follows does not make
  // the whole call a success (GDI would never draw the missing fill).
  POINTL org{0, 0};
  BRUSHOBJ* black = Solid(0x000000);
  // Makes the allocation of the realised hatch brush fail. The stroke's solid brush is not
  // affected, so one of the two steps can still be done, and the result must nevertheless be
  // FALSE.
  kelp::sandbox::FailCall("BRUSHOBJ_pvAllocRbrush", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(DrvStrokeAndFillPath(&surface_, Box(0, 0, 10, 10), trivial_, nullptr, black, nullptr,
                                 Hatch(HS_CROSS), &org, 0x0D0D, FP_ALTERNATEMODE),
            FALSE);
  // Must come before the second call, which needs the allocation to work. That call gets a new
  // hatch brush, so it does not depend on how the failed one was left.
  kelp::sandbox::ClearCallFailures();
  // With the brush to hand both steps are written and the call succeeds.
  Lines();
  EXPECT_EQ(DrvStrokeAndFillPath(&surface_, Box(0, 0, 10, 10), trivial_, nullptr, black, nullptr,
                                 Hatch(HS_CROSS), &org, 0x0D0D, FP_ALTERNATEMODE),
            TRUE);
  Lines_t paths;
  // State records are left out, because which ones appear depends on what the failed call had
  // already written. The order of the two path records is what matters: a fill written last would
  // cover the inner half of the line.
  for (const std::string& l : Lines())
    if (l.rfind("path", 0) == 0) paths.push_back(l);
  EXPECT_EQ(paths, (Lines_t{"path12 f09 w12 n1", "path12 f08 w12 n1"})) << "the fill, then the stroke";
}

TEST_F(DrawRecordsTest, AStartGapIsMeasuredInTheUnitsOfTheDashes) {
  struct Case {
    const char* name;
    FLONG fl;
    std::vector<double> style;  // the start gap first
    XFORML xform;
    // The gap's share of the 32 steps of the dash mask, with the fraction dropped: for {1, 2, 1}
    // it is 12 of 36 pixels, 32 x 12 / 36 = 10.67, expected as 10. For {4, 8, 8} it is 32 x 4 / 16
    // = 8, and at one and a half times the size 32 x 6 / 24 = 8 again.
    WORD phase;
  };
  const Case cases[] = {
      // Units of 1/50 inch, 12 pixels at 600 dpi: a gap of 1 in a pattern of
      // 3 units is a third of the 32 steps.
      {"cosmetic", LA_STYLED | LA_STARTGAP, {1, 2, 1}, XFORML{1, 0, 0, 1, 0, 0}, 10},
      {"cosmetic, a gap of half the pattern",
       LA_STYLED | LA_STARTGAP,
       {2, 2, 2},
       XFORML{1, 0, 0, 1, 0, 0},
       16},
      // A geometric line at one and a half times the size: gap and dashes
      // alike scaled.
      {"geometric, scaled",
       LA_GEOMETRIC | LA_STYLED | LA_STARTGAP,
       {4, 8, 8},
       XFORML{1.5f, 0, 0, 1.5f, 0, 0},
       8},
      {"geometric, unscaled", LA_GEOMETRIC | LA_STYLED | LA_STARTGAP, {4, 8, 8}, XFORML{1, 0, 0, 1, 0, 0}, 8},
  };
  for (const Case& c : cases) {
    const bool geometric = (c.fl & LA_GEOMETRIC) != 0;
    std::vector<FLOAT_LONG> st(c.style.size());
    for (size_t i = 0; i < st.size(); ++i) {
      // FLOAT_LONG is a union without a tag. The driver picks the member by LA_GEOMETRIC, so the
      // test has to store the value the same way; the bits of a float read as an integer would be
      // a huge length.
      if (geometric)
        st[i].e = static_cast<FLOATL>(c.style[i]);
      else
        st[i].l = static_cast<LONG>(c.style[i]);
    }
    LINEATTRS la{};
    la.fl = c.fl;
    if (geometric)
      la.elWidth.e = 1;
    else
      la.elWidth.l = 1;
    la.eMiterLimit = 10;
    // The count includes the start gap, so the dash pattern itself is one entry shorter than this.
    la.cstyle = static_cast<ULONG>(st.size());
    // Points into st, which has to live and keep its size until the call below returns.
    la.pstyle = st.data();
    XFORMOBJ* xo = kelp::gdi::CreateXform(c.xform);
    PenAttrs pen{};
    // A result of 1 means the pen can be expressed by records. The last argument, the geometric
    // flag, may be null when the caller does not want it.
    EXPECT_EQ(DrawPenFromLineAttrs(pdev_, &la, 0, xo, &pen, nullptr), 1) << c.name;
    EXPECT_EQ(pen.dashPhase, c.phase) << c.name;
    // Transforms have no helper that registers them for TearDown, so each one is deleted where it
    // was used.
    kelp::gdi::DeleteXform(xo);
  }
}

TEST_F(DrawRecordsTest, PenDashesAndWidths) {
  struct Case {
    const char* name;
    FLONG fl;
    std::vector<double> style;
    FLOATL miter;
    DWORD mask;
    WORD scale;
    LONG miter256;
  };
  // Units of 12 pixels give {2, 1} a length of 36, about one pixel for each of the 32 mask bits,
  // hence scale 1. {1000, 1000} is 24,000 pixels or 750 for each bit, more than the scale can
  // hold, so it stays at 255 and the mask is half on. {4, 4} has a period of 8, which fits 32 / 8
  // = 4 times. The miter limit is kept between 1 and 32,767 and multiplied by 256; an unstyled
  // cosmetic line ignores it.
  const Case cases[] = {
      {"cosmetic {2, 1} at 600 dpi: 22 on, 10 off", LA_STYLED, {2, 1}, 10, 0xFFFFFC00, 1, 2560},
      {"8 units repeated 4 times", LA_GEOMETRIC | LA_STYLED, {4, 4}, 10, 0xF0F0F0F0, 1, 2560},
      {"a cosmetic scale above 255 is held to 255", LA_STYLED, {1000, 1000}, 10, 0xFFFF0000, 255, 2560},
      {"a miter limit of 0.5 gives 256", LA_STYLED, {}, 0.5f, 0xFFFFFFFF, 1, 256},
      {"a miter limit of 40000 gives 32767 x 256", LA_STYLED, {}, 40000.0f, 0xFFFFFFFF, 1, 32767 * 256},
      {"an unstyled cosmetic line: 2560", 0, {}, 0.5f, 0xFFFFFFFF, 1, 2560},
  };
  for (const Case& c : cases) {
    std::vector<FLOAT_LONG> st(c.style.size());
    const bool geometric = (c.fl & LA_GEOMETRIC) != 0;
    for (size_t i = 0; i < st.size(); ++i) {
      if (geometric)
        st[i].e = static_cast<FLOATL>(c.style[i]);
      else
        st[i].l = static_cast<LONG>(c.style[i]);
    }
    LINEATTRS la{};
    la.fl = c.fl;
    if (geometric)
      la.elWidth.e = 1;
    else
      la.elWidth.l = 1;
    la.eMiterLimit = c.miter;
    la.cstyle = static_cast<ULONG>(st.size());
    // A styled pen with no entries passes a null array and a count of 0, and the cases expect a
    // solid mask for it.
    la.pstyle = st.empty() ? nullptr : st.data();
    PenAttrs pen{};
    EXPECT_EQ(DrawPenFromLineAttrs(pdev_, &la, 0, nullptr, &pen, nullptr), 1) << c.name;
    EXPECT_EQ(pen.dashMask, c.mask) << c.name;
    EXPECT_EQ(pen.dashScale, c.scale) << c.name;
    EXPECT_EQ(pen.miterLimit, c.miter256) << c.name;
  }
  // A geometric styled line wider than a pixel, and a transform with unequal
  // scales, cannot be expressed.
  FLOAT_LONG st[2];
  st[0].e = 4;
  st[1].e = 2;
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC | LA_STYLED;
  // Wider than the single pixel of the cases above; with the style flag this is what makes the pen
  // impossible to express.
  la.elWidth.e = 3;
  la.cstyle = 2;
  la.pstyle = st;
  PenAttrs pen{};
  // Starts at 0 so that the 1 expected below must have been stored by the call. The flag is set
  // even though the pen itself is refused with 0.
  WORD geometric = 0;
  EXPECT_EQ(DrawPenFromLineAttrs(pdev_, &la, 0, nullptr, &pen, &geometric), 0);
  EXPECT_EQ(geometric, 1);
  XFORMOBJ* stretched = kelp::gdi::CreateXform(XFORML{2, 0, 0, 1, 0, 0});
  // 0 is the answer for scales of 2 across and 1 down, as no single width factor fits both.
  EXPECT_EQ(DrawPenWidthOf(stretched), 0);
  kelp::gdi::DeleteXform(stretched);
  XFORMOBJ* rotated = kelp::gdi::CreateXform(XFORML{0.5f, 0.5f, -0.5f, 0.5f, 0, 0});
  // The factor is in 1/256: 0.5 x 256 = 128. The true length of the rotated axis is about 0.707,
  // which would give 181.
  EXPECT_EQ(DrawPenWidthOf(rotated), 128) << "only the diagonal terms count";
  kelp::gdi::DeleteXform(rotated);
}

TEST_F(DrawRecordsTest, ImagesOfEveryFormat) {
  struct Case {
    const char* name;
    std::function<void()> calls;
    Lines_t expected;
  };
  std::vector<ULONG> grey, colour;
  for (ULONG i = 0; i < 256; ++i) {
    // Entry i has i in all three channels, the one palette that says the same as the pixel values
    // themselves, so the record can do without it.
    grey.push_back(i | (i << 8) | (i << 16));
    // Red rises while blue falls and green stays 0, so no entry is a grey and the palette has to
    // be sent.
    colour.push_back(i | ((255 - i) << 16));
  }
  POINTL zero{0, 0};
  // Rectangles come by value because the hook takes a pointer to one it may change. Source and
  // mask are both read from their corner (0, 0).
  auto blt = [&](SURFOBJ* src, XLATEOBJ* x, RECTL rc, ROP4 rop = 0xCCCC, SURFOBJ* mask = nullptr) {
    EXPECT_TRUE(DrvBitBlt(&surface_, src, mask, trivial_, x, &rc, &zero, &zero, nullptr, nullptr, rop));
  };
  auto stretch = [&](SURFOBJ* src, XLATEOBJ* x, RECTL dst) {
    // The whole source, so the scale follows from the size of the target alone; a target with its
    // edges swapped asks for a mirrored picture.
    RECTL all{0, 0, src->sizlBitmap.cx, src->sizlBitmap.cy};
    EXPECT_TRUE(DrvStretchBlt(&surface_, src, nullptr, trivial_, x, nullptr, &zero, &dst, &all, nullptr,
                              COLORONCOLOR));
  };
  SURFOBJ* b8 = Bitmap(16, 8, BMF_8BPP, 7);
  // 33 pixels are one more than a 32-bit word holds, so each row needs a second word of which a
  // single bit is used.
  SURFOBJ* b1 = Bitmap(33, 2, BMF_1BPP, 0xAA);
  SURFOBJ* b16 = Bitmap(8, 8, BMF_16BPP, 0x1F);
  SURFOBJ* b24 = Bitmap(8, 8, BMF_24BPP, 0x80, false);
  SURFOBJ* mask = Bitmap(16, 8, BMF_1BPP, 0xF0);
  // A translation object that the engine did not make: just the flag says that the pixels need no
  // translation.
  XLATEOBJ trivialXlate{};
  trivialXlate.flXlate = XO_TRIVIAL;
  // The low digit of the flags follows the depth: 0 for one bit, 2 for 8 bits, 4 for 24. 0x20 goes
  // with images that carry no palette, and 0x80 appears on those from DrvBitBlt but not on
  // stretches or copies. The first case also sets the modes and colours the later ones rely on, so
  // the order matters.
  Case cases[] = {
      {"8 bits with the grey ramp: no palette",
       [&] {
         blt(b8, Xlate(BMF_8BPP, grey), RECTL{0, 0, 16, 8});
       },
       {"back 2", "rop CC", "colour f09 FFFFFF FFFFFF",
        "image fA2 b1 00 b3 00 16x8 pal0 at 0,0 16x8 src 0,0"}},
      {"8 bits with colours: 256 entries",
       [&] {
         blt(b8, Xlate(BMF_8BPP, colour), RECTL{0, 0, 16, 8});
       },
       {"image f82 b1 00 b3 00 16x8 pal256 at 0,0 16x8 src 0,0"}},
      {"a trivial translation gives no palette",
       [&] {
         blt(b8, &trivialXlate, RECTL{0, 0, 16, 8});
       },
       {"image fA2 b1 00 b3 00 16x8 pal0 at 0,0 16x8 src 0,0"}},
      {"a smaller target: a temporary bitmap of its size",
       [&] {
         blt(b8, Xlate(BMF_8BPP, colour), RECTL{5, 5, 13, 9});
       },
       {"image f82 b1 00 b3 00 8x4 pal256 at 5,5 8x4 src 0,0"}},
      {"one bit, 33 x 2, with its two colours",
       [&] {
         blt(b1, Xlate(BMF_1BPP, {0x0000FF, 0x00FF00}), RECTL{0, 0, 33, 2});
       },
       {"image f80 b1 00 b3 00 33x2 pal2 at 0,0 33x2 src 0,0"}},
      {"16 bits go as 24 bits",
       [&] {
         blt(b16, Xlate(BMF_16BPP, {}), RECTL{0, 0, 8, 8});
       },
       {"image fA4 b1 00 b3 00 8x8 pal0 at 0,0 8x8 src 0,0"}},
      {"a masked transfer: the mask under 0xEE, the image under 0x88",
       [&] {
         blt(b8, Xlate(BMF_8BPP, colour), RECTL{0, 0, 16, 8}, 0xCCAA, mask);
       },
       {"rop AA", "rop EE", "image f20 b1 00 b3 00 16x8 pal0 at 0,0 16x8 src 0,0", "rop 88",
        "image f82 b1 00 b3 00 16x8 pal256 at 0,0 16x8 src 0,0"}},
      {"a stretch keeps the source and scales at the printer",
       [&] {
         stretch(b24, nullptr, RECTL{100, 100, 180, 140});
       },
       {"rop CC", "image f24 b1 00 b3 00 8x8 pal0 at 100,100 80x40 src 0,0"}},
      {"a mirrored stretch goes through a temporary bitmap",
       [&] {
         stretch(b24, nullptr, RECTL{180, 100, 100, 140});
       },
       {"image f24 b1 00 b3 00 8x8 pal0 at 100,100 80x40 src 0,0"}},
      {"a stretch with a brush and a raster operation",
       [&] {
         // The brush takes part in this call, which is why its pattern and colour records come
         // before the image here and not in the other stretches.
         RECTL all{0, 0, 8, 8}, dst{0, 0, 16, 16};
         EXPECT_TRUE(DrvStretchBltROP(&surface_, b24, nullptr, trivial_, nullptr, nullptr, &zero, &dst, &all,
                                      nullptr, COLORONCOLOR, Solid(0x0000FF), 0x8888));
       },
       {"pattern f00 size 0 bytes 0", "colour f09 FF0000 FFFFFF", "rop 88",
        "image f24 b1 00 b3 00 8x8 pal0 at 0,0 16x16 src 0,0"}},
      {"a copy of a whole bitmap",
       [&] {
         RECTL rc{20, 20, 36, 28};
         EXPECT_TRUE(DrvCopyBits(&surface_, b8, trivial_, Xlate(BMF_8BPP, colour), &rc, &zero));
       },
       {"rop CC", "image f02 b1 00 b3 00 16x8 pal256 at 20,20 16x8 src 0,0"}},
  };
  for (const Case& c : cases) {
    c.calls();
    EXPECT_EQ(Lines(), c.expected) << c.name;
  }
}

TEST_F(DrawRecordsTest, EveryImageOfAMonochromeJobReachesTheStreamGrey) {
  // A black-and-white job: each road an image takes, in vector and in raster
  // mode, writes grey image records. Pure green (0, 255, 0) is grey 149; a
  // palette image keeps its pixels and sends the grey of its colours.
  pdev_->color = 1;
  auto green = [&](LONG w, LONG h, ULONG format) {
    SURFOBJ* so = Bitmap(w, h, format, 0);
    for (LONG y = 0; y < h; ++y) {
      // Going by pvScan0 and lDelta finds row y from the top whichever way the rows lie in memory.
      BYTE* row = static_cast<BYTE*>(so->pvScan0) + y * so->lDelta;
      for (LONG x = 0; x < w; ++x) {
        if (format == BMF_16BPP) {
          // The 16-bit value is 0x03E0, stored low byte first; it sets the five green bits and
          // nothing else.
          row[2 * x] = 0xE0;  // 5-5-5: green 31
          row[2 * x + 1] = 0x03;
        } else {
          const LONG bytes = format == BMF_32BPP ? 4 : 3;
          // Pixels are stored blue, green, red, so byte 1 is green at 3 as well as at 4 bytes a
          // pixel. The other bytes keep the 0 of the fill.
          row[bytes * x + 1] = 0xFF;
        }
      }
    }
    return so;
  };
  std::vector<ULONG> colour;
  for (ULONG i = 0; i < 256; ++i) colour.push_back(i | ((255 - i) << 16));
  SURFOBJ* b8 = Bitmap(16, 8, BMF_8BPP, 7);
  SURFOBJ* b16 = green(8, 8, BMF_16BPP);
  SURFOBJ* b24 = green(8, 8, BMF_24BPP);
  SURFOBJ* b32 = green(8, 8, BMF_32BPP);
  POINTL zero{0, 0};
  auto blt = [&](SURFOBJ* src, XLATEOBJ* x, RECTL rc) {
    return DrvBitBlt(&surface_, src, nullptr, trivial_, x, &rc, &zero, &zero, nullptr, nullptr, 0xCCCC);
  };
  auto stretch = [&](SURFOBJ* src, XLATEOBJ* x, RECTL dst) {
    RECTL all{0, 0, src->sizlBitmap.cx, src->sizlBitmap.cy};
    return DrvStretchBlt(&surface_, src, nullptr, trivial_, x, nullptr, &zero, &dst, &all, nullptr,
                         COLORONCOLOR);
  };
  struct Case {
    const char* name;
    std::function<BOOL()> call;
    // Chooses the check below: palette entries must be grey, or else every pixel must have the
    // grey level of green.
    bool palette;  // a palette image, else 8-bit grey levels of green
  };
  const Case cases[] = {
      {"24 bits, a transfer of its size",
       [&] {
         return blt(b24, nullptr, {0, 0, 8, 8});
       },
       false},
      {"16 bits through a 24-bit bitmap",
       [&] {
         return blt(b16, Xlate(BMF_16BPP, {}), {0, 0, 8, 8});
       },
       false},
      {"32 bits through a 24-bit bitmap",
       [&] {
         return blt(b32, Xlate(BMF_32BPP, {}), {0, 0, 8, 8});
       },
       false},
      {"24 bits into a smaller target",
       [&] {
         return blt(b24, nullptr, {0, 0, 4, 4});
       },
       false},
      {"24 bits stretched",
       [&] {
         return stretch(b24, nullptr, {100, 100, 180, 140});
       },
       false},
      {"32 bits stretched",
       [&] {
         return stretch(b32, Xlate(BMF_32BPP, {}), {100, 100, 180, 140});
       },
       false},
      {"24 bits mirrored",
       [&] {
         return stretch(b24, nullptr, {180, 100, 100, 140});
       },
       false},
      {"a copy of 24 bits",
       [&] {
         RECTL rc{20, 20, 28, 28};
         return DrvCopyBits(&surface_, b24, trivial_, nullptr, &rc, &zero);
       },
       false},
      {"8 bits with colours",
       [&] {
         return blt(b8, Xlate(BMF_8BPP, colour), {0, 0, 16, 8});
       },
       true},
      {"a raster band",
       [&] {
         // Raster mode is switched on for this one call and off again before the result is looked
         // at, so it cannot leak into another case.
         pdev_->rasterMode = 1;
         const BOOL ok = SurfPutBandImage(pdev_, b24, 0, 0, 8);
         pdev_->rasterMode = 0;
         return ok;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewPage();
    ASSERT_TRUE(c.call());
    // Written() looks at what has already left the queue, so the flush must come first. NewPage
    // emptied the log before the call, hence the records found belong to this case.
    ASSERT_TRUE(DlFlush(&pdev_->out));
    int images = 0;
    for (const Record& r : Written()) {
      if (r.op != 0x20) continue;
      ++images;
      if (c.palette) {
        ASSERT_FALSE(r.palette.empty());
        // Multiplying the low byte by 0x010101 repeats it in the three channels: a low byte of
        // 0x95 must come from 0x959595.
        for (uint32_t e : r.palette) EXPECT_EQ(e, (e & 0xFF) * 0x010101) << std::hex << e;
        continue;
      }
      // The bits above 0x1F differ with the road the image took, so they are masked out and one
      // value serves all the cases.
      EXPECT_EQ(r.b2 & 0x1F, 0x12) << "8-bit grey levels, format byte " << std::hex << int{r.b2};
      EXPECT_TRUE(r.palette.empty());
      ASSERT_EQ(r.bitsPerPixel, 8u);
      // Rows are rowBytes apart but only srcWidth pixels of each are looked at; what follows them
      // is padding.
      for (uint32_t row = 0; row < r.rows; ++row)
        for (uint32_t x = 0; x < r.srcWidth; ++x) ASSERT_EQ(r.pixels[row * r.rowBytes + x], 149);
    }
    // Without this count a case that sent no image would pass, as the checks in the loop would not
    // run at all.
    EXPECT_EQ(images, 1);
  }
}

TEST_F(DrawRecordsTest, AnImageTransferHoldsOnlyWhatThePageAndTheClipShow) {
  // A source of another size than its target goes through a temporary
  // bitmap: it holds the part of the target the surface (4800 x 6600) and
  // the clip show and the source covers, so what a call allocates and visits
  // follows that part, however far the target reaches. Pixel (x, y) of the
  // source is 16y + x; the sources are 15 x 16.
  SURFOBJ* src = Bitmap(15, 16, BMF_8BPP, 0);
  // Since x stays below 16, no two pixels are equal, and the largest, 16 x 15 + 14 = 254, still
  // fits a byte. One pixel of a record therefore tells exactly where the source was read.
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 15; ++x) static_cast<BYTE*>(src->pvScan0)[y * src->lDelta + x] = 16 * y + x;
  SURFOBJ* mono = Bitmap(15, 16, BMF_1BPP, 0x5A);
  SURFOBJ* mask = Bitmap(15, 16, BMF_1BPP, 0xF0);
  std::vector<ULONG> colour;
  for (ULONG i = 0; i < 256; ++i) colour.push_back(i | ((255 - i) << 16));
  XLATEOBJ* x8 = Xlate(BMF_8BPP, colour);
  XLATEOBJ* x1 = Xlate(BMF_1BPP, {0x0000FF, 0x00FF00});
  struct Case {
    const char* name;
    SURFOBJ* source;
    RECTL target;
    CLIPOBJ* clip;
    SURFOBJ* mask;
    Lines_t images;
    int firstPixel;  // of the last image, -1: not looked at
  };
  // A bitmap for the whole first target would take 32 bytes x 33,000,000 rows, about 1 GB. For
  // {-5, -3, ...} the source covers x from -5 to 10 and y from -3 to 13: 10 x 13 pixels are on the
  // page, the first one from (5, 3), value 53. Under the clip with bounds (100, 100) to (200, 200)
  // a source placed at (95, 90) shows 10 x 6 from (5, 10), value 165.
  const Case cases[] = {
      {"one bit into 256 x 33,000,000 at the page's origin",
       mono,
       {0, 0, 256, 33000000},
       trivial_,
       nullptr,
       {"image f80 b1 00 b3 00 15x16 pal2 at 0,0 15x16 src 0,0"},
       -1},
      {"past the page's bottom",
       src,
       {0, 6000, 256, 7000},
       trivial_,
       nullptr,
       {"image f82 b1 00 b3 00 15x16 pal256 at 0,6000 15x16 src 0,0"},
       0},
      {"past the page's top and left: the source read from there",
       src,
       {-5, -3, 250, 1000},
       trivial_,
       nullptr,
       {"image f82 b1 00 b3 00 10x13 pal256 at 0,0 10x13 src 0,0"},
       16 * 3 + 5},
      {"the clip's bounds",
       src,
       {95, 90, 1000, 1000},
       Clip({{100, 100, 200, 150}, {150, 150, 200, 200}}),
       nullptr,
       {"image f82 b1 00 b3 00 10x6 pal256 at 100,100 10x6 src 0,0"},
       16 * 10 + 5},
      {"a target the wrong way round is the area it spans",
       src,
       {256, 1000, 0, 0},
       trivial_,
       nullptr,
       {"image f82 b1 00 b3 00 15x16 pal256 at 0,0 15x16 src 0,0"},
       0},
      {"a mask goes with the image",
       src,
       {-5, -3, 250, 1000},
       trivial_,
       mask,
       {"image f20 b1 00 b3 00 10x13 pal0 at 0,0 10x13 src 0,0",
        "image f82 b1 00 b3 00 10x13 pal256 at 0,0 10x13 src 0,0"},
       -1},
      {"wholly off the page: nothing", src, {4800, 0, 5000, 33000000}, trivial_, nullptr, {}, -1},
      {"the source wholly outside the clip: nothing",
       src,
       {0, 0, 1000, 1000},
       Clip({{100, 100, 200, 200}}),
       nullptr,
       {},
       -1},
      {"wholly outside the clip: nothing",
       src,
       {0, 0, 90, 90},
       Clip({{100, 100, 200, 200}}),
       nullptr,
       {},
       -1},
  };
  for (const Case& c : cases) {
    // A copy, since the table is const and the hook takes a pointer to a plain RECTL.
    RECTL target = c.target;
    POINTL zero{0, 0};
    XLATEOBJ* xlate = c.source == mono ? x1 : x8;
    // With a mask 0xCCAA is used: set bits take the low byte, 0xAA, and keep the page; clear bits
    // take 0xCC and copy the source. TRUE is expected also when nothing shows, as an empty result
    // is not a failure.
    EXPECT_TRUE(DrvBitBlt(&surface_, c.source, c.mask, c.clip, xlate, &target, &zero, &zero, nullptr, nullptr,
                          c.mask ? 0xCCAA : 0xCCCC))
        << c.name;
    Lines_t images;
    const Record* last = nullptr;
    // Held in a variable because `last` points into it and is read after the loop.
    std::vector<Record> records = Flushed();
    for (const Record& r : records)
      if (r.op == 0x20) {
        images.push_back(Line(r));
        last = &r;
      }
    EXPECT_EQ(images, c.images) << c.name;
    if (c.firstPixel >= 0 && last) {
      ASSERT_FALSE(last->pixels.empty()) << c.name;
      EXPECT_EQ(last->pixels[0], c.firstPixel) << c.name;
    }
  }
}

TEST_F(DrawRecordsTest, ASmallSourceInALargeTargetSendsOnlyWhatItCoversAndNothingUnwritten) {
  // Transfers of a few pixels into most of the page, by each road that
  // draws into a temporary bitmap first: each image is no larger than what
  // the source covers, and none of its bits, the rows' padding included, is
  // one the copy left as the engine made it (the layer's engine fills what a
  // bitmap made without zero fill holds with kUnwrittenBitmapByte).
  SURFOBJ* rgb = Bitmap(3, 2, BMF_24BPP, 0x40);
  SURFOBJ* rgbx = Bitmap(3, 2, BMF_32BPP, 0x41);
  // Five pixels of 4 bits use 20 bits of a row, so the third byte is half pixel and half padding:
  // both checks below meet in one byte.
  SURFOBJ* nibbles = Bitmap(5, 3, BMF_4BPP, 0x12);
  SURFOBJ* mask = Bitmap(5, 3, BMF_1BPP, 0xA0);
  XLATEOBJ* x24 = Xlate(BMF_24BPP, {});
  XLATEOBJ* x32 = Xlate(BMF_32BPP, {});
  std::vector<ULONG> sixteen;
  for (ULONG i = 0; i < 16; ++i) sixteen.push_back(i * 0x100F01);
  XLATEOBJ* x4 = Xlate(BMF_4BPP, sixteen);
  // The point serves as the origin of the source and of the mask, so the two stay aligned.
  auto blt = [&](SURFOBJ* src, XLATEOBJ* x, RECTL target, POINTL at, SURFOBJ* m = nullptr) {
    return DrvBitBlt(&surface_, src, m, trivial_, x, &target, &at, &at, nullptr, nullptr,
                     m ? 0xCCAA : 0xCCCC);
  };
  struct Case {
    const char* name;
    std::function<BOOL()> call;
    Lines_t images;  // "width x rows at x,y" of each image record
  };
  // The size is what the source can give from the starting point: 3 columns from the second one
  // leave 2. A point of (-2, -1) puts the source's corner at (2, 1) of the target, where the full
  // 5 x 3 image goes. The stretch sends its 3 x 3 part of the source at that size and leaves the
  // scaling to the printer.
  const Case cases[] = {
      {"24 bits",
       [&] {
         return blt(rgb, x24, {100, 200, 4100, 6200}, {0, 0});
       },
       {"3x2 at 100,200"}},
      {"32 bits from its second column",
       [&] {
         return blt(rgbx, x32, {100, 200, 4100, 6200}, {1, 0});
       },
       {"2x2 at 100,200"}},
      {"4 bits from before its corner",
       [&] {
         return blt(nibbles, x4, {0, 0, 4000, 5000}, {-2, -1});
       },
       {"5x3 at 2,1"}},
      {"4 bits through a mask",
       [&] {
         return blt(nibbles, x4, {10, 10, 3000, 3000}, {0, 0}, mask);
       },
       {"5x3 at 10,10", "5x3 at 10,10"}},
      {"a copy of 32 bits",
       [&] {
         RECTL target{100, 100, 4000, 5000};
         POINTL at{0, 0};
         return DrvCopyBits(&surface_, rgbx, trivial_, x32, &target, &at);
       },
       {"3x2 at 100,100"}},
      {"a stretch of part of 4 bits",
       [&] {
         RECTL target{0, 0, 600, 300}, from{1, 0, 4, 3};
         POINTL zero{0, 0};
         return DrvStretchBlt(&surface_, nibbles, nullptr, trivial_, x4, nullptr, &zero, &target, &from,
                              nullptr, COLORONCOLOR);
       },
       {"3x3 at 0,0"}},
  };
  for (const Case& c : cases) {
    // Discards what may still be queued, so the list below holds the images of this call only.
    Lines();
    EXPECT_TRUE(c.call()) << c.name;
    Lines_t images;
    for (const Record& r : Flushed()) {
      if (r.op != 0x20) continue;
      images.push_back(std::to_string(r.srcWidth) + "x" + std::to_string(r.rows) + " at " +
                       std::to_string(r.dstX) + "," + std::to_string(r.dstY));
      ASSERT_EQ(r.pixels.size(), size_t{r.rowBytes} * r.rows) << c.name;
      // Bits of a row that belong to pixels; the rest up to rowBytes x 8 is padding.
      const size_t used = size_t{r.srcWidth} * r.bitsPerPixel;
      for (size_t row = 0; row < r.rows; ++row)
        for (size_t bit = 0; bit < size_t{r.rowBytes} * 8; ++bit) {
          const BYTE byte = r.pixels[row * r.rowBytes + bit / 8];
          // Looks at bytes made up wholly of pixels, once at their first bit. A byte shared with
          // padding is left to the check below, which wants its padding bits to be 0.
          if (bit % 8 == 0 && bit + 8 <= used) {
            EXPECT_NE(byte, kelp::gdi::kUnwrittenBitmapByte) << c.name << ": row " << row << " bit " << bit;
          }
          if (bit >= used) {
            EXPECT_EQ((byte >> (7 - bit % 8)) & 1, 0)
                << c.name << ": padding of row " << row << " bit " << bit;
          }
        }
    }
    EXPECT_EQ(images, c.images) << c.name;
  }
}

TEST_F(DrawRecordsTest, AReducingStretchSendsOnlyWhatThePageAndTheClipShow) {
  // A 2 x 2 source reduced into long, thin targets reaching far past the
  // page (4800 x 6600): the driver draws the reduction itself, into a bitmap
  // of the part of the target that shows, and sends only that part. Source
  // row 0 is all 0x11, row 1 all 0x22; the image's first pixel tells which
  // part of the source the target starts at (a row one pixel high samples
  // the source's lower row).
  pdev_->noEnlargement = 1;
  SURFOBJ* src = Bitmap(2, 2, BMF_24BPP, 0x11);
  // Overwrites the second row, 2 pixels of 3 bytes; the fill above gave both rows 0x11.
  std::memset(static_cast<BYTE*>(src->pvScan0) + src->lDelta, 0x22, 6);
  SURFOBJ* mask = Bitmap(2, 2, BMF_1BPP, 0xC0);
  constexpr LONG kFar = (1 << 27) - 1;
  struct Case {
    const char* name;
    RECTL target;
    CLIPOBJ* clip;
    SURFOBJ* mask;
    Lines_t images;
    int firstPixel;  // of the last image, -1: none
  };
  // The 6,600 rows that show are far less than half of the target's height, so they come from one
  // source row: the upper one (0x11), or mirrored the lower one (0x22). One row across the page
  // gives 4,800 pixels, again 0x22, as the single row samples the lower source row.
  const Case cases[] = {
      {"1 x 134,217,727 from the page's top",
       {0, 0, 1, kFar},
       trivial_,
       nullptr,
       {"image f24 b1 00 b3 00 1x6600 pal0 at 0,0 1x6600 src 0,0"},
       0x11},
      {"the same mirrored: the source's bottom row first",
       {0, kFar, 1, 0},
       trivial_,
       nullptr,
       {"image f24 b1 00 b3 00 1x6600 pal0 at 0,0 1x6600 src 0,0"},
       0x22},
      {"134,217,727 x 1 across the page",
       {0, 0, kFar, 1},
       trivial_,
       nullptr,
       {"image f24 b1 00 b3 00 4800x1 pal0 at 0,0 4800x1 src 0,0"},
       0x22},
      {"the clip's part",
       {10, 0, 11, kFar},
       Clip({{0, 100, 4800, 200}}),
       nullptr,
       {"image f24 b1 00 b3 00 1x100 pal0 at 10,100 1x100 src 0,0"},
       0x11},
      {"with a mask: the mask of the same part",
       {0, 0, 1, kFar},
       trivial_,
       mask,
       {"image f20 b1 00 b3 00 1x6600 pal0 at 0,0 1x6600 src 0,0",
        "image f24 b1 00 b3 00 1x6600 pal0 at 0,0 1x6600 src 0,0"},
       -1},
      {"wholly off the page: nothing", {4800, 0, 4801, kFar}, trivial_, nullptr, {}, -1},
      {"above the page: nothing", {0, -kFar, 1, -1}, trivial_, nullptr, {}, -1},
      {"wholly outside the clip: nothing", {0, 0, 1, kFar}, Clip({{100, 100, 200, 200}}), nullptr, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Besides forgetting the state this empties the log, so the limit on the bytes below measures
    // one call. The 6,600 pixels of the largest part are 19,800 bytes before padding, far under 64
    // KB, while the full target would be hundreds of megabytes.
    NewPage();
    RECTL target = c.target, from{0, 0, 2, 2};
    POINTL zero{0, 0};
    // The mask's origin goes along only when there is a mask; otherwise it is null like the mask
    // itself.
    ASSERT_TRUE(DrvStretchBlt(&surface_, src, c.mask, c.clip, nullptr, nullptr, &zero, &target, &from,
                              c.mask ? &zero : nullptr, COLORONCOLOR));
    Lines_t images;
    const Record* last = nullptr;
    const std::vector<Record> records = Flushed();
    for (const Record& r : records)
      if (r.op == 0x20) {
        images.push_back(Line(r));
        last = &r;
      }
    EXPECT_EQ(images, c.images);
    // What went to the printer: the records of the part, no more.
    EXPECT_LE(Log().Bytes().size(), size_t{64} << 10);
    if (c.firstPixel >= 0 && last) {
      ASSERT_FALSE(last->pixels.empty());
      EXPECT_EQ(last->pixels[0], c.firstPixel);
    }
  }
}

TEST_F(DrawRecordsTest, AMaskedStretchSendsTheMaskAsTheImageIsDrawn) {
  // An 8 x 8 grey source through a 16 x 8 mask: columns 0-3 keep what lies
  // beneath in the top half and columns 4-7 in the bottom half; columns
  // 10-13 keep it in the top half, 8, 9, 14 and 15 in the bottom half. The
  // mask record (1: the image shows) and the image record (white where the
  // image does not show) must both give the expected picture ('#': the image
  // shows), whether the driver reduces the image itself or the printer
  // scales it, mirrored or not.
  pdev_->noEnlargement = 1;
  SURFOBJ* src = Bitmap(8, 8, BMF_24BPP, 0x40);
  SURFOBJ* mask = Bitmap(16, 8, BMF_1BPP, 0);
  for (LONG y = 0; y < 8; ++y) {
    BYTE* row = static_cast<BYTE*>(mask->pvScan0) + y * mask->lDelta;
    // Set bits are the places that keep the page. 0xF0 is columns 0-3 and 0x0F columns 4-7; in the
    // second byte 0x3C is columns 10-13 and 0xC3 columns 8, 9, 14 and 15.
    row[0] = y < 4 ? 0xF0 : 0x0F;
    row[1] = y < 4 ? 0x3C : 0xC3;
  }
  struct Case {
    const char* name;
    RECTL target, from;
    POINTL maskPoint;
    CLIPOBJ* clip;
    Lines_t picture;
  };
  // Halving takes two mask columns to one: the top rows 11110000 become "..##". From mask column 8
  // on they are 00111100 and become "#..#". For the source from -8 to 8 the bitmap starts 8
  // columns in, so its column 0 belongs to mask column 8 and the picture is the same "#..#". The
  // enlarged case stays at the source's 8 x 8 and is only turned round.
  const Case cases[] = {
      {"reduced to half",
       {100, 100, 104, 104},
       {0, 0, 8, 8},
       {0, 0},
       trivial_,
       {"..##", "..##", "##..", "##.."}},
      {"reduced and mirrored across",
       {104, 100, 100, 104},
       {0, 0, 8, 8},
       {0, 0},
       trivial_,
       {"##..", "##..", "..##", "..##"}},
      {"reduced and mirrored down",
       {100, 104, 104, 100},
       {0, 0, 8, 8},
       {0, 0},
       trivial_,
       {"##..", "##..", "..##", "..##"}},
      {"reduced from the mask's second half",
       {100, 100, 104, 104},
       {0, 0, 8, 8},
       {8, 0},
       trivial_,
       {"#..#", "#..#", ".##.", ".##."}},
      {"reduced, the clip's part",
       {100, 100, 104, 104},
       {0, 0, 8, 8},
       {0, 0},
       Clip({{102, 0, 200, 200}}),
       {"##", "##", "..", ".."}},
      {"a part of the source reduced",
       {100, 100, 102, 104},
       {4, 0, 8, 8},
       {4, 0},
       trivial_,
       {"##", "##", "..", ".."}},
      {"a source reaching past the bitmap: the mask point is its corner's",
       {100, 100, 104, 104},
       {-8, 0, 8, 8},
       {0, 0},
       trivial_,
       {"#..#", "#..#", ".##.", ".##."}},
      {"enlarged and mirrored: both at the source's size",
       {116, 100, 100, 116},
       {0, 0, 8, 8},
       {0, 0},
       trivial_,
       {"####....", "####....", "####....", "####....", "....####", "....####", "....####", "....####"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewPage();
    RECTL target = c.target, from = c.from;
    POINTL zero{0, 0}, maskPoint = c.maskPoint;
    ASSERT_TRUE(DrvStretchBlt(&surface_, src, mask, c.clip, nullptr, nullptr, &zero, &target, &from,
                              &maskPoint, COLORONCOLOR));
    std::vector<Record> images;
    for (const Record& r : Flushed())
      if (r.op == 0x20) images.push_back(r);
    ASSERT_EQ(images.size(), 2u);
    // The mask comes first. Its ones, under 0xEE (OR), set the pixels where the image is to show;
    // the image, under 0x88 (AND), then puts its colours there, and its white leaves the other
    // pixels as they were. Both records must have the same size and place or the two steps would
    // not meet.
    const Record &m = images[0], &image = images[1];
    ASSERT_EQ(m.bitsPerPixel, 1u);
    ASSERT_EQ(image.bitsPerPixel, 24u);
    ASSERT_EQ(m.srcWidth, image.srcWidth);
    ASSERT_EQ(m.rows, image.rows);
    EXPECT_EQ(std::make_pair(m.dstX, m.dstY), std::make_pair(image.dstX, image.dstY));
    Lines_t fromMask, fromImage;
    for (uint32_t y = 0; y < m.rows; ++y) {
      std::string a, b;
      for (uint32_t x = 0; x < m.srcWidth; ++x) {
        const BYTE bits = m.pixels[y * m.rowBytes + x / 8];
        // The leftmost pixel is the highest bit of its byte.
        a += (bits >> (7 - x % 8)) & 1 ? '#' : '.';
        const BYTE* p = &image.pixels[y * image.rowBytes + 3 * x];
        // The source is grey 0x40 throughout, so a white pixel can only be one that was blanked
        // for the mask.
        b += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF ? '.' : '#';
      }
      fromMask.push_back(a);
      fromImage.push_back(b);
    }
    EXPECT_EQ(fromMask, c.picture);
    EXPECT_EQ(fromImage, c.picture);
  }
}

TEST_F(DrawRecordsTest, ClipSpansOfAComplexClip) {
  struct Case {
    const char* name;
    std::vector<RECTL> rects;
    RECTL target;
    std::vector<std::pair<int, size_t>> records;  // flags, spans
  };
  // Spans are counted for each row: two rectangles over three rows give 6, and 4,500 rows with one
  // extra span give 4,501 = 2,000 + 2,000 + 501. In the flags 0x02 is on the first record and 0x08
  // on the last, so a single record has both. A right edge of 0x8000 adds 0x10 although the spans
  // themselves are small.
  const Case cases[] = {
      {"rows 10 to 12 give three spans in one record",
       {{5, 10, 20, 13}, {30, 10, 40, 13}},
       {0, 0, 100, 100},
       {{0x0A, 6}}},
      {"4,500 spans: three records",
       {{0, 0, 10, 4500}, {20, 0, 30, 1}},
       {0, 0, 100, 5000},
       {{0x02, 2000}, {0x04, 2000}, {0x0C, 501}}},
      {"a target beyond 32,767: 32-bit spans",
       {{5, 10, 20, 12}, {30, 10, 40, 11}},
       {0, 0, 0x8000, 100},
       {{0x1A, 3}}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(DrawClipRects(pdev_, Clip(c.rects), c.target), nullptr) << c.name;
    std::vector<std::pair<int, size_t>> got;
    for (const Record& r : Flushed()) got.push_back({r.b2, r.spans.size()});
    EXPECT_EQ(got, c.records) << c.name;
  }
}

TEST_F(DrawRecordsTest, APathWhoseCurveCountUnderstatesItIsRecordedWhole) {
  PATHOBJ* p = kelp::gdi::CreatePath();
  kelp::gdi::PathMoveTo(p, Fx(0, 0));
  for (LONG i = 1; i <= 300; ++i) kelp::gdi::PathLineTo(p, Fx(i, i % 7));
  cleanup_.push_back([p] { EngDeletePath(p); });
  // The path really has 300 segments. A record sized by this member alone would be far too short,
  // so the writer has to go by the points it is given.
  p->cCurves = 1;  // room for one segment only
  ASSERT_NE(DrawPathRecord(pdev_, p, kDrawPathFillAlternate), nullptr);
  auto records = Flushed();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].subpaths.size(), 1u);
  EXPECT_EQ(records[0].subpaths[0].segments.size(), 300u);
  // Three words for each segment and 3 besides: 903.
  EXPECT_EQ(records[0].wordCount, 3u * 300 + 3);
  // An outline that does not fit its buffer is refused, not overrun.
  BYTE small[64];
  EXPECT_EQ(TextOutlinePoints(pdev_, p, nullptr, small, sizeof small, 0, 0), 0u);
}

TEST_F(DrawRecordsTest, AnImageWhoseRowsCannotBeReservedLeavesNoHalfRecord) {
  BRUSHOBJ* red = Solid(0x0000FF);
  // Writes the state and one rectangle first; this rectangle must be the last record left once the
  // failed image has been withdrawn.
  Fill(red, RECTL{0, 0, 10, 10});
  SURFOBJ* big = Bitmap(200, 100, BMF_8BPP, 3);
  XLATEOBJ* x = Xlate(BMF_8BPP, std::vector<ULONG>(256, 0x102030));
  RECTL rc{0, 0, 200, 100};
  POINTL zero{0, 0};
  // The rows need a chunk of their own; its allocation fails.
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_FALSE(DrvCopyBits(&surface_, big, trivial_, x, &rc, &zero));
  kelp::sandbox::StopFailingAllocations();
  auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "rect k1 0,0,10,10") << "the header was taken back";
  // The header was still in the queue and could be removed, so the stream is whole and the device
  // may go on writing.
  EXPECT_FALSE(pdev_->state & kPdevWriteFailed);

  // When the header already left in a flush, the page cannot be completed:
  // nothing more is written.
  while (pdev_->out.queued <= kDlFlushThreshold || pdev_->out.current->end - pdev_->out.current->free < 1000)
    DlPutClipReset(&pdev_->out);
  // The loop has left the queue past the flush threshold, with at least 1,000 bytes free in the
  // current chunk. The pieces it may have written are dropped from the log, so that the log starts
  // with the failing copy.
  Log().pieces.clear();
  // The header fits the chunk in use; the rows flush the queue and fail.
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_FALSE(DrvCopyBits(&surface_, big, trivial_, x, &rc, &zero));
  kelp::sandbox::StopFailingAllocations();
  EXPECT_TRUE(pdev_->state & kPdevWriteFailed);
  // The count is taken after the failure. Neither another record nor an explicit flush may add to
  // it, because a header without its rows has already gone out.
  const size_t written = Log().pieces.size();
  DlPutClipReset(&pdev_->out);
  EXPECT_FALSE(DlFlush(&pdev_->out));
  EXPECT_EQ(Log().pieces.size(), written);
  EXPECT_FALSE(Fill(red, RECTL{0, 0, 10, 10})) << "the drawing hooks fail from now on";
}

TEST_F(DrawRecordsTest, ACopyFromASourcePointNearTheEndOfTheNumbersIsRefused) {
  // A 24-bit source copied into a rectangle of another size: the source
  // point plus the width must not wrap round into the bitmap.
  SURFOBJ* src = Bitmap(20, 20, BMF_24BPP, 0x40);
  XLATEOBJ* x = Xlate(BMF_24BPP, {});
  RECTL rc{0, 0, 10, 10};
  Lines();
  // The target is 10 x 10, and 0x7FFFFFF8 + 10 passes the largest LONG, 0x7FFFFFFF. If the sum
  // wrapped to a negative number it would look like an edge inside the bitmap. The three points
  // try this across, down and in both directions.
  for (POINTL at : {POINTL{0x7FFFFFF8, 0}, POINTL{0, 0x7FFFFFFC}, POINTL{0x7FFFFFFF, 0x7FFFFFFF}}) {
    EXPECT_FALSE(DrvCopyBits(&surface_, src, trivial_, x, &rc, &at)) << at.x << "," << at.y;
    for (const std::string& l : Lines()) EXPECT_NE(l.rfind("image", 0), 0u) << l;
  }
  // A destination whose edges lie 2^31 or more apart is refused too.
  RECTL wide{-10, 0, 0x7FFFFFFF, 10};
  // The width of the rectangle above, 0x7FFFFFFF + 10, does not fit a LONG either.
  POINTL zero{0, 0};
  EXPECT_FALSE(DrvCopyBits(&surface_, src, trivial_, x, &wide, &zero));
  // Within the bitmap the copy is made.
  POINTL inside{10, 10};
  // 10 + 10 reaches exactly the edge of the 20 x 20 source, the last point at which the whole
  // rectangle is covered.
  EXPECT_TRUE(DrvCopyBits(&surface_, src, trivial_, x, &rc, &inside));
  Lines_t lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("image", 0), 0u) << lines.back();
}

TEST_F(DrawRecordsTest, BrushesAreRealisedAs32By32Patterns) {
  // HS_CROSS: rows 16-19 across the width, bits 16-19 of every row.
  BRUSHOBJ* cross = Hatch(HS_CROSS);
  // Asking for the realised brush makes the engine call the driver to build it, so this test can
  // look at the pattern without drawing.
  auto* b = static_cast<RealBrush*>(BRUSHOBJ_pvGetRbrush(cross));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, 2);
  EXPECT_EQ(b->foreground, 0xFF0000u) << "entry 1: the hatch colour";
  EXPECT_EQ(b->background, 0xFFFFFFu);
  for (int y = 0; y < 32; ++y) {
    // Four bytes joined with the first one highest, as the leftmost pixel is the top bit: columns
    // 16 to 19 are 0x0000F000.
    DWORD row =
        (b->bits[y * 4] << 24) | (b->bits[y * 4 + 1] << 16) | (b->bits[y * 4 + 2] << 8) | b->bits[y * 4 + 3];
    EXPECT_EQ(row, (y >= 16 && y < 20) ? 0xFFFFFFFFu : 0x0000F000u) << "row " << y;
  }
  // An 8 x 8 one-bit pattern with only its top-left pixel at index 0.
  HSURF hs = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(hs);
  // Rows are 4 bytes apart, the width given when the bitmap was made. 0x7F clears the top-left bit
  // alone.
  for (int y = 0; y < 8; ++y) static_cast<BYTE*>(so->pvScan0)[y * 4] = y == 0 ? 0x7F : 0xFF;
  EngUnlockSurface(so);
  BRUSHOBJ* pattern = Keep(kelp::gdi::CreatePatternBrush(hdev_, &surface_, hs, nullptr));
  b = static_cast<RealBrush*>(BRUSHOBJ_pvGetRbrush(pattern));
  ASSERT_NE(b, nullptr);
  for (int y = 0; y < 32; ++y) {
    // The 8 x 8 pattern is doubled to 16 x 16 and laid twice across and down. Its one pixel
    // becomes 2 x 2, so two rows in 16 have 0xC0 in bytes 0 and 2. The bits are turned over on the
    // way: index 0 is stored as 1.
    BYTE expect = (y % 16 < 2) ? 0xC0 : 0x00;
    EXPECT_EQ(b->bits[y * 4], expect) << "row " << y;
    EXPECT_EQ(b->bits[y * 4 + 2], expect) << "row " << y;
    EXPECT_EQ(b->bits[y * 4 + 1], 0) << "row " << y;
  }
  // A 16-bit pixel 0x7FFF gives 247, 247, 247; a 24-bit 3 x 3 pattern is
  // resampled to 8 x 8 and repeated.
  HSURF h16 = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_16BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* s16 = EngLockSurface(h16);
  // Eight pixels of 2 bytes fill a row of 16 bytes without padding, so the bitmap can be filled as
  // one run of 64 words.
  for (int i = 0; i < 64; ++i) reinterpret_cast<WORD*>(s16->pvScan0)[i] = 0x7FFF;
  EngUnlockSurface(s16);
  BRUSHOBJ* p16 = Keep(kelp::gdi::CreatePatternBrush(hdev_, &surface_, h16, nullptr));
  b = static_cast<RealBrush*>(BRUSHOBJ_pvGetRbrush(p16));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, 3);
  EXPECT_EQ(b->bits[0], 247);
  // The last byte of 32 x 32 pixels at 3 bytes each: 3,072 bytes, numbered up to 3,071.
  EXPECT_EQ(b->bits[3071], 247);
  // Registered after both brushes, so TearDown deletes the brushes before the bitmaps they were
  // made from.
  DeleteLater(hs);
  DeleteLater(h16);
  // A fill with it sends the 24-bit pattern.
  Fill(p16, RECTL{0, 0, 10, 10});
  EXPECT_EQ(Lines().front(), "pattern f81 size 32 bytes 3072");
}

}  // namespace
}  // namespace kelptest
