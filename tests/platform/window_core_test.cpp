// Windows, window longs, message routing, the queue's order, timers on the
// frozen clock, focus and activation, and where the user's mouse input goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;
using kelptest::CountOf;
using kelptest::ReceivedLog;

// Windows of a recording class write the messages they receive to ReceivedLog, and the tests check
// what arrived, where and in which order. A test acts through Win32 calls or through the ui
// helpers, which run the queue, move the clock and play the user's mouse. The log is shared, so
// tests clear it just before the step they measure; otherwise messages from creating windows would
// be counted too. Time moves when a test advances it, which makes timer and double-click limits
// exact to the millisecond.
class WindowTest : public kelptest::UiTest {
 protected:
  // The base set-up comes first, then the class is registered, since Top and Child create their
  // windows from it. Its 16 extra bytes serve the window-long checks, and CS_DBLCLKS is what lets
  // its windows get WM_LBUTTONDBLCLK.
  void SetUp() override {
    UiTest::SetUp();
    ReceivedLog().clear();
    ASSERT_NE(kelptest::RegisterRecordingClass(u"KelpTestWindow", 16, CS_DBLCLKS), 0);
  }
  HWND Top(DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, HWND owner = nullptr) {
    return CreateWindowExW(0, u"KelpTestWindow", u"top", style, 100, 100, 300, 200, owner, nullptr, nullptr,
                           nullptr);
  }
  // For a child window the menu argument carries the control's id. A style passed in replaces the
  // default, so a caller that wants a visible child must name WS_VISIBLE again.
  HWND Child(HWND parent, int id, int x, int y, DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, u"KelpTestWindow", u"child", WS_CHILD | style, x, y, 50, 30, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
};

LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l);
// Holds the procedure that Subclass passes messages on to. It is filled from the return value of
// SetWindowLongPtrW when the child is subclassed.
WNDPROC g_previous = nullptr;
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  // This one message is answered here and goes no further, so a result of 77 proves that the new
  // procedure was reached.
  if (m == WM_USER + 7) return 77;
  return CallWindowProcW(g_previous, h, m, w, l);
}

TEST_F(WindowTest, LongsStylesSubclassingAndTheOrderOfDestruction) {
  HWND top = Top();
  HWND child = Child(top, 42, 10, 10);
  HWND grandchild = Child(child, 43, 1, 1);
  ASSERT_TRUE(top && child && grandchild);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), child);
  EXPECT_TRUE(IsChild(top, grandchild));

  // Extra bytes, user data and the bounds of the extra area.
  EXPECT_EQ(SetWindowLongPtrW(top, 8, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, 8), 0x1234);
  // 0 is also a valid stored value, so the last error is cleared first and then tells failure from
  // an empty slot.
  SetLastError(0);
  // Offset 12 lies inside the area, but eight bytes from there would end at 20, past the 16.
  EXPECT_EQ(GetWindowLongPtrW(top, 12), 0);
  EXPECT_EQ(GetLastError(), 1413u) << "ERROR_INVALID_INDEX past the window's extra bytes";
  SetWindowLongPtrW(top, GWLP_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 99);

  // A style change is announced to the window.
  ReceivedLog().clear();
  SetWindowLongPtrW(top, GWL_EXSTYLE, WS_EX_CONTEXTHELP);
  EXPECT_EQ(CountOf(WM_STYLECHANGING, top), 1);
  EXPECT_EQ(CountOf(WM_STYLECHANGED, top), 1);
  EXPECT_EQ(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, WS_EX_CONTEXTHELP);

  // Subclassing: the new procedure sees messages first and passes the rest on.
  g_previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(SendMessageW(child, WM_USER + 7, 0, 0), 77);
  EXPECT_TRUE(SetWindowTextW(child, u"renamed"));
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(child, text, 16), 7);
  EXPECT_EQ(std::u16string(text), u"renamed");
  EXPECT_EQ(GetWindowTextW(child, text, 4), 3) << "cut to the buffer";

  // WM_DESTROY goes parents first, WM_NCDESTROY children first.
  ReceivedLog().clear();
  // The child is still subclassed here. It appears in the log because Subclass hands these
  // messages on to the recording procedure.
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<HWND> destroy, nc;
  // The log keeps the order of arrival, so comparing whole vectors checks the sequence as well as
  // the windows.
  for (auto& r : ReceivedLog()) {
    if (r.msg == WM_DESTROY) destroy.push_back(r.hwnd);
    if (r.msg == WM_NCDESTROY) nc.push_back(r.hwnd);
  }
  EXPECT_EQ(destroy, (std::vector<HWND>{top, child, grandchild}));
  EXPECT_EQ(nc, (std::vector<HWND>{grandchild, child, top}));
  EXPECT_FALSE(IsWindow(child));
  SetLastError(0);
  EXPECT_EQ(SendMessageW(child, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), 1400u) << "ERROR_INVALID_WINDOW_HANDLE";
}

TEST_F(WindowTest, TheQueueGivesPostedMessagesThenPaintThenDueTimers) {
  HWND top = Top();
  // Running the queue first clears what creating the window left behind, so the steps below meet
  // just what this test adds.
  ui::Pump();
  // The timer and the invalid area are set up before the posts, the reverse of the order they come
  // out in. Priority must therefore decide, not age.
  SetTimer(top, 5, 100, nullptr);
  InvalidateRect(top, nullptr, TRUE);
  PostMessageW(top, WM_USER + 1, 1, 0);
  PostMessageW(top, WM_USER + 2, 2, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE))
      << "a filter skips earlier messages";
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  // Dispatching lets the window paint and so validate its area. Until that happens WM_PAINT would
  // keep coming back, and the empty queue checked next would not be reached.
  DispatchMessageW(&m);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "painted; the timer is not due yet";
  // The timer's period is 100 and the clock has stood still since SetTimer, so this makes it due
  // exactly.
  kelp::sandbox::AdvanceTickCount(100);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "the timer starts again from now";

  // A message posted to a window that is gone is dropped.
  HWND other = Top();
  // The message is still waiting in the queue when its window is destroyed.
  PostMessageW(other, WM_USER + 3, 0, 0);
  DestroyWindow(other);
  ui::Pump();
  EXPECT_EQ(CountOf(WM_USER + 3), 0);

  // A thread that waits with nothing left to happen is told to quit.
  KillTimer(top, 5);
  // GetMessageW returns FALSE for WM_QUIT, which is how a message loop learns to end.
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_TRUE(ui::ScriptRanDry());
}

int g_timer_calls = 0;
// The callback gets no pointer to the test, so it counts in a global that the test sets to 0
// before starting the timer.
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_timer_calls; }

TEST_F(WindowTest, TimersFollowTheFrozenClock) {
  HWND top = Top();
  ui::Pump();
  ReceivedLog().clear();
  EXPECT_EQ(SetTimer(top, 1, 1000, nullptr), 1u);
  ui::Wait(999);
  EXPECT_EQ(CountOf(WM_TIMER, top), 0);
  ui::Wait(1);
  EXPECT_EQ(CountOf(WM_TIMER, top), 1);
  // The clock goes from 1000 to 3500, past the due times 2000 and 3000, yet the count rises by
  // one.
  ui::Wait(2500);
  EXPECT_EQ(CountOf(WM_TIMER, top), 2) << "one message however late; the next one a period after it";
  EXPECT_TRUE(KillTimer(top, 1));
  // The first call removed the timer, so the second finds nothing to remove and reports failure.
  EXPECT_FALSE(KillTimer(top, 1));
  ui::Wait(5000);
  EXPECT_EQ(CountOf(WM_TIMER, top), 2);

  g_timer_calls = 0;
  // Without a window the system picks the timer's id, so the returned value is the one KillTimer
  // needs.
  UINT_PTR id = SetTimer(nullptr, 0, 50, CountTimer);
  EXPECT_NE(id, 0u);
  ui::Wait(50);
  EXPECT_EQ(g_timer_calls, 1) << "a timer procedure is called instead of a window's";
  KillTimer(nullptr, id);
}

TEST_F(WindowTest, FocusAndActivationFollowShowingEnablingAndDestroying) {
  HWND owner = Top();
  HWND a = Child(owner, 1, 0, 0);
  HWND b = Child(owner, 2, 60, 0);
  SetFocus(a);
  EXPECT_EQ(GetFocus(), a);
  ReceivedLog().clear();
  SetFocus(b);
  EXPECT_EQ(GetFocus(), b);
  ASSERT_GE(ReceivedLog().size(), 2u);
  // The search takes the first WM_KILLFOCUS from whichever window, and the check below then shows
  // that it was a that lost the focus.
  auto kill = std::find_if(ReceivedLog().begin(), ReceivedLog().end(),
                           [&](auto& r) { return r.msg == WM_KILLFOCUS; });
  auto set = std::find_if(ReceivedLog().begin(), ReceivedLog().end(),
                          [&](auto& r) { return r.msg == WM_SETFOCUS && r.hwnd == b; });
  // Both entries must exist before they are dereferenced and their positions compared.
  ASSERT_TRUE(kill != ReceivedLog().end() && set != ReceivedLog().end());
  EXPECT_EQ(kill->hwnd, a);
  EXPECT_EQ(reinterpret_cast<HWND>(kill->wp), b) << "WM_KILLFOCUS names the window that gets the focus";
  EXPECT_LT(kill - ReceivedLog().begin(), set - ReceivedLog().begin());

  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetFocus(), owner) << "hiding the focus hands it to the parent";
  // The focus has moved to the owner by now, so a needs it back before disabling it can show
  // anything.
  SetFocus(a);
  EnableWindow(a, FALSE);
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";

  // WS_POPUP without WS_CHILD makes the window argument an owner and not a containing parent.
  HWND popup = Top(WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_EQ(GetParent(popup), owner) << "a popup's parent is its owner";
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), owner) << "activation returns to the owner";
  DestroyWindow(owner);
}

TEST_F(WindowTest, MouseInputGoesToTheWindowUnderThePointerAsTheSystemRoutesIt) {
  HWND top = Top();
  // The children lie side by side, at x 10 to 60, 100 to 150 and 200 to 250, so a click on one
  // cannot land on another.
  HWND enabled = Child(top, 1, 10, 10);
  HWND disabled = Child(top, 2, 100, 10, WS_VISIBLE | WS_DISABLED);
  // This window is of the system's Static class and does not write to the log; a click let through
  // shows up in the count of top.
  HWND label = CreateWindowExW(0, u"Static", u"label", WS_CHILD | WS_VISIBLE, 200, 10, 50, 20, top, nullptr,
                               nullptr, nullptr);
  ui::Pump();
  auto clicks_on = [&](HWND h) { return CountOf(WM_LBUTTONDOWN, h); };
  ReceivedLog().clear();
  ui::Click(enabled);
  EXPECT_EQ(clicks_on(enabled), 1);
  EXPECT_EQ(CountOf(WM_SETCURSOR, enabled), 3)
      << "each mouse message (move, down, up) is announced with WM_SETCURSOR";
  ui::Click(disabled);
  EXPECT_EQ(clicks_on(disabled), 0);
  EXPECT_EQ(clicks_on(top), 1) << "a disabled child's clicks go to its parent";
  ui::Click(label);
  EXPECT_EQ(clicks_on(top), 2) << "a static control without SS_NOTIFY lets the click through";

  // The window with the capture gets the mouse wherever it is.
  SetCapture(enabled);
  ui::Click(label);
  EXPECT_EQ(clicks_on(enabled), 2);
  ReleaseCapture();

  // Two clicks in quick succession on a window whose class asks for it.
  ReceivedLog().clear();
  ui::DoubleClick(enabled);
  EXPECT_EQ(CountOf(WM_LBUTTONDBLCLK, enabled), 1);
  // The pause parts the next click from the double click before it. The two clicks that follow
  // then pair up and bring the count to 2.
  ui::Wait(600);
  ui::Click(enabled);
  ui::Click(enabled);
  EXPECT_EQ(CountOf(WM_LBUTTONDBLCLK, enabled), 2);
  // A click right after a double click starts a new pair and is not a second double. The wait of
  // 501 then passes the usual limit of 500 milliseconds, so the last click stands alone and the
  // count stays 2.
  ui::Click(enabled);
  ui::Wait(501);
  ui::Click(enabled);
  EXPECT_EQ(CountOf(WM_LBUTTONDBLCLK, enabled), 2) << "too slow for a double click";
}

TEST_F(WindowTest, PaintingRecordsWhatTheWindowDraws) {
  HWND top = Top();
  // The first paint must be over before drawing starts, because its background erase is the first
  // of the three records expected below.
  ui::Pump();
  HDC dc = GetDC(top);
  RECT r{0, 0, 40, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &r, red);
  // The text colour and background mode belong to the device context, and the DrawText record must
  // carry the values in force at the call.
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, u"&Hello world", -1, &r, DT_SINGLELINE | DT_CENTER);
  ReleaseDC(top, dc);
  DeleteObject(red);
  // The window's first paint erased its background; GetDC adds to that record.
  auto drawn = ui::Drawing(top);
  // The count is asserted before the entries are indexed: the white erase, the red fill, then the
  // text.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].brush, RGB(255, 255, 255));
  EXPECT_EQ(drawn[1].op, "FillRect");
  EXPECT_EQ(drawn[1].brush, RGB(255, 0, 0));
  EXPECT_EQ(drawn[2].op, "DrawText");
  EXPECT_EQ(drawn[2].text, u"Hello world") << "the mnemonic prefix is not drawn";
  EXPECT_EQ(drawn[2].text_color, RGB(0, 0, 255));
  EXPECT_TRUE(drawn[2].transparent);

  // BeginPaint starts a new record and validates the area.
  InvalidateRect(top, nullptr, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  PAINTSTRUCT ps;
  BeginPaint(top, &ps);
  EndPaint(top, &ps);
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
  // The three earlier entries are gone, and the single one left comes from BeginPaint, since the
  // test draws nothing between it and EndPaint.
  ASSERT_EQ(ui::Drawing(top).size(), 1u) << "the class background erased in BeginPaint";
  EXPECT_EQ(ui::Drawing(top)[0].op, "FillRect");
}

}  // namespace
