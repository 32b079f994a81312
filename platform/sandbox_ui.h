// Host-side control of the headless window system: a user that clicks, types
// and waits, scripted answers for message boxes and file dialogs, and readers
// of what windows hold and draw. Not part of win32.h; never included by
// product code.
//
// A user acts in two ways. Directly: a test calls the actions below on
// windows it has created; each action delivers its input the way the system
// would (hit test, cursor, capture, focus) and processes what it caused. Or
// through a script: steps that run whenever the thread waits for input (a
// modal loop, GetMessageW, an unfiltered PeekMessageW that finds nothing).
// When a waiting thread finds no step left the user gives up: held buttons
// and keys are released, then the innermost modal dialog or sheet is closed
// as with Escape or Cancel (a second time it is ended by force with IDCANCEL),
// and outside modal loops GetMessageW receives WM_QUIT. ScriptRanDry() then
// tells it happened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"

namespace kelp::sandbox::ui {

// ---- the window system of the calling thread
// Destroys the thread's windows and forgets its queue, timers, focus, capture,
// cursor and key state; clears the script, the answers and every record.
KELP_SANDBOX_API void Reset();

// ---- scripts
using Step = std::function<void()>;
KELP_SANDBOX_API void SetScript(std::vector<Step> steps);
KELP_SANDBOX_API void AddStep(Step step);
KELP_SANDBOX_API size_t StepsLeft();
KELP_SANDBOX_API bool ScriptRanDry();
// A text script, one action a line ("#" starts a comment):
//   page N            select page N (from 0) of the active property sheet
//   click ID          click the control ID of the current page or dialog
//   dblclick ID       double-click it
//   rclick ID         right-click it
//   rdblclick ID      double-click it with the right button
//                     (the four clicks take modifier keys held meanwhile
//                     after the id: ctrl, shift, alt, as "ctrl shift" or
//                     "ctrl+shift")
//   tab ID N          select tab N (from 0) of the tab control ID
//   type ID TEXT      put TEXT into the field ID as a user types it
//   pick ID N         choose entry N (from 0) of the combo or list box ID
//   choose ID DATA    choose the entry of the combo or list box ID whose item
//                     data is DATA (the property sheets' value ids)
//   key NAME          press a key (tab, enter, escape, space, up, down, left,
//                     right, f1, or a number) on the focus
//   hover ID          rest the mouse on the control ID
//   wait MS           let MS milliseconds pass
//   ok | cancel | apply | help   press that button of the active sheet or dialog
//   answer BUTTON     the next message box is answered with BUTTON (a number
//                     or ok, cancel, yes, no, retry, ignore, abort)
//   file PATH         the next file dialog is answered with PATH; "file cancel" cancels it
//   menu ID           the next popup menu is answered by choosing its entry
//                     with command ID ("menu none" dismisses it)
// False (and the line's error in `error`) when a line cannot be read.
KELP_SANDBOX_API bool SetScriptText(const std::string& text, std::string* error);
// Called by the script's "show" step with the active window (none: nothing).
KELP_SANDBOX_API void SetShowHook(std::function<void(HWND)> hook);

// ---- actions of the user (on the calling thread)
// Mouse positions are in client coordinates of `window`.
KELP_SANDBOX_API void MouseMove(HWND window, int x, int y);
KELP_SANDBOX_API void MouseDown(HWND window, int x, int y, UINT button = MK_LBUTTON);
KELP_SANDBOX_API void MouseUp(HWND window, int x, int y, UINT button = MK_LBUTTON);
KELP_SANDBOX_API void Click(HWND window);  // at the centre
// Presses the thumb of a horizontal scroll bar or trackbar, moves it to
// client x (which may lie outside the bar) and lets go.
KELP_SANDBOX_API void DragThumb(HWND scrollBar, int x);
KELP_SANDBOX_API void ClickAt(HWND window, int x, int y);
KELP_SANDBOX_API void DoubleClick(HWND window);
KELP_SANDBOX_API void RightClick(HWND window);
KELP_SANDBOX_API void RightDoubleClick(HWND window);
KELP_SANDBOX_API void Hover(HWND window);  // moves to the centre and stays
KELP_SANDBOX_API void KeyDown(UINT vk);
KELP_SANDBOX_API void KeyUp(UINT vk);
KELP_SANDBOX_API void Key(UINT vk);  // down and up, with the character it makes
KELP_SANDBOX_API void Type(const std::u16string& text);
// Focuses the field as a click does, selects its text and types over it.
KELP_SANDBOX_API void TypeInto(HWND field, const std::u16string& text);
// Opens a combo box and chooses an entry, or clicks an entry of a list box.
KELP_SANDBOX_API void Pick(HWND combo_or_list, int index);
KELP_SANDBOX_API void SelectTab(HWND tab, int index);
// Lets time pass: the frozen tick clock moves on (the real one is waited
// for) and due timers run.
KELP_SANDBOX_API void Wait(DWORD ms);
// Processes what is queued for the thread (paint included) without running
// script steps.
KELP_SANDBOX_API void Pump();
KELP_SANDBOX_API void SetClipboardText(const std::u16string& text);

// A modeless dialog made from template bytes of exactly that size, as the
// dialog manager reads a resource; null (ERROR_INVALID_DATA) for a damaged
// template.
KELP_SANDBOX_API HWND CreateDialogFromResourceBytes(const std::vector<BYTE>& bytes, HWND parent, DLGPROC proc,
                                                    LPARAM param);

// ---- finding windows
// The active top-level window of the thread and, when it is a property sheet,
// its current page.
KELP_SANDBOX_API HWND ActiveWindow();
KELP_SANDBOX_API bool IsPropertySheet(HWND window);
KELP_SANDBOX_API HWND CurrentPage(HWND sheet);
// The control with that id: in the current page of the active sheet, else in
// the active dialog, else anywhere below the active window.
KELP_SANDBOX_API HWND Control(int id);
KELP_SANDBOX_API HWND FindDescendant(HWND root, int id);
KELP_SANDBOX_API std::vector<HWND> Children(HWND window);
KELP_SANDBOX_API std::vector<HWND> TopLevelWindows();

// ---- what a window holds
struct WindowState {
  HWND hwnd = nullptr;
  std::u16string class_name;
  std::u16string text;
  DWORD style = 0, exstyle = 0;
  int id = 0;
  RECT rect{};  // screen
  bool visible = false, enabled = false, focused = false;
  int check = -1;                              // buttons: BST_*
  int selection = -1;                          // combo, list, tab: current entry
  std::vector<std::u16string> items;           // combo, list, tab and tree entries
  int position = 0, minimum = 0, maximum = 0;  // scroll bar, trackbar, up-down
  bool dropped = false;                        // combo box
  std::u16string password_char;                // edit
};
KELP_SANDBOX_API WindowState Describe(HWND window);
// The window and its descendants as indented lines of text.
KELP_SANDBOX_API std::string DumpTree(HWND window);

// ---- drawing
struct GdiRecord {
  std::string op;  // "FillRect", "TextOut", "DrawText", "Rectangle", "LineTo", "BitBlt" ...
  RECT rect{};     // what the call covers, in the DC's coordinates
  std::vector<POINT> points;
  std::u16string text;
  COLORREF brush = 0, pen = 0, text_color = 0, back_color = 0;
  bool transparent = false;
  std::u16string font;
  LONG font_height = 0;
  DWORD rop = 0;
  UINT flags = 0;
  // DrawText: the rectangle its text is kept in (empty with DT_NOCLIP).
  RECT clip{};
  HGDIOBJ object = nullptr;  // the source bitmap of a blit, the icon drawn ...
  // A transfer of pixels into a window (a blit, a DIB drawn): the source's
  // pixels as they land on `rect` (normalised), one for each of its pixels,
  // rows from the top (0x00RRGGBB; kNoPixel where the source had none), to
  // be combined with what lies there by `rop`.
  std::vector<uint32_t> pixels;
};
inline constexpr uint32_t kNoPixel = 0xFF000000u;
// What the window drew since its last BeginPaint (and through GetDC since).
KELP_SANDBOX_API std::vector<GdiRecord> Drawing(HWND window);
// The pixels of a bitmap, 0x00RRGGBB, rows from the top.
KELP_SANDBOX_API std::vector<uint32_t> Pixels(HBITMAP bitmap, int* width, int* height);
// The pixels of a window's client area as its drawing left them (empty when
// nothing was ever drawn on it); its children's areas hold what the window
// itself drew there, as their own pixels are theirs.
KELP_SANDBOX_API std::vector<uint32_t> WindowPixels(HWND window, int* width, int* height);
KELP_SANDBOX_API HCURSOR CurrentCursor();
// The id of a cursor or icon loaded from resources (or the system's IDC_/IDI_ number).
KELP_SANDBOX_API int CursorId(HCURSOR cursor);

// ---- message boxes, file dialogs, help and beeps
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text, caption;
  UINT type = 0;
  int answer = 0;
  // Named mutexes the calling thread held while the box was up.
  std::vector<std::u16string> mutexes_held;
};
// Answers for the next message boxes, in order; without one a box is
// answered by its default button.
KELP_SANDBOX_API void AnswerMessageBoxes(const std::vector<int>& buttons);
KELP_SANDBOX_API std::vector<MessageBoxRecord> MessageBoxes();

struct FileDialogRecord {
  bool save = false;
  HWND owner = nullptr;
  std::u16string title, initial_dir, file, filter, def_ext;
  DWORD flags = 0;
  bool hooked = false;
  bool accepted = false;
  std::u16string result;
};
// The next file dialog is answered with this path (typed into its name field
// and accepted with OK), or cancelled when `path` is empty.
KELP_SANDBOX_API void AnswerFileDialog(const std::u16string& path);
KELP_SANDBOX_API std::vector<FileDialogRecord> FileDialogs();

// Popup menus: the entries of each menu tracked (a popup's entries follow
// it one level deeper) and the command chosen (0: dismissed, or the answer
// named a greyed or missing entry). Without an answer a menu is dismissed.
struct MenuEntryRecord {
  UINT id = 0;
  std::u16string text;
  bool grayed = false;
  int depth = 0;
};
struct PopupMenuRecord {
  HWND owner = nullptr;
  int x = 0, y = 0;  // screen
  std::vector<MenuEntryRecord> entries;
  UINT chosen = 0;
};
KELP_SANDBOX_API void AnswerPopupMenu(int command);
KELP_SANDBOX_API std::vector<PopupMenuRecord> PopupMenus();

struct HelpRecord {
  HWND window = nullptr;
  std::u16string file;
  UINT command = 0;
  ULONG_PTR data = 0;
  std::vector<DWORD> ids;  // HELP_WM_HELP and HELP_CONTEXTMENU pairs
};
KELP_SANDBOX_API std::vector<HelpRecord> HelpCalls();
KELP_SANDBOX_API int Beeps();

// Every message sent or posted to a window while tracing is on, in order.
struct MessageRecord {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool posted = false;
};
KELP_SANDBOX_API void TraceMessages(bool on);
KELP_SANDBOX_API std::vector<MessageRecord> TracedMessages();

}  // namespace kelp::sandbox::ui
