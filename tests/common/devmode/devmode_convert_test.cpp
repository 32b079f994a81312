// Device modes of the three public sizes: the implied version, the copy
// between shapes, the shaped copy into a caller's buffer and the spooler's
// conversion request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/devmode/devmode_convert.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"

namespace {

using namespace dm;

// A device mode of `publicSize` public and `extra` private bytes whose public
// bytes after the header count up from 1 and whose private bytes are 0xA5.
std::vector<BYTE> Record(WORD publicSize, WORD extra, WORD spec = 0x401, WORD driverVersion = 0x400) {
  std::vector<BYTE> d(static_cast<size_t>(publicSize) + extra + 64, 0xEE);  // 0xEE beyond the record
  for (size_t i = 0; i < publicSize; ++i) d[i] = static_cast<BYTE>(i + 1);
  std::memset(d.data() + publicSize, 0xA5, extra);
  Put16(d.data(), kOffSpecVersion, spec);
  Put16(d.data(), kOffDriverVersion, driverVersion);
  Put16(d.data(), kOffSize, publicSize);
  Put16(d.data(), kOffDriverExtra, extra);
  return d;
}
DEVMODEW* Dm(std::vector<BYTE>& d) { return reinterpret_cast<DEVMODEW*>(d.data()); }

TEST(DevmodeConvert, SpecVersionBySize) {
  struct Case {
    WORD size, field, expected;
  } cases[] = {{188, 0x300, 0x320}, {212, 0x300, 0x400}, {220, 0x300, 0x401}, {156, 0x300, 0x300}};
  for (const Case& c : cases) {
    auto d = Record(c.size, 0, c.field);
    EXPECT_EQ(DmGetSpecVersion(Dm(d)), c.expected) << c.size;
  }
  EXPECT_EQ(DmGetSpecVersion(nullptr), 0);
}

TEST(DevmodeConvert, CopyKeepsTheDestinationsShape) {
  // An NT 3.51 record into the driver's shape: 188 public bytes, the version of
  // the destination's size, the whole private part and fresh section offsets.
  auto src = Record(188, kPrivateSize, 0x320, 0x350);
  auto dst = Record(kPublicSize, kPrivateSize);
  std::memset(dst.data(), 0, kDevmodeSize);
  Put16(dst.data(), kOffSize, kPublicSize);
  Put16(dst.data(), kOffDriverExtra, kPrivateSize);
  Put16(dst.data(), kOffDriverVersion, 0x400);
  EXPECT_EQ(DmCopyConverted(Dm(src), Dm(dst)), 188 + kPrivateSize);
  EXPECT_EQ(Get16(dst.data(), kOffSpecVersion), 0x401);
  EXPECT_EQ(Get16(dst.data(), kOffDriverVersion), 0x400);
  EXPECT_EQ(Get16(dst.data(), kOffSize), kPublicSize);
  EXPECT_EQ(dst[100], 101);
  EXPECT_EQ(dst[188], 0) << "public bytes beyond the source's stay";
  EXPECT_EQ(Get16(dst.data(), kSectionStartWord2), kPrinterSectionStart);
  EXPECT_EQ(dst[kDevmodeSize], 0xEE) << "nothing written past the record";

  // A destination with 512 private bytes gets 512 and no section offsets.
  auto cur = Record(kPublicSize, kPrivateSize);
  auto small = Record(kPublicSize, 512);
  EXPECT_EQ(DmCopyConverted(Dm(cur), Dm(small)), kPublicSize + 512);
  EXPECT_EQ(small[kPublicSize + 511], 0xA5);
  EXPECT_EQ(small[kPublicSize + 512], 0xEE);

  // Only current and NT 3.51 sources; a source claiming more than its buffer holds.
  auto old212 = Record(212, kPrivateSize, 0x400);
  EXPECT_EQ(DmCopyConverted(Dm(old212), Dm(cur)), -1);
  EXPECT_EQ(DmCopyConvertedIn(cur.data(), 100, small.data(), small.size()), -1);
  EXPECT_EQ(DmCopyConverted(nullptr, Dm(cur)), -1);
}

TEST(DevmodeConvert, ShapedCopyFitsTheCallersBuffer) {
  auto src = Record(kPublicSize, kPrivateSize);
  // No reference: the whole record, only when the buffer holds it.
  std::vector<BYTE> out(kDevmodeSize + 8, 0xEE);
  EXPECT_EQ(DmCopyShaped(Dm(src), nullptr, Dm(out), kDevmodeSize, nullptr), 1);
  EXPECT_EQ(std::memcmp(out.data(), src.data(), kDevmodeSize), 0);
  EXPECT_EQ(DmCopyShaped(Dm(src), nullptr, Dm(out), kDevmodeSize - 1, nullptr), 0);
  EXPECT_EQ(DmCopyShaped(Dm(src), nullptr, nullptr, kDevmodeSize, nullptr), -1);

  // A caller of the NT 3.51 shape with no private part gets that shape.
  auto reference = Record(188, 0, 0x320, 0x350);
  std::vector<BYTE> shaped(188 + 8, 0xEE);
  EXPECT_EQ(DmCopyShaped(Dm(src), Dm(reference), Dm(shaped), 188, nullptr), 1);
  EXPECT_EQ(Get16(shaped.data(), kOffSize), 188);
  EXPECT_EQ(Get16(shaped.data(), kOffDriverExtra), 0);
  EXPECT_EQ(Get16(shaped.data(), kOffSpecVersion), 0x320);
  EXPECT_EQ(shaped[188], 0xEE);
  // A caller's buffer too small for the shape it asks for is not written.
  std::vector<BYTE> tiny(100, 0);
  Put16(tiny.data(), kOffSize, 188);
  EXPECT_EQ(DmCopyShaped(Dm(src), Dm(reference), reinterpret_cast<DEVMODEW*>(tiny.data()), 100, nullptr), 0);
}

// A public size below the end of the size fields (72 bytes): a private part
// placed after it would land on the header itself. Such a record is refused as
// source, as destination and as the shape of a caller's buffer, and nothing
// of the output is written.
TEST(DevmodeConvert, APublicPartTooSmallForItsOwnHeaderIsRefused) {
  auto src = Record(kPublicSize, kPrivateSize);
  for (WORD size : {WORD{0}, WORD{20}, WORD{kOffFields - 1}}) {
    SCOPED_TRACE(size);
    auto small = Record(size < kOffFields ? kOffFields : size, kPrivateSize);
    Put16(small.data(), kOffSize, size);
    auto dst = Record(kPublicSize, kPrivateSize);
    const auto before = dst;
    EXPECT_EQ(DmCopyConvertedIn(small.data(), small.size(), dst.data(), kDevmodeSize), -1);
    EXPECT_EQ(dst, before);
    EXPECT_EQ(DmCopyConvertedIn(src.data(), kDevmodeSize, small.data(), small.size()), -1);

    // The caller's own device mode gives the shape: the output stays as it was.
    std::vector<BYTE> out(kDevmodeSize + 8, 0xEE);
    EXPECT_EQ(DmCopyShaped(Dm(src), Dm(small), Dm(out), kDevmodeSize, nullptr), 0);
    EXPECT_EQ(out, std::vector<BYTE>(kDevmodeSize + 8, 0xEE));
  }
}

TEST(DevmodeConvert, ConversionRequest) {
  struct Case {
    const char* what;
    WORD inSize;
    DWORD mode;
    LONG needed;
    bool nullOutput;
    int result;
    LONG neededAfter;
    DWORD error;
  };
  const Case cases[] = {
      {"current into current", kPublicSize, kCdmConvert, kDevmodeSize, false, 1, kDevmodeSize, 0},
      {"output larger than the caller says", kPublicSize, kCdmConvert, 1000, false, 0, 1000,
       ERROR_INVALID_PARAMETER},
      {"212-byte source", 212, kCdmConvert, kDevmodeSize, false, 0, kDevmodeSize, ERROR_INVALID_PARAMETER},
      {"into NT 3.51", kPublicSize, kCdmConvert351, 1300, false, 1, kCdm351Size, 0},
      {"NT 3.51 buffer too small", kPublicSize, kCdmConvert351, 1000, false, 0, kCdm351Size,
       ERROR_INSUFFICIENT_BUFFER},
      {"defaults wanted", kPublicSize, kCdmDriverDefault, 2000, false, 2, kCdmDefaultSize, 0},
      {"defaults without a buffer", kPublicSize, kCdmDriverDefault, 2000, true, 0, kCdmDefaultSize,
       ERROR_INSUFFICIENT_BUFFER},
      {"unknown mode", kPublicSize, 0x10, 5, false, 2, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = Record(c.inSize, kPrivateSize, c.inSize == 212 ? 0x400 : 0x401);
    auto out = Record(kPublicSize, kPrivateSize);
    std::memset(out.data() + kOffFields, 0, kDevmodeSize - kOffFields);
    SetLastError(0);
    LONG needed = c.needed;
    EXPECT_EQ(DmConvert(TEXT("P"), Dm(in), c.nullOutput ? nullptr : Dm(out), &needed, c.mode), c.result);
    EXPECT_EQ(needed, c.neededAfter);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.mode == kCdmConvert351 && c.result == 1) {
      EXPECT_EQ(Get16(out.data(), kOffSize), 188);
      EXPECT_EQ(Get16(out.data(), kOffSpecVersion), 0x320);
      EXPECT_EQ(Get16(out.data(), kOffDriverVersion), 0x350);
      EXPECT_EQ(out[188 + kPrivateSize - 1], 0xA5);
    }
  }
  auto in = Record(kPublicSize, kPrivateSize);
  EXPECT_EQ(DmConvert(TEXT("P"), Dm(in), Dm(in), nullptr, kCdmConvert), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
