// Painting of windows: update regions (kept as one rectangle per window),
// BeginPaint and EndPaint, window DCs, and the drawing helpers of USER
// (rectangles, focus rectangles, edges, text laid out in a rectangle).
#include <algorithm>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {

// Adds rect, cut to the client area, to the window's pending update, then passes the overlap on to
// its visible children in their own client coordinates. A null rect means the whole client area. A
// rectangle outside the client area changes nothing, not even the erase flag.
void InvalidateWindow(HWND h, const RECT* rect, bool erase, bool children) {
  auto w = Find(h);
  if (!w) return;
  SIZE s = ClientSize(h);
  RECT client{0, 0, s.cx, s.cy};
  RECT r = client;
  if (rect && !IntersectRect(&r, rect, &client)) return;
  if (IsRectEmpty(&r)) return;
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    // With one rectangle per window, a second area widens it to the box around both: (0,0,10,10)
    // and (90,90,100,100) become (0,0,100,100).
    if (w->invalid)
      UnionRect(&w->update, &w->update, &r);
    else
      w->update = r;
    w->invalid = true;
    // A pending erase outlives later calls that ask for none; it stays until BeginPaint,
    // ValidateRect or GetUpdateRect clears it.
    w->erase = w->erase || erase;
    // Copied under the lock so that the walk below runs without holding it. A window with
    // WS_CLIPCHILDREN keeps the change to itself.
    if (children && !(w->style & WS_CLIPCHILDREN)) kids = w->children;
  }
  for (HWND c : kids) {
    auto cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    RECT cr;
    if (!IntersectRect(&cr, &cw->rect, &r)) continue;
    RECT in = Insets(cw->style, cw->exstyle);
    // From the parent's client coordinates to the child's: with the child at (20,30), insets of 2
    // and an overlap starting at (25,40), the child's area starts at (3,8).
    OffsetRect(&cr, -cw->rect.left - in.left, -cw->rect.top - in.top);
    // A child with a border or caption has that repainted too: BeginPaint sends WM_NCPAINT when
    // this flag is set.
    if (in.left || in.top) cw->frame = true;
    InvalidateWindow(c, &cr, erase, true);
  }
}

namespace {

struct Line {
  std::u16string text;
  LONG width = 0;
};

// Applies the prefix rule unless DT_NOPREFIX is given: a single & is dropped, a doubled one leaves
// one. "&File" becomes "File" and "A&&B" becomes "A&B"; an & at the very end disappears.
std::u16string Expand(const std::u16string& s, UINT fmt) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (!(fmt & DT_NOPREFIX) && c == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// A tab moves on to the next multiple of eight average widths. With an average of 5 the stops are
// 40 apart, so a tab at 43 leads to 80, and one at exactly 40 also leads to 80.
LONG Width(const FontInfo& f, const std::u16string& s, UINT fmt) {
  LONG w = 0;
  int tab = MetricsOf(f).tmAveCharWidth * 8;
  for (char16_t c : s) {
    if (c == u'\t' && (fmt & DT_EXPANDTABS) && tab > 0)
      w = (w / tab + 1) * tab;
    else
      w += CharWidth(f, c);
  }
  return w;
}

// Splits the text into paragraphs at its line breaks, then wraps each one to max_width if
// DT_WORDBREAK is set. DT_SINGLELINE drops the line breaks and switches wrapping off, so it yields
// exactly one line.
std::vector<Line> Layout(const FontInfo& f, const std::u16string& text, LONG max_width, UINT fmt) {
  std::vector<Line> lines;
  std::vector<std::u16string> paras;
  if (fmt & DT_SINGLELINE) {
    std::u16string t;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') t += c;
    paras.push_back(t);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      // Of a CR LF pair only the LF ends the paragraph; otherwise the pair would give an extra
      // empty line.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
      if (text[i] == u'\n' || text[i] == u'\r') {
        paras.push_back(cur);
        cur.clear();
      } else {
        cur += text[i];
      }
    }
    // Pushed even when empty, so empty text still has one line and text ending in a line break has
    // an empty last one.
    paras.push_back(cur);
  }
  for (const auto& p : paras) {
    if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
      lines.push_back(Line{p, Width(f, p, fmt)});
      continue;
    }
    size_t i = 0;
    if (p.empty()) lines.push_back(Line{});
    while (i < p.size()) {
      size_t end = i, last_break = std::u16string::npos;
      while (end < p.size()) {
        if (p[end] == u' ' || p[end] == u'\t') last_break = end;
        // The end > i test keeps at least one character on a line even if it is wider than
        // max_width; without it the outer loop would never advance.
        if (Width(f, p.substr(i, end - i + 1), fmt) > max_width && end > i) break;
        ++end;
      }
      // Goes back to the last blank if the line has one after its start; a longer word is cut
      // where it overflows. With room for five equal characters, "one two" overflows at index 5
      // and is cut at 3, giving "one" and "two".
      if (end < p.size() && last_break != std::u16string::npos && last_break > i) end = last_break;
      std::u16string piece = p.substr(i, end - i);
      while (!piece.empty() && piece.back() == u' ') piece.pop_back();
      lines.push_back(Line{piece, Width(f, piece, fmt)});
      i = end;
      while (i < p.size() && p[i] == u' ') ++i;
    }
  }
  return lines;
}

}  // namespace

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;
using kelp::sandbox::ui::GdiRecord;

// Takes the pending update and clears it before any message goes out, so an area invalidated by
// the WM_NCPAINT or WM_ERASEBKGND handler is kept for the next WM_PAINT.
HDC WINAPI BeginPaint(HWND h, LPPAINTSTRUCT ps) {
  auto w = Need(h);
  if (!w || !ps) return nullptr;
  RECT update{};
  bool erase = false, frame = false;
  {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    if (w->invalid) update = w->update;
    erase = w->erase;
    frame = w->frame;
    w->invalid = w->erase = w->frame = false;
    w->update = RECT{};
    w->drawing.clear();
  }
  HDC dc = MakeWindowDC(h, true, &update);
  if (frame) Send(h, WM_NCPAINT, 1, 0);
  BOOL erased = FALSE;
  if (erase) erased = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  // Tells the caller to erase only when an erase was due and the window's handler answered zero.
  ps->fErase = erase && !erased;
  ps->rcPaint = update;
  return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  // The update was already cleared in BeginPaint, so only the DC is left to give up.
  if (ps && ps->hdc) gdi::Remove(ps->hdc);
  return TRUE;
}

BOOL WINAPI InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  if (!h) {
    for (HWND t : TopLevelWindows()) InvalidateWindow(t, nullptr, erase != FALSE, true);
    return TRUE;
  }
  if (!Need(h)) return FALSE;
  InvalidateWindow(h, r, erase != FALSE, true);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND h, const RECT* r) {
  auto w = Need(h);
  if (!w) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  RECT x;
  // With a single rectangle, a part cannot be cut out: the update is cleared only when r covers it
  // all, that is when the union of the two equals r. A smaller r leaves it as it was.
  if (!r || !w->invalid || (UnionRect(&x, r, &w->update) && EqualRect(&x, r))) {
    w->invalid = false;
    w->erase = false;
    w->update = RECT{};
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND h, LPRECT r, BOOL erase) {
  auto w = Need(h);
  if (!w) return FALSE;
  bool invalid = false, need_erase = false;
  {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    invalid = w->invalid && !IsRectEmpty(&w->update);
    if (r) *r = invalid ? w->update : RECT{};
    // The flag is cleared under the lock but the message is sent after it, so the handler runs
    // without the table lock. The update area itself stays pending.
    need_erase = erase && w->erase && invalid;
    if (need_erase) w->erase = false;
  }
  if (need_erase) {
    HDC dc = GetDC(h);
    Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(h, dc);
  }
  return invalid ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND h) {
  auto w = Need(h);
  if (!w) return FALSE;
  // Sent straight to the window procedure, ahead of whatever waits in the queue, and only if there
  // is something to paint.
  if (w->invalid && IsVisibleChain(h)) Send(h, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND h, const RECT* r, HRGN rgn, UINT flags) {
  if (!h) h = Desktop();
  auto w = Need(h);
  if (!w) return FALSE;
  RECT area;
  const RECT* use = r;
  // A region counts only when no rectangle is given, and then as its bounding box.
  if (!use && rgn && GetRgnBox(rgn, &area) != ERROR) use = &area;
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_FRAME) w->frame = true;
  if (flags & RDW_INVALIDATE) InvalidateWindow(h, use, (flags & RDW_ERASE) != 0, children);
  if (flags & RDW_VALIDATE) ValidateRect(h, use);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    UpdateWindow(h);
    // The children get the same flags without RDW_INVALIDATE, so they paint just what is already
    // pending. The list is copied because their handlers may change it.
    if (flags & RDW_ALLCHILDREN)
      for (HWND c : std::vector<HWND>(w->children))
        RedrawWindow(c, nullptr, nullptr, flags & ~RDW_INVALIDATE);
  }
  return TRUE;
}

HDC WINAPI GetDC(HWND h) {
  if (!h) h = Desktop();
  if (!Need(h)) return nullptr;
  return MakeWindowDC(h, true, nullptr);
}

HDC WINAPI GetWindowDC(HWND h) {
  if (!h) h = Desktop();
  if (!Need(h)) return nullptr;
  return MakeWindowDC(h, false, nullptr);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  auto d = gdi::As<gdi::Dc>(dc);
  // Memory DCs are refused here; only window DCs are given up this way.
  if (!d || d->memory) return 0;
  return gdi::Remove(dc) ? 1 : 0;
}

HWND WINAPI WindowFromDC(HDC dc) {
  auto d = gdi::As<gdi::Dc>(dc);
  return d ? d->hwnd : nullptr;
}

int WINAPI FillRect(HDC h, const RECT* r, HBRUSH brush) {
  auto d = gdi::As<gdi::Dc>(h);
  if (!d || !r) return 0;
  bool hollow;
  COLORREF c = gdi::BrushColor(d, brush, &hollow);
  HGDIOBJ old = d->st.brush;
  // The brush is selected just while the record is made, then the caller's own selection is put
  // back.
  d->st.brush = brush;
  GdiRecord rec;
  rec.op = "FillRect";
  rec.rect = *r;
  OffsetRect(&rec.rect, d->st.viewport.x, d->st.viewport.y);
  gdi::Record(d, rec);
  d->st.brush = old;
  if (!hollow && d->HoldsPixels()) {
    // A one-pixel source of the brush's colour copied over the rectangle.
    std::vector<uint32_t> px(1, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    gdi::DrawPixels(h, r->left, r->top, r->right - r->left, r->bottom - r->top, px, 1, 1, 0, 0, 1, 1, SRCCOPY,
                    nullptr, nullptr);
  }
  return 1;
}

int WINAPI FrameRect(HDC h, const RECT* r, HBRUSH brush) {
  if (!r) return 0;
  // Four strips one pixel thick, all inside the rectangle, since right and bottom are exclusive.
  // Each goes through FillRect and so leaves its own record.
  RECT e[4] = {{r->left, r->top, r->right, r->top + 1},
               {r->left, r->bottom - 1, r->right, r->bottom},
               {r->left, r->top, r->left + 1, r->bottom},
               {r->right - 1, r->top, r->right, r->bottom}};
  for (const RECT& x : e) FillRect(h, &x, brush);
  return 1;
}

BOOL WINAPI DrawFocusRect(HDC h, const RECT* r) {
  auto d = gdi::As<gdi::Dc>(h);
  if (!d || !r) return FALSE;
  GdiRecord rec;
  rec.op = "DrawFocusRect";
  rec.rect = *r;
  OffsetRect(&rec.rect, d->st.viewport.x, d->st.viewport.y);
  gdi::Record(d, rec);
  if (d->HoldsPixels()) {
    std::vector<uint32_t> white(1, 0xFFFFFF);
    // Every second pixel is inverted, so drawing the same rectangle again restores what was there.
    for (LONG x = r->left; x < r->right; x += 2) {
      gdi::DrawPixels(h, x, r->top, 1, 1, white, 1, 1, 0, 0, 1, 1, SRCINVERT, nullptr, nullptr);
      gdi::DrawPixels(h, x, r->bottom - 1, 1, 1, white, 1, 1, 0, 0, 1, 1, SRCINVERT, nullptr, nullptr);
    }
    // Starts two rows down to carry on the dot pattern from the top left corner, and stops before
    // the bottom row, so that no corner is inverted twice.
    for (LONG y = r->top + 2; y < r->bottom - 1; y += 2) {
      gdi::DrawPixels(h, r->left, y, 1, 1, white, 1, 1, 0, 0, 1, 1, SRCINVERT, nullptr, nullptr);
      gdi::DrawPixels(h, r->right - 1, y, 1, 1, white, 1, 1, 0, 0, 1, 1, SRCINVERT, nullptr, nullptr);
    }
  }
  return TRUE;
}

BOOL WINAPI DrawEdge(HDC h, LPRECT r, UINT edge, UINT flags) {
  auto d = gdi::As<gdi::Dc>(h);
  if (!d || !r) return FALSE;
  GdiRecord rec;
  rec.op = "DrawEdge";
  rec.rect = *r;
  rec.flags = (edge << 16) | (flags & 0xFFFF);
  gdi::Record(d, rec);
  auto line = [&](const RECT& x, int colour) { FillRect(h, &x, GetSysColorBrush(colour)); };
  bool raised_outer = edge & BDR_RAISEDOUTER, sunken_outer = edge & BDR_SUNKENOUTER;
  if (raised_outer || sunken_outer) {
    // Raised edges are light at the top and left and dark at the bottom and right; sunken ones the
    // reverse. If both bits are set, raised wins.
    int tl = raised_outer ? COLOR_3DLIGHT : COLOR_BTNSHADOW,
        br = raised_outer ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
    if (flags & BF_TOP) line(RECT{r->left, r->top, r->right, r->top + 1}, tl);
    if (flags & BF_LEFT) line(RECT{r->left, r->top, r->left + 1, r->bottom}, tl);
    if (flags & BF_BOTTOM) line(RECT{r->left, r->bottom - 1, r->right, r->bottom}, br);
    if (flags & BF_RIGHT) line(RECT{r->right - 1, r->top, r->right, r->bottom}, br);
  }
  return TRUE;
}

int WINAPI DrawTextW(HDC h, LPCWSTR text, int n, LPRECT r, UINT fmt) {
  auto d = gdi::As<gdi::Dc>(h);
  if (!d || !r || !text) return 0;
  std::u16string s = n < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(n));
  s = Expand(s, fmt);
  FontInfo f = FontOf(static_cast<HFONT>(d->st.font));
  LONG line_height = MetricsOf(f).tmHeight;
  LONG width = r->right - r->left;
  std::vector<Line> lines = Layout(f, s, width, fmt);
  // Characters are dropped from the end until the text with its dots fits; in a very narrow
  // rectangle only the dots remain.
  if ((fmt & DT_END_ELLIPSIS) && lines.size() == 1 && lines[0].width > width) {
    std::u16string t = lines[0].text;
    while (!t.empty() && Width(f, t + u"...", fmt) > width) t.pop_back();
    lines[0].text = t + u"...";
    lines[0].width = Width(f, lines[0].text, fmt);
  }
  LONG total = static_cast<LONG>(lines.size()) * line_height;
  LONG widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  LONG top = r->top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER)
      top = r->top + (r->bottom - r->top - total) / 2;
    else if (fmt & DT_BOTTOM)
      top = r->bottom - total;
  }
  // Measuring only: the rectangle is resized to the text and nothing is recorded or drawn.
  if (fmt & DT_CALCRECT) {
    r->right = r->left + widest;
    r->bottom = r->top + total;
    return total;
  }
  GdiRecord rec;
  rec.op = "DrawText";
  rec.flags = fmt;
  LONG left_most = r->right;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    LONG x = r->left;
    if (fmt & DT_CENTER)
      x = r->left + (width - l.width) / 2;
    else if (fmt & DT_RIGHT)
      x = r->right - l.width;
    // The widest line starts furthest left under each alignment, so this and the greatest width
    // bound all lines in the record.
    left_most = std::min(left_most, x);
    if (i) rec.text += u'\n';
    rec.text += l.text;
    if (d->st.bk_mode == OPAQUE && d->HoldsPixels()) {
      RECT box{x, top + static_cast<LONG>(i) * line_height, x + l.width,
               top + static_cast<LONG>(i + 1) * line_height};
      std::vector<uint32_t> px(
          1, (GetRValue(d->st.back) << 16) | (GetGValue(d->st.back) << 8) | GetBValue(d->st.back));
      gdi::DrawPixels(h, box.left, box.top, box.right - box.left, box.bottom - box.top, px, 1, 1, 0, 0, 1, 1,
                      SRCCOPY, nullptr, nullptr);
    }
    // The layer has no glyphs: in pixels each character other than a blank
    // leaves a bar of the text colour across the middle of its cell, as the
    // text functions draw it (kept inside the rectangle unless DT_NOCLIP).
    if (d->HoldsPixels() && line_height > 0) {
      const LONG line_top = top + static_cast<LONG>(i) * line_height;
      const std::vector<uint32_t> ink(
          1, (GetRValue(d->st.text) << 16) | (GetGValue(d->st.text) << 8) | GetBValue(d->st.text));
      LONG x0 = x;
      for (char16_t ch : l.text) {
        const LONG x1 = x0 + Width(f, std::u16string(1, ch), fmt);
        // The bar covers the middle half of the line and leaves a one-pixel gap to the next
        // character: at height 16 it runs from 4 to 12 below the line's top.
        RECT bar{x0, line_top + line_height / 4, x1 - 1, line_top + line_height - line_height / 4};
        if (!(fmt & DT_NOCLIP)) IntersectRect(&bar, &bar, r);
        if (ch != u' ' && !IsRectEmpty(&bar))
          gdi::DrawPixels(h, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, ink, 1, 1, 0, 0,
                          1, 1, SRCCOPY, nullptr, nullptr);
        x0 = x1;
      }
    }
  }
  rec.rect = RECT{left_most, top, left_most + widest, top + total};
  OffsetRect(&rec.rect, d->st.viewport.x, d->st.viewport.y);
  if (!(fmt & DT_NOCLIP)) {
    rec.clip = *r;
    OffsetRect(&rec.clip, d->st.viewport.x, d->st.viewport.y);
  }
  gdi::Record(d, rec);
  // For a single line placed at the centre or bottom the result counts from the top of the
  // rectangle: a line of 16 centred in 40 starts at 12 and returns 28.
  return (fmt & (DT_VCENTER | DT_BOTTOM)) && (fmt & DT_SINGLELINE) ? top - r->top + total : total;
}
