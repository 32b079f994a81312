// The custom paper size in inches through the device mode: the writer of
// the public fields takes the exact 0.01-inch size (event 45), and a merge
// takes it back from the public fields (event 44), so that a size set in
// inches comes back with the same hundredths of an inch.
#include <gtest/gtest.h>

#include "common/devmode/devmode_layout.h"
#include "common/devmode/option_sync.h"
#include "common/modules/custom_size_module.h"
#include "common/tables/option_ids.h"
#include "common/tables/settings_layout.h"
#include "tests/support/settings_engine_fixture.h"

namespace kelptest {
namespace {

using CustomSizeInchTest = SettingsEngineTest;

// Inch mode as the input dialog of the custom paper size leaves it: the
// custom size chosen, the unit inch, the dialog editing the paper size.
void InchMode(DriverContext* c) {
  OptSetRaw(c, opt::dmPaperSize, 256);
  OptSetRaw(c, opt::kdmDspUnit, 1);
  OptSetRaw(c, opt::wdmInputFreeSizeType, 1);
}

TEST_F(CustomSizeInchTest, HundredthsOfAnInchComeBackThroughAMerge) {
  // 11.00 x 8.27 in: 8.27 in is 210.058 mm, which no tenth of a millimetre
  // gives exactly.
  DriverContext* a = Open();
  ASSERT_NE(a, nullptr);
  InchMode(a);
  ASSERT_TRUE(UcfCustomSizeInchMode(a));
  OptSetRaw(a, opt::kdmPaperFreeSizeLength, 13200);
  OptSetRaw(a, opt::kdmPaperFreeSizeWidth, 9924);
  OptSetRaw(a, opt::kdmPaperINCHLength, 1100);
  OptSetRaw(a, opt::kdmPaperINCHWidth, 827);
  DmSyncPublicFromOptions(a->settings, a, 3);
  EXPECT_EQ(Field(a, dm::kOffPaperLength), 2794);
  EXPECT_EQ(Field(a, dm::kOffPaperWidth), 2101) << "8.27 in rounded up to 0.1 mm";

  // An application hands the device mode back with the extents in its public
  // part; the exact size it carried in its private part is stale.
  DriverContext* b = Open();
  ASSERT_NE(b, nullptr);
  InchMode(b);
  const auto in = Incoming(a, DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION, [](BYTE* d) {
    dm::Put32(d, keyplace::kdmPaperINCHLength.offset, 1);
    dm::Put32(d, keyplace::kdmPaperINCHWidth.offset, 1);
  });
  Merge(b, in);
  EXPECT_EQ(Raw(b, opt::kdmPaperINCHLength), 1100u);
  EXPECT_EQ(Raw(b, opt::kdmPaperINCHWidth), 827u);
  EXPECT_EQ(Field(b, dm::kOffPaperLength), 2794);
  EXPECT_EQ(Field(b, dm::kOffPaperWidth), 2101);

  // In millimetres the writer converts from 1/1200 inch itself.
  OptSetRaw(b, opt::kdmDspUnit, 0);
  OptSetRaw(b, opt::kdmPaperFreeSizeWidth, 9924);
  DmSyncPublicFromOptions(b->settings, b, 3);
  EXPECT_EQ(Field(b, dm::kOffPaperWidth), 2101) << "9924/1200 in is 210.058 mm, rounded up";
}

}  // namespace
}  // namespace kelptest
