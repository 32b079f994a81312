// The sample printer's sheets as a person sees them: every page of the
// document sheet and of the printer sheet, and every dialog a button of
// either sheet opens (and the dialogs those open), with the English and with
// the Japanese resource library, opened the way the printing system opens
// them and a person opens them, and looked over control by control. A page or
// dialog passes when no visible text (nor entry of a list or combo) is wider
// than its control (measured with the window layer's text measure in the
// control's font), no two visible controls lie over each other (but a control
// inside its group box), every visible push button shows a caption or a
// picture, every visible, enabled list and combo has entries and shows its
// option's value, every picture control and picture list draws pictures the
// resource library holds, every visible edit field and combo has a label (a
// text to its left in its row or above it, or the caption of the group box
// it alone fills), a text right of a field (its unit) is level with the
// field's label, a preset list shows as many whole cells and a picture
// control its pictures whole at a real Win32's smaller dialog font, and no
// visible text is a symbol or a text the resource
// generator makes up from a symbol (models/uires/placeholders.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/install/install_locale.h"
#include "common/lookup/picture_parts.h"
#include "common/modules/module_handlers.h"
#include "common/names/driver_files.h"
#include "common/rules/rule_eval.h"
#include "common/tables/dialog_table.h"
#include "common/valuemap/item_values.h"
#include "platform/sandbox_ui.h"
#include "tests/fixtures/sheet_items/item_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/wide_text.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/resources/pictures.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
constexpr int kTabControl = 0x3020;
constexpr int kFileList = 1120;  // the files of a file dialog's folder
// The least room between a field (or its spin) and the unit text after it.
constexpr LONG kUnitGap = 3;
// The TrueType substitutions: a line holds the face padded to 31 characters,
// " > " and the printer font, and the list draws the face and the printer
// font in two halves of its width.
constexpr int kSubstitutions = 2385;
constexpr size_t kSubstituteAt = 34;
constexpr DWORD kNoPreset = 118;  // the choice of the preset number that names none

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : (c & 0x0F);
    for (size_t k = 1; k < n && i + k < s.size(); ++k)
      v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += static_cast<char16_t>(v);
    i += n;
  }
  return out;
}

// The texts the resource generator makes up from symbols where it was given
// none (written beside the resource scripts), without a closing colon.
const std::set<std::u16string>& MadeUpTexts() {
  static const std::set<std::u16string> texts = [] {
    std::set<std::u16string> out;
    std::ifstream in(SourceDir() + "/models/uires/placeholders.txt");
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') out.insert(FromUtf8(line));
    return out;
  }();
  return texts;
}

// The text as a control shows it: "&" marks the next character, "&&" is one "&".
std::u16string Shown(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

RECT ClientRectOnPage(HWND control, HWND page) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The width of a line of text in the control's font, as the window layer
// measures it.
LONG TextWidth(HWND control, const std::u16string& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// The rectangle a word-wrapped text takes in a box of the given width.
RECT WrappedText(HWND control, const std::u16string& text, LONG width) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, width, 0};
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r;
}

std::vector<std::u16string> Entries(HWND control, bool combo) {
  std::vector<std::u16string> out;
  const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT, lenMsg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
             textMsg = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT n = SendMessageW(control, count, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT len = SendMessageW(control, lenMsg, static_cast<WPARAM>(i), 0);
    std::u16string text(len > 0 ? static_cast<size_t>(len) + 1 : 1, u'\0');
    if (len > 0)
      SendMessageW(control, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(len > 0 ? static_cast<size_t>(len) : 0);
    out.push_back(text);
  }
  return out;
}

// The value ids a value-bearing item lists or draws: those of its node that
// the rules allow, in order.
std::vector<WORD> AllowedValues(DriverContext* ctx, const DialogItem* item) {
  std::vector<WORD> ids;
  if (!item->node) return ids;
  for (const DescValueEntry* e = CtlFirstValueEntry(item->node); e; e = OptNextValueEntry(item->node, e)) {
    const WORD id = OptGetEntryValueId(item->node, e, nullptr);
    if (id == 0) break;
    if (!RuleIsValueDisabled(item->node, id, ctx)) ids.push_back(id);
  }
  return ids;
}

// Whether the library the driver looks the picture up in holds it.
bool HasPicture(DriverContext* ctx, WORD id) {
  HBITMAP bitmap = UiResLoadBitmap(ctx, id);
  if (bitmap) DeleteObject(bitmap);
  return bitmap != nullptr;
}

// What one page or dialog shows wrongly, one line a fault. A page shows no
// closing buttons of its own (the sheet has them); a dialog does.
class PageLook {
 public:
  PageLook(DriverContext* ctx, HWND page, const std::string& name, DialogDesc* dialog = nullptr)
      : ctx_(ctx), page_(page), name_(name), dialog_(dialog ? dialog : TblFindDialogByHwnd(ctx, page)) {
    for (HWND c : ui::Children(page))
      if (IsWindowVisible(c) && GetDlgCtrlID(c) != 0) shown_.push_back(c);
  }

  std::vector<std::string> Faults(bool subDialog = false) {
    if (!dialog_) return {name_ + ": the page is no dialog of the context"};
    for (HWND c : shown_) {
      const int id = GetDlgCtrlID(c);
      if (!subDialog && (id == IDOK || id == IDCANCEL || id == IDHELP))
        Fault(c, "a closing button of the dialog shows on the page beside the sheet's own");
      TextFits(c);
      ButtonShowsSomething(c);
      ListShowsItsValue(c);
      PicturesExist(c);
      HasALabel(c);
      LevelWithItsLabel(c);
      CellsWholeUnderARealWin32(c);
      PictureWholeUnderARealWin32(c);
      NothingMadeUp(c);
    }
    NothingOverlaps();
    return faults_;
  }

 private:
  void Fault(HWND c, const std::string& what) {
    faults_.push_back(name_ + " #" + std::to_string(GetDlgCtrlID(c)) + ": " + what);
  }
  DialogItem* ItemOf(HWND c) { return TblFindDialogItem(ctx_, dialog_, static_cast<WORD>(GetDlgCtrlID(c))); }
  static std::u16string Class(HWND c) { return ui::Describe(c).class_name; }
  static LONG Width(HWND c) {
    RECT r{};
    GetClientRect(c, &r);
    return r.right - r.left;
  }

  void TooWide(HWND c, const std::u16string& text, LONG need, LONG room) {
    if (need > room)
      Fault(c, "\"" + Utf8(text) + "\" needs " + std::to_string(need) + " pixels, the control gives " +
                   std::to_string(room));
  }

  void TextFits(HWND c) {
    const ui::WindowState s = ui::Describe(c);
    const std::u16string text = Shown(s.text);
    const LONG width = Width(c);
    if (s.class_name == u"Button") {
      const DWORD type = s.style & BS_TYPEMASK;
      if (text.empty() || type == BS_OWNERDRAW) return;
      if (type == BS_GROUPBOX)
        TooWide(c, text, TextWidth(c, text) + 12, width);
      else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        TooWide(c, text, TextWidth(c, text) + 6, width);
      else
        TooWide(c, text, TextWidth(c, text) + 17, width);  // the box and the gap after it
    } else if (s.class_name == u"Static") {
      const DWORD type = s.style & SS_TYPEMASK;
      if (text.empty() || type > SS_RIGHT) return;
      RECT client{};
      GetClientRect(c, &client);
      const RECT need = WrappedText(c, text, width);
      if (need.right > width || need.bottom > client.bottom)
        Fault(c, "\"" + Utf8(text) + "\" takes " + std::to_string(need.right) + " x " +
                     std::to_string(need.bottom) + " pixels, the label has " + std::to_string(width) + " x " +
                     std::to_string(client.bottom));
    } else if (s.class_name == u"ComboBox") {
      const LONG room = width - GetSystemMetrics(SM_CXVSCROLL) - 4;
      for (const std::u16string& entry : Entries(c, true)) TooWide(c, entry, TextWidth(c, entry), room);
    } else if (s.class_name == u"ListBox") {
      const DialogItem* item = ItemOf(c);
      if (item && (item->flags & kItemFlagValuePictures)) return;
      const LONG room = width - GetSystemMetrics(SM_CXVSCROLL) - 4;
      for (const std::u16string& entry : Entries(c, false)) {
        if (GetDlgCtrlID(c) == kSubstitutions && (s.style & LBS_OWNERDRAWFIXED)) {
          std::u16string face = entry.substr(0, std::min(entry.size(), kSubstituteAt - 2));
          while (!face.empty() && face.back() == u' ') face.pop_back();
          const std::u16string font = entry.size() > kSubstituteAt ? entry.substr(kSubstituteAt) : u"";
          TooWide(c, face, TextWidth(c, face), room / 2 - 1);
          TooWide(c, font, TextWidth(c, font), room - room / 2);
        } else {
          TooWide(c, entry, TextWidth(c, entry), room);
        }
      }
    } else if (s.class_name == u"Edit") {
      // A text of several lines shows each line from the left edge.
      if (s.style & ES_MULTILINE) {
        size_t from = 0;
        for (size_t at; from <= text.size(); from = at + 1) {
          at = std::min(text.find(u'\n', from), text.size());
          std::u16string line = text.substr(from, at - from);
          if (!line.empty() && line.back() == u'\r') line.pop_back();
          if (!line.empty()) TooWide(c, line, TextWidth(c, line) + 4 + GetSystemMetrics(SM_CXVSCROLL), width);
        }
      } else if (!text.empty() && !(s.style & ES_AUTOHSCROLL)) {
        TooWide(c, text, TextWidth(c, text) + 4, width);
      }
    }
  }

  void ButtonShowsSomething(HWND c) {
    const ui::WindowState s = ui::Describe(c);
    const DWORD type = s.style & BS_TYPEMASK;
    if (s.class_name != u"Button" ||
        (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW))
      return;
    if (!Shown(s.text).empty()) return;
    if (type == BS_OWNERDRAW) {
      for (const ui::GdiRecord& r : ui::Drawing(c))
        if ((r.op == "DrawText" || r.op == "TextOut") && !r.text.empty()) return;
      const DialogItem* item = ItemOf(c);
      const std::vector<WORD> values = item ? AllowedValues(ctx_, item) : std::vector<WORD>{};
      bool picture = !values.empty();
      for (WORD id : values) picture = picture && HasPicture(ctx_, id);
      if (picture) return;
    }
    Fault(c, "a push button with no caption and no picture");
  }

  // The font lists and the options that hold their faces.
  struct FaceList {
    WORD dialog, combo, option;
  };
  static constexpr FaceList kFaceLists[] = {{1022, 2314, opt::wdmWmFontName},
                                            {1024, 2647, opt::kdmHFFontName},
                                            {4017, 2948, opt::kdmCopyProtectFontName}};

  void ListShowsItsValue(HWND c) {
    const std::u16string cls = Class(c);
    const bool combo = cls == u"ComboBox";
    if ((!combo && cls != u"ListBox") || !IsWindowEnabled(c)) return;
    const LRESULT count = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    // A file dialog's list of files holds what its folder holds, which may
    // be nothing.
    if (count <= 0 && TblIsFileDialog(*dialog_) && GetDlgCtrlID(c) == kFileList) return;
    if (count <= 0) {
      Fault(c, std::string(combo ? "a combo" : "a list") + " with no entries, enabled");
      return;
    }
    const DialogItem* item = ItemOf(c);
    // A list of several values (a check list) has no one value to show.
    if (!item || !item->key || item->kind == kKindCheckList) return;
    if (item->node && (DescNodeFlags(item->node) & kDescPickMany)) return;
    const DWORD value = static_cast<DWORD>(OptGetItemValue(ctx_, item)) & 0xFFFF;
    // The preset choosers show none while no preset is in force (a setting
    // changed, or the settings edited for a new preset).
    if (item->key->id == opt::kdmPresetNo && value == kNoPreset) return;
    const LRESULT at = SendMessageW(c, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // A font list shows its face by name (the machine's list decides the
    // places): the entry shown is the stored face.
    for (const FaceList& faces : kFaceLists) {
      if (faces.dialog != dialog_->id || faces.combo != GetDlgCtrlID(c)) continue;
      WCHAR stored[LF_FACESIZE] = {}, shown[256] = {};
      OptGetString(ctx_, OptFindKey(ctx_, faces.option), stored, LF_FACESIZE);
      if (at >= 0 && SendMessageW(c, CB_GETLBTEXTLEN, at, 0) < 256)
        SendMessageW(c, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(shown));
      if (stored[0] && (at < 0 || lstrcmpW(shown, stored) != 0))
        Fault(c, "shows entry " + std::to_string(at) + ", not the stored face");
      return;
    }
    const LRESULT data = at >= 0 ? SendMessageW(c, combo ? CB_GETITEMDATA : LB_GETITEMDATA, at, 0) : -1;
    if (at < 0 || (static_cast<DWORD>(data) & 0xFFFF) != value)
      Fault(c, "shows entry " + std::to_string(at) + " (value " + std::to_string(data) +
                   "), its option holds " + std::to_string(value));
  }

  void PicturesExist(HWND c) {
    DialogItem* item = ItemOf(c);
    if (!item) return;
    const bool pictureList = item->kind == kKindOwnerList && (item->flags & kItemFlagValuePictures);
    if (item->kind != kKindPicture && !pictureList) return;
    std::vector<WORD> ids;
    if (item->kind == kKindPicture && !pictureList) {
      // A picture of one value shows its option's; the others all allowed ones.
      const bool pickOne = item->node && (DescNodeFlags(item->node) & kDescPickOne) && !item->linkedControl;
      for (WORD id : AllowedValues(ctx_, item))
        if (!pickOne || id == static_cast<WORD>(OptGetItemValue(ctx_, item))) ids.push_back(id);
      // The picture of an on/off option (the copy guard's beside its check
      // box) shares the option's node, which has no values to show: it
      // stays an empty face, never a word in a box.
      const bool onOff = item->node && (DescNodeFlags(item->node) & kDescBoolean) != 0;
      if (ids.empty() && !CtlAuxList(item, kAuxOverview) && !onOff) {
        Fault(c, "a picture control that draws no picture");
        return;
      }
    } else {
      ids = AllowedValues(ctx_, item);
    }
    for (WORD id : ids)
      if (!HasPicture(ctx_, id)) Fault(c, "value " + std::to_string(id) + " has no picture in the library");
  }

  // A text a person can read as a label: a static text or the caption of a
  // check box or radio button.
  static bool IsLabel(HWND c) {
    const ui::WindowState s = ui::Describe(c);
    if (Shown(s.text).empty()) return false;
    if (s.class_name == u"Static") return (s.style & SS_TYPEMASK) <= SS_RIGHT;
    const DWORD type = s.style & BS_TYPEMASK;
    return s.class_name == u"Button" && type != BS_GROUPBOX && type != BS_PUSHBUTTON &&
           type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW;
  }
  static bool IsGroupBox(HWND c) {
    const ui::WindowState s = ui::Describe(c);
    return s.class_name == u"Button" && (s.style & BS_TYPEMASK) == BS_GROUPBOX;
  }
  static bool IsField(HWND c) {
    const std::u16string cls = Class(c);
    return cls == u"Edit" || cls == u"ComboBox";
  }

  // An edit field or combo has a label: a text left of it in its row, or
  // above it over its width (at most a line's height away), or the caption
  // of the group box round it that holds no other field.
  void HasALabel(HWND c) {
    // A read-only text (the About's lines) is read, not filled in.
    if (!IsField(c) || (ui::Describe(c).style & ES_READONLY)) return;
    const RECT f = ClientRectOnPage(c, page_);
    const LONG line = f.bottom - f.top;
    for (HWND other : shown_) {
      if (other == c || !IsLabel(other)) continue;
      const RECT l = ClientRectOnPage(other, page_);
      const bool sameRow = l.top < f.bottom && l.bottom > f.top;
      if (sameRow && l.right <= f.left + 2) return;
      const bool overIt = l.left < f.right && l.right > f.left;
      if (overIt && l.bottom <= f.top + 2 && f.top - l.bottom <= line) return;
    }
    for (HWND box : shown_) {
      if (!IsGroupBox(box) || Shown(ui::Describe(box).text).empty()) continue;
      const RECT b = ClientRectOnPage(box, page_);
      if (!Contains(b, f)) continue;
      bool alone = true;
      for (HWND other : shown_)
        if (other != c && IsField(other) && Contains(b, ClientRectOnPage(other, page_))) alone = false;
      if (alone) return;
    }
    Fault(c, std::string(Class(c) == u"Edit" ? "an edit field" : "a combo") + " without a label");
  }

  // A text right of a field (its unit, after the field and its spin) reads
  // on the line of the field's label: the same top as the label's; it
  // stands apart from the field or spin it follows (a gap of a few pixels,
  // not touching its arrows).
  void LevelWithItsLabel(HWND c) {
    const ui::WindowState s = ui::Describe(c);
    if (s.class_name != u"Static" || !IsLabel(c)) return;
    const RECT t = ClientRectOnPage(c, page_);
    RECT at = t;
    bool afterAField = false;
    for (bool moved = true; moved;) {
      moved = false;
      for (HWND other : shown_) {
        const std::u16string cls = Class(other);
        if (other == c || (cls != u"Edit" && cls != u"ScrollBar" && cls != u"msctls_updown32")) continue;
        const RECT f = ClientRectOnPage(other, page_);
        if (f.right <= at.left && at.left - f.right <= 8 && f.top < at.bottom && f.bottom > at.top) {
          if (!afterAField && at.left - f.right < kUnitGap)
            Fault(c, "\"" + Utf8(Shown(s.text)) + "\" touches the field before it (" +
                         std::to_string(at.left - f.right) + " pixels apart)");
          at = f;
          moved = afterAField = true;
          break;
        }
      }
    }
    if (!afterAField) return;
    for (HWND other : shown_) {
      if (other == c || Class(other) != u"Static" || !IsLabel(other)) continue;
      const RECT l = ClientRectOnPage(other, page_);
      if (l.right > at.left || at.left - l.right > 16 || l.top >= at.bottom || l.bottom <= at.top) continue;
      if (l.top != t.top)
        Fault(c, "\"" + Utf8(Shown(s.text)) + "\" beside a field starts at " + std::to_string(t.top) +
                     ", the field's label at " + std::to_string(l.top));
      return;
    }
  }

  // A preset list's cells are of a fixed size in pixels, its height in
  // dialog units: a real Win32 whose dialog font is smaller (Wine's "MS Shell
  // Dlg": 12 pixels a line for the host's 13) shows as many whole cells as
  // the host, or the last preset hides below the list's edge.
  // The line of a real Win32's dialog font (Wine's, measured on the same
  // templates, docs/sheets.md): 12 pixels for "MS Shell Dlg" 8 pt, 13 for
  // the Japanese "MS UI Gothic" 9 pt; never more than the host's own (the
  // host's line: `hostLine`).
  LONG RealLine(LONG* hostLine) {
    RECT units{0, 0, 4, 8};
    MapDialogRect(page_, &units);
    *hostLine = units.bottom;
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(page_, WM_GETFONT, 0, 0)), sizeof font, &font);
    return std::min<LONG>(units.bottom, lstrcmpiW(font.lfFaceName, TEXT("MS UI Gothic")) == 0 ? 13 : 12);
  }

  void CellsWholeUnderARealWin32(HWND c) {
    const DialogItem* item = ItemOf(c);
    if (!item || item->kind != kKindPresetList) return;
    const LRESULT cell = SendMessageW(c, LB_GETITEMHEIGHT, 0, 0);
    RECT r{}, client{};
    GetWindowRect(c, &r);
    GetClientRect(c, &client);
    LONG hostLine = 0;
    const LONG realLine = RealLine(&hostLine);
    if (cell <= 0 || hostLine <= 0) return;
    const LONG frame = (r.bottom - r.top) - client.bottom;
    const LONG dialogUnits = MulDiv(r.bottom - r.top, 8, hostLine);
    const LONG here = client.bottom / static_cast<LONG>(cell);
    const LONG there = (dialogUnits * realLine / 8 - frame) / static_cast<LONG>(cell);
    if (there < here)
      Fault(c, "shows " + std::to_string(here) + " whole cells here, " + std::to_string(there) + " at " +
                   std::to_string(realLine) + " pixels a line");
  }

  // A picture control draws its value's picture at the picture's own size:
  // the control, placed in dialog units, is as high as the picture at a
  // real Win32's line too, or the picture's bottom is cut.
  void PictureWholeUnderARealWin32(HWND c) {
    DialogItem* item = ItemOf(c);
    if (!item || item->kind != kKindPicture) return;
    LONG hostLine = 0;
    const LONG realLine = RealLine(&hostLine);
    if (hostLine <= 0) return;
    const RECT r = ClientRectOnPage(c, page_);
    // The control's top and bottom in dialog units, each placed on its own.
    const LONG top = MulDiv(r.top, 8, hostLine), bottom = MulDiv(r.bottom, 8, hostLine);
    const LONG room = MulDiv(bottom, realLine, 8) - MulDiv(top, realLine, 8);
    for (WORD id : AllowedValues(ctx_, item)) {
      const PicturePart* part = TblFindPicturePart(id);
      if (part && (part->flags & kPictureBase)) return;  // a base picture is stretched over the control
      HBITMAP bitmap = UiResLoadBitmap(ctx_, id);
      if (!bitmap) continue;
      BITMAP b{};
      GetObjectW(bitmap, sizeof b, &b);
      DeleteObject(bitmap);
      if (b.bmHeight > room) {
        Fault(c, "picture " + std::to_string(id) + " is " + std::to_string(b.bmHeight) +
                     " pixels high, the control " + std::to_string(room) + " at " + std::to_string(realLine) +
                     " pixels a line");
        return;
      }
    }
  }

  // No text a person reads is a symbol or a text made up from one.
  void NothingMadeUp(HWND c) {
    const ui::WindowState s = ui::Describe(c);
    std::vector<std::u16string> texts;
    if (s.class_name == u"Static" && (s.style & SS_TYPEMASK) <= SS_RIGHT) texts.push_back(Shown(s.text));
    if (s.class_name == u"Button" && (s.style & BS_TYPEMASK) != BS_OWNERDRAW) texts.push_back(Shown(s.text));
    const DialogItem* item = ItemOf(c);
    // Lists of value pictures, and the preset list, which draws the presets'
    // names, show no entry's text.
    const bool pictures = item && ((item->flags & kItemFlagValuePictures) || item->kind == kKindPresetList);
    if ((s.class_name == u"ComboBox" || s.class_name == u"ListBox") && !pictures)
      texts = Entries(c, s.class_name == u"ComboBox");
    static const std::regex symbol("[A-Z][A-Z0-9]*(_[A-Z0-9]+)+|[0-9]+[A-Z]{4,}[A-Z0-9]*");
    for (std::u16string text : texts) {
      while (!text.empty() && (text.back() == u':' || text.back() == u'\uFF1A')) text.pop_back();
      if (text.empty()) continue;
      const std::string narrow = Utf8(text);
      if (MadeUpTexts().count(text) || std::regex_match(narrow, symbol))
        Fault(c, "shows \"" + narrow + "\", a text made up from a symbol");
    }
  }
  static bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
  }

  void NothingOverlaps() {
    for (size_t i = 0; i < shown_.size(); ++i)
      for (size_t j = i + 1; j < shown_.size(); ++j) {
        const RECT a = ClientRectOnPage(shown_[i], page_), b = ClientRectOnPage(shown_[j], page_);
        RECT both{};
        if (!IntersectRect(&both, &a, &b)) continue;
        if (Inside(shown_[i], a, b) || Inside(shown_[j], b, a)) continue;
        // Two controls of one option in one place show as one (the layouts of
        // a dialog the family does not tell apart).
        const DialogItem *p = ItemOf(shown_[i]), *q = ItemOf(shown_[j]);
        if (p && q && p->key && p->key == q->key && EqualRect(&a, &b)) continue;
        // Two controls of one kind in one place are the forms of one thing of
        // which a family's description shows one (a label for either tray, a
        // field for either unit).
        if (EqualRect(&a, &b) && Class(shown_[i]) == Class(shown_[j])) continue;
        Fault(shown_[i], "lies over #" + std::to_string(GetDlgCtrlID(shown_[j])));
      }
  }
  // A control inside a group box.
  static bool Inside(HWND box, const RECT& outer, const RECT& inner) {
    return IsGroupBox(box) && Contains(outer, inner);
  }

  DriverContext* ctx_;
  HWND page_;
  std::string name_;
  DialogDesc* dialog_;
  std::vector<HWND> shown_;
  std::vector<std::string> faults_;
};

// A person's way through a sheet to its dialogs: a page (or a tab of a
// sheet a button opened) chosen, controls clicked; a click that opens a
// dialog or a sheet names the dialog (a sheet: the page it starts on), whose
// look is taken, and the way goes on inside it until a Close goes back out.
struct Move {
  enum Kind { kPage, kClick, kPick, kOpen, kClose } kind;
  int id = 0;       // the page or tab (from 0), or the control clicked or picked in
  WORD dialog = 0;  // what a kOpen opens; the entry a kPick picks
};
Move Page(int n) { return {Move::kPage, n}; }
Move Click(int id) { return {Move::kClick, id}; }
Move Pick(int id, WORD entry) { return {Move::kPick, id, entry}; }
Move Open(int id, WORD dialog) { return {Move::kOpen, id, dialog}; }
Move Close() { return {Move::kClose}; }

// The ways to every dialog a button of the document sheet opens, and the
// dialogs those open, one a line (gone one after the other).
using Way = std::vector<Move>;
const std::vector<Way> kDocumentSheetDialogs = {
    // Presets: Edit Presets and its Load..., the job type's details, About,
    // the preset's own sheet, Utility
    {Page(0), Open(2002, 1007), Open(2142, 4001), Close(), Close()},
    {Open(2033, 1019), Close()},
    {Open(3016, 1025), Close()},
    {Open(2003, 1002), Close()},
    // the utility dialog and its image overlay
    {Open(3010, 4023), Click(3044), Open(3045, 4025), Close(), Close()},
    // Basic: Save Preset, the front cover
    {Page(1), Open(2038, 1032), Close()},
    {Open(2072, 1030), Close()},
    // Layout: a new text stamp, the image stamp and its bitmap, the form
    // overlay, the copy guard, the margins
    {Page(2), Open(2091, 1022), Close()},
    {Open(2092, 1023), Open(2342, 4003), Close(), Close()},
    {Open(2407, 1037), Open(2582, 4008), Close(), Close()},
    {Open(2929, 4017), Close()},
    {Click(2103), Open(2104, 1024), Close()},
    // Covers and Inserts: the chapter pages; Other: the settings files
    {Page(4), Open(2727, 1044), Close()},
    {Page(5), Open(2113, 4002), Close()},
    // Print Quality: save a custom quality, the summary, the toner-save
    // densities; the custom-quality sheet with its profile and font dialogs
    {Page(6), Open(2136, 1033), Close()},
    {Open(2137, 1020), Close()},
    {Open(2405, 4024), Close()},
    {Open(2133, 1021), Page(2), Open(2827, 4011), Close()},
    {Page(3), Open(2821, 4004), Close(), Close()},
    // Settings: the custom paper sizes and their unit, the spool folder, the
    // output trays
    {Page(7), Open(2158, 1017), Open(2366, 1013), Close(), Close()},
    {Open(2886, 4015), Close()},
    {Open(2156, 1015), Close()},
};
const std::vector<Way> kPrinterSheetDialogs = {
    // Options: About, the advanced settings and their locks
    {Page(0), Open(2706, 4027), Close()},
    {Open(3206, 4019), Open(3140, 4031), Open(3157, 4032), Close(), Close(), Close()},
    // User Code: the printer's user code typed, then confirmed
    {Page(2), Click(2368), Open(2371, 1027), Open(1, 1028), Close(), Close()},
};

class SheetLookTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    ui::Reset();
    kelp::sandbox::SetTickCount(100000);
    std::filesystem::copy_file(BinaryDir() + "/standins/compstui.so",
                               kelp::sandbox::HostPath(u"C:\\Windows\\system32") + "/compstui.dll",
                               std::filesystem::copy_options::overwrite_existing);
    // The TrueType families of a fresh machine, which the font page lists.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"),
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    for (const char16_t* font :
         {u"Arial (TrueType)", u"Courier New (TrueType)", u"Times New Roman (TrueType)"}) {
      const std::u16string file = u"font.ttf";
      RegSetValueExW(key, Wide(font), 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                     static_cast<DWORD>((file.size() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
  }
  void TearDown() override {
    ui::Reset();
    UiInstallTest::TearDown();
  }

  // A file dialog made from the library's template of the dialog: the
  // window holds every control of the template (`shown`: the window they
  // stand in).
  static DialogDesc* FileDialogOf(DriverContext* ctx, HWND window, WORD id, HWND* shown) {
    DialogDesc* dialog = TblFindDialog(ctx, id);
    if (!dialog || dialog->itemCount <= 0) return nullptr;
    for (SHORT i = 0; i < dialog->itemCount; ++i) {
      HWND control = ui::FindDescendant(window, dialog->items[i].controlId);
      if (!control) return nullptr;
      *shown = GetParent(control);
    }
    return dialog;
  }

  static DriverContext* ContextOf(HWND window) {
    return reinterpret_cast<DriverContext*>(GetWindowLongPtrW(window, DWLP_USER));
  }

  // The faults of every page of the active sheet; its tabs' names.
  static void LookAtSheet(const std::string& name, std::vector<std::string>* faults,
                          std::vector<std::u16string>* tabs, WORD* firstPage = nullptr) {
    HWND sheet = ui::ActiveWindow();
    HWND tab = ui::FindDescendant(sheet, kTabControl);
    *tabs = ui::Describe(tab).items;
    for (size_t i = 0; i < tabs->size(); ++i) {
      ui::SelectTab(tab, static_cast<int>(i));
      ui::Pump();
      HWND page = ui::CurrentPage(sheet);
      DriverContext* ctx = ContextOf(page);
      const std::string pageName = name + "page \"" + Utf8((*tabs)[i]) + "\"";
      if (!ctx) {
        faults->push_back(pageName + " has no context");
        continue;
      }
      PageLook look(ctx, page, pageName);
      for (const std::string& fault : look.Faults()) faults->push_back(fault);
      if (i == 0 && firstPage) {
        const DialogDesc* d = TblFindDialogByHwnd(ctx, page);
        *firstPage = d ? d->id : 0;
      }
    }
    if (!tabs->empty()) ui::SelectTab(tab, 0);
    ui::Pump();
  }

  // Script steps that look over every page of the active sheet.
  void LookAtPages(std::vector<std::string>* faults, std::vector<std::u16string>* tabs) {
    ui::AddStep([faults, tabs] {
      LookAtSheet("", faults, tabs);
      ui::Click(GetDlgItem(ui::ActiveWindow(), IDCANCEL));
    });
  }

  // Script steps that go the ways of `moves` through the active sheet and
  // look over each dialog opened, then close the sheet.
  void LookAtDialogs(const std::vector<Way>& ways, std::vector<std::string>* faults) {
    std::vector<Move> moves;
    for (const Way& way : ways) moves.insert(moves.end(), way.begin(), way.end());
    auto opened = std::make_shared<std::vector<HWND>>();  // the windows opened, innermost last
    auto context = std::make_shared<DriverContext*>();    // the sheet's, which its dialogs share
    for (const Move& m : moves) {
      switch (m.kind) {
        case Move::kPage:
          ui::AddStep([m] {
            ui::SelectTab(ui::FindDescendant(ui::ActiveWindow(), kTabControl), m.id);
            ui::Pump();
          });
          break;
        case Move::kClick:
          ui::AddStep([m] { ui::Click(ui::Control(m.id)); });
          break;
        case Move::kPick:
          ui::AddStep([m] { ui::Pick(ui::Control(m.id), m.dialog); });
          break;
        case Move::kOpen:
          ui::AddStep([m, opened, context] {
            HWND from = ui::ActiveWindow();
            if (ui::IsPropertySheet(from)) *context = ContextOf(ui::CurrentPage(from));
            opened->push_back(from);
            ui::Click(ui::Control(m.id));
          });
          ui::AddStep([m, opened, context, faults] {
            const std::string where =
                "dialog " + std::to_string(m.dialog) + " (button " + std::to_string(m.id) + ")";
            HWND window = ui::ActiveWindow();
            if (window == opened->back()) {
              faults->push_back(where + ": the button opens nothing");
              opened->back() = nullptr;
              return;
            }
            opened->back() = window;
            std::vector<std::string> found;
            WORD id = 0;
            if (ui::IsPropertySheet(window)) {
              std::vector<std::u16string> tabs;
              LookAtSheet(where + ", ", &found, &tabs, &id);
            } else {
              DialogDesc* dialog = TblFindDialogByHwnd(*context, window);
              HWND shown = window;
              if (!dialog) dialog = FileDialogOf(*context, window, m.dialog, &shown);
              id = dialog ? dialog->id : 0;
              if (dialog) found = PageLook(*context, shown, where, dialog).Faults(true);
            }
            if (id != m.dialog) faults->push_back(where + ": opens dialog " + std::to_string(id));
            faults->insert(faults->end(), found.begin(), found.end());
          });
          break;
        case Move::kClose:
          ui::AddStep([opened] {
            HWND window = opened->back();
            opened->pop_back();
            if (!window || !IsWindow(window)) return;
            for (int id : {IDCANCEL, IDNO, 8, IDOK})
              if (HWND button = GetDlgItem(window, id); button && IsWindowVisible(button)) {
                ui::Click(button);
                return;
              }
            ui::Key(VK_ESCAPE);  // a dialog without closing buttons
          });
          break;
      }
    }
    ui::AddStep([] { ui::Click(GetDlgItem(ui::ActiveWindow(), IDCANCEL)); });
  }

  static std::string Lines(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
  }

  // The document sheet shown as an application shows it; how it closed.
  static LONG ShowDocumentSheet(HANDLE printer, std::u16string name) {
    Devmode out(DocumentPropertiesW(nullptr, printer, Wide(name.data()), nullptr, nullptr, 0), 0);
    return DocumentPropertiesW(nullptr, printer, Wide(name.data()), Dm(out), nullptr,
                               DM_IN_PROMPT | DM_OUT_BUFFER);
  }

  // A printer of the sample whose sheets show the language (0 Japanese, 1
  // English), opened with every right.
  HANDLE PrinterIn(const std::u16string& name, int language) {
    Add(name);
    HANDLE printer = OpenUse(name, PRINTER_ALL_ACCESS);
    std::u16string n = name;
    WCHAR ini[kPathChars] = {};
    EXPECT_TRUE(InstUserIniPath(Build(printer), ini));
    WritePrivateProfileStringW(Wide(n.c_str()), Wide(u"KelpInstDone"), Wide(u"1"), ini);
    const std::u16string lang(1, static_cast<char16_t>(u'0' + language));
    WritePrivateProfileStringW(Wide(n.c_str()), Wide(u"DispLang"), Wide(lang.c_str()), ini);
    return printer;
  }
};

const struct {
  const char16_t* printer;
  int language;              // the user-interface language an installer chose (0 Japanese, 1 English)
  const char16_t* firstTab;  // the language the pages show
} kLanguages[] = {
    {u"English", 1, u"Presets"},
    {u"Japanese", 0, u"お気に入り"},
};

TEST_F(SheetLookTest, EveryPageOfBothSheetsInBothLanguages) {
  for (const auto& c : kLanguages) {
    SCOPED_TRACE(std::string(c.language ? "English" : "Japanese"));
    HANDLE printer = PrinterIn(c.printer, c.language);
    std::u16string name = c.printer;

    std::vector<std::string> faults;
    std::vector<std::u16string> tabs;
    LookAtPages(&faults, &tabs);
    EXPECT_EQ(ShowDocumentSheet(printer, name), IDCANCEL);
    ASSERT_EQ(tabs.size(), 8u) << "the document sheet's pages";
    EXPECT_EQ(tabs[0], c.firstTab);
    EXPECT_TRUE(faults.empty()) << "document sheet:\n" << Lines(faults);

    faults.clear();
    LookAtPages(&faults, &tabs);
    EXPECT_FALSE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(tabs.size(), 4u) << "the printer sheet's pages";
    EXPECT_TRUE(faults.empty()) << "printer sheet:\n" << Lines(faults);
    ClosePrinter(printer);
  }
}

// Every dialog a button of either sheet opens, and the dialogs those open,
// as a person reaches them, in both languages.
TEST_F(SheetLookTest, EveryDialogTheSheetsOpenInBothLanguages) {
  for (const auto& c : kLanguages) {
    SCOPED_TRACE(std::string(c.language ? "English" : "Japanese"));
    HANDLE printer = PrinterIn(c.printer, c.language);
    std::u16string name = c.printer;
    // A machine with chapter separator trays, as its setup leaves their limits
    // in the printer's section of the model INI: the chapter list has rows.
    const std::u16string ini = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(Build(printer)));
    WritePrivateProfileStringW(Wide(name.c_str()), Wide(u"wdmChapterMax"), Wide(u"10"), Wide(ini.c_str()));
    WritePrivateProfileStringW(Wide(name.c_str()), Wide(u"wdmChapterTrayMax"), Wide(u"3"), Wide(ini.c_str()));

    std::vector<std::string> faults;
    LookAtDialogs(kDocumentSheetDialogs, &faults);
    EXPECT_EQ(ShowDocumentSheet(printer, name), IDCANCEL);
    EXPECT_FALSE(ui::ScriptRanDry());
    EXPECT_TRUE(faults.empty()) << "document sheet's dialogs:\n" << Lines(faults);

    faults.clear();
    LookAtDialogs(kPrinterSheetDialogs, &faults);
    EXPECT_FALSE(PrinterProperties(nullptr, printer));
    EXPECT_FALSE(ui::ScriptRanDry());
    EXPECT_TRUE(faults.empty()) << "printer sheet's dialogs:\n" << Lines(faults);
    ClosePrinter(printer);
  }
}

// The dialogs of the table that no control of the sample opens (another
// family's description may open any of them), each opened through the item
// fixture's dialog opener on the Other page as such a family's button opens
// it, in both languages.
TEST_F(SheetLookTest, EveryDialogNoControlOfTheSampleOpensInBothLanguages) {
  CtxSeams().modules.table = ModulesWithItemFixture;
  std::vector<Way> ways;
  for (size_t n = 0; n < std::size(kFixtureDialogIds); ++n)
    ways.push_back({Page(5), Pick(kFixtureDialogs, static_cast<WORD>(n)),
                    Open(kFixtureOpen, kFixtureDialogIds[n]), Close()});
  for (const auto& c : kLanguages) {
    SCOPED_TRACE(std::string(c.language ? "English" : "Japanese"));
    HANDLE printer = PrinterIn(c.printer, c.language);
    std::u16string name = c.printer;
    std::vector<std::string> faults;
    LookAtDialogs(ways, &faults);
    EXPECT_EQ(ShowDocumentSheet(printer, name), IDCANCEL);
    EXPECT_FALSE(ui::ScriptRanDry());
    // The sample's description gives these dialogs' options no values: their
    // pictures and lists stand empty. Their layout and wording are held.
    std::erase_if(faults, [](const std::string& f) {
      for (const char* empty : {"draws no picture", "with no entries, enabled", "no caption and no picture"})
        if (f.find(empty) != std::string::npos) return true;
      return false;
    });
    EXPECT_TRUE(faults.empty()) << "the dialogs no control of the sample opens:\n" << Lines(faults);
    ClosePrinter(printer);
  }
  CtxSeams().modules.table = UcfModuleTable;
}

// Every picture the placement table names is in the sample's libraries at
// the table's nominal size (the table places it by that size).
TEST_F(SheetLookTest, ThePictureTableMatchesTheSampleLibrary) {
  Add(u"P1");
  HANDLE printer = OpenUse(u"P1");
  DriverContext* ctx = Build(printer);
  ASSERT_NE(ctx, nullptr);
  for (const PicturePart* r = TblGetPictureTable(); r->pictureId != 0; ++r) {
    SCOPED_TRACE(r->pictureId);
    HBITMAP bitmap = UiResLoadBitmap(ctx, r->pictureId);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, r->width);
    EXPECT_EQ(info.bmHeight, r->height);
    DeleteObject(bitmap);
  }
  ClosePrinter(printer);
}

}  // namespace
}  // namespace kelptest
