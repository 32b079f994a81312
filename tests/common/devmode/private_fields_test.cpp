// The fixed private device-mode accessors and the environment bytes: the
// places they name are the key catalogue's.
#include <gtest/gtest.h>

#include <cstring>

#include "common/devmode/devmode_layout.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/private_fields.h"
#include "common/optionkeys/option_keys.h"
#include "tests/support/option_context.h"

namespace {

// The fixed accessors and the option keys name the same bytes.
TEST(PrivateFields, AccessorsMatchTheKeyCatalogue) {
  // An offset from the accessor constants, paired with the option key that has to lie at the same
  // place.
  struct Field {
    UINT offset;
    WORD id;
  };
  const Field fields[] = {
      {dm::kOffColor, opt::dmColor},
      {dm::kOffMachineId, opt::kdmMachineID},
      {dm::kOffNupPostKind, opt::kdmNUPPOSTKind},
      {dm::kOffQualityFunc, opt::kdmQualityFunc168Line},
      {dm::kOffMachineType, opt::kdmMachineTypeColor},
      {dm::kOffDriverType, opt::kdmDriverType},
      {dm::kOffFrontFunc, opt::kdmFrontFunc},
      {dm::kOffHidden2Func, opt::kdmHidden2Func0},
      {dm::kOffSupportFunc2, opt::kdmSupportFunc2SelectJobComplete},
      {dm::kOffLockPrnMethod, opt::kdmLockPrnMethod},
      {DmEnvOffset(DmEnv::VNInstalled), opt::kdmVNInstalled},
      {DmEnvOffset(DmEnv::CallSrc), opt::kdmCallSrc},
      {DmEnvOffset(DmEnv::PropertyType), opt::kdmPropertyType},
      {DmEnvOffset(DmEnv::BidiFunc), opt::kdmBidiFunc},
  };
  kelptest::OptionContext ctx;
  for (const Field& f : fields) EXPECT_EQ(OptFindKey(ctx, f.id)->offset, f.offset) << "id " << f.id;
}

TEST(PrivateFields, RoundTripsThroughContextAndDeviceMode) {
  kelptest::OptionContext ctx;
  BYTE* dm = ctx.settings();
  // 0x101 does not fit a byte, so what remains is its low byte, 1.
  DmSetEnvOf(ctx, DmEnv::CallSrc, 0x101);
  EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::CallSrc), 1u) << "setters keep the low byte";
  EXPECT_EQ(DmGetEnv(dm, DmEnv::CallSrc), 1u);
  // Written through the raw device mode and read back through the option key, which shows that
  // both reach the same storage.
  DmSetEnv(dm, DmEnv::TSE, 1);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmTSE), 1u);
  // 0xAB has its top bit set; reading it back as 0xAB shows that the byte is not sign-extended.
  DmSetEnvOf(ctx, DmEnv::BidiFunc, 0xAB);
  EXPECT_EQ(DmGetEnv(dm, DmEnv::BidiFunc), 0xABu);
  DmSetVNInstalled1(ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmVNInstalled), 1u);

  // Three adjacent DWORDs land at offsets 349, 353 and 357. These are unaligned, hence the memcpy
  // instead of a pointer cast.
  const uint32_t checks[3] = {0x76697270, 1016, 322};
  std::memcpy(dm + 349, checks, sizeof checks);
  EXPECT_EQ(DmGetPrivateSignature(dm), 0x76697270u);
  EXPECT_EQ(DmGetPrivateSize(dm), 1016u);
  EXPECT_EQ(DmGetPrivateVersion(dm), 322u);

  OptSetRaw(ctx, opt::dmColor, 0xFFFF);
  EXPECT_EQ(DmGetColor(dm), -1) << "dmColor is signed";
  DmSetHidden2Func(dm, 0xFFFFFFFF);
  EXPECT_EQ(DmGetHidden2Func(dm), 0xFFFFu) << "the setter stores 16 bits zero-extended";
  DmSetFrontFunc(dm, 0x108);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFrontFunc), 0x108u);
  // Bit 16 of 0x10400 appears under the colour revision key as 1, while the getter returns just
  // the low 16 bits, 0x400.
  DmSetQualityFunc(dm, 0x10400);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmQualityFuncColorRevision), 1u);
  EXPECT_EQ(DmGetQualityFunc(dm), 0x400u);

  // The two support bits are set apart from each other.
  std::memset(dm + 1020, 0, 4);
  // Bit 1 of the argument drives the first setter and bit 0 the second. The value goes 2, then 3,
  // and the call with 1 clears bit 1 again, leaving 1. Below, 3 sets bit 1 and the 2 passed to the
  // other setter clears bit 0, leaving 2.
  DmSetSupportJobErr(dm, 2);
  DmSetSupportJobComplete(dm, 1);
  DmSetSupportJobErr(dm, 1);  // bit 1 of the argument is clear
  EXPECT_EQ(DmGetSupportFunc2Select(dm), 1u);
  DmSetSupportJobErr(dm, 3);
  DmSetSupportJobComplete(dm, 2);
  EXPECT_EQ(DmGetSupportFunc2Select(dm), 2u);

  // With a null context or device mode the getters answer 0 and the setters return without
  // writing.
  EXPECT_EQ(DmGetEnvOf(nullptr, DmEnv::CallSrc), 0u);
  DmSetEnvOf(nullptr, DmEnv::CallSrc, 1);
  EXPECT_EQ(DmGetFrontFunc(nullptr), 0u);
  DmSetFrontFunc(nullptr, 1);

  // Addresses.
  EXPECT_EQ(CtxGetSettingsBlock(ctx), dm);
  // The private part begins dmSize bytes into the device mode, so a size of 220 puts it at dm +
  // 220.
  const uint16_t dmSize = 220;
  std::memcpy(dm + 68, &dmSize, 2);
  EXPECT_EQ(CtxGetDmPrivatePart(ctx), dm + 220);
  EXPECT_EQ(OptDmPrivateHeader(dm), dm + 220);
  EXPECT_EQ(CtxGetConfigArea(ctx), dm + kPrinterSectionStart);
  // This comes last because it rewrites the section starts, after which the check above would no
  // longer hold.
  kelptest::WriteSectionStarts(dm, 0, 6000, 6500);
  EXPECT_EQ(CtxGetConfigArea(ctx), nullptr) << "a printer section past the block is refused";
}

}  // namespace
