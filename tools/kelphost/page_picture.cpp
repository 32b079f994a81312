#include "tools/kelphost/page_picture.h"

#include <algorithm>
#include <filesystem>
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
  void Blend(int x, int y, DWORD c, int alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
    DWORD& p = px_[static_cast<size_t>(y) * w_ + x];
    auto mix = [&](int shift) {
      const int a = (p >> shift) & 0xFF, b = (c >> shift) & 0xFF;
      return static_cast<DWORD>((a * (255 - alpha) + b * alpha) / 255) << shift;
    };
    p = mix(16) | mix(8) | mix(0);
  }
  // Text from (x, y) as the top left, cut at `right`.
  void Text(int x, int y, int right, const std::u16string& text, DWORD c);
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
// A scalable font of the machine, found once; none: texts are drawn as bars.
FT_Face Font() {
  static FT_Library library = nullptr;
  static FT_Face face = nullptr;
  static bool tried = false;
  if (tried) return face;
  tried = true;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  const char* candidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
      "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
  };
  for (const char* path : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && FT_New_Face(library, path, 0, &face) == 0) break;
    face = nullptr;
  }
  if (face) FT_Set_Pixel_Sizes(face, 0, 11 * kScale);
  return face;
}
#endif

void Canvas::Text(int x, int y, int right, const std::u16string& text, DWORD c) {
#ifdef KELP_HAVE_FREETYPE
  if (FT_Face face = Font()) {
    const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
    int pen = x;
    for (char16_t ch : text) {
      if (ch == u'&') continue;  // mnemonic marks
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      if (pen + static_cast<int>(g->advance.x >> 6) > right) break;
      for (unsigned r = 0; r < g->bitmap.rows; ++r)
        for (unsigned col = 0; col < g->bitmap.width; ++col)
          Blend(pen + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(r),
                c, g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + col]);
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
    if (ch != u' ') Fill(pen, y + 3 * kScale, pen + 5 * kScale, y + 10 * kScale, c);
    pen += 6 * kScale;
  }
}

void DrawControl(Canvas& canvas, const ui::WindowState& s, const RECT& page) {
  if (!s.visible) return;
  const int x0 = (s.rect.left - page.left) * kScale, y0 = (s.rect.top - page.top) * kScale;
  const int x1 = (s.rect.right - page.left) * kScale, y1 = (s.rect.bottom - page.top) * kScale;
  const DWORD ink = s.enabled ? kText : kGray;
  const std::u16string& cls = s.class_name;
  const DWORD type = s.style & 0xF;
  if (cls == u"Button") {
    if (type == BS_GROUPBOX) {
      canvas.Frame(x0, y0 + 6 * kScale, x1, y1, kFrame);
      canvas.Fill(x0 + 6 * kScale, y0,
                  std::min(x1, x0 + 8 * kScale + static_cast<int>(s.text.size()) * 6 * kScale),
                  y0 + 12 * kScale, kFace);
      canvas.Text(x0 + 7 * kScale, y0, x1, s.text, ink);
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
               type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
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
    const int bottom = cls == u"ComboBox" ? std::min(y1, y0 + 14 * kScale) : y1;
    canvas.Fill(x0, y0, x1, bottom, s.enabled ? kWhite : kFace);
    canvas.Frame(x0, y0, x1, bottom, kFrame);
    std::u16string shown = s.text;
    if (cls == u"ComboBox" && s.selection >= 0 && static_cast<size_t>(s.selection) < s.items.size())
      shown = s.items[static_cast<size_t>(s.selection)];
    if (cls == u"ListBox") {
      int line = y0 + kScale;
      for (size_t i = 0; i < s.items.size() && line + 12 * kScale < y1; ++i, line += 12 * kScale) {
        if (static_cast<int>(i) == s.selection)
          canvas.Fill(x0 + kScale, line, x1 - kScale, line + 12 * kScale, kAccent);
        canvas.Text(x0 + 3 * kScale, line, x1, s.items[i], static_cast<int>(i) == s.selection ? kWhite : ink);
      }
    } else {
      canvas.Text(x0 + 3 * kScale, y0 + kScale, x1 - 14 * kScale, shown, ink);
    }
    if (cls == u"ComboBox") canvas.Fill(x1 - 12 * kScale, y0 + kScale, x1 - kScale, bottom - kScale, kButton);
  } else if (cls == u"Static") {
    const DWORD kind = s.style & 0x1F;
    if (kind == SS_BITMAP || kind == SS_ICON || kind == SS_BLACKFRAME || kind == SS_GRAYFRAME ||
        kind == SS_ETCHEDFRAME) {
      canvas.Frame(x0, y0, x1, y1, kFrame);
    } else {
      canvas.Text(x0, y0, x1, s.text, ink);
    }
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

}  // namespace

bool DrawPagePicture(HWND page, const std::string& file) {
  const ui::WindowState p = ui::Describe(page);
  const int w = std::max<int>(1, p.rect.right - p.rect.left) * kScale;
  const int h = std::max<int>(1, p.rect.bottom - p.rect.top) * kScale;
  if (w > 8000 || h > 8000) return false;
  Canvas canvas(w, h);
  for (HWND child : ui::Children(page)) DrawControl(canvas, ui::Describe(child), p.rect);
  return WritePng(file, canvas.ToPicture());
}

}  // namespace kelphost
