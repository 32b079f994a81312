// The common controls the pages use besides property sheets: trackbar,
// up-down, tab control, tree view and tool tips, with their messages,
// notifications and the mouse and keyboard of a user; and the library's
// initialisation and version.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// The style is read from the window on every call and not cached, so a style bit changed after
// creation takes effect at the next message.
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// ---- trackbar

struct TrackState : BasicState {
  int min = 0, max = 100, pos = 0, line = 1, page = 20, tic = 1;
  bool tracking = false, focused = false;
};

// The parent hears of a move through the scroll messages, with the control's handle in lParam to
// tell it from a plain scroll bar. Only 16 bits carry the position: 70000 arrives as 4464, so a
// parent with a larger range has to ask with TBM_GETPOS.
void TrackTell(HWND h, int code, int pos) {
  auto w = Find(h);
  if (!w || !w->parent) return;
  Send(w->parent, (Style(h) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
       reinterpret_cast<LPARAM>(h));
}

// The groove is 4 pixels thick, centred, and inset by 8 at both ends; a horizontal control of 200
// by 30 gives {8, 13, 192, 17}. The lower bound of 9 keeps the length at one pixel or more in a
// tiny window, which the division in PosOfPoint relies on.
RECT Channel(HWND h) {
  SIZE s = ClientSize(h);
  return (Style(h) & TBS_VERT) ? RECT{s.cx / 2 - 2, 8, s.cx / 2 + 2, std::max<LONG>(s.cy - 8, 9)}
                               : RECT{8, s.cy / 2 - 2, std::max<LONG>(s.cx - 8, 9), s.cy / 2 + 2};
}

// Maps the position linearly onto the channel, multiplying before dividing to keep precision. With
// a channel from 8 to 192 and a range of 0 to 100, position 25 lands at 8 + 184 * 25 / 100 = 54.
// An empty range would divide by zero, so the thumb then rests at the start.
int ThumbCentre(HWND h, const TrackState& t) {
  RECT c = Channel(h);
  bool v = Style(h) & TBS_VERT;
  int a = v ? c.top : c.left, b = v ? c.bottom : c.right;
  int span = t.max - t.min;
  return a + (span > 0 ? static_cast<int>(static_cast<long>(b - a) * (t.pos - t.min) / span) : 0);
}

// The inverse of ThumbCentre: with a channel from 8 to 192 and a range of 0 to 100, x = 54 gives
// 46 * 100 / 184 = 25. The clamp matters during a drag, when the captured mouse can report points
// beyond the ends of the channel.
int PosOfPoint(HWND h, const TrackState& t, LPARAM lp) {
  RECT c = Channel(h);
  bool v = Style(h) & TBS_VERT;
  int a = v ? c.top : c.left, b = v ? c.bottom : c.right;
  int p = v ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
  if (b <= a) return t.min;
  return std::clamp(t.min + static_cast<int>(static_cast<long>(p - a) * (t.max - t.min) / (b - a)), t.min,
                    t.max);
}

// The parent is told even when the clamp leaves the position unchanged, for instance on a further
// arrow key at the end of the range; only the repaint depends on a change. The new position is
// stored before the message goes out, so a handler that asks for it gets the new value.
void TrackMove(HWND h, TrackState& t, int to, int code) {
  to = std::clamp(to, t.min, t.max);
  if (to != t.pos) {
    t.pos = to;
    InvalidateRect(h, nullptr, TRUE);
  }
  TrackTell(h, code, t.pos);
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto t = State<TrackState>(h);
  if (!t) return 0;
  switch (msg) {
    // Without this answer the dialog manager would use the arrow keys to move the focus between
    // controls, and WM_KEYDOWN below would not see them.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    // Nonzero says the background is dealt with, so there is no separate erase before WM_PAINT.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginControlPaint(h, &ps, WM_CTLCOLORSTATIC);
      RECT c = Channel(h);
      DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
      int at = ThumbCentre(h, *t);
      SIZE s = ClientSize(h);
      RECT thumb =
          (Style(h) & TBS_VERT) ? RECT{2, at - 4, s.cx - 2, at + 4} : RECT{at - 4, 2, at + 4, s.cy - 2};
      FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
      EndControlPaint(h, &ps);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      int at = ThumbCentre(h, *t);
      int p = (Style(h) & TBS_VERT) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
      // The tolerance of 4 equals half the thumb's width as WM_PAINT draws it, so what looks like
      // the thumb is what can be dragged. The two numbers must change together.
      if (std::abs(p - at) <= 4) {
        t->tracking = true;
        SetCapture(h);
      } else {
        // A click beside the thumb moves one page towards the click and does not jump to it: from
        // 50 with a page of 20, a click to the right gives 70. No drag begins, so the end of
        // tracking is reported at once.
        bool up = p < at;
        TrackMove(h, *t, t->pos + (up ? -t->page : t->page), up ? TB_PAGEUP : TB_PAGEDOWN);
        TrackTell(h, TB_ENDTRACK, t->pos);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->tracking) TrackMove(h, *t, PosOfPoint(h, *t, lp), TB_THUMBTRACK);
      return 0;
    case WM_LBUTTONUP:
      if (t->tracking) {
        // The flag is cleared before the capture is released and the parent is told, so mouse
        // moves caused by either no longer count as dragging. The final position goes out before
        // TB_ENDTRACK.
        t->tracking = false;
        ReleaseCapture();
        TrackTell(h, TB_THUMBPOSITION, t->pos);
        TrackTell(h, TB_ENDTRACK, t->pos);
      }
      return 0;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_LEFT:
        case VK_UP:
          TrackMove(h, *t, t->pos - t->line, TB_LINEUP);
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          TrackMove(h, *t, t->pos + t->line, TB_LINEDOWN);
          return 0;
        case VK_PRIOR:
          TrackMove(h, *t, t->pos - t->page, TB_PAGEUP);
          return 0;
        case VK_NEXT:
          TrackMove(h, *t, t->pos + t->page, TB_PAGEDOWN);
          return 0;
        case VK_HOME:
          TrackMove(h, *t, t->min, TB_TOP);
          return 0;
        case VK_END:
          TrackMove(h, *t, t->max, TB_BOTTOM);
          return 0;
      }
      return 0;
    case WM_KEYUP:
      // A held key repeats WM_KEYDOWN and so sends many moves; the release closes the series with
      // one TB_ENDTRACK. The list has to match the keys handled in WM_KEYDOWN.
      if (wp == VK_LEFT || wp == VK_RIGHT || wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR ||
          wp == VK_NEXT || wp == VK_HOME || wp == VK_END)
        TrackTell(h, TB_ENDTRACK, t->pos);
      return 0;
    case TBM_GETPOS:
      return t->pos;
    case TBM_SETPOS:
      // A position set by the program is clamped but not reported to the parent, unlike a user's
      // move through TrackMove. wParam says whether to redraw.
      t->pos = std::clamp(static_cast<int>(lp), t->min, t->max);
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGE:
      // Both ends travel as 16-bit halves, and the cast to short restores the sign: a low word of
      // 0xFFF6 is -10, not 65526.
      t->min = static_cast<short>(LOWORD(lp));
      t->max = static_cast<short>(HIWORD(lp));
      // std::clamp needs ordered bounds. If the range arrives reversed, the inner std::max makes
      // both bounds equal to min, and the position becomes min.
      t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
      t->min = static_cast<int>(lp);
      t->pos = std::max(t->pos, t->min);
      return 0;
    case TBM_SETRANGEMAX:
      t->max = static_cast<int>(lp);
      t->pos = std::min(t->pos, t->max);
      return 0;
    case TBM_GETRANGEMIN:
      return t->min;
    case TBM_GETRANGEMAX:
      return t->max;
    case TBM_SETTICFREQ:
      t->tic = static_cast<int>(wp);
      return 0;
    case TBM_CLEARTICS:
      return 0;
    case TBM_SETPAGESIZE: {
      int old = t->page;
      t->page = static_cast<int>(lp);
      return old;
    }
    case TBM_GETPAGESIZE:
      return t->page;
    case TBM_SETLINESIZE: {
      int old = t->line;
      t->line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE:
      return t->line;
    case TBM_GETCHANNELRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = Channel(h);
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---- up-down

namespace {

// The range may run backwards, with low above high; code that needs ordered bounds takes the min
// and max of the two. The buddy is the window whose text shows the position, and that text can be
// newer than pos until ReadBuddy runs.
struct UpDownState : BasicState {
  int low = 0, high = 100, pos = 0;  // UDM_SETRANGE's default is 0 to 100 as well
  HWND buddy = nullptr;
  int base = 10;
  int pressed = 0;  // +1 up, -1 down
};

// Does nothing without a buddy or the UDS_SETBUDDYINT style. std::to_string yields only ASCII
// digits and a minus sign, so widening character by character is a correct conversion to UTF-16.
void SetBuddyText(HWND h, UpDownState& s) {
  if (!s.buddy || !(Style(h) & UDS_SETBUDDYINT)) return;
  std::string t = std::to_string(s.pos);
  std::u16string w(t.begin(), t.end());
  SetWindowTextW(s.buddy, w.c_str());
}

// Takes over what the user typed in the buddy. It reads an optional minus and then digits up to
// the first other character, so "12abc" gives 12, while text that does not start with a number
// leaves pos alone. The loop stops taking digits once v reaches 100000000, so the result is at
// most 999999999 and fits an int. The range is not applied here; Step does that after adding its
// delta.
void ReadBuddy(HWND h, UpDownState& s) {
  if (!s.buddy || !(Style(h) & UDS_SETBUDDYINT)) return;
  BOOL ok = FALSE;
  WCHAR buf[32];
  GetWindowTextW(s.buddy, buf, 32);
  long v = 0;
  const WCHAR* p = buf;
  bool neg = *p == u'-';
  if (neg) ++p;
  if (*p >= u'0' && *p <= u'9') ok = TRUE;
  while (*p >= u'0' && *p <= u'9' && v < 100000000) v = v * 10 + (*p++ - u'0');
  if (ok) s.pos = static_cast<int>(neg ? -v : v);
}

// Positive dir moves towards high, even if high is the smaller number: with low = 100 and high =
// 0, a press on "up" gives a delta of -1. The buddy is read first, so a step starts from what the
// user typed.
void Step(HWND h, UpDownState& s, int dir) {
  ReadBuddy(h, s);
  // The larger end of the range is "up" whichever way it was given.
  int delta = s.high >= s.low ? dir : -dir;
  NMUPDOWN nm{};
  nm.iPos = s.pos;
  nm.iDelta = delta;
  // The parent can refuse the step by returning nonzero, or change iDelta in place. That is why
  // the target below is computed from nm.iDelta and not from delta.
  if (SendNotify(h, &nm.hdr, UDN_DELTAPOS)) return;
  int lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
  int to = s.pos + nm.iDelta;
  // With UDS_WRAP, a step past one end lands on the other: in 0 to 100, 100 + 1 becomes 0. Without
  // it the position stops at the end, and the test below then sends nothing because nothing
  // changed.
  if (to > hi) to = (Style(h) & UDS_WRAP) ? lo : hi;
  if (to < lo) to = (Style(h) & UDS_WRAP) ? hi : lo;
  if (to == s.pos) return;
  // Position and buddy text are both updated before the scroll message, so the parent's handler
  // sees them in agreement.
  s.pos = to;
  SetBuddyText(h, s);
  auto w = Find(h);
  if (w && w->parent)
    Send(w->parent, (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
         MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(h));
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<UpDownState>(h);
  if (!s) return 0;
  switch (msg) {
    case WM_CREATE:
      // The automatic buddy is the window before this one in z-order, so in the usual creation
      // order the buddy has to be created directly before the up-down.
      if (Style(h) & UDS_AUTOBUDDY) s->buddy = GetWindow(h, GW_HWNDPREV);
      if (s->buddy && (Style(h) & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
        auto b = Find(s->buddy);
        auto w = Find(h);
        if (b && w) {
          // The control keeps its own width, takes the buddy's height and sits outside its edge.
          // For a buddy from x = 50 to 150 and a width of 16, right alignment starts at 150 and
          // left alignment at 34.
          RECT br = b->rect;
          int width = w->rect.right - w->rect.left;
          if (Style(h) & UDS_ALIGNRIGHT)
            MoveWindow(h, br.right, br.top, width, br.bottom - br.top, FALSE);
          else
            MoveWindow(h, br.left - width, br.top, width, br.bottom - br.top, FALSE);
        }
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginControlPaint(h, &ps, WM_CTLCOLORSTATIC);
      SIZE sz = ClientSize(h);
      RECT up{0, 0, sz.cx, sz.cy / 2}, down{0, sz.cy / 2, sz.cx, sz.cy};
      DrawEdge(dc, &up, s->pressed > 0 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      DrawEdge(dc, &down, s->pressed < 0 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      EndControlPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SIZE sz = ClientSize(h);
      bool horz = Style(h) & UDS_HORZ;
      // In a horizontal control the right half counts up; in a vertical one the upper half does.
      // The sign is kept in pressed for the repeat timer and for drawing the sunken half.
      s->pressed = horz ? (GET_X_LPARAM(lp) >= sz.cx / 2 ? 1 : -1) : (GET_Y_LPARAM(lp) < sz.cy / 2 ? 1 : -1);
      SetCapture(h);
      Step(h, *s, s->pressed);
      // The first step happens at once, and repeating starts after 400 ms. SetTimer with the same
      // id replaces the running timer, so the first tick in WM_TIMER shortens the interval to 100
      // ms.
      SetTimer(h, 0x7FF1, 400, nullptr);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_TIMER:
      // KillTimer does not take back a WM_TIMER already in the queue, so the check on pressed
      // keeps a late tick from stepping after the button is released.
      if (wp == 0x7FF1 && s->pressed) {
        SetTimer(h, 0x7FF1, 100, nullptr);
        Step(h, *s, s->pressed);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s->pressed) {
        s->pressed = 0;
        KillTimer(h, 0x7FF1);
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        auto w = Find(h);
        if (w && w->parent)
          Send(w->parent, (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(h));
      }
      return 0;
    case WM_KEYDOWN:
      if (Style(h) & UDS_ARROWKEYS) {
        if (wp == VK_UP || wp == VK_RIGHT) Step(h, *s, 1);
        if (wp == VK_DOWN || wp == VK_LEFT) Step(h, *s, -1);
      }
      return 0;
    case UDM_SETRANGE:
      // UDM_SETRANGE has the upper end in the low word and the lower end in the high word, the
      // opposite of TBM_SETRANGE. A position outside the new range stays until the next step or
      // set.
      s->high = static_cast<short>(LOWORD(lp));
      s->low = static_cast<short>(HIWORD(lp));
      return 0;
    case UDM_GETRANGE:
      return MAKELRESULT(static_cast<WORD>(s->high), static_cast<WORD>(s->low));
    case UDM_SETRANGE32:
      s->low = static_cast<int>(wp);
      s->high = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = s->low;
      if (lp) *reinterpret_cast<int*>(lp) = s->high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      // The short form carries a signed 16-bit value, so 0xFFFF means -1; the 32-bit form uses
      // lParam whole. The result is clamped and shown in the buddy without asking or telling the
      // parent, and the old position is returned.
      int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lp)) : static_cast<int>(lp);
      s->pos = std::clamp(v, std::min(s->low, s->high), std::max(s->low, s->high));
      SetBuddyText(h, *s);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      // The buddy's text counts as the current value, so it is read before answering. The error
      // report, a BOOL in the 32-bit form and the high word in the other, is always "no error".
      ReadBuddy(h, *s);
      if (msg == UDM_GETPOS32) {
        if (lp) *reinterpret_cast<BOOL*>(lp) = FALSE;
        return s->pos;
      }
      return MAKELRESULT(static_cast<WORD>(s->pos), 0);
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
      int old = s->base;
      if (wp == 10 || wp == 16) s->base = static_cast<int>(wp);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---- tab control

namespace {

// Items are addressed by index, so inserting or deleting has to adjust cur. A cur of -1 means that
// no tab is selected.
struct TabState : BasicState {
  struct Item {
    std::u16string text;
    LPARAM param = 0;
    int image = -1;
  };
  std::vector<Item> items;
  int cur = -1, focus = 0;
};

int TabHeight(HWND h) { return MetricsOf(FontOf(ControlFont(h))).tmHeight + 8; }

// A tab's place is not stored; it follows from the widths of the tabs before it. Text widths of 30
// and 40 put the second tab at x = 2 + 42 = 44 to 96. Ampersand prefixes are stripped first
// because they are not drawn as characters. An index out of range gives an empty rectangle.
RECT ItemRect(HWND h, const TabState& t, int i) {
  FontInfo f = FontOf(t.font);
  int x = 2;
  for (int k = 0; k < static_cast<int>(t.items.size()); ++k) {
    int w = TextExtent(f, StripPrefix(t.items[static_cast<size_t>(k)].text)).cx + 12;
    if (k == i) return RECT{x, 2, x + w, 2 + TabHeight(h)};
    x += w;
  }
  return RECT{};
}

// The path for a user's selection: the parent may refuse with a nonzero answer to TCN_SELCHANGING,
// and TCN_SELCHANGE follows once cur is set, so a handler asking for the current tab gets the new
// one. Selecting the current tab again sends nothing.
void TabSelect(HWND h, TabState& t, int i) {
  if (i == t.cur || i < 0 || i >= static_cast<int>(t.items.size())) return;
  NMHDR nm{};
  if (SendNotify(h, &nm, TCN_SELCHANGING)) return;
  t.cur = t.focus = i;
  InvalidateRect(h, nullptr, TRUE);
  NMHDR done{};
  SendNotify(h, &done, TCN_SELCHANGE);
}

}  // namespace

// Lies outside the unnamed namespace so that other source files can find a tab's place without
// knowing TabState. A window without that state gives an empty rectangle.
RECT TabItemRect(HWND tab, int index) {
  auto t = State<TabState>(tab);
  return t ? ItemRect(tab, *t, index) : RECT{};
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto t = State<TabState>(h);
  if (!t) return 0;
  int n = static_cast<int>(t->items.size());
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginControlPaint(h, &ps, WM_CTLCOLORDLG);
      SetBkMode(dc, TRANSPARENT);
      for (int i = 0; i < n; ++i) {
        RECT r = ItemRect(h, *t, i);
        // The selected tab is drawn 2 pixels larger on each side so that it stands out. Only the
        // drawing changes: clicks and TCM_GETITEMRECT use the plain rectangle.
        if (i == t->cur) InflateRect(&r, 2, 2);
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        std::u16string text = t->items[static_cast<size_t>(i)].text;
        DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      }
      SIZE s = ClientSize(h);
      // Tabs start at y = 2, so TabHeight + 2 is their lower edge and the page frame joins them
      // there. The tabs are drawn without a bottom edge for the same reason.
      RECT body{0, TabHeight(h) + 2, s.cx, s.cy};
      DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
      EndControlPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      for (int i = 0; i < n; ++i) {
        RECT r = ItemRect(h, *t, i);
        if (PtInRect(&r, p)) {
          TabSelect(h, *t, i);
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_LEFT && t->cur > 0) TabSelect(h, *t, t->cur - 1);
      if (wp == VK_RIGHT && t->cur + 1 < n) TabSelect(h, *t, t->cur + 1);
      return 0;
    case TCM_INSERTITEMW: {
      auto* it = reinterpret_cast<const TCITEMW*>(lp);
      if (!it) return -1;
      TabState::Item item;
      if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
      if (it->mask & TCIF_PARAM) item.param = it->lParam;
      if (it->mask & TCIF_IMAGE) item.image = it->iImage;
      // An index past the end appends: 99 with three tabs becomes 3. The index used is returned.
      int at = std::clamp(static_cast<int>(wp), 0, n);
      t->items.insert(t->items.begin() + at, item);
      // Inserting at or before the selected tab moves it up by one, so cur follows the same tab:
      // with cur = 1, an insert at 0 makes it 2. If nothing was selected, tab 0 becomes current,
      // which in an empty control is the new tab. No notification is sent in either case.
      if (t->cur >= at) ++t->cur;
      if (t->cur < 0) t->cur = 0;
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* it = reinterpret_cast<TCITEMW*>(lp);
      int i = static_cast<int>(wp);
      if (!it || i < 0 || i >= n) return FALSE;
      auto& item = t->items[static_cast<size_t>(i)];
      if (msg == TCM_SETITEMW) {
        if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
        if (it->mask & TCIF_PARAM) item.param = it->lParam;
        if (it->mask & TCIF_IMAGE) item.image = it->iImage;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
        // One place is kept for the terminator, so "General" read into a buffer of 4 gives "Gen".
        size_t k = std::min(item.text.size(), static_cast<size_t>(it->cchTextMax) - 1);
        std::copy(item.text.begin(), item.text.begin() + static_cast<long>(k), it->pszText);
        it->pszText[k] = 0;
      }
      if (it->mask & TCIF_PARAM) it->lParam = item.param;
      if (it->mask & TCIF_IMAGE) it->iImage = item.image;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= n) return FALSE;
      t->items.erase(t->items.begin() + i);
      // Deleting the selected tab leaves none selected, and no neighbour takes over. Deleting one
      // before it lowers cur, so that it still means the same tab.
      if (t->cur == i)
        t->cur = -1;
      else if (t->cur > i)
        --t->cur;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->cur = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMCOUNT:
      return n;
    case TCM_GETCURSEL:
      return t->cur;
    // Selecting by message sends no notifications, so a program that uses it has to switch the
    // page itself. TCM_SETCURFOCUS goes through TabSelect and does notify.
    case TCM_SETCURSEL: {
      int old = t->cur;
      int i = static_cast<int>(wp);
      if (i < 0 || i >= n) return -1;
      t->cur = t->focus = i;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return t->focus;
    case TCM_SETCURFOCUS:
      if (static_cast<int>(wp) >= 0 && static_cast<int>(wp) < n) TabSelect(h, *t, static_cast<int>(wp));
      return 0;
    case TCM_GETITEMRECT: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= n || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = ItemRect(h, *t, i);
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* hi = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!hi) return -1;
      for (int i = 0; i < n; ++i) {
        RECT r = ItemRect(h, *t, i);
        if (PtInRect(&r, hi->pt)) {
          hi->flags = TCHT_ONITEMLABEL;
          return i;
        }
      }
      hi->flags = TCHT_NOWHERE;
      return -1;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      int top = TabHeight(h) + 4;
      // Nonzero wParam turns a page area into the window rectangle around it, and zero does the
      // reverse, with the same margins. For a tab height of 24, {0, 0, 200, 150} becomes {4, 28,
      // 196, 146} and back again.
      if (wp) {
        r->left -= 4, r->right += 4, r->top -= top, r->bottom += 4;
      } else {
        r->left += 4, r->right -= 4, r->top += top, r->bottom -= 4;
      }
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---- tree view

namespace {

// The address of a TreeItem is the HTREEITEM the program holds, so an item must not move while it
// exists. The pointers to parent and kids do not own; kids gives the display order. The children
// field lets a program announce children before inserting them.
struct TreeItem {
  std::u16string text;
  LPARAM param = 0;
  UINT state = 0;
  int children = 0;
  TreeItem* parent = nullptr;
  std::vector<TreeItem*> kids;
};

// store owns the items, through unique_ptr so that their addresses survive growth of the vector.
// root is only the parent of the top-level items: it is not in store, is not counted and is not
// given out as a handle.
struct TreeState : BasicState {
  std::vector<std::unique_ptr<TreeItem>> store;
  TreeItem root;
  TreeItem* caret = nullptr;
  int item_height = 16;
};

// Checks a handle by comparing addresses and does not dereference it, so a handle to a deleted
// item that is no longer in store yields null. TVI_ROOT and zero also yield null; callers that
// accept the root test for it first.
TreeItem* Known(TreeState& t, HTREEITEM h) {
  if (h == TVI_ROOT || !h) return nullptr;
  for (auto& p : t.store)
    if (p.get() == reinterpret_cast<TreeItem*>(h)) return p.get();
  return nullptr;
}

// Lists the rows in display order: each item is followed by its descendants if it is expanded. An
// index in this list times item_height is the row's y, so painting, clicks, keys and hit tests all
// build on it and agree.
void Visible(TreeItem* parent, std::vector<TreeItem*>& out, int depth = 0) {
  for (TreeItem* k : parent->kids) {
    out.push_back(k);
    if (k->state & TVIS_EXPANDED) Visible(k, out, depth + 1);
  }
}

// Children go first, so the parent hears of every item in the branch. The loop runs over a copy
// because each inner call removes its item from it->kids. The notification comes before the erase,
// while the handle is still valid and the program can release what lParam refers to. Afterwards
// the pointer is dangling. It must not be called for root, which has no parent.
void Forget(TreeState& t, TreeItem* it, HWND h) {
  for (TreeItem* k : std::vector<TreeItem*>(it->kids)) Forget(t, k, h);
  NMTREEVIEWW nm{};
  nm.itemOld.hItem = reinterpret_cast<HTREEITEM>(it);
  nm.itemOld.lParam = it->param;
  nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
  SendNotify(h, &nm.hdr, TVN_DELETEITEMW);
  if (t.caret == it) t.caret = nullptr;
  auto& sib = it->parent->kids;
  sib.erase(std::remove(sib.begin(), sib.end(), it), sib.end());
  t.store.erase(std::remove_if(t.store.begin(), t.store.end(), [&](auto& p) { return p.get() == it; }),
                t.store.end());
}

// Fills only the fields the mask asks for. Text is cut to the buffer with room for the terminator,
// and only the state bits in stateMask are reported. An item counts as having children if the
// program said so or if there are any.
void FillItem(const TreeItem* it, TVITEMW* out) {
  if (out->mask & TVIF_TEXT && out->pszText && out->cchTextMax > 0) {
    size_t k = std::min(it->text.size(), static_cast<size_t>(out->cchTextMax) - 1);
    std::copy(it->text.begin(), it->text.begin() + static_cast<long>(k), out->pszText);
    out->pszText[k] = 0;
  }
  if (out->mask & TVIF_PARAM) out->lParam = it->param;
  if (out->mask & TVIF_STATE) out->state = it->state & out->stateMask;
  if (out->mask & TVIF_CHILDREN) out->cChildren = it->children || !it->kids.empty() ? 1 : 0;
}

// Choosing the current item again succeeds without notifications, and a null item clears the
// selection. The parent may refuse in TVN_SELCHANGINGW; false is then returned and nothing has
// changed. At most one item is the caret, so the old one loses TVIS_SELECTED before the new one
// gets it.
bool TreeSelect(HWND h, TreeState& t, TreeItem* it, UINT action) {
  if (it == t.caret) return true;
  NMTREEVIEWW nm{};
  nm.action = action;
  nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  if (t.caret) nm.itemOld.hItem = reinterpret_cast<HTREEITEM>(t.caret), nm.itemOld.lParam = t.caret->param;
  if (it) nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(it), nm.itemNew.lParam = it->param;
  if (SendNotify(h, &nm.hdr, TVN_SELCHANGINGW)) return false;
  if (t.caret) t.caret->state &= ~static_cast<UINT>(TVIS_SELECTED);
  t.caret = it;
  if (it) it->state |= TVIS_SELECTED;
  // Opens all ancestors so that the selected item has a visible row. The bits are set directly,
  // without the notifications that Expand sends.
  for (TreeItem* p = it ? it->parent : nullptr; p && p != &t.root; p = p->parent) p->state |= TVIS_EXPANDED;
  InvalidateRect(h, nullptr, TRUE);
  NMTREEVIEWW done = nm;
  SendNotify(h, &done.hdr, TVN_SELCHANGEDW);
  return true;
}

// A toggle is first resolved into a direction, so the parent is told TVE_EXPAND or TVE_COLLAPSE,
// and a request for the state the item already has sends nothing. The parent may refuse before the
// change. TVIS_EXPANDEDONCE stays set after a collapse.
void Expand(HWND h, TreeState& t, TreeItem* it, UINT how) {
  if (!it) return;
  bool open = (it->state & TVIS_EXPANDED) != 0;
  bool want = how == TVE_EXPAND ? true : how == TVE_COLLAPSE ? false : !open;
  if (want == open) return;
  NMTREEVIEWW nm{};
  nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(it);
  nm.itemNew.lParam = it->param;
  nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  if (SendNotify(h, &nm.hdr, TVN_ITEMEXPANDINGW)) return;
  if (want)
    it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else
    it->state &= ~static_cast<UINT>(TVIS_EXPANDED);
  InvalidateRect(h, nullptr, TRUE);
  SendNotify(h, &nm.hdr, TVN_ITEMEXPANDEDW);
}

int Depth(const TreeState& t, const TreeItem* it) {
  int d = 0;
  for (const TreeItem* p = it->parent; p && p != &t.root; p = p->parent) ++d;
  return d;
}

}  // namespace

LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto t = State<TreeState>(h);
  if (!t) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      t->item_height = MetricsOf(FontOf(t->font)).tmHeight + 2;
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginControlPaint(h, &ps, WM_CTLCOLOREDIT);
      std::vector<TreeItem*> rows;
      Visible(&t->root, rows);
      SIZE s = ClientSize(h);
      SetBkMode(dc, TRANSPARENT);
      for (size_t i = 0; i < rows.size(); ++i) {
        // Rows start at the top of the window, and the text is indented by 16 pixels a level after
        // a margin of 4: an item two levels down starts at x = 36. TVM_GETITEMRECT repeats this
        // formula and has to change with it.
        RECT r{4 + 16 * Depth(*t, rows[i]), static_cast<LONG>(i) * t->item_height, s.cx,
               static_cast<LONG>(i + 1) * t->item_height};
        if (rows[i] == t->caret) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawTextW(dc, rows[i]->text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      EndControlPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(h);
      std::vector<TreeItem*> rows;
      Visible(&t->root, rows);
      // The divisor is kept at 1 or more so that a zero height cannot cause a division by zero.
      // With 16 pixels a row, y = 40 is row 2.
      int i = GET_Y_LPARAM(lp) / std::max(t->item_height, 1);
      if (i < 0 || i >= static_cast<int>(rows.size())) return 0;
      if (msg == WM_LBUTTONDBLCLK)
        Expand(h, *t, rows[static_cast<size_t>(i)], TVE_TOGGLE);
      else
        TreeSelect(h, *t, rows[static_cast<size_t>(i)], TVC_BYMOUSE);
      return 0;
    }
    case WM_KEYDOWN: {
      std::vector<TreeItem*> rows;
      Visible(&t->root, rows);
      auto at = std::find(rows.begin(), rows.end(), t->caret);
      // The search gives end when nothing is selected or the caret lies in a collapsed branch. The
      // tests against end come first because stepping from it would leave the list.
      if (wp == VK_DOWN && at != rows.end() && at + 1 != rows.end())
        TreeSelect(h, *t, *(at + 1), TVC_BYKEYBOARD);
      if (wp == VK_UP && at != rows.end() && at != rows.begin()) TreeSelect(h, *t, *(at - 1), TVC_BYKEYBOARD);
      if (wp == VK_RIGHT) Expand(h, *t, t->caret, TVE_EXPAND);
      if (wp == VK_LEFT) Expand(h, *t, t->caret, TVE_COLLAPSE);
      return 0;
    }
    case TVM_INSERTITEMW: {
      auto* ins = reinterpret_cast<const TVINSERTSTRUCTW*>(lp);
      if (!ins) return 0;
      // A null parent means the root, as TVI_ROOT does. An unknown handle also gives null from
      // Known, so the root has to be recognised first; otherwise the insertion is refused with 0.
      TreeItem* parent = ins->hParent == TVI_ROOT || !ins->hParent ? &t->root : Known(*t, ins->hParent);
      if (!parent) return 0;
      auto item = std::make_unique<TreeItem>();
      const TVITEMW& it = ins->item;
      // LPSTR_TEXTCALLBACKW is a marker and not the address of a string, so it must be excluded
      // before the text is copied.
      if ((it.mask & TVIF_TEXT) && it.pszText && it.pszText != LPSTR_TEXTCALLBACKW) item->text = it.pszText;
      if (it.mask & TVIF_PARAM) item->param = it.lParam;
      if (it.mask & TVIF_STATE) item->state = it.state & it.stateMask;
      if (it.mask & TVIF_CHILDREN) item->children = it.cChildren;
      item->parent = parent;
      auto& kids = parent->kids;
      TreeItem* raw = item.get();
      if (ins->hInsertAfter == TVI_FIRST) {
        kids.insert(kids.begin(), raw);
      } else if (ins->hInsertAfter == TVI_SORT) {
        // Places the item before the first sibling that sorts after it, ignoring case; among equal
        // names the new one comes last. This gives a sorted list only if the siblings are already
        // sorted.
        auto pos = std::find_if(kids.begin(), kids.end(),
                                [&](TreeItem* k) { return CompareNoCase(k->text, raw->text) > 0; });
        kids.insert(pos, raw);
      } else if (ins->hInsertAfter == TVI_LAST || !ins->hInsertAfter) {
        kids.push_back(raw);
      } else {
        // Looks for the given sibling by address under this parent only; if it is not there, the
        // item goes to the end.
        auto pos = std::find(kids.begin(), kids.end(), reinterpret_cast<TreeItem*>(ins->hInsertAfter));
        kids.insert(pos == kids.end() ? kids.end() : pos + 1, raw);
      }
      // Moving the unique_ptr hands over ownership but leaves the item where it is, so raw,
      // already linked into kids, stays valid as the handle.
      t->store.push_back(std::move(item));
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(raw);
    }
    case TVM_DELETEITEM: {
      auto hi = reinterpret_cast<HTREEITEM>(lp);
      if (hi == TVI_ROOT || !hi) {
        for (TreeItem* k : std::vector<TreeItem*>(t->root.kids)) Forget(*t, k, h);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      TreeItem* it = Known(*t, hi);
      if (!it) return FALSE;
      Forget(*t, it, h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(t->store.size());
    case TVM_GETNEXTITEM: {
      TreeItem* it = Known(*t, reinterpret_cast<HTREEITEM>(lp));
      TreeItem* r = nullptr;
      switch (wp) {
        case TVGN_ROOT:
          r = t->root.kids.empty() ? nullptr : t->root.kids.front();
          break;
        case TVGN_CARET:
          r = t->caret;
          break;
        case TVGN_CHILD: {
          // The root is accepted here as a starting point, which gives the first top-level item.
          // The handle lookup above yields null for it, so it is tested separately.
          TreeItem* p = lp == reinterpret_cast<LPARAM>(TVI_ROOT) || !lp ? &t->root : it;
          r = p && !p->kids.empty() ? p->kids.front() : nullptr;
          break;
        }
        case TVGN_PARENT:
          // The parent of a top-level item is the internal root, which programs must not see, so
          // the answer is 0.
          r = it && it->parent != &t->root ? it->parent : nullptr;
          break;
        case TVGN_NEXT:
        case TVGN_PREVIOUS:
          if (it) {
            auto& sib = it->parent->kids;
            auto pos = std::find(sib.begin(), sib.end(), it);
            if (wp == TVGN_NEXT && pos + 1 < sib.end()) r = *(pos + 1);
            if (wp == TVGN_PREVIOUS && pos > sib.begin()) r = *(pos - 1);
          }
          break;
        case TVGN_FIRSTVISIBLE:
          r = t->root.kids.empty() ? nullptr : t->root.kids.front();
          break;
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
          // Works on visible rows and so crosses levels: after an expanded item comes its first
          // child, and after a last child comes the next item further up. TVGN_NEXT stays among
          // siblings.
          std::vector<TreeItem*> rows;
          Visible(&t->root, rows);
          auto pos = std::find(rows.begin(), rows.end(), it);
          if (pos != rows.end()) {
            if (wp == TVGN_NEXTVISIBLE && pos + 1 < rows.end()) r = *(pos + 1);
            if (wp == TVGN_PREVIOUSVISIBLE && pos > rows.begin()) r = *(pos - 1);
          }
          break;
        }
      }
      return reinterpret_cast<LRESULT>(r);
    }
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
      auto* out = reinterpret_cast<TVITEMW*>(lp);
      if (!out) return FALSE;
      TreeItem* it = Known(*t, out->hItem);
      if (!it) return FALSE;
      if (msg == TVM_GETITEMW) {
        FillItem(it, out);
        return TRUE;
      }
      if ((out->mask & TVIF_TEXT) && out->pszText && out->pszText != LPSTR_TEXTCALLBACKW)
        it->text = out->pszText;
      if (out->mask & TVIF_PARAM) it->param = out->lParam;
      // Only bits in stateMask change. With state 0x22, mask 0x20 and new state 0, the result is
      // 0x02.
      if (out->mask & TVIF_STATE) it->state = (it->state & ~out->stateMask) | (out->state & out->stateMask);
      if (out->mask & TVIF_CHILDREN) it->children = out->cChildren;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TVM_SELECTITEM:
      if (wp == TVGN_CARET) {
        TreeItem* it = Known(*t, reinterpret_cast<HTREEITEM>(lp));
        return TreeSelect(h, *t, it, TVC_UNKNOWN);
      }
      return FALSE;
    case TVM_EXPAND:
      // Masking with 3 keeps the direction and drops extra flag bits, which Expand would otherwise
      // not recognise and treat as a toggle.
      Expand(h, *t, Known(*t, reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp & 3));
      return TRUE;
    case TVM_ENSUREVISIBLE:
      if (TreeItem* it = Known(*t, reinterpret_cast<HTREEITEM>(lp)))
        for (TreeItem* p = it->parent; p && p != &t->root; p = p->parent) p->state |= TVIS_EXPANDED;
      return TRUE;
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return FALSE;
      // The caller passes the item's handle in the memory of the rectangle itself, so it has to be
      // read before the result overwrites it. An item in a collapsed branch has no row and gives
      // FALSE.
      TreeItem* it = Known(*t, *reinterpret_cast<HTREEITEM*>(lp));
      std::vector<TreeItem*> rows;
      Visible(&t->root, rows);
      auto pos = std::find(rows.begin(), rows.end(), it);
      if (!it || pos == rows.end()) return FALSE;
      LONG i = static_cast<LONG>(pos - rows.begin());
      *r = RECT{wp ? 4 + 16 * Depth(*t, it) : 0, i * t->item_height, ClientSize(h).cx,
                (i + 1) * t->item_height};
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* hi = reinterpret_cast<TVHITTESTINFO*>(lp);
      if (!hi) return 0;
      std::vector<TreeItem*> rows;
      Visible(&t->root, rows);
      int i = hi->pt.y / std::max(t->item_height, 1);
      hi->hItem = i >= 0 && i < static_cast<int>(rows.size())
                      ? reinterpret_cast<HTREEITEM>(rows[static_cast<size_t>(i)])
                      : nullptr;
      hi->flags = hi->hItem ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
      return reinterpret_cast<LRESULT>(hi->hItem);
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---- tool tips

namespace {

// hwnd and id together identify a tool. With TTF_IDISHWND, id is itself a window handle and the
// whole window is the tool; otherwise rect marks an area in client coordinates of hwnd. With
// callback set, the text is asked for each time the tip is shown.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE inst = nullptr;
  std::u16string text;
  bool callback = false;
  LPARAM param = 0;
};

// shown and pending are indexes into tools, with -1 for none. A tool is pending while the delay
// timer runs and becomes shown when it fires.
struct TipState : BasicState {
  std::vector<Tool> tools;
  bool active = true;
  int initial = 500;
  int shown = -1, pending = -1;
};

std::mutex g_tip_lock;
std::map<HWND, std::pair<HWND, WNDPROC>> g_tip_subclass;  // tool window -> tip window, previous procedure

bool Same(const Tool& a, HWND hwnd, UINT_PTR id) { return a.hwnd == hwnd && a.id == id; }

// The first match in order of addition wins, so of two overlapping areas the earlier tool gives
// the tip.
int ToolAt(HWND tip, TipState& s, HWND w, POINT client) {
  for (size_t i = 0; i < s.tools.size(); ++i) {
    const Tool& t = s.tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == w) return static_cast<int>(i);
    } else if (t.hwnd == w && PtInRect(&t.rect, client)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// A callback tool's owner can answer in three ways: a string pointer in lpszText, a resource
// number there together with hinst, or text in szText. The structure starts zeroed, so an owner
// that fills in nothing yields an empty text.
std::u16string TextOfTool(HWND tip, Tool& t) {
  if (!t.callback) return t.text;
  NMTTDISPINFOW di{};
  di.hdr.hwndFrom = tip;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOW;
  di.lParam = t.param;
  di.uFlags = t.flags;
  Send(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
  if (di.lpszText && !IS_INTRESOURCE(di.lpszText)) return di.lpszText;
  if (di.lpszText && di.hinst) {
    WCHAR buf[512];
    LoadStringW(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)), buf, 512);
    return buf;
  }
  return di.szText;
}

// Also cancels a tip that is only waiting, which is why the timer is stopped before the test of
// shown. shown is reset before the owner is told, so a handler that causes another Pop finds
// nothing to do.
void Pop(HWND tip, TipState& s) {
  KillTimer(tip, 1);
  s.pending = -1;
  if (s.shown < 0) return;
  Tool& t = s.tools[static_cast<size_t>(s.shown)];
  s.shown = -1;
  ShowWindow(tip, SW_HIDE);
  NMHDR nm{tip, t.id, TTN_POP};
  Send(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm));
}

// Button messages cancel the tip. Moving within the tool already shown or pending changes nothing,
// so the delay counts from the first move onto it. Moving from one tool to another hides or
// cancels the first and starts the delay for the second.
void Relay(HWND tip, const MSG& m) {
  auto s = State<TipState>(tip);
  if (!s || !s->active) return;
  if (m.message != WM_MOUSEMOVE) {
    if (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK) Pop(tip, *s);
    return;
  }
  int i = ToolAt(tip, *s, m.hwnd, POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
  if (i == s->shown && i >= 0) return;
  if (i != s->pending) Pop(tip, *s);
  if (i >= 0 && s->pending != i) {
    s->pending = i;
    SetTimer(tip, 1, static_cast<UINT>(s->initial), nullptr);
  }
}

// Stands in front of a tool window's own procedure and passes mouse messages to the tip. The map
// entry is copied and the lock released before anything is called, because Relay and the previous
// procedure may send messages that come back here, and std::mutex cannot be locked twice by one
// thread.
LRESULT CALLBACK ToolWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  std::pair<HWND, WNDPROC> sub;
  {
    std::lock_guard<std::mutex> lock(g_tip_lock);
    auto it = g_tip_subclass.find(h);
    if (it == g_tip_subclass.end()) return DefWindowProcW(h, msg, wp, lp);
    sub = it->second;
  }
  if (msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK && Find(sub.first)) {
    MSG m{h, msg, wp, lp, Now(), POINT{}};
    Relay(sub.first, m);
  }
  // WM_NCDESTROY is a window's last message, so the entry goes now and a later window with the
  // same handle does not inherit it. The copy in sub still lets the previous procedure see the
  // message.
  if (msg == WM_NCDESTROY) {
    std::lock_guard<std::mutex> lock(g_tip_lock);
    g_tip_subclass.erase(h);
  }
  return CallWindowProcW(sub.second, h, msg, wp, lp);
}

// Copies the text, so the caller's string need not outlive the call. lpszText can be the callback
// marker, a resource number or a pointer, and has to be tested in that order before it is read as
// a string.
void ReadTool(const TTTOOLINFOW* ti, Tool& t) {
  t.flags = ti->uFlags;
  t.hwnd = ti->hwnd;
  t.id = ti->uId;
  t.rect = ti->rect;
  t.inst = ti->hinst;
  t.callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
  t.text.clear();
  if (!t.callback && ti->lpszText) {
    if (IS_INTRESOURCE(ti->lpszText)) {
      WCHAR buf[512];
      LoadStringW(ti->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ti->lpszText)), buf, 512);
      t.text = buf;
    } else {
      t.text = ti->lpszText;
    }
  }
  // Callers built with a shorter structure have no lParam, so it is read only when cbSize covers
  // it; otherwise param keeps its value.
  if (ti->cbSize >= offsetof(TTTOOLINFOW, lParam) + sizeof(LPARAM)) t.param = ti->lParam;
}

}  // namespace

LRESULT CALLBACK ToolTipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<TipState>(h);
  if (!s) return 0;
  switch (msg) {
    case WM_NCHITTEST:
      // Makes hit testing pass through to the window below, so a tip under the cursor does not
      // take the mouse from its tool.
      return HTTRANSPARENT;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER:
      if (wp == 1) {
        // Windows timers repeat, so this one is stopped to make the delay run once.
        KillTimer(h, 1);
        if (s->pending >= 0 && s->pending < static_cast<int>(s->tools.size())) {
          s->shown = s->pending;
          s->pending = -1;
          Tool& t = s->tools[static_cast<size_t>(s->shown)];
          std::u16string text = TextOfTool(h, t);
          SetWindowTextW(h, text.c_str());
          POINT p;
          GetCursorPos(&p);
          SIZE ext = TextExtent(FontOf(s->font), text);
          // The tip goes 20 pixels below the cursor's position, with room around the text: 60 by
          // 13 gives a window of 68 by 17. SWP_NOACTIVATE leaves the user's window active.
          SetWindowPos(h, HWND_TOP, p.x, p.y + 20, ext.cx + 8, ext.cy + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
          NMHDR nm{h, t.id, TTN_SHOW};
          Send(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm));
        }
        return 0;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
      if (s->font) SelectObject(dc, s->font);
      SetBkMode(dc, TRANSPARENT);
      std::u16string text = Find(h)->text;
      DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      EndPaint(h, &ps);
      return 0;
    }
    case TTM_ADDTOOLW: {
      auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      if (!ti) return FALSE;
      Tool t;
      ReadTool(ti, t);
      s->tools.push_back(t);
      if (t.flags & TTF_SUBCLASS) {
        HWND target = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
        std::lock_guard<std::mutex> lock(g_tip_lock);
        // A window is hooked once, however many tools it has. A second hook would record
        // ToolWindowProc as its own previous procedure and recurse without end. The entry is in
        // the map before the procedure is replaced, so the first message finds it.
        if (target && Find(target) && !g_tip_subclass.count(target)) {
          auto prev = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(target, GWLP_WNDPROC));
          g_tip_subclass[target] = {h, prev};
          SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolWindowProc));
        }
      }
      return TRUE;
    }
    case TTM_DELTOOLW: {
      auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      if (!ti) return 0;
      for (size_t i = 0; i < s->tools.size(); ++i)
        if (Same(s->tools[i], ti->hwnd, ti->uId)) {
          // Has to come before the erase, because Pop reads the shown tool from the list to tell
          // its owner.
          if (s->shown == static_cast<int>(i) || s->pending == static_cast<int>(i)) Pop(h, *s);
          s->tools.erase(s->tools.begin() + static_cast<long>(i));
          break;
        }
      return 0;
    }
    case TTM_UPDATETIPTEXTW:
    case TTM_SETTOOLINFOW:
    case TTM_NEWTOOLRECTW: {
      auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lp);
      if (!ti) return 0;
      for (Tool& t : s->tools)
        if (Same(t, ti->hwnd, ti->uId)) {
          if (msg == TTM_NEWTOOLRECTW) {
            t.rect = ti->rect;
          } else if (msg == TTM_SETTOOLINFOW) {
            ReadTool(ti, t);
          } else {
            // A text update reads into a temporary tool, so flags, area and param of the real one
            // stay as they were.
            Tool n;
            ReadTool(ti, n);
            t.text = n.text;
            t.callback = n.callback;
          }
        }
      return 0;
    }
    case TTM_GETTOOLINFOW:
    case TTM_GETTEXTW: {
      auto* ti = reinterpret_cast<TTTOOLINFOW*>(lp);
      if (!ti) return FALSE;
      for (Tool& t : s->tools)
        if (Same(t, ti->hwnd, ti->uId)) {
          if (msg == TTM_GETTOOLINFOW) {
            ti->uFlags = t.flags;
            ti->rect = t.rect;
            ti->hinst = t.inst;
          }
          if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW) {
            // For TTM_GETTEXTW, wParam is the buffer size with the terminator, so 10 allows 9
            // characters. Otherwise up to 79 characters and a terminator are written, and the
            // caller's buffer must hold 80.
            size_t n = std::min<size_t>(t.text.size(), msg == TTM_GETTEXTW && wp ? wp - 1 : 79);
            std::copy(t.text.begin(), t.text.begin() + static_cast<long>(n), ti->lpszText);
            ti->lpszText[n] = 0;
          }
          return TRUE;
        }
      return FALSE;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s->tools.size());
    case TTM_ACTIVATE:
      s->active = wp != 0;
      if (!s->active) Pop(h, *s);
      return 0;
    case TTM_SETDELAYTIME:
      if (wp == TTDT_INITIAL || wp == TTDT_AUTOMATIC)
        s->initial = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lp))));
      return 0;
    case TTM_RELAYEVENT:
      if (lp) Relay(h, *reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_POP:
      Pop(h, *s);
      return 0;
    case TTM_SETMAXTIPWIDTH:
      return -1;
    case TTM_GETCURRENTTOOLW:
      return s->shown >= 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

void WINAPI InitCommonControls(void) { RegisterSystemClasses(); }

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  // The structure's size must match exactly. The requested classes are not looked at; one call
  // registers for whatever set was asked.
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  RegisterSystemClasses();
  return TRUE;
}

// The common controls report the version the machine's facts give (6.10
// unless set: the pages of a sheet are themed while visual styles are on).
KELP_API HRESULT WINAPI DllGetVersion(DLLVERSIONINFO* info) {
  // A larger structure is accepted, since extended forms begin with the same fields; only those
  // are filled in.
  if (!info || info->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  const MachineFacts facts = Facts();
  info->dwMajorVersion = facts.comctl_major;
  info->dwMinorVersion = facts.comctl_minor;
  info->dwBuildNumber = 19041;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}
