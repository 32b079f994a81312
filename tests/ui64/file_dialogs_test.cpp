// The file dialogs of the sheets as a user works them: a settings file saved
// through the settings-file manager on one printer and loaded through it on
// another, a damaged file refused with its message and nothing changed, the
// name checks of the settings-file save, the import's preset limit, a delete
// refused while a preset uses the file, the remembered folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/context/sub_dialog_opener.h"
#include "common/install/install_seams.h"
#include "common/lists/list_keys.h"
#include "common/modules/preset_list_keys.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/sheets/file_dialogs.h"
#include "ui64/sheets/sub_dialogs.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

constexpr WORD kManager = 4002;
constexpr WORD kSave = 4009;
constexpr WORD kImport = 4001;
constexpr int kNameBox = 1152;

class FileDialogTest : public SheetPageTest {
 protected:
  void SetUp() override {
    SheetPageTest::SetUp();
    installSeams_ = InstSeamsInUse();
    fileSeams_ = SetFileSeamsInUse();
    DlgInstallSubDialogSeams();
    DlgInstallMessageSeams();
    CreateDirectoryW(TEXT("C:\\kst"), nullptr);
  }
  void TearDown() override {
    CtxSetSubDialogOpener(nullptr);
    CtxSeams().sheets.commonInitHook = nullptr;
    InstSeamsInUse() = installSeams_;
    SetFileSeamsInUse() = fileSeams_;
    SheetPageTest::TearDown();
  }

  InstSeams installSeams_{};
  SetFileSeams fileSeams_{};

  static std::vector<BYTE> Settings(DriverContext* ctx) {
    return {ctx->settings, ctx->settings + kSettingsBlockSize};
  }

  // Opens the file dialog, types the name and presses the button as a user;
  // a dialog still open afterwards is cancelled (`stayed` tells).
  int Use(DriverContext* ctx, WORD dialogId, const std::u16string& name, int button, bool* stayed = nullptr,
          std::u16string* shownFolder = nullptr) {
    HWND dialog = nullptr;
    bool open = false;
    ui::SetScript({[&] {
                     dialog = ui::ActiveWindow();
                     if (shownFolder) *shownFolder = ui::Describe(GetDlgItem(dialog, 1088)).text;
                     ui::TypeInto(GetDlgItem(dialog, kNameBox), name);
                   },
                   [&] { ui::Click(GetDlgItem(dialog, button)); },
                   [&] {
                     if (!IsWindow(dialog)) return;
                     open = true;
                     PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                   }});
    const int result = DlgOpenSubDialog(ctx, kSubDialogMask, dialogId, nullptr);
    ui::SetScript({});
    if (stayed) *stayed = open;
    return result;
  }

  std::vector<ui::MessageBoxRecord> BoxesSince(size_t n) {
    auto all = ui::MessageBoxes();
    return {all.begin() + static_cast<long>(std::min(n, all.size())), all.end()};
  }
};

// Saved on P1 with the manager's Save button, loaded on P2 with its Load
// button: P2 takes P1's settings. A damaged file is refused with the
// settings files' message and P2's settings stay as they were.
TEST_F(FileDialogTest, SettingsFileFromOnePrinterToAnother) {
  const std::vector<WORD> chosen = {dmCopies, kdmFuncSelectDuplex, dmOrientation, kdmFuncSelectStaple};
  OptSetRaw(ctx_, dmCopies, 3);
  OptSetRaw(ctx_, kdmSourceOptionTypeDuplex, 1);
  OptSetRaw(ctx_, kdmFuncSelectDuplex, 1);
  OptSetRaw(ctx_, dmOrientation, 2);
  EXPECT_NE(Use(ctx_, kManager, u"C:\\kst\\office", 5001), 0);
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\kst\\office.kst")), INVALID_FILE_ATTRIBUTES);

  Add(u"P2");
  HANDLE p2 = OpenUse(u"P2");
  DriverContext* other = Build(p2);
  ASSERT_NE(other, nullptr);
  OptSetRaw(other, kdmSourceOptionTypeDuplex, 1);
  ASSERT_NE(OptGetRaw(other, dmCopies), 3u);
  EXPECT_NE(Use(other, kManager, u"C:\\kst\\office.kst", 5002), 0);
  for (WORD id : chosen) EXPECT_EQ(OptGetRaw(other, id), OptGetRaw(ctx_, id)) << id;

  {
    std::ofstream bad(kelp::sandbox::HostPath(u"C:\\kst\\broken.kst"), std::ios::binary);
    bad << "\xff\xfe[oops\x01\x02 = = ]]]\n";
  }
  OptSetRaw(other, dmCopies, 7);
  const std::vector<BYTE> before = Settings(other);
  const size_t boxes = ui::MessageBoxes().size();
  bool stayed = false;
  EXPECT_EQ(Use(other, kManager, u"C:\\kst\\broken.kst", 5002, &stayed), 0);
  EXPECT_TRUE(stayed) << "the dialog stays open on a file it refuses";
  const auto shown = BoxesSince(boxes);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(u"broken.kst"), std::u16string::npos);
  EXPECT_NE(shown[0].text.find(u"cannot be read"), std::u16string::npos);
  EXPECT_EQ(Settings(other), before) << "a refused file changes nothing";
  ClosePrinter(p2);
}

// The settings-file save: a name without extension gets ".kst"; another
// extension is asked about and replaced; OK of the manager without a button
// saves; the folder of the last file is where the next dialog starts.
TEST_F(FileDialogTest, NamesAsTheSettingsFileCodeChecksThem) {
  EXPECT_NE(Use(ctx_, kSave, u"C:\\kst\\first", IDOK), 0);
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\kst\\first.kst")), INVALID_FILE_ATTRIBUTES);
  WCHAR folder[MAX_PATH] = {};
  SysIniReadString(CtxGetPrinterSection(ctx_), TEXT("KstSavePath"), TEXT(""), folder, MAX_PATH,
                   CtxGetModelIniPath(ctx_));
  EXPECT_EQ(std::u16string(folder), u"C:\\kst");

  const size_t boxes = ui::MessageBoxes().size();
  ui::AnswerMessageBoxes({IDOK});
  std::u16string shownFolder;
  EXPECT_NE(Use(ctx_, kSave, u"report.txt", IDOK, nullptr, &shownFolder), 0);
  EXPECT_EQ(shownFolder, u"C:\\kst") << "the dialog starts in the folder it remembers";
  const auto asked = BoxesSince(boxes);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].text.find(u"another extension"), std::u16string::npos);
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\kst\\report.kst")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\kst\\report.txt")), INVALID_FILE_ATTRIBUTES);

  EXPECT_NE(Use(ctx_, kManager, u"C:\\kst\\plain", IDOK), 0) << "OK of the manager acts as Save";
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\kst\\plain.kst")), INVALID_FILE_ATTRIBUTES);

  // Overwriting asks; Cancel keeps the dialog and the file.
  const size_t again = ui::MessageBoxes().size();
  ui::AnswerMessageBoxes({IDCANCEL});
  bool stayed = false;
  EXPECT_EQ(Use(ctx_, kSave, u"C:\\kst\\first.kst", IDOK, &stayed), 0);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(BoxesSince(again).size(), 1u);
  EXPECT_NE(BoxesSince(again)[0].text.find(u"Overwrite"), std::u16string::npos);
}

// A typed name of another extension is judged as the file that will be
// written, the name with ".kst": in the manager and in the save dialog a
// read-only settings file of this printer is refused with its message, and
// an existing one is asked about before it is replaced (Cancel keeps it).
TEST_F(FileDialogTest, TheFileWrittenIsTheOneJudged) {
  ASSERT_NE(SetFileSave(TEXT("C:\\kst\\locked.kst"), 0, ctx_), 0);
  SysIniWriteString(CtxGetPrinterSection(ctx_), TEXT("Readonly"), TEXT("1"), TEXT("C:\\kst\\locked.kst"));
  ASSERT_NE(SetFileSave(TEXT("C:\\kst\\kept.kst"), 0, ctx_), 0);
  const std::string locked = FileText(u"C:\\kst\\locked.kst");
  const std::string kept = FileText(u"C:\\kst\\kept.kst");
  OptSetRaw(ctx_, dmCopies, 9);
  struct Case {
    WORD dialog;
    int button;
    const char16_t* typed;
    std::vector<int> answers;
    std::vector<std::u16string> asked;  // a piece of each box's text, in order
  };
  const Case cases[] = {
      {kManager, 5001, u"C:\\kst\\locked.txt", {IDOK}, {u"another extension", u"read-only"}},
      {kSave, IDOK, u"C:\\kst\\locked.txt", {IDOK}, {u"another extension", u"read-only"}},
      {kSave, IDOK, u"C:\\kst\\locked", {}, {u"read-only"}},
      {kManager, 5001, u"C:\\kst\\kept.txt", {IDOK, IDCANCEL}, {u"another extension", u"Overwrite"}},
      {kSave, IDOK, u"C:\\kst\\kept.txt", {IDOK, IDCANCEL}, {u"another extension", u"Overwrite"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    const size_t boxes = ui::MessageBoxes().size();
    ui::AnswerMessageBoxes(c.answers);
    bool stayed = false;
    EXPECT_EQ(Use(ctx_, c.dialog, c.typed, c.button, &stayed), 0);
    EXPECT_TRUE(stayed) << "the dialog stays open";
    const auto shown = BoxesSince(boxes);
    ASSERT_EQ(shown.size(), c.asked.size());
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_NE(shown[i].text.find(c.asked[i]), std::u16string::npos) << i;
    EXPECT_EQ(FileText(u"C:\\kst\\locked.kst"), locked);
    EXPECT_EQ(FileText(u"C:\\kst\\kept.kst"), kept);
    EXPECT_EQ(GetFileAttributesW(TEXT("C:\\kst\\locked.txt")), INVALID_FILE_ATTRIBUTES);
  }
  // OK on the question writes the file the question was about.
  ui::AnswerMessageBoxes({IDOK, IDOK});
  EXPECT_NE(Use(ctx_, kSave, u"C:\\kst\\kept.txt", IDOK), 0);
  EXPECT_NE(FileText(u"C:\\kst\\kept.kst"), kept);
}

// A file a preset uses cannot be deleted; every file the lists name is
// marked unused again afterwards. Loading a missing file is refused.
TEST_F(FileDialogTest, DeleteRefusedWhileAPresetUsesTheFile) {
  WCHAR kept[MAX_PATH + 1] = {};
  ASSERT_TRUE(CtxNextUserSettingsFile(ctx_, kept, MAX_PATH + 1));
  const std::u16string keptPath = kept;
  ASSERT_NE(Use(ctx_, kManager, keptPath, 5001), 0);
  UcfPresetAppend(ctx_, kept, TEXT("Kept"), TEXT(""));
  const size_t boxes = ui::MessageBoxes().size();
  bool stayed = false;
  Use(ctx_, kManager, keptPath, 5003, &stayed);
  EXPECT_TRUE(stayed);
  const auto shown = BoxesSince(boxes);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(u"A preset uses"), std::u16string::npos);
  EXPECT_NE(GetFileAttributesW(kept), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(SysIniReadInt(TEXT("KELP"), TEXT("USED"), 5, kept), 0u) << "marked unused again";

  ASSERT_NE(Use(ctx_, kManager, u"C:\\kst\\spare", 5001), 0);
  ui::AnswerMessageBoxes({IDOK});
  EXPECT_NE(Use(ctx_, kManager, u"C:\\kst\\spare.kst", 5003), 0);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\kst\\spare.kst")), INVALID_FILE_ATTRIBUTES);

  const size_t before = ui::MessageBoxes().size();
  Use(ctx_, kManager, u"C:\\kst\\nothing.kst", 5002, &stayed);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(BoxesSince(before).size(), 1u);
}

// The file checks of their own: the bitmap check of the stamp and the kind's
// extension, as the stamp and overlay dialogs use them.
TEST_F(FileDialogTest, BitmapAndExtensionChecks) {
  auto write = [](const char16_t* path, const std::string& bytes) {
    std::ofstream out(kelp::sandbox::HostPath(path), std::ios::binary);
    out << bytes;
  };
  // A 2 x 1, 24-bit bitmap: 54 bytes of headers and one row of 8 bytes.
  std::string bmp = "BM";
  auto u32 = [&](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  u32(bmp, 62);
  u32(bmp, 0);
  u32(bmp, 54);
  u32(bmp, 40);
  u32(bmp, 2);
  u32(bmp, 1);
  u16(bmp, 1);
  u16(bmp, 24);
  for (int i = 0; i < 6; ++i) u32(bmp, 0);
  bmp += std::string(8, '\x7f');
  write(u"C:\\kst\\good.bmp", bmp);
  write(u"C:\\kst\\short.bmp", bmp.substr(0, 58));
  write(u"C:\\kst\\text.bmp", "not a picture at all, but long enough to have a header of sorts.....");
  EXPECT_TRUE(FileDlgOpensAsBitmap(TEXT("C:\\kst\\good.bmp")));
  EXPECT_FALSE(FileDlgOpensAsBitmap(TEXT("C:\\kst\\short.bmp"))) << "rows beyond the file";
  EXPECT_FALSE(FileDlgOpensAsBitmap(TEXT("C:\\kst\\text.bmp")));
  EXPECT_FALSE(FileDlgOpensAsBitmap(TEXT("C:\\kst\\missing.bmp")));

  const DialogDesc* overlay = Dialog(4008);
  EXPECT_TRUE(FileDlgHasKindExtension(overlay, TEXT("C:\\a\\form.kpo")));
  EXPECT_TRUE(FileDlgHasKindExtension(overlay, TEXT("FORM.KPO")));
  EXPECT_FALSE(FileDlgHasKindExtension(overlay, TEXT("form.kst")));
  EXPECT_FALSE(FileDlgHasKindExtension(overlay, TEXT("po")));
  EXPECT_EQ(std::u16string(FileDlgFilter(Dialog(kImport))), u"*.kst");
  EXPECT_EQ(std::u16string(FileDlgFilter(Dialog(4003))), u"*.bmp");
  EXPECT_EQ(std::u16string(FileDlgFilter(Dialog(1037))), u"*.kpo");
}

}  // namespace
}  // namespace kelptest
