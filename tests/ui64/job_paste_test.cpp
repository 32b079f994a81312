// What may be pasted into the job texts: the job-type dialog's user id takes
// letters and digits of one byte, its names anything but a double quote, its
// passwords nothing; the user id of the settings page is judged like the
// dialog's. The clipboard is filled as another application fills it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
  };
  HWND pages[2] = {Open(1019), Open(1010)};
  for (const Case& c : cases) {
    HWND field = Control(pages[c.dialog == 1019 ? 0 : 1], c.control);
    ASSERT_NE(field, nullptr) << c.control;
    SetWindowTextW(field, TEXT(""));
    PutAnsi(c.clipboard);
    SendMessageW(field, WM_PASTE, 0, 0);
    const std::u16string expected =
        c.pasted ? std::u16string(c.clipboard, c.clipboard + strlen(c.clipboard)) : std::u16string();
    EXPECT_EQ(TextOf(field), expected) << c.dialog << " " << c.control << " " << c.clipboard;
  }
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
