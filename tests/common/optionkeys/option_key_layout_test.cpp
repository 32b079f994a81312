// Where the boundary keys of each section and range lie.
#include <gtest/gtest.h>

#include "common/optionkeys/option_keys.h"
#include "tests/support/option_context.h"

namespace {

struct Place {
  WORD id;
  UINT section;
  UINT64 offset;
  UINT width;  // field size, or the width of the word that holds the bit
  int bit;     // -1 for a field of its own
  UINT valueType;
};

const Place kPlaces[] = {
    {1, 1, 0, 64, -1, kVtWideField},         // dmDeviceName
    {20, 1, 102, 64, -1, kVtWideField},      // dmFormName
    {34, 1, 216, 4, -1, kVtU32},             // dmPanningHeight
    {35, 1, 368, 1, -1, kVtU8},              // kdmMachineID
    {37, 1, 370, 1, -1, kVtS8},              // kdmPresetNo
    {55, 1, 436, 4, 0, 0},                   // kdmFuncSelectScale
    {86, 1, 436, 4, 31, 0},                  // kdmFuncSelectReserve1
    {211, 1, 734, 2, 0, 0},                  // kdmActionSecurity
    {226, 1, 734, 2, 15, 0},                 // kdmAction15
    {242, 1, 811, 1, -1, kVtU8},             // kdmDriverType
    {524, 1, 910, 65, -1, kVtAnsiField},     // kdmCopyProtectChar
    {696, 1, 1187, 1, -1, kVtU8},            // kdmFoldingProgramType
    {697, 1, 228, 16, -1, kVtAnsiField},     // kdmIniFileName
    {703, 1, 317, 32, -1, kVtAnsiField},     // kdmKcomCaps
    {704, 1, 224, 4, -1, kVtU32},            // kdmJobWeaver
    {705, 1, 1218, 1, -1, kVtU8},            // kdmVNInstalled
    {722, 1, 1235, 1, -1, kVtU8},            // kdmBidiFunc
    {723, 3, 0, 4, 0, 0},                    // first computed condition
    {914, 3, 20, 4, 31, 0},                  // last computed condition
    {915, 3, 24, 33, -1, kVtAnsiField},      // wdmFreeSizeName
    {939, 3, 1333, 1, -1, kVtU8},            // wdmWmPosi
    {940, 3, 1333, 1, 6, 0},                 // wdmWmPosiTile
    {1043, 3, 2526, 2, 10, 0},               // wdmQualityFuncTextColorRevision
    {1169, 3, 3336, 4, -1, kVtU32},          // wdmSpecial1
    {1452, 3, 3512, 1, -1, kVtU8},           // wdmDependsFileName
    {1453, 2, 860, 17, -1, kVtAnsiField},    // wdmPrintPostTray1Name
    {1461, 2, 996, 17, -1, kVtAnsiField},    // wdmPrintPostTray9Name
    {1493, 2, 1016, 4, 31, 0},               // wdmCustomFunc31
    {1512, 2, 1088, 257, -1, kVtAnsiField},  // wdmCustomMedia1Name
    {1527, 2, 4943, 257, -1, kVtAnsiField},  // wdmCustomMedia16Name
    {1543, 2, 5260, 4, -1, kVtU32},          // wdmMedia16NameCharSet
    {1544, 3, 3514, 2, -1, kVtS16},
    {1560, 3, 3709, 521, -1, kVtAnsiField},
    {10001, 2, 0, 1, -1, kVtU8},         // kdmServerLogCode
    {10003, 2, 2, 9, -1, kVtAnsiField},  // kdmLogCode
    {10281, 2, 298, 1, -1, kVtS8},       // kdmPrnGammaC
    {10386, 2, 336, 4, 0, 0},            // kdmLockInfoLockInfo
    {10417, 2, 336, 4, 31, 0},           // kdmLockInfoLockSmallPaperTray
    {10425, 2, 340, 1, 7, 0},            // kdmLock000InfoBitResolution
    {10434, 2, 342, 2, -1, kVtU16},      // kdmLockDstResolutionBoth
};

TEST(OptionKeyLayout, BoundaryKeys) {
  kelptest::OptionContext ctx;
  for (const Place& p : kPlaces) {
    const OptionKey* k = OptFindKey(ctx, p.id);
    ASSERT_NE(k, nullptr) << "id " << p.id;
    EXPECT_EQ(TblKeySection(k->typeCode), p.section) << "id " << p.id;
    EXPECT_EQ(k->offset, p.offset) << "id " << p.id;
    EXPECT_EQ(TblTypeSize(k->typeCode), p.width) << "id " << p.id;
    const UINT vt = TblValueType(k->typeCode);
    if (p.bit >= 0)
      EXPECT_EQ(vt, TblBitType(static_cast<UINT>(p.bit))) << "id " << p.id;
    else
      EXPECT_EQ(vt, p.valueType) << "id " << p.id;
  }
}

TEST(OptionKeyLayout, LockInfoBitsShareOneWord) {
  kelptest::OptionContext ctx;
  const OptionKey* first = OptFindKey(ctx, opt::kdmLockInfoLockInfo);
  const OptionKey* last = OptFindKey(ctx, opt::kdmLockInfoLockSmallPaperTray);
  ASSERT_NE(OptGetValuePtr(ctx, first), nullptr);
  EXPECT_EQ(OptGetValuePtr(ctx, first), OptGetValuePtr(ctx, last));
  EXPECT_EQ(OptGetValuePtr(ctx, first), ctx.settings() + kPrinterSectionStart + 336);
}

}  // namespace
