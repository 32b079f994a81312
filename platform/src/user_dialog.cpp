// The dialog manager: DLGTEMPLATE and DLGTEMPLATEEX resources read with every
// length checked, dialogs and their controls built from them in dialog units
// of the template's font, the default dialog procedure with its message
// results, modeless and modal dialogs (the modal loop serves the user
// script), keyboard navigation, the dialog-item helpers, message boxes and
// help requests.
#include <algorithm>
#include <cstring>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Turns dialog templates into windows and runs the dialogs until they end. A reader that checks
// the remaining length parses a template into a plain structure, from which CreateDialogFrom
// builds the dialog and its controls and sends WM_INITDIALOG. A modal dialog then disables its
// owner and pumps messages until EndDialog sets a flag in the shared dialog state, while a
// modeless one relies on the caller's loop and IsDialogMessageW. DefDlgProcW offers each message
// to the application's dialog procedure first and handles focus, default button and font itself.
// Message boxes and help requests are recorded and answered at once.
class Reader {
 public:
  Reader(const BYTE* p, size_t n) : p_(p), n_(n) {}
  bool Word(WORD& w) {
    // The lengths are unsigned: past the end the subtraction would wrap to a huge number, which
    // the second test catches.
    if (n_ - off_ < 2 || off_ > n_) return false;
    std::memcpy(&w, p_ + off_, 2);
    off_ += 2;
    return true;
  }
  bool Dword(DWORD& d) {
    if (n_ - off_ < 4 || off_ > n_) return false;
    std::memcpy(&d, p_ + off_, 4);
    off_ += 4;
    return true;
  }
  bool Short(short& s) {
    WORD w;
    if (!Word(w)) return false;
    s = static_cast<short>(w);
    return true;
  }
  bool Byte(BYTE& b) {
    if (off_ >= n_) return false;
    b = p_[off_++];
    return true;
  }
  // Running out of data before the zero counts as failure, so an unterminated text is rejected.
  bool Text(std::u16string& s) {
    s.clear();
    for (;;) {
      WORD c;
      if (!Word(c)) return false;
      if (!c) return true;
      s += static_cast<char16_t>(c);
    }
  }
  // sz_Or_Ord: 0 none, 0xFFFF and an ordinal, or a text.
  bool NameOrId(ResName& r) {
    WORD w;
    if (!Word(w)) return false;
    r = ResName{};
    if (w == 0) return true;
    if (w == 0xFFFF) {
      r.is_id = true;
      return Word(r.id);
    }
    // The word just read was the first character of the text, so it is read again.
    off_ -= 2;
    return Text(r.name);
  }
  bool Align() {
    // Rounds up to a multiple of 4, counted from the start of the template: 22 becomes 24, and 24
    // stays. The step can pass the end, which the return value reports.
    off_ = (off_ + 3) & ~static_cast<size_t>(3);
    return off_ <= n_;
  }
  bool Bytes(std::vector<BYTE>& out, size_t count) {
    // Compares with what is left instead of adding to the offset, so a large count cannot
    // overflow. The offset must not be past the end, which holds because the parser stops once
    // Align fails.
    if (count > n_ - off_) return false;
    out.assign(p_ + off_, p_ + off_ + count);
    off_ += count;
    return true;
  }

 private:
  const BYTE* p_;
  size_t n_;
  size_t off_ = 0;
};

// Null for an unlisted ordinal, which CreateDialogFrom then passes on as a class atom.
const char16_t* ClassOfOrdinal(WORD id) {
  switch (id) {
    case 0x80:
      return u"Button";
    case 0x81:
      return u"Edit";
    case 0x82:
      return u"Static";
    case 0x83:
      return u"ListBox";
    case 0x84:
      return u"ScrollBar";
    case 0x85:
      return u"ComboBox";
  }
  return nullptr;
}

std::shared_ptr<DialogState> DialogOf(HWND h) {
  auto w = Find(h);
  return w ? w->dialog : nullptr;
}

// Controls in tab order: children in z-order, descending into children that
// hold controls of their own (WS_EX_CONTROLPARENT).
void FlattenControls(HWND parent, std::vector<HWND>& out) {
  auto w = Find(parent);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) {
    auto cw = Find(c);
    if (!cw) continue;
    // A hidden or disabled container is listed itself instead of being entered: its children drop
    // out of the tab order, and TabCandidate passes over the container.
    if ((cw->exstyle & WS_EX_CONTROLPARENT) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
      FlattenControls(c, out);
    else
      out.push_back(c);
  }
}

bool TabCandidate(HWND h) {
  auto w = Find(h);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// A control given the focus by the dialog manager: an edit's text selected
// (EM_SETSEL before the focus, as the dialog manager sends them), then the
// focus.
void FocusControl(HWND control) {
  if (Send(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) Send(control, EM_SETSEL, 0, -1);
  SetFocusInternal(control);
}

// The focus back to the control that last had it, else to the first tab
// stop; given by the dialog getting the focus itself (`select`), an edit's
// text selected as the dialog manager selects it.
void RestoreFocus(HWND dlg, bool select) {
  auto st = DialogOf(dlg);
  HWND f = st ? st->saved_focus : nullptr;
  // Since it was saved, the control may have been destroyed, moved elsewhere, hidden or disabled;
  // the first tab stop takes its place then.
  if (f && Find(f) && IsDescendant(dlg, f) && IsWindowVisible(f) && IsWindowEnabled(f)) {
    if (select)
      FocusControl(f);
    else
      SetFocusInternal(f);
    return;
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (first && TabCandidate(first)) {
    if (select)
      FocusControl(first);
    else
      SetFocusInternal(first);
  }
}

// If the focus is already outside the dialog, the control saved earlier is kept.
void SaveFocus(HWND dlg) {
  auto st = DialogOf(dlg);
  HWND f = Me().focus;
  if (st && f && IsDescendant(dlg, f)) st->saved_focus = f;
}

// For these messages the dialog procedure's return value is itself the answer, such as a brush.
// For others a nonzero return just says handled, and the answer is in DWLP_MSGRESULT.
bool ResultIsReturned(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM ||
         msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

// The order counts, because MessageBoxW picks the default button by its position in this list.
std::vector<int> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
      return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
  }
  return {IDOK};
}

}  // namespace

// The reads are chained, so the first failure stops the rest and gives ERROR_INVALID_DATA. The
// output may be partly filled by then and is meant for use only after a true return.
bool ParseDialogTemplate(const BYTE* data, size_t size, DialogTemplate& t) {
  t = DialogTemplate{};
  // 18 bytes are the fixed start of a plain template: two styles of 4 bytes, a count of 2 and four
  // coordinates of 2 each.
  if (!data || size < 18) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  Reader r(data, size);
  WORD ver = 0, sig = 0;
  std::memcpy(&ver, data, 2);
  std::memcpy(&sig, data + 2, 2);
  // The two words were only peeked at, and the reader still stands at offset 0. An extended
  // template begins with them, where a plain one has its style.
  t.ex = ver == 1 && sig == 0xFFFF;
  WORD count = 0;
  bool ok = true;
  if (t.ex) {
    // The extended form puts the extended style before the style, the plain form the other way
    // round.
    ok = r.Word(ver) && r.Word(sig) && r.Dword(t.help_id) && r.Dword(t.exstyle) && r.Dword(t.style) &&
         r.Word(count);
  } else {
    ok = r.Dword(t.style) && r.Dword(t.exstyle) && r.Word(count);
  }
  ok = ok && r.Short(t.x) && r.Short(t.y) && r.Short(t.cx) && r.Short(t.cy) && r.NameOrId(t.menu) &&
       r.NameOrId(t.cls) && r.Text(t.title);
  if (ok && (t.style & DS_SETFONT)) {
    ok = r.Word(t.point_size);
    if (ok && t.ex) ok = r.Word(t.weight) && r.Byte(t.italic) && r.Byte(t.charset);
    ok = ok && r.Text(t.face);
  }
  for (WORD i = 0; ok && i < count; ++i) {
    DialogItemTemplate it;
    // Items start on 4-byte boundaries, whatever the length of the texts before them.
    ok = r.Align();
    if (!ok) break;
    if (t.ex) {
      ok = r.Dword(it.help_id) && r.Dword(it.exstyle) && r.Dword(it.style) && r.Short(it.x) &&
           r.Short(it.y) && r.Short(it.cx) && r.Short(it.cy) && r.Dword(it.id);
    } else {
      WORD id = 0;
      ok = r.Dword(it.style) && r.Dword(it.exstyle) && r.Short(it.x) && r.Short(it.y) && r.Short(it.cx) &&
           r.Short(it.cy) && r.Word(id);
      it.id = id;
    }
    ok = ok && r.NameOrId(it.cls) && r.NameOrId(it.title);
    WORD extra = 0;
    ok = ok && r.Word(extra);
    if (ok && extra) {
      // A plain template counts the size word in the creation data.
      size_t n = t.ex ? extra : (extra >= 2 ? extra - 2u : 0u);
      // With a count of 6, an extended item has 6 bytes of data and a plain one has 4; a plain
      // count below 2 gives none.
      ok = r.Bytes(it.data, n);
    }
    if (ok) t.items.push_back(std::move(it));
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out) {
  HRSRC r = FindResourceW(instance, name, RT_DIALOG);
  if (!r) return false;
  const void* data = LockResource(LoadResource(instance, r));
  DWORD size = SizeofResource(instance, r);
  // Null data, from a resource that did not load, is turned down by the parser.
  return ParseDialogTemplate(static_cast<const BYTE*>(data), size, out);
}

// Null without DS_SETFONT; otherwise the caller owns the font and has to delete it.
HFONT TemplateFont(const DialogTemplate& t) {
  if (!(t.style & DS_SETFONT)) return nullptr;
  std::u16string face = t.face.empty() || EqualNoCase(t.face, u"MS Shell Dlg 2") ? u"MS Shell Dlg" : t.face;
  int pt = t.point_size == 0x7FFF ? 9 : t.point_size;
  // Points become pixels at 96 dpi, and the minus sign asks for character height instead of cell
  // height: 8 points give MulDiv(8, 96, 72) = 11, so -11.
  return CreateFontW(-MulDiv(pt, 96, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
}

// Without a font in the template, or when it cannot be created, the result is the base units of a
// fresh DialogState.
void TemplateBaseUnits(const DialogTemplate& t, int* x, int* y) {
  const DialogState plain;
  *x = plain.base_x, *y = plain.base_y;
  if (HFONT font = TemplateFont(t)) {
    DialogBaseUnits(font, x, y);
    DeleteObject(font);
  }
}

// Works in a fixed order: window, controls, WM_INITDIALOG, focus, then showing. A modal dialog is
// returned still hidden, for RunModal to show. Null means that creation failed or that the dialog
// was destroyed during WM_INITDIALOG.
HWND CreateDialogFrom(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool modal) {
  DWORD style = t.style, exstyle = t.exstyle;
  if (style & DS_CONTROL) exstyle |= WS_EX_CONTROLPARENT;
  if (style & DS_MODALFRAME) exstyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTEXTHELP) exstyle |= WS_EX_CONTEXTHELP;
  auto st = std::make_shared<DialogState>();
  st->modal = modal;
  st->instance = instance;
  if (style & DS_SETFONT) {
    st->font = TemplateFont(t);
    // Tells DefDlgProcW to delete the font at WM_NCDESTROY. If the window is never created, that
    // has to happen here.
    st->own_font = st->font != nullptr;
    DialogBaseUnits(st->font, &st->base_x, &st->base_y);
  }
  // Horizontal units are quarters of the base width and vertical ones eighths of the base height:
  // with a base of 6 by 13, 50 units across are 75 pixels and 14 units down are 23.
  auto px_x = [&](int v) { return MulDiv(v, st->base_x, 4); };
  auto px_y = [&](int v) { return MulDiv(v, st->base_y, 8); };
  RECT r{0, 0, px_x(t.cx), px_y(t.cy)};
  // The template gives the size of the client area, so the frame and caption are added around it.
  AdjustWindowRectEx(&r, style, FALSE, exstyle);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = px_x(t.x), y = px_y(t.y);
  HWND owner = parent;
  if (!(style & WS_CHILD)) {
    owner = parent ? TopLevelOf(parent) : nullptr;
    if (style & DS_CENTER) {
      int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYFULLSCREEN);
      x = (sw - w) / 2;
      y = (sh - h) / 2;
    } else if (!(style & DS_ABSALIGN) && owner) {
      // A popup's position counts from the client area of its owner unless DS_ABSALIGN makes it
      // absolute.
      POINT o = ClientOrigin(owner);
      x += o.x;
      y += o.y;
    }
  }
  LPCWSTR cls = u"#32770";
  std::u16string cls_name;
  if (t.cls.is_id) {
    cls = MAKEINTRESOURCEW(t.cls.id);
  } else if (!t.cls.name.empty()) {
    cls_name = t.cls.name;
    cls = cls_name.c_str();
  }
  // WS_VISIBLE is held back, so that the dialog appears only once its controls exist and
  // WM_INITDIALOG has run.
  HWND dlg = CreateWindowExW(exstyle, cls, t.title.c_str(), style & ~static_cast<DWORD>(WS_VISIBLE), x, y, w,
                             h, (style & WS_CHILD) ? parent : owner, nullptr, instance,
                             reinterpret_cast<LPVOID>(param));
  if (!dlg) {
    if (st->own_font) DeleteObject(st->font);
    return nullptr;
  }
  // Attached only now: messages sent during CreateWindowExW find neither dialog state nor dialog
  // procedure, which is why DefDlgProcW tests both for null.
  if (auto win = Find(dlg)) win->dialog = st;
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (st->font) Send(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
  for (const DialogItemTemplate& it : t.items) {
    std::u16string cname;
    LPCWSTR ccls = nullptr;
    if (it.cls.is_id) {
      ccls = ClassOfOrdinal(it.cls.id);
      if (!ccls) ccls = MAKEINTRESOURCEW(it.cls.id);
    } else {
      cname = it.cls.name;
      ccls = cname.c_str();
    }
    DWORD cstyle = it.style | WS_CHILD, cex = it.exstyle | WS_EX_NOPARENTNOTIFY;
    // The class may come as a name or as an ordinal, so both forms are tested. These three classes
    // trade a plain border for the sunken client edge.
    bool bordered_box = !it.cls.is_id ? (EqualNoCase(cname, u"Edit") || EqualNoCase(cname, u"ListBox") ||
                                         EqualNoCase(cname, u"ComboBox"))
                                      : (it.cls.id == 0x81 || it.cls.id == 0x83 || it.cls.id == 0x85);
    if (bordered_box && (cstyle & WS_BORDER)) {
      cstyle &= ~static_cast<DWORD>(WS_BORDER);
      cex |= WS_EX_CLIENTEDGE;
    }
    std::vector<BYTE> data;
    if (!it.data.empty()) {
      // The data is handed on behind a size word that counts itself: 4 bytes give the word 6 and a
      // buffer of 6. The buffer lasts for this pass of the loop, so a control has to read it while
      // it is being created.
      WORD n = static_cast<WORD>(it.data.size() + 2);
      data.resize(2);
      std::memcpy(data.data(), &n, 2);
      data.insert(data.end(), it.data.begin(), it.data.end());
    }
    std::u16string title = it.title.is_id ? std::u16string() : it.title.name;
    HWND c = CreateWindowExW(cex, ccls, title.c_str(), cstyle, px_x(it.x), px_y(it.y), px_x(it.cx),
                             px_y(it.cy), dlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)),
                             instance, data.empty() ? nullptr : data.data());
    if (!c) {
      // One control that cannot be created takes the whole dialog down, unless DS_NOFAILCREATE
      // allows it to be left out.
      if (!(style & DS_NOFAILCREATE)) {
        DestroyWindow(dlg);
        return nullptr;
      }
      continue;
    }
    if (st->font) Send(c, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
    // On a static control an ordinal title names an icon or bitmap resource, not a text.
    if (it.title.is_id && ClassIs(c, u"Static")) {
      DWORD type = it.style & SS_TYPEMASK;
      if (type == SS_ICON) {
        if (HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(it.title.id)))
          Send(c, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
      } else if (type == SS_BITMAP) {
        if (HBITMAP bm = LoadBitmapW(instance, MAKEINTRESOURCEW(it.title.id)))
          Send(c, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm));
      }
    }
    // If several buttons carry the default style, the last one wins.
    if (ClassIs(c, u"Button") && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      st->def_id = static_cast<int>(it.id);
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT focus = Send(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The dialog procedure may have destroyed the dialog while initialising it.
  if (!Find(dlg)) return nullptr;
  // The default focus: the first tab stop as WM_INITDIALOG left the controls
  // (it may have hidden, disabled or added some), its text selected first
  // when it keeps a selection (an edit: DLGC_HASSETSEL).
  if (focus && !st->ended) {
    first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (first && TabCandidate(first)) FocusControl(first);
  }
  if ((style & WS_VISIBLE) && !modal && !st->ended)
    ShowWindow(dlg, (style & WS_CHILD) ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
  return dlg;
}

// Asks ended() again after WM_ENTERIDLE because the owner's handler may end the dialog. Messages
// that IsDialogMessageW declines, those for windows outside the dialog, are dispatched in the
// usual way.
void RunModalLoop(HWND h, const std::function<bool()>& ended) {
  while (!ended()) {
    MSG m;
    if (!Fetch(&m, nullptr, 0, 0, true)) {
      if (ended()) break;
      auto w = Find(h);
      HWND owner = w ? w->owner : nullptr;
      if (owner && w && !(w->style & DS_NOIDLEMSG))
        Send(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(h));
      if (ended()) break;
      // A window made active while it was disabled got no focus: once it is
      // enabled, the focus comes to it as the thread waits for input (as the
      // window system hands it the keyboard), and a dialog passes it on.
      if (auto me = &Me(); !me->focus && me->active == h && IsWindowEnabled(h) && IsWindowVisible(h)) {
        SetFocusInternal(h);
        // Focus handlers may have posted messages or ended the dialog, so the loop looks again
        // before it idles.
        if (me->focus) continue;
      }
      if (Idle()) continue;
      GiveUp();
      continue;
    }
    if (m.message == WM_QUIT) {
      // Posted again so that the loop around this one sees the quit as well.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (!IsDialogMessageW(h, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

// Without force the dialog is asked through its Cancel command, which its procedure may refuse;
// with force it is ended directly. For a sheet the command is posted rather than sent, so it takes
// effect only when the loop next fetches messages.
void CloseModal(HWND h, bool force) {
  if (IsSheet(h)) {
    if (force) {
      EndDialog(h, 0);
    } else {
      PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
    }
    return;
  }
  if (force) {
    EndDialog(h, IDCANCEL);
    return;
  }
  Send(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
}

// Writes the plain form that ParseDialogTemplate reads. The font fields and DS_SETFONT go
// together: with a point size of 0 both are left out, so the style passed in must not carry the
// flag then, or the reader would take item data for a font.
TemplateWriter::TemplateWriter(DWORD style, DWORD exstyle, short x, short y, short cx, short cy,
                               const std::u16string& title, WORD point_size, const std::u16string& face) {
  Dword(style | (point_size ? DS_SETFONT : 0));
  Dword(exstyle);
  Word(0);  // the item count, filled in by Bytes()
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(0);  // no menu
  Word(0);  // the dialog class
  Text(title);
  if (point_size) {
    Word(point_size);
    Text(face);
  }
}

void TemplateWriter::Add(DWORD style, short x, short y, short cx, short cy, WORD id, WORD class_atom,
                         const std::u16string& cls, const std::u16string& title) {
  // Matches the reader's alignment, as both count from the start of the template.
  Align();
  Dword(style);
  Dword(0);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(id);
  // A nonzero atom takes precedence, and the class name is then ignored.
  if (class_atom) {
    Word(0xFFFF);
    Word(class_atom);
  } else {
    Text(cls);
  }
  Text(title);
  Word(0);
  ++count_;
}

// The count follows the two 4-byte styles, hence offset 8. The reference points into the writer,
// so it must not outlive it, and a later Add needs a new call to bring the count up to date.
const std::vector<BYTE>& TemplateWriter::Bytes() {
  std::memcpy(b_.data() + 8, &count_, 2);
  return b_;
}

// Low byte first, the order in which the reader copies words on a little-endian machine.
void TemplateWriter::Word(WORD w) {
  b_.push_back(static_cast<BYTE>(w & 0xFF));
  b_.push_back(static_cast<BYTE>(w >> 8));
}
void TemplateWriter::Dword(DWORD d) {
  Word(static_cast<WORD>(d & 0xFFFF));
  Word(static_cast<WORD>(d >> 16));
}
void TemplateWriter::Text(const std::u16string& s) {
  for (char16_t c : s) Word(c);
  Word(0);
}
void TemplateWriter::Align() {
  while (b_.size() % 4) b_.push_back(0);
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

LRESULT WINAPI DefDlgProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = Find(h);
  if (!w) return 0;
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
  INT_PTR r = 0;
  if (proc) {
    // Cleared before each call, so that no result of an earlier message is returned for this one.
    // A dialog procedure has to set its result last, since another message sent to the same dialog
    // clears it again.
    SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
    r = proc(h, msg, wp, lp);
  }
  // The dialog procedure may have destroyed the window, and there is nothing left to handle then.
  if (!Find(h)) return r;
  if (r) return ResultIsReturned(msg) ? r : GetWindowLongPtrW(h, DWLP_MSGRESULT);
  auto st = w->dialog;
  switch (msg) {
    case WM_ERASEBKGND: {
      if (DialogTextureOn(h)) {
        PaintDialogTexture(h, reinterpret_cast<HDC>(wp));
        return 1;
      }
      // Sent to the dialog itself, so its own procedure can supply the brush; ResultIsReturned
      // lets that value through.
      auto brush = reinterpret_cast<HBRUSH>(Send(h, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(h)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, brush);
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      // A disabled Cancel button blocks closing. Without such a button the command is posted all
      // the same, with a null handle.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SHOWWINDOW:
      if (!wp) SaveFocus(h);
      return DefWindowProcW(h, msg, wp, lp);
    case WM_ACTIVATE:
      // The control in use is remembered when the dialog is deactivated and gets the focus back on
      // activation, without its text being selected anew.
      if (LOWORD(wp) == WA_INACTIVE)
        SaveFocus(h);
      else
        RestoreFocus(h, false);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(h, true);
      return 0;
    case DM_SETDEFID:
      if (st) st->def_id = static_cast<int>(wp);
      return TRUE;
    case DM_GETDEFID:
      // An id of 0 stands for no default button.
      return st && st->def_id ? MAKELRESULT(st->def_id, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL: {
      // lParam decides how wParam is read: as the window to focus when it is nonzero, else as a
      // direction, nonzero meaning backwards.
      HWND next = lp ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, GetFocus(), wp != 0);
      if (next) FocusControl(next);
      return 0;
    }
    case WM_SETFONT:
      if (st) st->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_NCDESTROY:
      if (st && st->own_font && st->font) DeleteObject(st->font), st->font = nullptr;
      return DefWindowProcW(h, msg, wp, lp);
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY:
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templ, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  DialogTemplate t;
  // The caller's template carries no size: it is read up to its own end.
  if (!templ || !ParseDialogTemplate(reinterpret_cast<const BYTE*>(templ), 1u << 20, t)) return nullptr;
  return CreateDialogFrom(instance, t, parent, proc, param, false);
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!LoadDialogTemplate(instance, name, t)) return nullptr;
  return CreateDialogFrom(instance, t, parent, proc, param, false);
}

namespace {
INT_PTR RunModal(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  HWND owner = parent ? TopLevelOf(parent) : nullptr;
  HWND dlg = CreateDialogFrom(instance, t, owner, proc, param, true);
  if (!dlg) return -1;
  // This reference keeps the state alive after the window is destroyed, so the result can still be
  // read at the end.
  auto st = Find(dlg)->dialog;
  // The owner is disabled only after the dialog was created, so a failure leaves it usable. It is
  // remembered only if it was enabled, so a nested dialog does not enable an owner that was
  // disabled before.
  if (owner && IsWindowEnabled(owner) && !st->ended) {
    st->disabled_owner = owner;
    EnableWindow(owner, FALSE);
  }
  PushModal(dlg);
  if (!st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  RunModalLoop(dlg, [&] { return !IsWindow(dlg) || st->ended; });
  PopModal(dlg);
  // EndDialog has usually done this already; it is needed when the loop stopped on WM_QUIT or
  // because the window was destroyed.
  if (st->disabled_owner && IsWindow(st->disabled_owner)) EnableWindow(st->disabled_owner, TRUE);
  st->disabled_owner = nullptr;
  // Taken before the window is destroyed, as that can move the activation. An owner is not
  // activated when the user has gone on to another window.
  bool was_active = Me().active == dlg || Me().active == nullptr;
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner && IsWindow(owner) && was_active) Activate(owner);
  return st->result;
}
}  // namespace

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templ, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  DialogTemplate t;
  if (!templ || !ParseDialogTemplate(reinterpret_cast<const BYTE*>(templ), 1u << 20, t)) return -1;
  return RunModal(instance, t, parent, proc, param);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!LoadDialogTemplate(instance, name, t)) return -1;
  return RunModal(instance, t, parent, proc, param);
}

// Sets the flag and the result but destroys nothing: RunModal does that once its loop has stopped,
// and a modeless dialog stays as it is until its creator destroys it.
BOOL WINAPI EndDialog(HWND h, INT_PTR result) {
  auto w = Need(h);
  if (!w) return FALSE;
  auto st = w->dialog;
  if (!st) return FALSE;
  st->ended = true;
  st->result = result;
  if (st->modal) {
    // The owner is enabled before the dialog hides, so that it is able to take over the
    // activation.
    if (st->disabled_owner && IsWindow(st->disabled_owner)) EnableWindow(st->disabled_owner, TRUE);
    st->disabled_owner = nullptr;
    ShowWindow(h, SW_HIDE);
  }
  return TRUE;
}

// TRUE means the message is fully dealt with, dispatched if need be, so the caller must not
// dispatch it again.
BOOL WINAPI IsDialogMessageW(HWND dlg, LPMSG msg) {
  if (!dlg || !msg || !Find(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsDescendant(dlg, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The control names the keys it wants for itself; those leave the switch and are dispatched to
    // it below.
    LRESULT code = msg->hwnd ? Send(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg->wParam) {
      case VK_TAB:
        if (!(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
          HWND next = GetNextDlgTabItem(dlg, GetFocus(), shift);
          if (next) FocusControl(next);
          return TRUE;
        }
        break;
      case VK_RETURN:
        if (!(code & DLGC_WANTALLKEYS)) {
          HWND f = GetFocus();
          HWND ctl = nullptr;
          int id = IDOK;
          // A focused push button takes Enter for itself. Otherwise the dialog's default id
          // counts, and IDOK if it has none.
          if (f && (Send(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            ctl = f;
            id = GetDlgCtrlID(f);
          } else {
            LRESULT d = Send(dlg, DM_GETDEFID, 0, 0);
            if (HIWORD(d) == DC_HASDEFID) id = LOWORD(d);
            ctl = GetDlgItem(dlg, id);
          }
          // Without a matching control the command still goes out, with a null handle; a disabled
          // one swallows the key.
          if (!ctl || IsWindowEnabled(ctl))
            Send(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
          return TRUE;
        }
        break;
      case VK_ESCAPE:
        if (!(code & DLGC_WANTALLKEYS)) {
          HWND c = GetDlgItem(dlg, IDCANCEL);
          if (!c || IsWindowEnabled(c))
            Send(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(c));
          return TRUE;
        }
        break;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        if (!(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
          HWND next = GetNextDlgGroupItem(dlg, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          if (next && next != GetFocus()) {
            SetFocusInternal(next);
            // Moving onto a radio button also clicks it, so an automatic one is checked and the
            // parent hears BN_CLICKED.
            if (Send(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) Send(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        break;
    }
  }
  // Keys handled above are not translated and so produce no WM_CHAR; this drops the same
  // characters when they arrive some other way.
  if (msg->message == WM_CHAR && (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 27)) {
    LRESULT code = msg->hwnd ? Send(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB))) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dlg, int id) {
  auto w = Need(dlg);
  if (!w) return nullptr;
  // Looks at direct children only, and with duplicate ids the first one wins.
  for (HWND c : std::vector<HWND>(w->children)) {
    auto cw = Find(c);
    if (cw && static_cast<int>(static_cast<LONG_PTR>(cw->id)) == id) return c;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND h) {
  auto w = Need(h);
  return w ? static_cast<int>(w->id) : 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? Send(c, msg, wp, lp) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dlg, int id, LPWSTR out, int max) {
  // Terminated up front, so a missing control leaves an empty text; GetDlgItemInt relies on this
  // when it parses its buffer.
  if (out && max > 0) out[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(GetWindowTextW(c, out, max)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // 0xFFFFFFFF is written as -1 when signed and as 4294967295 when not.
  std::string s = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string w(s.begin(), s.end());
  return SetDlgItemTextW(dlg, id, w.c_str());
}

UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  // Failure is assumed until the end, so each early return reports it. Without this flag a caller
  // cannot tell a failure from a real 0.
  if (ok) *ok = FALSE;
  WCHAR buf[64];
  GetDlgItemTextW(dlg, id, buf, 64);
  const WCHAR* p = buf;
  while (*p == u' ') ++p;
  bool neg = false;
  if (is_signed && *p == u'-') neg = true, ++p;
  if (*p < u'0' || *p > u'9') return 0;
  uint64_t v = 0;
  while (*p >= u'0' && *p <= u'9') {
    v = v * 10 + (*p++ - u'0');
    // Tested after each digit, so the value is below 2^32 before the next multiplication and
    // cannot overflow 64 bits.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == u' ') ++p;
  if (*p) return 0;
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  if (is_signed && v > (neg ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (ok) *ok = TRUE;
  return neg ? static_cast<UINT>(0 - static_cast<UINT>(v)) : static_cast<UINT>(v);
}

BOOL WINAPI CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  Send(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(Send(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dlg, int first, int last, int check) {
  auto w = Need(dlg);
  if (!w) return FALSE;
  for (HWND c : std::vector<HWND>(w->children)) {
    int id = GetDlgCtrlID(c);
    // Direct children with an id outside the range are left alone; if the wanted id lies outside
    // it, all in the range are cleared.
    if (id >= first && id <= last) Send(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL prev) {
  std::vector<HWND> all;
  FlattenControls(dlg, all);
  if (all.empty()) return nullptr;
  int n = static_cast<int>(all.size());
  int at = ctl ? static_cast<int>(std::find(all.begin(), all.end(), ctl) - all.begin()) : -1;
  if (at >= n) at = -1;
  int step = prev ? -1 : 1;
  // Without a current control the search starts just outside the list, at -1 or n, so the first
  // step lands on the first or last entry.
  int start = at < 0 ? (prev ? n : -1) : at;
  for (int i = 1; i <= n; ++i) {
    // Wraps at both ends: with 3 controls, one step back from 0 gives (-1 % 3 + 3) % 3 = 2. The
    // last step returns to the current control, which is the answer if it is the only tab stop.
    int k = ((start + step * i) % n + n) % n;
    if (TabCandidate(all[static_cast<size_t>(k)])) return all[static_cast<size_t>(k)];
  }
  return ctl;
}

HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL prev) {
  auto c = Find(ctl);
  if (!c || !(c->style & WS_CHILD)) return GetNextDlgTabItem(dlg, ctl, prev);
  auto p = Find(c->parent);
  if (!p) return ctl;
  std::vector<HWND> sib = p->children;
  int n = static_cast<int>(sib.size());
  int at = static_cast<int>(std::find(sib.begin(), sib.end(), ctl) - sib.begin());
  // Walks back to the sibling that starts the group and forward to the one that starts the next,
  // so the group is first up to but not including last.
  int first = at;
  while (first > 0 && !(Find(sib[static_cast<size_t>(first)])->style & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(Find(sib[static_cast<size_t>(last)])->style & WS_GROUP)) ++last;
  int count = last - first;
  for (int i = 1; i <= count; ++i) {
    // Wraps inside the group: for siblings 2 to 4 and the current one at 4, a step forward gives 2
    // + (2 + 1) % 3 = 2.
    int k = first + (((at - first) + (prev ? -i : i)) % count + count) % count;
    auto w = Find(sib[static_cast<size_t>(k)]);
    if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return sib[static_cast<size_t>(k)];
  }
  return ctl;
}

BOOL WINAPI MapDialogRect(HWND dlg, LPRECT r) {
  auto w = Need(dlg);
  if (!w || !r) return FALSE;
  // A window without dialog state uses 8 by 16, the same base that GetDialogBaseUnits reports.
  int bx = 8, by = 16;
  if (w->dialog) bx = w->dialog->base_x, by = w->dialog->base_y;
  r->left = MulDiv(r->left, bx, 4);
  r->right = MulDiv(r->right, bx, 4);
  r->top = MulDiv(r->top, by, 8);
  r->bottom = MulDiv(r->bottom, by, 8);
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }

// Waits for no user: the call is recorded, and the answer is the scripted one if the box has that
// button, else its default button.
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  kelp::sandbox::ui::MessageBoxRecord r;
  r.owner = owner;
  r.text = text ? text : u"";
  r.caption = caption ? caption : u"Error";
  r.type = type;
  r.mutexes_held = NamedMutexesHeld();
  std::vector<int> buttons = ButtonsOf(type);
  // MB_DEFBUTTON2 is 0x100 and gives index 1, which is IDNO for MB_YESNO. An index past the last
  // button is cut to the last one.
  size_t def = ((type & MB_DEFMASK) >> 8);
  int answer = buttons[std::min(def, buttons.size() - 1)];
  int scripted = 0;
  if (TakeMessageBoxAnswer(scripted) && std::find(buttons.begin(), buttons.end(), scripted) != buttons.end())
    answer = scripted;
  r.answer = answer;
  RecordMessageBox(r);
  return answer;
}

BOOL WINAPI WinHelpW(HWND h, LPCWSTR file, UINT command, ULONG_PTR data) {
  kelp::sandbox::ui::HelpRecord r;
  r.window = h;
  r.file = file ? file : u"";
  r.command = command;
  r.data = data;
  if ((command == HELP_WM_HELP || command == HELP_CONTEXTMENU) && data) {
    const DWORD* ids = reinterpret_cast<const DWORD*>(data);
    // The ids come as pairs ended by a pair of zeros; a pair with one zero still counts. The limit
    // of 512 pairs stops the walk if no end turns up.
    for (int i = 0; i < 512 && (ids[0] || ids[1]); ++i, ids += 2) {
      r.ids.push_back(ids[0]);
      r.ids.push_back(ids[1]);
    }
  }
  RecordHelp(r);
  return TRUE;
}
