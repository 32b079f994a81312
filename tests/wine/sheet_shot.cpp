// Shows the sheets of the real kelpui.dll under Wine as a person sees them:
// the driver's files (every file of a folder) are added to Wine's spooler as
// a driver, a printer of it is added with a plain device mode, and each
// session of the run shows a sheet (the document sheet through the
// library's DrvDocumentProperties with DM_IN_PROMPT, over Wine's common
// property-sheet service, or the printer sheet through its
// PrinterProperties), prints every page's controls in the host tool's line
// form and pictures each, then plays a road script of user steps
// (tests/road/scripts/) as the host tool's window layer plays it: a page
// chosen, a button clicked, a dialog shown (its controls printed and
// pictured), closed. Every page and dialog shown is also measured with the
// system's own text metrics: a caption wider than its control (a line of
// text by GetTextExtentPoint32W in the control's font against its client
// width, a wrapped label by DrawTextW with DT_CALCRECT against its client
// box) is told as "too wide".
//
// sheet_shot.exe FOLDER OUTDIR [--language N] [--session NAME document|printer SCRIPT]...
//
// Each session's lines go to OUTDIR\NAME.txt, its pictures to
// OUTDIR\NAME-page-N.bmp and OUTDIR\NAME-shown-N.bmp; what the install left
// after each call the driver hears of a new printer, the metrics of the
// dialog fonts and a tally go to the standard output. With --language the
// printer gets that display language (0 Japanese, 1 English ...) as a
// language installer leaves it in the driver's user INI, and the document
// sheet starts from the printer's own settings (no device mode passed in, as
// "kelphost sheet --display-language" shows it).
//
// The steps run on the sheet's own thread, from a thread timer: a timer
// message comes only when no posted message waits, so each step finds the
// page or dialog of the one before it made, painted; a step that opens a
// modal dialog returns when that dialog closes, and the steps between run
// from the dialog's own message loop. A message box the driver shows is
// answered as the host tool answers it (the answer the script gave, else
// its first button).
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// ---- text

// UTF-8, as the host tool prints its texts.
std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  if (!out.empty()) out.pop_back();
  return out;
}
std::string Narrow(const std::wstring& text) { return Narrow(text.c_str()); }

std::wstring WideOf(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  if (!out.empty()) out.pop_back();
  return out;
}

std::wstring WindowText(HWND w) {
  const int n = GetWindowTextLengthW(w);
  std::wstring text(n > 0 ? static_cast<size_t>(n) + 1 : 1, L'\0');
  if (n > 0) GetWindowTextW(w, text.data(), n + 1);
  text.resize(n > 0 ? wcslen(text.c_str()) : 0);
  return text;
}

std::wstring ClassOf(HWND w) {
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  return cls;
}

bool ClassIs(HWND w, const wchar_t* name) { return lstrcmpiW(ClassOf(w).c_str(), name) == 0; }

// The text as a control shows it: "&" marks the next character, "&&" is one "&".
std::wstring Shown(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// ---- the session's output

FILE* g_lines = nullptr;  // the session's text file
int g_tooWide = 0;        // captions wider than their controls, all sessions
int g_scriptFaults = 0;   // steps that found nothing to act on, all sessions

void Line(const std::string& text) {
  if (g_lines) std::fprintf(g_lines, "%s\n", text.c_str());
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// Enabled, and so is every window it stands in up to its dialog (a modal
// dialog's owner is disabled while it is up, and counts for nothing here).
bool EnabledChain(HWND w) {
  for (; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
    if (!IsWindowEnabled(w)) return false;
  return true;
}

// One control in the host tool's line form ("kelphost sheet", docs/sheets.md):
// class, id, hidden and disabled marks, its text, a check box's state, a
// list's selection and entry count with the entry it shows, a bar's position
// and range, each read back from the window.
void TellControl(HWND w) {
  const std::wstring cls = ClassOf(w);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  const bool combo = !lstrcmpiW(cls.c_str(), L"ComboBox"), list = !lstrcmpiW(cls.c_str(), L"ListBox");
  const std::wstring text = combo ? std::wstring() : WindowText(w);
  char number[160];
  std::snprintf(number, sizeof number, "    %-14s %5d ", Narrow(cls).c_str(), GetDlgCtrlID(w));
  std::string line = number;
  if (!IsWindowVisible(w)) line += "hidden ";
  if (!EnabledChain(w)) line += "disabled ";
  if (!text.empty()) line += "\"" + Narrow(text) + "\" ";
  if (!lstrcmpiW(cls.c_str(), L"Button")) {
    const LONG type = style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_GROUPBOX && type != BS_OWNERDRAW &&
        type != BS_USERBUTTON) {
      std::snprintf(number, sizeof number, "check %ld ",
                    static_cast<long>(SendMessageW(w, BM_GETCHECK, 0, 0)));
      line += number;
    }
  }
  if (combo || list) {
    const LRESULT count = SendMessageW(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    const LRESULT sel = SendMessageW(w, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (sel >= 0) {
      std::snprintf(number, sizeof number, "selection %ld ", static_cast<long>(sel));
      line += number;
    }
    if (count > 0) {
      std::snprintf(number, sizeof number, "(%ld entries) ", static_cast<long>(count));
      line += number;
    }
    const LRESULT n = sel >= 0 ? SendMessageW(w, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, sel, 0) : -1;
    if (n > 0 && n < 1024) {
      std::wstring entry(static_cast<size_t>(n) + 1, L'\0');
      if (SendMessageW(w, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(sel),
                       reinterpret_cast<LPARAM>(entry.data())) > 0)
        line += "shows \"" + Narrow(entry.c_str()) + "\" ";
    }
  }
  // A tree: its entries in the order they show (each after its parent) and
  // the place of the selected one among them, as the host counts them.
  if (!lstrcmpiW(cls.c_str(), WC_TREEVIEWW)) {
    const LRESULT caret = SendMessageW(w, TVM_GETNEXTITEM, TVGN_CARET, 0);
    int count = 0, selected = -1;
    std::vector<LRESULT> pending{SendMessageW(w, TVM_GETNEXTITEM, TVGN_ROOT, 0)};
    while (!pending.empty() && count < 4096) {
      const LRESULT item = pending.back();
      pending.pop_back();
      if (!item) continue;
      if (item == caret) selected = count;
      ++count;
      pending.push_back(SendMessageW(w, TVM_GETNEXTITEM, TVGN_NEXT, item));
      pending.push_back(SendMessageW(w, TVM_GETNEXTITEM, TVGN_CHILD, item));
    }
    if (selected >= 0) {
      std::snprintf(number, sizeof number, "selection %d ", selected);
      line += number;
    }
    if (count > 0) {
      std::snprintf(number, sizeof number, "(%d entries) ", count);
      line += number;
    }
  }
  int low = 0, high = 0, position = 0;
  if (!lstrcmpiW(cls.c_str(), L"ScrollBar")) {
    SendMessageW(w, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    position = static_cast<int>(SendMessageW(w, SBM_GETPOS, 0, 0));
  } else if (!lstrcmpiW(cls.c_str(), TRACKBAR_CLASSW)) {
    low = static_cast<int>(SendMessageW(w, TBM_GETRANGEMIN, 0, 0));
    high = static_cast<int>(SendMessageW(w, TBM_GETRANGEMAX, 0, 0));
    position = static_cast<int>(SendMessageW(w, TBM_GETPOS, 0, 0));
  } else if (!lstrcmpiW(cls.c_str(), UPDOWN_CLASSW)) {
    SendMessageW(w, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    position = static_cast<int>(SendMessageW(w, UDM_GETPOS32, 0, 0));
  }
  if (high > low) {
    std::snprintf(number, sizeof number, "position %d of %d-%d ", position, low, high);
    line += number;
  }
  Line(line);
}

// ---- the fit of every caption, with the system's text metrics

struct Measure {
  HWND control;
  HDC dc;
  HGDIOBJ old;
  explicit Measure(HWND c) : control(c), dc(GetDC(c)), old(nullptr) {
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
  }
  ~Measure() {
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
  }
  LONG Width(const std::wstring& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  RECT Wrapped(const std::wstring& text, LONG width) const {
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return r;
  }
};

// The font substitution list and where its printer font starts in a line.
constexpr int kSubstitutions = 2385;
constexpr size_t kSubstituteAt = 34;

std::vector<std::wstring> Entries(HWND control, bool combo) {
  std::vector<std::wstring> out;
  const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n && i < 512; ++i) {
    const LRESULT len =
        SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len <= 0 || len > 1024) continue;
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    out.push_back(text);
  }
  return out;
}

// The rules of the host's look test (tests/ui64/sheet_look_test.cpp), with
// the metrics of this system: a push button's caption and its edges, a check
// box's or radio button's caption beside its box, a group box's caption
// inside its frame, a label's text wrapped inside its box, a list's or
// combo's entries beside its arrow, a text field's text.
// A caption that names what this machine holds, as tools/compare-sheet-pages
// --fit reads it: one of its font families, folders or drives; else "".
int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
  reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(font->lfFaceName);
  return 1;
}
// The machine's font families, as the driver's font lists enumerate them.
const std::vector<std::wstring>& Families() {
  static std::vector<std::wstring> families;
  static bool listed = false;
  if (!listed) {
    listed = true;
    HDC dc = GetDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, AddFamily, reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, dc);
  }
  return families;
}
std::string MachinesOwn(const std::wstring& text) {
  const std::vector<std::wstring>& families = Families();
  if (text.empty()) return "";
  if (std::find(families.begin(), families.end(), text) != families.end())
    return " (the machine's font family)";
  const DWORD attributes = GetFileAttributesW(text.c_str());
  if (text.size() > 2 && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return " (the machine's folder)";
  if (text.size() == 2 && text[1] == L':' && GetDriveTypeW((text + L"\\").c_str()) > DRIVE_NO_ROOT_DIR)
    return " (the machine's drive)";
  return "";
}

void TooWide(const std::string& where, HWND c, const std::wstring& text, LONG need, LONG room) {
  if (need <= room) return;
  ++g_tooWide;
  char line[64];
  std::snprintf(line, sizeof line, " #%d: \"", GetDlgCtrlID(c));
  std::printf("too wide: %s%s%s\" needs %ld pixels, the control gives %ld%s\n", where.c_str(), line,
              Narrow(text).c_str(), static_cast<long>(need), static_cast<long>(room),
              MachinesOwn(text).c_str());
}

void CheckFit(const std::string& where, HWND c) {
  if (!IsWindowVisible(c)) return;
  const std::wstring cls = ClassOf(c);
  const LONG style = GetWindowLongW(c, GWL_STYLE);
  const std::wstring text = Shown(WindowText(c));
  RECT client{};
  GetClientRect(c, &client);
  const LONG width = client.right - client.left;
  const Measure m(c);
  if (!lstrcmpiW(cls.c_str(), L"Button")) {
    const LONG type = style & BS_TYPEMASK;
    if (text.empty() || type == BS_OWNERDRAW) return;
    const LONG edges = type == BS_GROUPBOX                                   ? 12
                       : (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? 6
                                                                             : 17;
    TooWide(where, c, text, m.Width(text) + edges, width);
  } else if (!lstrcmpiW(cls.c_str(), L"Static")) {
    if (text.empty() || (style & SS_TYPEMASK) > SS_RIGHT) return;
    const RECT need = m.Wrapped(text, width);
    if (need.right > width || need.bottom > client.bottom) {
      ++g_tooWide;
      std::printf("too wide: %s #%d: \"%s\" takes %ld x %ld pixels, the label has %ld x %ld%s\n",
                  where.c_str(), GetDlgCtrlID(c), Narrow(text).c_str(), static_cast<long>(need.right),
                  static_cast<long>(need.bottom), static_cast<long>(width), static_cast<long>(client.bottom),
                  MachinesOwn(text).c_str());
    }
  } else if (!lstrcmpiW(cls.c_str(), L"ComboBox") || !lstrcmpiW(cls.c_str(), L"ListBox")) {
    const bool combo = !lstrcmpiW(cls.c_str(), L"ComboBox");
    // A list that draws its entries itself and keeps no texts draws pictures.
    if (!combo && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS)) return;
    const LONG room = width - GetSystemMetrics(SM_CXVSCROLL) - 4;
    for (const std::wstring& entry : Entries(c, combo)) {
      // The font substitution list draws a line's family (padded to its
      // column) in the left half and the printer font after " > " in the
      // right half: each half is measured against its own room.
      if (!combo && GetDlgCtrlID(c) == kSubstitutions && (style & LBS_OWNERDRAWFIXED)) {
        std::wstring face = entry.substr(0, std::min(entry.size(), kSubstituteAt - 2));
        while (!face.empty() && face.back() == L' ') face.pop_back();
        const std::wstring font = entry.size() > kSubstituteAt ? entry.substr(kSubstituteAt) : L"";
        TooWide(where, c, face, m.Width(face), room / 2 - 1);
        TooWide(where, c, font, m.Width(font), room - room / 2);
      } else {
        TooWide(where, c, entry, m.Width(entry), room);
      }
    }
  } else if (!lstrcmpiW(cls.c_str(), L"Edit")) {
    if (style & ES_MULTILINE) {
      size_t from = 0;
      for (size_t at; from <= text.size(); from = at + 1) {
        at = text.find(L'\n', from);
        if (at == std::wstring::npos) at = text.size();
        std::wstring line = text.substr(from, at - from);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty()) TooWide(where, c, line, m.Width(line) + 4 + GetSystemMetrics(SM_CXVSCROLL), width);
      }
    } else if (!text.empty() && !(style & ES_AUTOHSCROLL)) {
      TooWide(where, c, text, m.Width(text) + 4, width);
    }
  }
}

// ---- pictures

bool SaveBitmap(HDC dc, HBITMAP bmp, int w, int h, const std::wstring& path) {
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  std::vector<BYTE> bits(stride * static_cast<DWORD>(h));
  if (!GetDIBits(dc, bmp, 0, static_cast<UINT>(h), bits.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                 DIB_RGB_COLORS))
    return false;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(bits.size());
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi, sizeof bi, 1, f) == 1 &&
                  fwrite(bits.data(), 1, bits.size(), f) == bits.size();
  return fclose(f) == 0 && ok;
}

std::wstring g_outDir;
int g_pictures = 0, g_pictureFailures = 0;

// The picture of a top-level window as the screen shows it: Wine's
// PrintWindow paints a window's frame and background but none of its child
// windows, so the window is brought to the top and copied from the screen.
void Picture(HWND window, const std::wstring& name) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  GdiFlush();
  // The client area: without a window manager (a virtual display) the
  // frame and caption are not drawn.
  RECT r{};
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  r.left = r.left < 0 ? 0 : r.left;
  r.top = r.top < 0 ? 0 : r.top;
  const int right = GetSystemMetrics(SM_CXSCREEN), bottom = GetSystemMetrics(SM_CYSCREEN);
  r.right = r.right > right ? right : r.right;
  r.bottom = r.bottom > bottom ? bottom : r.bottom;
  const int w = r.right - r.left, h = r.bottom - r.top;
  bool saved = false;
  if (w > 0 && h > 0) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    const bool copied = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
    SelectObject(mem, old);
    saved = copied && SaveBitmap(mem, bmp, w, h, g_outDir + L"\\" + name + L".bmp");
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  ++(saved ? g_pictures : g_pictureFailures);
}

// ---- the dialog fonts' metrics: the base units of a dialog and the widths
// of a few texts in its font, so that the host's text measure can be held
// against this system's.
void TellMetrics(const std::string& where, HWND dialog) {
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  HDC dc = GetDC(dialog);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  const wchar_t* samples[] = {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", L"Paper size:",
                              L"\x30E6\x30FC\x30B6\x30FC\x5B9A\x7FA9\x30B5\x30A4\x30BA...", L"0123456789 mm"};
  std::string widths;
  for (const wchar_t* s : samples) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s, lstrlenW(s), &size);
    widths += ' ';
    widths += std::to_string(size.cx);
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  std::printf(
      "metrics: %s: base units %ld x %ld, face \"%s\", height %ld, ascent %ld, average %ld, widths%s\n",
      where.c_str(), static_cast<long>(units.right), static_cast<long>(units.bottom), Narrow(face).c_str(),
      static_cast<long>(tm.tmHeight), static_cast<long>(tm.tmAscent), static_cast<long>(tm.tmAveCharWidth),
      widths.c_str());
}

// ---- the windows the steps act on

std::wstring g_session;
HWND g_sheet = nullptr;  // the session's own sheet, once it is up
int g_shown = 0;
bool g_metricsTold = false;

bool IsSheet(HWND w) { return w && SendMessageW(w, PSM_GETTABCONTROL, 0, 0) != 0; }
HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// A message box of the system: a dialog of nothing but its buttons (the
// command ids up to 11), its icon and its text, which has one.
bool IsMessageBox(HWND w) {
  if (!w || !ClassIs(w, L"#32770") || IsSheet(w)) return false;
  bool text = false;
  for (HWND c : ChildrenOf(w)) {
    const int id = GetDlgCtrlID(c);
    const bool button = ClassIs(c, L"Button") && id >= 1 && id <= 11;
    if (!button && !ClassIs(c, L"Static")) return false;
    if (ClassIs(c, L"Static") && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) <= SS_RIGHT &&
        GetWindowTextLengthW(c) > 0)
      text = true;
  }
  return text;
}

// The text of a message box: its longest label.
std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  for (HWND c : ChildrenOf(box))
    if (ClassIs(c, L"Static")) {
      const std::wstring t = WindowText(c);
      if (t.size() > text.size()) text = t;
    }
  return text;
}

HWND FindDescendant(HWND root, int id) {
  std::vector<HWND> queue = ChildrenOf(root);
  for (size_t i = 0; i < queue.size(); ++i) {
    if (GetDlgCtrlID(queue[i]) == id) return queue[i];
    for (HWND c : ChildrenOf(queue[i])) queue.push_back(c);
  }
  return nullptr;
}

// The control a step names, as the host's window layer finds it: on a
// sheet's current page first, then among the active window's.
HWND Control(int id) {
  HWND a = GetActiveWindow();
  if (!a) return nullptr;
  if (IsSheet(a))
    if (HWND page = CurrentPage(a))
      if (HWND c = FindDescendant(page, id)) return c;
  if (HWND c = GetDlgItem(a, id)) return c;
  return FindDescendant(a, id);
}

std::string Quoted(const std::wstring& text) { return "\"" + Narrow(text) + "\""; }

// What the machine holds that the sheets show, as the host tool prints it
// ("kelphost sheet"): its font families and the user's documents folder, for
// tools/compare-sheet-pages to judge the lists and folders of each side by.
void TellMachine() {
  std::string fonts = "machine fonts:";
  for (const std::wstring& family : Families()) fonts += " " + Quoted(family);
  Line(fonts);
  WCHAR profile[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  Line("machine documents: " + Quoted(n > 0 && n < MAX_PATH ? std::wstring(profile) + L"\\Documents" : L""));
}

// A block of lines: the window's controls (a sheet's: its current page's)
// under a head line, as the host tool prints a page and a shown dialog; the
// same controls measured.
void TellBlock(const std::string& head, const std::wstring& title, HWND holder) {
  const std::vector<HWND> controls = ChildrenOf(holder);
  Line("  " + head + " " + Quoted(title) + ": " + std::to_string(controls.size()) + " controls");
  for (HWND c : controls) TellControl(c);
  const std::string where = Narrow(g_session) + " " + head + " " + Quoted(title);
  for (HWND c : controls) CheckFit(where, c);
}

void TellPage(int index) {
  HWND sheet = GetActiveWindow();
  if (!IsSheet(sheet)) return;
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  wchar_t title[128] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = title;
  item.cchTextMax = 128;
  SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  HWND page = CurrentPage(sheet);
  if (!page) return;
  if (!g_metricsTold) {
    TellMetrics(Narrow(g_session) + " page 0", page);
    g_metricsTold = true;
  }
  TellBlock("page " + std::to_string(index), title, page);
  Picture(sheet, g_session + L"-page-" + std::to_wstring(index));
}

void TellShown() {
  HWND window = GetActiveWindow();
  if (!window) return;
  ++g_shown;
  HWND holder = IsSheet(window) ? CurrentPage(window) : window;
  TellBlock("shown " + std::to_string(g_shown), WindowText(window), holder ? holder : window);
  Picture(window, g_session + L"-shown-" + std::to_wstring(g_shown));
}

// ---- the script

struct MessageBoxSeen {
  std::wstring caption, text;
  int answer;
};
std::vector<MessageBoxSeen> g_boxes;
std::deque<int> g_answers;  // the answers the script gave for the next boxes

struct Step {
  std::string verb;
  std::vector<std::string> words;  // after the verb
  int line = 0;
};
std::vector<Step> g_steps;
size_t g_next = 0;
int g_quiet = 0;  // ticks since the last step acted
volatile bool g_running = false;

volatile LONG g_lastStep = 0;  // the tick count when the last step ran
DWORD g_uiThread = 0;

// A step that waits on something that never comes (a dialog that did not
// open, a box nobody answers) holds the sheet: after 20 seconds without a
// step the active window is asked to close, after a minute the program ends.
DWORD WINAPI Watchdog(void*) {
  for (;;) {
    Sleep(1000);
    if (!g_running) continue;
    const DWORD quiet = GetTickCount() - static_cast<DWORD>(g_lastStep);
    if (quiet > 60000) {
      std::printf("script: %s: stuck for a minute; ended\n", Narrow(g_session).c_str());
      std::fflush(stdout);
      if (g_lines) std::fflush(g_lines);
      ExitProcess(3);
    }
    if (quiet > 20000 && (quiet / 1000) % 5 == 0) {
      ++g_scriptFaults;
      std::printf("script: %s: no step for %lu s at step %zu; the active window is asked to close\n",
                  Narrow(g_session).c_str(), static_cast<unsigned long>(quiet / 1000), g_next);
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      if (GetGUIThreadInfo(g_uiThread, &info) && info.hwndActive)
        PostMessageW(info.hwndActive, WM_COMMAND, IDCANCEL, 0);
    }
  }
}

void Fault(const Step& s, const std::string& why) {
  ++g_scriptFaults;
  std::printf("script: %s line %d (%s): %s\n", Narrow(g_session).c_str(), s.line, s.verb.c_str(),
              why.c_str());
}

long Number(const std::string& word, bool* ok) {
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 0);
  *ok = !word.empty() && end && *end == 0;
  return n;
}

void ClickButton(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void PressButton(int id) {
  HWND a = GetActiveWindow();
  HWND b = a ? GetDlgItem(a, id) : nullptr;
  if (b && IsWindowVisible(b) && IsWindowEnabled(b)) ClickButton(b);
}

// Apply of the active sheet, as the host's script does it: its button when it
// has one; a sheet made without it is applied by PSM_APPLY, as the print
// folder's sheet that hosts the same pages applies them.
void PressApply() {
  constexpr int kApplyButton = 0x3021;
  HWND a = GetActiveWindow();
  if (a && !GetDlgItem(a, kApplyButton) && IsSheet(a)) {
    SendMessageW(a, PSM_APPLY, 0, 0);
    return;
  }
  PressButton(kApplyButton);
}

int AnswerOf(const std::string& word) {
  static const struct {
    const char* name;
    int id;
  } kAnswers[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                  {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO},       {"close", IDCLOSE}};
  for (const auto& a : kAnswers)
    if (word == a.name) return a.id;
  return 0;
}

// The user's pick of entry `index` of a list or combo: selected, and its
// owner told as by a pick with the mouse.
// A list's entry is clicked where it shows (brought into view first), as
// the host's window layer clicks it.
void PickEntry(HWND c, LRESULT index) {
  if (!ClassIs(c, L"ComboBox")) {
    SendMessageW(c, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT r{};
    if (SendMessageW(c, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
      return;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(c, WM_LBUTTONUP, 0, at);
    return;
  }
  SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  const int id = GetDlgCtrlID(c);
  HWND owner = GetParent(c);
  SendMessageW(owner, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(c));
  SendMessageW(owner, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
}

// A right double click with the modifier keys held, as the host's window
// layer gives it.
void RightDoubleClick(HWND c, bool control, bool shift) {
  BYTE keys[256] = {}, saved[256] = {};
  GetKeyboardState(saved);
  GetKeyboardState(keys);
  if (control) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  if (shift) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
  SetKeyboardState(keys);
  RECT r{};
  GetClientRect(c, &r);
  const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  const WPARAM held = (control ? MK_CONTROL : 0) | (shift ? MK_SHIFT : 0);
  SendMessageW(c, WM_RBUTTONDOWN, held | MK_RBUTTON, at);
  SendMessageW(c, WM_RBUTTONUP, held, at);
  SendMessageW(c, WM_RBUTTONDBLCLK, held | MK_RBUTTON, at);
  SendMessageW(c, WM_RBUTTONUP, held, at);
  SetKeyboardState(saved);
}

void RunStep(const Step& s) {
  bool ok = true;
  const long a = s.words.empty() ? 0 : Number(s.words[0], &ok);
  if (s.verb == "page" || s.verb == "@page") {
    HWND sheet = GetActiveWindow();
    if (!IsSheet(sheet)) return Fault(s, "no sheet is active");
    if (s.verb == "page")
      SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(a), 0);
    else
      TellPage(static_cast<int>(a));
  } else if (s.verb == "show") {
    TellShown();
  } else if (s.verb == "click" || s.verb == "rdblclick") {
    HWND c = ok ? Control(static_cast<int>(a)) : nullptr;
    if (!c) return Fault(s, "no control " + (s.words.empty() ? std::string() : s.words[0]));
    if (s.verb == "click") return ClickButton(c);
    bool control = false, shift = false;
    for (size_t i = 1; i < s.words.size(); ++i) {
      control = control || s.words[i] == "ctrl";
      shift = shift || s.words[i] == "shift";
    }
    RightDoubleClick(c, control, shift);
  } else if (s.verb == "apply") {
    PressApply();
  } else if (s.verb == "ok" || s.verb == "cancel" || s.verb == "help") {
    PressButton(s.verb == "ok" ? IDOK : s.verb == "cancel" ? IDCANCEL : IDHELP);
  } else if (s.verb == "answer") {
    const int answer = s.words.empty() ? 0 : AnswerOf(s.words[0]);
    if (!answer) return Fault(s, "no such answer");
    g_answers.push_back(answer);
  } else if (s.verb == "pick" || s.verb == "choose") {
    HWND c = ok ? Control(static_cast<int>(a)) : nullptr;
    bool second = s.words.size() > 1;
    const long b = second ? Number(s.words[1], &second) : 0;
    if (!c || !second) return Fault(s, "no list or entry");
    const bool combo = ClassIs(c, L"ComboBox");
    if (s.verb == "pick") return PickEntry(c, b);
    const LRESULT n = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (SendMessageW(c, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == b)
        return PickEntry(c, i);
    Fault(s, "no entry of that data");
  } else if (s.verb == "type") {
    HWND c = ok ? Control(static_cast<int>(a)) : nullptr;
    if (!c) return Fault(s, "no field");
    SetFocus(c);
    SendMessageW(c, EM_SETSEL, 0, -1);
    const std::wstring text = s.words.size() > 1 ? WideOf(s.words[1]) : std::wstring();
    for (wchar_t ch : text) SendMessageW(c, WM_CHAR, ch, 1);
  } else if (s.verb == "key") {
    const std::string name = s.words.empty() ? std::string() : s.words[0];
    const UINT vk = name == "escape"                      ? VK_ESCAPE
                    : name == "enter" || name == "return" ? VK_RETURN
                    : name == "tab"                       ? VK_TAB
                    : name == "space"                     ? VK_SPACE
                                                          : 0;
    if (!vk) return Fault(s, "no such key");
    HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
  } else if (s.verb == "wait") {
    g_quiet = -static_cast<int>(a / 30);
  } else {
    Fault(s, "a step this program does not play");
  }
}

void AnswerMessageBox(HWND box) {
  MessageBoxSeen seen{WindowText(box), MessageBoxText(box), 0};
  int answer = 0;
  if (!g_answers.empty()) {
    answer = g_answers.front();
    g_answers.pop_front();
  }
  if (!answer || !GetDlgItem(box, answer)) {
    // The first button of the box, as the host tool answers.
    answer = IDOK;
    for (int id : {IDOK, IDYES, IDABORT, IDRETRY, IDCANCEL, IDNO})
      if (GetDlgItem(box, id)) {
        answer = id;
        break;
      }
  }
  seen.answer = answer;
  g_boxes.push_back(seen);
  SendMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
}

// Each tick acts at most once, and only after two quiet ticks: the page or
// dialog a step made is up and painted.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_running || ++g_quiet < 2) return;
  HWND active = GetActiveWindow();
  if (!active || !IsWindowVisible(active)) return;
  if (IsMessageBox(active)) {
    g_quiet = 0;
    AnswerMessageBox(active);
    return;
  }
  if (!g_sheet) {
    if (!IsSheet(active) || !CurrentPage(active)) return;
    g_sheet = active;
  }
  if (g_next >= g_steps.size()) {
    // The script ended with the sheet open: it is cancelled, as the host
    // tool cancels it.
    g_quiet = 0;
    if (IsSheet(active)) {
      PressButton(IDCANCEL);
    } else {
      PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
    }
    return;
  }
  g_quiet = 0;
  g_lastStep = static_cast<LONG>(GetTickCount());
  const Step s = g_steps[g_next++];
  RunStep(s);
  g_lastStep = static_cast<LONG>(GetTickCount());
}

bool ReadScript(const std::wstring& path, bool pages, int pageCount) {
  g_steps.clear();
  g_next = 0;
  if (pages) {
    for (int i = 0; i < pageCount; ++i) {
      g_steps.push_back({"page", {std::to_string(i)}, 0});
      g_steps.push_back({"@page", {std::to_string(i)}, 0});
    }
    g_steps.push_back({"page", {"0"}, 0});
  }
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  std::string text;
  char chunk[4096];
  size_t n;
  while (text.size() < (1u << 20) && (n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  fclose(f);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    line = line.substr(0, line.find('#'));
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i >= line.size()) break;
      // "type ID TEXT": the rest of the line is the text.
      if (words.size() == 2 && words[0] == "type") {
        std::string rest = line.substr(i);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
        words.push_back(rest);
        break;
      }
      size_t e = line.find_first_of(" \t\r", i);
      if (e == std::string::npos) e = line.size();
      words.push_back(line.substr(i, e - i));
      i = e;
    }
    if (words.empty()) continue;
    Step s;
    s.verb = words[0];
    s.words.assign(words.begin() + 1, words.end());
    s.line = number;
    g_steps.push_back(s);
  }
  return true;
}

// ---- the install's state after each call

constexpr int kPrinterEventInitialize = 3;  // PRINTER_EVENT_INITIALIZE
constexpr DWORD kDriverDefault = 4;         // CDM_DRIVER_DEFAULT (CDM_CONVERT is 1)

using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM);
using ConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using DeviceCapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
using DocPropsFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using PrinterPropsFn = BOOL(WINAPI*)(HWND, HANDLE);

template <class Fn>
Fn Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The "...Count" lines of each INI file of a folder (the stamp and preset
// lists' counts among them).
void TellIniCounts(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*.ini").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) {
    std::printf("  no INI files in %s\n", Narrow(folder).c_str());
    return;
  }
  do {
    FILE* f = _wfopen((folder + L"\\" + fd.cFileName).c_str(), L"rb");
    if (!f) continue;
    std::string text;
    char chunk[4096];
    size_t n;
    while (text.size() < (1u << 20) && (n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    // UTF-16 files: every other byte.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && text[1] == '\xFE') {
      std::string narrow;
      for (size_t i = 2; i + 1 < text.size(); i += 2) narrow += text[i + 1] ? '?' : text[i];
      text = narrow;
    }
    std::string section, counts;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') section = line;
      const size_t eq = line.find('=');
      if (eq != std::string::npos && eq >= 5 && line.compare(eq - 5, 5, "Count") == 0)
        counts += " " + section + line;
    }
    std::printf("  %s:%s\n", Narrow(fd.cFileName).c_str(), counts.empty() ? " no counts" : counts.c_str());
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

std::wstring DataFolder() {
  wchar_t root[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(root, MAX_PATH);
  root[3] = 0;  // the system drive's root
  return std::wstring(root) + L"_kelp";
}

void TellState(const char* after, std::wstring name, HMODULE library) {
  std::printf("after %s:\n", after);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    std::printf("  the printer cannot be opened (error %lu)\n", GetLastError());
    return;
  }
  DWORD type = 0, needed = 0, duplex = 0;
  wchar_t duplexName[] = L"Duplex";
  const DWORD got =
      GetPrinterDataW(printer, duplexName, &type, reinterpret_cast<BYTE*>(&duplex), sizeof duplex, &needed);
  if (got == ERROR_SUCCESS)
    std::printf("  \"Duplex\": %lu\n", duplex);
  else
    std::printf("  \"Duplex\": none (error %lu)\n", got);
  if (auto caps = Entry<DeviceCapsFn>(library, "DrvDeviceCapabilities"))
    std::printf("  DC_DUPLEX: %ld\n",
                static_cast<long>(caps(printer, name.data(), DC_DUPLEX, nullptr, nullptr)));
  ClosePrinter(printer);
  TellIniCounts(DataFolder());
}

// The maker's preview tool, registered as its installer leaves it: the
// hidden-functions dialog opens only while it is (as "kelphost companion
// preview on" registers it on the host).
void RegisterPreviewTool() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ORLIX\\ToolBlend\\Preview", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD one = 1;
  RegSetValueExW(key, L"VERSION", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
}

struct Session {
  std::wstring name, script;
  bool printerSheet;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf(
        "usage: sheet_shot FOLDER OUTDIR [--language N] [--session NAME document|printer SCRIPT]...\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  g_outDir = argv[2];
  std::wstring language;
  std::vector<Session> sessions;
  for (int i = 3; i < argc; ++i) {
    const std::wstring flag = argv[i];
    if (flag == L"--language" && i + 1 < argc) {
      language = argv[++i];
    } else if (flag == L"--session" && i + 3 < argc) {
      const std::wstring kind = argv[i + 2];
      if (kind != L"document" && kind != L"printer") {
        std::printf("sheet_shot: a session shows the document or the printer sheet\n");
        return 2;
      }
      sessions.push_back({argv[i + 1], argv[i + 3], kind == L"printer"});
      i += 3;
    } else {
      std::printf("sheet_shot: bad argument %s\n", Narrow(flag).c_str());
      return 2;
    }
  }
  const bool ownLanguage = !language.empty();
  // The machine's locale, which the run states (the driver's default paper
  // and language follow it).
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  std::printf("locale: %s (LCID %04lx, ANSI code page %u)\n", Narrow(locale).c_str(),
              static_cast<unsigned long>(GetUserDefaultLCID()), GetACP());
  // Every file of the folder goes with the driver, copied into the driver
  // directory first (Wine's spooler does not copy them itself).
  wchar_t driverDir[MAX_PATH] = {};
  DWORD dirSize = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(driverDir), sizeof driverDir,
                             &dirSize);
  std::wstring dependents;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) {
    std::printf("sheet_shot: no files in the folder\n");
    return 1;
  }
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    dependents += std::wstring(fd.cFileName) + L'\0';
    CopyFileW((folder + L"\\" + fd.cFileName).c_str(),
              (std::wstring(driverDir) + L"\\" + fd.cFileName).c_str(), FALSE);
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  dependents += L'\0';
  std::wstring driverName = L"KELP 4520", env = L"Windows x64";
  std::wstring gr = L"kelpgr.dll", ui = L"kelpui.dll", data = L"KC52M311.KDS";
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = driverName.data();
  di.pEnvironment = env.data();
  di.pDriverPath = gr.data();
  di.pDataFile = data.data();
  di.pConfigFile = ui.data();
  di.pDependentFiles = dependents.data();
  const BOOL driver = AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&di), APD_COPY_NEW_FILES);
  std::printf("AddPrinterDriverExW: %s (error %lu)\n", driver ? "added" : "failed",
              driver ? 0 : GetLastError());
  std::wstring name = L"KELP Sample", port = L"LPT1:", proc = L"winprint", datatype = L"RAW";
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = name.data();
  pi.pDriverName = driverName.data();
  pi.pPortName = port.data();
  pi.pPrintProcessor = proc.data();
  // Wine's spooler writes no data type for a printer added without one and
  // then refuses to open it.
  pi.pDatatype = datatype.data();
  pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  // A plain device mode of the printer's name: Wine's spooler would ask the
  // driver for one of a printer it does not know yet.
  DEVMODEW plain{};
  plain.dmSize = sizeof plain;
  plain.dmSpecVersion = DM_SPECVERSION;
  lstrcpynW(plain.dmDeviceName, name.c_str(), CCHDEVICENAME);
  pi.pDevMode = &plain;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&pi));
  std::printf("AddPrinterW: %s (error %lu)\n", added ? "added" : "failed", added ? 0 : GetLastError());
  if (added) ClosePrinter(added);
  // The printer sheet changes the printer: it is opened with every right.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &all) && !OpenPrinterW(name.data(), &printer, nullptr)) {
    std::printf("OpenPrinterW: failed (error %lu)\n", GetLastError());
    return 1;
  }
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  HMODULE library = nullptr;
  if (GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed))
    library = LoadLibraryW(reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pConfigFile);
  if (!library) {
    std::printf("the driver's user-interface library cannot be loaded (error %lu)\n", GetLastError());
    return 1;
  }
  TellState("AddPrinterW", name, library);
  // What Windows' spooler does for a new printer once it is added: the
  // driver's initialise event, then the driver's default device mode.
  if (auto event = Entry<PrinterEventFn>(library, "DrvPrinterEvent")) {
    const BOOL initialised = event(name.data(), kPrinterEventInitialize, 0, 0);
    std::printf("DrvPrinterEvent (initialise): %s\n", initialised ? "TRUE" : "FALSE");
    TellState("the initialise event", name, library);
  }
  if (auto convert = Entry<ConvertDevModeFn>(library, "DrvConvertDevMode")) {
    std::vector<BYTE> defaults(4096);
    LONG size = static_cast<LONG>(defaults.size());
    SetLastError(0);
    const BOOL converted =
        convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(defaults.data()), &size, kDriverDefault);
    std::printf("DrvConvertDevMode (driver default): %s, %ld bytes (error %lu)\n",
                converted ? "TRUE" : "FALSE", static_cast<long>(size), converted ? 0 : GetLastError());
    TellState("the driver's default device mode", name, library);
  }
  if (ownLanguage) {
    // The printer's display language in the driver's user INI, in the
    // machine's data folder of the driver.
    const std::wstring ini = DataFolder() + L"\\KC10T730.ini";
    const BOOL written = WritePrivateProfileStringW(name.c_str(), L"KelpInstDone", L"1", ini.c_str()) &&
                         WritePrivateProfileStringW(name.c_str(), L"DispLang", language.c_str(), ini.c_str());
    std::printf("display language %s: %s\n", Narrow(language).c_str(), written ? "written" : "not written");
  }
  RegisterPreviewTool();
  auto props = Entry<DocPropsFn>(library, "DrvDocumentProperties");
  auto printerProps = Entry<PrinterPropsFn>(library, "PrinterProperties");
  // The printer's default device mode as the driver gives it, which the
  // document sheet then starts from, as an application's print dialog passes it.
  std::vector<BYTE> in(4096), out(4096);
  auto* defaults = reinterpret_cast<DEVMODEW*>(in.data());
  const LONG given = props ? props(nullptr, printer, name.data(), defaults, nullptr, DM_OUT_BUFFER) : -1;
  std::printf("DrvDocumentProperties (DM_OUT_BUFFER): %ld, paper %d, form \"%s\"\n", given,
              defaults->dmPaperSize, Narrow(defaults->dmFormName).c_str());

  // The sessions: each shows its sheet, its pages (the first session of
  // each sheet) and plays its script, on this thread, from the timer.
  SetTimer(nullptr, 0, 30, Tick);
  g_uiThread = GetCurrentThreadId();
  if (HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr)) CloseHandle(watchdog);
  bool documentPages = false, printerPages = false;
  int sessionsShown = 0;
  for (const Session& session : sessions) {
    g_session = session.name;
    g_sheet = nullptr;
    g_shown = 0;
    g_boxes.clear();
    g_answers.clear();
    g_metricsTold = false;
    bool& pagesTold = session.printerSheet ? printerPages : documentPages;
    if (!ReadScript(session.script, !pagesTold, session.printerSheet ? 4 : 8)) {
      std::printf("sheet_shot: cannot read %s\n", Narrow(session.script).c_str());
      ++g_scriptFaults;
      continue;
    }
    pagesTold = true;
    g_lines = _wfopen((g_outDir + L"\\" + session.name + L".txt").c_str(), L"wb");
    TellMachine();
    g_quiet = 0;
    g_lastStep = static_cast<LONG>(GetTickCount());
    g_running = true;
    if (session.printerSheet) {
      const BOOL r = printerProps ? printerProps(nullptr, printer) : FALSE;
      Line(std::string("PrinterProperties: ") + (r ? "TRUE (accepted)" : "FALSE (cancelled or not shown)"));
    } else {
      const DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (ownLanguage ? 0 : DM_IN_BUFFER);
      const std::vector<BYTE> before = in;
      const LONG r = props && given == IDOK
                         ? props(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                 ownLanguage ? nullptr : defaults, mode)
                         : -1;
      Line(std::string("DocumentPropertiesW (DM_IN_PROMPT | ") + (ownLanguage ? "" : "DM_IN_BUFFER | ") +
           "DM_OUT_BUFFER): " + std::to_string(r));
      if (in != before) {
        std::printf("sheet: %s: the sheet changed the device mode it was given\n",
                    Narrow(session.name).c_str());
        ++g_scriptFaults;
      }
    }
    g_running = false;
    for (const MessageBoxSeen& box : g_boxes)
      Line("message box " + Quoted(box.caption) + ": " + Quoted(box.text) + ", answered " +
           std::to_string(box.answer));
    if (g_next < g_steps.size()) {
      ++g_scriptFaults;
      std::printf("script: %s: the sheet closed with %zu steps left\n", Narrow(session.name).c_str(),
                  g_steps.size() - g_next);
    }
    if (g_lines) fclose(g_lines);
    g_lines = nullptr;
    if (g_sheet) ++sessionsShown;
    std::printf("session %s: %s, %d dialogs shown\n", Narrow(session.name).c_str(),
                g_sheet ? "sheet shown" : "no sheet shown", g_shown);
  }
  TellState("the sheets", name, library);
  FreeLibrary(library);
  ClosePrinter(printer);
  std::printf("pictures: %d saved, %d not saved\n", g_pictures, g_pictureFailures);
  std::printf("fit: %d captions too wide\n", g_tooWide);
  std::printf("script: %d steps found nothing to act on\n", g_scriptFaults);
  const bool shown = sessionsShown == static_cast<int>(sessions.size()) && !sessions.empty();
  return shown && g_pictureFailures == 0 ? 0 : 1;
}
