// The classic open and save dialogs: the hook's view of them, scripted
// answers, the checks of the chosen name and the errors of bad requests.
#include <gtest/gtest.h>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;

struct HookLog {
  LPARAM cust = 0;
  int ok_seen = 0;
  int refuse_ok = 0;  // OKs the hook still refuses
  std::u16string name_at_ok;
};
HookLog* g_hook = nullptr;

UINT_PTR CALLBACK Hook(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_hook->cust = reinterpret_cast<OPENFILENAMEW*>(lp)->lCustData;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    ++g_hook->ok_seen;
    WCHAR name[MAX_PATH];
    GetDlgItemTextW(dlg, 1152, name, MAX_PATH);
    g_hook->name_at_ok = name;
    if (g_hook->refuse_ok > 0) {
      --g_hook->refuse_ok;
      return TRUE;
    }
  }
  return FALSE;
}

class FileDialogTest : public kelptest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_hook = &hook_;
    PutFile(u"C:\\Users\\KelpUser\\Documents\\old.kst", "x");
    file_[0] = 0;
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFilter = u"Settings files\0*.kst\0";
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = MAX_PATH;
    ofn_.lpstrInitialDir = u"C:\\Users\\KelpUser\\Documents";
    ofn_.lpstrDefExt = u"kst";
    ofn_.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    ofn_.lpfnHook = Hook;
    ofn_.lCustData = 0x5150;
  }
  HookLog hook_;
  WCHAR file_[MAX_PATH];
  OPENFILENAMEW ofn_{};
};

TEST_F(FileDialogTest, AnAnswerIsTypedAndConfirmedAfterTheHookSawIt) {
  ui::AnswerFileDialog(u"report");
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(hook_.cust, 0x5150);
  EXPECT_EQ(hook_.ok_seen, 1);
  EXPECT_EQ(hook_.name_at_ok, u"report");
  EXPECT_EQ(std::u16string(file_), u"C:\\Users\\KelpUser\\Documents\\report.kst")
      << "the default extension added";
  EXPECT_EQ(ofn_.nFileOffset, 28);
  EXPECT_EQ(ofn_.nFileExtension, 35);
  auto rec = ui::FileDialogs();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_TRUE(rec[0].save);
  EXPECT_TRUE(rec[0].hooked);
  EXPECT_EQ(rec[0].filter, u"Settings files|*.kst|");
  EXPECT_TRUE(rec[0].accepted);
}

TEST_F(FileDialogTest, TheHookAndTheOverwriteQuestionKeepTheDialogOpen) {
  hook_.refuse_ok = 1;
  ofn_.Flags |= OFN_OVERWRITEPROMPT;
  ui::AnswerFileDialog(u"old.kst");
  // The hook refuses the typed answer; the user presses OK again and
  // answers No to "replace it?".
  ui::SetScript({
      [] { ui::AnswerMessageBoxes({IDNO}); },
      [] { ui::Click(ui::Control(IDOK)); },
  });
  EXPECT_FALSE(GetSaveFileNameW(&ofn_)) << "the user gave up at last";
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
  EXPECT_EQ(hook_.ok_seen, 2);
  auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"already exists"), std::u16string::npos);
  EXPECT_TRUE(ui::ScriptRanDry());
}

// The folder list and the drive box are drawn by the dialog: each folder of
// the path by its name, the drive by its letter; none is left blank.
TEST_F(FileDialogTest, TheFolderListAndTheDrivesShowTheirEntries) {
  std::vector<std::u16string> folders, drives;
  auto texts = [](HWND control, std::vector<std::u16string>* out) {
    for (const ui::GdiRecord& r : ui::Drawing(control))
      if ((r.op == "DrawText" || r.op == "TextOut") && !r.text.empty()) out->push_back(r.text);
  };
  ui::SetScript({[&] {
    ui::Pump();
    texts(ui::Control(0x0461), &folders);
    texts(ui::Control(0x0471), &drives);
    ui::Click(ui::Control(IDCANCEL));
  }});
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"C:\\", u"Users", u"KelpUser", u"Documents"}));
  EXPECT_EQ(drives, std::vector<std::u16string>{u"c:"});
}

// The folder a dialog starts in: the one the caller gives; else the current
// folder where it holds files of the dialog's kind; else the user's
// documents (never the system folder the process runs in).
TEST_F(FileDialogTest, ADialogGivenNoFolderStartsInTheUsersDocuments) {
  PutFile(u"C:\\Work\\saved.kst", "x");
  PutFile(u"C:\\Other\\notes.txt", "x");
  const struct {
    const char* what;
    const char16_t* given;    // lpstrInitialDir
    const char16_t* current;  // the process's current folder
    const char16_t* start;
  } cases[] = {
      {"a folder given", u"C:\\Other", u"C:\\Work", u"C:\\Other"},
      {"the current folder holds such files", nullptr, u"C:\\Work", u"C:\\Work"},
      {"the current folder holds none", nullptr, u"C:\\Other", u"C:\\Users\\KelpUser\\Documents"},
      {"the system folder", nullptr, u"C:\\Windows\\system32", u"C:\\Users\\KelpUser\\Documents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetCurrentDirectoryW(c.current) || CreateDirectoryW(c.current, nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(c.current));
    OPENFILENAMEW o = ofn_;
    o.lpstrInitialDir = c.given;
    ui::AnswerFileDialog(u"");
    EXPECT_FALSE(GetOpenFileNameW(&o));
    ASSERT_FALSE(ui::FileDialogs().empty());
    EXPECT_EQ(ui::FileDialogs().back().initial_dir, c.start);
  }
}

TEST_F(FileDialogTest, BadRequestsGiveTheirExtendedError) {
  struct Case {
    const char* what;
    DWORD size;
    DWORD max_file;
    DWORD flags;
    DWORD error;
  };
  for (const Case& c : {Case{"wrong record size", 100, MAX_PATH, 0, CDERR_STRUCTSIZE},
                        Case{"no file buffer", sizeof(OPENFILENAMEW), 0, 0, CDERR_INITIALIZATION},
                        Case{"template without instance", sizeof(OPENFILENAMEW), MAX_PATH, OFN_ENABLETEMPLATE,
                             CDERR_NOHINSTANCE}}) {
    SCOPED_TRACE(c.what);
    OPENFILENAMEW o = ofn_;
    o.lStructSize = c.size;
    o.nMaxFile = c.max_file;
    o.Flags |= c.flags;
    EXPECT_FALSE(GetOpenFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  // A name longer than the caller's buffer: the size it needs in the first word.
  WCHAR small[8];
  OPENFILENAMEW o = ofn_;
  o.lpstrFile = small;
  small[0] = 0;
  o.nMaxFile = 8;
  ui::AnswerFileDialog(u"old.kst");
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(reinterpret_cast<WORD*>(small)[0], 36) << "35 characters and the terminator";
}

}  // namespace
