// The scroll bar control: range, position, page and disabled arrows, and the
// mouse and keyboard that tell the parent what the user wants
// (WM_HSCROLL/WM_VSCROLL with the control in lParam). As on Windows, a press
// tracks the mouse in a loop of its own until the button is released,
// repeating line and page steps while it is held.
#include <algorithm>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Per-control state: ScrollBarProc changes it on SBM_ messages, and Geometry, Track and Paint work
// from it. The setters that touch the range, page or position finish by clamping pos between min
// and MaxPos.
struct ScrollState : BasicState {
  // Both ends are inclusive, so the default range holds 101 positions.
  int min = 0, max = 100, pos = 0;
  // Zero means no page size: MaxPos is then max itself, and Geometry falls back to a fixed thumb
  // size.
  UINT page = 0;
  // ESB_DISABLE_ bits. With both set the whole bar counts as disabled, thumb, paging and keyboard
  // included.
  UINT arrows = ESB_ENABLE_BOTH;
  // Position under the thumb during a drag. It is kept apart from pos, which stays put until the
  // parent sets it, and is read back through SIF_TRACKPOS.
  int track = 0;
  bool focused = false;
};

enum Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

bool Vertical(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & SBS_VERT) != 0; }

// Highest value pos may take, so that the last page ends exactly at max: range 0 to 100 with page
// 10 gives 100 - 9 = 91. The outer max keeps the result from dropping below min, which the
// std::clamp calls rely on.
int MaxPos(const ScrollState& s) {
  return std::max(s.min, s.max - std::max<int>(static_cast<int>(s.page) - 1, 0));
}

// Lays the bar out along its axis in client pixels; hit testing, dragging and painting share it,
// so they agree. Example: length 200, arrows 17, range 0 to 100, page 10, pos 91. The track is
// 166, the thumb 166 * 10 / 101 = 16, and thumb_at is 17 + 150 * 91 / 91 = 167, so the thumb ends
// at 183, where the second arrow starts.
void Geometry(HWND h, const ScrollState& s, int* length, int* arrow, int* thumb_at, int* thumb) {
  SIZE cs = ClientSize(h);
  bool v = Vertical(h);
  *length = v ? cs.cy : cs.cx;
  *arrow = std::min(v ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), *length / 2);
  // Each arrow was cut to half the length at most, so a very short bar leaves a track of zero, not
  // a negative one.
  int track = *length - 2 * *arrow;
  int range = s.max - s.min + 1;
  *thumb = s.page ? std::max(8, static_cast<int>(static_cast<long>(track) * static_cast<int>(s.page) /
                                                 std::max(range, 1)))
                  : std::min(GetSystemMetrics(SM_CXHTHUMB), std::max(track, 0));
  *thumb = std::min(*thumb, std::max(track, 0));
  // Zero when the page covers the whole range; the thumb then rests against the first arrow and
  // the division is skipped.
  int span = MaxPos(s) - s.min;
  *thumb_at =
      *arrow + (span > 0 ? static_cast<int>(static_cast<long>(track - *thumb) * (s.pos - s.min) / span) : 0);
}

// Looks at the coordinate along the bar alone, so drifting off sideways during a press keeps the
// same part. With a length of 200 and the thumb at 167 to 182, 0 to 16 is line up, 17 to 166 page
// up and 183 to 199 line down.
Part PartAt(HWND h, const ScrollState& s, LPARAM lp) {
  int length, arrow, at, thumb;
  Geometry(h, s, &length, &arrow, &at, &thumb);
  int p = Vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
  if (p < 0 || p >= length) return kNone;
  if (p < arrow) return kLineUp;
  if (p >= length - arrow) return kLineDown;
  if (p < at) return kPageUp;
  if (p >= at + thumb) return kPageDown;
  return kThumb;
}

// Reverses Geometry's thumb placement, putting the thumb's centre under the pointer. With length
// 200, arrows 17, thumb 16 and positions 0 to 91, a pointer at 100 gives p = 75 and 75 * 91 / 150
// = 45. Pointers beyond the ends clamp to the ends.
int PosAt(HWND h, const ScrollState& s, LPARAM lp) {
  int length, arrow, at, thumb;
  Geometry(h, s, &length, &arrow, &at, &thumb);
  int p = (Vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp)) - arrow - thumb / 2;
  int track = length - 2 * arrow - thumb;
  int span = MaxPos(s) - s.min;
  // The thumb fills the track and cannot travel; this also avoids a division by zero.
  if (track <= 0) return s.min;
  return std::clamp(s.min + static_cast<int>(static_cast<long>(p) * span / track), s.min, MaxPos(s));
}

// The position shares wParam with the code and keeps 16 bits: 70000 arrives as 4464. A parent with
// larger ranges has to ask for SIF_TRACKPOS instead.
void Tell(HWND h, int code, int pos = 0) {
  auto w = Find(h);
  if (!w || !w->parent) return;
  Send(w->parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
       reinterpret_cast<LPARAM>(h));
}

int CodeOf(Part p) {
  switch (p) {
    case kLineUp:
      return SB_LINEUP;
    case kLineDown:
      return SB_LINEDOWN;
    case kPageUp:
      return SB_PAGEUP;
    case kPageDown:
      return SB_PAGEDOWN;
    default:
      return SB_ENDSCROLL;
  }
}

// One disabled arrow blocks that arrow alone; the thumb and the page areas stop when both are
// disabled.
bool PartEnabled(const ScrollState& s, Part p) {
  if (p == kLineUp) return !(s.arrows & ESB_DISABLE_LTUP);
  if (p == kLineDown) return !(s.arrows & ESB_DISABLE_RTDN);
  return (s.arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
}

// Follows the mouse until the button goes up.
void Track(HWND h, LPARAM lp) {
  auto s = State<ScrollState>(h);
  Part part = PartAt(h, *s, lp);
  if (part == kNone || !PartEnabled(*s, part)) return;
  // Capture brings moves and the release to this control even when the pointer has left it.
  SetCapture(h);
  if (part == kThumb) {
    // Starting from pos makes a release without movement report the unchanged position.
    s->track = s->pos;
  } else {
    // The first step goes out at once, the second after 400 ms, and later ones every 100 ms,
    // because the timer is set again on each tick.
    Tell(h, CodeOf(part));
    SetTimer(h, 0x7FF0, 400, nullptr);
  }
  // Whether the pointer is still on the pressed part; repeating pauses while it is off and resumes
  // when it returns.
  bool over = true;
  for (;;) {
    MSG m;
    if (!Fetch(&m, nullptr, 0, 0, true)) {
      // With no message waiting, the loop ends if the window is gone or something else took the
      // capture.
      if (!Find(h) || GetCapture() != h) break;
      if (!Idle()) {
        // Nothing more will happen: the button is taken as released.
        break;
      }
      continue;
    }
    // A handler run from this loop may have destroyed the control. Nothing is left to clean up
    // then, as WindowGone drops its timers and capture.
    if (!Find(h)) return;
    if (m.message == WM_LBUTTONUP && m.hwnd == h) {
      if (part == kThumb) Tell(h, SB_THUMBPOSITION, s->track);
      break;
    }
    if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
      if (part == kThumb) {
        int p = PosAt(h, *s, m.lParam);
        if (p != s->track) {
          // Stored before telling the parent, so a handler that asks for SIF_TRACKPOS gets the new
          // value.
          s->track = p;
          Tell(h, SB_THUMBTRACK, p);
        }
      } else {
        over = PartAt(h, *s, m.lParam) == part;
      }
      continue;
    }
    if (m.message == WM_TIMER && m.hwnd == h && m.wParam == 0x7FF0) {
      SetTimer(h, 0x7FF0, 100, nullptr);
      // Checked on each tick, since the parent may disable an arrow in answer to an earlier step.
      if (over && PartEnabled(*s, part)) Tell(h, CodeOf(part));
      continue;
    }
    if (m.message == WM_QUIT) {
      // Posted again so that the program's own message loop sees the quit too.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // Other messages are dispatched as usual, which keeps painting and other windows going while
    // the button is held.
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (!Find(h)) return;
  KillTimer(h, 0x7FF0);
  if (GetCapture() == h) ReleaseCapture();
  // Closes the sequence after a press: a click on the first arrow sends SB_LINEUP, then
  // SB_ENDSCROLL.
  Tell(h, SB_ENDSCROLL);
}

}  // namespace

// An arrow button: raised, with its arrow pointing away from the track
// (grey while the arrow is disabled).
void PaintArrow(HDC dc, const RECT& box, bool vertical, bool first, bool enabled) {
  RECT r = box;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int size = std::max(1, std::min(w, h) / 4);
  const int cx = r.left + w / 2, cy = r.top + h / 2;
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // For a 17 x 17 box, size is 4 and the centre 8,8. An up arrow then starts with one pixel at y =
  // 6 and ends with seven pixels, x = 5 to 11, at y = 9.
  for (int i = 0; i < size; ++i) {
    // Row i of the triangle, from its point outwards.
    const int along = (first ? -1 : 1) * (size / 2 - i);
    RECT line = vertical ? RECT{cx - i, cy + along, cx + i + 1, cy + along + 1}
                         : RECT{cx + along, cy - i, cx + along + 1, cy + i + 1};
    FillRect(dc, &line, ink);
  }
}

namespace {

// The track in the brush the parent gives (WM_CTLCOLORSCROLLBAR; the
// system's scroll-bar colour when it gives none), the two arrow buttons and
// the thumb.
void Paint(HWND h, ScrollState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginControlPaint(h, &ps, WM_CTLCOLORSCROLLBAR);
  int length, arrow, at, thumb;
  Geometry(h, s, &length, &arrow, &at, &thumb);
  SIZE cs = ClientSize(h);
  bool v = Vertical(h);
  auto box = [&](int a, int b) { return v ? RECT{0, a, cs.cx, b} : RECT{a, 0, b, cs.cy}; };
  RECT up = box(0, arrow), down = box(length - arrow, length), th = box(at, at + thumb);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  PaintArrow(dc, up, v, true, enabled && !(s.arrows & ESB_DISABLE_LTUP));
  PaintArrow(dc, down, v, false, enabled && !(s.arrows & ESB_DISABLE_RTDN));
  // A disabled bar shows a bare track with grey arrows; a track without room gets no thumb either.
  if ((s.arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH && enabled && thumb > 0) {
    FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
  }
  EndControlPaint(h, &ps);
}

}  // namespace

// Mouse and keys do not move pos here: they notify the parent, which answers with SBM_SETPOS or
// SBM_SETSCROLLINFO. Those messages clamp and redraw.
LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<ScrollState>(h);
  if (!s) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, *s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must scroll as well.
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) SetFocus(h);
      // Track returns after the release, and the control may be destroyed by then, so nothing may
      // use s after it.
      Track(h, lp);
      return 0;
    case WM_KEYDOWN: {
      // Not zero, because SB_LINEUP is zero.
      int code = -1;
      switch (wp) {
        case VK_UP:
        case VK_LEFT:
          code = SB_LINEUP;
          break;
        case VK_DOWN:
        case VK_RIGHT:
          code = SB_LINEDOWN;
          break;
        case VK_PRIOR:
          code = SB_PAGEUP;
          break;
        case VK_NEXT:
          code = SB_PAGEDOWN;
          break;
        case VK_HOME:
          code = SB_TOP;
          break;
        case VK_END:
          code = SB_BOTTOM;
          break;
      }
      if (code >= 0 && (s->arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH) Tell(h, code);
      return 0;
    }
    case WM_KEYUP:
      if (wp == VK_UP || wp == VK_DOWN || wp == VK_LEFT || wp == VK_RIGHT || wp == VK_PRIOR ||
          wp == VK_NEXT || wp == VK_HOME || wp == VK_END)
        Tell(h, SB_ENDSCROLL);
      return 0;
    case SBM_SETPOS: {
      int old = s->pos;
      // With range 0 to 100 and page 10, a request for 95 stores 91; the caller gets the previous
      // position back.
      s->pos = std::clamp(static_cast<int>(wp), s->min, MaxPos(*s));
      if (lp && old != s->pos) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->pos;
      s->min = static_cast<int>(wp);
      s->max = static_cast<int>(lp);
      s->pos = std::clamp(s->pos, s->min, MaxPos(*s));
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = s->min;
      if (lp) *reinterpret_cast<int*>(lp) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->arrows = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si) return s->pos;
      // The order matters: the page is limited by the new range, and the position is clamped by
      // both. Range 0 to 100 allows a page of 101 at most, which pins pos to min.
      if (si->fMask & SIF_RANGE) s->min = si->nMin, s->max = si->nMax;
      if (si->fMask & SIF_PAGE) s->page = std::min<UINT>(si->nPage, static_cast<UINT>(s->max - s->min + 1));
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      s->pos = std::clamp(s->pos, s->min, MaxPos(*s));
      if (wp) InvalidateRect(h, nullptr, TRUE);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) si->nMin = s->min, si->nMax = s->max;
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->track;
      return TRUE;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

namespace {

constexpr DWORD kErrorNoScrollBars = 1447;  // ERROR_NO_SCROLLBARS

// The scroll-bar control a call addresses: the control itself (SB_CTL), or
// the window's own vertical bar (SB_VERT); null, with the error set, for a
// window without that bar.
HWND BarOf(HWND h, int bar) {
  if (!Need(h)) return nullptr;
  if (bar == SB_CTL) return h;
  HWND own = nullptr;
  if (bar == SB_VERT) {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    if (auto w = Find(h)) own = w->own_vertical_bar;
  }
  // SB_HORZ ends here too, since a window has no horizontal bar of its own to look up.
  if (!own || !Find(own)) SetLastError(kErrorNoScrollBars);
  return own && Find(own) ? own : nullptr;
}

}  // namespace

BOOL WINAPI EnableScrollBar(HWND h, UINT bar, UINT arrows) {
  if (!Need(h)) return FALSE;
  if (bar != SB_CTL && bar != SB_VERT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  HWND b = BarOf(h, static_cast<int>(bar));
  return b && Send(b, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
}

// Returns the position after clamping. Zero also stands for a null si or a missing bar.
int WINAPI SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
  HWND b = si ? BarOf(h, bar) : nullptr;
  return b ? static_cast<int>(Send(b, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si))) : 0;
}

BOOL WINAPI GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
  HWND b = si ? BarOf(h, bar) : nullptr;
  return b && Send(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)) ? TRUE : FALSE;
}

// Returns the position before the change, unlike SetScrollInfo.
int WINAPI SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  HWND b = BarOf(h, bar);
  return b ? static_cast<int>(Send(b, SBM_SETPOS, static_cast<WPARAM>(pos), redraw)) : 0;
}

int WINAPI GetScrollPos(HWND h, int bar) {
  HWND b = BarOf(h, bar);
  return b ? static_cast<int>(Send(b, SBM_GETPOS, 0, 0)) : 0;
}

BOOL WINAPI SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw) {
  HWND b = BarOf(h, bar);
  if (!b) return FALSE;
  Send(b, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min), max);
  return TRUE;
}

// Either output pointer may be null; SBM_GETRANGE skips it.
BOOL WINAPI GetScrollRange(HWND h, int bar, LPINT min, LPINT max) {
  HWND b = BarOf(h, bar);
  if (!b) return FALSE;
  Send(b, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
  return TRUE;
}
