// The colour-matching profile's file dialog as a user works it on the sample
// printer: "Browse" of the add dialog opens the file dialog as the profile
// dialog, a profile of the maker's colour system chosen there is stored as
// the entry's path and its folder remembered; a damaged profile, a file that
// is no profile and a profile outside the machine's folders are refused with
// message 10077 while the dialog stays open, and nothing is stored.
#include <string>
#include <vector>

#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/modules/colour_matching_file_dialog.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/sheets/file_dialogs.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;

constexpr WORD kAddProfile = 4011;
constexpr WORD kFileRefer = 4003;

class ProfileFileDialogTest : public SheetPageTest {
 protected:
  void SetUp() override {
    SheetPageTest::SetUp();
    // The library's attach gives the profile kind its module's hook.
    FileDlgSetProfileHook(UcfCmmFileDlgHook);
    CreateDirectoryW(TEXT("C:\\Profiles"), nullptr);
    PutFile(u"C:\\Profiles\\vivid.kcm", Profile(128));
    PutFile(u"C:\\Profiles\\photo.kcm", Profile(128));
    PutFile(u"C:\\Profiles\\cut.kcm", Profile(100));
    std::string notProfile(128, 'n');
    PutFile(u"C:\\Profiles\\notes.kcm", notProfile);
    CreateDirectoryW(TEXT("C:\\Profiles\\sub"), nullptr);
  }
  void TearDown() override {
    FileDlgSetProfileHook(nullptr);
    SheetPageTest::TearDown();
  }
  static std::string Profile(size_t size) {
    std::string header(128, '\0');
    header.replace(4, 4, kCmmTypeSignature);
    header.replace(12, 4, "prtr");
    header.replace(16, 4, "RGB ");
    header.replace(36, 4, "acsp");
    header.replace(48, 4, kCmmMakerSignature);
    header.resize(size);
    return header;
  }
  void PutFile(const std::u16string& path, const std::string& bytes) {
    HANDLE f = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(f);
  }
  int Run(const std::string& script) {
    std::string error;
    EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
    return UcfRunSubDialog(ctx_, kAddProfile, host_);
  }
  std::u16string StoredPath() {
    WCHAR text[600] = {};
    OptGetString(ctx_, OptFindKey(ctx_, kCmmPathOption), text, 600);
    return reinterpret_cast<const char16_t*>(text);
  }
  std::u16string String(WORD id) {
    WCHAR text[1025] = {};
    UcfUiString(ctx_, id, text, 1025);
    return reinterpret_cast<const char16_t*>(text);
  }
};

// Browse, a profile chosen: its full path stored and shown, its folder
// remembered, the stamp's dialog its own kind again afterwards; a relative
// name is taken in the folder the dialog shows.
TEST_F(ProfileFileDialogTest, ABrowsedProfileIsStoredWithItsFolder) {
  ASSERT_EQ(Run("type 2823 Vivid\nfile C:\\Profiles\\vivid.kcm\nclick 2826\nok\n"), IDOK);
  EXPECT_EQ(StoredPath(), u"C:\\Profiles\\vivid.kcm");
  const auto dialogs = ui::FileDialogs();
  ASSERT_FALSE(dialogs.empty());
  const ui::FileDialogRecord& d = dialogs.back();
  EXPECT_TRUE(d.hooked);
  EXPECT_TRUE(d.accepted);
  EXPECT_FALSE(d.save);
  EXPECT_EQ(d.title, String(917));
  EXPECT_EQ(d.filter, String(918) + u"|*.kcm|" + String(920) + u"|*.*|");
  EXPECT_EQ(d.def_ext, u"kcm");
  EXPECT_EQ(TblFindDialog(ctx_, kFileRefer)->flags, 0x400) << "the stamp's kind again";
  WCHAR folder[MAX_PATH] = {};
  SysIniReadString(CtxGetPrinterSection(ctx_), TEXT("RefFile2Path"), TEXT(""), folder, MAX_PATH,
                   CtxGetModelIniPath(ctx_));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(folder)), u"C:\\Profiles");

  // The dialog opens in the folder of the path given; a bare name is a file
  // of the folder it shows.
  ASSERT_EQ(Run("file photo.kcm\nclick 2826\nok\n"), IDOK);
  EXPECT_EQ(ui::FileDialogs().back().initial_dir, u"C:\\Profiles");
  EXPECT_EQ(StoredPath(), u"C:\\Profiles\\photo.kcm");
}

// Each refused file keeps the file dialog open with message 10077; it is
// then cancelled, and the path stored before stays.
TEST_F(ProfileFileDialogTest, DamagedOrOutsideProfilesAreRefused) {
  ASSERT_EQ(Run("file C:\\Profiles\\vivid.kcm\nclick 2826\nok\n"), IDOK);
  ASSERT_EQ(StoredPath(), u"C:\\Profiles\\vivid.kcm");
  for (const char* refused : {"C:\\Profiles\\notes.kcm",    // no profile of the maker's colour system
                              "C:\\Profiles\\cut.kcm",      // cut short inside its header
                              "C:\\Profiles\\missing.kcm",  // not there
                              "\\\\printserver\\colour\\vivid.kcm",  // a share
                              "C:\\Profiles\\sub\\..\\vivid.kcm",    // a step out of the folder
                              "C:\\Profiles\\NUL"}) {
    SCOPED_TRACE(refused);
    const size_t boxes = ui::MessageBoxes().size();
    const size_t dialogs = ui::FileDialogs().size();
    ASSERT_EQ(Run(std::string("file ") + refused + "\nclick 2826\ncancel\ncancel\n"), IDCANCEL);
    const auto shown = ui::MessageBoxes();
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().text, String(10077));
    const auto files = ui::FileDialogs();
    ASSERT_EQ(files.size(), dialogs + 1);
    EXPECT_FALSE(files.back().accepted);
    EXPECT_EQ(StoredPath(), u"C:\\Profiles\\vivid.kcm");
  }
  // Help and the context menu do nothing in the dialog.
  EXPECT_EQ(UcfCmmFileDlgHook(host_, WM_HELP, 0, 0), 1u);
  EXPECT_EQ(UcfCmmFileDlgHook(host_, WM_CONTEXTMENU, 0, 0), 1u);
}

}  // namespace
}  // namespace kelptest
