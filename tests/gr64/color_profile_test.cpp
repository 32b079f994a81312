// The colour-profile file commands: which profile file of the driver
// directory (or of the user's profile list) a job names, by machine id,
// colour-matching mode, media type and kind of drawing object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "gr64/jobcmd/color_profile_files.h"
#include "gr64/jobcmd/job_commands.h"
#include "tests/support/sample_driver.h"

namespace kelptest {
namespace {

class ColorProfileTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr));
    ctx_ = CtxCreate(printer_, printer_, kCtxKindRenderingRequest);
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override {
    CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ClosePrinter(printer_);
    SampleDriverTest::TearDown();
  }

  struct Setting {
    WORD machineId = 149;
    UINT64 color = 1, adjust = 0, mode = 1, media = 1, objectMode = 0;
  };
  void Apply(const Setting& s) {
    ctx_->constants->slot[kDcMachineId].number = s.machineId;
    OptSetRaw(ctx_, opt::kdmMachineTypeColor, s.color);
    OptSetRaw(ctx_, opt::kdmAdjustMode, s.adjust);
    OptSetRaw(ctx_, opt::kdmColorMatchingMode, s.mode);
    OptSetRaw(ctx_, opt::kdmMediaType, s.media);
    for (WORD o : {opt::wdmColorMatchingText, opt::wdmColorMatchingLine, opt::wdmColorMatchingImage})
      OptSetRaw(ctx_, o, s.objectMode);
  }
  // What a function writes for the sample's command node of an object kind
  // (0 text, 1 line art, 3 images); the file name after the driver directory,
  // or the whole path when it lies elsewhere.
  std::string Written(void (*function)(DriverContext*, const DescOptionNode*, JobCmdOut&), int kind) {
    const OptionKey* key = OptFindKey(ctx_, opt::wdmColorProfilePath);
    const DescOptionNode* node =
        DescFindOptionCommand(ctx_, static_cast<int16_t>(key->symbolId), static_cast<int16_t>(kind));
    EXPECT_NE(node, nullptr);
    if (!node) return "<no node>";
    std::vector<char> buffer(2048, 0);
    JobCmdOut out;
    out.buffer = buffer.data();
    out.capacity = static_cast<int>(buffer.size());
    function(ctx_, node, out);
    std::string text(buffer.data(), static_cast<size_t>(out.position));
    if (text.empty()) return "";
    size_t open = text.find('"'), close = text.rfind('"');
    std::string path = text.substr(open + 1, close - open - 1);
    std::string dir;
    for (char16_t c : kelp::sandbox::DriverDirectory() + u"\\") dir.push_back(static_cast<char>(c));
    return path.rfind(dir, 0) == 0 ? path.substr(dir.size()) : path;
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(ColorProfileTest, ObjectFilesByModeAndKind) {
  const struct {
    Setting s;
    int kind;
    const char* file;
  } cases[] = {
      {{149, 0, 0, 1}, 0, ""},  // a machine without colour writes nothing
      {{149, 1, 0, 1}, 0, "KC149OBD.kcm"},
      {{149, 1, 0, 128}, 0, "KC149OB6.kcm"},  // the combined modes by kind
      {{149, 1, 0, 128}, 1, "KC149OBD.kcm"},
      {{149, 1, 0, 128}, 3, "KC149OB2.kcm"},
      {{149, 1, 0, 129}, 0, "KC149OB2.kcm"},
      {{149, 1, 0, 131}, 3, ""},
      {{149, 1, 0, 0}, 0, ""},
      {{149, 1, 0, 32}, 0, "KC149O32.kcm"},
      {{149, 1, 0, 36}, 0, "KC149OBD.kcm"},  // this family has a file for 32 only
      {{160, 1, 0, 36}, 0, "KC160O32.kcm"},
      {{160, 1, 0, 37}, 1, "KC160O37.kcm"},
      {{181, 1, 0, 6}, 3, "KC181CMS.dat"},
      {{999, 1, 0, 6}, 0, "KCSTDOB6.kcm"},  // no row of its own: the common row
      {{999, 1, 0, 37}, 0, "KCSTDOBD.kcm"},
      {{149, 1, 1, 1, 1, 2}, 1, "KC149OB2.kcm"},  // set per object
      {{149, 1, 1, 1, 1, 0}, 3, ""},
  };
  for (const auto& c : cases) {
    Apply(c.s);
    EXPECT_EQ(Written(JobCmdColorProfileByObject, c.kind), c.file)
        << "machine " << c.s.machineId << " mode " << c.s.mode << " kind " << c.kind;
  }
}

TEST_F(ColorProfileTest, UserProfilesComeFromTheProfileList) {
  // The user's list holds four entries; the fourth names a profile of its own.
  // The list lives in the model INI copy of the machine data folder.
  std::u16string ini = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(ctx_));
  ASSERT_NE(ini.rfind(u'\\'), std::u16string::npos);
  CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
  UcfCmmSetCount(ctx_, 4);
  ASSERT_EQ(UcfCmmGetCount(ctx_), 4);
  OptionKey* path = OptFindKey(ctx_, kCmmPathOption);
  ASSERT_NE(path, nullptr);
  OptSetString(ctx_, path, TEXT("D:\\Profiles\\Office.icc"));
  UcfCmmStoreEntry(ctx_, 3);
  OptSetString(ctx_, path, TEXT("D:\\Profiles\\Other.icc"));
  UcfCmmStoreEntry(ctx_, 1);
  OptSetString(ctx_, path, TEXT(""));
  Setting s;
  s.mode = 203;
  Apply(s);
  EXPECT_EQ(Written(JobCmdColorProfileByObject, 0), "D:\\Profiles\\Office.icc");
  s.adjust = 1;
  s.objectMode = 201;
  Apply(s);
  EXPECT_EQ(Written(JobCmdColorProfileByObject, 3), "D:\\Profiles\\Other.icc") << "the image option's entry";
}

TEST_F(ColorProfileTest, JobModeFilesByFamily) {
  const struct {
    Setting s;
    int kind;
    const char* file;
  } cases[] = {
      {{130, 1, 0, 1, 2}, 0, "KC130GLP.kcm"},
      {{131, 1, 0, 0, 1}, 0, "KC131PLN.kcm"},
      {{137, 1, 0, 128, 1}, 0, "KC137PLP.kcm"},
      {{137, 1, 0, 6, 2}, 3, "KC137GLN.kcm"},  // images: any mode but 0 and 1 counts as 2
      {{137, 1, 0, 131, 1}, 0, ""},
      {{149, 1, 0, 130, 1}, 0, "KC149M01.kcm"},
      {{149, 1, 0, 2, 2}, 0, "KC149G02.kcm"},
      {{149, 1, 0, 0, 1}, 0, ""},
      {{149, 1, 1, 0, 1, 6}, 1, "KC149M06.kcm"},  // set per object
      {{999, 1, 0, 1, 1}, 0, "KCSTDPLP.kcm"},
      {{999, 1, 0, 1, 1}, 3, "KCSTDPLN.kcm"},  // images never count as the photo modes here
      {{999, 0, 0, 1, 1}, 0, ""},
  };
  for (const auto& c : cases) {
    Apply(c.s);
    EXPECT_EQ(Written(JobCmdColorProfilePath, c.kind), c.file)
        << "machine " << c.s.machineId << " mode " << c.s.mode << " kind " << c.kind;
  }
}

TEST(ColorProfileFiles, EveryRowIsComplete) {
  size_t count = 0;
  const ProfileFileRow* rows = ProfileFileRows(&count);
  ASSERT_GT(count, 1u);
  EXPECT_EQ(rows[count - 1].machineId, 0) << "the common row ends the table";
  for (size_t i = 0; i < count; ++i) {
    const ProfileFileRow& r = rows[i];
    if (i + 1 < count) {
      EXPECT_LT(r.machineId, rows[i + 1].machineId == 0 ? 0xFFFF : rows[i + 1].machineId);
    }
    EXPECT_NE(r.object[kProfileObjectDefault], nullptr) << r.machineId;
    EXPECT_NE(r.job[0], nullptr) << r.machineId;
    for (const char* name : r.job)
      if (name) {
        EXPECT_EQ(std::string(name).find_first_of("\\/:"), std::string::npos) << name;
      }
    bool own = false;
    EXPECT_EQ(&ProfileFilesOf(r.machineId, &own), &r);
    EXPECT_EQ(own, r.machineId != 0);
  }
}

}  // namespace
}  // namespace kelptest
