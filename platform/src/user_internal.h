// Shared inside the window system: window classes and windows, the thread's
// queue and input state, control states, geometry, the dialog manager's
// helpers and the user script.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sandbox_ui.h"
#include "platform/src/internal.h"

namespace kelpwin::gdi {
struct Bitmap;
}

namespace kelpwin::user {

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L

// ---- classes
struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0, wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;  // registered by the layer: found whatever the instance
  std::vector<BYTE> extra;
};

// The state a built-in control keeps.
struct ControlState {
  virtual ~ControlState() = default;
};
struct BasicState : ControlState {
  HFONT font = nullptr;
};

struct DialogState {
  HFONT font = nullptr;
  bool own_font = false;
  int base_x = 8, base_y = 16;
  bool modal = false, ended = false;
  INT_PTR result = 0;
  int give_ups = 0;  // times the script ran dry while it was the innermost modal window
  HWND saved_focus = nullptr;
  HINSTANCE instance = nullptr;
  int def_id = 0;
  HWND disabled_owner = nullptr;  // the owner a modal dialog disabled
};

struct Window {
  HWND hwnd = nullptr;
  DWORD thread = 0;
  std::shared_ptr<WindowClass> cls;
  std::u16string text;
  DWORD style = 0, exstyle = 0;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  HWND parent = nullptr, owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  RECT rect{};                 // in the parent's client coordinates, or the screen's
  std::vector<BYTE> extra;
  bool created = false, destroying = false;
  bool invalid = false, erase = false, frame = false;
  RECT update{};
  bool system = false;  // the desktop and the task bar
  std::shared_ptr<DialogState> dialog;
  std::shared_ptr<ControlState> control;
  std::vector<kelp::sandbox::ui::GdiRecord> drawing;
  bool dialog_texture = false;  // EnableThemeDialogTexture: the tab body's texture
  // The window's own vertical scroll bar (SB_VERT): a scroll-bar control
  // inside it (a multi-line edit's), none for other windows.
  HWND own_vertical_bar = nullptr;
  // The pixels of the client area, made when the window is first drawn on.
  std::shared_ptr<gdi::Bitmap> surface;
};

// ---- the window table
std::recursive_mutex& TableLock();
std::shared_ptr<Window> Find(HWND h);
// Sets ERROR_INVALID_WINDOW_HANDLE when h is no window.
std::shared_ptr<Window> Need(HWND h);
std::vector<HWND> TopLevelWindows();  // z-order, top first
HWND Desktop();
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);
// The layer's own classes (controls, dialogs, common controls) are registered
// on first use.
void RegisterSystemClasses();
void RegisterSystemClass(const char16_t* name, WNDPROC proc, UINT style, int wnd_extra, HCURSOR cursor,
                         HBRUSH background, ATOM atom = 0);
bool ClassIs(HWND h, const char16_t* name);

// The control state of type T of a window, made on first use.
template <class T>
std::shared_ptr<T> State(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(h);
  if (!w) return nullptr;
  auto s = std::dynamic_pointer_cast<T>(w->control);
  if (!s) {
    s = std::make_shared<T>();
    w->control = s;
  }
  return s;
}

// ---- geometry
RECT Insets(DWORD style, DWORD exstyle);  // non-client widths of each side
POINT ClientOrigin(HWND h);               // in screen coordinates
RECT ScreenRect(HWND h);
SIZE ClientSize(HWND h);
bool IsVisibleChain(HWND h);
bool IsEnabledChain(HWND h);
HWND TopLevelOf(HWND h);
bool IsDescendant(HWND ancestor, HWND h);
// The deepest visible, enabled window under a screen point, asking
// WM_NCHITTEST on the way (HTTRANSPARENT passes on); `hit` gets the answer.
HWND HitWindow(POINT screen, LRESULT* hit);

// ---- messages
LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l);
bool Post(HWND h, UINT msg, WPARAM w, LPARAM l);
// WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY to the parent with the header filled from the control.
LRESULT SendNotify(HWND control, NMHDR* header, UINT code);
void Trace(HWND h, UINT msg, WPARAM w, LPARAM l, bool posted);

// ---- the thread's queue and input state
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  DWORD due = 0;
};

struct ThreadState {
  DWORD thread = 0;
  std::mutex m;  // guards `posted`: other threads post into it
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  UINT_PTR next_timer_id = 1;
  HWND focus = nullptr, active = nullptr, capture = nullptr;
  HCURSOR cursor = nullptr;
  POINT cursor_pos{400, 300};
  BYTE keys[256] = {};
  DWORD last_time = 0;
  POINT last_pos{};
  // double-click detection
  HWND click_window = nullptr;
  UINT click_message = 0;
  DWORD click_time = 0;
  POINT click_pos{};
  std::vector<HWND> modal;  // modal dialogs and sheets, innermost last
  std::map<HWND, int> give_ups;
  HWND paint_window = nullptr;  // the last window sent WM_PAINT, and how often in a row
  int paint_repeats = 0;
};
ThreadState& Me();
std::shared_ptr<ThreadState> ThreadOf(DWORD thread);
DWORD Now();
WPARAM MouseKeyFlags();

// Takes the next message matching the filter: posted and input messages,
// then WM_PAINT, then due timers. False when there is none.
bool Fetch(MSG* msg, HWND hwnd, UINT min, UINT max, bool remove);
// The thread waits for input: runs one script step or releases held input.
// False when the user has nothing more to do.
bool Idle();
// The user gave up while `modal` was the innermost modal window: close it.
void GiveUp();
void PushModal(HWND h);
void PopModal(HWND h);

// Focus and activation.
HWND SetFocusInternal(HWND h);
void Activate(HWND h);
void WindowGone(HWND h);  // clears focus, capture, activation and timers of a destroyed window

// ---- painting
void InvalidateWindow(HWND h, const RECT* rect, bool erase, bool children);
// A DC for the client area (or the whole window) that records into the
// window's drawing list; released by ReleaseDC.
HDC MakeWindowDC(HWND h, bool client, const RECT* clip);
COLORREF SysColor(int index);
// The pixels of a window's client area, as its client DCs draw them (made or
// resized to the client area on first use); null for no window.
std::shared_ptr<gdi::Bitmap> ClientSurface(HWND h);
// The theme's tab texture at row y of a part `height` rows high (0x00RRGGBB).
uint32_t ThemeTabTexture(int y, int height);
// A dialog whose background is the theme's tab texture, and its painting.
bool DialogTextureOn(HWND h);
void PaintDialogTexture(HWND h, HDC dc);

// ---- fonts and text
struct FontInfo {
  LOGFONTW lf{};
  LONG em = 11;
  bool japanese = false;  // a Japanese face (JapaneseFace)
};
bool JapaneseFace(const LOGFONTW& lf);
FontInfo FontOf(HFONT font);  // the DEFAULT_GUI_FONT for null or a handle that is no font
TEXTMETRICW MetricsOf(const FontInfo& f);
int CharWidth(const FontInfo& f, char16_t c);
SIZE TextExtent(const FontInfo& f, std::u16string_view text);
HFONT DefaultGuiFont();
// Base units of a dialog font: average character width and height.
void DialogBaseUnits(HFONT font, int* x, int* y);

// ---- controls
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ToolTipProc(HWND, UINT, WPARAM, LPARAM);
// The font a control was given (WM_SETFONT), kept for all built-in controls.
HFONT ControlFont(HWND h);
void SetControlFont(HWND h, HFONT font);
// Paints a control's frame and background through a DC of its own and hands
// back the DC for the rest (EndControlPaint releases it).
HDC BeginControlPaint(HWND h, PAINTSTRUCT* ps, UINT ctlcolor);
// An arrow button in `box`: raised, its arrow pointing up or left (`first`)
// or down or right, grey while `enabled` is false (a scroll bar's ends, a
// combo box's drop-down button).
void PaintArrow(HDC dc, const RECT& box, bool vertical, bool first, bool enabled);
void EndControlPaint(HWND h, PAINTSTRUCT* ps);
std::u16string StripPrefix(const std::u16string& text);
// State readers for Describe().
void DescribeControl(HWND h, kelp::sandbox::ui::WindowState& out);
bool IsSheet(HWND h);
HWND SheetCurrentPage(HWND sheet);
HWND SheetTab(HWND sheet);
// The user's picks on lists and combos.
void UserPickList(HWND list, int index, bool dbl);
void UserPickCombo(HWND combo, int index);
RECT ListItemRect(HWND list, int index);  // client coordinates; empty when not shown
RECT TabItemRect(HWND tab, int index);

// ---- the dialog manager
// A parsed DLGTEMPLATE or DLGTEMPLATEEX, every length checked.
struct ResName {
  bool is_id = false;
  WORD id = 0;
  std::u16string name;
};
struct DialogItemTemplate {
  DWORD help_id = 0, style = 0, exstyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  ResName cls, title;
  std::vector<BYTE> data;
};
struct DialogTemplate {
  bool ex = false;
  DWORD help_id = 0, style = 0, exstyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  ResName menu, cls;
  std::u16string title;
  WORD point_size = 0, weight = FW_NORMAL;
  BYTE italic = 0, charset = DEFAULT_CHARSET;
  std::u16string face;
  std::vector<DialogItemTemplate> items;
};
bool ParseDialogTemplate(const BYTE* data, size_t size, DialogTemplate& out);
// The template of a resource, bounded by the resource's size.
bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out);
// The font of a template's dialog (DS_SETFONT), made anew; null without one.
HFONT TemplateFont(const DialogTemplate& t);
// The base units of a template's dialog: those of its own font.
void TemplateBaseUnits(const DialogTemplate& t, int* x, int* y);
// Builds the window of a dialog; the owner of a popup is `parent`'s top-level
// window. Null when a control cannot be created (unless DS_NOFAILCREATE).
HWND CreateDialogFrom(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool modal);
// Runs a modal loop for a dialog or sheet until it ends; `ended` is asked
// after every message.
void RunModalLoop(HWND window, const std::function<bool()>& ended);
// Writes a DLGTEMPLATE in memory (for the layer's own dialogs).
class TemplateWriter {
 public:
  TemplateWriter(DWORD style, DWORD exstyle, short x, short y, short cx, short cy,
                 const std::u16string& title, WORD point_size, const std::u16string& face);
  void Add(DWORD style, short x, short y, short cx, short cy, WORD id, WORD class_atom,
           const std::u16string& cls, const std::u16string& title);
  const std::vector<BYTE>& Bytes();

 private:
  void Word(WORD w);
  void Dword(DWORD d);
  void Text(const std::u16string& s);
  void Align();
  std::vector<BYTE> b_;
  WORD count_ = 0;
};

// ---- input of the user (routed as the system routes it)
void InputMouse(UINT message, POINT screen);
void InputKey(UINT message, UINT vk);
void InputChar(char16_t c);
// The next step of the script; false when there is none.
bool TakeScriptStep(std::function<void()>& step);
void MarkRanDry();

// ---- records of the host controls
void RecordHelp(const kelp::sandbox::ui::HelpRecord& r);
bool TakeMessageBoxAnswer(int& button);
void RecordMessageBox(const kelp::sandbox::ui::MessageBoxRecord& r);
void RecordBeep();
// The next file-dialog answer: false when none was given; `path` empty = cancel.
bool TakeFileAnswer(std::u16string& path);
void RecordFileDialog(const kelp::sandbox::ui::FileDialogRecord& r);
// The next popup-menu answer (a command id, 0 to dismiss): false when none
// was given.
bool TakeMenuAnswer(int& command);
void RecordPopupMenu(const kelp::sandbox::ui::PopupMenuRecord& r);
// The clipboard's text (CF_UNICODETEXT, or CF_TEXT converted); what a user
// copied elsewhere replaces its whole content.
std::u16string ClipboardText();
void PutClipboardText(const std::u16string& text);
void ResetClipboard();

// Sheets and dialogs the user gives up on get this to close them.
void CloseModal(HWND h, bool force);

}  // namespace kelpwin::user
