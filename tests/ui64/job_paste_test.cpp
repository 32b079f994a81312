// What may be pasted into the job texts: the job-type dialog's user id takes
// letters and digits of one byte, its names anything but a double quote, its
// passwords nothing; the user id of the settings page is judged like the
// dialog's; the printer's user code (a text the description takes as digits
// only) digits alone, a refusal told in a message. The clipboard is filled
// as another application fills it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "platform/sandbox.h"
#include "tests/ui64/sheet_page_fixture.h"

namespace {

using kelptest::SheetPageTest;

void PutAnsi(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  ASSERT_NE(SetClipboardData(CF_TEXT, h), nullptr);
  ASSERT_TRUE(CloseClipboard());
}

std::u16string TextOf(HWND field) {
  WCHAR text[128] = {};
  GetWindowTextW(field, text, 128);
  return text;
}

using JobPasteTest = SheetPageTest;

TEST_F(JobPasteTest, PastedTextsAreJudgedByTheirField) {
  struct Case {
    WORD dialog, control;
    const char* clipboard;  // in the ANSI code page
    bool pasted;
  };
  const Case cases[] = {
      {1019, 2241, "ab1", true},       {1019, 2241, "a-b", false},          {1019, 2241, "ab 1", false},
      {1019, 2532, "Q3 report", true}, {1019, 2532, "the \"best\"", false}, {1019, 2423, "Pat O'Neil", true},
      {1019, 2423, "\"Pat\"", false},  {1019, 2243, "merge-1", true},       {1019, 2243, "x\"", false},
      {1019, 2245, "1234", false},     {1010, 2241, "bob7", true},          {1010, 2241, "bob_7", false},
      {1027, 2375, "73915284", true},  {1027, 2375, "12ab34", false},       {1027, 2375, "-5", false},
      {1027, 2375, "1234 ", false},
  };
  const WORD dialogs[] = {1019, 1010, 1027};
  HWND pages[3] = {};
  for (int i = 0; i < 3; ++i) pages[i] = Open(dialogs[i]);
  for (const Case& c : cases) {
    HWND field = Control(pages[c.dialog == 1019 ? 0 : c.dialog == 1010 ? 1 : 2], c.control);
    ASSERT_NE(field, nullptr) << c.control;
    SetWindowTextW(field, TEXT(""));
    PutAnsi(c.clipboard);
    const size_t boxes = kelp::sandbox::ui::MessageBoxes().size();
    SendMessageW(field, WM_PASTE, 0, 0);
    const std::u16string expected =
        c.pasted ? std::u16string(c.clipboard, c.clipboard + strlen(c.clipboard)) : std::u16string();
    EXPECT_EQ(TextOf(field), expected) << c.dialog << " " << c.control << " " << c.clipboard;
    if (c.dialog == 1027) {
      const auto shown = kelp::sandbox::ui::MessageBoxes();
      ASSERT_EQ(shown.size(), boxes + (c.pasted ? 0 : 1)) << c.clipboard;
      if (!c.pasted) {
        EXPECT_EQ(shown.back().text, u"Only digits can be entered here.");
      }
    }
  }
  // Typed, the code takes its digits only; a text put in otherwise with
  // anything else is refused and the field shows the code kept.
  HWND code = Control(pages[2], 2375);
  SetWindowTextW(code, TEXT(""));
  for (char16_t c : std::u16string(u"12ab-34")) SendMessageW(code, WM_CHAR, c, 0);
  EXPECT_EQ(TextOf(code), u"1234");
  const size_t boxes = kelp::sandbox::ui::MessageBoxes().size();
  SetWindowTextW(code, TEXT("56x"));
  EXPECT_EQ(TextOf(code), u"1234");
  EXPECT_EQ(kelp::sandbox::ui::MessageBoxes().size(), boxes + 1);
  WCHAR stored[16] = {};
  OptGetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), stored, 16);
  EXPECT_EQ(std::u16string(stored), u"1234");
  // A password is never copied out of its field.
  HWND password = Control(pages[0], 2245);
  SetWindowTextW(password, TEXT("86420135"));
  PutAnsi("before");
  SendMessageW(password, EM_SETSEL, 0, -1);
  SendMessageW(password, WM_COPY, 0, 0);
  SendMessageW(password, WM_CUT, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "before");
  CloseClipboard();
}

// A double-byte character of the machine's code page is no user id.
TEST_F(JobPasteTest, DoubleByteUserIdIsRefused) {
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  HWND field = Control(Open(1019), 2241);
  ASSERT_NE(field, nullptr);
  PutAnsi("a\x82\xA0");  // "a" and a hiragana in code page 932
  SendMessageW(field, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(field), u"");
  PutAnsi("a1");
  SendMessageW(field, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(field), u"a1");
  kelp::sandbox::SetAnsiCodePage(1252);
}

}  // namespace
