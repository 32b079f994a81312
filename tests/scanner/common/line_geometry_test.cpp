// Line sizes of the pixel formats.
#include <gtest/gtest.h>

#include "scanner/common/line_geometry.h"

namespace {

// One call of ScnBytesPerLine with the result wanted; down asks for rounding down to the alignment
// instead of up.
struct Case {
  DWORD pixels, bits, alignment;
  BOOL down;
  DWORD bytes;
};

TEST(LineGeometry, BytesPerLineOfEveryFormat) {
  // Alignment counts in bits. 100 one-bit pixels round up to 128 bits, 16 bytes, or down to 96
  // bits, 12 bytes. Three bits per pixel give 48, three times the one-bit line, and not 300 bits
  // rounded to 40 bytes. 101 pixels of 24 bits are 2424 bits, rounded up to 2432, or 304 bytes.
  // Bit depths or alignments the function does not take, and sizes that overflow, give 0.
  const Case cases[] = {
      {100, 1, 32, FALSE, 16},   {100, 1, 32, TRUE, 12},    {100, 3, 32, FALSE, 48},
      {100, 24, 32, FALSE, 300}, {101, 24, 32, FALSE, 304}, {100, 8, 12, FALSE, 0},
      {100, 2, 8, FALSE, 0},     {100, 8, 0, FALSE, 0},     {100, 8, 32, TRUE, 100},
      {7, 8, 32, FALSE, 8},      {100, 25, 32, FALSE, 0},   {0xFFFFFFFF, 24, 8, FALSE, 0},  // beyond 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScnBytesPerLine(c.pixels, c.bits, c.alignment, c.down), c.bytes)
        << c.pixels << " pixels, " << c.bits << " bits, alignment " << c.alignment;
}

// 101 pixels of four bits are 404 bits: up to 416 is 52 bytes, down to 384 is 48. An alignment of
// 12 is refused here as well.
TEST(LineGeometry, ExtendedFormAddsFourBits) {
  EXPECT_EQ(ScnBytesPerLineEx(101, 4, 32, FALSE), 52u);
  EXPECT_EQ(ScnBytesPerLineEx(101, 4, 32, TRUE), 48u);
  EXPECT_EQ(ScnBytesPerLineEx(3, 4, 8, FALSE), 2u);
  EXPECT_EQ(ScnBytesPerLineEx(101, 4, 12, FALSE), 0u);
  EXPECT_EQ(ScnBytesPerLineEx(100, 24, 32, FALSE), 300u) << "other formats as the plain form";
}

}  // namespace

#include <cstring>

#include "platform/sandbox.h"
#include "scanner/common/big_endian.h"
#include "scanner/common/code_table.h"
#include "scanner/common/memory_probe.h"
#include "scanner/common/scan_units.h"
#include "scanner/common/status_holder.h"

namespace {

// Pixels are worked back from the aligned line, so padding counts: 16 bytes hold 128 one-bit
// pixels though 100 were asked for. A depth of 0 gives 0 instead of a division by it.
TEST(LineGeometry, PixelsAndImageBytes) {
  EXPECT_EQ(ScnPixelsPerLine(100, 1, 32, FALSE), 128u);
  EXPECT_EQ(ScnPixelsPerLine(100, 24, 32, FALSE), 100u);
  EXPECT_EQ(ScnPixelsPerLine(100, 0, 32, FALSE), 0u);
  EXPECT_EQ(ScnPixelsPerLineEx(101, 4, 32, FALSE), 104u);
  EXPECT_EQ(ScnImageBytes(100, 10, 1, 32, FALSE), 160u);
  EXPECT_EQ(ScnImageBytes(0xFFFF, 0xFFFFFF, 24, 32, FALSE), 0u);  // beyond 32 bits
  const ScnLineGeometry plain;
  const ScnLineGeometryEx ext;
  // Called through the base type, the extended object must still answer 52 for four bits where the
  // plain one answers 0, so the call has to be virtual.
  const ScnLineGeometry& as_base = ext;
  EXPECT_EQ(plain.BytesPerLine(101, 4, 32, FALSE), 0u);
  EXPECT_EQ(as_base.BytesPerLine(101, 4, 32, FALSE), 52u);
  EXPECT_EQ(as_base.PixelsPerLine(101, 4, 32, FALSE), 104u);
}

TEST(ScanHelpers, MillimetresToDots) {
  // The fraction is dropped, not rounded: 297 * 600 / 25.4 is 7015.7.
  EXPECT_EQ(ScnMmToDots(297, 600), 7015u);
  EXPECT_EQ(ScnMmToDots(432, 600), 10204u);
  EXPECT_EQ(ScnMmToDots(0, 600), 0u);
}

TEST(ScanHelpers, BigEndianFieldsOfEveryWidth) {
  const DWORD value = 0x12345678;
  BYTE host[4];
  std::memcpy(host, &value, 4);
  BYTE two[2], six[6];
  EXPECT_EQ(ScnPackBigEndian(host, 4, two, 2), 0);
  EXPECT_EQ(two[0], 0x56);
  EXPECT_EQ(two[1], 0x78);
  // Filled beforehand so that the two leading zeros must have been written by the packing.
  std::memset(six, 0xAA, 6);
  ScnPackBigEndian(host, 4, six, 6);
  const BYTE want6[6] = {0, 0, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(std::memcmp(six, want6, 6), 0);

  const BYTE field[3] = {1, 2, 3};
  // All bits set at first, so the top byte shows that a three-byte field clears the rest of a
  // wider value.
  DWORD out = 0xFFFFFFFF;
  ScnUnpackBigEndian(field, 3, &out, 4);
  EXPECT_EQ(out, 0x00010203u);
  WORD narrow = 0;
  ScnUnpackBigEndian(field, 3, &narrow, 2);  // the field's low-order bytes
  EXPECT_EQ(narrow, 0x0203);
  ScnUnpackBigEndian(six, 6, &out, 4);
  EXPECT_EQ(out, value);

  BYTE three[3];
  ScnPutBE(three, 3, 0xABCDEF);
  EXPECT_EQ(three[0], 0xAB);
  EXPECT_EQ(three[2], 0xEF);
  EXPECT_EQ(ScnGetBE(three, 3), 0xABCDEFu);
}

TEST(ScanHelpers, CodeTableAndPendingStatus) {
  // Key 1 stands twice and the first pair wins. A miss also returns 0, so a pair whose value is 0
  // could not be told from no pair.
  const ScnCodePair table[] = {{1, 10}, {2, 20}, {1, 11}, {-1, 99}};
  EXPECT_EQ(ScnLookupCodeTable(table, 1), 10);
  EXPECT_EQ(ScnLookupCodeTable(table, 2), 20);
  EXPECT_EQ(ScnLookupCodeTable(table, 3), 0);
  EXPECT_EQ(ScnLookupCodeTable(table, -1), 0);  // the end mark is not a pair
  EXPECT_EQ(ScnLookupCodeTable(nullptr, 1), 0);

  // Taking the status clears it, so the second take gives 0.
  ScnStatusHolder holder;
  EXPECT_EQ(holder.TakePending(), 0u);
  holder.SetPending(0x8041);
  EXPECT_EQ(holder.TakePending(), 0x8041u);
  EXPECT_EQ(holder.TakePending(), 0u);
}

TEST(ScanHelpers, MemoryProbeStepsDownInTwoMegabytes) {
  const DWORD mib = 1u << 20;
  // Compared again at the end: the probe must release each block it was granted.
  const size_t live = kelp::sandbox::LiveGlobalBlocks();
  EXPECT_EQ(ScnProbeMemory(10 * mib), 10 * mib);
  EXPECT_EQ(ScnProbeMemory(0), 0u);
  // Two refusals: 10 MiB and 8 MiB fail, 6 MiB is granted.
  kelp::sandbox::FailAllocations(0, 2);
  EXPECT_EQ(ScnProbeMemory(10 * mib), 6 * mib);
  // Below 4 MiB nothing smaller is tried.
  kelp::sandbox::FailAllocations(0, 1);
  // Only one allocation is refused, so a second, smaller try would have succeeded; the 0 proves
  // none was made.
  EXPECT_EQ(ScnProbeMemory(3 * mib), 0u);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(ScnProbeMemory(3 * mib), 3 * mib);
  // Nothing can be had: n - 1 smaller sizes tried, then 0.
  kelp::sandbox::FailAllocations(0, -1);
  EXPECT_EQ(ScnProbeMemory(10 * mib), 0u);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), live);
}

}  // namespace
