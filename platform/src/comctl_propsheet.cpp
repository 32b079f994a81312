// Property sheets: pages made from PROPSHEETPAGEW records (their dialog
// templates read at creation, their windows made when first shown), the
// sheet dialog with its tab control and OK, Cancel, Apply and Help buttons,
// the PSN_* notifications with the results pages give through
// DWLP_MSGRESULT, and the PSM_* messages pages send to the sheet.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/src/user_internal.h"

// Runs property sheets from creation to result. CreatePropertySheetPageW copies a caller's record
// into a heap handle listed in g_pages, and PropertySheetW turns the handles into Page entries of
// a Sheet, measures their templates, builds the sheet's own template in memory and creates the
// window. From then on SheetProc receives button commands, tab notifications and PSM_ messages and
// routes them to Show, Apply and Cancel, which question the pages through Psn. g_sheets maps a
// window to its Sheet from WM_INITDIALOG until WM_NCDESTROY, where the page handles are released.
struct _PSP {
  std::vector<BYTE> bytes;  // the caller's PROPSHEETPAGEW as it was given, with any data after it
  PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

namespace kelpwin::user {
namespace {

constexpr int kTabId = 0x3020;
constexpr int kApplyId = 0x3021;

// The sheet's own texts, in Windows' display language (the common controls
// carry them for each language they are installed in; English for one this
// layer has none of).
struct SheetTexts {
  const char16_t* ok;
  const char16_t* cancel;
  const char16_t* apply;
  const char16_t* help;
  const char16_t* close;
  const char16_t* properties;  // after the caption of a PSH_PROPTITLE sheet
};
constexpr SheetTexts kEnglishTexts{u"OK", u"Cancel", u"&Apply", u"Help", u"Close", u" Properties"};
constexpr SheetTexts kJapaneseTexts{u"OK",
                                    u"\u30AD\u30E3\u30F3\u30BB\u30EB",
                                    u"\u9069\u7528(&A)",
                                    u"\u30D8\u30EB\u30D7",
                                    u"\u9589\u3058\u308B",
                                    u"\u306E\u30D7\u30ED\u30D1\u30C6\u30A3"};

const SheetTexts& Texts() {
  constexpr WORD kJapanese = 0x11;  // LANG_JAPANESE
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == kJapanese ? kJapaneseTexts : kEnglishTexts;
}

// Held for the set operation alone, not while a page callback runs, because the mutex is not
// recursive and a callback may create or destroy pages.
std::mutex g_pages_lock;
std::set<_PSP*> g_pages;

bool LivePage(_PSP* p) {
  std::lock_guard<std::mutex> lock(g_pages_lock);
  return g_pages.count(p) != 0;
}

// Ends a page handle. Whichever call erases it from g_pages does the rest, so a second Release of
// the same handle returns at once and the callback and reference count are not touched twice.
void Release(_PSP* p) {
  {
    std::lock_guard<std::mutex> lock(g_pages_lock);
    if (!g_pages.erase(p)) return;
  }
  PROPSHEETPAGEW* psp = p->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
  if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent && *psp->pcRefParent) --*psp->pcRefParent;
  delete p;
}

// One tab of a sheet. The window is null until CreatePage makes it, so a page that was not shown
// yet gets no notifications; its parsed template is there for measuring before that.
struct Page {
  _PSP* handle = nullptr;
  HWND hwnd = nullptr;
  bool changed = false, refused = false;
  DialogTemplate t;
  std::u16string title;
};

// State of one sheet, kept by shared_ptr: the map, a running SheetProc and a modal PropertySheetW
// each hold it, so it outlives the window when a message handler destroys that.
struct Sheet {
  HWND hwnd = nullptr, tab = nullptr;
  DWORD flags = 0;
  std::vector<Page> pages;
  int cur = -1;
  int start = 0;
  // applied is set once a whole Apply round succeeds and is not cleared, closed says that result
  // is valid, and modal decides whether Close ends a dialog loop.
  bool applied = false, closed = false, modal = true;
  INT_PTR result = 0;
  int restart = 0;
  std::u16string caption;
  PFNPROPSHEETCALLBACK callback = nullptr;
};

std::mutex g_sheets_lock;
std::map<HWND, std::shared_ptr<Sheet>> g_sheets;

std::shared_ptr<Sheet> SheetOf(HWND h) {
  std::lock_guard<std::mutex> lock(g_sheets_lock);
  auto it = g_sheets.find(h);
  return it == g_sheets.end() ? nullptr : it->second;
}

std::u16string TextOrResource(HINSTANCE inst, LPCWSTR s) {
  if (!s) return std::u16string();
  // A pointer value below 0x10000 is a string resource id, not an address; such text is cut to the
  // 511 characters that fit buf.
  if (!IS_INTRESOURCE(s)) return s;
  WCHAR buf[512];
  LoadStringW(inst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(s)), buf, 512);
  return buf;
}

bool LoadPageTemplate(Page& p) {
  PROPSHEETPAGEW* psp = p.handle->psp();
  bool ok = false;
  if (psp->dwFlags & PSP_DLGINDIRECT)
    ok = psp->pResource && ParseDialogTemplate(reinterpret_cast<const BYTE*>(psp->pResource), 1u << 20, p.t);
  else
    ok = LoadDialogTemplate(psp->hInstance, psp->pszTemplate, p.t);
  if (!ok) return false;
  p.title = (psp->dwFlags & PSP_USETITLE) ? TextOrResource(psp->hInstance, psp->pszTitle) : p.t.title;
  return true;
}

// Sends one notification and returns the page's answer. A missing or destroyed page yields 0,
// which the callers take as consent: it neither blocks PSN_KILLACTIVE or PSN_QUERYCANCEL nor
// equals -1 or the PSNRET_INVALID values.
LRESULT Psn(HWND sheet, HWND page, UINT code, LPARAM lp) {
  if (!page || !Find(page)) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = sheet;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lp;
  return Send(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

RECT PageArea(const Sheet& s) {
  auto tw = Find(s.tab);
  if (!tw) return RECT{};
  RECT r = tw->rect;
  Send(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Makes the window of page i on first use and leaves it hidden; Show makes it visible once the
// page accepts activation. A failure is remembered in refused, so the page is not tried again.
bool CreatePage(Sheet& s, int i) {
  Page& p = s.pages[static_cast<size_t>(i)];
  if (p.hwnd) return true;
  if (p.refused) return false;
  PROPSHEETPAGEW* psp = p.handle->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp)) {
    p.refused = true;
    return false;
  }
  DialogTemplate t = p.t;
  // The page must sit inside the sheet, so the frame, caption and popup styles are removed and
  // WS_CHILD is forced. WS_VISIBLE goes as well, otherwise the page would appear before
  // PSN_SETACTIVE.
  t.style = (t.style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_DISABLED |
                                           DS_MODALFRAME | DS_CENTER | DS_CONTEXTHELP | WS_THICKFRAME)) |
            WS_CHILD | DS_CONTROL | DS_3DLOOK;
  t.exstyle = (t.exstyle & ~static_cast<DWORD>(WS_EX_DLGMODALFRAME)) | WS_EX_CONTROLPARENT;
  RECT area = PageArea(s);
  t.x = t.y = 0;
  p.hwnd = CreateDialogFrom(psp->hInstance, t, s.hwnd, psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp), false);
  if (!p.hwnd) {
    p.refused = true;
    return false;
  }
  SetWindowPos(p.hwnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOACTIVATE);
  // The common controls of version 6 give the pages of a themed sheet the
  // texture of the tab body as their background.
  const MachineFacts facts = Facts();
  if (facts.visual_styles && facts.comctl_major >= 6) EnableThemeDialogTexture(p.hwnd, ETDT_ENABLETAB);
  return true;
}

void UpdateButtons(Sheet& s) {
  bool any = std::any_of(s.pages.begin(), s.pages.end(), [](const Page& p) { return p.changed; });
  if (HWND apply = GetDlgItem(s.hwnd, kApplyId)) EnableWindow(apply, any);
  if (HWND help = GetDlgItem(s.hwnd, IDHELP)) {
    bool has = s.cur >= 0 && (s.pages[static_cast<size_t>(s.cur)].handle->psp()->dwFlags & PSP_HASHELP);
    EnableWindow(help, has);
  }
}

// Shows page i; `asked` when the current page already agreed to leave.
bool Show(Sheet& s, int i, bool asked) {
  // The steps run in a fixed order: ask the old page to leave, create the new one, ask it to
  // activate, and then change cur. A refusal on the way returns false with cur as it was.
  if (i < 0 || i >= static_cast<int>(s.pages.size())) return false;
  if (i == s.cur) return true;
  HWND old = s.cur >= 0 ? s.pages[static_cast<size_t>(s.cur)].hwnd : nullptr;
  // A nonzero answer keeps the old page. A second question is avoided after TCN_SELCHANGING or
  // Apply, which have already sent PSN_KILLACTIVE.
  if (old && !asked && Psn(s.hwnd, old, PSN_KILLACTIVE, 0)) return false;
  if (!CreatePage(s, i)) return false;
  HWND page = s.pages[static_cast<size_t>(i)].hwnd;
  if (Psn(s.hwnd, page, PSN_SETACTIVE, 0) == -1) {
    if (s.cur >= 0) Send(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
    return false;
  }
  s.cur = i;
  Send(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  ShowWindow(page, SW_SHOW);
  if (old && old != page) ShowWindow(old, SW_HIDE);
  if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetFocus(first);
  UpdateButtons(s);
  return true;
}

// Records the result before the dialog ends. A modeless sheet keeps its window: its owner learns
// of the close from PSM_GETCURRENTPAGEHWND returning 0 and reads the result with PSM_GETRESULT.
void Close(Sheet& s, INT_PTR result) {
  s.closed = true;
  s.result = result;
  if (s.modal) EndDialog(s.hwnd, result);
}

INT_PTR Outcome(const Sheet& s) {
  // A restart request outranks applied: with restart at 2 the answer is 2, even though an Apply
  // alone would give 1.
  if (s.restart) return s.restart;
  return s.applied ? 1 : 0;
}

// Asks the current page to leave, then sends PSN_APPLY to the created pages in tab order, with
// lParam TRUE for OK and FALSE for Apply. applied and the changed marks are updated when the whole
// round passes; a refusal stops it there.
bool Apply(Sheet& s, bool ok) {
  HWND cur = s.cur >= 0 ? s.pages[static_cast<size_t>(s.cur)].hwnd : nullptr;
  if (cur && Psn(s.hwnd, cur, PSN_KILLACTIVE, 0)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    HWND page = s.pages[i].hwnd;
    if (!page) continue;
    LRESULT r = Psn(s.hwnd, page, PSN_APPLY, ok ? TRUE : FALSE);
    // A page may destroy the sheet while it handles PSN_APPLY; SheetProc still holds the Sheet,
    // but there is no window left to work on.
    if (!Find(s.hwnd)) return false;
    if (r == PSNRET_INVALID) {
      Show(s, static_cast<int>(i), true);
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  s.applied = true;
  for (Page& p : s.pages) p.changed = false;
  UpdateButtons(s);
  return true;
}

// The current page can veto with a nonzero answer. Otherwise each created page gets PSN_RESET and
// the sheet closes with Outcome, so Cancel after a successful Apply returns 1 if no restart was
// asked for.
void Cancel(Sheet& s) {
  HWND cur = s.cur >= 0 ? s.pages[static_cast<size_t>(s.cur)].hwnd : nullptr;
  if (cur && Psn(s.hwnd, cur, PSN_QUERYCANCEL, 0)) return;
  for (Page& p : s.pages)
    if (p.hwnd) Psn(s.hwnd, p.hwnd, PSN_RESET, FALSE);
  Close(s, Outcome(s));
}

void Press(Sheet& s, int button) {
  switch (button) {
    case PSBTN_OK:
    case PSBTN_FINISH:
      if (Apply(s, true)) Close(s, Outcome(s));
      break;
    case PSBTN_CANCEL:
      Cancel(s);
      break;
    case PSBTN_APPLYNOW:
      Apply(s, false);
      break;
    case PSBTN_HELP:
      if (s.cur >= 0) Psn(s.hwnd, s.pages[static_cast<size_t>(s.cur)].hwnd, PSN_HELP, 0);
      break;
  }
}

int IndexOf(const Sheet& s, HWND page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i].hwnd == page) return static_cast<int>(i);
  return -1;
}

// The tab index must equal the page index, because SheetProc passes the control's selection
// straight to Show as an index into pages.
void AddTab(Sheet& s, size_t i) {
  TCITEMW it{};
  it.mask = TCIF_TEXT | TCIF_PARAM;
  it.pszText = s.pages[i].title.data();
  it.lParam = static_cast<LPARAM>(i);
  Send(s.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it));
}

// Dialog procedure of the sheet once Registrar::Proc has installed it. TRUE tells the dialog
// manager that the message was handled; the answer itself travels in DWLP_MSGRESULT, which the
// result lambda sets.
INT_PTR CALLBACK SheetProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = SheetOf(h);
  if (msg == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<Sheet*>(lp);
    sheet->hwnd = h;
    sheet->tab = GetDlgItem(h, kTabId);
    for (size_t i = 0; i < sheet->pages.size(); ++i) AddTab(*sheet, i);
    return FALSE;
  }
  if (!s) return FALSE;
  auto result = [&](LRESULT r) {
    SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
    return TRUE;
  };
  switch (msg) {
    // By WM_NCDESTROY the child windows are gone, so no page window still uses the record copies
    // that Release deletes. The local s keeps the Sheet alive after it leaves the map.
    case WM_NCDESTROY: {
      {
        std::lock_guard<std::mutex> lock(g_sheets_lock);
        g_sheets.erase(h);
      }
      for (Page& p : s->pages) Release(p.handle);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          Press(*s, PSBTN_OK);
          return TRUE;
        case IDCANCEL:
          Press(*s, PSBTN_CANCEL);
          return TRUE;
        case kApplyId:
          Press(*s, PSBTN_APPLYNOW);
          return TRUE;
        case IDHELP:
          Press(*s, PSBTN_HELP);
          return TRUE;
      }
      // A command of another control of the sheet (a button a page added to
      // it) goes to the page shown.
      if (s->cur >= 0 && s->pages[static_cast<size_t>(s->cur)].hwnd) {
        Send(s->pages[static_cast<size_t>(s->cur)].hwnd, WM_COMMAND, wp, lp);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (!nm || nm->hwndFrom != s->tab) return FALSE;
      if (nm->code == TCN_SELCHANGING) {
        HWND cur = s->cur >= 0 ? s->pages[static_cast<size_t>(s->cur)].hwnd : nullptr;
        return result(cur && Psn(h, cur, PSN_KILLACTIVE, 0) ? TRUE : FALSE);
      }
      if (nm->code == TCN_SELCHANGE) {
        int i = static_cast<int>(Send(s->tab, TCM_GETCURSEL, 0, 0));
        // The old page agreed during TCN_SELCHANGING, so Show is told not to ask again. On failure
        // the tab goes back to cur; TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not
        // recurse.
        if (!Show(*s, i, true)) Send(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
        return TRUE;
      }
      return FALSE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      int i = IndexOf(*s, reinterpret_cast<HWND>(wp));
      if (i >= 0) s->pages[static_cast<size_t>(i)].changed = msg == PSM_CHANGED;
      UpdateButtons(*s);
      return result(TRUE);
    }
    case PSM_PRESSBUTTON:
      Press(*s, static_cast<int>(wp));
      return result(TRUE);
    case PSM_GETCURRENTPAGEHWND:
      return result(s->closed || s->cur < 0
                        ? 0
                        : reinterpret_cast<LRESULT>(s->pages[static_cast<size_t>(s->cur)].hwnd));
    case PSM_SETCURSEL: {
      int i = static_cast<int>(wp);
      if (lp)
        for (size_t k = 0; k < s->pages.size(); ++k)
          if (s->pages[k].handle == reinterpret_cast<_PSP*>(lp)) i = static_cast<int>(k);
      return result(Show(*s, i, false));
    }
    case PSM_GETTABCONTROL:
      return result(reinterpret_cast<LRESULT>(s->tab));
    case PSM_SETTITLEW: {
      std::u16string t = TextOrResource(nullptr, reinterpret_cast<LPCWSTR>(lp));
      if (wp & PSH_PROPTITLE) t += Texts().properties;
      SetWindowTextW(h, t.c_str());
      return result(0);
    }
    case PSM_QUERYSIBLINGS:
      for (Page& p : s->pages)
        if (p.hwnd)
          if (LRESULT r = Send(p.hwnd, PSM_QUERYSIBLINGS, wp, lp)) return result(r);
      return result(0);
    case PSM_CANCELTOCLOSE:
      if (HWND c = GetDlgItem(h, IDCANCEL)) EnableWindow(c, FALSE);
      SetDlgItemTextW(h, IDOK, Texts().close);
      return result(0);
    case PSM_RESTARTWINDOWS:
      s->restart |= ID_PSRESTARTWINDOWS;
      return result(0);
    case PSM_REBOOTSYSTEM:
      // ID_PSREBOOTSYSTEM is 3 and includes the restart bit 2, so the two requests combine to 3 in
      // either order.
      s->restart |= ID_PSREBOOTSYSTEM;
      return result(0);
    case PSM_APPLY:
      return result(Apply(*s, false));
    case PSM_INDEXTOHWND:
      return result(wp < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wp].hwnd) : 0);
    case PSM_HWNDTOINDEX:
      return result(IndexOf(*s, reinterpret_cast<HWND>(wp)));
    case PSM_INDEXTOPAGE:
      return result(wp < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wp].handle) : 0);
    case PSM_PAGETOINDEX:
      for (size_t k = 0; k < s->pages.size(); ++k)
        if (s->pages[k].handle == reinterpret_cast<_PSP*>(lp)) return result(static_cast<LRESULT>(k));
      return result(-1);
    case PSM_ISDIALOGMESSAGE:
      return result(lp && IsDialogMessageW(h, reinterpret_cast<LPMSG>(lp)));
    case PSM_GETRESULT:
      return result(s->closed ? s->result : -1);
    case PSM_ADDPAGE: {
      auto* hp = reinterpret_cast<_PSP*>(lp);
      // The page belongs to the sheet after it is pushed; on either failure the handle is still
      // the caller's to destroy.
      if (!LivePage(hp)) return result(FALSE);
      Page p;
      p.handle = hp;
      if (!LoadPageTemplate(p)) return result(FALSE);
      s->pages.push_back(std::move(p));
      AddTab(*s, s->pages.size() - 1);
      return result(TRUE);
    }
    case PSM_REMOVEPAGE: {
      int i = static_cast<int>(wp);
      if (lp)
        for (size_t k = 0; k < s->pages.size(); ++k)
          if (s->pages[k].handle == reinterpret_cast<_PSP*>(lp)) i = static_cast<int>(k);
      if (i < 0 || i >= static_cast<int>(s->pages.size())) return result(FALSE);
      if (i == s->cur) {
        int next = i + 1 < static_cast<int>(s->pages.size()) ? i + 1 : i - 1;
        if (next >= 0) Show(*s, next, true);
      }
      Page p = s->pages[static_cast<size_t>(i)];
      s->pages.erase(s->pages.begin() + i);
      Send(s->tab, TCM_DELETEITEM, static_cast<WPARAM>(i), 0);
      if (s->cur > i) --s->cur;
      if (s->cur == i) s->cur = -1;
      if (p.hwnd) DestroyWindow(p.hwnd);
      Release(p.handle);
      return result(TRUE);
    }
  }
  return FALSE;
}

}  // namespace

bool IsSheet(HWND h) { return SheetOf(h) != nullptr; }

HWND SheetCurrentPage(HWND sheet) {
  auto s = SheetOf(sheet);
  if (!s || s->closed || s->cur < 0) return nullptr;
  return s->pages[static_cast<size_t>(s->cur)].hwnd;
}

HWND SheetTab(HWND sheet) {
  auto s = SheetOf(sheet);
  return s ? s->tab : nullptr;
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

// Copies dwSize bytes, so data that the caller placed after the structure travels with the page.
// Sizes from PROPSHEETPAGEW_V1_SIZE to 65536 are accepted; others give null with
// ERROR_INVALID_PARAMETER.
HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW psp) {
  if (!psp || psp->dwSize < PROPSHEETPAGEW_V1_SIZE || psp->dwSize > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new _PSP;
  p->bytes.assign(reinterpret_cast<const BYTE*>(psp), reinterpret_cast<const BYTE*>(psp) + psp->dwSize);
  // A shorter, older record is padded with zeros so that reading a newer field gets 0 instead of
  // running past the end.
  if (p->bytes.size() < sizeof(PROPSHEETPAGEW)) p->bytes.resize(sizeof(PROPSHEETPAGEW), 0);
  PROPSHEETPAGEW* copy = p->psp();
  if ((copy->dwFlags & PSP_USEREFPARENT) && copy->pcRefParent) ++*copy->pcRefParent;
  std::lock_guard<std::mutex> lock(g_pages_lock);
  g_pages.insert(p);
  return p;
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!LivePage(page)) return FALSE;
  Release(page);
  return TRUE;
}

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW h) {
  if (!h || h->dwSize < PROPSHEETHEADERW_V1_SIZE || h->nPages == 0 || h->nPages > 100) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto s = std::make_shared<Sheet>();
  s->flags = h->dwFlags;
  s->modal = !(h->dwFlags & PSH_MODELESS);
  s->callback = (h->dwFlags & PSH_USECALLBACK) ? h->pfnCallback : nullptr;
  std::vector<_PSP*> handles;
  for (UINT i = 0; i < h->nPages; ++i) {
    if (h->dwFlags & PSH_PROPSHEETPAGE) {
      auto* psp = reinterpret_cast<LPCPROPSHEETPAGEW>(reinterpret_cast<const BYTE*>(h->ppsp));
      // The records lie end to end and each states its own size, so record i is found by walking:
      // sizes 100 and 120 put the third at offset 220.
      for (UINT k = 0; k < i; ++k)
        psp = reinterpret_cast<LPCPROPSHEETPAGEW>(reinterpret_cast<const BYTE*>(psp) + psp->dwSize);
      handles.push_back(CreatePropertySheetPageW(psp));
    } else {
      handles.push_back(LivePage(h->phpage[i]) ? h->phpage[i] : nullptr);
    }
  }
  // Pages whose templates cannot be loaded are left out of the sheet.
  int start = (h->dwFlags & PSH_USEPSTARTPAGE) ? 0 : static_cast<int>(h->nStartPage);
  for (size_t i = 0; i < handles.size(); ++i) {
    if (!handles[i]) continue;
    Page p;
    p.handle = handles[i];
    if (!LoadPageTemplate(p)) {
      Release(handles[i]);
      // Dropping a page in front of the start page moves it down: start 3 becomes 2 when page 1
      // fails to load.
      if (static_cast<int>(i) < start) --start;
      continue;
    }
    if ((h->dwFlags & PSH_USEPSTARTPAGE) && h->pStartPage && !IS_INTRESOURCE(h->pStartPage) &&
        p.title == h->pStartPage)
      start = static_cast<int>(s->pages.size());
    s->pages.push_back(std::move(p));
  }
  if (s->pages.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  s->start = std::clamp(start, 0, static_cast<int>(s->pages.size()) - 1);
  // The page area holds the largest page as its own dialog font lays it out
  // (a page of another language by that language's font), in the units of
  // the sheet's font.
  DialogTemplate frame;
  // This template is used for measuring alone; its font must match the one given to
  // TemplateWriter, or the page area would be computed in the wrong units.
  frame.style = DS_SETFONT;
  frame.point_size = 8;
  frame.face = u"MS Shell Dlg";
  int fx = 0, fy = 0;
  TemplateBaseUnits(frame, &fx, &fy);
  int pxw = 0, pxh = 0;
  for (const Page& p : s->pages) {
    int bx = 0, by = 0;
    TemplateBaseUnits(p.t, &bx, &by);
    // Dialog units become pixels by cx * bx / 4 and cy * by / 8: a 200 by 100 page with base units
    // 6 and 13 measures 300 by 163 pixels, since MulDiv rounds 162.5 up.
    pxw = std::max(pxw, MulDiv(p.t.cx, bx, 4)), pxh = std::max(pxh, MulDiv(p.t.cy, by, 8));
  }
  // Back to units of the sheet's font, rounded up so that the largest page is not clipped: with fx
  // 6 and fy 13, 300 by 163 pixels become 200 by 101.
  const auto pw = static_cast<short>((pxw * 4 + fx - 1) / std::max(1, fx));
  const auto ph = static_cast<short>((pxh * 8 + fy - 1) / std::max(1, fy));
  s->caption = TextOrResource(h->hInstance, h->pszCaption);
  const SheetTexts& texts = Texts();
  if (h->dwFlags & PSH_PROPTITLE) s->caption += texts.properties;
  const short tab_h = 14, bw = 50, bh = 14, gap = 4;
  short width = static_cast<short>(pw + 14), tab_bottom = static_cast<short>(4 + tab_h + ph + 8);
  short height = static_cast<short>(tab_bottom + 4 + bh + 6);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_CLIPSIBLINGS;
  if (!(h->dwFlags & PSH_NOCONTEXTHELP)) style |= DS_CONTEXTHELP;
  TemplateWriter w(style, 0, 0, 0, width, height, s->caption, 8, u"MS Shell Dlg");
  w.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 4, 4, static_cast<short>(width - 8),
        static_cast<short>(tab_bottom - 4), kTabId, 0, u"SysTabControl32", u"");
  std::vector<std::pair<int, const char16_t*>> buttons = {{IDOK, texts.ok}, {IDCANCEL, texts.cancel}};
  if (!(h->dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({kApplyId, texts.apply});
  // The Help button: asked for by the header, or by an initial page that has
  // help (the header then takes PSH_HASHELP, as the common controls document).
  const bool pageHelp = std::any_of(s->pages.begin(), s->pages.end(), [](const Page& p) {
    return (p.handle->psp()->dwFlags & PSP_HASHELP) != 0;
  });
  if ((h->dwFlags & PSH_HASHELP) || pageHelp) buttons.push_back({IDHELP, texts.help});
  // Right-aligns the row: at width 214 three buttons start at 52, 106 and 160, and the last ends
  // at 210, 4 units from the edge.
  short x = static_cast<short>(width - 4 - static_cast<short>(buttons.size()) * (bw + gap) + gap);
  for (auto& [id, text] : buttons) {
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (id == kApplyId) bs |= WS_DISABLED;
    w.Add(bs, x, static_cast<short>(tab_bottom + 4), bw, bh, static_cast<WORD>(id), 0x80, u"", text);
    x = static_cast<short>(x + bw + gap);
  }
  std::vector<BYTE> bytes = w.Bytes();
  // PSCB_PRECREATE lets the callback edit the template bytes in place, so parsing has to wait
  // until it returns.
  if (s->callback) s->callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));
  DialogTemplate t;
  if (!ParseDialogTemplate(bytes.data(), bytes.size(), t)) return -1;
  HWND owner = h->hwndParent ? TopLevelOf(h->hwndParent) : nullptr;
  // The sheet is known before its dialog procedure runs: pages may send it
  // messages while they are made.
  HWND sheet = nullptr;
  struct Registrar {
    std::shared_ptr<Sheet> s;
    static INT_PTR CALLBACK Proc(HWND hw, UINT msg, WPARAM wp, LPARAM lp) {
      if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Registrar*>(lp);
        {
          std::lock_guard<std::mutex> lock(g_sheets_lock);
          g_sheets[hw] = self->s;
        }
        // Later messages go straight to SheetProc, but this WM_INITDIALOG has already been
        // dispatched here and must be passed on by hand.
        SetWindowLongPtrW(hw, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(SheetProc));
        SheetProc(hw, WM_INITDIALOG, wp, reinterpret_cast<LPARAM>(self->s.get()));
        return FALSE;
      }
      return FALSE;
    }
  } reg{s};
  sheet = CreateDialogFrom(h->hInstance, t, owner, Registrar::Proc, reinterpret_cast<LPARAM>(&reg), s->modal);
  if (!sheet) {
    for (Page& p : s->pages) Release(p.handle);
    return -1;
  }
  // If the start page refuses, the pages are tried from the front until one is shown; if none is,
  // the sheet opens with cur at -1.
  if (!Show(*s, s->start, true))
    for (int i = 0; i < static_cast<int>(s->pages.size()) && s->cur < 0; ++i) Show(*s, i, true);
  if (s->callback) s->callback(sheet, PSCB_INITIALIZED, 0);
  if (!s->modal) {
    // A modeless sheet lives until its owner destroys it; its pages are
    // released then.
    ShowWindow(sheet, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(sheet);
  }
  auto st = Find(sheet)->dialog;
  if (owner && IsWindowEnabled(owner)) {
    st->disabled_owner = owner;
    EnableWindow(owner, FALSE);
  }
  PushModal(sheet);
  if (!st->ended) ShowWindow(sheet, SW_SHOWNORMAL);
  RunModalLoop(sheet, [&] { return !IsWindow(sheet) || st->ended; });
  PopModal(sheet);
  // The owner is enabled while the sheet still exists; otherwise Windows would hand activation to
  // some other window when the sheet goes.
  if (st->disabled_owner && IsWindow(st->disabled_owner)) EnableWindow(st->disabled_owner, TRUE);
  st->disabled_owner = nullptr;
  INT_PTR result = s->closed ? s->result : Outcome(*s);
  if (IsWindow(sheet)) DestroyWindow(sheet);
  if (owner && IsWindow(owner)) Activate(owner);
  return result;
}
