// The sample printer's sheets as a person sees them: every page of the
// document sheet and of the printer sheet, with the English and with the
// Japanese resource library, opened the way the printing system opens them
// and looked over control by control. A page passes when no visible text is
// wider than its control (measured with the window layer's text measure in
// the control's font), no two visible controls lie over each other (but a
// control inside its group box), every visible push button shows a caption
// or a picture, every visible, enabled list and combo has entries and shows
// its option's value, and every picture control and picture list draws
// pictures the resource library holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/install/install_locale.h"
#include "common/lookup/picture_parts.h"
#include "common/rules/rule_eval.h"
#include "common/valuemap/item_values.h"
#include "platform/sandbox_ui.h"
#include "tests/support/wide_text.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/resources/pictures.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
constexpr int kTabControl = 0x3020;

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

// What one page shows wrongly, one line a fault.
class PageLook {
 public:
  PageLook(DriverContext* ctx, HWND page, const std::string& name) : ctx_(ctx), page_(page), name_(name) {
    dialog_ = TblFindDialogByHwnd(ctx, page);
    for (HWND c : ui::Children(page))
      if (IsWindowVisible(c) && GetDlgCtrlID(c) != 0) shown_.push_back(c);
  }

  std::vector<std::string> Faults() {
    if (!dialog_) return {name_ + ": the page is no dialog of the context"};
    for (HWND c : shown_) {
      const int id = GetDlgCtrlID(c);
      if (id == IDOK || id == IDCANCEL || id == IDHELP)
        Fault(c, "a closing button of the dialog shows on the page beside the sheet's own");
      TextFits(c);
      ButtonShowsSomething(c);
      ListShowsItsValue(c);
      PicturesExist(c);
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
      for (const std::u16string& entry : Entries(c, false)) TooWide(c, entry, TextWidth(c, entry), room);
    } else if (s.class_name == u"Edit") {
      if (!text.empty() && !(s.style & ES_AUTOHSCROLL)) TooWide(c, text, TextWidth(c, text) + 4, width);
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

  void ListShowsItsValue(HWND c) {
    const std::u16string cls = Class(c);
    const bool combo = cls == u"ComboBox";
    if ((!combo && cls != u"ListBox") || !IsWindowEnabled(c)) return;
    const LRESULT count = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    if (count <= 0) {
      Fault(c, std::string(combo ? "a combo" : "a list") + " with no entries, enabled");
      return;
    }
    const DialogItem* item = ItemOf(c);
    // A list of several values (a check list) has no one value to show.
    if (!item || !item->key || item->kind == kKindCheckList) return;
    if (item->node && (DescNodeFlags(item->node) & kDescPickMany)) return;
    const DWORD value = static_cast<DWORD>(OptGetItemValue(ctx_, item)) & 0xFFFF;
    const LRESULT at = SendMessageW(c, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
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

  void NothingOverlaps() {
    for (size_t i = 0; i < shown_.size(); ++i)
      for (size_t j = i + 1; j < shown_.size(); ++j) {
        const RECT a = ClientRectOnPage(shown_[i], page_), b = ClientRectOnPage(shown_[j], page_);
        RECT both{};
        if (!IntersectRect(&both, &a, &b)) continue;
        if (Inside(shown_[i], a, b) || Inside(shown_[j], b, a)) continue;
        Fault(shown_[i], "lies over #" + std::to_string(GetDlgCtrlID(shown_[j])));
      }
  }
  // A control inside a group box.
  static bool Inside(HWND box, const RECT& outer, const RECT& inner) {
    const ui::WindowState s = ui::Describe(box);
    return s.class_name == u"Button" && (s.style & BS_TYPEMASK) == BS_GROUPBOX && inner.left >= outer.left &&
           inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
  }

  DriverContext* ctx_;
  HWND page_;
  std::string name_;
  DialogDesc* dialog_ = nullptr;
  std::vector<HWND> shown_;
  std::vector<std::string> faults_;
};

class SheetLookTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    ui::Reset();
    kelp::sandbox::SetTickCount(100000);
    std::filesystem::copy_file(KELP_BINARY_DIR "/standins/compstui.so",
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

  // Script steps that look over every page of the active sheet.
  void LookAtPages(std::vector<std::string>* faults, std::vector<std::u16string>* tabs) {
    ui::AddStep([this, faults, tabs] {
      *tabs = ui::Describe(ui::Control(kTabControl)).items;
      for (size_t i = 0; i < tabs->size(); ++i) {
        ui::SelectTab(ui::Control(kTabControl), static_cast<int>(i));
        ui::Pump();
        HWND page = ui::CurrentPage(ui::ActiveWindow());
        auto* ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page, DWLP_USER));
        if (!ctx) {
          faults->push_back("page " + Utf8((*tabs)[i]) + " has no context");
          continue;
        }
        PageLook look(ctx, page, "page \"" + Utf8((*tabs)[i]) + "\"");
        const std::vector<std::string> more = look.Faults();
        faults->insert(faults->end(), more.begin(), more.end());
      }
      ui::Click(GetDlgItem(ui::ActiveWindow(), IDCANCEL));
    });
  }

  static std::string Lines(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
  }
};

TEST_F(SheetLookTest, EveryPageOfBothSheetsInBothLanguages) {
  const struct {
    const char16_t* printer;
    int language;              // the user-interface language an installer chose (0 Japanese, 1 English)
    const char16_t* firstTab;  // the language the pages show
  } cases[] = {
      {u"English", 1, u"Presets"},
      {u"Japanese", 0, u"お気に入り"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language ? "English" : "Japanese"));
    Add(c.printer);
    HANDLE printer = OpenUse(c.printer, PRINTER_ALL_ACCESS);
    std::u16string name = c.printer;
    WCHAR ini[kPathChars] = {};
    ASSERT_TRUE(InstUserIniPath(Build(printer), ini));
    WritePrivateProfileStringW(Wide(name.c_str()), Wide(u"KelpInstDone"), Wide(u"1"), ini);
    const std::u16string language(1, static_cast<char16_t>(u'0' + c.language));
    WritePrivateProfileStringW(Wide(name.c_str()), Wide(u"DispLang"), Wide(language.c_str()), ini);

    std::vector<std::string> faults;
    std::vector<std::u16string> tabs;
    LookAtPages(&faults, &tabs);
    Devmode out(DocumentPropertiesW(nullptr, printer, Wide(name.data()), nullptr, nullptr, 0), 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, Wide(name.data()), Dm(out), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDCANCEL);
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
