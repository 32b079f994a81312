// The button and static controls, and what every built-in control shares:
// its font, painting with the parent's colours (WM_CTLCOLOR*), and the
// mnemonic prefix of captions.
#include <algorithm>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Implements the window procedures of the button and static controls, together with painting
// helpers for controls in general. Each procedure fetches the state kept with its window, changes
// it on input and invalidates the window; the look is then drawn from that state when WM_PAINT
// arrives. Presses by mouse, space bar and BM_CLICK end in one click routine, which updates
// automatic check marks before it tells the parent. Painting goes through BeginControlPaint, which
// asks the parent for a brush, except for owner-drawn controls, which send the parent WM_DRAWITEM
// instead.
struct ButtonState : BasicState {
  int check = BST_UNCHECKED;
  bool pushed = false, focused = false, tracking = false, by_key = false;
  HANDLE image = nullptr;
};

// image_type records what kind of handle the image is, so that STM_GETIMAGE and STM_GETICON can
// answer null when asked for another kind.
struct StaticState : BasicState {
  HANDLE image = nullptr;
  UINT image_type = IMAGE_BITMAP;
};

// Read from the live style each time, so a type changed with BM_SETSTYLE counts from the next
// message on.
DWORD TypeOf(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }

bool Checkable(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE ||
         t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON;
}

bool Radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The coordinates are signed: while the mouse is captured, a pointer left of or above the button
// gives negative values. The right and bottom edges lie outside, so at a width of 75, x may run
// from 0 to 74.
bool Inside(HWND h, LPARAM lp) {
  SIZE s = ClientSize(h);
  int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  return x >= 0 && y >= 0 && x < s.cx && y < s.cy;
}

// The radio buttons of the group a button belongs to: siblings from the
// group's first (WS_GROUP) up to the next group.
std::vector<HWND> GroupOf(HWND h) {
  std::vector<HWND> out;
  auto w = Find(h);
  if (!w || !w->parent) return out;
  auto p = Find(w->parent);
  if (!p) return out;
  std::vector<HWND> sib = p->children;
  auto at = std::find(sib.begin(), sib.end(), h);
  if (at == sib.end()) return out;
  auto first = at;
  while (first != sib.begin() && !(Find(*first)->style & WS_GROUP)) --first;
  for (auto it = first; it != sib.end(); ++it) {
    if (it != first && (Find(*it)->style & WS_GROUP)) break;
    // Siblings of whatever class go in, so the caller has to pick out the radio buttons itself.
    out.push_back(*it);
  }
  return out;
}

// Check marks change before BN_CLICKED goes out, so a parent that queries the button in its
// handler sees the new state. Types without an automatic check mark get just the notification.
void Clicked(HWND h) {
  auto s = State<ButtonState>(h);
  DWORD t = TypeOf(h);
  if (t == BS_AUTOCHECKBOX) {
    Send(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (t == BS_AUTO3STATE) {
    // Cycles through 0, 1 and 2: from indeterminate, (2 + 1) % 3 leads back to unchecked.
    Send(h, BM_SETCHECK, static_cast<WPARAM>((s->check + 1) % 3), 0);
  } else if (t == BS_AUTORADIOBUTTON) {
    for (HWND o : GroupOf(h))
      if (o != h && ClassIs(o, u"Button") && TypeOf(o) == BS_AUTORADIOBUTTON)
        Send(o, BM_SETCHECK, BST_UNCHECKED, 0);
    Send(h, BM_SETCHECK, BST_CHECKED, 0);
  }
  NotifyParent(h, BN_CLICKED);
}

void PaintButton(HWND h) {
  auto s = State<ButtonState>(h);
  DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  DWORD t = style & BS_TYPEMASK;
  bool disabled = !IsWindowEnabled(h);
  PAINTSTRUCT ps;
  // No parent brush is asked for and no background filled on this path, so the parent's
  // WM_DRAWITEM handler has to paint the whole rectangle.
  if (t == BS_OWNERDRAW) {
    BeginPaint(h, &ps);
    auto w = Find(h);
    DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, 0, h, ps.hdc, RECT{}, 0};
    GetClientRect(h, &dis.rcItem);
    if (s->pushed) dis.itemState |= ODS_SELECTED;
    if (s->focused) dis.itemState |= ODS_FOCUS;
    if (disabled) dis.itemState |= ODS_DISABLED;
    if (w->parent) Send(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
    EndPaint(h, &ps);
    return;
  }
  bool push = t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX ||
              (style & BS_PUSHLIKE);
  HDC dc = BeginControlPaint(h, &ps, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  RECT r;
  GetClientRect(h, &r);
  std::u16string text = StripPrefix(Find(h)->text);
  SetBkMode(dc, TRANSPARENT);
  // Set after the parent has answered the colour message, so the grey wins over a text colour the
  // parent chose.
  if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (t == BS_GROUPBOX) {
    RECT frame = r;
    // The frame starts halfway down the caption's line, so the text sits across the top edge: a
    // font height of 16 lowers the frame by 8.
    frame.top += MetricsOf(FontOf(ControlFont(h))).tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    RECT tr{r.left + 8, r.top, r.right - 8, r.bottom};
    DrawTextW(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_NOPREFIX);
  } else if (push) {
    DrawEdge(dc, &r, s->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (s->image) {
      DrawIconEx(dc, 2, 2, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
    } else {
      DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    if (s->focused) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  } else {
    int box = 13;
    // Centred vertically: in a client height of 20 the box starts at (20 - 13) / 2 = 3 and ends at
    // 16.
    RECT b{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box, 0};
    b.bottom = b.top + box;
    // Moves the box to the right edge: at a client width of 100 the shift is 87.
    if (style & BS_LEFTTEXT) OffsetRect(&b, r.right - box - r.left, 0);
    if (Radio(t)) {
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
      Ellipse(dc, b.left, b.top, b.right, b.bottom);
      if (s->check == BST_CHECKED) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Ellipse(dc, b.left + 4, b.top + 4, b.right - 4, b.bottom - 4);
      }
    } else {
      FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
      FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWTEXT));
      if (s->check != BST_UNCHECKED) {
        MoveToEx(dc, b.left + 3, b.top + 6, nullptr);
        LineTo(dc, b.left + 5, b.top + 9);
        LineTo(dc, b.left + 10, b.top + 3);
      }
    }
    RECT tr = r;
    // Leaves 4 pixels between box and text, so the text starts at 17, or ends 17 before the right
    // edge.
    if (style & BS_LEFTTEXT)
      tr.right -= box + 4;
    else
      tr.left += box + 4;
    DrawTextW(dc, text.c_str(), -1, &tr,
              (style & BS_MULTILINE ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) | DT_NOPREFIX);
    if (s->focused) DrawFocusRect(dc, &tr);
  }
  EndControlPaint(h, &ps);
}

void PaintStatic(HWND h) {
  auto s = State<StaticState>(h);
  DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  DWORD t = style & SS_TYPEMASK;
  PAINTSTRUCT ps;
  if (t == SS_OWNERDRAW) {
    BeginPaint(h, &ps);
    auto w = Find(h);
    DRAWITEMSTRUCT dis{ODT_STATIC, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, 0, h, ps.hdc, RECT{}, 0};
    GetClientRect(h, &dis.rcItem);
    if (!IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
    if (w->parent) Send(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
    EndPaint(h, &ps);
    return;
  }
  HDC dc = BeginControlPaint(h, &ps, WM_CTLCOLORSTATIC);
  RECT r;
  GetClientRect(h, &r);
  switch (t) {
    case SS_BITMAP:
      if (s->image) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        BITMAP bm{};
        GetObjectW(s->image, sizeof bm, &bm);
        // The offset goes negative when the bitmap is larger than the control, which crops it
        // evenly: a width of 40 and a bitmap of 60 give -10.
        int x = (style & SS_CENTERIMAGE) ? (r.right - bm.bmWidth) / 2 : 0;
        int y = (style & SS_CENTERIMAGE) ? (r.bottom - bm.bmHeight) / 2 : 0;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // Selected out before the DC goes, since a bitmap can be in only one DC at a time and the
        // next paint selects it again.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      break;
    case SS_ICON:
      if (s->image) DrawIconEx(dc, 0, 0, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      int c = t == SS_BLACKRECT ? COLOR_3DDKSHADOW : t == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
      FillRect(dc, &r, GetSysColorBrush(c));
      break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      int c = t == SS_BLACKFRAME  ? COLOR_3DDKSHADOW
              : t == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                  : COLOR_BTNHIGHLIGHT;
      FrameRect(dc, &r, GetSysColorBrush(c));
      break;
    }
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &r, EDGE_ETCHED, t == SS_ETCHEDHORZ ? BF_TOP : t == SS_ETCHEDVERT ? BF_LEFT : BF_RECT);
      break;
    default: {
      // Unlike a button's caption, the text keeps its ampersands here; DrawTextW handles the
      // prefix itself unless SS_NOPREFIX is set.
      UINT fmt = DT_NOPREFIX;
      if (!(style & SS_NOPREFIX)) fmt = 0;
      if (t == SS_CENTER) fmt |= DT_CENTER;
      if (t == SS_RIGHT) fmt |= DT_RIGHT;
      fmt |= (t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
      // For text this style means vertical centring, which DrawTextW does only for a single line.
      if (style & SS_CENTERIMAGE) fmt |= DT_SINGLELINE | DT_VCENTER;
      if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
      if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      SetBkMode(dc, TRANSPARENT);
      std::u16string text = Find(h)->text;
      DrawTextW(dc, text.c_str(), -1, &r, fmt);
    }
  }
  EndControlPaint(h, &ps);
}

}  // namespace

// Null when the window is gone or its control state is not a BasicState; BeginControlPaint then
// keeps the font the DC came with.
HFONT ControlFont(HWND h) {
  auto w = Find(h);
  if (!w) return nullptr;
  auto b = std::dynamic_pointer_cast<BasicState>(w->control);
  return b ? b->font : nullptr;
}

void SetControlFont(HWND h, HFONT font) {
  auto w = Find(h);
  if (!w) return;
  if (auto b = std::dynamic_pointer_cast<BasicState>(w->control)) b->font = font;
}

// The font is selected before the parent is asked, so the parent's handler sees it in the DC and
// may still change font or colours. With no parent, or a null answer, a system colour chosen by
// the kind of control fills the background. The DC is good until the matching EndControlPaint.
HDC BeginControlPaint(HWND h, PAINTSTRUCT* ps, UINT ctlcolor) {
  HDC dc = BeginPaint(h, ps);
  if (HFONT f = ControlFont(h)) SelectObject(dc, f);
  auto w = Find(h);
  HBRUSH brush = nullptr;
  if (w && w->parent)
    brush = reinterpret_cast<HBRUSH>(
        Send(w->parent, ctlcolor, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  if (!brush)
    brush = GetSysColorBrush(ctlcolor == WM_CTLCOLOREDIT || ctlcolor == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                             : ctlcolor == WM_CTLCOLORSCROLLBAR                            ? COLOR_SCROLLBAR
                                                                                           : COLOR_BTNFACE);
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, brush);
  return dc;
}

void EndControlPaint(HWND h, PAINTSTRUCT* ps) { EndPaint(h, ps); }

// Drops single ampersands and turns a doubled one into one: "&Save" gives "Save", "A&&B" gives
// "A&B", and a lone one at the end vanishes. The result is drawn with DT_NOPREFIX, or the
// ampersand that is left would be taken for a prefix again.
std::u16string StripPrefix(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<ButtonState>(h);
  // Messages for a window without button state end here and do not reach DefWindowProcW.
  if (!s) return 0;
  DWORD t = TypeOf(h);
  switch (msg) {
    case WM_GETDLGCODE:
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (Radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // Lets the mouse through to what lies beneath, so the frame does not take clicks meant for
      // the controls it surrounds.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handling comes first, so that the repaint shows the new caption or state.
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    // Reports the erase as done: BeginControlPaint fills the background during WM_PAINT, and
    // erasing here as well would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintButton(h);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The remaining types fall through and take the second press of a double click as a normal
      // one, so two quick clicks on an automatic check box toggle it twice.
      if (t == BS_OWNERDRAW || Radio(t) || (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY)) {
        NotifyParent(h, BN_DBLCLK);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX) return 0;
      SetCapture(h);
      SetFocus(h);
      // Marks a press that began on this button; moves and releases without it are ignored.
      s->tracking = true;
      s->pushed = true;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      // While the press lasts, the button comes up when the pointer leaves and goes down when it
      // returns. Comparing first avoids a repaint for each move.
      if (s->tracking && s->pushed != Inside(h, lp)) {
        s->pushed = Inside(h, lp);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise look like a press
        // taken away.
        s->tracking = false;
        bool click = s->pushed && Inside(h, lp);
        s->pushed = false;
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        // Comes last because the parent's handler may do anything, even destroy the button.
        if (click) Clicked(h);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse in mid-press: the press is dropped without a click.
      if (s->tracking && reinterpret_cast<HWND>(lp) != h) {
        s->tracking = false;
        s->pushed = false;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX) {
        // by_key sets a space bar press apart from a mouse press: the release clicks only if the
        // key went down here, and losing the focus cancels it.
        s->pushed = s->by_key = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wp == VK_SPACE && s->by_key) {
        s->by_key = false;
        bool click = s->pushed;
        s->pushed = false;
        InvalidateRect(h, nullptr, TRUE);
        if (click) Clicked(h);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      s->focused = true;
      if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->by_key) s->pushed = s->by_key = false;
      if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_GETCHECK:
      return Checkable(t) ? s->check : 0;
    case BM_SETCHECK:
      if (Checkable(t)) {
        int v = static_cast<int>(wp);
        // Types with two states cannot show the third, so a request for 2 is stored as 1.
        if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
        if (v != s->check) {
          s->check = v;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    case BM_GETSTATE:
      return (Checkable(t) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s->pushed = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE: {
      DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
      // Replaces just the low 16 bits, where the button styles live: 0x50010000 with wp 1 becomes
      // 0x50010001, so WS_VISIBLE and WS_TABSTOP survive.
      SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wp & 0xFFFF)));
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      // Plays a mouse click at client point 0,0, so it takes capture and focus too. With an empty
      // client area Inside fails for that point and no click follows.
      Send(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      Send(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
      // The previous handle goes back to the sender and is not deleted here.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<StaticState>(h);
  if (!s) return 0;
  DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the control is transparent to the mouse, and clicks go to what lies
      // beneath.
      return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (style & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (style & SS_NOTIFY) NotifyParent(h, wp ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintStatic(h);
      return 0;
    case STM_SETICON:
      // Goes through STM_SETIMAGE so that handle and type change together. The old handle comes
      // back whatever its type was.
      return StaticProc(h, STM_SETIMAGE, IMAGE_ICON, static_cast<LPARAM>(wp));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->image_type == IMAGE_ICON ? s->image : nullptr);
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      s->image_type = static_cast<UINT>(wp);
      if (s->image && wp == IMAGE_BITMAP && !(style & (SS_CENTERIMAGE | 0x40))) {
        BITMAP bm{};
        // The control takes the size of the bitmap and keeps its top left corner; if the bitmap
        // cannot be read, it keeps its size as well.
        if (GetObjectW(s->image, sizeof bm, &bm)) {
          RECT r = Find(h)->rect;
          MoveWindow(h, r.left, r.top, bm.bmWidth, bm.bmHeight, TRUE);
        }
      }
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return static_cast<UINT>(wp) == s->image_type ? reinterpret_cast<LRESULT>(s->image) : 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace kelpwin::user
