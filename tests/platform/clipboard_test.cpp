// The clipboard as applications use it: one opener at a time, handles the
// clipboard owns, the two text formats converted into each other, and the
// edit controls' cut, copy and paste through it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;

HGLOBAL Handle(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}
std::string Ansi(HANDLE h) {
  const auto* p = static_cast<const char*>(GlobalLock(h));
  std::string text = p ? std::string(p, strnlen(p, GlobalSize(h))) : std::string();
  GlobalUnlock(h);
  return text;
}
std::u16string Wide(HANDLE h) {
  const auto* p = static_cast<const char16_t*>(GlobalLock(h));
  std::u16string text = p ? std::u16string(p) : std::u16string();
  GlobalUnlock(h);
  return text;
}
// What another application reads: the text as CF_TEXT or CF_UNICODETEXT.
std::string ReadAnsi() {
  if (!OpenClipboard(nullptr)) return "(not open)";
  HANDLE h = GetClipboardData(CF_TEXT);
  std::string text = h ? Ansi(h) : "(none)";
  CloseClipboard();
  return text;
}
void WriteAnsi(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(CF_TEXT, Handle(text.c_str(), text.size() + 1)), nullptr);
  ASSERT_TRUE(CloseClipboard());
}

using ClipboardTest = kelptest::UiTest;

// Calls outside an open clipboard fail with their error; another thread
// cannot open it while this one has it; a text set in one format is read in
// the other, in the ANSI code page.
TEST_F(ClipboardTest, OpenerFormatsAndOwnership) {
  SetLastError(0);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  const char16_t word[] = u"caf\u00E9";
  HGLOBAL refused = Handle(word, sizeof word);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, refused), nullptr) << "not open";
  GlobalFree(refused);

  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL otherOpened = TRUE;
  std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(otherOpened) << "one opener at a time";
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr) << "no delayed rendering";
  HGLOBAL h = Handle(word, sizeof word);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, h), h);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), h) << "the handle is the clipboard's now";
  EXPECT_EQ(Ansi(GetClipboardData(CF_TEXT)), "caf\xE9") << "converted in code page 1252";
  EXPECT_EQ(GetClipboardData(2), nullptr) << "a format nobody set";
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(2));

  WriteAnsi("ab1");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Wide(GetClipboardData(CF_UNICODETEXT)), u"ab1") << "the older text is gone";
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// Cut and copy of an edit control put the selection on the clipboard, paste
// takes what another application put there; a password field gives nothing
// away and keeps its text on a cut.
TEST_F(ClipboardTest, EditCutCopyPasteAndPasswords) {
  ASSERT_NE(kelptest::RegisterRecordingClass(u"KelpClipParent"), 0);
  HWND parent = CreateWindowExW(0, u"KelpClipParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  auto make = [&](DWORD style, const char16_t* text) {
    return CreateWindowExW(0, u"Edit", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent, nullptr,
                           nullptr, nullptr);
  };
  HWND edit = make(0, u"hello world");
  HWND secret = make(ES_PASSWORD, u"86420135");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(secret, nullptr);

  SendMessageW(edit, EM_SETSEL, 0, 5);
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(ReadAnsi(), "hello");
  EXPECT_EQ(ui::Describe(edit).text, u"hello world");
  SendMessageW(edit, EM_SETSEL, 5, 11);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(ReadAnsi(), " world");
  EXPECT_EQ(ui::Describe(edit).text, u"hello");

  WriteAnsi("-there");
  SendMessageW(edit, EM_SETSEL, 5, 5);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(ui::Describe(edit).text, u"hello-there");

  for (UINT message : {WM_COPY, WM_CUT}) {
    SendMessageW(secret, EM_SETSEL, 0, -1);
    SendMessageW(secret, message, 0, 0);
    EXPECT_EQ(ReadAnsi(), "-there") << message;
    EXPECT_EQ(ui::Describe(secret).text, u"86420135") << message;
  }
  DestroyWindow(parent);
}

}  // namespace
