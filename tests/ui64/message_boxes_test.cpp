// Message boxes built from requests, the system's error texts and the
// progress window, shown on the headless window system.
#include "ui64/dialogs/message_boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/context/context_fields.h"
#include "common/context/context_seams.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_modes.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/locks.h"
#include "common/tables/option_ids.h"
#include "platform/sandbox_ui.h"
#include "tests/support/sample_printers.h"
#include "ui64/resources/ui_resources.h"

namespace {

namespace ui = kelp::sandbox::ui;

// A null pointer reads as an empty string, so a comparison with it fails instead of crashing. The
// casts here and in W work because WCHAR and char16_t are both 16 bits wide.
std::u16string S(const WCHAR* s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u""; }
const WCHAR* W(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

// Longer than the 1,023 characters a loaded text may keep. It stands before kStrings because that
// map copies it while the file's globals are initialised in order.
const std::u16string kLong(2000, u'L');

// Message texts of these tests, served through the sheet seam.
const std::map<UINT, std::u16string> kStrings = {
    {9001, u"%d, %d and %d"},          {9002, u"File %s cannot be read."}, {9003, u"Plain %d text"},
    {9004, u"Caption text"},           {9005, u"%s %s %s %d %n"},          {9006, kLong},
    {10081, u"It failed (error %u)."},
};

// Takes the place of loadString in the sheet seam. An id that is not in the map leaves an empty
// string, and a null buffer or zero capacity is left untouched.
void TestString(DriverContext*, UINT id, WCHAR* buffer, DWORD capacity, BOOL) {
  if (!buffer || capacity == 0) return;
  buffer[0] = 0;
  auto it = kStrings.find(id);
  if (it == kStrings.end()) return;
  // One place is kept for the terminator: a capacity of 1,024 takes 1,023 of the 2,000 letters of
  // text 9006.
  const size_t n = std::min<size_t>(it->second.size(), capacity - 1);
  std::memcpy(buffer, it->second.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
}

class MessageBoxes : public kelptest::SamplePrintersTest {
 protected:
  void SetUp() override {
    SamplePrintersTest::SetUp();
    ui::Reset();
    // Tests below put their own loadString into these seams and do not put the old one back, so
    // each test starts by installing the library's functions again.
    UiResInstallSeams(CtxSeams());
    printer_ = Install(u"KELP Sample");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
    OptSetRaw(ctx_, opt::kdmLanguageID, 1);
    // Frees what was loaded for an earlier language, so that the next text is looked up under the
    // language just set.
    UiResFree(ctx_);
  }
  void TearDown() override {
    ui::Reset();
    SamplePrintersTest::TearDown();
  }
  // Makes a visible top-level window the active one. A box requested without an owner is expected
  // to belong to it, so call this before showing such a box, and again after ui::Reset.
  HWND Frame() {
    HWND w = CreateWindowExW(0, TEXT("Static"), TEXT("application"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             400, 300, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(w);
    return w;
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(MessageBoxes, RequestsAreBuiltFromTheirPartsAndInsertsAreBounded) {
  CtxSeams().sheets.loadString = TestString;
  HWND frame = Frame();
  // Nine values, so that the count of 9 below stays inside the array and the result comes from the
  // rule for counts, not from where the array ends.
  const WORD numbers[9] = {5, 10, 15, 20, 25, 30, 35, 40, 45};
  struct Case {
    const char* what;
    // In order: text id, caption id (0 gives the printer's name), icon style, button style,
    // leading text, insert kind (0 none, 1 a string, 2 WORD numbers), number count, inserts,
    // trailing text. The two styles are joined in the box's type: 48 with 1 gives 49.
    MessageRequest request;
    // The button the user presses; 0 queues no answer and the box returns its default button.
    int answer;
    int result;  // 0: nothing shown
    // Null for a shown box means that the text is compared with the first 1,023 letters of kLong
    // instead.
    const char16_t* text;
    const char16_t* caption;
    UINT type;
  } const cases[] = {
      {"three numbers in order",
       {9001, 0, 48, 0, nullptr, 2, 3, numbers, nullptr},
       0,
       IDOK,
       u"5, 10 and 15",
       u"KELP Sample",
       48},
      {"a count above 8 uses one number",
       {9001, 0, 48, 0, nullptr, 2, 9, numbers, nullptr},
       0,
       IDOK,
       u"5, 0 and 0",
       u"KELP Sample",
       48},
      {"a string insert",
       {9002, 0, 48, 0, nullptr, 1, 0, W(u"C:\\a.kst"), nullptr},
       0,
       IDOK,
       u"File C:\\a.kst cannot be read.",
       u"KELP Sample",
       48},
      {"one string for five conversions",
       {9005, 0, 48, 0, nullptr, 1, 0, W(u"x"), nullptr},
       0,
       IDOK,
       u"x   0 %n",
       u"KELP Sample",
       48},
      {"without inserts the text stands",
       {9003, 0, 48, 0, nullptr, 0, 0, nullptr, nullptr},
       0,
       IDOK,
       u"Plain %d text",
       u"KELP Sample",
       48},
      {"leading and trailing texts",
       {9003, 9004, 48, 1, W(u"Before"), 0, 0, nullptr, W(u"After")},
       IDCANCEL,
       IDCANCEL,
       u"Before\r\n\r\nPlain %d text\r\n\r\nAfter\r\n\r\n",
       u"Caption text",
       49},
      {"inserts of kind 0", {9001, 0, 48, 0, nullptr, 0, 3, numbers, nullptr}, 0, 0, nullptr, nullptr, 0},
      {"numbers without a count",
       {9001, 0, 48, 0, nullptr, 2, 0, numbers, nullptr},
       0,
       0,
       nullptr,
       nullptr,
       0},
      {"a long text is cut to 1,023 characters",
       {9006, 0, 48, 0, nullptr, 0, 0, nullptr, nullptr},
       0,
       IDOK,
       nullptr,
       u"KELP Sample",
       48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the boxes of the case before, so the count below is 0 or 1 for this case alone.
    ui::Reset();
    frame = Frame();
    if (c.answer) ui::AnswerMessageBoxes({c.answer});
    EXPECT_EQ(DlgShowMessageRequest(ctx_, &c.request, nullptr), c.result);
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.result ? 1u : 0u);
    if (!c.result) continue;
    if (c.text) {
      EXPECT_EQ(boxes[0].text, c.text);
    } else {
      // Compared inside EXPECT_TRUE so that a failure prints the length found, not a thousand
      // letters.
      EXPECT_TRUE(boxes[0].text == kLong.substr(0, 1023)) << boxes[0].text.size();
    }
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].type, c.type);
    EXPECT_EQ(boxes[0].owner, frame) << "no owner: the active window";
  }
  EXPECT_EQ(DlgShowMessageRequest(ctx_, nullptr, nullptr), 0);

  // Long parts are taken whole: the buffers are sized for them.
  ui::Reset();
  // The whole comes to 13,033 characters: 5,000 + 4 + 5 + 3,000 + 16 + 4 + 5,000 + 4. The cut at
  // 1,023 seen above therefore bounds the text loaded by its id, not its inserts or the finished
  // message.
  std::u16string lead(5000, u'a'), trail(5000, u'b'), insert(3000, u'i');
  // The request holds pointers into the three strings, which must live until the call returns.
  MessageRequest big{9002, 0, 48, 0, W(lead.c_str()), 1, 0, W(insert.c_str()), W(trail.c_str())};
  EXPECT_EQ(DlgShowMessageRequest(ctx_, &big, nullptr), IDOK);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  const std::u16string whole =
      lead + u"\r\n\r\nFile " + insert + u" cannot be read.\r\n\r\n" + trail + u"\r\n\r\n";
  EXPECT_TRUE(ui::MessageBoxes()[0].text == whole)
      << ui::MessageBoxes()[0].text.size() << " of " << whole.size();
}

TEST_F(MessageBoxes, TheCommonFormsAndTheSystemsErrorTexts) {
  CtxSeams().sheets.loadString = TestString;
  HWND frame = Frame();
  // Created without WS_VISIBLE, so it does not become active, and the calls without an owner still
  // go to frame.
  HWND other = CreateWindowExW(0, TEXT("Static"), TEXT("owner"), WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  // Used up in order by the first two boxes; the later ones return their default button.
  ui::AnswerMessageBoxes({IDOK, IDCANCEL});
  EXPECT_EQ(DlgShowMessage(ctx_, nullptr, 9003), IDOK);
  EXPECT_EQ(DlgAskOkCancel(ctx_, other, 9003), IDCANCEL);
  EXPECT_EQ(DlgShowMessageWithText(ctx_, nullptr, 9002, W(u"x.kst")), IDOK);
  // The style given here replaces the usual 48, whereas DlgMessageBox on the next line adds its
  // buttons to it: 48 | 4 = 52.
  EXPECT_EQ(DlgShowMessageStyled(ctx_, nullptr, 9003, 0x40, 0), IDOK);
  EXPECT_EQ(DlgMessageBox(ctx_, nullptr, 9003, MB_YESNO), IDYES) << "the default button";
  EXPECT_EQ(DlgShowSystemError(ctx_, ERROR_ACCESS_DENIED, nullptr), 1);
  // Bit 29 is set, which Windows keeps for application-defined codes, so the system has no text
  // for this one. In decimal it is 805306367.
  EXPECT_EQ(DlgShowSystemError(ctx_, 0x2FFFFFFF, nullptr), 1);
  // No text from the library either: the number alone.
  CtxSeams().sheets.loadString = [](DriverContext*, UINT, WCHAR* buffer, DWORD, BOOL) { buffer[0] = 0; };
  EXPECT_EQ(DlgShowSystemError(ctx_, 0x2FFFFFFF, nullptr), 1);
  auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 8u);
  struct Seen {
    HWND owner;
    const char16_t* text;
    UINT type;
  } const seen[] = {
      {frame, u"Plain %d text", 48},
      {other, u"Plain %d text", 49},
      {frame, u"File x.kst cannot be read.", 48},
      {frame, u"Plain %d text", 0x40},
      {frame, u"Plain %d text", 48 | MB_YESNO},
      {frame, u"Access is denied.\r\n", 48},
      // No system text for the code: the library's text with the number.
      {frame, u"It failed (error 805306367).", 48},
      {frame, u"805306367", 48},
  };
  // The boxes are listed in the order of the calls above, so a call added there needs its row at
  // the same place in the table.
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(boxes[i].owner, seen[i].owner) << i;
    EXPECT_EQ(boxes[i].text, seen[i].text) << i;
    EXPECT_EQ(boxes[i].type, seen[i].type) << i;
    EXPECT_EQ(boxes[i].caption, u"KELP Sample") << i;
  }
}

// While this thread serialises every driver library of the machine, no box
// waits for a user.
TEST_F(MessageBoxes, NoBoxIsShownWhileTheMachineWideMutexIsHeld) {
  CtxSeams().sheets.loadString = TestString;
  Frame();
  ASSERT_TRUE(SysLockGlobalMutex(nullptr));
  // Taken a second time by the same thread: the lock counts, and one unlock must not let boxes
  // through again.
  ASSERT_TRUE(SysLockGlobalMutex(nullptr));
  EXPECT_TRUE(SysHoldsGlobalMutex());
  EXPECT_EQ(DlgShowMessage(ctx_, nullptr, 9003), 0);
  EXPECT_EQ(DlgAskOkCancel(ctx_, nullptr, 9003), 0) << "not an OK";
  // Returns 1 although nothing is shown, so its result does not tell whether the user saw the
  // error.
  EXPECT_EQ(DlgShowSystemError(ctx_, ERROR_ACCESS_DENIED, nullptr), 1);
  SysUnlockGlobalMutex(nullptr);
  EXPECT_EQ(DlgShowMessage(ctx_, nullptr, 9003), 0) << "still held once";
  SysUnlockGlobalMutex(nullptr);
  EXPECT_FALSE(SysHoldsGlobalMutex());
  EXPECT_EQ(DlgShowMessage(ctx_, nullptr, 9003), IDOK);
  auto boxes = ui::MessageBoxes();
  // Just the last call, made after the second unlock, has shown a box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].mutexes_held.empty());
}

// Keeps the library's own loadString, since the window and its message come from the installed
// resource library.
TEST_F(MessageBoxes, TheProgressWindowComesFromTheLibrary) {
  HWND frame = Frame();
  HWND progress = DlgOpenProgressWindow(ctx_, 0, 10017);
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_EQ(GetWindow(progress, GW_OWNER), frame);
  WCHAR text[256];
  GetWindowTextW(progress, text, 256);
  EXPECT_EQ(S(text), u"KELP Sample");
  GetDlgItemTextW(progress, kItemProgressMessage, text, 256);
  EXPECT_EQ(S(text), u"The presets will be rebuilt from the default files. Continue?");
  DlgCloseProgressWindow(0, progress);
  EXPECT_FALSE(IsWindow(progress));
  // A null window is accepted, so a caller may pass on the result of an open that failed.
  DlgCloseProgressWindow(0, nullptr);

  OptSetRaw(ctx_, opt::kdmLanguageID, 6);  // French: no library installed
  UiResFree(ctx_);
  EXPECT_EQ(DlgOpenProgressWindow(ctx_, 0, 10017), nullptr);
}

// A settings file refused when it loads tells the user why, in a box of the
// library with the file's path.
TEST_F(MessageBoxes, ARefusedSettingsFileShowsItsWarning) {
  DlgInstallMessageSeams();
  HWND frame = Frame();
  // A file of another model of the family.
  const UINT64 tray = OptGetRaw(ctx_, opt::dmDefaultSource);
  // Picks a tray that is sure to differ from the current one: 1 becomes 3, anything else becomes
  // 1.
  OptSetRaw(ctx_, opt::dmDefaultSource, tray == 1 ? 3 : 1);
  ASSERT_EQ(SetFileSave(W(u"C:\\other tray.kst"), 0, ctx_), 1);
  // The old tray must be back before the lock is set below; the file then asks for a tray other
  // than the locked one.
  OptSetRaw(ctx_, opt::dmDefaultSource, tray);
  WritePrivateProfileStringW(W(u"KELP Sample"), W(u"KstMachine"), W(u"150"), W(u"C:\\other model.kst"));
  WritePrivateProfileStringW(W(u"KELP Sample"), W(u"KstVersion"), W(u"322"), W(u"C:\\other model.kst"));
  WritePrivateProfileStringW(W(u"KELP Sample"), W(u"KstLanguage"), W(u"1"), W(u"C:\\other model.kst"));
  SetFileLoad(W(u"C:\\other model.kst"), 0, ctx_);
  EXPECT_EQ(CtxGetLastError(ctx_), kSfHeaderMismatch);
  // A file that conflicts with the locked tray.
  OptSetRaw(ctx_, opt::kdmLock000InfoBitTray, 1);
  EXPECT_EQ(SetFileLoad(W(u"C:\\other tray.kst"), 0, ctx_), 0);
  EXPECT_EQ(CtxGetLastError(ctx_), kSfLocked);
  auto boxes = ui::MessageBoxes();
  // One box for each refused load, in load order; saving the first file showed none.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(
      boxes[0].text,
      u"The settings file C:\\other model.kst was made for another model, language or version and cannot "
      u"be read.");
  EXPECT_EQ(boxes[1].text,
            u"The settings file C:\\other tray.kst conflicts with locked settings and was not loaded.");
  for (const auto& box : boxes) {
    EXPECT_EQ(box.owner, frame);
    EXPECT_EQ(box.type, static_cast<UINT>(kMessageStyleWarning));
    EXPECT_EQ(box.caption, u"KELP Sample");
  }
  // The settings-file seams are shared by the whole process, so the message functions installed at
  // the start are replaced by the defaults for the tests that follow.
  SetFileSeamsInUse() = SetFileDefaultSeams();
}

}  // namespace
