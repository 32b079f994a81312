// The filter objects are process-wide: callers on several threads share them,
// and each export holds its object's lock for the whole call. Without the
// locks two threads averaging at once free each other's blocks.
#include <thread>

#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;
using scntest::Take;

using FilterThreadTest = FilterTest;

Bytes Ramp(size_t n, BYTE seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + 7 * i);
  return b;
}

TEST_F(FilterThreadTest, ThreadsShareTheFilterObjectsSafely) {
  constexpr DWORD kWidth = 24, kLines = 12;
  // What one thread alone gets for each thread's image.
  Bytes expected[2];
  for (int t = 0; t < 2; ++t) {
    ScnImageInfo img = Image(kScnImageGray, kWidth, kLines, Ramp(kWidth * kLines, static_cast<BYTE>(t * 50)));
    SipAverageParam p{7};
    ASSERT_EQ(sipAverage(&img, &p), 0u);
    expected[t] = Take(img);
  }
  int mismatches[2] = {0, 0};
  auto worker = [&](int t) {
    for (int i = 0; i < 400; ++i) {
      ScnImageInfo img =
          Image(kScnImageGray, kWidth, kLines, Ramp(kWidth * kLines, static_cast<BYTE>(t * 50)));
      SipAverageParam p{7};
      if (sipAverage(&img, &p) != 0 || Take(img) != expected[t]) ++mismatches[t];
      // Another kind between the averaging calls: its lock is its own.
      ScnImageInfo bits = Image(kScnImageGray, kWidth, 2, Ramp(kWidth * 2, 3));
      SipThresholdParam tp{128};
      if (sipThreshold(&bits, &tp) != 0) ++mismatches[t];
      Take(bits);
    }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

}  // namespace
