// The edit control: text with a selection and a caret, typing that honours
// the text limit, read-only, number-only and case styles, password
// characters, the clipboard and the EN_* notifications. A text of several
// lines with WS_VSCROLL has its vertical scroll bar (here a scroll-bar
// control along its right edge, where Windows draws it in the frame): shown
// always, greyed while every line fits, and scrolling the text by lines as
// the user works it; a selection set (EM_SETSEL) or asked for (EM_SCROLLCARET)
// scrolls the caret's line into view. The selection is drawn highlighted
// while the field has the focus (always with ES_NOHIDESEL).
#include <algorithm>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Holds what the window's own record does not: the text stays in that record and is reached
// through TextOf and SetText, so the offsets here index a string kept elsewhere and Replace clamps
// them before use.
struct EditState : BasicState {
  // `start` is the anchor and stays put while `end` moves, so after a leftward selection `start`
  // is the larger of the two. Code that needs them in order goes through Sel.
  size_t start = 0, end = 0;  // selection; the caret is at `end`
  // Counted in char16_t units, like the offsets, so a surrogate pair uses two.
  size_t limit = 0x7FFFFFFE;
  // Zero means the text is shown as it is.
  char16_t password = 0;
  bool modified = false, focused = false, tracking = false;
  HWND bar = nullptr;  // the vertical scroll bar of a text of several lines
  // Stays 0 in a control without a bar, since only the bar's paths scroll.
  int top = 0;         // the first line shown
};

// Hands out a copy made under the table lock, so callers can search and cut it after the lock is
// gone. A window that is not found reads as empty text.
std::u16string TextOf(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(h);
  return w ? w->text : std::u16string();
}

// Only stores the text. Bar, repaint and notifications come from Changed, which callers run once
// the selection fits the new text.
void SetText(HWND h, const std::u16string& t) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  if (auto w = Find(h)) w->text = t;
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// ---- the lines of a text of several lines and its scroll bar

// Lines as the text's line breaks end them.
int LineCount(const std::u16string& t) { return 1 + static_cast<int>(std::count(t.begin(), t.end(), u'\n')); }

size_t LineStart(const std::u16string& t, int line) {
  size_t at = 0;
  for (int i = 0; i < line && at < t.size(); ++i) {
    const size_t nl = t.find(u'\n', at);
    if (nl == std::u16string::npos) return t.size();
    at = nl + 1;
  }
  return at;
}

// Never below 1, because VisibleLines divides by it.
int LineHeight(HWND h) { return std::max<int>(1, MetricsOf(FontOf(ControlFont(h))).tmHeight); }

// The text's area: the client area inside the border's margins, left of the
// scroll bar.
RECT TextArea(HWND h, const EditState& s) {
  RECT r;
  GetClientRect(h, &r);
  // The max keeps the area from turning inside out when the control is narrower than its bar.
  if (s.bar) r.right = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
  InflateRect(&r, -2, -1);
  return r;
}

int VisibleLines(HWND h, const EditState& s) {
  const RECT r = TextArea(h, s);
  // Counts whole lines only: 50 pixels of 16-pixel lines make 3. At least 1 is reported, so paging
  // still moves in a very low control.
  return std::max(1, static_cast<int>(r.bottom - r.top) / LineHeight(h));
}

// The scroll bar follows the text: one step a line, a page the lines shown.
void UpdateBar(HWND h, EditState& s) {
  if (!s.bar) return;
  const int lines = LineCount(TextOf(h)), page = VisibleLines(h, s);
  // The one place where the first line is bounded, so callers may ask for any value. With 10 lines
  // and a page of 4, `top` stays within 0 to 6; when every line fits it becomes 0.
  s.top = std::clamp(s.top, 0, std::max(0, lines - page));
  // The range ends at `lines - 1` and not at the last `top`: a scroll bar stops its thumb a page
  // short of the end, so 10 lines with a page of 4 give a highest position of 6, matching the
  // clamp above.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, lines - 1, static_cast<UINT>(page), s.top, 0};
  SetScrollInfo(s.bar, SB_CTL, &si, TRUE);
  EnableScrollBar(s.bar, SB_CTL, lines > page ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void PlaceBar(HWND h, EditState& s) {
  if (!s.bar) return;
  const SIZE c = ClientSize(h);
  const int width = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), c.cx);
  MoveWindow(s.bar, c.cx - width, 0, width, c.cy, TRUE);
  // A new height changes how many lines fit, so page, first line and greying are worked out again.
  UpdateBar(h, s);
}

void ScrollTo(HWND h, EditState& s, int top) {
  const int before = s.top;
  s.top = top;
  UpdateBar(h, s);
  if (s.top == before) return;
  InvalidateRect(h, nullptr, TRUE);
  NotifyParent(h, EN_VSCROLL);
}

// Scrolls the line of the caret into view.
void ScrollCaret(HWND h, EditState& s) {
  if (!s.bar) return;
  const std::u16string t = TextOf(h);
  // The number of breaks before the caret is its zero-based line. The min keeps the iterator
  // inside the text if the caret offset lies past its end.
  const int line = static_cast<int>(
      std::count(t.begin(), t.begin() + static_cast<long>(std::min(s.end, t.size())), u'\n'));
  const int page = VisibleLines(h, s);
  if (line < s.top)
    ScrollTo(h, s, line);
  else if (line >= s.top + page)
    ScrollTo(h, s, line - page + 1);
}

// The common end of every edit, called after text and selection are stored. The bar is brought up
// to date before the parent hears of the change, and EN_UPDATE goes ahead of EN_CHANGE.
void Changed(HWND h) {
  if (auto s = State<EditState>(h)) UpdateBar(h, *s);
  InvalidateRect(h, nullptr, TRUE);
  NotifyParent(h, EN_UPDATE);
  NotifyParent(h, EN_CHANGE);
}

std::pair<size_t, size_t> Sel(const EditState& s) {
  return {std::min(s.start, s.end), std::max(s.start, s.end)};
}

// Replaces the selection with `in`, cut to what the limit leaves room for.
// False (and EN_MAXTEXT) when nothing of a non-empty text fits.
bool Replace(HWND h, EditState& s, std::u16string in) {
  DWORD style = Style(h);
  // A single-line field takes only what precedes the first break, so pasting "ab\r\ncd" inserts
  // "ab".
  if (!(style & ES_MULTILINE)) {
    size_t nl = in.find_first_of(u"\r\n");
    if (nl != std::u16string::npos) in.resize(nl);
  }
  if (style & ES_UPPERCASE)
    for (auto& c : in) c = Upcase(c);
  if (style & ES_LOWERCASE)
    for (auto& c : in) c = Downcase(c);
  std::u16string t = TextOf(h);
  auto [a, b] = Sel(s);
  a = std::min(a, t.size());
  b = std::min(b, t.size());
  // The selected part is about to go, so it counts as free: limit 10, 8 characters and 3 of them
  // selected leave room for 5. The comparison comes first because WM_SETTEXT does not apply the
  // limit; with a longer text the unsigned subtraction would wrap to a huge room.
  size_t room = s.limit > t.size() - (b - a) ? s.limit - (t.size() - (b - a)) : 0;
  bool cut = in.size() > room;
  // EN_MAXTEXT is sent for a partial fit too, and the part that fits still goes in. When nothing
  // fits, text and selection stay untouched. An empty `in` is never cut, so deletions pass
  // whatever the limit.
  if (cut) {
    in.resize(room);
    NotifyParent(h, EN_MAXTEXT);
    if (in.empty()) return false;
  }
  t.replace(a, b - a, in);
  SetText(h, t);
  s.start = s.end = a + in.size();
  s.modified = true;
  return true;
}

size_t CharAt(HWND h, int x) {
  std::u16string t = TextOf(h);
  FontInfo f = FontOf(ControlFont(h));
  // Starts at the left margin that TextArea leaves.
  int at = 2;
  for (size_t i = 0; i < t.size(); ++i) {
    int w = CharWidth(f, t[i]);
    // The left half of a character puts the caret before it, the right half after it: for a first
    // character 8 wide, x = 5 gives 0 and x = 6 gives 1.
    if (x < at + w / 2) return i;
    at += w;
  }
  return t.size();
}

void Paint(HWND h, EditState& s) {
  DWORD style = Style(h);
  bool grey = (style & ES_READONLY) || !IsWindowEnabled(h);
  PAINTSTRUCT ps;
  HDC dc = BeginControlPaint(h, &ps, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT r = TextArea(h, s);
  std::u16string t = TextOf(h);
  // Lines above the first shown one are dropped, so from here on `t` has offsets of its own, which
  // the highlight below allows for.
  if (s.bar) t.erase(0, LineStart(t, s.top));
  if (s.password && !(style & ES_MULTILINE)) t.assign(t.size(), s.password);
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  UINT fmt = DT_NOPREFIX | ((style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
  // The alignment is a value in the two low bits, not separate flags, hence the mask and
  // comparison.
  if ((style & 3) == ES_CENTER) fmt |= DT_CENTER;
  if ((style & 3) == ES_RIGHT) fmt |= DT_RIGHT;
  DrawTextW(dc, t.c_str(), -1, &r, fmt);
  // The selection, highlighted over the text: line by line, each line's
  // selected part in the highlight colours where the line places it.
  auto [a, b] = Sel(s);
  if (a != b && (s.focused || (style & ES_NOHIDESEL)) && !s.password) {
    // The selection counts from the start of the whole text, `t` from the first shown line. With
    // 20 characters scrolled off, a selection of 15 to 27 becomes 0 to 7.
    const size_t shown = s.bar ? LineStart(TextOf(h), s.top) : 0;
    a = a > shown ? a - shown : 0;
    b = b > shown ? b - shown : 0;
    const FontInfo f = FontOf(ControlFont(h));
    const int height = LineHeight(h);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    size_t from = 0;
    for (int line = 0; from <= t.size() && r.top + line * height < r.bottom; ++line) {
      size_t end = t.find(u'\n', from);
      if (end == std::u16string::npos) end = t.size();
      std::u16string text = t.substr(from, end - from);
      // The carriage return of a "\r\n" is left out, so that it adds no width to the line.
      if (!text.empty() && text.back() == u'\r') text.pop_back();
      // Cuts the selection to this line: a line at 10 with 5 characters and a selection of 12 to
      // 40 gives 2 to 5. A line outside the selection gets equal ends and is skipped.
      const size_t lo = std::clamp(a, from, from + text.size()) - from;
      const size_t hi = std::clamp(b, from, from + text.size()) - from;
      if (hi > lo) {
        // Centring and right alignment need the width of the whole line; the unselected start is
        // then added to reach the selected part.
        const LONG width = TextExtent(f, text).cx;
        LONG x = r.left;
        if ((style & 3) == ES_CENTER) x = r.left + (r.right - r.left - width) / 2;
        if ((style & 3) == ES_RIGHT) x = r.right - width;
        x += TextExtent(f, text.substr(0, lo)).cx;
        const std::u16string part = text.substr(lo, hi - lo);
        RECT box{x, r.top + line * height, x + TextExtent(f, part).cx, r.top + (line + 1) * height};
        FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawTextW(dc, part.c_str(), -1, &box, DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
      }
      if (end >= t.size()) break;
      from = end + 1;
    }
  }
  EndControlPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<EditState>(h);
  if (!s) return 0;
  // Read once per message, so a style changed by EM_SETREADONLY counts from the next message on.
  DWORD style = Style(h);
  switch (msg) {
    case WM_CREATE:
      if (style & ES_PASSWORD) s->password = u'*';
      if (style & ES_MULTILINE) s->limit = 0xFFFFFFFF;
      // The bar is created without a size and gets its place from PlaceBar on WM_SIZE.
      if ((style & ES_MULTILINE) && (style & WS_VSCROLL)) {
        s->bar = CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, h,
                                 nullptr, nullptr, nullptr);
        std::lock_guard<std::recursive_mutex> lock(TableLock());
        if (auto w = Find(h)) w->own_vertical_bar = s->bar;
      }
      return 0;
    case WM_SIZE:
      PlaceBar(h, *s);
      return 0;
    case WM_VSCROLL: {
      // The bar names itself in `lp`; scroll messages from elsewhere are ignored.
      if (!s->bar || reinterpret_cast<HWND>(lp) != s->bar) return 0;
      const int page = VisibleLines(h, *s);
      switch (LOWORD(wp)) {
        case SB_LINEUP:
          ScrollTo(h, *s, s->top - 1);
          break;
        case SB_LINEDOWN:
          ScrollTo(h, *s, s->top + 1);
          break;
        case SB_PAGEUP:
          ScrollTo(h, *s, s->top - page);
          break;
        case SB_PAGEDOWN:
          ScrollTo(h, *s, s->top + page);
          break;
        case SB_TOP:
          ScrollTo(h, *s, 0);
          break;
        case SB_BOTTOM:
          // Deliberately past the end: UpdateBar brings it back to the last full page.
          ScrollTo(h, *s, LineCount(TextOf(h)));
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          ScrollTo(h, *s, HIWORD(wp));
          break;
      }
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Asks the dialog for every key, so that Enter reaches the text and not the default button.
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      // Another font means another line height, and so another page.
      UpdateBar(h, *s);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      std::u16string t = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
      SetText(h, t);
      s->start = s->end = 0;
      s->modified = false;
      // Reset before Changed, which passes the new position on to the bar.
      s->top = 0;
      Changed(h);
      return TRUE;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, *s);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      // The highlight depends on the focus unless ES_NOHIDESEL is set, so gaining or losing it
      // needs a repaint.
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      // Both ends at the click drop the old selection and set the anchor; dragging then moves only
      // `end`.
      s->start = s->end = CharAt(h, GET_X_LPARAM(lp));
      s->tracking = true;
      // Capture keeps the moves and the button's release coming when the pointer leaves the
      // control.
      SetCapture(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) s->end = CharAt(h, GET_X_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      s->start = 0;
      s->end = TextOf(h).size();
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_CHAR: {
      char16_t c = static_cast<char16_t>(wp);
      if (style & ES_READONLY) {
        if (c >= 32 || c == 8) MessageBeep(0);
        return 0;
      }
      if (c == 8) {
        auto [a, b] = Sel(*s);
        if (a == b && a == 0) return 0;
        // Without a selection, Backspace selects the character before the caret and deletes that:
        // a caret at 3 becomes 2 to 3.
        if (a == b) s->start = a - 1;
        Replace(h, *s, u"");
        Changed(h);
        return 0;
      }
      // Enter is stored as "\r\n", so counting '\n' alone finds the lines. In a single-line field
      // it falls through to the control-character test and is dropped.
      if (c == u'\r' && (style & ES_MULTILINE)) {
        if (Replace(h, *s, u"\r\n")) Changed(h);
        return 0;
      }
      if (c < 32) return 0;
      if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
        MessageBeep(0);
        return 0;
      }
      if (Replace(h, *s, std::u16string(1, c))) Changed(h);
      return 0;
    }
    case WM_KEYDOWN: {
      size_t n = TextOf(h).size();
      bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      // Moving with Shift leaves the anchor behind and so extends the selection; without Shift the
      // anchor follows and the selection collapses.
      auto move = [&](size_t to) {
        s->end = to;
        if (!shift) s->start = to;
        InvalidateRect(h, nullptr, TRUE);
      };
      switch (wp) {
        case VK_LEFT:
          move(s->end ? s->end - 1 : 0);
          return 0;
        case VK_RIGHT:
          move(std::min(s->end + 1, n));
          return 0;
        case VK_HOME:
          move(0);
          return 0;
        case VK_END:
          move(n);
          return 0;
        case VK_DELETE:
          if (style & ES_READONLY) return 0;
          // The mirror of Backspace: the selection grows by one to the right, and at the end of
          // the text there is nothing to delete.
          if (s->start == s->end) {
            if (s->end >= n) return 0;
            s->end = s->start + 1;
          }
          Replace(h, *s, u"");
          Changed(h);
          return 0;
      }
      return DefWindowProcW(h, msg, wp, lp);
    }
    case EM_GETSEL: {
      auto [a, b] = Sel(*s);
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
      // The result has 16 bits for each end, so larger offsets are held at 65535 there; the
      // pointers receive them as DWORDs.
      return MAKELRESULT(std::min<size_t>(a, 0xFFFF), std::min<size_t>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      size_t n = TextOf(h).size();
      // Narrowing to int first makes -1 recognisable whether the caller passed it as 32 or 64
      // bits.
      long a = static_cast<long>(static_cast<int>(wp)), b = static_cast<long>(static_cast<int>(lp));
      // A start of -1 drops the selection and leaves the caret where it is. Otherwise an end of -1
      // means the end of the text, so 0 and -1 select everything. A start above the end is kept,
      // with the caret at the lower offset.
      if (a == -1) {
        s->start = s->end;
      } else {
        if (b == -1) b = static_cast<long>(n);
        s->start = std::min(static_cast<size_t>(std::max(a, 0L)), n);
        s->end = std::min(static_cast<size_t>(std::max(b, 0L)), n);
      }
      ScrollCaret(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL:
      // Read-only is not checked here: it holds back typing, pasting, cutting and clearing, while
      // a program may still replace text.
      if (Replace(h, *s, lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string())) Changed(h);
      return 0;
    case WM_PASTE:
      if (!(style & ES_READONLY) && Replace(h, *s, ClipboardText())) Changed(h);
      return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_CLEAR: {
      // A password field gives nothing to the clipboard.
      auto [a, b] = Sel(*s);
      if (msg != WM_CLEAR && a != b && !s->password) PutClipboardText(TextOf(h).substr(a, b - a));
      // Copying ends here. Cutting from a password field also does nothing, so no text is lost
      // without reaching the clipboard, whereas WM_CLEAR still deletes there.
      if (msg == WM_COPY || (style & ES_READONLY) || a == b || (msg == WM_CUT && s->password)) return 0;
      Replace(h, *s, u"");
      Changed(h);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero restores the default for the style, the same values the control starts with.
      s->limit = wp ? static_cast<size_t>(wp) : ((style & ES_MULTILINE) ? 0xFFFFFFFF : 0x7FFFFFFE);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char16_t>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return s->password;
    case EM_SETREADONLY:
      SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(wp ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wp != 0;
      return 0;
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
    case EM_SETMARGINS:
      return 0;
    case EM_SCROLLCARET:
      ScrollCaret(h, *s);
      return TRUE;
    case EM_GETLINECOUNT: {
      std::u16string t = TextOf(h);
      return 1 + std::count(t.begin(), t.end(), u'\n');
    }
    case EM_LINELENGTH: {
      std::u16string t = TextOf(h);
      size_t at = std::min(static_cast<size_t>(static_cast<int>(wp) < 0 ? 0 : wp), t.size());
      // Searches back from the character before `at`, so an offset on a break belongs to the line
      // it ends. In "ab\r\ncde" offset 5 finds the break at 3, the line starts at 4, and its
      // length is 3.
      size_t b = t.rfind(u'\n', at ? at - 1 : 0);
      // Offset 0 has nothing before it, so a break found at 0 itself is rejected and the first
      // line is used.
      b = (b == std::u16string::npos || b >= at) ? 0 : b + 1;
      size_t e = t.find_first_of(u"\r\n", b);
      return static_cast<LRESULT>((e == std::u16string::npos ? t.size() : e) - b);
    }
    case EM_GETRECT:
      if (lp) {
        GetClientRect(h, reinterpret_cast<RECT*>(lp));
        InflateRect(reinterpret_cast<RECT*>(lp), -2, -1);
      }
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace kelpwin::user
