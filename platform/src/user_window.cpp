// Window classes and windows: creation and destruction, window longs,
// parents, owners and z-order, showing, enabling, positions, texts, hit
// testing and the default window procedure. The screen is 1280 x 800 pixels
// with a task bar along its bottom edge.
#include <algorithm>
#include <cstring>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
// Taken off the bottom of the screen: the tray window covers y 760 to 800, and SM_CYFULLSCREEN
// reports 760.
constexpr int kTaskBarHeight = 40;

// Guards the tables below and the window fields changed under it. It is recursive because code
// holding it calls Find and other helpers that lock again. The functions here let go of it before
// they Send, so window procedures do not run under a lock taken here.
std::recursive_mutex g_lock;
// The table decides whether a handle is valid. The shared pointers let code in the middle of a
// Send keep using a Window that a handler has just removed.
std::map<HWND, std::shared_ptr<Window>> g_windows;
// The front is the topmost. The tray is in this list, the desktop is not.
std::vector<HWND> g_top;  // top-level windows, z-order
uintptr_t g_next_handle = 0x00010010;
std::vector<std::shared_ptr<WindowClass>> g_classes;
ATOM g_next_atom = 0xC000;
// Null until EnsureDesktop has run; Desktop() makes sure of that before handing it out.
HWND g_desktop = nullptr;
// Counts top-level windows created at a default position, to stagger them.
int g_cascade = 0;

// Gives the z-order list that holds w: the parent's children for a WS_CHILD window, otherwise
// g_top; null when the parent no longer exists. The pointer leads into live data, so keep the lock
// for as long as it is used.
std::vector<HWND>* SiblingsOf(const std::shared_ptr<Window>& w) {
  if (w->style & WS_CHILD) {
    auto p = Find(w->parent);
    return p ? &p->children : nullptr;
  }
  return &g_top;
}

// Finds the list through the current style and parent, so it has to run before either is changed.
void Unlink(const std::shared_ptr<Window>& w) {
  if (auto* s = SiblingsOf(w)) s->erase(std::remove(s->begin(), s->end(), w->hwnd), s->end());
}

// Handles are even and count upwards without reuse, so a stale handle is not taken for a newer
// window. Callers hold the lock.
HWND NewHandle() {
  HWND h = reinterpret_cast<HWND>(g_next_handle);
  g_next_handle += 2;
  return h;
}

// Builds a window without CreateWindowExW, so no creation messages are sent and it joins no
// z-order list; the caller adds it where needed. The system flag makes DestroyWindow refuse it and
// keeps ShowInternal from picking it as the next active window.
std::shared_ptr<Window> MakeSystemWindow(const char16_t* cls_name, const RECT& r, DWORD style) {
  auto w = std::make_shared<Window>();
  w->hwnd = NewHandle();
  w->cls = FindClass(cls_name, nullptr);
  w->proc = w->cls ? w->cls->proc : DefWindowProcW;
  w->style = style;
  w->rect = r;
  w->system = true;
  w->created = true;
  g_windows[w->hwnd] = w;
  return w;
}

LRESULT CALLBACK SystemWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    // Nothing is drawn, but the area must be validated or the window would go on being asked to
    // paint.
    ValidateRect(h, nullptr);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Creates the desktop and the tray on first use; later calls return at once. The classes have to
// be registered first, because MakeSystemWindow takes the window procedure from them.
void EnsureDesktop() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (g_desktop) return;
  RegisterSystemClasses();
  g_desktop = MakeSystemWindow(u"#32769", RECT{0, 0, kScreenWidth, kScreenHeight}, WS_VISIBLE)->hwnd;
  auto tray =
      MakeSystemWindow(u"Shell_TrayWnd", RECT{0, kScreenHeight - kTaskBarHeight, kScreenWidth, kScreenHeight},
                       WS_POPUP | WS_VISIBLE);
  // New top-level windows go in at the front, so they start above the tray.
  g_top.push_back(tray->hwnd);
}

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so two touching
// windows do not both claim a point.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Finds the window under a point below `parent`, asking each candidate for
// its hit code; null when every candidate answered HTTRANSPARENT.
HWND HitBelow(HWND parent, POINT pt, LRESULT* hit) {
  // A copy, because the hit-test messages sent below run window procedures that may create or
  // destroy children.
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (auto w = Find(parent)) kids = w->children;
  }
  for (HWND c : kids) {
    auto w = Find(c);
    // Hidden and disabled children are passed over, so a click on a disabled child can go to its
    // parent.
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
    if (!Contains(ScreenRect(c), pt)) continue;
    // The children are in z-order, and the first one that accepts the point, itself or through a
    // descendant, wins.
    if (HWND r = HitBelow(c, pt, hit)) return r;
  }
  // The window itself is asked once no child has taken the point. On HTTRANSPARENT the caller goes
  // on to the next window below.
  LRESULT code = Send(parent, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  if (code == HTTRANSPARENT) return nullptr;
  *hit = code;
  return parent;
}

// Offers the new style to the window before storing it. A WM_STYLECHANGING handler may alter
// styleNew, and the altered value is what gets stored and then reported in WM_STYLECHANGED. Both
// messages go out without the lock.
void SetStyle(HWND h, int index, DWORD value) {
  auto w = Find(h);
  if (!w) return;
  STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->exstyle, value};
  Send(h, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (index == GWL_STYLE)
      w->style = ss.styleNew;
    else
      w->exstyle = ss.styleNew;
  }
  Send(h, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
}

// A non-negative index is a byte offset into the window's extra bytes; a negative one names a
// field. With 8 extra bytes, offset 4 works for a 4-byte value but fails with ERROR_INVALID_INDEX
// for an 8-byte one.
LONG_PTR GetLong(HWND h, int index, size_t width) {
  auto w = Need(h);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (index >= 0) {
    if (static_cast<size_t>(index) + width > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    if (width == 8) {
      LONG_PTR v;
      // Copied bytewise because the offset need not be aligned.
      std::memcpy(&v, w->extra.data() + index, sizeof v);
      return v;
    }
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // One index serves both relations: a child answers with its parent, other windows with their
      // owner.
      return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exstyle);
    case GWLP_USERDATA:
      return w->user_data;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Returns the previous value, read before the change. A result of 0 can therefore be an old value
// as well as a failure.
LONG_PTR SetLong(HWND h, int index, LONG_PTR value, size_t width) {
  auto w = Need(h);
  if (!w) return 0;
  LONG_PTR old = GetLong(h, index, width);
  // Styles are handled before the lock is taken, since SetStyle sends messages.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    SetStyle(h, index, static_cast<DWORD>(value));
    return old;
  }
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (index >= 0) {
    if (static_cast<size_t>(index) + width > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    if (width == 8) {
      std::memcpy(w->extra.data() + index, &value, sizeof value);
    } else {
      LONG v = static_cast<LONG>(value);
      std::memcpy(w->extra.data() + index, &v, sizeof v);
    }
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      // For a child the value is ignored here; SetParent is what moves a child.
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      w->id = static_cast<UINT_PTR>(value);
      return old;
    case GWLP_USERDATA:
      w->user_data = value;
      return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Sends WM_DESTROY from the top down, so a parent's handler can still reach its children. The
// child list is read after that handler has run, which leaves out children it destroyed itself.
void SendDestroy(HWND h) {
  Send(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  if (auto w = Find(h)) kids = w->children;
  for (HWND c : kids) {
    // Set before the child hears of it, so a DestroyWindow call on it from a handler returns
    // without starting a second round.
    if (auto cw = Find(c)) cw->destroying = true;
    WindowGone(c);
    SendDestroy(c);
  }
}

// Goes from the bottom up, and removes each window after its WM_NCDESTROY, so the handle still
// works inside that handler. Children leave before their parent, which means Unlink can still find
// the parent's list.
void SendNcDestroy(HWND h) {
  std::vector<HWND> kids;
  if (auto w = Find(h)) kids = w->children;
  for (HWND c : kids) SendNcDestroy(c);
  Send(h, WM_NCDESTROY, 0, 0);
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (auto w = Find(h)) {
    Unlink(w);
    g_windows.erase(h);
  }
}

// Common path for showing and hiding. ShowWindow passes notify so that WM_SHOWWINDOW is sent;
// SetWindowPos and DestroyWindow leave it out.
void ShowInternal(HWND h, bool show, bool activate, bool notify) {
  auto w = Find(h);
  if (!w) return;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (show) {
    // A window that is already visible gets no message and no repaint, but may still be activated
    // below.
    if (!was) {
      if (notify) Send(h, WM_SHOWWINDOW, TRUE, 0);
      {
        std::lock_guard<std::recursive_mutex> lock(g_lock);
        w->style |= WS_VISIBLE;
        w->frame = true;
      }
      InvalidateWindow(h, nullptr, true, true);
    }
    if (activate && !(w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOACTIVATE)) Activate(h);
    return;
  }
  if (!was) return;
  if (notify) Send(h, WM_SHOWWINDOW, FALSE, 0);
  // Converted below to the parent's client coordinates, to repaint what the child had covered.
  RECT r = ScreenRect(h);
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    w->style &= ~WS_VISIBLE;
  }
  if (w->style & WS_CHILD) {
    POINT o = ClientOrigin(w->parent);
    OffsetRect(&r, -o.x, -o.y);
    InvalidateWindow(w->parent, &r, true, true);
  }
  ThreadState& me = Me();
  // A hidden window must not keep the keyboard. The focus goes to the parent of a hidden child, or
  // to nothing for a top-level window.
  if (me.focus && (me.focus == h || IsDescendant(h, me.focus))) {
    HWND parent = (w->style & WS_CHILD) ? w->parent : nullptr;
    SetFocusInternal(parent);
  }
  if (me.active == h) {
    // Cleared first, so that no window stays active when no successor is found.
    me.active = nullptr;
    // The owner comes first, as when a dialog closes. If it is hidden or disabled, the topmost
    // visible window of this thread that is not a system window is activated.
    HWND next = w->owner;
    if (next && IsWindowVisible(next) && IsWindowEnabled(next))
      Activate(next);
    else
      for (HWND t : TopLevelWindows()) {
        auto tw = Find(t);
        if (tw && !tw->system && t != h && tw->thread == me.thread && (tw->style & WS_VISIBLE)) {
          Activate(t);
          break;
        }
      }
  }
}

}  // namespace

// Lets other parts of the library hold the same lock, as the scroll-bar lookup does.
std::recursive_mutex& TableLock() { return g_lock; }

// The result keeps the Window object alive, but not the window: after a Send, a second Find tells
// whether the handle still exists.
std::shared_ptr<Window> Find(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto it = g_windows.find(h);
  if (it == g_windows.end()) return nullptr;
  return it->second;
}

// Find for API entry points, where a bad handle must also set the last error.
std::shared_ptr<Window> Need(HWND h) {
  auto w = Find(h);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Returns a copy, so callers can run callbacks and destroy windows while walking it. They check
// each handle with Find, since it may have died meanwhile.
std::vector<HWND> TopLevelWindows() {
  EnsureDesktop();
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_top;
}

HWND Desktop() {
  EnsureDesktop();
  return g_desktop;
}

// Looks up a class by name, ignoring case, or by atom. A program's own class for this instance
// wins at once; a system or CS_GLOBALCLASS match is used when there is none. A program can thus
// register its own "Button" over the system's.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
  RegisterSystemClasses();
  if (!name) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  std::shared_ptr<WindowClass> global;
  for (auto& c : g_classes) {
    bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                      : EqualNoCase(c->name, name);
    if (!match) continue;
    if (!c->system && c->instance == instance) return c;
    if (c->system || (c->style & CS_GLOBALCLASS)) global = c;
  }
  return global;
}

void RegisterSystemClass(const char16_t* name, WNDPROC proc, UINT style, int wnd_extra, HCURSOR cursor,
                         HBRUSH background, ATOM atom) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  // Zero asks for the next free atom; a fixed one is given where the class name is itself a
  // number.
  c->atom = atom ? atom : g_next_atom++;
  c->style = style | CS_GLOBALCLASS;
  c->proc = proc;
  c->wnd_extra = wnd_extra;
  c->cursor = cursor;
  c->background = background;
  c->system = true;
  g_classes.push_back(c);
}

void RegisterSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    // A class background may be a colour index plus one instead of a brush handle. The one is
    // added so that colour 0 does not look like no brush.
    auto brush = [](int c) { return reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(c + 1)); };
    // The names #32769 and #32770 are atoms written as text: 32769 is 0x8001 and 32770 is 0x8002.
    RegisterSystemClass(u"#32769", SystemWindowProc, 0, 0, arrow, brush(COLOR_BACKGROUND), 0x8001);
    RegisterSystemClass(u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, arrow, nullptr,
                        0x8002);
    RegisterSystemClass(u"Shell_TrayWnd", SystemWindowProc, 0, 0, arrow, brush(COLOR_BTNFACE));
    RegisterSystemClass(u"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 8, arrow, nullptr);
    RegisterSystemClass(u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 8, beam, nullptr);
    RegisterSystemClass(u"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 8, arrow, nullptr);
    RegisterSystemClass(u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 8, arrow, nullptr);
    RegisterSystemClass(u"ComboLBox", ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, 8, arrow, nullptr);
    RegisterSystemClass(u"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 8, arrow, nullptr);
    RegisterSystemClass(u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 8, arrow, nullptr);
    RegisterSystemClass(u"msctls_trackbar32", TrackbarProc, CS_DBLCLKS, 8, arrow, nullptr);
    RegisterSystemClass(u"msctls_updown32", UpDownProc, CS_DBLCLKS, 8, arrow, nullptr);
    RegisterSystemClass(u"SysTabControl32", TabProc, CS_DBLCLKS, 8, arrow, nullptr);
    RegisterSystemClass(u"SysTreeView32", TreeViewProc, CS_DBLCLKS, 8, arrow, nullptr);
    RegisterSystemClass(u"tooltips_class32", ToolTipProc, CS_SAVEBITS, 8, arrow, nullptr);
  });
}

bool ClassIs(HWND h, const char16_t* name) {
  auto w = Find(h);
  return w && w->cls && EqualNoCase(w->cls->name, name);
}

// Width of the border on each side, plus the caption at the top. One of the frame styles counts,
// the thickest first, and the edge styles add to it. A captioned window with WS_THICKFRAME gets 4,
// 4 + 19 = 23, 4, 4; without the thick frame it gets 3, 22, 3, 3.
RECT Insets(DWORD style, DWORD exstyle) {
  int frame = 0;
  if ((style & WS_THICKFRAME) != 0)
    frame = 4;
  else if ((style & WS_DLGFRAME) != 0 || (exstyle & WS_EX_DLGMODALFRAME) != 0)
    frame = 3;
  else if ((style & WS_BORDER) != 0)
    frame = 1;
  if (exstyle & WS_EX_CLIENTEDGE) frame += 2;
  if (exstyle & WS_EX_STATICEDGE) frame += 1;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be compared; testing
  // for non-zero would give bordered windows a caption.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  return RECT{frame, frame + caption, frame, frame};
}

// A child's rect is relative to its parent's client area, so this and ClientOrigin call each other
// up the parent chain. A parent at 100,100 with insets 4 and 23 has its client origin at 104,123,
// and a child at 10,10 lies at 114,133 on the screen.
RECT ScreenRect(HWND h) {
  auto w = Find(h);
  if (!w) return RECT{};
  RECT r = w->rect;
  if ((w->style & WS_CHILD) && w->parent) {
    POINT o = ClientOrigin(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  return r;
}

POINT ClientOrigin(HWND h) {
  auto w = Find(h);
  if (!w || w->hwnd == g_desktop) return POINT{0, 0};
  RECT r = ScreenRect(h);
  RECT in = Insets(w->style, w->exstyle);
  return POINT{r.left + in.left, r.top + in.top};
}

SIZE ClientSize(HWND h) {
  auto w = Find(h);
  if (!w) return SIZE{0, 0};
  RECT in = Insets(w->style, w->exstyle);
  LONG cx = (w->rect.right - w->rect.left) - in.left - in.right;
  LONG cy = (w->rect.bottom - w->rect.top) - in.top - in.bottom;
  // A window smaller than its frame has an empty client area: 5 pixels wide with 4 on each side
  // gives 0, not -3.
  return SIZE{std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// A window counts as visible when it and its parents up to the top-level window have WS_VISIBLE.
// The walk ends there, so a hidden owner makes no difference.
bool IsVisibleChain(HWND h) {
  for (auto w = Find(h); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return false;
  // An unknown handle skips the loop altogether and must still answer false.
  return Find(h) != nullptr;
}

// The same walk for WS_DISABLED. IsWindowEnabled differs: it looks at the window's own flag alone.
bool IsEnabledChain(HWND h) {
  for (auto w = Find(h); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return Find(h) != nullptr;
}

HWND TopLevelOf(HWND h) {
  auto w = Find(h);
  while (w && (w->style & WS_CHILD) && w->parent) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

// A window is not its own descendant, so callers that mean the window or anything in it test for
// equality as well. Owned windows do not count.
bool IsDescendant(HWND ancestor, HWND h) {
  auto w = Find(h);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == ancestor) return true;
    w = Find(w->parent);
  }
  return false;
}

HWND HitWindow(POINT pt, LRESULT* hit) {
  *hit = HTNOWHERE;
  for (HWND t : TopLevelWindows()) {
    auto w = Find(t);
    if (!w || !(w->style & WS_VISIBLE) || !Contains(ScreenRect(t), pt)) continue;
    // A disabled top-level window stops the search, so a click on it does not reach windows behind
    // it. HTERROR is what makes the default WM_SETCURSOR handling beep.
    if (w->style & WS_DISABLED) {
      *hit = HTERROR;
      return t;
    }
    if (HWND r = HitBelow(t, pt, hit)) return r;
  }
  // Nothing accepted the point; the hit code is still HTNOWHERE.
  return Desktop();
}

// Drops what the calling thread's state holds on a dying window: focus, capture and timers. The
// fields are cleared directly, with no message to the window.
void WindowGone(HWND h) {
  ThreadState& me = Me();
  if (me.focus == h) me.focus = nullptr;
  if (me.capture == h) me.capture = nullptr;
  me.timers.erase(
      std::remove_if(me.timers.begin(), me.timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
      me.timers.end());
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

// Checks the structure, refuses a duplicate and stores a copy of the settings. The returned atom
// can be used in place of the name.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || wc->cbClsExtra < 0 ||
      wc->cbWndExtra < 0 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisterSystemClasses();
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  for (auto& c : g_classes) {
    // Just a program class of the same instance clashes; a system class of the same name does not,
    // which is what lets FindClass prefer the program's own.
    bool same = IS_INTRESOURCE(wc->lpszClassName) ? false : EqualNoCase(c->name, wc->lpszClassName);
    if (same && !c->system && c->instance == wc->hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WindowClass>();
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? std::u16string() : std::u16string(wc->lpszClassName);
  c->atom = g_next_atom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cls_extra = wc->cbClsExtra;
  c->wnd_extra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // Class extra bytes start as zero and are shared by the windows of the class.
  c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  g_classes.push_back(c);
  return c->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Fills in the size that RegisterClassExW checks, and no small icon.
  WNDCLASSEXW ex{sizeof ex,         wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,    wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

// Removes one of the instance's own classes; system classes are skipped and so reported as not
// existing.
BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  for (auto it = g_classes.begin(); it != g_classes.end(); ++it) {
    auto& c = *it;
    if (c->system || c->instance != instance) continue;
    bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                      : EqualNoCase(c->name, name);
    if (!match) continue;
    // Windows are compared by class object, not by name, so windows of another class with the same
    // name do not block the removal.
    for (auto& [h, w] : g_windows)
      if (w->cls == c) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
      }
    g_classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW out) {
  auto c = FindClass(name, instance);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->cls_extra;
  out->cbWndExtra = c->wnd_extra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;
  // Hands back the caller's own name pointer, so no string has to be kept alive for it.
  out->lpszClassName = name;
  out->hIconSm = nullptr;
  // The atom serves as the non-zero success value.
  return c->atom;
}

int WINAPI GetClassNameW(HWND h, LPWSTR buffer, int max) {
  auto w = Need(h);
  if (!w || !buffer || max <= 0) return 0;
  std::u16string n = w->cls ? w->cls->name : std::u16string();
  // Leaves room for the terminator: "ScrollBar" with max 5 gives "Scro" and returns 4.
  int len = std::min<int>(static_cast<int>(n.size()), max - 1);
  std::copy(n.begin(), n.begin() + len, buffer);
  buffer[len] = 0;
  return len;
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND h, int index) {
  auto w = Need(h);
  if (!w || !w->cls) return 0;
  auto& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE:
      return c.style;
    case GCW_ATOM:
      return c.atom;
  }
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Checks the class and parent, fills in the Window, puts it in the tables and then sends
// WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE before showing it. Handlers can refuse or destroy
// the window on the way, so the handle is looked up again before it is returned.
HWND WINAPI CreateWindowExW(DWORD exstyle, LPCWSTR class_name, LPCWSTR name, DWORD style, int x, int y,
                            int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  EnsureDesktop();
  auto cls = FindClass(class_name, instance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // A message-only window is handled like one without a parent, so it is listed among the
  // top-level windows.
  if (parent == HWND_MESSAGE) parent = nullptr;
  std::shared_ptr<Window> pw = parent ? Find(parent) : nullptr;
  if (parent && !pw) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !pw) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  auto w = std::make_shared<Window>();
  w->thread = GetCurrentThreadId();
  w->cls = cls;
  // Held back until creation has finished, so the window stays hidden during WM_CREATE and
  // ShowInternal sees a real change from hidden to shown.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exstyle = exstyle;
  w->instance = instance;
  w->proc = cls->proc;
  w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child the menu argument carries the control's id.
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else if (pw) {
    // An owner must be a top-level window, so a control given here stands for the window it sits
    // in.
    w->owner = TopLevelOf(parent);
  }
  if (!(style & WS_CHILD)) {
    if (x == CW_USEDEFAULT) {
      // Default positions step by 24 pixels: 32, 56 and so on up to 200, then 32 again. The given
      // y is ignored along with x.
      x = y = 32 + 24 * (g_cascade++ % 8);
    }
    if (cx == CW_USEDEFAULT) cx = 640, cy = 480;
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    // The window goes into the tables before its first message, because the handlers need a handle
    // that Find knows. A new child goes behind its earlier siblings, a new top-level window in
    // front of the others.
    w->hwnd = NewHandle();
    g_windows[w->hwnd] = w;
    if (style & WS_CHILD)
      pw->children.push_back(w->hwnd);
    else
      g_top.insert(g_top.begin(), w->hwnd);
  }
  HWND h = w->hwnd;
  // Holds the position after defaults were filled in, and the style as the caller gave it,
  // WS_VISIBLE included. The structure lists cy before cx and y before x.
  CREATESTRUCTW cs{param, instance,   menu,   parent, cy, cx, y, x, static_cast<LONG>(style),
                   name,  class_name, exstyle};
  // A refusal this early skips WM_DESTROY: the window gets WM_NCDESTROY and is removed.
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    SendNcDestroy(h);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // By now WM_NCCREATE has succeeded, so the full sequence with WM_DESTROY runs.
    DestroyWindow(h);
    return nullptr;
  }
  // The WM_CREATE handler may have destroyed the window even though it did not return -1.
  if (!Find(h)) return nullptr;
  w->created = true;
  SIZE sz = ClientSize(h);
  Send(h, WM_SIZE, 0, MAKELPARAM(sz.cx, sz.cy));
  RECT r = w->rect;
  Send(h, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if ((style & WS_VISIBLE) && Find(h)) ShowInternal(h, true, true, true);
  return Find(h) ? h : nullptr;
}

// Order of work: owned windows, hiding, loss of focus and timers, then WM_DESTROY down the tree
// and WM_NCDESTROY back up. The second pass removes the handles, so during the first the tree can
// still be reached.
BOOL WINAPI DestroyWindow(HWND h) {
  auto w = Need(h);
  if (!w || w->system) return FALSE;
  // Reached when a handler calls DestroyWindow again for a window that is already going.
  if (w->destroying) return TRUE;
  w->destroying = true;
  for (HWND t : TopLevelWindows()) {
    auto tw = Find(t);
    if (tw && tw->owner == h) DestroyWindow(t);
  }
  // Hiding first passes the focus and activation on while the window still exists.
  if (w->style & WS_VISIBLE) ShowInternal(h, false, false, false);
  WindowGone(h);
  ThreadState& me = Me();
  // Covers a focus that hiding did not move, for example when the window was already hidden.
  if (me.focus && IsDescendant(h, me.focus)) me.focus = nullptr;
  SendDestroy(h);
  SendNcDestroy(h);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND h) { return Find(h) != nullptr; }

LONG_PTR WINAPI GetWindowLongPtrW(HWND h, int index) { return GetLong(h, index, sizeof(LONG_PTR)); }
LONG_PTR WINAPI SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
  return SetLong(h, index, value, sizeof(LONG_PTR));
}
// The same storage read 4 bytes wide; a pointer-sized field is cut to its low 32 bits.
LONG WINAPI GetWindowLongW(HWND h, int index) { return static_cast<LONG>(GetLong(h, index, sizeof(LONG))); }
LONG WINAPI SetWindowLongW(HWND h, int index, LONG value) {
  return static_cast<LONG>(SetLong(h, index, value, sizeof(LONG)));
}

// An owner is reported for WS_POPUP windows alone; an owned overlapped window gets null here,
// though GetWindow with GW_OWNER still finds the owner.
HWND WINAPI GetParent(HWND h) {
  auto w = Need(h);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Moves a child to a new parent and returns the old one. With no parent, the desktop or an unknown
// window as the target, or for a window that is not a child, nothing is changed and the old value
// is still returned.
HWND WINAPI SetParent(HWND child, HWND parent) {
  auto w = Need(child);
  if (!w) return nullptr;
  HWND old = (w->style & WS_CHILD) ? w->parent : Desktop();
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!parent || parent == Desktop()) return old;
  auto pw = Find(parent);
  if (!pw || !(w->style & WS_CHILD)) return old;
  // Has to come before the parent is replaced, since the old list is found through it.
  Unlink(w);
  w->parent = parent;
  // The child becomes the topmost in its new parent.
  pw->children.insert(pw->children.begin(), child);
  return old;
}

HWND WINAPI GetAncestor(HWND h, UINT flags) {
  auto w = Need(h);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return (w->style & WS_CHILD) ? w->parent : Desktop();
    case GA_ROOT:
      return TopLevelOf(h);
    case GA_ROOTOWNER: {
      HWND r = TopLevelOf(h);
      // Goes from owner to owner: for a message box owned by a dialog that the main window owns,
      // the result is the main window.
      for (auto rw = Find(r); rw && rw->owner; rw = Find(rw->owner)) r = rw->owner;
      return r;
    }
  }
  return nullptr;
}

HWND WINAPI GetWindow(HWND h, UINT cmd) {
  auto w = Need(h);
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  // The list runs from top to bottom, so GW_HWNDNEXT goes to the window below and GW_HWNDPREV to
  // the one above.
  const std::vector<HWND>* sib = SiblingsOf(w);
  if (!sib || sib->empty()) return nullptr;
  auto it = std::find(sib->begin(), sib->end(), h);
  switch (cmd) {
    case GW_HWNDFIRST:
      return sib->front();
    case GW_HWNDLAST:
      return sib->back();
    case GW_HWNDNEXT:
      return (it == sib->end() || it + 1 == sib->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == sib->end() || it == sib->begin()) ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND WINAPI GetDesktopWindow(void) { return Desktop(); }

BOOL WINAPI IsChild(HWND parent, HWND h) { return IsDescendant(parent, h) ? TRUE : FALSE; }

namespace {
// Visits a window before its own children and works on copies of the lists, so the callback may
// destroy windows. A false from the callback ends the walk at every level.
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  std::vector<HWND> kids;
  if (auto w = Find(parent)) kids = w->children;
  for (HWND c : kids) {
    if (!Find(c)) continue;
    if (!proc(c, lp)) return false;
    if (!EnumDescendants(c, proc, lp)) return false;
  }
  return true;
}
}  // namespace

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  if (!parent) return EnumWindows(proc, lp);
  EnumDescendants(parent, proc, lp);
  // TRUE even when the callback stopped the walk; EnumWindows does the same.
  return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  for (HWND t : TopLevelWindows())
    if (Find(t) && !proc(t, lp)) break;
  return TRUE;
}

// Searches from the topmost window down. A null class or title matches anything; the class name
// ignores case, while the title must match exactly. The stored text is compared, with no
// WM_GETTEXT sent.
HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR title) {
  for (HWND t : TopLevelWindows()) {
    auto w = Find(t);
    if (!w) continue;
    if (class_name) {
      bool match = IS_INTRESOURCE(class_name)
                       ? w->cls && w->cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name))
                       : w->cls && EqualNoCase(w->cls->name, class_name);
      if (!match) continue;
    }
    if (title && w->text != title) continue;
    return t;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND h, LPDWORD pid) {
  auto w = Need(h);
  if (!w) return 0;
  if (pid) *pid = GetCurrentProcessId();
  // A window with no thread recorded reports the calling thread.
  return w->thread ? w->thread : GetCurrentThreadId();
}

BOOL WINAPI ShowWindow(HWND h, int cmd) {
  auto w = Need(h);
  if (!w) return FALSE;
  // Read before the change, since the result tells whether the window was shown earlier. It is the
  // window's own flag, not that of its parents.
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (cmd) {
    case SW_HIDE:
      ShowInternal(h, false, false, true);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
      ShowInternal(h, true, false, true);
      break;
    // The remaining commands, such as SW_SHOW and SW_SHOWNORMAL, show the window and activate it.
    default:
      ShowInternal(h, true, true, true);
      break;
  }
  return was;
}

BOOL WINAPI IsWindowVisible(HWND h) { return IsVisibleChain(h) ? TRUE : FALSE; }

BOOL WINAPI EnableWindow(HWND h, BOOL enable) {
  auto w = Need(h);
  if (!w) return FALSE;
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing to change, so no WM_ENABLE is sent. For enable = TRUE on an enabled window both sides
  // are false and the call ends here.
  if (!enable == !!was_disabled) return was_disabled;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (enable)
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
      w->style |= WS_DISABLED;
  }
  // A disabled window must not keep the keyboard or the mouse, so both are taken away before it
  // hears WM_ENABLE.
  if (!enable) {
    ThreadState& me = Me();
    if (me.focus && (me.focus == h || IsDescendant(h, me.focus))) SetFocusInternal(nullptr);
    if (me.capture == h) ReleaseCapture();
  }
  Send(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateWindow(h, nullptr, true, true);
  return was_disabled;
}

BOOL WINAPI IsWindowEnabled(HWND h) {
  auto w = Find(h);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Moves, sizes, reorders, shows or hides in one call. The window may adjust the position in
// WM_WINDOWPOSCHANGING; rect and z-order change together under the lock, and repainting and
// WM_WINDOWPOSCHANGED follow.
BOOL WINAPI SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = Need(h);
  if (!w) return FALSE;
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  // Parts that are to stay get their current values, so handlers see real numbers and the
  // rectangle below can be built from wp alone.
  if (flags & SWP_NOMOVE) wp.x = w->rect.left, wp.y = w->rect.top;
  if (flags & SWP_NOSIZE) wp.cx = w->rect.right - w->rect.left, wp.cy = w->rect.bottom - w->rect.top;
  if (!(flags & SWP_NOSENDCHANGING)) Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // Taken before the change, to repaint the area the window leaves.
  RECT old = ScreenRect(h);
  bool moved = false, sized = false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    RECT r{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    moved = r.left != w->rect.left || r.top != w->rect.top;
    sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
            (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
      if (auto* sib = SiblingsOf(w)) {
        // The window is taken out before the place is looked up. Moving A behind B in A B C leaves
        // B C and then gives B A C.
        sib->erase(std::remove(sib->begin(), sib->end(), h), sib->end());
        if (wp.hwndInsertAfter == HWND_BOTTOM) {
          // The end of the list is the bottom of the z-order.
          sib->push_back(h);
        } else if (wp.hwndInsertAfter == HWND_TOP || wp.hwndInsertAfter == HWND_TOPMOST ||
                   wp.hwndInsertAfter == HWND_NOTOPMOST) {
          // HWND_TOPMOST and HWND_NOTOPMOST act like HWND_TOP; there is no separate layer of
          // topmost windows.
          sib->insert(sib->begin(), h);
        } else {
          auto it = std::find(sib->begin(), sib->end(), wp.hwndInsertAfter);
          // A window not found among the siblings counts as the top.
          sib->insert(it == sib->end() ? sib->begin() : it + 1, h);
        }
      }
    }
  }
  // Comes after the new rectangle is stored, so the window appears in its new place.
  if (flags & SWP_SHOWWINDOW) ShowInternal(h, true, !(flags & SWP_NOACTIVATE), false);
  if (flags & SWP_HIDEWINDOW) ShowInternal(h, false, false, false);
  if (!(flags & SWP_NOREDRAW) && (moved || sized) && (w->style & WS_VISIBLE)) {
    if ((w->style & WS_CHILD) && w->parent) {
      // The vacated area belongs to the parent, so it is converted to the parent's client
      // coordinates.
      POINT o = ClientOrigin(w->parent);
      OffsetRect(&old, -o.x, -o.y);
      InvalidateWindow(w->parent, &old, true, false);
    }
    w->frame = true;
    InvalidateWindow(h, nullptr, true, true);
  }
  // DefWindowProcW turns this into WM_SIZE and WM_MOVE; a window that handles it without passing
  // it on does not get those two.
  Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND h) {
  // Changes the z-order alone; without SWP_SHOWWINDOW, SetWindowPos activates nothing.
  return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL WINAPI GetWindowRect(HWND h, LPRECT r) {
  if (!Need(h) || !r) return FALSE;
  *r = ScreenRect(h);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND h, LPRECT r) {
  if (!Need(h) || !r) return FALSE;
  SIZE s = ClientSize(h);
  *r = RECT{0, 0, s.cx, s.cy};
  return TRUE;
}

// The reverse of ClientSize, using the same Insets: a 200 x 100 client area with a thick frame and
// caption needs a window of 208 x 127. The unnamed argument has no effect on the result.
BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL, DWORD exstyle) {
  if (!r) return FALSE;
  RECT in = Insets(style, exstyle);
  r->left -= in.left;
  r->top -= in.top;
  r->right += in.right;
  r->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND h, LPPOINT p) {
  if (!Need(h) || !p) return FALSE;
  POINT o = ClientOrigin(h);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND h, LPPOINT p) {
  if (!Need(h) || !p) return FALSE;
  POINT o = ClientOrigin(h);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

// A null window stands for the screen. From a client origin of 104,123 to the screen, 104 and 123
// are added. The shift is also returned, x in the low word and y in the high one, even when pts is
// null.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  POINT a = from ? ClientOrigin(from) : POINT{0, 0};
  POINT b = to ? ClientOrigin(to) : POINT{0, 0};
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < n; ++i) pts[i].x += dx, pts[i].y += dy;
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WINAPI WindowFromPoint(POINT p) {
  LRESULT hit;
  return HitWindow(p, &hit);
}

// The point and the children's rects are both relative to the parent's client area, so no
// conversion is needed. It looks at direct children alone and counts hidden and disabled ones too,
// unlike HitBelow. A point outside gives null, one between the children gives the parent.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT p) {
  auto w = Need(parent);
  if (!w) return nullptr;
  SIZE s = ClientSize(parent);
  if (p.x < 0 || p.y < 0 || p.x >= s.cx || p.y >= s.cy) return nullptr;
  for (HWND c : std::vector<HWND>(w->children)) {
    auto cw = Find(c);
    if (cw && Contains(cw->rect, p)) return c;
  }
  return parent;
}

// Goes through a message so that a window procedure can keep its text in its own way; reading the
// text does the same.
BOOL WINAPI SetWindowTextW(HWND h, LPCWSTR text) {
  if (!Need(h)) return FALSE;
  return Send(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND h, LPWSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  // Emptied first, so the caller has a valid string even when the window is gone.
  buffer[0] = 0;
  if (!Need(h)) return 0;
  return static_cast<int>(Send(h, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthW(HWND h) {
  if (!Need(h)) return 0;
  return static_cast<int>(Send(h, WM_GETTEXTLENGTH, 0, 0));
}

// What a window does with messages its own procedure passes on. Several cases send further
// messages: a close command becomes WM_CLOSE, a right click WM_CONTEXTMENU, and a position change
// WM_SIZE and WM_MOVE.
LRESULT WINAPI DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = Find(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      // The name can also be a resource number in place of a pointer, which must not be read as
      // text. A window that does not pass WM_NCCREATE on starts without a title.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        std::lock_guard<std::recursive_mutex> lock(g_lock);
        w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_SETTEXT: {
      std::lock_guard<std::recursive_mutex> lock(g_lock);
      w->text = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
      w->frame = true;
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lp);
      if (!out || wp == 0) return 0;
      std::u16string t;
      {
        std::lock_guard<std::recursive_mutex> lock(g_lock);
        t = w->text;
      }
      // The count in wParam includes the terminator, so at most wp - 1 characters are copied.
      size_t n = std::min(t.size(), static_cast<size_t>(wp) - 1);
      std::copy(t.begin(), t.begin() + n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair draws nothing of its own but marks the area as painted, so that WM_PAINT does not
      // come back.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls ? w->cls->background : nullptr;
      // Zero tells the sender that the background was not erased.
      if (!b) return 0;
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, b);
      return 1;
    }
    case WM_NCHITTEST: {
      // Screen coordinates, read as signed values.
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT wr = ScreenRect(h);
      if (!Contains(wr, p)) return HTNOWHERE;
      POINT o = ClientOrigin(h);
      SIZE s = ClientSize(h);
      if (p.x >= o.x && p.y >= o.y && p.x < o.x + s.cx && p.y < o.y + s.cy) return HTCLIENT;
      // For a window at 100,100 with a thick frame and caption, the client area starts at y = 123:
      // rows 104 to 122 are caption, and 100 to 103 are border.
      if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < o.y && p.y >= o.y - GetSystemMetrics(SM_CYCAPTION))
        return HTCAPTION;
      return HTBORDER;
    }
    case WM_SETCURSOR: {
      // The parent has the first say; if it returns non-zero, the child leaves the cursor alone.
      if ((w->style & WS_CHILD) && w->parent && Send(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      // The cast to short keeps the sign, as HTERROR is negative and would not match an unsigned
      // word.
      short hit = static_cast<short>(LOWORD(lp));
      if (hit == HTERROR) {
        WORD mouse = HIWORD(lp);
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) MessageBeep(0);
        return FALSE;
      }
      if (hit == HTCLIENT && w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      if (hit != HTCLIENT) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are for the system's own use and must be masked off
      // before comparing.
      if ((wp & 0xFFF0) == SC_CLOSE) Send(h, WM_CLOSE, 0, 0);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // Reached when a parent passes the colour message on: the control gets the text and
      // background colours set in its DC, plus the brush to fill with. Edit and list boxes use the
      // window colour.
      bool window_colour = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, SysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, SysColor(window_colour ? COLOR_WINDOW : COLOR_BTNFACE));
      // A scroll bar's track takes the scroll-bar colour.
      const int colour = window_colour                 ? COLOR_WINDOW
                         : msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR
                                                       : COLOR_BTNFACE;
      return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
    }
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The mouse message has client coordinates, while WM_CONTEXTMENU carries screen ones.
      ClientToScreen(h, &p);
      Send(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP: {
      // Passed up to the parent, or to the owner of a top-level window, until a procedure handles
      // it.
      HWND up = (w->style & WS_CHILD) ? w->parent : w->owner;
      if (up) Send(up, msg, wp, lp);
      return msg == WM_HELP ? TRUE : 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_F1) {
        HELPINFO hi{sizeof hi, HELPINFO_WINDOW, static_cast<int>(w->id), h, 0, Me().cursor_pos};
        Send(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent) {
        // A parent's non-zero answer is final; otherwise the click activates the window.
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return 1;  // MA_ACTIVATE
    case WM_ACTIVATE:
      // A top-level window that becomes active takes the focus itself, unless its own procedure
      // puts it elsewhere.
      if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_CHILD)) SetFocusInternal(h);
      return 0;
    case WM_CANCELMODE:
      if (Me().capture == h) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // Only a flag set by the caller holds these back; an unchanged size is still reported.
      if (pos && !(pos->flags & SWP_NOSIZE)) {
        SIZE s = ClientSize(h);
        Send(h, WM_SIZE, 0, MAKELPARAM(s.cx, s.cy));
      }
      if (pos && !(pos->flags & SWP_NOMOVE)) Send(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
      return 0;
    }
    case WM_NCPAINT:
    // For WM_NCACTIVATE, non-zero lets the title bar change its state.
    case WM_NCACTIVATE:
      return TRUE;
    case WM_QUERYDRAGICON:
      return 0;
  }
  return 0;
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(h, msg, wp, lp);
}

// The frame, edge and caption sizes match the numbers in Insets and have to stay in step with
// them. An index not listed gives 0.
int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return kScreenWidth;
    case SM_CYSCREEN:
      return kScreenHeight;
    case SM_CYFULLSCREEN:
      return kScreenHeight - kTaskBarHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_SWAPBUTTON:
      return 0;
  }
  return 0;
}

// Colours not listed come out black, which is how COLOR_WINDOWTEXT and COLOR_BTNTEXT get theirs.
COLORREF kelpwin::user::SysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR:
      return RGB(200, 200, 200);
    case COLOR_BACKGROUND:
      return RGB(0, 99, 177);
    case COLOR_ACTIVECAPTION:
      return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION:
      return RGB(191, 205, 219);
    case COLOR_MENU:
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
      return RGB(100, 100, 100);
    case COLOR_BTNSHADOW:
      return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
      return RGB(109, 109, 109);
    case COLOR_HIGHLIGHT:
      return RGB(0, 120, 215);
    case COLOR_3DDKSHADOW:
      return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
      return RGB(227, 227, 227);
    case COLOR_INFOBK:
      return RGB(255, 255, 225);
    case COLOR_HOTLIGHT:
      return RGB(0, 102, 204);
    case COLOR_APPWORKSPACE:
      return RGB(171, 171, 171);
  }
  return RGB(0, 0, 0);
}

DWORD WINAPI GetSysColor(int index) { return SysColor(index); }

HBRUSH WINAPI GetSysColorBrush(int index) {
  static std::mutex m;
  static std::map<int, HBRUSH> brushes;
  std::lock_guard<std::mutex> lock(m);
  // One brush is made per colour index on first use and then shared, so callers do not own what
  // they receive.
  auto& b = brushes[index];
  if (!b) b = gdi::MakeStockBrush(SysColor(index));
  return b;
}

BOOL WINAPI SetRect(LPRECT r, int l, int t, int ri, int b) {
  if (!r) return FALSE;
  *r = RECT{l, t, ri, b};
  return TRUE;
}
BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
// A null pointer counts as empty, as does a rectangle whose sides meet or cross.
BOOL WINAPI IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL WINAPI PtInRect(const RECT* r, POINT p) { return r && Contains(*r, p); }
BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
  return TRUE;
}
BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
  return TRUE;
}
// The result is built in a local, so d may be the same rectangle as a or b. Rectangles that merely
// touch, such as 0 to 10 and 10 to 20, do not intersect: d becomes all zeros and the result is
// FALSE.
BOOL WINAPI IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.right <= r.left || r.bottom <= r.top) {
    *d = RECT{};
    return FALSE;
  }
  *d = r;
  return TRUE;
}
BOOL WINAPI UnionRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // An empty rectangle adds nothing: joining 0,0,0,0 with 50,50,60,60 gives 50,50,60,60 and does
  // not stretch to the origin.
  if (IsRectEmpty(a)) {
    *d = *b;
  } else if (IsRectEmpty(b)) {
    *d = *a;
  } else {
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(d);
}
BOOL WINAPI CopyRect(LPRECT d, const RECT* s) {
  if (!d || !s) return FALSE;
  *d = *s;
  return TRUE;
}
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
