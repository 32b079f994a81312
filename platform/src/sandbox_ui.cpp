// Host-side control of the window system: the user script and its text
// form, the user's actions, the records of message boxes, file dialogs,
// help requests, beeps and traced messages, and the readers of window
// states and drawings.
#include "platform/sandbox_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <thread>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

using namespace kelp::sandbox::ui;

// Lets a script or a host program act as the user: steps, input and queued answers go in, and
// records of what the application showed or did come out. The parser turns each script line into a
// closure; the message loop takes these one by one with TakeScriptStep, and they feed mouse and
// key input through the same public functions a host can call directly. Inside a step, input is
// left for the running loop to process; outside one, the functions pump messages themselves. g_m
// guards the queues, records and flags below. It is not recursive, so code holding it must not
// call a function that locks it.
std::mutex g_m;
std::deque<Step> g_steps;
bool g_ran_dry = false;
std::deque<int> g_box_answers;
std::vector<MessageBoxRecord> g_boxes;
std::deque<std::u16string> g_file_answers;
std::vector<FileDialogRecord> g_files;
std::deque<int> g_menu_answers;
std::vector<PopupMenuRecord> g_menus;
std::vector<HelpRecord> g_help;
int g_beeps = 0;
bool g_trace = false;
std::vector<MessageRecord> g_traced;
// Counts the steps running on this thread. As a counter rather than a flag, it stays positive
// until the outermost step returns, even if a nested message loop runs another step meanwhile.
thread_local int t_in_step = 0;

bool InStep() { return t_in_step > 0; }

// The application's message loop: keyboard messages of a dialog go through
// its dialog manager.
void PumpAll() {
  MSG m;
  // The cap ends the loop even when handlers keep posting new messages, so a pump cannot spin
  // forever.
  int guard = 0;
  while (guard++ < 200000 && Fetch(&m, nullptr, 0, 0, true)) {
    HWND top = m.hwnd ? TopLevelOf(m.hwnd) : nullptr;
    auto w = Find(top);
    if (w && w->dialog && IsDialogMessageW(top, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// What follows an action that must first be processed: a later step when a
// script runs, else at once after pumping.
void Then(Step next) {
  if (InStep()) {
    std::lock_guard<std::mutex> lock(g_m);
    g_steps.push_front(std::move(next));
    return;
  }
  PumpAll();
  next();
}

// Ends an action. Within a step it leaves the queued input to the loop that took the step, since
// pumping here would process messages in the middle of that step.
void Done() {
  if (!InStep()) PumpAll();
}

// The result is in client coordinates, ready for ToScreen. A window with an empty client area gets
// the centre of its outer rectangle instead, made relative to the client origin, so the values may
// be negative.
POINT Centre(HWND h) {
  SIZE s = ClientSize(h);
  if (s.cx > 0 && s.cy > 0) return POINT{s.cx / 2, s.cy / 2};
  RECT r = ScreenRect(h);
  POINT o = ClientOrigin(h);
  return POINT{(r.left + r.right) / 2 - o.x, (r.top + r.bottom) / 2 - o.y};
}

POINT ToScreen(HWND h, int x, int y) {
  POINT o = h ? ClientOrigin(h) : POINT{0, 0};
  return POINT{o.x + x, o.y + y};
}

// `times` presses and releases of a mouse button (its down message) at the
// centre of the window.
void ClickCentre(HWND window, UINT down, int times) {
  POINT c = Centre(window);
  POINT p = ToScreen(window, c.x, c.y);
  InputMouse(WM_MOUSEMOVE, p);
  for (int i = 0; i < times; ++i) {
    // The up message of the left and right buttons is numbered one above the down message, so down
    // + 1 releases the same button: WM_RBUTTONDOWN 0x204 gives WM_RBUTTONUP 0x205.
    InputMouse(down, p);
    InputMouse(down + 1, p);
  }
  Done();
}

// Presses the mouse at (from, y) of the window, moves it to (x, y) and lets
// go, each after what came before was processed.
void DragFrom(HWND window, int from, int y, int x) {
  MouseDown(window, from, y);
  Then([window, x, y] {
    // The press may have led the application to destroy the window, so the handle is tested again
    // before the next part of the drag.
    if (!IsWindow(window)) return;
    MouseMove(window, x, y);
    Then([window, x, y] {
      if (IsWindow(window)) MouseUp(window, x, y);
    });
  });
}

// Names match in lower case. Other text is read as a virtual-key code from 1 to 255 in C notation,
// so "0x41" and "65" both mean the A key, while "5" means code 5 and not the digit key. 0 means
// unreadable, which makes the script line fail.
UINT KeyOf(const std::string& name) {
  static const std::pair<const char*, UINT> kKeys[] = {
      {"tab", VK_TAB},     {"enter", VK_RETURN},   {"return", VK_RETURN}, {"escape", VK_ESCAPE},
      {"esc", VK_ESCAPE},  {"space", VK_SPACE},    {"up", VK_UP},         {"down", VK_DOWN},
      {"left", VK_LEFT},   {"right", VK_RIGHT},    {"home", VK_HOME},     {"end", VK_END},
      {"f1", VK_F1},       {"f4", VK_F4},          {"delete", VK_DELETE}, {"backspace", VK_BACK},
      {"shift", VK_SHIFT}, {"control", VK_CONTROL}};
  for (auto& [n, vk] : kKeys)
    if (name == n) return vk;
  char* end = nullptr;
  long v = std::strtol(name.c_str(), &end, 0);
  return end && *end == 0 && v > 0 && v < 256 ? static_cast<UINT>(v) : 0;
}

// The modifier keys a click is made with: "ctrl", "shift" and "alt",
// separated by blanks or "+"; false for another word.
bool ModifiersOf(const std::string& text, std::vector<UINT>* keys) {
  std::string word;
  // Turns the word collected so far into a key and empties it. An empty word counts as success,
  // which is why "Ctrl + Shift", with several separators in a row, reads the same as "ctrl+shift".
  auto take = [&]() {
    if (word.empty()) return true;
    const UINT vk = word == "ctrl" || word == "control" ? VK_CONTROL
                    : word == "shift"                   ? VK_SHIFT
                    : word == "alt"                     ? VK_MENU
                                                        : 0;
    word.clear();
    if (!vk) return false;
    keys->push_back(vk);
    return true;
  };
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '+') {
      if (!take()) return false;
    } else {
      word.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
  }
  // The last word has no separator after it and is still waiting here.
  return take();
}

// Other text is read as a decimal button id. 0 stands for text that cannot be read, so a button
// with id 0 cannot be named.
int ButtonOf(const std::string& name) {
  static const std::pair<const char*, int> kButtons[] = {
      {"ok", IDOK},   {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE},
      {"yes", IDYES}, {"no", IDNO},         {"close", IDCLOSE}, {"help", IDHELP}};
  for (auto& [n, id] : kButtons)
    if (name == n) return id;
  char* end = nullptr;
  long v = std::strtol(name.c_str(), &end, 10);
  return end && *end == 0 ? static_cast<int>(v) : 0;
}

// Presses the button with a mouse click, as a user would, so a missing, hidden or disabled button
// is left alone without an error.
void PressDialogButton(int id) {
  HWND a = Me().active;
  if (!a) return;
  HWND b = GetDlgItem(a, id);
  if (b && IsWindowVisible(b) && IsWindowEnabled(b)) Click(b);
}

// Apply of the active property sheet: its button when it shows one; a sheet
// made without it (as a driver's own sheets are) is applied as the print
// folder's sheet that hosts the same pages applies them, by PSM_APPLY.
void PressApply() {
  constexpr int kApplyButton = 0x3021;
  HWND a = Me().active;
  if (!a) return;
  // A window that is not a sheet also takes this branch; without such a button nothing happens,
  // and PSM_APPLY goes to real sheets alone.
  if (GetDlgItem(a, kApplyButton) || !IsSheet(a)) {
    PressDialogButton(kApplyButton);
    return;
  }
  SendMessageW(a, PSM_APPLY, 0, 0);
}

// Fills the state from the window's own record and then asks the control itself, by messages
// chosen by class name, for what the record does not hold. If the window is gone, s keeps the
// values it came with.
void Describe(HWND h, WindowState& s) {
  auto w = Find(h);
  if (!w) return;
  s.hwnd = h;
  s.class_name = w->cls ? w->cls->name : u"";
  s.text = w->text;
  s.style = w->style;
  s.exstyle = w->exstyle;
  s.id = static_cast<int>(w->id);
  s.rect = ScreenRect(h);
  s.visible = IsVisibleChain(h);
  s.enabled = IsEnabledChain(h);
  s.focused = Me().focus == h;
  const std::u16string& c = s.class_name;
  if (EqualNoCase(c, u"Button")) {
    // The button kinds excluded here have no check state to ask for; check boxes and radio buttons
    // do.
    DWORD t = w->style & BS_TYPEMASK;
    if (t != BS_PUSHBUTTON && t != BS_DEFPUSHBUTTON && t != BS_GROUPBOX && t != BS_OWNERDRAW &&
        t != BS_USERBUTTON)
      s.check = static_cast<int>(Send(h, BM_GETCHECK, 0, 0));
  } else if (EqualNoCase(c, u"Edit")) {
    char16_t pc = static_cast<char16_t>(Send(h, EM_GETPASSWORDCHAR, 0, 0));
    if (pc) s.password_char = std::u16string(1, pc);
  } else if (EqualNoCase(c, u"ListBox") || EqualNoCase(c, u"ComboBox") || EqualNoCase(c, u"ComboLBox")) {
    DescribeControl(h, s);
    // A combo box is reported without its text, so a dump shows its items and selection but no
    // quoted text.
    if (EqualNoCase(c, u"ComboBox")) s.text.clear();
  } else if (EqualNoCase(c, u"ScrollBar")) {
    // The control writes both limits through these pointers, so minimum and maximum must stay
    // plain 32-bit ints. The up-down control below fills them the same way.
    Send(h, SBM_GETRANGE, reinterpret_cast<WPARAM>(&s.minimum), reinterpret_cast<LPARAM>(&s.maximum));
    s.position = static_cast<int>(Send(h, SBM_GETPOS, 0, 0));
  } else if (EqualNoCase(c, u"msctls_trackbar32")) {
    s.minimum = static_cast<int>(Send(h, TBM_GETRANGEMIN, 0, 0));
    s.maximum = static_cast<int>(Send(h, TBM_GETRANGEMAX, 0, 0));
    s.position = static_cast<int>(Send(h, TBM_GETPOS, 0, 0));
  } else if (EqualNoCase(c, u"msctls_updown32")) {
    Send(h, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&s.minimum), reinterpret_cast<LPARAM>(&s.maximum));
    s.position = static_cast<int>(Send(h, UDM_GETPOS32, 0, 0));
  } else if (EqualNoCase(c, u"SysTabControl32")) {
    int n = static_cast<int>(Send(h, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      WCHAR buf[256] = {};
      TCITEMW it{};
      it.mask = TCIF_TEXT;
      it.pszText = buf;
      // The size includes the closing zero, so a label is cut after 255 characters.
      it.cchTextMax = 256;
      Send(h, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
      s.items.push_back(buf);
    }
    s.selection = static_cast<int>(Send(h, TCM_GETCURSEL, 0, 0));
  } else if (EqualNoCase(c, u"SysTreeView32")) {
    auto caret = Send(h, TVM_GETNEXTITEM, TVGN_CARET, 0);
    std::vector<LRESULT> stack{Send(h, TVM_GETNEXTITEM, TVGN_ROOT, 0)};
    std::vector<std::pair<LRESULT, int>> walk;
    // Lists the tree in display order: the loop follows the siblings and the recursion goes down
    // to the children, with two blanks of indent per level. A root A with child B, followed by a
    // root C, gives "A", "  B", "C". It is a std::function because the lambda has to call itself
    // by name.
    std::function<void(LRESULT, int)> visit = [&](LRESULT item, int depth) {
      for (; item; item = Send(h, TVM_GETNEXTITEM, TVGN_NEXT, item)) {
        WCHAR buf[256] = {};
        TVITEMW it{};
        it.mask = TVIF_TEXT | TVIF_HANDLE;
        it.hItem = reinterpret_cast<HTREEITEM>(item);
        it.pszText = buf;
        it.cchTextMax = 256;
        Send(h, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        // The selection is the caret item's index in the flattened list, taken before the item is
        // added. With the items A, B and C above and the caret on C, it is 2.
        if (item == caret) s.selection = static_cast<int>(s.items.size());
        s.items.push_back(std::u16string(static_cast<size_t>(depth) * 2, u' ') + buf);
        visit(Send(h, TVM_GETNEXTITEM, TVGN_CHILD, item), depth + 1);
      }
    };
    visit(stack[0], 0);
  }
}

std::string Narrow(const std::u16string& s) { return ToUtf8(s); }

// Writes one line for the window and then its children, each level indented by two more blanks.
// Parts that say nothing, such as an id of 0 or an empty text, are left out, so an enabled,
// visible button may read: Button #1 "OK" [75x23].
void Dump(HWND h, int depth, std::ostringstream& out) {
  WindowState s;
  Describe(h, s);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << Narrow(s.class_name);
  if (s.id) out << " #" << s.id;
  if (!s.text.empty()) out << " \"" << Narrow(s.text) << "\"";
  out << " [" << (s.rect.right - s.rect.left) << "x" << (s.rect.bottom - s.rect.top) << "]";
  if (!s.visible) out << " hidden";
  if (!s.enabled) out << " disabled";
  if (s.focused) out << " focused";
  if (s.check == BST_CHECKED) out << " checked";
  if (s.check == BST_INDETERMINATE) out << " indeterminate";
  if (!s.items.empty() || s.selection >= 0) {
    out << " sel=" << s.selection << " items=[";
    // Long lists are cut after 40 items so that one control cannot flood the dump; the "..." marks
    // the cut.
    for (size_t i = 0; i < s.items.size() && i < 40; ++i) out << (i ? "|" : "") << Narrow(s.items[i]);
    if (s.items.size() > 40) out << "|...";
    out << "]";
  }
  if (s.maximum != 0 || s.minimum != 0 || s.position != 0)
    out << " pos=" << s.position << " range=" << s.minimum << ".." << s.maximum;
  out << "\n";
  for (HWND c : kelp::sandbox::ui::Children(h)) Dump(c, depth + 1, out);
}

// Splits at blanks and tabs into at most max_words pieces; the last piece keeps the rest of the
// line with its inner blanks. With a limit of 3, "type 12 hello big world" gives "type", "12" and
// "hello big world".
std::vector<std::string> Words(const std::string& line, size_t max_words) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size() && out.size() + 1 < max_words) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    size_t e = line.find_first_of(" \t", i);
    if (e == std::string::npos) e = line.size();
    out.push_back(line.substr(i, e - i));
    i = e;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size()) {
    std::string rest = line.substr(i);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
    out.push_back(rest);
  }
  return out;
}

}  // namespace

// Hands out the next step, or returns false with step untouched when the queue is empty. The step
// is moved out under the lock but run by the caller without it, because steps such as "answer"
// lock g_m themselves and would otherwise deadlock.
bool TakeScriptStep(std::function<void()>& step) {
  Step s;
  {
    std::lock_guard<std::mutex> lock(g_m);
    if (g_steps.empty()) return false;
    s = std::move(g_steps.front());
    g_steps.pop_front();
  }
  // The wrapper marks the thread as being in a step while s runs; this is what makes Then and Done
  // leave the pumping to the loop.
  step = [s] {
    ++t_in_step;
    s();
    --t_in_step;
  };
  return true;
}

// The flag stays set until SetScript or Reset clears it; AddStep leaves it as it is.
void MarkRanDry() {
  std::lock_guard<std::mutex> lock(g_m);
  g_ran_dry = true;
}

void Trace(HWND h, UINT msg, WPARAM w, LPARAM l, bool posted) {
  std::lock_guard<std::mutex> lock(g_m);
  // Messages past the first million are dropped, which bounds the memory a long trace can take.
  if (g_trace && g_traced.size() < 1000000) g_traced.push_back(MessageRecord{h, msg, w, l, posted});
}

void RecordHelp(const HelpRecord& r) {
  std::lock_guard<std::mutex> lock(g_m);
  g_help.push_back(r);
}

void RecordBeep() {
  std::lock_guard<std::mutex> lock(g_m);
  ++g_beeps;
}

// Answers are used up in the order they were queued. With none left, it returns false and leaves
// button unchanged, and the caller must decide. The file and menu variants below work alike.
bool TakeMessageBoxAnswer(int& button) {
  std::lock_guard<std::mutex> lock(g_m);
  if (g_box_answers.empty()) return false;
  button = g_box_answers.front();
  g_box_answers.pop_front();
  return true;
}

void RecordMessageBox(const MessageBoxRecord& r) {
  std::lock_guard<std::mutex> lock(g_m);
  g_boxes.push_back(r);
}

bool TakeFileAnswer(std::u16string& path) {
  std::lock_guard<std::mutex> lock(g_m);
  if (g_file_answers.empty()) return false;
  path = g_file_answers.front();
  g_file_answers.pop_front();
  return true;
}

void RecordFileDialog(const FileDialogRecord& r) {
  std::lock_guard<std::mutex> lock(g_m);
  g_files.push_back(r);
}

bool TakeMenuAnswer(int& command) {
  std::lock_guard<std::mutex> lock(g_m);
  if (g_menu_answers.empty()) return false;
  command = g_menu_answers.front();
  g_menu_answers.pop_front();
  return true;
}

void RecordPopupMenu(const PopupMenuRecord& r) {
  std::lock_guard<std::mutex> lock(g_m);
  g_menus.push_back(r);
}

}  // namespace kelpwin::user

namespace kelp::sandbox::ui {

using namespace kelpwin;
using namespace kelpwin::user;

// Brings the calling thread and the shared records back to a fresh start. Windows of other
// threads, system windows and the show hook are left as they are.
void Reset() {
  for (HWND t : user::TopLevelWindows()) {
    auto w = Find(t);
    // Destroying one window may take others of the list with it, so each handle is looked up again
    // before use. This comes before the clearing below because window procedures run during
    // destruction and may post messages or leave records.
    if (w && !w->system && w->thread == GetCurrentThreadId()) DestroyWindow(t);
  }
  ThreadState& me = Me();
  {
    // This lock is released at the end of the block, before g_m is taken, so the two are not held
    // together.
    std::lock_guard<std::mutex> lock(me.m);
    me.posted.clear();
    me.quit = false;
  }
  me.timers.clear();
  me.focus = me.active = me.capture = nullptr;
  me.cursor = nullptr;
  std::memset(me.keys, 0, sizeof me.keys);
  me.click_window = nullptr;
  me.modal.clear();
  me.give_ups.clear();
  std::lock_guard<std::mutex> lock(user::g_m);
  user::g_steps.clear();
  user::g_ran_dry = false;
  user::g_box_answers.clear();
  user::g_boxes.clear();
  user::g_file_answers.clear();
  user::g_files.clear();
  user::g_menu_answers.clear();
  user::g_menus.clear();
  user::g_help.clear();
  user::g_beeps = 0;
  user::g_trace = false;
  user::g_traced.clear();
  // Runs with g_m still held, so ResetClipboard must not lock g_m.
  user::ResetClipboard();
}

void SetScript(std::vector<Step> steps) {
  std::lock_guard<std::mutex> lock(user::g_m);
  // Replaces whatever was queued, including a continuation that Then put at the front for an
  // action still in progress.
  user::g_steps.assign(steps.begin(), steps.end());
  user::g_ran_dry = false;
}

void AddStep(Step step) {
  std::lock_guard<std::mutex> lock(user::g_m);
  user::g_steps.push_back(std::move(step));
}

size_t StepsLeft() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_steps.size();
}

bool ScriptRanDry() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_ran_dry;
}

std::function<void(HWND)>& ShowHook() {
  static std::function<void(HWND)> hook;
  return hook;
}

// An empty function turns the hook off, since the "show" command tests it before the call.
void SetShowHook(std::function<void(HWND)> hook) { ShowHook() = std::move(hook); }

// Reads the whole text before installing anything, so a bad line returns false and leaves the
// earlier script in place. The steps look up windows and controls when they run, not here, and
// those that find no control do nothing.
bool SetScriptText(const std::string& text, std::string* error) {
  std::vector<Step> steps;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // The rest of the line after "#" is a comment, even inside the text of a "type" command.
    // Without one, find gives npos and substr takes the whole line.
    size_t hash = line.find('#');
    std::string body = line.substr(0, hash);
    auto w = Words(body, 3);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    // True if word i exists and is a number to its last character; base 0 also allows hexadecimal
    // ids such as 0x3021. The third word holds the rest of the line, so extra text after a second
    // number makes the line fail.
    auto number_at = [&](size_t i, long* out) {
      if (w.size() <= i) return false;
      char* end = nullptr;
      *out = std::strtol(w[i].c_str(), &end, 0);
      return end && *end == 0;
    };
    long a = 0, b = 0;
    if (cmd == "page" && number_at(1, &a)) {
      steps.push_back([a] {
        HWND s = ActiveWindow();
        if (IsPropertySheet(s)) SelectTab(SheetTab(s), static_cast<int>(a));
      });
    } else if ((cmd == "click" || cmd == "dblclick" || cmd == "rclick" || cmd == "rdblclick" ||
                cmd == "hover") &&
               number_at(1, &a)) {
      // Modifier keys are held down from before the click until after it.
      std::vector<UINT> held;
      // "hover" accepts no third word; for the clicks, it must consist of modifier names.
      if (w.size() > 2 && (cmd == "hover" || !ModifiersOf(w[2], &held)))
        return fail("cannot read \"" + body + "\"");
      // Everything is captured by value, because the words and numbers of this line are gone by
      // the time the step runs.
      steps.push_back([cmd, a, held] {
        HWND c = Control(static_cast<int>(a));
        if (!c) return;
        for (UINT vk : held) InputKey(WM_KEYDOWN, vk);
        if (cmd == "click") Click(c);
        if (cmd == "dblclick") DoubleClick(c);
        if (cmd == "rclick") RightClick(c);
        if (cmd == "rdblclick") RightDoubleClick(c);
        if (cmd == "hover") Hover(c);
        // Released in the reverse order of pressing. Within a step the click does not pump, so
        // these releases are queued behind it and the click is still seen with the keys down.
        for (auto vk = held.rbegin(); vk != held.rend(); ++vk) InputKey(WM_KEYUP, *vk);
      });
    } else if (cmd == "tab" && number_at(1, &a) && number_at(2, &b)) {
      steps.push_back([a, b] {
        if (HWND c = Control(static_cast<int>(a))) SelectTab(c, static_cast<int>(b));
      });
    } else if (cmd == "clickat" && number_at(1, &a) && w.size() > 2) {
      // A point of the control's client area; a negative coordinate counts
      // from the right or bottom edge (-1 is the last pixel).
      char* end = nullptr;
      // Both coordinates sit in the third word, as in "clickat 12 -1 5". The first strtol stops at
      // the blank after -1, the second goes on from there, and the line fails unless a blank
      // separates them and nothing follows.
      b = std::strtol(w[2].c_str(), &end, 0);
      const bool gap = end && end != w[2].c_str() && (*end == ' ' || *end == '\t');
      const long y = gap ? std::strtol(end, &end, 0) : 0;
      if (!gap || !end || *end) return fail("cannot read \"" + body + "\"");
      steps.push_back([a, b, y] {
        HWND c = Control(static_cast<int>(a));
        if (!c) return;
        const SIZE size = ClientSize(c);
        // Negative values are resolved against the size at the time of the click: in a control 80
        // pixels wide, -1 becomes 79.
        ClickAt(c, static_cast<int>(b < 0 ? size.cx + b : b), static_cast<int>(y < 0 ? size.cy + y : y));
      });
    } else if (cmd == "drag" && number_at(1, &a) && number_at(2, &b)) {
      steps.push_back([a, b] {
        if (HWND c = Control(static_cast<int>(a))) DragThumb(c, static_cast<int>(b));
      });
    } else if (cmd == "show") {
      // The active window's controls as they stand, on the standard output,
      // and to the show hook.
      steps.push_back([] {
        HWND window = ActiveWindow();
        const std::string tree = DumpTree(window);
        std::fwrite(tree.data(), 1, tree.size(), stdout);
        std::fflush(stdout);
        if (ShowHook() && window) ShowHook()(window);
      });
    } else if (cmd == "type" && number_at(1, &a)) {
      // Without a text the step still clicks the field and selects its content, but types nothing
      // over it.
      std::u16string t = w.size() > 2 ? FromUtf8(w[2]) : std::u16string();
      steps.push_back([a, t] {
        if (HWND c = Control(static_cast<int>(a))) TypeInto(c, t);
      });
    } else if (cmd == "pick" && number_at(1, &a) && number_at(2, &b)) {
      steps.push_back([a, b] {
        if (HWND c = Control(static_cast<int>(a))) Pick(c, static_cast<int>(b));
      });
    } else if (cmd == "choose" && number_at(1, &a) && number_at(2, &b)) {
      // Picks by the value the application attached to an item rather than by position. With item
      // data 10, 20 and 30, "choose 5 20" picks index 1 of control 5; if no item matches, nothing
      // is picked.
      steps.push_back([a, b] {
        HWND c = Control(static_cast<int>(a));
        if (!c) return;
        const bool combo = ClassIs(c, u"ComboBox");
        const LRESULT n = Send(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
          if (Send(c, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == b) {
            Pick(c, static_cast<int>(i));
            return;
          }
      });
    } else if (cmd == "key" && w.size() > 1 && KeyOf(w[1])) {
      UINT vk = KeyOf(w[1]);
      steps.push_back([vk] { Key(vk); });
    } else if (cmd == "wait" && number_at(1, &a) && a >= 0) {
      steps.push_back([a] { Wait(static_cast<DWORD>(a)); });
    } else if (cmd == "apply") {
      steps.push_back([] { PressApply(); });
    } else if (cmd == "ok" || cmd == "cancel" || cmd == "help") {
      int id = cmd == "ok" ? IDOK : cmd == "cancel" ? IDCANCEL : IDHELP;
      steps.push_back([id] { PressDialogButton(id); });
    } else if (cmd == "answer" && w.size() > 1 && ButtonOf(w[1])) {
      int button = ButtonOf(w[1]);
      // The answer joins the queue when this step runs, not when the script is read, so its place
      // among the steps matters.
      steps.push_back([button] { AnswerMessageBoxes({button}); });
    } else if (cmd == "menu" && w.size() > 1 && (w[1] == "none" || number_at(1, &a))) {
      // "none" queues command 0, the value TrackPopupMenu gives when nothing was chosen.
      const int command = w[1] == "none" ? 0 : static_cast<int>(a);
      steps.push_back([command] { AnswerPopupMenu(command); });
    } else if (cmd == "file" && w.size() > 1) {
      // A path with blanks was split after its first word, so the two pieces are joined again with
      // one blank. A first word "cancel" queues an empty path instead.
      std::u16string path =
          w[1] == "cancel" ? std::u16string() : FromUtf8(w.size() > 2 ? w[1] + " " + w[2] : w[1]);
      steps.push_back([path] { AnswerFileDialog(path); });
    } else {
      return fail("cannot read \"" + body + "\"");
    }
  }
  SetScript(std::move(steps));
  return true;
}

void MouseMove(HWND window, int x, int y) {
  InputMouse(WM_MOUSEMOVE, ToScreen(window, x, y));
  Done();
}

// Moves the pointer to the spot first, then presses. A button value other than MK_RBUTTON means
// the left one.
void MouseDown(HWND window, int x, int y, UINT button) {
  POINT p = ToScreen(window, x, y);
  InputMouse(WM_MOUSEMOVE, p);
  InputMouse(button == MK_RBUTTON ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, p);
  Done();
}

void MouseUp(HWND window, int x, int y, UINT button) {
  InputMouse(button == MK_RBUTTON ? WM_RBUTTONUP : WM_LBUTTONUP, ToScreen(window, x, y));
  Done();
}

void ClickAt(HWND window, int x, int y) {
  POINT p = ToScreen(window, x, y);
  InputMouse(WM_MOUSEMOVE, p);
  InputMouse(WM_LBUTTONDOWN, p);
  InputMouse(WM_LBUTTONUP, p);
  Done();
}

// Finds where the thumb is now from the control's range and position, and drags it from there to
// the client coordinate x. The position that results is up to the control.
void DragThumb(HWND scrollBar, int x) {
  if (ClassIs(scrollBar, u"msctls_trackbar32")) {
    // A trackbar's thumb sits on its channel by its position.
    RECT channel{};
    Send(scrollBar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const long low = static_cast<long>(Send(scrollBar, TBM_GETRANGEMIN, 0, 0));
    const long high = static_cast<long>(Send(scrollBar, TBM_GETRANGEMAX, 0, 0));
    const long pos = static_cast<long>(Send(scrollBar, TBM_GETPOS, 0, 0));
    const long span = high - low;
    const int from =
        static_cast<int>(channel.left + (span > 0 ? (channel.right - channel.left) * (pos - low) / span : 0));
    const int y = static_cast<int>((channel.top + channel.bottom) / 2);
    DragFrom(scrollBar, from, y, x);
    return;
  }
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(scrollBar, SB_CTL, &info)) return;
  // Where the thumb of a horizontal scroll bar without a page sits.
  const SIZE size = ClientSize(scrollBar);
  // In a bar too narrow for two full arrows, each gets half the width, which leaves a track of 0
  // and not a negative one.
  const int arrow = std::min(GetSystemMetrics(SM_CXHSCROLL), static_cast<int>(size.cx / 2));
  const int track = std::max(static_cast<int>(size.cx) - 2 * arrow, 0);
  const int thumb = std::min(GetSystemMetrics(SM_CXHTHUMB), track);
  const int span = info.nMax - info.nMin;
  const int at =
      arrow +
      (span > 0 ? static_cast<int>(static_cast<long>(track - thumb) * (info.nPos - info.nMin) / span) : 0);
  // Grips the thumb in its middle. With width 200, arrows and thumb of 17, range 0 to 100 and
  // position 50, the track is 166, the thumb starts at 17 + 149 * 50 / 100 = 91, and the press
  // lands at 99.
  const int from = at + thumb / 2, y = static_cast<int>(size.cy / 2);
  DragFrom(scrollBar, from, y, x);
}

void Click(HWND window) {
  POINT c = Centre(window);
  ClickAt(window, c.x, c.y);
}

void DoubleClick(HWND window) { ClickCentre(window, WM_LBUTTONDOWN, 2); }
void RightClick(HWND window) { ClickCentre(window, WM_RBUTTONDOWN, 1); }
void RightDoubleClick(HWND window) { ClickCentre(window, WM_RBUTTONDOWN, 2); }

void Hover(HWND window) {
  POINT c = Centre(window);
  MouseMove(window, c.x, c.y);
}

void KeyDown(UINT vk) {
  InputKey(WM_KEYDOWN, vk);
  Done();
}

void KeyUp(UINT vk) {
  InputKey(WM_KEYUP, vk);
  Done();
}

void Key(UINT vk) {
  InputKey(WM_KEYDOWN, vk);
  InputKey(WM_KEYUP, vk);
  Done();
}

void Type(const std::u16string& text) {
  for (char16_t c : text) InputChar(c);
  Done();
}

// The click has to be processed before the typing, since it is what gives the field the focus and
// the characters go to the focused window. Selecting everything in between makes the new text
// replace the old.
void TypeInto(HWND field, const std::u16string& text) {
  Click(field);
  Then([field, text] {
    if (IsWindow(field)) Send(field, EM_SETSEL, 0, -1);
    Type(text);
  });
}

void Pick(HWND control, int index) {
  if (ClassIs(control, u"ComboBox")) {
    // The low two style bits hold the combo box kind. A simple one shows its list permanently, so
    // there is nothing to drop down first.
    if ((GetWindowLongW(control, GWL_STYLE) & 3) == CBS_SIMPLE) {
      UserPickCombo(control, index);
      Done();
      return;
    }
    RECT r = ScreenRect(control);
    // Aims at the middle of the drop-down arrow, half a scroll bar's width in from the right edge:
    // with the edge at 300 and a width of 17, x is 292.
    POINT at{r.right - GetSystemMetrics(SM_CXVSCROLL) / 2, (r.top + r.bottom) / 2};
    InputMouse(WM_MOUSEMOVE, at);
    InputMouse(WM_LBUTTONDOWN, at);
    InputMouse(WM_LBUTTONUP, at);
    // The list exists as a window to pick from once the click has been processed, so the rest
    // waits for that. If the list did not drop, the pick is given up.
    Then([control, index] {
      if (!IsWindow(control)) return;
      LRESULT dropped = Send(control, CB_GETDROPPEDSTATE, 0, 0);
      if (!dropped) return;
      // The dropped list is the combo box's popup of class ComboLBox.
      for (HWND t : user::TopLevelWindows())
        if (ClassIs(t, u"ComboLBox") && IsWindowVisible(t) && Find(t)->owner == TopLevelOf(control)) {
          UserPickList(t, index, false);
          break;
        }
      Done();
    });
    return;
  }
  UserPickList(control, index, false);
  Done();
}

void SelectTab(HWND tab, int index) {
  RECT r = TabItemRect(tab, index);
  // A tab that has no rectangle, as for an index out of range, is not clicked; the centre of an
  // empty rectangle would hit some other place.
  if (IsRectEmpty(&r)) return;
  ClickAt(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void Wait(DWORD ms) {
  DWORD before = GetTickCount();
  AdvanceFrozenTicks(ms);
  // Sleeps just for the part of ms that the tick count has not already moved on. If advancing the
  // frozen clock covered 500 of 500, there is no sleep; if it covered nothing, the full 500
  // follow. Unsigned subtraction keeps this right when the tick count wraps.
  DWORD passed = GetTickCount() - before;
  if (passed < ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms - passed));
  Done();
}

void Pump() { PumpAll(); }

void SetClipboardText(const std::u16string& text) { user::PutClipboardText(text); }

// Returns null when the bytes cannot be parsed as a dialog template.
HWND CreateDialogFromResourceBytes(const std::vector<BYTE>& bytes, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!ParseDialogTemplate(bytes.data(), bytes.size(), t)) return nullptr;
  return CreateDialogFrom(nullptr, t, parent, proc, param, false);
}

HWND ActiveWindow() { return Me().active; }
bool IsPropertySheet(HWND window) { return IsSheet(window); }
HWND CurrentPage(HWND sheet) { return SheetCurrentPage(sheet); }

// Searches level by level, so with duplicate ids the control nearest to root wins; root itself is
// not tested. The loop goes by index because the queue grows while it is being read, which would
// invalidate iterators.
HWND FindDescendant(HWND root, int id) {
  std::vector<HWND> queue = Children(root);
  for (size_t i = 0; i < queue.size(); ++i) {
    if (GetDlgCtrlID(queue[i]) == id) return queue[i];
    auto more = Children(queue[i]);
    queue.insert(queue.end(), more.begin(), more.end());
  }
  return nullptr;
}

// Finds the control a script means by an id. In a property sheet the current page comes first, so
// its controls win over the sheet's own buttons and over controls of other pages with the same id.
// Last comes a search of everything below the active window.
HWND Control(int id) {
  HWND a = ActiveWindow();
  if (!a) return nullptr;
  if (IsSheet(a)) {
    if (HWND page = SheetCurrentPage(a))
      if (HWND c = FindDescendant(page, id)) return c;
    if (HWND c = GetDlgItem(a, id)) return c;
  }
  if (HWND c = GetDlgItem(a, id)) return c;
  return FindDescendant(a, id);
}

// Returns a copy taken under the table lock, so a caller can walk it while windows come and go,
// though a handle in it may be stale by then.
std::vector<HWND> Children(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(window);
  return w ? w->children : std::vector<HWND>();
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  // The qualified name calls the full list of the other namespace; unqualified, this would not
  // clearly pick that function over this one.
  for (HWND t : user::TopLevelWindows()) {
    auto w = Find(t);
    if (w && !w->system) out.push_back(t);
  }
  return out;
}

WindowState Describe(HWND window) {
  WindowState s;
  user::Describe(window, s);
  return s;
}

std::string DumpTree(HWND window) {
  std::ostringstream out;
  user::Dump(window, 0, out);
  return out.str();
}

// Gives a copy of the window's recorded drawing, or an empty list when the window does not exist.
std::vector<GdiRecord> Drawing(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(window);
  return w ? w->drawing : std::vector<GdiRecord>();
}

// For a handle that is not a bitmap the result is empty and width and height keep their old
// values, unlike WindowPixels, which sets them to 0 first.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int* width, int* height) {
  auto b = gdi::As<gdi::Bitmap>(bitmap);
  if (!b) return {};
  if (width) *width = b->width;
  if (height) *height = b->height;
  return b->px;
}

std::vector<uint32_t> WindowPixels(HWND window, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  // Held until the pixels are copied, so that the size and the data come from the same state of
  // the window table.
  std::lock_guard<std::recursive_mutex> lock(user::TableLock());
  auto w = user::Find(window);
  if (!w || !w->surface) return {};
  if (width) *width = w->surface->width;
  if (height) *height = w->surface->height;
  return w->surface->px;
}

HCURSOR CurrentCursor() { return Me().cursor; }

// Adds to the answers still waiting and does not replace them.
void AnswerMessageBoxes(const std::vector<int>& buttons) {
  std::lock_guard<std::mutex> lock(user::g_m);
  user::g_box_answers.insert(user::g_box_answers.end(), buttons.begin(), buttons.end());
}

// A copy; reading does not clear the records, which pile up until Reset. The other record readers
// below behave the same way.
std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_boxes;
}

void AnswerFileDialog(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(user::g_m);
  user::g_file_answers.push_back(path);
}

std::vector<FileDialogRecord> FileDialogs() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_files;
}

void AnswerPopupMenu(int command) {
  std::lock_guard<std::mutex> lock(user::g_m);
  user::g_menu_answers.push_back(command);
}

std::vector<PopupMenuRecord> PopupMenus() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_menus;
}

std::vector<HelpRecord> HelpCalls() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_help;
}

int Beeps() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_beeps;
}

void TraceMessages(bool on) {
  std::lock_guard<std::mutex> lock(user::g_m);
  user::g_trace = on;
  // Turning the trace on starts a new one, while turning it off keeps what was collected, so it
  // can still be read afterwards.
  if (on) user::g_traced.clear();
}

std::vector<MessageRecord> TracedMessages() {
  std::lock_guard<std::mutex> lock(user::g_m);
  return user::g_traced;
}

}  // namespace kelp::sandbox::ui
