// The classic open and save dialogs: the standard template (or the caller's,
// which holds the same controls), the caller's hook procedure that sees
// every message first, the folder and file lists of the sandbox (the folder
// list and the drive box drawn by the dialog, as the system's), the checks
// of the typed name and the result written into the caller's record with
// the extended error of a failure. A scripted answer is typed into the name
// field and confirmed as a user would.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Runs the open and save dialogs as one modal loop. Run checks the caller's record, picks the
// pattern and the starting folder, makes or loads a template and creates the dialog around a
// FileDialog. FileDialogProc reaches that state through DWLP_USER; folder and pattern are its
// working values, and Fill must follow a change to either so the lists agree. Ok reads the name
// field and either changes pattern or folder, or checks the name and lets Deliver write it to the
// caller's record. accepted is set after that, and Run returns it.
constexpr int kFileName = 0x0480;    // edt1
constexpr int kFiles = 0x0460;       // lst1
constexpr int kFolders = 0x0461;     // lst2
constexpr int kTypes = 0x0470;       // cmb1
constexpr int kDrives = 0x0471;      // cmb2
constexpr int kFolderText = 0x0440;  // stc1
constexpr int kReadOnly = 0x0410;    // chx1
constexpr int kHelp = 0x040e;        // pshHelp

// Kept per thread and cleared at the start of Run, so a cancelled dialog reports 0 while a failed
// one reports its code.
thread_local DWORD t_error = 0;

// Lives on Run's stack for as long as the dialog runs, which is why the window may keep a bare
// pointer to it.
struct FileDialog {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  // Full path of the folder listed. Fill cuts it after three characters, so it is expected to
  // start with a drive, as in C:\docs.
  std::u16string folder;
  std::u16string pattern = u"*.*";
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  bool accepted = false;
  std::u16string answer;
  // Told apart from an empty answer, because an empty answer means Cancel.
  bool has_answer = false;
  UINT ok_message = 0;
};

std::u16string Parent(const std::u16string& path) {
  size_t k = path.find_last_of(u'\\');
  if (k == std::u16string::npos) return std::u16string();
  if (k == 2 && path.size() > 1 && path[1] == u':') return path.substr(0, 3);
  return path.substr(0, k);
}

bool IsFolder(const std::u16string& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Absolute(const std::u16string& p) {
  return (p.size() > 1 && p[1] == u':') || (p.size() > 1 && p[0] == u'\\' && p[1] == u'\\');
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  if (Absolute(name)) return name;
  // A name from the root takes the drive of the folder: C:\docs with \x gives C:\x.
  if (!name.empty() && name[0] == u'\\') return folder.substr(0, 2) + name;
  if (!folder.empty() && folder.back() == u'\\') return folder + name;
  return folder + u"\\" + name;
}

// The files of a folder that one of the patterns (parted by ";") matches;
// at most `most` of them.
std::vector<std::u16string> Matching(const std::u16string& folder, const std::u16string& patterns,
                                     size_t most = SIZE_MAX) {
  std::vector<std::u16string> names;
  // With "*.txt;*.doc", which has 11 characters, the rounds cover 0 to 5 and 6 to 11, and i = 12
  // ends the loop. A folder is left out even if its name matches.
  for (size_t i = 0; i <= patterns.size() && names.size() < most;) {
    size_t e = patterns.find(u';', i);
    if (e == std::u16string::npos) e = patterns.size();
    std::u16string pat = Join(folder, patterns.substr(i, e - i));
    WIN32_FIND_DATAW d;
    HANDLE f = FindFirstFileW(pat.c_str(), &d);
    if (f != INVALID_HANDLE_VALUE) {
      do
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(d.cFileName);
      while (names.size() < most && FindNextFileW(f, &d));
      FindClose(f);
    }
    i = e + 1;
  }
  return names;
}

// The user's documents, the folder a dialog given no folder starts in.
std::u16string Documents() {
  const std::u16string folder = UserProfileDir() + u"\\Documents";
  if (!IsFolder(folder)) CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Rebuilds both lists and the folder text from fd. A caller's template may lack a control, so each
// list is looked up before use.
void Fill(HWND dlg, FileDialog& fd) {
  if (HWND lst = GetDlgItem(dlg, kFiles)) {
    Send(lst, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> names = Matching(fd.folder, fd.pattern);
    std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
    for (auto& n : names) Send(lst, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  }
  if (HWND lst = GetDlgItem(dlg, kFolders)) {
    Send(lst, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> parts;
    std::u16string f = fd.folder;
    // The first entry is the drive root and the rest are split at backslashes: C:\a\b gives the
    // root, then a, then b.
    size_t i = 3;
    parts.push_back(f.substr(0, 3));
    while (i < f.size()) {
      size_t e = f.find(u'\\', i);
      if (e == std::u16string::npos) e = f.size();
      if (e > i) parts.push_back(f.substr(i, e - i));
      i = e + 1;
    }
    for (auto& p : parts) Send(lst, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
    // Taken before the subfolders are added, so the selection falls on the current folder: index 2
    // for C:\a\b. DrawEntry derives the indent from this selection.
    int sel = static_cast<int>(parts.size()) - 1;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(Join(fd.folder, u"*").c_str(), &d);
    std::vector<std::u16string> subs;
    if (h != INVALID_HANDLE_VALUE) {
      // Names that begin with a dot are left out, which covers the . and .. entries.
      do
        if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && d.cFileName[0] != u'.')
          subs.push_back(d.cFileName);
      while (FindNextFileW(h, &d));
      FindClose(h);
    }
    std::sort(subs.begin(), subs.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
    for (auto& s : subs) Send(lst, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    Send(lst, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
  }
  SetDlgItemTextW(dlg, kFolderText, fd.folder.c_str());
}

bool Wild(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

// The folder list and the drive box of the standard template are owner
// drawn, as the system's: each entry its text, a folder indented by its depth
// below the drive (the folders after the current one one step deeper than
// it), the chosen entry in the highlight colours.
bool DrawEntry(const DRAWITEMSTRUCT* d) {
  if (!d || (d->CtlID != kFolders && d->CtlID != kDrives)) return false;
  const bool combo = d->CtlType == ODT_COMBOBOX;
  HWND control = d->hwndItem;
  HDC dc = d->hDC;
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (d->itemID != static_cast<UINT>(-1)) {
    const WPARAM i = d->itemID;
    // The length is asked for first, because the text messages take no buffer size; an entry of
    // MAX_PATH or more characters is drawn blank.
    const LRESULT length = Send(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
    WCHAR text[MAX_PATH] = {};
    if (length > 0 && length < MAX_PATH)
      Send(control, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    int depth = 0;
    if (!combo) {
      const LRESULT current = Send(control, LB_GETCURSEL, 0, 0);
      // Entries up to the selected one are indented by their index, those after it by the selected
      // index plus one: with the selection at 2, entry 1 has depth 1 and entries 3 and 4 both have
      // depth 3.
      depth = current >= 0 && static_cast<LRESULT>(i) > current ? static_cast<int>(current) + 1
                                                                : static_cast<int>(i);
    }
    const int disabled = (d->itemState & ODS_DISABLED) != 0;
    SetTextColor(dc, GetSysColor(selected   ? COLOR_HIGHLIGHTTEXT
                                 : disabled ? COLOR_GRAYTEXT
                                            : COLOR_WINDOWTEXT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    RECT r = d->rcItem;
    // Depth 3 starts the text 2 + 24 = 26 pixels into the item; the cap of 16 levels stops the
    // indent at 130.
    r.left += 2 + 8 * std::min(depth, 16);
    DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SetBkMode(dc, mode);
  }
  if (d->itemState & ODS_FOCUS) DrawFocusRect(dc, &d->rcItem);
  return true;
}

UINT_PTR Hook(HWND dlg, FileDialog& fd, UINT msg, WPARAM wp, LPARAM lp) {
  // After WM_INITDIALOG a nonzero return means the hook has dealt with the message, and the
  // dialog's own handling is skipped. Without an enabled hook, or with OFN_EXPLORER set, the
  // result is 0.
  if (!(fd.ofn->Flags & OFN_ENABLEHOOK) || !fd.ofn->lpfnHook || (fd.ofn->Flags & OFN_EXPLORER)) return 0;
  return fd.ofn->lpfnHook(dlg, msg, wp, lp);
}

// Writes the chosen path into the caller's record; false (with the
// extended error) when it does not fit.
bool Deliver(FileDialog& fd, const std::u16string& result, const std::u16string& first_name) {
  OPENFILENAMEW* o = fd.ofn;
  // A list of several names ends with a second terminator.
  size_t needed = result.size() + (first_name.empty() ? 1 : 2);
  // The count includes the terminator: C:\a.txt needs 9. If that exceeds nMaxFile, the first WORD
  // of the buffer tells the caller the size needed, capped at 65535, and no path is written.
  if (needed > o->nMaxFile) {
    t_error = FNERR_BUFFERTOOSMALL;
    if (o->nMaxFile >= 1)
      reinterpret_cast<WORD*>(o->lpstrFile)[0] = static_cast<WORD>(std::min<size_t>(needed, 0xFFFF));
    return false;
  }
  std::copy(result.begin(), result.end(), o->lpstrFile);
  o->lpstrFile[result.size()] = 0;
  if (!first_name.empty()) o->lpstrFile[result.size() + 1] = 0;
  // For C:\docs\a.txt the last backslash is at 7, so nFileOffset is 8; the dot at 9 gives
  // nFileExtension 10.
  size_t slash = result.find_last_of(u'\\');
  size_t file_at = slash == std::u16string::npos ? 0 : slash + 1;
  if (!first_name.empty() && result.find(u' ') != std::u16string::npos) file_at = result.find(u' ') + 1;
  o->nFileOffset = static_cast<WORD>(file_at);
  size_t dot = result.find_last_of(u'.');
  // A dot inside a folder name does not count: C:\a.b\c gives 0.
  o->nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot > file_at ? dot + 1 : 0);
  if (o->lpstrFileTitle && o->nMaxFileTitle) {
    std::u16string title = result.substr(file_at);
    size_t n = std::min<size_t>(title.size(), o->nMaxFileTitle - 1);
    std::copy(title.begin(), title.begin() + static_cast<long>(n), o->lpstrFileTitle);
    o->lpstrFileTitle[n] = 0;
  }
  return true;
}

// Handles OK and a double click on a file. The typed text is tried as a pattern, then as a folder,
// then as a file name; the first two refill the lists and keep the dialog open.
void Ok(HWND dlg, FileDialog& fd) {
  WCHAR buf[1100];
  GetDlgItemTextW(dlg, kFileName, buf, 1100);
  std::u16string name = buf;
  while (!name.empty() && name.back() == u' ') name.pop_back();
  while (!name.empty() && name.front() == u' ') name.erase(0, 1);
  if (name.empty()) return;
  if (Wild(name)) {
    fd.pattern = name;
    Fill(dlg, fd);
    return;
  }
  std::u16string full = Join(fd.folder, name);
  if (IsFolder(full)) {
    FullPathName(full, fd.folder);
    SetDlgItemTextW(dlg, kFileName, fd.pattern.c_str());
    Fill(dlg, fd);
    return;
  }
  OPENFILENAMEW* o = fd.ofn;
  bool multi = (o->Flags & OFN_ALLOWMULTISELECT) && name.find(u' ') != std::u16string::npos;
  std::u16string result;
  std::u16string first;
  if (multi) {
    // For a.txt b.txt in C:\docs the result is C:\docs a.txt b.txt, with first set to a.txt; a
    // nonempty first tells Deliver that it gets a list. Runs of spaces produce no empty names.
    result = fd.folder;
    size_t i = 0;
    while (i < name.size()) {
      size_t e = name.find(u' ', i);
      if (e == std::u16string::npos) e = name.size();
      if (e > i) {
        std::u16string n = name.substr(i, e - i);
        if (first.empty()) first = n;
        result += u" " + n;
      }
      i = e + 1;
    }
  } else {
    std::u16string n = name;
    size_t slash = n.find_last_of(u'\\');
    // The default extension is added if no dot follows the last backslash: v1.2\notes gains one,
    // notes.md does not. This comes before the checks below, so they test the name that would be
    // returned.
    if (o->lpstrDefExt && *o->lpstrDefExt &&
        n.find(u'.', slash == std::u16string::npos ? 0 : slash) == std::u16string::npos)
      n += std::u16string(u".") + o->lpstrDefExt;
    FullPathName(Join(fd.folder, n), result);
    DWORD attrs = GetFileAttributesW(result.c_str());
    bool exists = attrs != INVALID_FILE_ATTRIBUTES;
    // A failed check shows its message and returns, which leaves the dialog open with the typed
    // name still in place.
    if ((o->Flags & OFN_PATHMUSTEXIST) && !IsFolder(Parent(result))) {
      std::u16string t = result + u"\r\nPath does not exist.\r\nCheck the path and try again.";
      MessageBoxW(dlg, t.c_str(), fd.save ? u"Save As" : u"Open", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (!fd.save && (o->Flags & OFN_FILEMUSTEXIST) && !exists) {
      std::u16string t = result + u"\r\nFile not found.\r\nCheck the file name and try again.";
      MessageBoxW(dlg, t.c_str(), u"Open", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (fd.save && (o->Flags & OFN_OVERWRITEPROMPT) && exists) {
      std::u16string t = result + u" already exists.\r\nDo you want to replace it?";
      if (MessageBoxW(dlg, t.c_str(), u"Confirm Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    }
  }
  // A nonzero answer from the hook to the FILEOKSTRINGW message rejects the choice: the dialog
  // stays open and the caller's record gets no path.
  if (fd.ok_message && Hook(dlg, fd, fd.ok_message, 0, reinterpret_cast<LPARAM>(o))) return;
  if (!Deliver(fd, result, first)) {
    EndDialog(dlg, FALSE);
    return;
  }
  // The state of the box replaces OFN_READONLY in Flags; a template without the box leaves Flags
  // alone.
  if (HWND ro = GetDlgItem(dlg, kReadOnly))
    o->Flags =
        (o->Flags & ~static_cast<DWORD>(OFN_READONLY)) | (Send(ro, BM_GETCHECK, 0, 0) ? OFN_READONLY : 0);
  fd.accepted = true;
  EndDialog(dlg, TRUE);
}

INT_PTR CALLBACK FileDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* fd = reinterpret_cast<FileDialog*>(lp);
    // Later messages find fd here; one that arrives before WM_INITDIALOG reads null and returns
    // FALSE below.
    SetWindowLongPtrW(dlg, DWLP_USER, lp);
    OPENFILENAMEW* o = fd->ofn;
    // With no title of its own the dialog is named by what it does, over its
    // template's caption, as the system's own file dialogs are.
    SetWindowTextW(dlg, o->lpstrTitle ? o->lpstrTitle : fd->save ? u"Save As" : u"Open");
    if (HWND types = GetDlgItem(dlg, kTypes)) {
      for (auto& [label, pat] : fd->filters)
        Send(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
      if (!fd->filters.empty()) Send(types, CB_SETCURSEL, o->nFilterIndex ? o->nFilterIndex - 1 : 0, 0);
    }
    if (HWND drives = GetDlgItem(dlg, kDrives)) {
      // The drive box offers the drive of the starting folder alone, in lower case: C:\docs gives
      // c:.
      std::u16string d = fd->folder.substr(0, 2);
      for (auto& c : d) c = Downcase(c);
      Send(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
      Send(drives, CB_SETCURSEL, 0, 0);
    }
    if (HWND ro = GetDlgItem(dlg, kReadOnly)) {
      if (o->Flags & OFN_HIDEREADONLY) ShowWindow(ro, SW_HIDE);
      Send(ro, BM_SETCHECK, (o->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (HWND help = GetDlgItem(dlg, kHelp))
      if (!(o->Flags & OFN_SHOWHELP)) ShowWindow(help, SW_HIDE);
    // The name field starts with the file part of lpstrFile, since its folder was considered in
    // Run; without a name it shows the pattern.
    std::u16string file = o->lpstrFile && o->lpstrFile[0] ? o->lpstrFile : fd->pattern;
    size_t slash = file.find_last_of(u'\\');
    if (slash != std::u16string::npos) file = file.substr(slash + 1);
    SetDlgItemTextW(dlg, kFileName, file.c_str());
    Fill(dlg, *fd);
    // The hook comes after Fill so that it finds the controls filled, and it receives the caller's
    // OPENFILENAMEW as lParam in place of fd.
    Hook(dlg, *fd, WM_INITDIALOG, wp, reinterpret_cast<LPARAM>(o));
    if (fd->has_answer) {
      // The user types the answer into the name field and presses OK.
      fd->has_answer = false;
      // The command is posted, not sent, so that it is handled in the message loop after creation
      // has finished.
      if (fd->answer.empty()) {
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
      } else {
        SetDlgItemTextW(dlg, kFileName, fd->answer.c_str());
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
      }
    }
    return TRUE;
  }
  auto* fd = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
  if (!fd) return FALSE;
  if (UINT_PTR r = Hook(dlg, *fd, msg, wp, lp)) return static_cast<INT_PTR>(r);
  if (msg == WM_DRAWITEM) return DrawEntry(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wp)) {
    case IDOK:
      Ok(dlg, *fd);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, FALSE);
      return TRUE;
    case kTypes:
      if (HIWORD(wp) == CBN_SELCHANGE) {
        int i = static_cast<int>(SendDlgItemMessageW(dlg, kTypes, CB_GETCURSEL, 0, 0));
        if (i >= 0 && i < static_cast<int>(fd->filters.size())) {
          fd->pattern = fd->filters[static_cast<size_t>(i)].second;
          fd->ofn->nFilterIndex = static_cast<DWORD>(i + 1);
          SetDlgItemTextW(dlg, kFileName, fd->pattern.c_str());
          Fill(dlg, *fd);
        }
      }
      return TRUE;
    case kFiles:
      if (HIWORD(wp) == LBN_SELCHANGE || HIWORD(wp) == LBN_DBLCLK) {
        int i = static_cast<int>(SendDlgItemMessageW(dlg, kFiles, LB_GETCURSEL, 0, 0));
        WCHAR name[MAX_PATH] = {};
        // Copying is limited to names that leave room for the terminator in MAX_PATH characters.
        // The field is set before Ok runs, because Ok reads the name from there.
        if (i >= 0 && SendDlgItemMessageW(dlg, kFiles, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < MAX_PATH) {
          SendDlgItemMessageW(dlg, kFiles, LB_GETTEXT, static_cast<WPARAM>(i),
                              reinterpret_cast<LPARAM>(name));
          SetDlgItemTextW(dlg, kFileName, name);
        }
        if (HIWORD(wp) == LBN_DBLCLK) Ok(dlg, *fd);
      }
      return TRUE;
    case kFolders:
      if (HIWORD(wp) == LBN_DBLCLK) {
        int i = static_cast<int>(SendDlgItemMessageW(dlg, kFolders, LB_GETCURSEL, 0, 0));
        std::u16string path;
        int count = static_cast<int>(SendDlgItemMessageW(dlg, kFolders, LB_GETCOUNT, 0, 0));
        for (int k = 0; k < count; ++k) {
          WCHAR part[MAX_PATH] = {};
          if (SendDlgItemMessageW(dlg, kFolders, LB_GETTEXTLEN, static_cast<WPARAM>(k), 0) >= MAX_PATH) break;
          SendDlgItemMessageW(dlg, kFolders, LB_GETTEXT, static_cast<WPARAM>(k),
                              reinterpret_cast<LPARAM>(part));
          if (k <= i) path = k == 0 ? std::u16string(part) : Join(path, part);
        }
        if (IsFolder(path)) {
          fd->folder = path;
          Fill(dlg, *fd);
        }
      }
      return TRUE;
  }
  return FALSE;
}

BOOL Run(LPOPENFILENAMEW o, bool save) {
  t_error = 0;
  if (!o || (o->lStructSize != sizeof(OPENFILENAMEW) && o->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!o->lpstrFile || o->nMaxFile == 0) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((o->Flags & OFN_ENABLEHOOK) && !o->lpfnHook) {
    t_error = CDERR_NOHOOK;
    return FALSE;
  }
  FileDialog fd;
  fd.ofn = o;
  fd.save = save;
  fd.ok_message = RegisterWindowMessageW(FILEOKSTRINGW);
  // The filter is a run of zero-terminated strings in pairs, closed by an empty one: Text, *.txt
  // and an empty string give one entry. A label without a pattern is dropped.
  for (LPCWSTR f = o->lpstrFilter; f && *f;) {
    std::u16string label = f;
    f += label.size() + 1;
    if (!*f) break;
    std::u16string pat = f;
    f += pat.size() + 1;
    fd.filters.push_back({label, pat});
  }
  // nFilterIndex is clamped: 0 selects the first filter, and 9 with two filters selects the
  // second.
  if (!fd.filters.empty())
    fd.pattern =
        fd.filters[std::min<size_t>(o->nFilterIndex ? o->nFilterIndex - 1 : 0, fd.filters.size() - 1)].second;
  // Copied now because the buffer is overwritten on success, and the record below needs the
  // original name.
  std::u16string given = o->lpstrFile;
  std::u16string folder;
  // The first that applies wins: an existing initial directory, the existing folder of the given
  // name, the current directory if it holds a matching file, then the documents folder.
  if (o->lpstrInitialDir && *o->lpstrInitialDir && IsFolder(o->lpstrInitialDir))
    folder = o->lpstrInitialDir;
  else if (given.find(u'\\') != std::u16string::npos && IsFolder(Parent(given)))
    folder = Parent(given);
  else if (!Matching(CurrentDirectory(), fd.pattern, 1).empty())
    folder = CurrentDirectory();  // it holds files of the dialog's kind
  else
    folder = Documents();
  FullPathName(folder, fd.folder);
  fd.has_answer = TakeFileAnswer(fd.answer);
  DialogTemplate t;
  bool ok;
  if (o->Flags & OFN_ENABLETEMPLATE) {
    if (!o->hInstance) {
      t_error = CDERR_NOHINSTANCE;
      return FALSE;
    }
    if (!o->lpTemplateName) {
      t_error = CDERR_NOTEMPLATE;
      return FALSE;
    }
    ok = LoadDialogTemplate(o->hInstance, o->lpTemplateName, t);
    if (!ok) {
      t_error = CDERR_FINDRESFAILURE;
      return FALSE;
    }
  } else {
    TemplateWriter w(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, 0, 0, 0, 280, 164,
                     save ? u"Save As" : u"Open", 8, u"MS Shell Dlg");
    w.Add(WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 6, 76, 9, 0x0442, 0x82, u"", u"File &name:");
    w.Add(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12, kFileName, 0x81,
          u"", u"");
    w.Add(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68,
          kFiles, 0x83, u"", u"");
    w.Add(WS_CHILD | WS_VISIBLE | SS_LEFT, 110, 6, 92, 9, 0x0441, 0x82, u"", u"&Folders:");
    w.Add(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 110, 16, 92, 9, kFolderText, 0x82, u"", u"");
    // LBS_HASSTRINGS is needed because DrawEntry and the double click read the entries back as
    // text. LBS_SORT is absent, since sorting would break the order of the path from the root
    // down.
    w.Add(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
              LBS_HASSTRINGS,
          110, 32, 92, 68, kFolders, 0x83, u"", u"");
    w.Add(WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 104, 90, 9, 0x0443, 0x82, u"", u"Save file as &type:");
    w.Add(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 6, 114, 90, 96,
          kTypes, 0x85, u"", u"");
    w.Add(WS_CHILD | WS_VISIBLE | SS_LEFT, 110, 104, 92, 9, 0x0440 + 4, 0x82, u"", u"Dri&ves:");
    w.Add(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST |
              CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
          110, 114, 92, 68, kDrives, 0x85, u"", u"");
    w.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 208, 6, 50, 14, IDOK, 0x80, u"", u"OK");
    w.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 208, 24, 50, 14, IDCANCEL, 0x80, u"", u"Cancel");
    w.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 208, 46, 50, 14, kHelp, 0x80, u"", u"&Help");
    w.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 50, 12, kReadOnly, 0x80, u"",
          u"&Read only");
    ok = ParseDialogTemplate(w.Bytes().data(), w.Bytes().size(), t);
  }
  // Filled in before the dialog opens, because fd.folder changes as the user moves about. From
  // here on a record is made whether the dialog fails, is cancelled or succeeds.
  kelp::sandbox::ui::FileDialogRecord rec;
  rec.save = save;
  rec.owner = o->hwndOwner;
  rec.title = o->lpstrTitle ? o->lpstrTitle : u"";
  rec.initial_dir = fd.folder;
  rec.file = given;
  for (auto& [label, pat] : fd.filters) rec.filter += label + u"|" + pat + u"|";
  rec.def_ext = o->lpstrDefExt ? o->lpstrDefExt : u"";
  rec.flags = o->Flags;
  rec.hooked = (o->Flags & OFN_ENABLEHOOK) != 0;
  if (!ok) {
    t_error = CDERR_LOADRESFAILURE;
    RecordFileDialog(rec);
    return FALSE;
  }
  HWND owner = o->hwndOwner ? TopLevelOf(o->hwndOwner) : nullptr;
  HWND dlg = CreateDialogFrom(o->hInstance, t, owner, FileDialogProc, reinterpret_cast<LPARAM>(&fd), true);
  if (!dlg) {
    t_error = CDERR_DIALOGFAILURE;
    RecordFileDialog(rec);
    return FALSE;
  }
  auto st = Find(dlg)->dialog;
  // An owner that is already disabled is not noted in st, so it is not enabled by mistake
  // afterwards.
  if (owner && IsWindowEnabled(owner) && !st->ended) {
    st->disabled_owner = owner;
    EnableWindow(owner, FALSE);
  }
  PushModal(dlg);
  if (!st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  RunModalLoop(dlg, [&] { return !IsWindow(dlg) || st->ended; });
  PopModal(dlg);
  // Enabled before the dialog is destroyed, or Windows would activate some other window instead of
  // the owner.
  if (st->disabled_owner && IsWindow(st->disabled_owner)) EnableWindow(st->disabled_owner, TRUE);
  st->disabled_owner = nullptr;
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner && IsWindow(owner)) Activate(owner);
  rec.accepted = fd.accepted;
  if (fd.accepted) rec.result = o->lpstrFile;
  RecordFileDialog(rec);
  return fd.accepted ? TRUE : FALSE;
}

}  // namespace
}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW o) { return Run(o, false); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW o) { return Run(o, true); }
DWORD WINAPI CommDlgExtendedError(void) { return t_error; }
