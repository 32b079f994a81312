// What every filter export answers to bad arguments and bad images: the code,
// an all-zero descriptor and the caller's block freed; and the objects'
// lifecycle from the first call to sipDiscard.
#include <functional>

#include "platform/sandbox.h"
#include "scanner/filters/filter_objects.h"
#include "scanner/filters/filter_status.h"
#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;

using FilterErrorTest = FilterTest;

using Call = std::function<DWORD(ScnImageInfo*)>;

// One filter export as the table-driven tests see it. Both calls take just the descriptor, so a
// test can run every filter the same way.
struct Export {
  const char* name;
  Call good;   // with valid parameters
  Call null;   // with a null parameter block
  DWORD type;  // an image type it takes
};

// The parameter blocks are at namespace scope so that the lambdas in Exports can point to them
// without a capture, which keeps them alive for as long as the calls are used.
const SipGrayParam kGray{{1, 1, 1}};
const SipGammaParam kGamma{3, 0, 0};
const SipAverageParam kAverage{1};
const SipMtfParam kMtf{2, 3, 1, 1};
const SipDiffusionParam kDiffusion{0};
const SipDitherParam kDither{4};
const SipThresholdParam kThreshold{0};

// FailedAllocationsReleaseEverything picks its filters by these names, so a renamed average, mtf
// or diffusion entry would silently drop out of that test. The type matters too: gray conversion
// takes colour input and refuses a gray image.
std::vector<Export> Exports() {
  return {
      {"gray", [](ScnImageInfo* i) { return sipConvGrayScale(i, &kGray); },
       [](ScnImageInfo* i) { return sipConvGrayScale(i, nullptr); }, kScnImageColour},
      {"gamma", [](ScnImageInfo* i) { return sipConvGamma(i, &kGamma); },
       [](ScnImageInfo* i) { return sipConvGamma(i, nullptr); }, kScnImageGray},
      {"average", [](ScnImageInfo* i) { return sipAverage(i, &kAverage); },
       [](ScnImageInfo* i) { return sipAverage(i, nullptr); }, kScnImageGray},
      {"mtf", [](ScnImageInfo* i) { return sipMTF(i, &kMtf); },
       [](ScnImageInfo* i) { return sipMTF(i, nullptr); }, kScnImageColour},
      {"diffusion", [](ScnImageInfo* i) { return sipErrorDiffusion(i, &kDiffusion); },
       [](ScnImageInfo* i) { return sipErrorDiffusion(i, nullptr); }, kScnImageGray},
      {"dither", [](ScnImageInfo* i) { return sipDither(i, &kDither); },
       [](ScnImageInfo* i) { return sipDither(i, nullptr); }, kScnImageColour},
      {"threshold", [](ScnImageInfo* i) { return sipThreshold(i, &kThreshold); },
       [](ScnImageInfo* i) { return sipThreshold(i, nullptr); }, kScnImageGray},
  };
}

// The call fails with `code`, zeroes the descriptor and frees the block.
void ExpectRefused(const Call& call, ScnImageInfo img, DWORD code, const std::string& what) {
  // The handle is saved first because the call must zero the descriptor. img is a by-value copy,
  // so the caller's descriptor still names the freed block afterwards and must not be used again.
  HGLOBAL in = img.block;
  EXPECT_EQ(call(&img), code) << what;
  EXPECT_TRUE(scntest::IsZero(img)) << what;
  if (in) {
    EXPECT_TRUE(scntest::Freed(in)) << what << ": the input block is freed";
  }
  // All filter objects are checked, not just the one called, so a refusal cannot leave an image
  // open in another.
  for (int k = 0; k < kScnFilterKinds; ++k)
    EXPECT_TRUE(ScnFilterObject(static_cast<ScnFilterKind>(k)).Idle()) << what << ": object " << k;
}

TEST_F(FilterErrorTest, EveryExportRefusesBadArgumentsAndBadImages) {
  for (const Export& e : Exports()) {
    const std::string n = e.name;
    // Without a descriptor there is nothing to zero or free, so only the code is checked.
    EXPECT_EQ(e.good(nullptr), kSipNullArgument) << n;
    ExpectRefused(e.null, Image(e.type, 4, 3, {}), kSipNullArgument, n + " null parameters");
    ExpectRefused(e.good, Image(kScnImageBitGray, 16, 3, {}), kSipBadParameter, n + " 1-bit image");
    // Built by hand with a consistent 3 lines of 4 bytes in a 12-byte block, which leaves the type
    // as the only thing to refuse.
    ExpectRefused(e.good, ScnImageInfo{kScnStripWhole, 0, 5, 300, 300, 4, 3, 4, 12, scntest::Block({}, 12)},
                  kSipBadParameter, n + " type 5");
    ScnImageInfo img = Image(e.type, 4, 3, {});
    // Three lines no longer fit a size of 0, yet the answer is kSipNothingToDo: the empty size is
    // judged before the geometry.
    img.size = 0;
    ExpectRefused(e.good, img, kSipNothingToDo, n + " no data");
    img = Image(e.type, 4, 3, {});
    img.lines = 0;
    ExpectRefused(e.good, img, kSipNoLines, n + " no lines");
    img = Image(e.type, 4, 3, {});
    // The test frees the block itself, since a filter that gets a null handle cannot, and
    // ExpectRefused then skips its freed check.
    GlobalFree(img.block);
    img.block = nullptr;
    ExpectRefused(e.good, img, kSipBadParameter, n + " no block");
    // Descriptors whose geometry does not fit their block.
    img = Image(e.type, 4, 3, {});
    img.lines = 4;
    ExpectRefused(e.good, img, kSipBadParameter, n + " more lines than the size holds");
    img = Image(e.type, 4, 3, {});
    // The lines still fit the stated size; only the real block is one byte short, so the filter
    // has to ask for the block's size and not rely on the descriptor.
    img.size += 1;
    ExpectRefused(e.good, img, kSipBadParameter, n + " a size beyond the block");
    img = Image(e.type, 4, 3, {});
    img.width = 5;
    ExpectRefused(e.good, img, kSipBadParameter, n + " a line too short for the width");
    img = Image(e.type, 4, 3, {});
    // As a signed 32-bit number this width is negative, and a signed comparison with the line
    // length would let it pass.
    img.width = 0x80000000;
    ExpectRefused(e.good, img, kSipBadParameter, n + " a huge width");
  }
}

TEST_F(FilterErrorTest, ParametersOutOfRange) {
  // Lambdas rather than two shared images: each refused call frees its block, so every case needs
  // a new one.
  const auto colour = [] { return Image(kScnImageColour, 2, 3, Bytes(18, 9)); };
  const auto gray = [] { return Image(kScnImageGray, 2, 3, Bytes(6, 9)); };
  struct Case {
    const char* what;
    Call call;
    ScnImageInfo img;
  };
  // Static, so that the captureless lambdas below may refer to them.
  static const SipGrayParam zero_sum{{1, -1, 0}};
  static const SipGammaParam set4{4, 0, 0};
  static const SipAverageParam k13{13};
  // The two kernel numbers are put out of range one at a time, with 0 in the other place, so that
  // each has to be checked.
  static const SipMtfParam mtf11{11, 0, 1, 1}, mtf10{0, 10, 1, 1};
  static const SipDiffusionParam table1{1};
  static const SipDitherParam m0{0}, m11{11};
  const Case cases[] = {
      {"gray weights summing to 0", [](ScnImageInfo* i) { return sipConvGrayScale(i, &zero_sum); }, colour()},
      {"gray on a gray image", [](ScnImageInfo* i) { return sipConvGrayScale(i, &kGray); }, gray()},
      {"gamma set 4", [](ScnImageInfo* i) { return sipConvGamma(i, &set4); }, gray()},
      {"average kernel 13", [](ScnImageInfo* i) { return sipAverage(i, &k13); }, gray()},
      {"mtf first kernel 11", [](ScnImageInfo* i) { return sipMTF(i, &mtf11); }, gray()},
      {"mtf second kernel 10", [](ScnImageInfo* i) { return sipMTF(i, &mtf10); }, colour()},
      {"diffusion table 1", [](ScnImageInfo* i) { return sipErrorDiffusion(i, &table1); }, gray()},
      {"dither matrix 0", [](ScnImageInfo* i) { return sipDither(i, &m0); }, gray()},
      {"dither matrix 11", [](ScnImageInfo* i) { return sipDither(i, &m11); }, colour()},
  };
  for (const Case& c : cases) ExpectRefused(c.call, c.img, kSipBadParameter, c.what);
}

TEST_F(FilterErrorTest, OneBitOutputOfWidthZero) {
  // Size, line count and block are all consistent, 2 lines of 1 byte, so the call gets past the
  // checks for empty data and reaches the width.
  ScnImageInfo img{kScnStripWhole, 0, kScnImageGray, 300, 300, 0, 2, 1, 2, scntest::Block({}, 2)};
  ExpectRefused([](ScnImageInfo* i) { return sipThreshold(i, &kThreshold); }, img, kSipZeroWidth, "width 0");
}

TEST_F(FilterErrorTest, FailedAllocationsReleaseEverything) {
  for (const Export& e : Exports()) {
    // Gamma, gray, threshold and dither work in the block they took over and
    // allocate nothing; error diffusion allocates its error rows.
    const std::string name = e.name;
    if (name != "average" && name != "mtf" && name != "diffusion") continue;
    // The image is built before allocations are made to fail, because its own block comes from
    // GlobalAlloc as well.
    ScnImageInfo img = Image(e.type, 4, 3, Bytes(ScnImageLineBytes(e.type, 4) * 3, 50));
    kelp::sandbox::FailAllocations(0, 1);
    ExpectRefused(e.good, img, kSipNoMemory, std::string(e.name) + " out of memory");
    // Ended inside the loop so that the next filter's image can be allocated.
    kelp::sandbox::StopFailingAllocations();
  }
}

TEST_F(FilterErrorTest, ObjectsAreIdleAfterEachWholeImageAndAfterDiscard) {
  for (const Export& e : Exports()) {
    ScnImageInfo img = Image(e.type, 4, 3, Bytes(ScnImageLineBytes(e.type, 4) * 3, 50));
    ASSERT_EQ(e.good(&img), 0u) << e.name;
    EXPECT_NE(img.block, nullptr);
    EXPECT_EQ(img.flags, kScnStripWhole);
    scntest::Take(img);
    // A whole image must leave nothing behind in any filter, or the next image would start from
    // old lines or errors.
    for (int k = 0; k < kScnFilterKinds; ++k)
      EXPECT_TRUE(ScnFilterObject(static_cast<ScnFilterKind>(k)).Idle()) << e.name << ": object " << k;
  }
  // Images in the middle: kept strips, error rows. sipDiscard frees them.
  ScnImageInfo img = Image(kScnImageGray, 4, 6, Bytes(24, 1), kScnStripFirst);
  ASSERT_EQ(sipAverage(&img, &kAverage), 0u);
  scntest::Take(img);
  img = Image(kScnImageGray, 4, 2, Bytes(8, 1), kScnStripFirst);
  // Two lines are too few for a first result, so the filter keeps them and there is no block to
  // take. The descriptor is simply overwritten; a block left in it would show up in TearDown's
  // count.
  ASSERT_EQ(sipMTF(&img, &kMtf), kSipNeedMoreLines);
  img = Image(kScnImageGray, 4, 1, Bytes(4, 1), kScnStripFirst);
  ASSERT_EQ(sipErrorDiffusion(&img, &kDiffusion), 0u);
  scntest::Take(img);
  EXPECT_FALSE(ScnAverageObject().Idle());
  EXPECT_FALSE(ScnMtfObject().Idle());
  EXPECT_GT(ScnErrorDiffusionObject().ErrorRowEntries(), 0u);
  // Counted after both results were taken, so the difference after sipDiscard comes only from
  // blocks the filters hold.
  const size_t live = kelp::sandbox::LiveGlobalBlocks();
  EXPECT_EQ(sipDiscard(), 0u);
  EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), live - 3) << "two keep blocks and the error rows";
  for (int k = 0; k < kScnFilterKinds; ++k)
    EXPECT_TRUE(ScnFilterObject(static_cast<ScnFilterKind>(k)).Idle());
  EXPECT_EQ(ScnErrorDiffusionObject().ErrorRowEntries(), 0u);
  EXPECT_TRUE(ScnAverageObject().StripMode()) << "the strip mode and context lines survive release";
  // SetUp's sipDiscard does not reset these either, so a test cannot assume that a filter starts
  // with no strip mode or context lines from an earlier image.
  EXPECT_EQ(ScnAverageObject().ContextLines(), 4u);
}

}  // namespace
