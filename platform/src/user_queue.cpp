// The thread's message queue: sent and posted messages, retrieval with
// filters (posted and input messages first, then WM_PAINT, then timers on the
// tick clock), translation and dispatch; focus, activation, capture, key
// state and the cursor; and the routing of the user's mouse and keyboard
// input to the window that would receive it.
#include <algorithm>
#include <cstring>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

std::mutex g_threads_lock;
// Weak entries: the state belongs to its thread through t_me and goes away with it, after which
// ThreadOf returns null for that id.
std::map<DWORD, std::weak_ptr<ThreadState>> g_threads;
thread_local std::shared_ptr<ThreadState> t_me;

std::mutex g_registered_lock;
std::map<std::u16string, UINT> g_registered;  // upper-cased name -> message
UINT g_next_message = 0xC100;

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// A null filter takes everything, a window takes its own messages and those of its descendants,
// and -1 takes only messages without a window.
bool WindowMatches(HWND filter, HWND h) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return h == nullptr;
  return h == filter || IsDescendant(filter, h);
}

// The first window of the thread, in z-order and parents before children,
// that waits for WM_PAINT.
HWND PaintCandidate(HWND h, DWORD thread, HWND filter) {
  auto w = Find(h);
  // A hidden window ends the search for its whole subtree, so visible children of a hidden parent
  // are not painted.
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->thread == thread && w->invalid && !w->system && WindowMatches(filter, h)) return h;
  for (HWND c : std::vector<HWND>(w->children))
    if (HWND r = PaintCandidate(c, thread, filter)) return r;
  return nullptr;
}

// Returns 0 for a key that yields no character, which TranslateMessage relies on. Shift changes
// letters only: 'A' gives "a" without it and "A" with it.
char16_t CharOfKey(UINT vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(shift ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<char16_t>(vk);
  if (vk >= 0x60 && vk <= 0x69) return static_cast<char16_t>('0' + vk - 0x60);
  switch (vk) {
    case VK_SPACE:
      return u' ';
    case VK_RETURN:
      return u'\r';
    case VK_BACK:
      return 8;
    case VK_TAB:
      return u'\t';
    case VK_ESCAPE:
      return 27;
    case 0xBC:
      return u',';
    case 0xBD:
    case 0x6D:
      return u'-';
    case 0xBE:
    case 0x6E:
      return u'.';
  }
  return 0;
}

}  // namespace

// Creates the calling thread's state on first use and registers it, so that other threads can post
// to it.
ThreadState& Me() {
  if (!t_me) {
    t_me = std::make_shared<ThreadState>();
    t_me->thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_threads_lock);
    g_threads[t_me->thread] = t_me;
  }
  return *t_me;
}

std::shared_ptr<ThreadState> ThreadOf(DWORD thread) {
  if (thread == GetCurrentThreadId()) {
    // Called for its effect: t_me is null until the state has been created.
    Me();
    return t_me;
  }
  std::lock_guard<std::mutex> lock(g_threads_lock);
  auto it = g_threads.find(thread);
  return it == g_threads.end() ? nullptr : it->second.lock();
}

DWORD Now() { return GetTickCount(); }

// Built from the key table, which InputMouse updates before it posts: a button-down message
// therefore includes its own button and a button-up does not.
WPARAM MouseKeyFlags() {
  ThreadState& me = Me();
  WPARAM f = 0;
  if (me.keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (me.keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (me.keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (me.keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (me.keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Calls the window procedure directly on the calling thread. The table lock covers only the lookup
// and is released before the call, as a handler may run for long or send further messages.
LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    auto win = Find(h);
    if (!win) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    proc = win->proc;
  }
  Trace(h, msg, w, l, false);
  return proc ? proc(h, msg, w, l) : 0;
}

// Queues the message for the thread that owns the window, or for the calling thread if h is null.
// It is stamped with the current tick and the poster's cursor position, and fails if the owning
// thread's state is gone.
bool Post(HWND h, UINT msg, WPARAM w, LPARAM l) {
  std::shared_ptr<ThreadState> target;
  if (h) {
    auto win = Find(h);
    if (!win) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target = ThreadOf(win->thread);
  } else {
    Me();
    target = t_me;
  }
  if (!target) return false;
  Trace(h, msg, w, l, true);
  ThreadState& me = Me();
  MSG m{h, msg, w, l, Now(), me.cursor_pos};
  std::lock_guard<std::mutex> lock(target->m);
  target->posted.push_back(m);
  return true;
}

void NotifyParent(HWND control, WORD code) {
  auto w = Find(control);
  if (!w || !w->parent) return;
  // The control's id goes in the low word and the code in the high word: id 5 with code 2 gives
  // 0x20005.
  Send(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

LRESULT SendNotify(HWND control, NMHDR* header, UINT code) {
  auto w = Find(control);
  if (!w || !w->parent) return 0;
  header->hwndFrom = control;
  header->idFrom = w->id;
  header->code = code;
  return Send(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header));
}

// Looks for a message in the order posted, quit, paint, timer, and returns false at once if there
// is none; waiting is left to the callers. Paint and timer messages are never queued: they are
// made here from the state of the windows and timers.
bool Fetch(MSG* msg, HWND hwnd, UINT min, UINT max, bool remove) {
  ThreadState& me = Me();
  {
    std::lock_guard<std::mutex> lock(me.m);
    for (auto it = me.posted.begin(); it != me.posted.end();) {
      // Messages for windows that no longer exist are dropped on the way, whatever the filter.
      // Those without a window stay.
      if (it->hwnd && !Find(it->hwnd)) {
        it = me.posted.erase(it);
        continue;
      }
      if (InRange(it->message, min, max) && WindowMatches(hwnd, it->hwnd)) {
        *msg = *it;
        if (remove) me.posted.erase(it);
        me.last_time = msg->time;
        me.last_pos = msg->pt;
        return true;
      }
      ++it;
    }
    // Reached only when no posted message matches, so messages posted before or after
    // PostQuitMessage are still delivered first. A filter on a particular window holds the quit
    // back.
    if (me.quit && InRange(WM_QUIT, min, max) && (!hwnd || hwnd == reinterpret_cast<HWND>(-1))) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(me.quit_code), 0, Now(), me.cursor_pos};
      if (remove) me.quit = false;
      return true;
    }
  }
  if (InRange(WM_PAINT, min, max)) {
    for (HWND t : TopLevelWindows()) {
      HWND p = PaintCandidate(t, me.thread, hwnd);
      if (!p) continue;
      // A window that never validates its area is painted a bounded
      // number of times in a row, then taken as painted.
      if (p == me.paint_window && ++me.paint_repeats > 1000) {
        ValidateRect(p, nullptr);
        me.paint_repeats = 0;
        continue;
      }
      if (p != me.paint_window) me.paint_window = p, me.paint_repeats = 0;
      *msg = MSG{p, WM_PAINT, 0, 0, Now(), me.cursor_pos};
      // Nothing is taken off here, even with remove set: the window is offered again until
      // BeginPaint or ValidateRect clears its invalid flag.
      return true;
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    DWORD now = Now();
    Timer* best = nullptr;
    for (Timer& t : me.timers) {
      // The signed difference keeps the comparison right when the tick count wraps: with now at 5
      // and due at 0xFFFFFFFB it is 10, so the timer is due.
      if (static_cast<int32_t>(now - t.due) < 0 || !WindowMatches(hwnd, t.hwnd)) continue;
      if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (best) {
      *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, me.cursor_pos};
      // Counted from now and not from the old due time, so periods missed in a busy stretch give
      // one message, not a burst.
      if (remove) best->due = now + best->elapse;
      return true;
    }
  }
  return false;
}

// Makes one thing happen when the queue is empty: the next script step, else the release of one
// held button or key. Returns false when nothing is left, which tells GetMessageW that waiting is
// pointless.
bool Idle() {
  std::function<void()> step;
  if (TakeScriptStep(step)) {
    step();
    return true;
  }
  ThreadState& me = Me();
  // The user lets go of what is still held.
  static const UINT kButtons[][2] = {
      {VK_LBUTTON, WM_LBUTTONUP}, {VK_RBUTTON, WM_RBUTTONUP}, {VK_MBUTTON, WM_MBUTTONUP}};
  for (auto& b : kButtons)
    if (me.keys[b[0]] & 0x80) {
      InputMouse(b[1], me.cursor_pos);
      return true;
    }
  // Starts above the mouse buttons, which were handled just before. InputKey clears the down bit,
  // so each key is released once.
  for (UINT vk = 8; vk < 256; ++vk)
    if (me.keys[vk] & 0x80) {
      InputKey(WM_KEYUP, vk);
      return true;
    }
  return false;
}

void PushModal(HWND h) { Me().modal.push_back(h); }

// Forgets the give-up count too, so a later modal window with the same handle starts again with
// the mild close.
void PopModal(HWND h) {
  ThreadState& me = Me();
  me.modal.erase(std::remove(me.modal.begin(), me.modal.end(), h), me.modal.end());
  me.give_ups.erase(h);
}

void GiveUp() {
  ThreadState& me = Me();
  MarkRanDry();
  if (me.modal.empty()) return;
  HWND h = me.modal.back();
  // The count before the increment is used: the first attempt on the innermost modal window passes
  // false to CloseModal, later ones true.
  int n = me.give_ups[h]++;
  CloseModal(h, n > 0);
}

void Activate(HWND h) {
  ThreadState& me = Me();
  if (me.active == h) return;
  HWND old = me.active;
  // Set before any message goes out, so a handler that asks for the active window sees the new one
  // and a repeated call for it returns at once.
  me.active = h;
  if (old && Find(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(h));
  }
  // The handlers of the old window may have destroyed h or activated another window; then h is not
  // told that it is active.
  if (h && Find(h) && me.active == h) {
    // Activation brings the window to the top of the z-order.
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    Send(h, WM_NCACTIVATE, TRUE, 0);
    Send(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  }
}

HWND SetFocusInternal(HWND h) {
  ThreadState& me = Me();
  HWND old = me.focus;
  if (h == old) return old;
  if (h) {
    if (!Find(h)) return nullptr;
    // A window that is disabled or minimised, or stands in one, takes no
    // focus.
    for (HWND w = h; w;) {
      // Climbs from h to its top-level window, stopping at the first one without WS_CHILD, so an
      // owner's state does not matter.
      auto win = Find(w);
      if (!win) return nullptr;
      if (win->style & (WS_DISABLED | WS_MINIMIZE)) return nullptr;
      if (!(win->style & WS_CHILD)) break;
      w = win->parent;
    }
    HWND top = TopLevelOf(h);
    if (me.active != top) {
      Activate(top);
      // The activation handlers may already have given h the focus; sending the messages again
      // would report it twice.
      if (me.focus == h) return old;
    }
  }
  me.focus = h;
  if (old && Find(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; WM_SETFOCUS would then be untrue.
  if (me.focus != h) return old;
  if (h) Send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

// Updates cursor position and button state first, so both are right even when no window takes the
// message. Then it finds the target, activates its top-level window on a press, recognises double
// clicks and posts the result.
void InputMouse(UINT message, POINT screen) {
  ThreadState& me = Me();
  me.cursor_pos = screen;
  switch (message) {
    case WM_LBUTTONDOWN:
      me.keys[VK_LBUTTON] = 0x80;
      break;
    case WM_LBUTTONUP:
      me.keys[VK_LBUTTON] = 0;
      break;
    case WM_RBUTTONDOWN:
      me.keys[VK_RBUTTON] = 0x80;
      break;
    case WM_RBUTTONUP:
      me.keys[VK_RBUTTON] = 0;
      break;
    case WM_MBUTTONDOWN:
      me.keys[VK_MBUTTON] = 0x80;
      break;
    case WM_MBUTTONUP:
      me.keys[VK_MBUTTON] = 0;
      break;
  }
  LRESULT hit = HTCLIENT;
  // With capture there is no hit test and no WM_SETCURSOR: the message goes to that window as a
  // client message, and its coordinates may be negative or beyond its size.
  HWND target = me.capture;
  if (!target) {
    target = HitWindow(screen, &hit);
    if (!target || target == Desktop()) return;
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), message));
    if (hit == HTERROR || hit == HTNOWHERE) return;
  }
  bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
  if (down) {
    HWND top = TopLevelOf(target);
    if (me.active != top && IsWindowEnabled(top)) {
      LRESULT how = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                         MAKELPARAM(static_cast<WORD>(hit), message));
      auto tw = Find(top);
      // The press is swallowed: no activation and no button message.
      if (how == 4 /* MA_NOACTIVATEANDEAT */) return;
      if (how != 3 /* MA_NOACTIVATE */ && tw && !(tw->exstyle & WS_EX_NOACTIVATE)) Activate(top);
    }
    auto w = Find(target);
    bool dbl_class = w && w->cls && (w->cls->style & CS_DBLCLKS);
    DWORD now = Now();
    if (dbl_class && me.click_window == target && me.click_message == message && now - me.click_time <= 500 &&
        std::abs(screen.x - me.click_pos.x) <= 4 && std::abs(screen.y - me.click_pos.y) <= 4) {
      // The same distance fits all three buttons: 0x201 becomes 0x203 and 0x204 becomes 0x206.
      message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      // Forgotten after a double click, so a third quick press counts as a first one.
      me.click_window = nullptr;
    } else {
      me.click_window = target;
      me.click_message = message;
      me.click_time = now;
      me.click_pos = screen;
    }
  }
  // The handlers called above may have destroyed the target.
  if (!Find(target)) return;
  if (hit != HTCLIENT) {
    // Moves the message into the non-client range, 0x201 to 0xA1. Such messages carry the hit code
    // and screen coordinates, not key flags and client coordinates.
    Post(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
         MAKELPARAM(screen.x, screen.y));
    return;
  }
  POINT o = ClientOrigin(target);
  Post(target, message, MouseKeyFlags(), MAKELPARAM(screen.x - o.x, screen.y - o.y));
}

void InputKey(UINT message, UINT vk) {
  ThreadState& me = Me();
  vk &= 0xFF;
  bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // Bit 0x80 means held and bit 1 is the toggle, which flips on a fresh press but not on a repeat:
  // from 0, press gives 0x81, repeat 0x81, release 1, the next press 0x80.
  bool was_down = (me.keys[vk] & 0x80) != 0;
  if (down)
    me.keys[vk] = static_cast<BYTE>(0x80 | (was_down ? (me.keys[vk] & 1) : ((me.keys[vk] & 1) ^ 1)));
  else
    me.keys[vk] &= 1;
  HWND target = me.focus ? me.focus : me.active;
  if (!target) return;
  // Repeat count 1 and the key code from bit 16: 'A' gives 0x410001. Below, bit 30 tells that the
  // key was down before and bit 31 that it is going up.
  LPARAM lp = 1 | (static_cast<LPARAM>(vk) << 16);
  if (!down) lp |= static_cast<LPARAM>(0xC0000000u);
  if (was_down && down) lp |= 0x40000000;
  Post(target, message, vk, lp);
}

void InputChar(char16_t c) {
  ThreadState& me = Me();
  HWND target = me.focus ? me.focus : me.active;
  if (target) Post(target, WM_CHAR, c, 1);
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

LRESULT WINAPI SendMessageW(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (h == reinterpret_cast<HWND>(0xFFFF)) {
    for (HWND t : TopLevelWindows()) Send(t, msg, w, l);
    return 0;
  }
  return Send(h, msg, w, l);
}

BOOL WINAPI PostMessageW(HWND h, UINT msg, WPARAM w, LPARAM l) { return Post(h, msg, w, l) ? TRUE : FALSE; }

BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM w, LPARAM l) {
  auto target = ThreadOf(thread);
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MSG m{nullptr, msg, w, l, Now(), POINT{}};
  std::lock_guard<std::mutex> lock(target->m);
  target->posted.push_back(m);
  return TRUE;
}

void WINAPI PostQuitMessage(int code) {
  ThreadState& me = Me();
  std::lock_guard<std::mutex> lock(me.m);
  me.quit = true;
  me.quit_code = code;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Need(hwnd)) return -1;
  ThreadState& me = Me();
  for (;;) {
    // Tries the queue again after each idle step, since a step may have posted something. Modal
    // windows are given up only when no step is left, and WM_QUIT is made up last.
    if (Fetch(msg, hwnd, min, max, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (Idle()) continue;
    if (!me.modal.empty()) {
      GiveUp();
      continue;
    }
    // Nobody will ever send anything: the waiting loop is told to quit.
    MarkRanDry();
    *msg = MSG{nullptr, WM_QUIT, 0, 0, Now(), me.cursor_pos};
    return FALSE;
  }
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
  if (!msg) return FALSE;
  bool remove = (flags & PM_REMOVE) != 0;
  if (Fetch(msg, hwnd, min, max, remove)) return TRUE;
  // Only an unfiltered peek lets the script move on, and by a single step, so a loop that polls
  // for certain messages does not use up the user's input.
  if (!hwnd && !min && !max && Idle()) return Fetch(msg, hwnd, min, max, remove) ? TRUE : FALSE;
  return FALSE;
}

BOOL WINAPI WaitMessage(void) {
  MSG m;
  // Does not block: with nothing waiting it performs one idle step and returns, and the caller's
  // loop comes round again.
  if (Fetch(&m, nullptr, 0, 0, false)) return TRUE;
  Idle();
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  ThreadState& me = Me();
  char16_t c = CharOfKey(static_cast<UINT>(msg->wParam), (me.keys[VK_SHIFT] & 0x80) != 0);
  if (!c || (me.keys[VK_CONTROL] & 0x80)) return FALSE;
  MSG m{msg->hwnd, msg->message == WM_KEYDOWN ? static_cast<UINT>(WM_CHAR) : static_cast<UINT>(WM_SYSCHAR),
        c,         msg->lParam,
        msg->time, msg->pt};
  std::lock_guard<std::mutex> lock(me.m);
  // Put at the front so the character is read right after its key, ahead of messages already
  // posted.
  me.posted.push_front(m);
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback goes to the callback and not to the window procedure; this also serves
  // timers without a window, which the next check would drop.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD WINAPI GetMessagePos(void) {
  POINT p = Me().last_pos;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(Me().last_time); }

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_registered_lock);
  auto& m = g_registered[Upper(name)];
  // A new name starts at 0 in the map and takes the next number, the first being 0xC100; a known
  // one, in whatever case, keeps its number.
  if (!m) m = g_next_message++;
  return m;
}

UINT_PTR WINAPI SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (h && !Need(h)) return 0;
  ThreadState& me = Me();
  // Very short periods are raised to the minimum, so a timer set to 0 is not due on each fetch.
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  for (Timer& t : me.timers)
    if (t.hwnd == h && t.id == id && (h || id)) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = Now() + elapse;
      return h ? id : t.id;
    }
  Timer t;
  t.hwnd = h;
  // Without a window the id passed in is replaced by a fresh one, unless it named an existing
  // timer above; the caller needs the returned id for KillTimer.
  t.id = h ? id : me.next_timer_id++;
  t.elapse = elapse;
  t.proc = proc;
  t.due = Now() + elapse;
  me.timers.push_back(t);
  return h ? (id ? id : 1) : t.id;
}

BOOL WINAPI KillTimer(HWND h, UINT_PTR id) {
  ThreadState& me = Me();
  // Searches the calling thread's timers only, so a timer has to be killed on the thread that set
  // it.
  auto it = std::find_if(me.timers.begin(), me.timers.end(),
                         [&](const Timer& t) { return t.hwnd == h && t.id == id; });
  if (it == me.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  me.timers.erase(it);
  return TRUE;
}

HWND WINAPI SetFocus(HWND h) {
  if (h && !Need(h)) return nullptr;
  return SetFocusInternal(h);
}

HWND WINAPI GetFocus(void) { return Me().focus; }
HWND WINAPI GetActiveWindow(void) { return Me().active; }

HWND WINAPI SetActiveWindow(HWND h) {
  if (h && !Need(h)) return nullptr;
  HWND old = Me().active;
  Activate(h ? TopLevelOf(h) : nullptr);
  return old;
}

HWND WINAPI GetForegroundWindow(void) { return Me().active; }
BOOL WINAPI SetForegroundWindow(HWND h) {
  if (!Need(h)) return FALSE;
  Activate(TopLevelOf(h));
  return TRUE;
}

HWND WINAPI SetCapture(HWND h) {
  ThreadState& me = Me();
  HWND old = me.capture;
  if (h && !Need(h)) return old;
  // Changed before the old window is told, so its handler sees the new state. ReleaseCapture keeps
  // the same order.
  me.capture = h;
  if (old && old != h && Find(old)) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL WINAPI ReleaseCapture(void) {
  ThreadState& me = Me();
  HWND old = me.capture;
  me.capture = nullptr;
  if (old && Find(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture(void) { return Me().capture; }

SHORT WINAPI GetKeyState(int vk) {
  BYTE k = Me().keys[vk & 0xFF];
  // The high bits make the result negative while the key is held, and bit 0 carries the toggle
  // state.
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

SHORT WINAPI GetAsyncKeyState(int vk) {
  return static_cast<SHORT>((Me().keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

HCURSOR WINAPI SetCursor(HCURSOR c) {
  ThreadState& me = Me();
  HCURSOR old = me.cursor;
  me.cursor = c;
  return old;
}

HCURSOR WINAPI GetCursor(void) { return Me().cursor; }

BOOL WINAPI GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = Me().cursor_pos;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  Me().cursor_pos = POINT{x, y};
  return TRUE;
}

// InputMouse uses the same 500 as a literal; the two have to change together.
UINT WINAPI GetDoubleClickTime(void) { return 500; }

BOOL WINAPI MessageBeep(UINT) {
  RecordBeep();
  return TRUE;
}
