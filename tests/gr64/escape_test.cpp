// Printer escapes of the rendering library: the standard queries, the copy
// count, pass-through data, the job strings and read-backs, the settings path,
// the job texts, and the colour transforms a PDEV holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "gr64/hooks/hooks.h"
#include "gr64/jobcmd/job_text_table.h"
#include "gr64/pdev/pdev_record.h"
#include "platform/gdi_engine.h"
#include "tests/gr64/sample_pdev_fixture.h"

namespace kelptest {
namespace {

// Runs printer escapes and colour transform hooks on an enabled PDEV and checks return values,
// output buffers and the options kept in its context. The fixture enables the PDEV and a surface
// for each test; Esc sends an escape through that surface, while Text and IniPath read back what
// was stored. The job text table is not reached through the PDEV, so it is reset before and after
// each test. A test that disables the PDEV itself must set pdev_ to null, or TearDown would
// disable it again.
class EscapeTest : public PdevLifeTest {
 protected:
  void SetUp() override {
    PdevLifeTest::SetUp();
    JobTextResetTable();
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    so_ = Surface(pdev_);
  }
  void TearDown() override {
    // TearDown also runs after SetUp stopped at its assertion, so pdev_ can be null here. The PDEV
    // goes before the base fixture is taken down.
    if (pdev_) DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev_));
    JobTextResetTable();
    PdevLifeTest::TearDown();
  }
  // Takes each buffer before its size, while DrvEscape wants the size first. The cast is needed
  // because DrvEscape takes its input as a non-const pointer.
  ULONG Esc(ULONG escape, const void* in, ULONG inSize, void* out = nullptr, ULONG outSize = 0) {
    return DrvEscape(&so_, escape, inSize, const_cast<void*>(in), outSize, out);
  }
  ULONG Query(WORD escape) { return Esc(QUERYESCSUPPORT, &escape, sizeof escape); }
  // Finds the option's key in the context, reads its text and narrows each character to a char.
  // That suits the plain ASCII values used here; other characters would be cut.
  std::string Text(WORD option) {
    WCHAR text[300] = {};
    OptGetString(pdev_->ctx, OptFindKey(pdev_->ctx, option), text, 300);
    std::string s;
    for (const WCHAR* p = text; *p; ++p) s.push_back(static_cast<char>(*p));
    return s;
  }
  // Returns a copy, so a path taken before an escape can be compared with the one after it.
  std::u16string IniPath() const { return reinterpret_cast<const char16_t*>(pdev_->ctx->work->modelIniPath); }

  PdevRecord* pdev_ = nullptr;
  SURFOBJ so_{};
};

TEST_F(EscapeTest, StandardQueriesAndCopyCount) {
  // The answer for the copy count is its upper limit, not a plain yes.
  EXPECT_EQ(Query(SETCOPYCOUNT), 999u);
  EXPECT_EQ(Query(QUERYESCSUPPORT), 1u);
  EXPECT_EQ(Query(111), 1u);
  EXPECT_EQ(Query(141), 1u);
  EXPECT_EQ(Query(127), 0u);
  EXPECT_EQ(Query(PASSTHROUGH), 0u) << "pass-through only in pass-through mode";
  pdev_->passThrough = 1;
  EXPECT_EQ(Query(PASSTHROUGH), 1u);
  EXPECT_EQ(Esc(127, nullptr, 0), 0u);

  // Counts are held between 1 and 999: 5000 becomes 999, while 0 and -3 become 1. The stored
  // number must agree in the output, the PDEV and the dmCopies option.
  const struct {
    INT32 asked, stored;
  } copies[] = {{5000, 999}, {999, 999}, {998, 998}, {5, 5}, {0, 1}, {-3, 1}};
  for (const auto& c : copies) {
    INT32 out = 0;
    EXPECT_EQ(Esc(SETCOPYCOUNT, &c.asked, sizeof c.asked, &out, sizeof out), 1u) << c.asked;
    EXPECT_EQ(out, c.stored) << c.asked;
    EXPECT_EQ(pdev_->copies, c.stored) << c.asked;
    EXPECT_EQ(static_cast<INT32>(OptGetRaw(pdev_->ctx, opt::dmCopies)), c.stored) << c.asked;
  }
  EXPECT_EQ(Esc(SETCOPYCOUNT, nullptr, 0), static_cast<ULONG>(-1));
  INT32 two = 2;
  EXPECT_EQ(Esc(SETCOPYCOUNT, &two, 2), static_cast<ULONG>(-1)) << "an input shorter than its number";

  char tech[8];
  // The filler shows whether a refused call wrote anything. "KELP" needs 5 bytes with its
  // terminating zero, so 4 are refused.
  std::memset(tech, 'x', sizeof tech);
  EXPECT_EQ(Esc(GETTECHNOLOGY, nullptr, 0, tech, 4), 0u);
  EXPECT_EQ(std::string(tech, 4), "xxxx") << "nothing written into a short buffer";
  EXPECT_EQ(Esc(GETTECHNOLOGY, nullptr, 0, tech, 5), 1u);
  EXPECT_STREQ(tech, "KELP");

  INT32 units[4] = {-1, -1, -1, -1};
  // Two different values, so that swapped offsets would show.
  pdev_->printableOffset[0] = 100;
  pdev_->printableOffset[1] = 120;
  EXPECT_EQ(Esc(GETDEVICEUNITS, nullptr, 0, units, sizeof units), 1u);
  EXPECT_EQ(units[0], pdev_->printableDots[0]);
  EXPECT_EQ(units[1], pdev_->printableDots[1]);
  EXPECT_EQ(units[2], 0) << "no offsets outside a page";
  EXPECT_EQ(units[3], 0);
  // Sets the page state by hand, without starting a page; the bit is taken out again below.
  pdev_->state |= kPdevPageOpen;
  EXPECT_EQ(Esc(GETDEVICEUNITS, nullptr, 0, units, sizeof units), 1u);
  EXPECT_EQ(units[2], 100);
  EXPECT_EQ(units[3], 120);
  // Four INT32 values need 16 bytes; 12 would hold three.
  EXPECT_EQ(Esc(GETDEVICEUNITS, nullptr, 0, units, 12), 0u);
  pdev_->state &= ~kPdevPageOpen;

  char banner[64] = {};
  EXPECT_EQ(Esc(140, nullptr, 0, banner, sizeof banner), 1u);
  EXPECT_STREQ(banner, "PIXBASE.LIB MASTER 1.66.05");
  char library[64] = {};
  EXPECT_EQ(Esc(141, nullptr, 0, library, sizeof library), 1u);
  EXPECT_STREQ(library, "KC52T205.DLL");
  // The name has 12 characters and needs 13 bytes with its zero.
  std::memset(library, 'x', sizeof library);
  EXPECT_EQ(Esc(141, nullptr, 0, library, 12), 0u) << "no room for the terminating zero";
  EXPECT_EQ(library[0], 'x');

  // A zeroed surface has a null dhpdev, so the escape has no PDEV to work on.
  SURFOBJ stranger{};
  SetLastError(0);
  EXPECT_EQ(DrvEscape(&stranger, GETTECHNOLOGY, 0, nullptr, sizeof tech, tech), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(EscapeTest, JobStringsAreStoredWithinTheirInputAndRefusedWithLineBreaks) {
  // The owner name is the one entry whose stored text differs: it is cut to its first 16
  // characters, "Owner of the job".
  const struct {
    ULONG escape;
    WORD option;
    const char* text;
    const char* stored;  // what the option keeps (cut to its size)
  } strings[] = {
      {111, opt::kdmUserCode, "12345", "12345"},
      {112, opt::kdmOwnerName, "Owner of the job and more", "Owner of the job"},
      {113, opt::kdmJOBPassword, "4711", "4711"},
      {114, opt::kdmUserID, "jdoe", "jdoe"},
      {115, opt::kdmDocumentName, "Budget.xls", "Budget.xls"},
      {116, opt::kdmTelNo, "+81 3 1234", "+81 3 1234"},
      {118, opt::kdmStoredPassword, "9999", "9999"},
      {123, opt::wdmAuthenticationUserName, "admin", "admin"},
      {124, opt::wdmAuthenticationNetworkKey, "key", "key"},
      {125, opt::wdmAuthenticationPassword, "secret", "secret"},
  };
  for (const auto& s : strings) {
    // The extra byte sends the terminating zero along with the text.
    EXPECT_EQ(Esc(s.escape, s.text, static_cast<ULONG>(std::strlen(s.text) + 1)), 1u) << s.escape;
    EXPECT_EQ(Text(s.option), s.stored) << s.escape;
    // A line break or another control character would start a command line
    // of its own in the job text: refused, the value stays.
    const char evil[] = "x\r\n@PJL SET DUPLEX = ON";
    EXPECT_EQ(Esc(s.escape, evil, sizeof evil), 0u) << s.escape;
    EXPECT_EQ(Text(s.option), s.stored) << s.escape;
  }
  // Read within the input's size, with no terminator needed.
  const char unterminated[] = {'J', 'O', 'B', 'X', 'Y'};
  // The size names 3 of the 5 bytes. A read that went past it would store the X and Y as well.
  EXPECT_EQ(Esc(114, unterminated, 3), 1u);
  EXPECT_EQ(Text(opt::kdmUserID), "JOB");
  // Unlike the strings above, this escape stores a number: the text "12" becomes the raw value 12.
  EXPECT_EQ(Esc(117, "12", 3), 1u);
  EXPECT_EQ(OptGetRaw(pdev_->ctx, opt::kdmTelLine), 12u);

  // 260 is 0x0104, so both bytes of the returned WORD have to be right.
  OptSetRaw(pdev_->ctx, opt::dmDefaultSource, 260);
  OptSetRaw(pdev_->ctx, opt::kdmPrnMethod, 3);
  OptSetRaw(pdev_->ctx, opt::kdmAPIUseFlag, 1);
  const struct {
    ULONG escape;
    WORD expected;
  } readBacks[] = {{119, 260}, {120, 3}, {126, 1}};
  for (const auto& r : readBacks) {
    WORD out = 0xFFFF;
    EXPECT_EQ(Esc(r.escape, nullptr, 0, &out, sizeof out), 1u) << r.escape;
    EXPECT_EQ(out, r.expected) << r.escape;
    EXPECT_EQ(Esc(r.escape, nullptr, 0), 1u) << "no output, nothing to write";
    // One byte cannot take a WORD; the marker value shows that no half of it was written.
    BYTE small = 0xEE;
    EXPECT_EQ(Esc(r.escape, nullptr, 0, &small, 1), 0u) << r.escape;
    EXPECT_EQ(small, 0xEE);
  }
}

// A bare file name is joined to the current folder, and a full path is taken if it names that same
// folder. Everything else in the list of bad paths is refused and leaves the last accepted path in
// place.
TEST_F(EscapeTest, TheSettingsPathStaysInTheFolderOfTheSettingsFile) {
  const std::u16string before = IniPath();
  const size_t slash = before.rfind(u'\\');
  ASSERT_NE(slash, std::u16string::npos) << "the context has a model INI path";
  // The backslash stays on the folder, so a file name can be appended directly.
  const std::u16string folder = before.substr(0, slash + 1);
  auto send = [&](const std::u16string& text) {
    // The escape gets a size in bytes, terminator included: "KC52M310_job.ini" has 16 characters,
    // which makes 17 units and 34 bytes.
    std::u16string z = text + u'\0';
    return Esc(121, z.data(), static_cast<ULONG>(z.size() * sizeof(char16_t)));
  };
  EXPECT_EQ(send(u"KC52M310_job.ini"), 1u);
  EXPECT_EQ(IniPath(), folder + u"KC52M310_job.ini");
  std::u16string upper = folder;
  for (auto& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  EXPECT_EQ(send(upper + u"Other.ini"), 1u) << "the same folder in other letter case";
  // The folder keeps its earlier spelling; just the file name comes from the input.
  EXPECT_EQ(IniPath(), folder + u"Other.ini");
  const std::u16string kept = IniPath();
  // The path into a subfolder begins with the right folder, so comparing the beginning alone would
  // not be enough to refuse it.
  for (const std::u16string& bad :
       {std::u16string(u"..\\..\\Windows\\win.ini"), std::u16string(u"C:\\Windows\\win.ini"),
        std::u16string(u"\\\\server\\share\\x.ini"), std::u16string(u"x.ini:stream"), std::u16string(u".."),
        folder + u"sub\\x.ini", std::u16string(u"")}) {
    EXPECT_EQ(send(bad), 0u) << std::string(bad.begin(), bad.end());
    EXPECT_EQ(IniPath(), kept);
  }
}

// Packs the texts into consecutive records with rising keys, followed by one record of zeros.
// Three texts therefore give four records.
std::vector<BYTE> Records(const std::vector<std::u16string>& texts, WORD firstKey) {
  std::vector<BYTE> bytes((texts.size() + 1) * sizeof(JobTextRecord), 0);
  for (size_t i = 0; i < texts.size(); ++i) {
    JobTextRecord r{};
    r.key = static_cast<WORD>(firstKey + i);
    r.stringId = 1;
    // A text of exactly kJobTextChars characters fills the field and leaves no terminator, which
    // the cutting test below relies on.
    for (size_t c = 0; c < texts[i].size() && c < kJobTextChars; ++c) r.text[c] = texts[i][c];
    std::memcpy(bytes.data() + i * sizeof r, &r, sizeof r);
  }
  return bytes;
}

// Reads one row of the table and returns its text up to the first zero. Key and string id are
// copied out just when the caller passes a place for them.
std::u16string Row(int i, WORD* key = nullptr, WORD* id = nullptr) {
  JobTextRecord r{};
  EXPECT_TRUE(JobTextRow(i, &r));
  if (key) *key = r.key;
  if (id) *id = r.stringId;
  return std::u16string(reinterpret_cast<const char16_t*>(r.text));
}

TEST_F(EscapeTest, JobTextsAreTakenByPositionWithinTheInput) {
  // Other keys and string ids in the incoming rows: only the texts count.
  std::vector<BYTE> in = Records({u"Page", u"Page of Pages", u"Sheet"}, 9000);
  EXPECT_EQ(Esc(122, in.data(), static_cast<ULONG>(in.size())), 1u);
  // The rows keep the table's own keys, although the input carried 9000, 9001 and 9002.
  const WORD keys[] = {731, 733, 735};
  const std::u16string texts[] = {u"Page", u"Page of Pages", u"Sheet"};
  for (int i = 0; i < 3; ++i) {
    WORD key = 0, id = 0;
    EXPECT_EQ(Row(i, &key, &id), texts[i]);
    EXPECT_EQ(key, keys[i]);
    EXPECT_EQ(id, 15000 + i);
  }
  // An input that holds one and a half records fills one row.
  JobTextResetTable();
  in = Records({u"One", u"Two"}, 1);
  // Multiplied before it is divided, so the size is one and a half records. The second record is
  // incomplete and its row stays empty.
  EXPECT_EQ(Esc(122, in.data(), static_cast<ULONG>(sizeof(JobTextRecord) * 3 / 2)), 1u);
  EXPECT_EQ(Row(0), u"One");
  EXPECT_EQ(Row(1), u"");
  // A text with no terminator in its field is cut to 260 characters.
  JobTextResetTable();
  std::vector<BYTE> full = Records({std::u16string(kJobTextChars, u'W')}, 731);
  EXPECT_EQ(Esc(122, full.data(), static_cast<ULONG>(full.size())), 1u);
  // One character less than the field, because the stored row keeps room for its terminator.
  EXPECT_EQ(Row(0), std::u16string(kJobTextChars - 1, u'W'));
  EXPECT_EQ(Esc(122, nullptr, 0), 1u) << "nothing without input";
  EXPECT_EQ(Row(0), std::u16string(kJobTextChars - 1, u'W'));
}

TEST_F(EscapeTest, PassThroughCountMustLieInsideItsInput) {
  pdev_->passThrough = 1;
  ASSERT_TRUE(DrvStartDoc(&so_, const_cast<LPWSTR>(u"Raw"), 4));
  // Drops the calls recorded while the document was started, so what follows comes from the escape
  // alone.
  Calls().clear();
  // The input begins with a two-byte count, low byte first: 5, 0 means the five letters after it.
  BYTE in[2 + 5] = {5, 0, 'H', 'E', 'L', 'L', 'O'};
  EXPECT_EQ(Esc(PASSTHROUGH, in, sizeof in), 5u);
  EXPECT_FALSE(Calls().empty()) << "the bytes went to the output";
  Calls().clear();
  // 0x00, 0x10 reads as 0x1000, but three bytes follow. The whole request is refused, not
  // shortened to what is there.
  BYTE lying[2 + 3] = {0x00, 0x10, 'A', 'B', 'C'};  // claims 4,096 bytes
  SetLastError(0);
  EXPECT_EQ(Esc(PASSTHROUGH, lying, sizeof lying), static_cast<ULONG>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Calls().empty()) << "nothing beyond the input is read or written";
  EXPECT_EQ(Esc(PASSTHROUGH, in, 1), static_cast<ULONG>(-1)) << "no room for the count";
  DrvEndDoc(&so_, 0);
}

// An ICC profile header of the given colour space.
std::vector<BYTE> Profile(const char space[4]) {
  // 128 bytes is the length of an ICC header; no tag table follows it.
  std::vector<BYTE> p(128, 0);
  // The size field takes bytes 0 to 3, so a size below 256 needs just the last of them.
  p[3] = 128;  // size, big-endian
  // The header holds the device class at offset 12, the colour space at 16 and the "acsp"
  // signature at 36.
  std::memcpy(p.data() + 12, "prtr", 4);
  std::memcpy(p.data() + 16, space, 4);
  std::memcpy(p.data() + 36, "acsp", 4);
  return p;
}

TEST_F(EscapeTest, ColourTransformsAreMadeAndDeletedInPairs) {
  // Later checks compare against these starting counts, so objects that were already alive do not
  // disturb them.
  const size_t transforms = kelp::gdi::LiveColorTransforms(), profiles = kelp::gdi::LiveColorProfiles();
  LOGCOLORSPACEW space{};
  space.lcsSignature = LCS_SIGNATURE;
  space.lcsSize = sizeof space;
  space.lcsCSType = LCS_sRGB;
  auto dh = reinterpret_cast<DHPDEV>(pdev_);
  std::vector<BYTE> cmyk = Profile("CMYK");
  HANDLE t = DrvIcmCreateColorTransform(dh, &space, nullptr, 0, cmyk.data(), static_cast<ULONG>(cmyk.size()),
                                        nullptr, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(kelp::gdi::LiveColorTransforms(), transforms + 1);
  EXPECT_EQ(kelp::gdi::LiveColorProfiles(), profiles + 1);
  // The transform goes from the application's RGB to the profile's CMYK.
  COLOR red{}, out{};
  // Full red checks the direction by its complement: red 65535 gives cyan 0, while green and blue
  // at 0 give magenta and yellow 65535.
  red.rgb = RGBCOLOR{65535, 0, 0};
  ASSERT_TRUE(TranslateColors(t, &red, 1, COLOR_RGB, &out, COLOR_CMYK));
  EXPECT_EQ(out.cmyk.cyan, 0);
  EXPECT_EQ(out.cmyk.magenta, 65535);
  EXPECT_EQ(out.cmyk.yellow, 65535);
  EXPECT_EQ(out.cmyk.black, 0);

  // A second transform replaces the first; the PDEV holds one pair.
  std::vector<BYTE> rgb = Profile("RGB ");
  // Made without deleting the first. The counts must stay one above the start, which means the old
  // transform and its profile were both released.
  HANDLE t2 = DrvIcmCreateColorTransform(dh, &space, nullptr, 0, rgb.data(), static_cast<ULONG>(rgb.size()),
                                         nullptr, 0, 0);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(kelp::gdi::LiveColorTransforms(), transforms + 1);
  EXPECT_EQ(kelp::gdi::LiveColorProfiles(), profiles + 1);
  EXPECT_FALSE(TranslateColors(t, &red, 1, COLOR_RGB, &out, COLOR_CMYK)) << "the first is gone";
  EXPECT_TRUE(DrvIcmDeleteColorTransform(dh, t2));
  EXPECT_EQ(kelp::gdi::LiveColorTransforms(), transforms);
  EXPECT_EQ(kelp::gdi::LiveColorProfiles(), profiles);

  // Damaged profiles make nothing and leave nothing open.
  std::vector<BYTE> bad = Profile("CMYK");
  // The size byte now says 200 while the buffer holds 128 bytes.
  bad[3] = 200;  // claims more than it holds
  std::vector<BYTE> unsigned_ = Profile("CMYK");
  unsigned_[36] = 'x';
  for (auto* p : {&bad, &unsigned_}) {
    EXPECT_EQ(DrvIcmCreateColorTransform(dh, &space, nullptr, 0, p->data(), static_cast<ULONG>(p->size()),
                                         nullptr, 0, 0),
              nullptr);
    // A profile opened before the refusal has to be closed again, or this count would stay raised.
    EXPECT_EQ(kelp::gdi::LiveColorProfiles(), profiles);
  }
  // The profile itself is intact, but the call passes 64 of its 128 bytes.
  EXPECT_EQ(DrvIcmCreateColorTransform(dh, &space, nullptr, 0, cmyk.data(), 64, nullptr, 0, 0), nullptr);

  // A transform the engine never deletes goes with its PDEV.
  ASSERT_NE(DrvIcmCreateColorTransform(dh, &space, nullptr, 0, cmyk.data(), static_cast<ULONG>(cmyk.size()),
                                       nullptr, 0, 0),
            nullptr);
  DrvDisablePDEV(dh);
  // Keeps TearDown from disabling the same PDEV a second time.
  pdev_ = nullptr;
  EXPECT_EQ(kelp::gdi::LiveColorTransforms(), transforms);
  EXPECT_EQ(kelp::gdi::LiveColorProfiles(), profiles);
  // The handle's PDEV has been disabled by now, and the dither hook still gives its fixed answer.
  EXPECT_EQ(DrvDitherColor(dh, 0, 0x123456, nullptr), static_cast<ULONG>(DCR_HALFTONE));
}

}  // namespace
}  // namespace kelptest
