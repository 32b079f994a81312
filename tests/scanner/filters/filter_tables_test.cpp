// Invariants of the filters' constant tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scanner/filters/filter_tables.h"

namespace {

// The comparison is by address, since kScnCurves[r] decays to a pointer: a record that refers to
// an equal copy elsewhere does not pass. Record r and curve r share one index, so both tables must
// be reordered together.
TEST(FilterTables, CurveRecordsPointAtTheirCurves) {
  for (int r = 0; r < kScnCurveRecords; ++r) {
    const ScnCurveRecord& rec = kScnCurveRecordTable[r];
    EXPECT_EQ(rec.reserved0, 0u);
    EXPECT_EQ(rec.reserved1, 0u);
    EXPECT_EQ(rec.reserved2, 0u);
    EXPECT_EQ(rec.curve, kScnCurves[r]) << "the curves lie one after another in record order";
  }
}

// The plane curves of all sets come first, at 3 * set + p, and the gray curves follow at 12 + set,
// so set 2 owns curves 6, 7, 8 and 14. The value checks run on the gray curve alone because
// std::equal ties the three plane curves to it.
TEST(FilterTables, CurvesOfASetAreEqualMonotoneAndMatchTheReferencePoints) {
  struct Ref {
    int entry;
    DWORD value[4];
  };
  // Each row gives a curve entry and its value in sets 0 to 3; the last column repeats the entry
  // because set 3 is the identity.
  const Ref refs[] = {{0, {0, 0, 0, 0}},           {8, {0, 16, 0, 8}},         {16, {23, 66, 0, 16}},
                      {32, {67, 117, 48, 32}},     {64, {123, 167, 115, 64}},  {128, {193, 218, 199, 128}},
                      {192, {242, 247, 255, 192}}, {224, {255, 255, 255, 224}}};
  // As the curves never fall, these indices mark where each one leaves 0 and where it reaches 255.
  // Set 2 is 0 up to entry 17 and full from entry 188 on.
  const int first_above_zero[4] = {11, 7, 18, 1};
  const int first_full[4] = {212, 212, 188, 255};
  for (int set = 0; set < kScnCurveSets; ++set) {
    const DWORD* gray = kScnCurves[12 + set];
    for (int p = 0; p < 3; ++p)
      EXPECT_TRUE(std::equal(gray, gray + 256, kScnCurves[3 * set + p])) << "set " << set << " plane " << p;
    for (int i = 0; i < 256; ++i) {
      ASSERT_LE(gray[i], 255u);
      if (i) {
        ASSERT_GE(gray[i], gray[i - 1]) << "set " << set << " entry " << i;
      }
      if (set == 3) {
        ASSERT_EQ(gray[i], static_cast<DWORD>(i)) << "set 3 is the identity";
      }
    }
    for (const Ref& r : refs) EXPECT_EQ(gray[r.entry], r.value[set]) << "set " << set << " entry " << r.entry;
    EXPECT_EQ(std::find_if(gray, gray + 256, [](DWORD v) { return v > 0; }) - gray, first_above_zero[set]);
    EXPECT_EQ(std::find(gray, gray + 256, 255u) - gray, first_full[set]);
  }
}

// A sum equal to the divisor keeps an even area at its own level: with kernel 7 a gray of 100
// gives 100 * 20 / 20 = 100. Whoever changes a weight must change the divisor with it.
TEST(FilterTables, AveragingKernelsSumToTheirDivisors) {
  const LONG divisors[kScnAverageKernels] = {1, 16, 16, 64, 26, 2, 4, 20, 28, 24, 28, 20, 24};
  for (int k = 0; k < kScnAverageKernels; ++k) {
    const ScnKernel& kernel = kScnAverageKernelTable[k];
    LONG sum = 0;
    for (LONG w : kernel.weight) sum += w;
    EXPECT_EQ(kernel.divisor, divisors[k]) << "kernel " << k;
    EXPECT_EQ(sum, kernel.divisor) << "kernel " << k;
  }
  // Spot rows: kernel 3's centre row, kernel 10's centre column.
  const LONG* k3 = kScnAverageKernelTable[3].weight;
  // The braces hold two pointers, which cannot be LONG elements, so the vector copies the range
  // between them: weights 10 to 14, the middle row of the 5 x 5 kernel.
  EXPECT_EQ((std::vector<LONG>{k3 + 10, k3 + 15}), (std::vector<LONG>{2, 4, 8, 4, 2}));
  const LONG* k10 = kScnAverageKernelTable[10].weight;
  // Here the braces list the elements themselves, five apart to go down column 2. They already sum
  // to 28, the divisor, so the other twenty weights cancel out.
  EXPECT_EQ((std::vector<LONG>{k10[2], k10[7], k10[12], k10[17], k10[22]}),
            (std::vector<LONG>{-3, 7, 20, 7, -3}));
}

// The first set works across the line and its two direct neighbours, the second only up and down
// its own column; both are symmetric about the centre line. Weight i belongs to row i / 5 - 2 and
// column i % 5 - 2.
TEST(FilterTables, MtfKernelsKeepTheirShapes) {
  for (int k = 0; k < kScnMtfFirstKernels; ++k) {
    const LONG* w = kScnMtfFirstKernelTable[k].weight;
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(w[c], 0) << "row -2 of first-set kernel " << k;
      EXPECT_EQ(w[20 + c], 0) << "row +2 of first-set kernel " << k;
      EXPECT_EQ(w[5 + c], w[15 + c]) << "rows -1 and +1 of first-set kernel " << k;
    }
  }
  for (int k = 0; k < kScnMtfSecondKernels; ++k) {
    const LONG* w = kScnMtfSecondKernelTable[k].weight;
    for (int i = 0; i < 25; ++i) {
      if (i % 5 != 2) {
        EXPECT_EQ(w[i], 0) << "second-set kernel " << k << " weight " << i;
      }
    }
    EXPECT_EQ(w[2], w[22]);
    EXPECT_EQ(w[7], w[17]);
  }
  const LONG* k9 = kScnMtfFirstKernelTable[9].weight;
  // Kernel 9 sums to 0, with 8 in the centre row and -4 in the rows above and below, so it adds
  // nothing in an even area.
  EXPECT_EQ((std::vector<LONG>{k9 + 10, k9 + 15}), (std::vector<LONG>{-1, -3, 16, -3, -1}));
  EXPECT_EQ((std::vector<LONG>{k9 + 5, k9 + 10}), (std::vector<LONG>{0, -2, 0, -2, 0}));
  const LONG* s9 = kScnMtfSecondKernelTable[9].weight;
  EXPECT_EQ((std::vector<LONG>{s9[2], s9[7], s9[12], s9[17], s9[22]}),
            (std::vector<LONG>{-3, -4, 14, -4, -3}));
}

TEST(FilterTables, DiffusionTableIsTheFourQuadrantPattern) {
  const ScnMatrixRecord& t = kScnDiffusionTable[0];
  // The size is asserted because the checks below index up to value 63 with a fixed line of 8.
  ASSERT_EQ(t.rows, 8);
  ASSERT_EQ(t.columns, 8);
  const BYTE row0[8] = {121, 119, 117, 127, 135, 137, 139, 129};
  EXPECT_TRUE(std::equal(row0, row0 + 8, t.values));
  // The lower half is the upper half with its halves swapped.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(t.values[(r + 4) * 8 + c], t.values[r * 8 + (c + 4) % 8]);
  // Through the swapped halves these two spots also fix row 6, column 5 and row 3, column 3.
  EXPECT_EQ(t.values[2 * 8 + 1], 97);
  EXPECT_EQ(t.values[7 * 8 + 7], 125);
}

TEST(FilterTables, DitherMatricesHaveTheirSizesRangesAndFirstRows) {
  struct Expect {
    int rows, columns, low, high;
    std::vector<int> first_row;
  };
  // The low and high values bound the pixels that a matrix can tell apart. By the dither rule a
  // bit is set when the pixel is at least 255 - value: a 253 sets it from pixel 2 up, a 3 only
  // from 252 up.
  const Expect expect[kScnDitherMatrices] = {
      {0, 0, 0, 0, {}},
      {16, 16, 7, 253, {154, 162, 170, 130, 99, 91, 83, 123, 156, 164, 172, 132, 101, 93, 85, 125}},
      {6, 6, 10, 253, {248, 199, 126, 157, 220, 253}},
      {4, 4, 15, 253, {111, 127, 143, 159}},
      {16, 16, 7, 253, {229, 213, 153, 109, 105, 157, 217, 233, 229, 213, 153, 109, 105, 157, 217, 233}},
      {16, 16, 3, 253, {55, 95, 207, 219, 211, 183, 83, 43, 55, 95, 207, 219, 211, 183, 83, 43}},
      {6, 6, 7, 251, {103, 231, 159, 143, 215, 87}},
      {16, 16, 3, 253, {3, 131, 35, 163, 11, 139, 43, 171, 3, 131, 35, 163, 11, 139, 43, 171}},
      {16, 16, 7, 253, {125, 109, 91, 83, 71, 101, 119, 127, 130, 146, 164, 172, 184, 154, 136, 128}},
      {16, 16, 7, 253, {252, 248, 232, 217, 188, 162, 153, 115, 138, 144, 176, 200, 229, 242, 246, 251}},
      {16, 16, 7, 254, {254, 190, 127, 64, 242, 178, 120, 56, 252, 188, 126, 62, 240, 176, 118, 54}},
  };
  EXPECT_EQ(kScnDitherTable[0].values, nullptr);
  // Matrix 0 is an empty record with a null pointer, so the loop starts at 1; min_element on an
  // empty range would return its end, which must not be read.
  for (int m = 1; m < kScnDitherMatrices; ++m) {
    const ScnMatrixRecord& rec = kScnDitherTable[m];
    const Expect& e = expect[m];
    ASSERT_EQ(rec.rows, e.rows) << "matrix " << m;
    ASSERT_EQ(rec.columns, e.columns) << "matrix " << m;
    const BYTE* v = rec.values;
    const int n = rec.rows * rec.columns;
    EXPECT_EQ(*std::min_element(v, v + n), e.low) << "matrix " << m;
    EXPECT_EQ(*std::max_element(v, v + n), e.high) << "matrix " << m;
    EXPECT_EQ(std::vector<int>(v, v + rec.columns), e.first_row) << "matrix " << m;
    // The line stays 16 values long while row and column wrap at 8. Other 16 x 16 matrices do not
    // repeat: the first row of matrix 1 starts with 154 and its second half with 156.
    if (m == 4 || m == 5 || m == 7) {  // an 8 x 8 block repeated 2 x 2
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) ASSERT_EQ(v[r * 16 + c], v[(r % 8) * 16 + c % 8]) << "matrix " << m;
    }
  }
  // Matrix 7 follows the recursive index: 4 b + 3, 253 for b = 63.
  const BYTE* m7 = kScnDitherTable[7].values;
  std::set<int> values;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // The exception cannot collide with another index: 253 is not of the form 4 b + 3, and b =
      // 62 gives 251.
      EXPECT_TRUE(m7[r * 16 + c] == 253 || m7[r * 16 + c] % 4 == 3);
      values.insert(m7[r * 16 + c]);
    }
  EXPECT_EQ(values.size(), 64u) << "the 64 indices give distinct thresholds";
}

}  // namespace
