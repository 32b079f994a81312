// List boxes and combo boxes: entries with texts and item data, single and
// multiple selection, owner-drawn entries measured and drawn by the parent,
// the drop-down list of a combo box (a "ComboLBox" popup that opens below
// it) and the LBN_* and CBN_* notifications of mouse and keyboard picks. A
// list box with WS_VSCROLL has its vertical scroll bar (a scroll-bar control
// along its right edge, where Windows draws it in the frame) while its
// entries run past its box (always, greyed, with LBS_DISABLENOSCROLL); the
// entries are as wide as the room left of it, and a selection made by key or
// program scrolls its entry whole into the box.
#include <algorithm>
#include <cstring>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// State of one list box, kept across messages and shared by the procedure, the painting and the
// automation helpers. Positions are indices into items, so code that inserts or erases entries has
// to keep cur, caret and top in step.
struct ListState : BasicState {
  struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
    // Height measured or set for this entry alone. Zero means it has none, and HeightOf falls back
    // to the list's item_height.
    UINT height = 0;
  };
  std::vector<Item> items;
  // cur is the selected entry of a single-selection list, -1 for none; multiple-selection lists
  // use the selected flags instead. caret is the entry with the keyboard focus, top the first
  // entry drawn.
  int cur = -1, caret = 0, top = 0;
  UINT item_height = 16;
  HWND combo = nullptr;  // the combo box of a drop-down list
  HWND bar = nullptr;    // the vertical scroll bar of a list box with WS_VSCROLL
  // tracking is true from the button press in an ordinary list box until the release, the time
  // during which the list holds the mouse capture.
  bool focused = false, tracking = false;
};

// State of one combo box. The entries and the current selection live in the ListState of its list
// window, so the field is derived from there and nothing has to be kept in two places.
struct ComboState : BasicState {
  // edit stays null for CBS_DROPDOWNLIST, whose field is painted by PaintCombo; code that touches
  // the field's text tests it to tell the two kinds apart.
  HWND list = nullptr, edit = nullptr;
  bool dropped = false, focused = false, extended_ui = false;
  // dropped_height covers the field and the opened list together, so Drop subtracts the field's
  // part. A dropped_width of 0 makes the list as wide as the combo box.
  int dropped_height = 100, field_height = 16, dropped_width = 0;
  int cur_before_drop = -1;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

bool OwnerDraw(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS keeps no text: the value passed when an entry is
// added becomes its item data, and text searches on it return LB_ERR.
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool Multi(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// The window that receives a list's notifications and owner-draw requests,
// and the control id and type it is named by.
void OwnerOf(HWND list, const ListState& s, HWND* to, UINT* id, UINT* type, HWND* item) {
  HWND ctl = s.combo ? s.combo : list;
  auto w = Find(ctl);
  *to = w ? w->parent : nullptr;
  *id = w ? static_cast<UINT>(w->id) : 0;
  *type = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
  *item = ctl;
}

// Asks the receiver of the list's messages for a height. An index of -1 sets the height shared by
// the entries; an index from 0 up must name an existing entry and sets that entry's own height.
void Measure(HWND list, ListState& s, int index) {
  HWND to, item;
  UINT id, type;
  OwnerOf(list, s, &to, &id, &type, &item);
  if (!to) return;
  ULONG_PTR data =
      index >= 0 && index < static_cast<int>(s.items.size()) ? s.items[static_cast<size_t>(index)].data : 0;
  // The current height is filled in beforehand, so a parent that leaves the structure alone keeps
  // that height.
  MEASUREITEMSTRUCT mis{type, id, static_cast<UINT>(index < 0 ? 0 : index), 0, s.item_height, data};
  SIZE cs = ClientSize(list);
  mis.itemWidth = static_cast<UINT>(cs.cx);
  Send(to, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
  if (index < 0)
    s.item_height = mis.itemHeight;
  else
    s.items[static_cast<size_t>(index)].height = mis.itemHeight;
}

UINT HeightOf(const ListState& s, int i) {
  const auto& it = s.items[static_cast<size_t>(i)];
  return it.height ? it.height : s.item_height;
}

// Reads the bar's own style bit and not its visibility on screen, so the answer is right even
// while the list or its parent is still hidden.
bool BarShown(const ListState& s) { return s.bar && (GetWindowLongW(s.bar, GWL_STYLE) & WS_VISIBLE); }

// The entries' box: the client area left of the scroll bar while it shows.
SIZE ItemArea(HWND list, const ListState& s) {
  SIZE cs = ClientSize(list);
  if (BarShown(s)) cs.cx = std::max<LONG>(0, cs.cx - GetSystemMetrics(SM_CXVSCROLL));
  return cs;
}

// The entries from `from` that the box shows whole (at least one).
int WholeCount(HWND list, const ListState& s, int from) {
  const SIZE cs = ClientSize(list);
  int at = 0, n = 0;
  for (int i = from; i < static_cast<int>(s.items.size()); ++i, ++n) {
    // An entry counts only if its bottom edge is inside the box. With entries of 16 in a box 72
    // high the sums run 16, 32, 48, 64, 80, and the count is 4.
    at += static_cast<int>(HeightOf(s, i));
    if (at > cs.cy) break;
  }
  // The minimum of one keeps page steps moving and lets EnsureVisible settle on an entry taller
  // than the box.
  return std::max(n, 1);
}

// The last top entry: the one from which the last entries fill the box.
int MaxTop(HWND list, const ListState& s) {
  const SIZE cs = ClientSize(list);
  int at = 0, top = static_cast<int>(s.items.size());
  // Adds heights from the last entry upwards. Ten entries of 16 in a box 64 high take four steps,
  // so top ends at 6 and entries 6 to 9 fill the box.
  while (top > 0 && at + static_cast<int>(HeightOf(s, top - 1)) <= cs.cy)
    at += static_cast<int>(HeightOf(s, --top));
  // If even the last entry is taller than the box, the loop never steps and top still equals the
  // count; the limit brings it back to the last entry. An empty list gives 0.
  return std::min(top, std::max(0, static_cast<int>(s.items.size()) - 1));
}

// The scroll bar follows the entries: shown while they run past the box,
// one step an entry, a page the entries shown whole.
void UpdateBar(HWND list, ListState& s) {
  if (!s.bar) return;
  const int n = static_cast<int>(s.items.size());
  // Entries may have been deleted or the box enlarged since top was set. Clamping comes first
  // because the test for overflow and the page size below both start from top.
  s.top = std::clamp(s.top, 0, MaxTop(list, s));
  const bool over = n > 0 && (s.top > 0 || s.top + WholeCount(list, s, s.top) < n);
  const bool keep = (Style(list) & LBS_DISABLENOSCROLL) != 0;
  const SIZE cs = ClientSize(list);
  const int width = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), cs.cx);
  const bool shown = BarShown(s);
  if (over || keep) {
    MoveWindow(s.bar, cs.cx - width, 0, width, cs.cy, FALSE);
    // The range ends at n - 1 and the page is the whole entries shown. For ten entries with four
    // in view the range is 0 to 9 with a page of 4, so the furthest thumb position is 9 - 4 + 1 =
    // 6, the same as MaxTop.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, std::max(0, n - 1), static_cast<UINT>(WholeCount(list, s, s.top)),
                  s.top,     0};
    SetScrollInfo(s.bar, SB_CTL, &si, TRUE);
    EnableScrollBar(s.bar, SB_CTL, over ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
  // Showing or hiding the bar changes the width of the entries, so the list is repainted in full,
  // but only when that visibility really changes.
  if ((over || keep) != shown) {
    ShowWindow(s.bar, over || keep ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(list, nullptr, TRUE);
  }
}

// Maps a client y to an entry by adding heights from top. With top 2 and heights of 16, y 20 lies
// past the first row and inside the second, giving entry 3. A y above the box or below the last
// entry gives -1.
int IndexAt(HWND list, const ListState& s, int y) {
  if (y < 0) return -1;
  int at = 0;
  for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
    int hgt = static_cast<int>(HeightOf(s, i));
    if (y < at + hgt) return i;
    at += hgt;
  }
  return -1;
}

// Scrolls the entry whole into the box (a cut entry at its bottom too).
void EnsureVisible(HWND list, ListState& s, int i) {
  if (i < 0) return;
  // An entry above the box becomes the top one. For an entry below it, top then moves down one at
  // a time and the count is taken anew at each step, since heights can differ and a single
  // subtraction would miss.
  if (i < s.top) s.top = i;
  while (i >= s.top + WholeCount(list, s, s.top) && s.top < i) ++s.top;
}

void ComboPicked(HWND combo, int index, bool ok);

void ListNotify(HWND list, ListState& s, WORD code) {
  // The list of a combo box stays silent here; ComboPicked reports its picks to the combo box's
  // parent as CBN_* codes.
  if (s.combo) return;
  if ((Style(list) & LBS_NOTIFY) || code == static_cast<WORD>(LBN_ERRSPACE)) NotifyParent(list, code);
}

// Common path of mouse, key and program selection. It sends no notification, so callers acting for
// the user call ListNotify afterwards, while the LB_* messages stay silent.
void Select(HWND list, ListState& s, int i) {
  if (Multi(Style(list))) {
    // In a multiple-selection list a pick toggles the entry and leaves the others as they are, so
    // picking the same entry twice restores it.
    if (i >= 0 && i < static_cast<int>(s.items.size())) s.items[static_cast<size_t>(i)].selected ^= true;
  } else {
    s.cur = i;
  }
  // Clearing the selection with -1 leaves the caret where it was, so the keyboard still has an
  // entry to start from.
  if (i >= 0) s.caret = i;
  EnsureVisible(list, s, i);
  InvalidateRect(list, nullptr, TRUE);
}

void PaintList(HWND list, ListState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginControlPaint(list, &ps, WM_CTLCOLORLISTBOX);
  SIZE cs = ItemArea(list, s);
  DWORD style = Style(list);
  HWND to, item;
  UINT id, type;
  OwnerOf(list, s, &to, &id, &type, &item);
  // A drop-down list counts as disabled when its combo box is, since that is the control the
  // program enables and disables.
  bool disabled = !IsWindowEnabled(s.combo ? s.combo : list);
  int y = 0;
  // Draws each entry whose top edge is inside the box, so the last one may be cut off at the
  // bottom.
  for (int i = s.top; i < static_cast<int>(s.items.size()) && y < cs.cy; ++i) {
    auto& it = s.items[static_cast<size_t>(i)];
    int hgt = static_cast<int>(HeightOf(s, i));
    RECT r{0, y, cs.cx, y + hgt};
    bool sel = Multi(style) ? it.selected : i == s.cur;
    if (OwnerDraw(style)) {
      // The item handle is the combo box for a drop-down list, as OwnerOf decides; the parent sees
      // the control it created and not the inner list window.
      DRAWITEMSTRUCT dis{type, id, static_cast<UINT>(i), ODA_DRAWENTIRE, 0, item, dc, r, it.data};
      if (sel) dis.itemState |= ODS_SELECTED;
      if (s.focused && i == s.caret) dis.itemState |= ODS_FOCUS;
      if (disabled) dis.itemState |= ODS_DISABLED;
      if (to) Send(to, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    } else {
      if (sel) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      }
      SetBkMode(dc, TRANSPARENT);
      RECT tr = r;
      // The text is inset by two pixels, while the highlight and the focus rectangle use the full
      // width of the row.
      tr.left += 2;
      DrawTextW(dc, it.text.c_str(), -1, &tr, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
      if (s.focused && i == s.caret) DrawFocusRect(dc, &r);
    }
    y += hgt;
  }
  EndControlPaint(list, &ps);
}

// Removes one entry, whose index the caller has checked. It neither repaints nor updates the
// scroll bar; the message handler invalidates and ListBoxProc brings the bar up to date.
void DeleteItem(HWND list, ListState& s, size_t i) {
  DWORD style = Style(list);
  HWND to, item;
  UINT id, type;
  OwnerOf(list, s, &to, &id, &type, &item);
  // WM_DELETEITEM goes out before the entry is erased, while its item data can still be handed to
  // the parent, which may have to free what it refers to.
  if (OwnerDraw(style) && to) {
    DELETEITEMSTRUCT dis{type, id, static_cast<UINT>(i), item, s.items[i].data};
    Send(to, WM_DELETEITEM, id, reinterpret_cast<LPARAM>(&dis));
  }
  s.items.erase(s.items.begin() + static_cast<long>(i));
  int n = static_cast<int>(i);
  // Deleting the selected entry leaves no selection; deleting one before it shifts the index. With
  // cur 5, deleting entry 2 makes it 4, which is still the same entry.
  if (s.cur == n)
    s.cur = -1;
  else if (s.cur > n)
    --s.cur;
  if (s.caret >= static_cast<int>(s.items.size()))
    s.caret = std::max(0, static_cast<int>(s.items.size()) - 1);
  if (s.top >= static_cast<int>(s.items.size())) s.top = std::max(0, static_cast<int>(s.items.size()) - 1);
}

// Adds an entry and returns its index, or LB_ERR without changing the list. An at of -1 means the
// end; sort overrides the position, but only for lists that hold strings.
LRESULT Insert(HWND list, ListState& s, int at, LPARAM lp, bool sort) {
  DWORD style = Style(list);
  ListState::Item it;
  if (HasStrings(style)) {
    if (!lp) return LB_ERR;
    it.text = reinterpret_cast<LPCWSTR>(lp);
  } else {
    it.data = static_cast<ULONG_PTR>(lp);
  }
  size_t n = s.items.size();
  size_t pos = at < 0 || static_cast<size_t>(at) > n ? n : static_cast<size_t>(at);
  if (sort && HasStrings(style)) {
    // The entry goes after those that compare equal to it, so equal entries keep the order in
    // which they were added. The scan stops at the first greater text and so relies on the list
    // being in order already.
    pos = 0;
    while (pos < n && CompareNoCase(s.items[pos].text, it.text) <= 0) ++pos;
  }
  // An explicit index may equal the count, which appends, but not exceed it: with three entries, 3
  // is accepted and 4 is refused.
  if (at >= 0 && static_cast<size_t>(at) > n) return LB_ERR;
  s.items.insert(s.items.begin() + static_cast<long>(pos), it);
  // Keeps the selection on the same entry. With cur 2, an insertion at 1 or at 2 makes it 3, while
  // one at 3 leaves it alone.
  if (s.cur >= static_cast<int>(pos)) ++s.cur;
  // Measuring has to follow the insertion, because Measure reads the item data from the entry in
  // the list and writes the height back to it.
  if (style & LBS_OWNERDRAWVARIABLE) Measure(list, s, static_cast<int>(pos));
  InvalidateRect(list, nullptr, TRUE);
  return static_cast<LRESULT>(pos);
}

// Searches without regard to case for an equal text or, if exact is false, for a text that begins
// with the given one. Returns the index, or LB_ERR when nothing matches, the list is empty or text
// is null.
LRESULT FindText(const ListState& s, int start, LPCWSTR text, bool exact) {
  if (!text) return LB_ERR;
  std::u16string t = text;
  int n = static_cast<int>(s.items.size());
  for (int k = 1; k <= n; ++k) {
    // The search begins after start and wraps round, so start itself is tried last. With four
    // entries and start 2 the order is 3, 0, 1, 2; a start of -1 begins at entry 0.
    int i = (start + k) % n;
    if (i < 0) i += n;
    const auto& it = s.items[static_cast<size_t>(i)];
    bool match = exact ? EqualNoCase(it.text, t)
                       : it.text.size() >= t.size() &&
                             EqualNoCase(std::u16string_view(it.text).substr(0, t.size()), t);
    if (match) return i;
  }
  return LB_ERR;
}

// ---- combo boxes

std::shared_ptr<ListState> ListOf(HWND combo) {
  auto c = State<ComboState>(combo);
  return c && c->list ? State<ListState>(c->list) : nullptr;
}

// Brings the field into line with the list's selection: sets the edit field's text if there is
// one, and repaints the combo box for the kind that draws its own. No selection gives an empty
// text.
void FieldText(HWND combo) {
  auto c = State<ComboState>(combo);
  auto l = ListOf(combo);
  if (!c || !l) return;
  if (c->edit) {
    std::u16string t = l->cur >= 0 ? l->items[static_cast<size_t>(l->cur)].text : std::u16string();
    SetWindowTextW(c->edit, t.c_str());
  }
  InvalidateRect(combo, nullptr, TRUE);
}

void Drop(HWND combo, bool open) {
  auto c = State<ComboState>(combo);
  // The low two style bits hold the combo box type. A CBS_SIMPLE list is permanently on view, so
  // there is nothing to open or close; asking for the state already reached also does nothing and
  // sends no second notification.
  if (!c || !c->list || c->dropped == open || (Style(combo) & 3) == CBS_SIMPLE) return;
  if (open) {
    // The parent is told before the list's selection and entry height are read, so a program that
    // fills the list on CBN_DROPDOWN has its entries taken into account.
    NotifyParent(combo, CBN_DROPDOWN);
    auto l = ListOf(combo);
    c->cur_before_drop = l ? l->cur : -1;
    RECT r = ScreenRect(combo);
    int width = std::max<int>(c->dropped_width, r.right - r.left);
    int height =
        std::max(c->dropped_height - (r.bottom - r.top), static_cast<int>(l ? l->item_height : 16) + 2);
    c->dropped = true;
    SetWindowPos(c->list, HWND_TOP, r.left, r.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (l) {
      // The caret starts on the current selection, or on entry 0 if there is none, because Enter
      // and F4 accept the caret entry.
      l->caret = std::max(l->cur, 0);
      EnsureVisible(c->list, *l, l->cur);
    }
  } else {
    c->dropped = false;
    ShowWindow(c->list, SW_HIDE);
    NotifyParent(combo, CBN_CLOSEUP);
  }
  InvalidateRect(combo, nullptr, TRUE);
}

// Ends a pick from the list. A valid index with ok set is accepted; otherwise the parent gets
// CBN_SELENDCANCEL. Both ways close the list through Drop, which sends CBN_CLOSEUP last.
void ComboPicked(HWND combo, int index, bool ok) {
  auto c = State<ComboState>(combo);
  auto l = ListOf(combo);
  if (!c || !l) return;
  if (ok && index >= 0 && index < static_cast<int>(l->items.size())) {
    l->cur = index;
    // The field is updated before the notifications, so a parent that reads the text while
    // handling CBN_SELCHANGE gets the new one.
    FieldText(combo);
    NotifyParent(combo, CBN_SELCHANGE);
    NotifyParent(combo, CBN_SELENDOK);
  } else {
    NotifyParent(combo, CBN_SELENDCANCEL);
  }
  Drop(combo, false);
}

void PaintCombo(HWND combo) {
  auto c = State<ComboState>(combo);
  auto l = ListOf(combo);
  DWORD style = Style(combo);
  PAINTSTRUCT ps;
  // The field takes the colours of an edit field: the window's while the
  // combo box is enabled, the static colours (the face) while it is not.
  const bool disabled = !IsWindowEnabled(combo);
  HDC dc = BeginControlPaint(combo, &ps, disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT r;
  GetClientRect(combo, &r);
  int button = GetSystemMetrics(SM_CXVSCROLL);
  RECT field{r.left + 1, r.top + 1, r.right - button - 1, r.bottom - 1};
  RECT drop{r.right - button, r.top, r.right, r.bottom};
  PaintArrow(dc, drop, true, false, !disabled);
  if (c && c->dropped) DrawEdge(dc, &drop, EDGE_SUNKEN, BF_RECT);
  // With an edit field, that child window shows the text; only a combo box without one draws its
  // selection here.
  if (l && !c->edit) {
    int cur = l->cur;
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      auto w = Find(combo);
      ULONG_PTR data = cur >= 0 ? l->items[static_cast<size_t>(cur)].data : 0;
      // With no selection the item id is -1 converted to UINT and the data is 0, so the owner must
      // check the id before using it as an index.
      DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                         static_cast<UINT>(w->id),
                         static_cast<UINT>(cur),
                         ODA_DRAWENTIRE,
                         ODS_COMBOBOXEDIT,
                         combo,
                         dc,
                         field,
                         data};
      // While the list is open the highlight belongs to the entry in the list, so the field is
      // drawn plain until it closes.
      if (c->focused && !c->dropped) dis.itemState |= ODS_SELECTED | ODS_FOCUS;
      if (disabled) dis.itemState |= ODS_DISABLED;
      if (w->parent) Send(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
    } else {
      if (c->focused && !c->dropped) {
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else if (disabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      }
      SetBkMode(dc, TRANSPARENT);
      std::u16string t = cur >= 0 ? l->items[static_cast<size_t>(cur)].text : std::u16string();
      RECT tr = field;
      tr.left += 2;
      DrawTextW(dc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  EndControlPaint(combo, &ps);
}

// Translates the CB_* messages that the list can answer unaided, or returns 0. Those that also
// change the field, such as CB_SETCURSEL, or treat index -1 as the field, such as
// CB_SETITEMHEIGHT, are left out and handled in ComboBoxProc.
UINT ListMessage(UINT cb) {
  switch (cb) {
    case CB_ADDSTRING:
      return LB_ADDSTRING;
    case CB_DELETESTRING:
      return LB_DELETESTRING;
    case CB_GETCOUNT:
      return LB_GETCOUNT;
    case CB_GETCURSEL:
      return LB_GETCURSEL;
    case CB_GETLBTEXT:
      return LB_GETTEXT;
    case CB_GETLBTEXTLEN:
      return LB_GETTEXTLEN;
    case CB_INSERTSTRING:
      return LB_INSERTSTRING;
    case CB_FINDSTRING:
      return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT:
      return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA:
      return LB_GETITEMDATA;
    case CB_SETITEMDATA:
      return LB_SETITEMDATA;
    case CB_GETTOPINDEX:
      return LB_GETTOPINDEX;
    case CB_SETTOPINDEX:
      return LB_SETTOPINDEX;
  }
  return 0;
}

}  // namespace

namespace {

// A list box without LBS_NOINTEGRALHEIGHT shows whole entries only: its
// height loses what a part entry at its bottom would take (entries of one
// height; a list of a combo box is sized by the combo box).
void FitWholeEntries(HWND h, const ListState& s) {
  // The test for a zero height also protects the remainder below from a division by zero.
  if (s.combo || (Style(h) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || s.item_height == 0) return;
  const LONG step = static_cast<LONG>(s.item_height), height = ClientSize(h).cy;
  // With entries of 16 and a client height of 100 the part is 4, and the window shrinks until 96
  // are left, which is six entries.
  const LONG part = height % step;
  auto w = Find(h);
  // A box no higher than one entry is left alone. The resize may bring another WM_SIZE back here;
  // by then the remainder is 0, which ends the recursion.
  if (!w || height <= step || part == 0) return;
  const RECT r = w->rect;
  SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - part,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Handles the messages themselves; ListBoxProc wraps it and refreshes the scroll bar afterwards.
// The shared pointer s keeps the state alive even if a parent destroys the window while handling a
// notification.
LRESULT ListBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = State<ListState>(h);
  if (!s) return 0;
  DWORD style = Style(h);
  int n = static_cast<int>(s->items.size());
  // The cast to int makes a WPARAM of -1 invalid and not a huge index. n was read when the message
  // began, so it is out of date once entries have been added or removed.
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < n; };
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      s->item_height = static_cast<UINT>(MetricsOf(FontOf(nullptr)).tmHeight);
      // A combo box passes its own handle as the creation parameter. It has to be stored before
      // the steps below, which skip measuring and the scroll bar for such a list.
      if (cs && (style & LBS_COMBOBOX)) s->combo = reinterpret_cast<HWND>(cs->lpCreateParams);
      if ((style & LBS_OWNERDRAWFIXED) && !s->combo) Measure(h, *s, -1);
      if ((style & WS_VSCROLL) && !s->combo) {
        // The bar is created without a size and hidden; UpdateBar, which ListBoxProc runs after
        // WM_CREATE, places it and decides whether it shows.
        s->bar = CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | SBS_VERT, 0, 0, 0, 0, h, nullptr,
                                 nullptr, nullptr);
        // The handle is written into the window's shared entry, so the write happens under the
        // table lock.
        std::lock_guard<std::recursive_mutex> lock(TableLock());
        if (auto w = Find(h)) w->own_vertical_bar = s->bar;
      }
      FitWholeEntries(h, *s);
      return 0;
    }
    case WM_SIZE:
      FitWholeEntries(h, *s);
      break;
    case WM_VSCROLL: {
      // Scroll messages from a control other than the list's own bar are ignored; a null lp names
      // no control and is accepted.
      if (!s->bar || (lp && reinterpret_cast<HWND>(lp) != s->bar)) return 0;
      const int page = WholeCount(h, *s, s->top);
      int top = s->top;
      switch (LOWORD(wp)) {
        case SB_LINEUP:
          --top;
          break;
        case SB_LINEDOWN:
          ++top;
          break;
        case SB_PAGEUP:
          top -= page;
          break;
        case SB_PAGEDOWN:
          top += page;
          break;
        case SB_TOP:
          top = 0;
          break;
        case SB_BOTTOM:
          top = n;
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          top = HIWORD(wp);
          break;
      }
      // The cases above may overshoot freely, as SB_BOTTOM does with the full count, because the
      // clamp brings the result back between 0 and MaxTop.
      s->top = std::clamp(top, 0, MaxTop(h, *s));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETDLGCODE:
      // In a dialog the arrow keys would otherwise move the focus to another control and not the
      // selection.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      if (s->combo) return 3;  // MA_NOACTIVATE: the drop-down list leaves the focus with its combo box
      break;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      // An owner-drawn list keeps the height its parent gave it; only lists that draw their own
      // text follow the font.
      if (!OwnerDraw(style)) s->item_height = static_cast<UINT>(MetricsOf(FontOf(s->font)).tmHeight);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      // Reports the background as dealt with, so no separate erase happens before WM_PAINT.
      return 1;
    case WM_PAINT:
      PaintList(h, *s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      ListNotify(h, *s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      ListNotify(h, *s, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!s->combo) SetFocus(h);
      int i = IndexAt(h, *s, GET_Y_LPARAM(lp));
      if (i < 0) return 0;
      // The first press of a double click has already selected the entry, so the second only
      // notifies; in a multiple-selection list another Select would toggle it back.
      if (msg == WM_LBUTTONDBLCLK) {
        ListNotify(h, *s, LBN_DBLCLK);
        return 0;
      }
      Select(h, *s, i);
      if (!s->combo) {
        ListNotify(h, *s, LBN_SELCHANGE);
        s->tracking = true;
        // The capture brings the release to this window even when the pointer has left it, so
        // tracking is sure to be ended by WM_LBUTTONUP.
        SetCapture(h);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      // In a drop-down list the release completes the pick: over an entry it is accepted, above or
      // below the entries it cancels.
      if (s->combo) {
        int i = IndexAt(h, *s, GET_Y_LPARAM(lp));
        ComboPicked(s->combo, i, i >= 0);
        return 0;
      }
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN: {
      if (n == 0) return 0;
      int at = Multi(style) ? s->caret : (s->cur < 0 ? 0 : s->cur);
      int to = at;
      switch (wp) {
        case VK_UP:
          to = at - 1;
          break;
        case VK_DOWN:
          to = at + 1;
          break;
        case VK_HOME:
          to = 0;
          break;
        case VK_END:
          to = n - 1;
          break;
        case VK_PRIOR:
          to = at - WholeCount(h, *s, s->top);
          break;
        case VK_NEXT:
          to = at + WholeCount(h, *s, s->top);
          break;
        case VK_RETURN:
          // Enter accepts the caret entry; Escape below passes -1 with ok false, which makes
          // ComboPicked cancel.
          if (s->combo) ComboPicked(s->combo, s->caret, true);
          return 0;
        case VK_ESCAPE:
          if (s->combo) ComboPicked(s->combo, -1, false);
          return 0;
        default:
          return 0;
      }
      // Steps and pages past either end stop at the end. With ten entries and a page of 4, Page
      // Down from entry 8 asks for 12 and gets 9.
      to = std::clamp(to, 0, n - 1);
      if (s->combo) {
        s->caret = to;
        EnsureVisible(h, *s, to);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      // With multiple selection the keys move only the caret; which entries are selected does not
      // change.
      if (Multi(style)) {
        s->caret = to;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      // A key that leaves the selection where it is, such as Down on the last entry, sends no
      // LBN_SELCHANGE.
      if (to != s->cur) {
        Select(h, *s, to);
        ListNotify(h, *s, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_CHAR: {
      if (!HasStrings(style) || n == 0 || wp < 32) return 0;
      char16_t c[2] = {static_cast<char16_t>(wp), 0};
      // Selects by first letter. As the search starts after the current entry and wraps, typing
      // the same letter again walks through the entries that begin with it.
      LRESULT i = FindText(*s, s->cur, c, false);
      if (i != LB_ERR && static_cast<int>(i) != s->cur && !Multi(style)) {
        Select(h, *s, static_cast<int>(i));
        ListNotify(h, *s, LBN_SELCHANGE);
      }
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(h, *s, -1, lp, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // LB_INSERTSTRING puts the entry where the caller says even in a list with LBS_SORT; only
      // LB_ADDSTRING sorts.
      return Insert(h, *s, static_cast<int>(wp), lp, false);
    case LB_DELETESTRING:
      if (!valid(wp)) return LB_ERR;
      DeleteItem(h, *s, wp);
      InvalidateRect(h, nullptr, TRUE);
      // The count is read from the list again, since n still includes the deleted entry.
      return static_cast<LRESULT>(s->items.size());
    case LB_RESETCONTENT:
      while (!s->items.empty()) DeleteItem(h, *s, s->items.size() - 1);
      s->cur = -1;
      s->caret = s->top = 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return n;
    case LB_SETCURSEL:
      if (Multi(style)) return LB_ERR;
      // An index of -1 is the way to clear the selection. The result is LB_ERR in that case too,
      // so callers cannot take it as a sign of failure.
      if (!valid(wp)) {
        s->cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        return LB_ERR;
      }
      Select(h, *s, static_cast<int>(wp));
      return static_cast<LRESULT>(wp);
    case LB_GETCURSEL:
      // A multiple-selection list has no single current entry, so it answers with the caret.
      return Multi(style) ? s->caret : s->cur;
    case LB_SETSEL:
      if (!Multi(style)) return LB_ERR;
      // Here wp is the new state and lp the index, the reverse of most list messages; an index of
      // -1 applies the state to the whole list.
      if (static_cast<int>(lp) == -1) {
        for (auto& it : s->items) it.selected = wp != 0;
      } else if (static_cast<int>(lp) >= 0 && static_cast<int>(lp) < n) {
        s->items[static_cast<size_t>(lp)].selected = wp != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETSEL:
      if (!valid(wp)) return LB_ERR;
      return Multi(style) ? s->items[wp].selected : static_cast<int>(wp) == s->cur;
    case LB_GETSELCOUNT:
      if (!Multi(style)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(),
                           [](const ListState::Item& i) { return i.selected; });
    case LB_GETSELITEMS: {
      if (!Multi(style) || !lp) return LB_ERR;
      int k = 0;
      // wp is the room in the caller's array, counted in ints; indices beyond it are dropped, and
      // the result is the number written.
      for (int i = 0; i < n && k < static_cast<int>(wp); ++i)
        if (s->items[static_cast<size_t>(i)].selected) reinterpret_cast<int*>(lp)[k++] = i;
      return k;
    }
    case LB_GETTEXT:
      if (!valid(wp) || !lp) return LB_ERR;
      if (!HasStrings(style)) {
        // Without strings the item data itself is copied out, and the size of that value is
        // returned as the length.
        std::memcpy(reinterpret_cast<void*>(lp), &s->items[wp].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      // The message carries no buffer size, so the caller must provide room for LB_GETTEXTLEN
      // characters and the terminating zero.
      std::copy(s->items[wp].text.begin(), s->items[wp].text.end(), reinterpret_cast<LPWSTR>(lp));
      reinterpret_cast<LPWSTR>(lp)[s->items[wp].text.size()] = 0;
      return static_cast<LRESULT>(s->items[wp].text.size());
    case LB_GETTEXTLEN:
      if (!valid(wp)) return LB_ERR;
      return HasStrings(style) ? static_cast<LRESULT>(s->items[wp].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
      if (!valid(wp)) return LB_ERR;
      return static_cast<LRESULT>(s->items[wp].data);
    case LB_SETITEMDATA:
      if (!valid(wp)) return LB_ERR;
      s->items[wp].data = static_cast<ULONG_PTR>(lp);
      return 0;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (n && !valid(wp)) return LB_ERR;
      s->top = static_cast<int>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETITEMRECT: {
      if (!valid(wp) || !lp) return LB_ERR;
      *reinterpret_cast<RECT*>(lp) = ListItemRect(h, static_cast<int>(wp));
      return 0;
    }
    case LB_GETITEMHEIGHT:
      if ((style & LBS_OWNERDRAWVARIABLE) && valid(wp)) return HeightOf(*s, static_cast<int>(wp));
      return s->item_height;
    case LB_SETITEMHEIGHT:
      // An entry's own height exists only with LBS_OWNERDRAWVARIABLE. In other lists the index is
      // ignored and the common height changes.
      if ((style & LBS_OWNERDRAWVARIABLE) && valid(wp))
        s->items[wp].height = LOWORD(lp);
      else
        s->item_height = LOWORD(lp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_FINDSTRING:
      return HasStrings(style) ? FindText(*s, static_cast<int>(wp), reinterpret_cast<LPCWSTR>(lp), false)
                               : LB_ERR;
    case LB_FINDSTRINGEXACT:
      return HasStrings(style) ? FindText(*s, static_cast<int>(wp), reinterpret_cast<LPCWSTR>(lp), true)
                               : LB_ERR;
    case LB_SELECTSTRING: {
      LRESULT i = FindText(*s, static_cast<int>(wp), reinterpret_cast<LPCWSTR>(lp), false);
      if (i != LB_ERR) Select(h, *s, static_cast<int>(i));
      return i;
    }
    case LB_SETCARETINDEX:
      if (!valid(wp)) return LB_ERR;
      s->caret = static_cast<int>(wp);
      return 0;
    case LB_GETCARETINDEX:
      return s->caret;
    case LB_ITEMFROMPOINT: {
      int i = IndexAt(h, *s, GET_Y_LPARAM(lp));
      SIZE cs = ItemArea(h, *s);
      bool outside = i < 0 || GET_X_LPARAM(lp) < 0 || GET_X_LPARAM(lp) >= cs.cx;
      // A point below the entries reports the last entry with the outside flag set in the high
      // word: in a list of five that is index 4 and flag 1. An empty list reports index 0, also
      // flagged.
      if (i < 0) i = n ? n - 1 : 0;
      return MAKELRESULT(i, outside ? 1 : 0);
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// Runs the handler, then updates the scroll bar after the messages that can change the entries,
// their heights, the top entry or the box. A new message with such an effect must be added to the
// list below, or the bar will show old values.
LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT r = ListBoxMessage(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFONT:
    case WM_VSCROLL:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_SELECTSTRING:
    case LB_SETTOPINDEX:
    case LB_SETITEMHEIGHT:
      // The state is looked up again, because a notification sent during the message may have led
      // to the window being destroyed.
      if (auto s = State<ListState>(h)) UpdateBar(h, *s);
      break;
  }
  return r;
}

// Window procedure of the combo box. Messages about entries go to the inner list; the field, the
// opening and closing and the CBN_* notifications are handled here.
LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto c = State<ComboState>(h);
  if (!c) return 0;
  DWORD style = Style(h);
  DWORD type = style & 3;
  // LB_ERR and CB_ERR have the same value, so the list's result can be returned unchanged.
  if (UINT lm = ListMessage(msg)) {
    if (!c->list) return CB_ERR;
    LRESULT r = Send(c->list, lm, wp, lp);
    if (msg == CB_ADDSTRING || msg == CB_INSERTSTRING || msg == CB_DELETESTRING)
      InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      // The height given at creation includes the opened list. It must be saved now, because
      // WM_SIZE shrinks the window to its field: created 200 high with a font height of 16, the
      // field is 18, the window becomes 24 and the list gets 176.
      c->dropped_height = cs ? cs->cy : 100;
      DWORD ls = LBS_COMBOBOX | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
      if (style & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
      if (style & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
      if (style & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
      if (style & CBS_SORT) ls |= LBS_SORT;
      HINSTANCE inst = Find(h)->instance;
      // A simple combo box has its list as a visible child. The other types use a popup, which can
      // reach beyond the parent's edges. Both get h as the creation parameter, by which the list
      // finds its combo box.
      if (type == CBS_SIMPLE)
        c->list = CreateWindowExW(0, u"ComboLBox", nullptr, ls | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h,
                                  nullptr, inst, h);
      else
        c->list = CreateWindowExW(WS_EX_TOOLWINDOW, u"ComboLBox", nullptr, ls | WS_POPUP, 0, 0, 0, 0, h,
                                  nullptr, inst, h);
      auto l = c->list ? State<ListState>(c->list) : nullptr;
      int font_height = MetricsOf(FontOf(nullptr)).tmHeight;
      c->field_height = font_height + 2;
      if (l) l->item_height = static_cast<UINT>(font_height);
      if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        auto w = Find(h);
        // Item id -1 asks for the height of the field; the second request, for id 0, asks for the
        // common height of the list entries. With CBS_OWNERDRAWVARIABLE the entries are measured
        // singly when they are inserted.
        MEASUREITEMSTRUCT field{ODT_COMBOBOX,
                                static_cast<UINT>(w->id),
                                static_cast<UINT>(-1),
                                0,
                                static_cast<UINT>(c->field_height),
                                0};
        if (w->parent) Send(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&field));
        c->field_height = static_cast<int>(field.itemHeight);
        MEASUREITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(w->id), 0, 0, l ? l->item_height : 16u, 0};
        if ((style & CBS_OWNERDRAWFIXED) && w->parent)
          Send(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&item));
        if (l) l->item_height = item.itemHeight;
      }
      if (type != CBS_DROPDOWNLIST) {
        // The width is provisional; WM_SIZE fits the edit field to the room left of the arrow
        // button.
        c->edit = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1, 1, 10,
                                  c->field_height, h, reinterpret_cast<HMENU>(1001), inst, nullptr);
      }
      return 0;
    }
    case WM_SIZE:
      if (type != CBS_SIMPLE) {
        auto w = Find(h);
        int want = c->field_height + 6;
        // The height is forced to the field plus 6, whatever the caller asked for. SetWindowPos
        // can send WM_SIZE again, and the comparison stops the recursion once the height is right.
        if (w && w->rect.bottom - w->rect.top != want) {
          RECT r = w->rect;
          SetWindowPos(h, nullptr, 0, 0, r.right - r.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      if (c->edit) {
        SIZE s = ClientSize(h);
        MoveWindow(c->edit, 1, 1, std::max<int>(s.cx - GetSystemMetrics(SM_CXVSCROLL) - 2, 1),
                   c->field_height, FALSE);
      }
      if (type == CBS_SIMPLE && c->list) {
        SIZE s = ClientSize(h);
        MoveWindow(c->list, 0, c->field_height + 2, s.cx, std::max<int>(s.cy - c->field_height - 2, 0),
                   FALSE);
      }
      return 0;
    case WM_DESTROY:
      // A popup is not a child and is destroyed explicitly; the list of a simple combo box goes
      // with its parent. Clearing the handle makes ListOf return null from here on.
      if (c->list && type != CBS_SIMPLE) DestroyWindow(c->list);
      c->list = nullptr;
      return 0;
    case WM_GETDLGCODE:
      // While the list is open, Enter and Escape have to reach it; a dialog would otherwise take
      // them for its default and cancel buttons.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wp);
      if (c->list) Send(c->list, WM_SETFONT, wp, lp);
      if (c->edit) Send(c->edit, WM_SETFONT, wp, lp);
      if (!(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        c->field_height = MetricsOf(FontOf(c->font)).tmHeight + 2;
        // The WM_SIZE handler reads the window's own rectangle, so the zero parameters do no harm;
        // it is sent to lay out the window for the new field height.
        SendMessageW(h, WM_SIZE, 0, 0);
      }
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(c->font);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintCombo(h);
      return 0;
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, static_cast<BOOL>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      c->focused = true;
      if (c->edit) SetFocus(c->edit);
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Focus passing to the combo box's own edit field, as WM_SETFOCUS arranges, does not count
      // as leaving, so focused stays true and no CBN_KILLFOCUS is sent.
      if (c->edit && reinterpret_cast<HWND>(wp) == c->edit) return 0;
      // Losing the focus with the list open cancels the pick, so the parent gets CBN_SELENDCANCEL
      // and CBN_CLOSEUP before CBN_KILLFOCUS.
      if (c->dropped) ComboPicked(h, -1, false);
      c->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != h && GetFocus() != c->edit) SetFocus(h);
      if (c->dropped)
        ComboPicked(h, -1, false);
      else
        Drop(h, true);
      return 0;
    case WM_KEYDOWN: {
      auto l = ListOf(h);
      if (!l) return 0;
      if (wp == VK_F4) {
        if (c->dropped)
          ComboPicked(h, l->caret, true);
        else
          Drop(h, true);
        return 0;
      }
      // The focus stays with the combo box while the list is open, so keys have to be handed on to
      // the list.
      if (c->dropped) return Send(c->list, WM_KEYDOWN, wp, lp);
      int n = static_cast<int>(l->items.size());
      if (!n) return 0;
      int at = l->cur;
      int to = at;
      if (wp == VK_DOWN || wp == VK_RIGHT)
        to = at + 1;
      else if (wp == VK_UP || wp == VK_LEFT)
        to = at - 1;
      else if (wp == VK_HOME)
        to = 0;
      else if (wp == VK_END)
        to = n - 1;
      else
        return 0;
      // With the list closed, keys change the selection directly. Without a selection at is -1, so
      // Down gives 0, and Up gives -2, which is clamped to 0 as well.
      to = std::clamp(to, 0, n - 1);
      if (to != at) {
        l->cur = to;
        FieldText(h);
        NotifyParent(h, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_COMMAND:
      if (c->edit && reinterpret_cast<HWND>(lp) == c->edit) {
        if (HIWORD(wp) == EN_CHANGE) NotifyParent(h, CBN_EDITCHANGE);
        if (HIWORD(wp) == EN_UPDATE) NotifyParent(h, CBN_EDITUPDATE);
      }
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (c->edit) return Send(c->edit, msg, wp, lp);
      if (msg == WM_SETTEXT) return CB_ERR;
      auto l = ListOf(h);
      std::u16string t = l && l->cur >= 0 ? l->items[static_cast<size_t>(l->cur)].text : std::u16string();
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      if (!lp || !wp) return 0;
      // wp counts the terminating zero, and a wp of 0 has been turned away above, so the
      // subtraction cannot wrap. For "Hello" and wp 4, three characters are copied and 3 is
      // returned.
      size_t n = std::min(t.size(), static_cast<size_t>(wp) - 1);
      std::copy(t.begin(), t.begin() + static_cast<long>(n), reinterpret_cast<LPWSTR>(lp));
      reinterpret_cast<LPWSTR>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_SETCURSEL: {
      if (!c->list) return CB_ERR;
      LRESULT r = Send(c->list, LB_SETCURSEL, wp, 0);
      // The field is refreshed whatever the result, since an index of -1 clears the selection and
      // yet returns CB_ERR. A selection made by message sends no CBN_SELCHANGE.
      FieldText(h);
      return r;
    }
    case CB_RESETCONTENT:
      if (c->list) Send(c->list, LB_RESETCONTENT, 0, 0);
      FieldText(h);
      return CB_OKAY;
    case CB_SELECTSTRING: {
      if (!c->list) return CB_ERR;
      LRESULT r = Send(c->list, LB_SELECTSTRING, wp, lp);
      FieldText(h);
      return r;
    }
    case CB_SHOWDROPDOWN:
      if (wp)
        Drop(h, true);
      else if (c->dropped)
        ComboPicked(h, -1, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lp) return CB_ERR;
      RECT r = ScreenRect(h);
      r.bottom = r.top + c->dropped_height;
      *reinterpret_cast<RECT*>(lp) = r;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT:
      // Index -1 stands for the field and not a list entry; its new height takes effect through
      // the WM_SIZE layout.
      if (static_cast<int>(wp) == -1) {
        c->field_height = LOWORD(lp);
        SendMessageW(h, WM_SIZE, 0, 0);
        return CB_OKAY;
      }
      return c->list ? Send(c->list, LB_SETITEMHEIGHT, wp, lp) : CB_ERR;
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == -1) return c->field_height;
      return c->list ? Send(c->list, LB_GETITEMHEIGHT, wp, lp) : CB_ERR;
    case CB_SETEXTENDEDUI:
      c->extended_ui = wp != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return c->extended_ui;
    case CB_GETDROPPEDWIDTH:
      // The same rule as in Drop: the list is never narrower than the combo box, whatever width
      // was set.
      return std::max<int>(c->dropped_width, ScreenRect(h).right - ScreenRect(h).left);
    case CB_SETDROPPEDWIDTH:
      c->dropped_width = static_cast<int>(wp);
      return c->dropped_width;
    case CB_LIMITTEXT:
      if (c->edit) Send(c->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return c->edit ? Send(c->edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
      if (!c->edit) return CB_ERR;
      // Both ends come packed in lp as 16-bit values. Going through short turns 0xFFFF into -1,
      // which EM_SETSEL treats specially, and not into 65535.
      Send(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
           static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
      return TRUE;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Returns the entry's rectangle in client coordinates, or an empty one for an index out of range.
// An entry not wholly in view is scrolled into the box first, so the call can change the list's
// top entry.
RECT ListItemRect(HWND list, int index) {
  auto s = State<ListState>(list);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return RECT{};
  if (index < s->top || index >= s->top + WholeCount(list, *s, s->top)) {
    EnsureVisible(list, *s, index);
    UpdateBar(list, *s);
    InvalidateRect(list, nullptr, TRUE);
  }
  // Taken after UpdateBar, because a bar that appears or goes changes the width of the entries.
  SIZE cs = ItemArea(list, *s);
  int y = 0;
  for (int i = s->top; i < index; ++i) y += static_cast<int>(HeightOf(*s, i));
  return RECT{0, y, cs.cx, y + static_cast<int>(HeightOf(*s, index))};
}

// Picks an entry as a user would, by mouse input at its centre, so selection and notifications
// take their normal path. The index should name an existing entry, since the position comes from
// ListItemRect.
void UserPickList(HWND list, int index, bool dbl) {
  RECT r = ListItemRect(list, index);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  POINT o = ClientOrigin(list);
  POINT screen{o.x + p.x, o.y + p.y};
  InputMouse(WM_LBUTTONDOWN, screen);
  InputMouse(WM_LBUTTONUP, screen);
  if (dbl) {
    InputMouse(WM_LBUTTONDOWN, screen);
    InputMouse(WM_LBUTTONUP, screen);
  }
}

// Picks an entry of a combo box by mouse: a click on the arrow opens the list, then UserPickList
// clicks the entry. A simple combo box needs no opening, so its list is clicked directly.
void UserPickCombo(HWND combo, int index) {
  auto c = State<ComboState>(combo);
  if (!c || !c->list) return;
  if ((Style(combo) & 3) == CBS_SIMPLE) {
    UserPickList(c->list, index, false);
    return;
  }
  RECT r = ScreenRect(combo);
  POINT at{r.right - GetSystemMetrics(SM_CXVSCROLL) / 2, (r.top + r.bottom) / 2};
  InputMouse(WM_LBUTTONDOWN, at);
  InputMouse(WM_LBUTTONUP, at);
  // The drop-down opens while the click is processed.
  MSG m;
  int guard = 0;
  // Dispatches messages here until the list is open, since its window has no position to click
  // before that. The loop also ends when no message is fetched or after 10000 of them, so a
  // program that does not open the list cannot hold it forever.
  while (!c->dropped && guard++ < 10000 && Fetch(&m, nullptr, 0, 0, true)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (c->dropped) UserPickList(c->list, index, false);
}

// Fills in the entries, the selection and the drop-down state for a list box or a combo box; a
// combo box reports the contents of its inner list. Windows of other kinds leave out untouched.
void DescribeControl(HWND h, kelp::sandbox::ui::WindowState& out) {
  auto w = Find(h);
  if (!w) return;
  auto list_items = [&](const ListState& l) {
    for (const auto& it : l.items) out.items.push_back(it.text);
    out.selection = l.cur;
  };
  if (auto l = std::dynamic_pointer_cast<ListState>(w->control)) list_items(*l);
  if (auto c = std::dynamic_pointer_cast<ComboState>(w->control)) {
    if (auto l = ListOf(h)) list_items(*l);
    out.dropped = c->dropped;
  }
}

}  // namespace kelpwin::user
