#include "tools/kelphost/page_picture.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "platform/sandbox_ui.h"
#include "tools/kelphost/png_file.h"

#ifdef KELP_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace kelphost {
namespace {

namespace ui = kelp::sandbox::ui;

constexpr int kScale = 2;  // pixels of the picture per dialog pixel
constexpr DWORD kFace = 0xF0F0F0, kWhite = 0xFFFFFF, kFrame = 0x808080, kText = 0x000000, kGray = 0xA0A0A0,
                kButton = 0xE1E1E1, kAccent = 0x0078D7;

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, kFace) {}
  void Fill(int x0, int y0, int x1, int y1, DWORD c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) px_[static_cast<size_t>(y) * w_ + x] = c;
  }
  void Frame(int x0, int y0, int x1, int y1, DWORD c) {
    Fill(x0, y0, x1, y0 + 1, c);
    Fill(x0, y1 - 1, x1, y1, c);
    Fill(x0, y0, x0 + 1, y1, c);
    Fill(x1 - 1, y0, x1, y1, c);
  }
  DWORD At(int x, int y, DWORD outside) const {
    return x < 0 || y < 0 || x >= w_ || y >= h_ ? outside : px_[static_cast<size_t>(y) * w_ + x];
  }
  // The pixel at (x, y) combined with a source and pattern colour by a
  // raster operation of three operands.
  void Combine(int x, int y, DWORD source, DWORD pattern, DWORD rop) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    DWORD& d = px_[static_cast<size_t>(y) * w_ + x];
    const unsigned index = (rop >> 16) & 0xFF;
    DWORD v = 0;
    for (unsigned i = 0; i < 8; ++i)
      if ((index >> i) & 1)
        v |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? d : ~d);
    d = v & 0xFFFFFF;
  }
  void Blend(int x, int y, DWORD c, int alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
    DWORD& p = px_[static_cast<size_t>(y) * w_ + x];
    auto mix = [&](int shift) {
      const int a = (p >> shift) & 0xFF, b = (c >> shift) & 0xFF;
      return static_cast<DWORD>((a * (255 - alpha) + b * alpha) / 255) << shift;
    };
    p = mix(16) | mix(8) | mix(0);
  }
  // A disc of `size` pixels across with its top left at (x, y).
  void Disc(int x, int y, int size, DWORD c) {
    const int r2 = size * size;
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        const int dx = 2 * i + 1 - size, dy = 2 * j + 1 - size;
        if (dx * dx + dy * dy <= r2) Fill(x + i, y + j, x + i + 1, y + j + 1, c);
      }
  }
  // Text from (x, y) as the top left, cut at `right` (and at `bottom`).
  void Text(int x, int y, int right, const std::u16string& text, DWORD c, int bottom = 1 << 30);
  // The width Text() gives the text.
  int Width(const std::u16string& text) const;
  Picture ToPicture() const {
    Picture pic;
    pic.width = static_cast<DWORD>(w_);
    pic.height = static_cast<DWORD>(h_);
    pic.rgb.resize(px_.size() * 3);
    for (size_t i = 0; i < px_.size(); ++i) {
      pic.rgb[3 * i] = static_cast<BYTE>(px_[i] >> 16);
      pic.rgb[3 * i + 1] = static_cast<BYTE>(px_[i] >> 8);
      pic.rgb[3 * i + 2] = static_cast<BYTE>(px_[i]);
    }
    return pic;
  }

 private:
  int w_, h_;
  std::vector<DWORD> px_;
};

#ifdef KELP_HAVE_FREETYPE
// The first of these font files the machine has, opened at the picture's
// text size; none: null.
FT_Face OpenFirst(FT_Library library, std::initializer_list<const char*> candidates) {
  for (const char* path : candidates) {
    std::error_code ec;
    FT_Face face = nullptr;
    if (std::filesystem::exists(path, ec) && FT_New_Face(library, path, 0, &face) == 0) {
      FT_Set_Pixel_Sizes(face, 0, 11 * kScale);
      return face;
    }
  }
  return nullptr;
}

// Scalable fonts of the machine, found once: a face with the advances the
// window layer measures (Helvetica metrics) for Latin text, and a face for
// the characters it lacks (Japanese); none: texts are drawn as bars.
struct Faces {
  FT_Face latin = nullptr;
  FT_Face fallback = nullptr;
};
const Faces& Fonts() {
  static Faces faces;
  static bool tried = false;
  if (tried) return faces;
  tried = true;
  static FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return faces;
  faces.latin = OpenFirst(library, {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
                                    "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"});
  faces.fallback = OpenFirst(library, {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                       "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                                       "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  return faces;
}

// The face that draws the character: the Latin one when it has it.
FT_Face FaceFor(char16_t ch) {
  const Faces& f = Fonts();
  if (f.latin && FT_Get_Char_Index(f.latin, ch) != 0) return f.latin;
  return f.fallback ? f.fallback : f.latin;
}
#endif

void Canvas::Text(int x, int y, int right, const std::u16string& text, DWORD c, int bottom) {
#ifdef KELP_HAVE_FREETYPE
  if (FT_Face base = Fonts().latin) {
    const int baseline = y + static_cast<int>(base->size->metrics.ascender >> 6);
    int pen = x;
    for (char16_t ch : text) {
      if (ch == u'&') continue;  // mnemonic marks
      FT_Face face = FaceFor(ch);
      if (!face || FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      if (pen + static_cast<int>(g->advance.x >> 6) > right) break;
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const int row = baseline - g->bitmap_top + static_cast<int>(r);
        if (row >= bottom) break;
        for (unsigned col = 0; col < g->bitmap.width; ++col)
          Blend(pen + g->bitmap_left + static_cast<int>(col), row, c,
                g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + col]);
      }
      pen += static_cast<int>(g->advance.x >> 6);
    }
    return;
  }
#endif
  // Without a font every character is a bar of the text's height.
  int pen = x;
  for (char16_t ch : text) {
    if (ch == u'&') continue;
    if (pen + 6 * kScale > right) break;
    if (ch != u' ') Fill(pen, y + 3 * kScale, pen + 5 * kScale, std::min(bottom, y + 10 * kScale), c);
    pen += 6 * kScale;
  }
}

int Canvas::Width(const std::u16string& text) const {
  int width = 0;
#ifdef KELP_HAVE_FREETYPE
  if (Fonts().latin) {
    for (char16_t ch : text) {
      if (ch == u'&') continue;
      FT_Face face = FaceFor(ch);
      if (face && FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
        width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return width;
  }
#endif
  for (char16_t ch : text)
    if (ch != u'&') width += 6 * kScale;
  return width;
}

// Where a line of text starts in a box from x0 to x1: at its left, or
// centred or right-aligned in it.
int Aligned(const Canvas& canvas, int x0, int x1, const std::u16string& text, bool centre, bool right) {
  if (!centre && !right) return x0;
  const int free = std::max(0, x1 - x0 - canvas.Width(text));
  return x0 + (right ? free : free / 2);
}

// A line of an edit field with its selected part [from, to) highlighted.
void SelectedText(Canvas& canvas, int x, int y, int right, const std::u16string& text, size_t from, size_t to,
                  DWORD ink) {
  canvas.Text(x, y, right, text, ink);
  from = std::min(from, text.size());
  to = std::min(to, text.size());
  if (from >= to) return;
  const int a = x + canvas.Width(text.substr(0, from)),
            b = std::min(right, a + canvas.Width(text.substr(from, to - from)));
  canvas.Fill(a, y, b, y + 12 * kScale, kAccent);
  canvas.Text(a, y, b, text.substr(from, to - from), kWhite);
}

// A button with an arrow pointing up or down.
void ArrowButton(Canvas& canvas, int x0, int top, int x1, int bottom, bool up, DWORD ink) {
  canvas.Fill(x0, top, x1, bottom, kButton);
  canvas.Frame(x0, top, x1, bottom, kFrame);
  const int cx = (x0 + x1) / 2, cy = (top + bottom) / 2, n = std::max(1, (bottom - top) / 4);
  for (int i = 0; i < n; ++i) {
    const int row = up ? cy - n / 2 + i : cy + n / 2 - i;
    canvas.Fill(cx - i, row, cx + i + 1, row + 1, ink);
  }
}

// A vertical scroll bar from x0 to x1: its track, an arrow button at each end
// and the thumb where the position stands (no thumb, grey arrows, while it
// is disabled).
void VerticalBar(Canvas& canvas, int x0, int y0, int x1, int y1, const SCROLLINFO& si, bool enabled) {
  const int arrow = std::min(x1 - x0, (y1 - y0) / 2);
  canvas.Fill(x0, y0, x1, y1, kFace);
  canvas.Frame(x0, y0, x1, y1, kFrame);
  ArrowButton(canvas, x0, y0, x1, y0 + arrow, true, enabled ? kText : kGray);
  ArrowButton(canvas, x0, y1 - arrow, x1, y1, false, enabled ? kText : kGray);
  const int track = y1 - y0 - 2 * arrow, range = si.nMax - si.nMin + 1;
  if (!enabled || track <= 0 || range <= 0) return;
  const int thumb =
      std::min(track, std::max(8 * kScale, static_cast<int>(track * static_cast<long>(si.nPage) / range)));
  const int span = std::max(0, range - static_cast<int>(std::max<UINT>(si.nPage, 1)));
  const int at = y0 + arrow + (span > 0 ? (track - thumb) * (si.nPos - si.nMin) / span : 0);
  canvas.Fill(x0 + kScale, at, x1 - kScale, at + thumb, kButton);
  canvas.Frame(x0 + kScale, at, x1 - kScale, at + thumb, kFrame);
}

// A list box's scroll bar, while it shows, along its right edge, drawn when
// `draw`; where the entries end.
int ListBar(Canvas& canvas, const ui::WindowState& s, int x0, int y0, int x1, int y1, bool draw) {
  if (s.class_name != u"ListBox" || !(s.style & WS_VSCROLL)) return x1;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  const std::vector<HWND> inside = ui::Children(s.hwnd);
  if (inside.empty() || !ui::Describe(inside[0]).visible || !GetScrollInfo(s.hwnd, SB_VERT, &si)) return x1;
  const int left = x1 - kScale - GetSystemMetrics(SM_CXVSCROLL) * kScale;
  if (draw)
    VerticalBar(canvas, left, y0 + kScale, x1 - kScale, y1 - kScale, si,
                s.enabled && si.nMax - si.nMin + 1 > static_cast<int>(si.nPage));
  return left;
}

DWORD Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The colour a field's box stands in: what the field filled itself with when
// it painted (the brush its dialog gave it: the face for a read-only or
// disabled edit field), else the window's colour, or the face while it is
// disabled or read-only.
DWORD FieldColour(const ui::WindowState& s) {
  for (const ui::GdiRecord& r : ui::Drawing(s.hwnd))
    if (r.op == "FillRect" && r.rect.left <= 0 && r.rect.top <= 0) return Rgb(r.brush);
  const bool readOnly = s.class_name == u"Edit" && (s.style & ES_READONLY) != 0;
  return s.enabled && !readOnly ? kWhite : kFace;
}

// A control's plain box by its class; one that draws its own face (an
// owner-drawn list) gets its box alone, what it drew going over it.
void DrawControl(Canvas& canvas, const ui::WindowState& s, const RECT& page, bool ownFace) {
  if (!s.visible) return;
  const int x0 = (s.rect.left - page.left) * kScale, y0 = (s.rect.top - page.top) * kScale;
  const int x1 = (s.rect.right - page.left) * kScale, y1 = (s.rect.bottom - page.top) * kScale;
  const DWORD ink = s.enabled ? kText : kGray;
  const std::u16string& cls = s.class_name;
  const DWORD type = s.style & 0xF;
  if (cls == u"Button") {
    if (type == BS_GROUPBOX) {
      // The label stands on the page's own background (the frame runs
      // below its middle).
      const DWORD behind = canvas.At(x0 + 6 * kScale, y0, kFace);
      canvas.Frame(x0, y0 + 6 * kScale, x1, y1, kFrame);
      canvas.Fill(x0 + 6 * kScale, y0,
                  std::min(x1, x0 + 8 * kScale + static_cast<int>(s.text.size()) * 6 * kScale),
                  y0 + 12 * kScale, behind);
      canvas.Text(x0 + 7 * kScale, y0, x1, s.text, ink);
    } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      // A round box, a dot in it while the button is chosen.
      const int box = 12 * kScale, top = (y0 + y1 - box) / 2;
      canvas.Disc(x0, top, box, kFrame);
      canvas.Disc(x0 + kScale, top + kScale, box - 2 * kScale, kWhite);
      if (s.check == BST_CHECKED) canvas.Disc(x0 + 3 * kScale, top + 3 * kScale, box - 6 * kScale, kAccent);
      canvas.Text(x0 + box + 4 * kScale, top - kScale, x1, s.text, ink);
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
      const int box = 12 * kScale, top = (y0 + y1 - box) / 2;
      canvas.Fill(x0, top, x0 + box, top + box, kWhite);
      canvas.Frame(x0, top, x0 + box, top + box, kFrame);
      if (s.check == BST_CHECKED)
        canvas.Fill(x0 + 3 * kScale, top + 3 * kScale, x0 + box - 3 * kScale, top + box - 3 * kScale,
                    kAccent);
      canvas.Text(x0 + box + 4 * kScale, top - kScale, x1, s.text, ink);
    } else {
      canvas.Fill(x0, y0, x1, y1, kButton);
      canvas.Frame(x0, y0, x1, y1, (s.style & BS_DEFPUSHBUTTON) ? kAccent : kFrame);
      canvas.Text(x0 + 6 * kScale, (y0 + y1) / 2 - 7 * kScale, x1 - 2 * kScale, s.text, ink);
    }
  } else if (cls == u"Edit" || cls == u"ComboBox" || cls == u"ListBox") {
    const int bottom = y1;
    canvas.Fill(x0, y0, x1, bottom, FieldColour(s));
    canvas.Frame(x0, y0, x1, bottom, kFrame);
    std::u16string shown = s.text;
    // The selection of a field, drawn while it has the focus.
    DWORD selA = 0, selB = 0;
    if (cls == u"Edit" && (s.focused || (s.style & ES_NOHIDESEL)) && s.password_char.empty())
      SendMessageW(s.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&selA), reinterpret_cast<LPARAM>(&selB));
    const size_t selFrom = selA, selTo = selB;
    if (cls == u"ComboBox" && s.selection >= 0 && static_cast<size_t>(s.selection) < s.items.size())
      shown = s.items[static_cast<size_t>(s.selection)];
    // A list's entries end at its scroll bar (drawn over what the list drew).
    const int listRight = ListBar(canvas, s, x0, y0, x1, y1, false);
    if (cls == u"ListBox" && !ownFace) {
      int line = y0 + kScale;
      const auto top = static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(s.hwnd, LB_GETTOPINDEX, 0, 0)));
      for (size_t i = top; i < s.items.size() && line + 12 * kScale < y1; ++i, line += 12 * kScale) {
        if (static_cast<int>(i) == s.selection)
          canvas.Fill(x0 + kScale, line, listRight - kScale, line + 12 * kScale, kAccent);
        canvas.Text(x0 + 3 * kScale, line, listRight, s.items[i],
                    static_cast<int>(i) == s.selection ? kWhite : ink);
      }
    } else if (cls == u"Edit" && (s.style & ES_MULTILINE) != 0) {
      // A text of several lines: each line of it (CR LF between them) that
      // the field has room for, from the first its scroll bar shows, with
      // the bar at its right.
      SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
      const bool bar = (s.style & WS_VSCROLL) && GetScrollInfo(s.hwnd, SB_VERT, &si);
      const int right = bar ? x1 - kScale - GetSystemMetrics(SM_CXVSCROLL) * kScale : x1;
      if (bar)
        VerticalBar(canvas, right, y0 + kScale, x1 - kScale, y1 - kScale, si,
                    s.enabled && si.nMax - si.nMin + 1 > static_cast<int>(si.nPage));
      int line = y0 + kScale;
      size_t from = 0;
      for (int skip = bar ? si.nPos : 0; skip > 0 && from <= shown.size(); --skip)
        from = std::min(shown.find(u'\n', from), shown.size()) + 1;
      for (; from <= shown.size() && line + 12 * kScale < y1; line += 12 * kScale) {
        const size_t at = std::min(shown.find(u'\n', from), shown.size());
        std::u16string text = shown.substr(from, at - from);
        if (!text.empty() && text.back() == u'\r') text.pop_back();
        const size_t a = std::max(selFrom, from), b = std::min(selTo, from + text.size());
        SelectedText(canvas, x0 + 3 * kScale, line, right - 2 * kScale, text, a > from ? a - from : 0,
                     b > from ? b - from : 0, ink);
        from = at + 1;
      }
    } else if (!ownFace) {
      // A combo's text ends at its button, a field's at its border; a field
      // places its text as its style aligns it.
      const int right = x1 - (cls == u"ComboBox" ? 14 : 2) * kScale;
      const DWORD align = cls == u"Edit" ? (s.style & 3) : 0;
      const int x = Aligned(canvas, x0 + 3 * kScale, right, shown, align == ES_CENTER, align == ES_RIGHT);
      if (cls == u"Edit")
        SelectedText(canvas, x, y0 + kScale, right, shown, selFrom, selTo, ink);
      else
        canvas.Text(x, y0 + kScale, right, shown, ink);
    }
    // A combo's drop-down button with its arrow (a combo that painted
    // itself drew its own).
    if (cls == u"ComboBox" && !ownFace)
      ArrowButton(canvas, x1 - 12 * kScale, y0 + kScale, x1 - kScale, bottom - kScale, false, ink);
  } else if (cls == u"Static") {
    const DWORD kind = s.style & 0x1F;
    if (kind == SS_BITMAP || kind == SS_ICON || kind == SS_BLACKFRAME || kind == SS_GRAYFRAME ||
        kind == SS_ETCHEDFRAME) {
      canvas.Frame(x0, y0, x1, y1, kFrame);
    } else {
      canvas.Text(Aligned(canvas, x0, x1, s.text, kind == SS_CENTER, kind == SS_RIGHT), y0, x1, s.text, ink);
    }
  } else if (cls == u"ScrollBar" && (s.style & SBS_VERT) != 0) {
    // A spin beside its field: two arrow buttons.
    const int mid = (y0 + y1) / 2;
    ArrowButton(canvas, x0, y0, x1, mid, true, ink);
    ArrowButton(canvas, x0, mid, x1, y1, false, ink);
  } else if (cls == u"ScrollBar") {
    // A slider: its track, arrow buttons at the ends and the thumb at the
    // position (a slider that paints itself draws over it).
    const int side = std::min(y1 - y0, 16 * kScale);
    canvas.Fill(x0, y0, x1, y1, kFace);
    canvas.Frame(x0, y0, x1, y1, kFrame);
    canvas.Frame(x0, y0, x0 + side, y1, kFrame);
    canvas.Frame(x1 - side, y0, x1, y1, kFrame);
    const int span = s.maximum - s.minimum, track = std::max(0, x1 - x0 - 3 * side);
    const int at = x0 + side + (span > 0 ? track * (s.position - s.minimum) / span : 0);
    canvas.Fill(at, y0 + kScale, at + side, y1 - kScale, s.enabled ? kButton : kFace);
    canvas.Frame(at, y0 + kScale, at + side, y1 - kScale, kFrame);
  } else if (cls == u"SysTreeView32") {
    // A tree: its entries one a line.
    canvas.Fill(x0, y0, x1, y1, s.enabled ? kWhite : kFace);
    canvas.Frame(x0, y0, x1, y1, kFrame);
    int line = y0 + kScale;
    for (size_t i = 0; i < s.items.size() && line + 12 * kScale < y1; ++i, line += 12 * kScale) {
      if (static_cast<int>(i) == s.selection)
        canvas.Fill(x0 + kScale, line, x1 - kScale, line + 12 * kScale, kAccent);
      canvas.Text(x0 + 3 * kScale, line, x1, s.items[i], static_cast<int>(i) == s.selection ? kWhite : ink);
    }
  } else if (cls == u"SysTabControl32") {
    // The tabs in a row with their captions, the selected one raised over
    // the others and open to the frame of the pages below the row.
    int row = y0;
    for (size_t i = 0; i < s.items.size(); ++i) {
      RECT t{};
      SendMessageW(s.hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&t));
      row = std::max(row, std::min(y1, y0 + static_cast<int>(t.bottom) * kScale));
    }
    canvas.Frame(x0, row - kScale, x1, y1, kFrame);
    for (size_t i = 0; i < s.items.size(); ++i) {
      RECT t{};
      SendMessageW(s.hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&t));
      const bool selected = static_cast<int>(i) == s.selection;
      const int l = x0 + static_cast<int>(t.left) * kScale,
                r = std::min(x1, x0 + static_cast<int>(t.right) * kScale);
      const int top = y0 + static_cast<int>(t.top) * kScale - (selected ? 2 * kScale : 0);
      canvas.Fill(l, top, r, row, selected ? kWhite : kFace);
      canvas.Frame(l, top, r, row + (selected ? 0 : kScale), kFrame);
      if (selected) canvas.Fill(l + kScale, row - kScale, r - kScale, row, kWhite);
      canvas.Text(l + 4 * kScale, top + 3 * kScale, r, s.items[i], ink);
    }
  } else if (cls == u"msctls_trackbar32") {
    // The channel and the thumb at the position.
    RECT c{};
    SendMessageW(s.hwnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&c));
    canvas.Fill(x0 + static_cast<int>(c.left) * kScale, y0 + static_cast<int>(c.top) * kScale,
                x0 + static_cast<int>(c.right) * kScale, y0 + static_cast<int>(c.bottom) * kScale, kWhite);
    canvas.Frame(x0 + static_cast<int>(c.left) * kScale, y0 + static_cast<int>(c.top) * kScale,
                 x0 + static_cast<int>(c.right) * kScale, y0 + static_cast<int>(c.bottom) * kScale, kFrame);
    const int span = s.maximum - s.minimum;
    const int at =
        static_cast<int>(c.left) +
        (span > 0 ? static_cast<int>((c.right - c.left) * static_cast<LONG>(s.position - s.minimum) / span)
                  : 0);
    canvas.Fill(x0 + (at - 4) * kScale, y0 + 2 * kScale, x0 + (at + 4) * kScale, y1 - 2 * kScale,
                s.enabled ? kButton : kFace);
    canvas.Frame(x0 + (at - 4) * kScale, y0 + 2 * kScale, x0 + (at + 4) * kScale, y1 - 2 * kScale, kFrame);
  } else {
    // Common controls: their box, their class and what they hold.
    canvas.Fill(x0, y0, x1, y1, kWhite);
    canvas.Frame(x0, y0, x1, y1, kFrame);
    std::u16string label = cls;
    if (s.maximum > s.minimum)
      label += u" " + std::u16string(1, u'0' + static_cast<char16_t>(s.position % 10));
    canvas.Text(x0 + 2 * kScale, y0 + kScale, x1, label, kGray);
  }
}

// Whether the page shows what the control drew itself rather than the
// plain box of its class: combos, owner-drawn lists, buttons and statics,
// pictures (statics without text) and scroll bars (the sliders paint theirs).
bool ShowsItsDrawing(HWND control, const ui::WindowState& s) {
  if (!s.visible) return false;
  const std::u16string& cls = s.class_name;
  bool own = false;
  if (cls == u"ComboBox") own = true;  // the field, its text and the drop-down button as the combo drew them
  if (cls == u"ListBox") own = (s.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  if (cls == u"Button") own = (s.style & 0xF) == BS_OWNERDRAW;
  if (cls == u"Static") own = (s.style & 0x1F) == SS_OWNERDRAW || s.text.empty();
  if (cls == u"ScrollBar") own = (s.style & SBS_VERT) == 0;
  return own && !ui::Drawing(control).empty();
}

// Replays what the control drew through its device contexts (client
// coordinates from `origin`, in page pixels).
void ReplayDrawing(Canvas& canvas, HWND control, int ox, int oy, int clipRight, int clipBottom) {
  auto x = [&](LONG v) { return ox + static_cast<int>(v) * kScale; };
  auto y = [&](LONG v) { return oy + static_cast<int>(v) * kScale; };
  auto fill = [&](const RECT& r, DWORD c) {
    canvas.Fill(x(r.left), y(r.top), std::min(x(r.right), clipRight), std::min(y(r.bottom), clipBottom), c);
  };
  for (const ui::GdiRecord& r : ui::Drawing(control)) {
    if (r.op == "FillRect" || r.op == "PatBlt") {
      fill(r.rect, Rgb(r.brush));
    } else if (r.op == "Rectangle" || r.op == "DrawEdge" || r.op == "DrawFocusRect") {
      const DWORD c = r.op == "Rectangle" ? Rgb(r.pen) : kFrame;
      canvas.Frame(x(r.rect.left), y(r.rect.top), std::min(x(r.rect.right), clipRight),
                   std::min(y(r.rect.bottom), clipBottom), c);
    } else if (r.op == "LineTo" || r.op == "Polyline") {
      for (size_t i = 1; i < r.points.size(); ++i) {
        const POINT a = r.points[i - 1], b = r.points[i];
        canvas.Fill(x(std::min(a.x, b.x)), y(std::min(a.y, b.y)), x(std::max(a.x, b.x)) + kScale,
                    y(std::max(a.y, b.y)) + kScale, Rgb(r.pen));
      }
    } else if (!r.pixels.empty()) {
      // Pixels put into the window, each combined with what lies there by the
      // call's raster operation.
      const int pw = r.rect.right - r.rect.left, ph = r.rect.bottom - r.rect.top;
      if (pw <= 0 || ph <= 0 || static_cast<size_t>(pw) * ph != r.pixels.size()) continue;
      for (int j = 0; j < ph * kScale; ++j)
        for (int i = 0; i < pw * kScale; ++i) {
          const uint32_t s = r.pixels[static_cast<size_t>(j / kScale) * pw + i / kScale];
          const int cx = x(r.rect.left) + i, cy = y(r.rect.top) + j;
          if (s == ui::kNoPixel || cx >= clipRight || cy >= clipBottom) continue;
          canvas.Combine(cx, cy, s, Rgb(r.brush), r.rop);
        }
    } else if (r.op == "BitBlt" || r.op == "StretchBlt") {
      int w = 0, h = 0;
      const std::vector<uint32_t> px =
          r.object ? ui::Pixels(static_cast<HBITMAP>(r.object), &w, &h) : std::vector<uint32_t>();
      const int dw = (r.rect.right - r.rect.left) * kScale, dh = (r.rect.bottom - r.rect.top) * kScale;
      if (px.empty() || w <= 0 || h <= 0 || dw <= 0 || dh <= 0) {
        canvas.Frame(x(r.rect.left), y(r.rect.top), x(r.rect.right), y(r.rect.bottom), kFrame);
        continue;
      }
      for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
          const int px0 = x(r.rect.left) + i, py0 = y(r.rect.top) + j;
          if (px0 >= clipRight || py0 >= clipBottom) continue;
          canvas.Fill(px0, py0, px0 + 1, py0 + 1, px[static_cast<size_t>(j * h / dh) * w + (i * w / dw)]);
        }
    } else if (r.op == "DrawText" || r.op == "TextOut") {
      size_t lines = 1;
      for (char16_t ch : r.text) lines += ch == u'\n' ? 1 : 0;
      const LONG lineHeight = (r.rect.bottom - r.rect.top) / static_cast<LONG>(lines);
      // The text stays in the control's window and in the rectangle it was
      // drawn in (a cell of a list's row), as the system clips it.
      int right = clipRight, bottom = clipBottom;
      if (!IsRectEmpty(&r.clip)) {
        right = std::min(right, x(r.clip.right));
        bottom = std::min(bottom, y(r.clip.bottom));
      }
      size_t start = 0;
      for (size_t n = 0; n < lines; ++n) {
        const size_t end = std::min(r.text.find(u'\n', start), r.text.size());
        const std::u16string line = r.text.substr(start, end - start);
        const LONG top = r.rect.top + static_cast<LONG>(n) * lineHeight;
        start = end + 1;
        // A line below the window (or its rectangle) is not seen; one that
        // reaches past it is cut there.
        if (y(top) >= bottom) continue;
        if (!r.transparent)
          canvas.Fill(x(r.rect.left), y(top), std::min(x(r.rect.right), right),
                      std::min(y(top + lineHeight), bottom), Rgb(r.back_color));
        canvas.Text(x(r.rect.left), y(top) - kScale, right, line, Rgb(r.text_color), bottom);
      }
    } else if (r.op == "Ellipse") {
      // A disc in the brush's colour (a mark an owner-drawn list draws).
      const double cx = (r.rect.left + r.rect.right) / 2.0, cy = (r.rect.top + r.rect.bottom) / 2.0;
      const double rx = (r.rect.right - r.rect.left) / 2.0, ry = (r.rect.bottom - r.rect.top) / 2.0;
      if (rx <= 0 || ry <= 0) continue;
      for (int j = y(r.rect.top); j < std::min(y(r.rect.bottom), clipBottom); ++j)
        for (int i = x(r.rect.left); i < std::min(x(r.rect.right), clipRight); ++i) {
          const double dx = ((i - ox) / static_cast<double>(kScale) - cx + 0.5) / rx;
          const double dy = ((j - oy) / static_cast<double>(kScale) - cy + 0.5) / ry;
          if (dx * dx + dy * dy <= 1.0) canvas.Fill(i, j, i + 1, j + 1, Rgb(r.brush));
        }
    } else if (r.op == "DrawIcon") {
      canvas.Frame(x(r.rect.left), y(r.rect.top), x(r.rect.right), y(r.rect.bottom), kFrame);
    }
  }
}

// A dialog and its controls into the canvas, whose origin is `frame`'s top
// left: the dialog's own background (its colour, or a theme's texture) as its
// pixels hold it, then each control; a dialog among them (a sheet's page)
// the same way.
void DrawDialog(Canvas& canvas, HWND dialog, const RECT& frame) {
  const ui::WindowState d = ui::Describe(dialog);
  const int left = (d.rect.left - frame.left) * kScale, top = (d.rect.top - frame.top) * kScale;
  int pw = 0, ph = 0;
  const std::vector<uint32_t> own = ui::WindowPixels(dialog, &pw, &ph);
  for (int y = 0; y < ph * kScale; ++y)
    for (int x = 0; x < pw * kScale; ++x)
      canvas.Fill(left + x, top + y, left + x + 1, top + y + 1,
                  own[static_cast<size_t>(y / kScale) * pw + x / kScale]);
  for (HWND child : ui::Children(dialog)) {
    const ui::WindowState s = ui::Describe(child);
    if (s.class_name == u"#32770") {
      if (s.visible) DrawDialog(canvas, child, frame);
      continue;
    }
    const bool drew = ShowsItsDrawing(child, s);
    DrawControl(canvas, s, frame, drew);
    if (!drew) {
      if (s.visible)
        ListBar(canvas, s, (s.rect.left - frame.left) * kScale, (s.rect.top - frame.top) * kScale,
                (s.rect.right - frame.left) * kScale, (s.rect.bottom - frame.top) * kScale, true);
      continue;
    }
    // What it drew stays in its client area, inside its border.
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    RECT client{};
    GetClientRect(child, &client);
    ReplayDrawing(canvas, child, (origin.x - frame.left) * kScale, (origin.y - frame.top) * kScale,
                  (origin.x + client.right - frame.left) * kScale,
                  (origin.y + client.bottom - frame.top) * kScale);
    ListBar(canvas, s, (s.rect.left - frame.left) * kScale, (s.rect.top - frame.top) * kScale,
            (s.rect.right - frame.left) * kScale, (s.rect.bottom - frame.top) * kScale, true);
  }
}

}  // namespace

bool DrawPagePicture(HWND page, const std::string& file) {
  const ui::WindowState p = ui::Describe(page);
  const int w = std::max<int>(1, p.rect.right - p.rect.left) * kScale;
  const int h = std::max<int>(1, p.rect.bottom - p.rect.top) * kScale;
  if (w > 8000 || h > 8000) return false;
  Canvas canvas(w, h);
  DrawDialog(canvas, page, p.rect);
  return WritePng(file, canvas.ToPicture());
}

}  // namespace kelphost
