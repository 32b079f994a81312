// The byte map of the device mode: public fields, private header, check
// words, section offsets and environment bytes, offset by offset.
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/environment_bytes.h"
#include "devmode_fixture.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using namespace devmode_test;

// The expected offsets are plain numbers, so a change in structure packing or character width
// shows up here. Each of the two name fields holds 32 two-byte characters: dmDeviceName fills
// 0-63, which puts dmSpecVersion at 64, and dmFormName runs from 102 to 165, which puts
// dmLogPixels at 166.
TEST(DevmodeLayout, PublicFieldsSitAtTheirWindowsOffsets) {
  struct Field {
    const char* name;
    size_t got, expected;
  } const fields[] = {
      {"dmDeviceName", offsetof(DEVMODEW, dmDeviceName), 0},
      {"dmSpecVersion", offsetof(DEVMODEW, dmSpecVersion), 64},
      {"dmDriverVersion", offsetof(DEVMODEW, dmDriverVersion), 66},
      {"dmSize", offsetof(DEVMODEW, dmSize), 68},
      {"dmDriverExtra", offsetof(DEVMODEW, dmDriverExtra), 70},
      {"dmFields", offsetof(DEVMODEW, dmFields), 72},
      {"dmOrientation", offsetof(DEVMODEW, dmOrientation), 76},
      {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 78},
      {"dmPaperLength", offsetof(DEVMODEW, dmPaperLength), 80},
      {"dmPaperWidth", offsetof(DEVMODEW, dmPaperWidth), 82},
      {"dmScale", offsetof(DEVMODEW, dmScale), 84},
      {"dmCopies", offsetof(DEVMODEW, dmCopies), 86},
      {"dmDefaultSource", offsetof(DEVMODEW, dmDefaultSource), 88},
      {"dmPrintQuality", offsetof(DEVMODEW, dmPrintQuality), 90},
      {"dmColor", offsetof(DEVMODEW, dmColor), 92},
      {"dmDuplex", offsetof(DEVMODEW, dmDuplex), 94},
      {"dmYResolution", offsetof(DEVMODEW, dmYResolution), 96},
      {"dmTTOption", offsetof(DEVMODEW, dmTTOption), 98},
      {"dmCollate", offsetof(DEVMODEW, dmCollate), 100},
      {"dmFormName", offsetof(DEVMODEW, dmFormName), 102},
      {"dmLogPixels", offsetof(DEVMODEW, dmLogPixels), 166},
      {"dmBitsPerPel", offsetof(DEVMODEW, dmBitsPerPel), 168},
      {"dmPelsWidth", offsetof(DEVMODEW, dmPelsWidth), 172},
      {"dmPelsHeight", offsetof(DEVMODEW, dmPelsHeight), 176},
      {"dmDisplayFlags", offsetof(DEVMODEW, dmDisplayFlags), 180},
      {"dmDisplayFrequency", offsetof(DEVMODEW, dmDisplayFrequency), 184},
      {"dmICMMethod", offsetof(DEVMODEW, dmICMMethod), 188},
      {"dmICMIntent", offsetof(DEVMODEW, dmICMIntent), 192},
      {"dmMediaType", offsetof(DEVMODEW, dmMediaType), 196},
      {"dmDitherType", offsetof(DEVMODEW, dmDitherType), 200},
      {"dmReserved1", offsetof(DEVMODEW, dmReserved1), 204},
      {"dmReserved2", offsetof(DEVMODEW, dmReserved2), 208},
      {"dmPanningWidth", offsetof(DEVMODEW, dmPanningWidth), 212},
      {"dmPanningHeight", offsetof(DEVMODEW, dmPanningHeight), 216},
      {"sizeof", sizeof(DEVMODEW), 220},
  };
  for (const Field& f : fields) EXPECT_EQ(f.got, f.expected) << f.name;
  // 220 public bytes plus the 1,016 private bytes that follow them.
  EXPECT_EQ(dm::kDevmodeSize, 1236u);
  // The settings block is larger than the device mode at its start; the section offsets 1236 and
  // 6500 stored in the private header lie inside it.
  EXPECT_EQ(kSettingsBlockSize, 10732u);
}

// Decodes the header bytes independently of the writer.
DWORD Le32(const BYTE* p, int off) {
  // The private words sit at odd offsets such as 349 and 353, so they are put together byte by
  // byte. The top byte is widened to DWORD first, because a value of 0x80 or more shifted by 24
  // would not fit a signed int.
  return p[off] | p[off + 1] << 8 | p[off + 2] << 16 | DWORD(p[off + 3]) << 24;
}
WORD Le16(const BYTE* p, int off) { return static_cast<WORD>(p[off] | p[off + 1] << 8); }

// The buffer starts as 0xEE throughout, so a field the writer skips and a byte it should have left
// alone both show.
TEST(DevmodeLayout, PrivateHeaderTouchesOnlyItsFields) {
  std::vector<BYTE> d(dm::kDevmodeSize, 0xEE);
  DmWritePrivateHeader(d.data(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[220]), 4), "KELP");
  // With a null second argument the word is written as 0, not left at its old value.
  EXPECT_EQ(Le32(d.data(), 224), 0u) << "job binding";
  // Read as a little-endian word, the bytes 70 72 69 76 give 0x76697270; the next line checks the
  // same four bytes as text.
  EXPECT_EQ(Le32(d.data(), 349), 0x76697270u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[349]), 4), "priv");
  EXPECT_EQ(Le32(d.data(), 353), 1016u);
  EXPECT_EQ(Le32(d.data(), 357), 322u);
  EXPECT_EQ(Le16(d.data(), 361), 0u);
  // The two section offsets: the first equals the device mode's size, so that section begins right
  // behind it.
  EXPECT_EQ(Le16(d.data(), 363), 1236u);
  EXPECT_EQ(Le16(d.data(), 365), 6500u);
  // Every byte outside those fields is as it was.
  auto written = [](size_t i) { return (i >= 220 && i < 228) || (i >= 349 && i < 367); };
  for (size_t i = 0; i < d.size(); ++i)
    if (!written(i)) {
      ASSERT_EQ(d[i], 0xEE) << "byte " << i;
    }

  // A fresh buffer, since the first one already holds the right offsets and would hide a missing
  // write. The sizes writer may touch only bytes 361-366, leaving signature, private size and
  // version alone.
  std::vector<BYTE> sizes(dm::kDevmodeSize, 0xEE);
  DmWritePrivateSizes(sizes.data());
  for (size_t i = 0; i < sizes.size(); ++i)
    if (i < 361 || i >= 367) {
      ASSERT_EQ(sizes[i], 0xEE) << "byte " << i;
    }
  EXPECT_EQ(Le16(sizes.data(), 363), 1236u);
}

TEST_F(DevmodeTest, PrivateStringsAndCommonMark) {
  // Fills everything from the first string up to the signature word at 349, so the zeros expected
  // below must have been written by the call.
  std::memset(Dm() + 228, 0xEE, 349 - 228);
  DmWritePrivateStrings(ctx());
  const BYTE* d = Dm();
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 228), "KC52M310.ini");
  // The name's 12 characters end with a zero at byte 240; a zero at 243 shows that the rest of the
  // field is cleared too.
  EXPECT_EQ(d[228 + 15], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 244), "01.00");
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 260), "01.00");
  // Eight bytes are compared: the seven letters and the zero after them.
  EXPECT_EQ(std::memcmp(d + 276, "KCOMMON\0", 8), 0);
  EXPECT_EQ(d[284], 5);
  for (int i = 285; i < 349; ++i) ASSERT_EQ(d[i], 0) << "common member and capability bytes, byte " << i;
}

TEST_F(DevmodeTest, EnvironmentSettersWriteTheirByte) {
  struct Case {
    void (*set)(DriverContext*);
    int offset;
    BYTE value;
  } const cases[] = {
      {DmSetVNInstalled1, 1218, 1}, {DmSetCallSrc1, 1219, 1},          {DmSetOSKind2, 1220, 2},
      {DmSetOSKind1, 1220, 1},      {DmSetBatchInst1, 1221, 1},        {DmSetPrintLog1, 1222, 1},
      {DmSetBiDirect1, 1223, 1},    {DmSetNoPermission1, 1224, 1},     {DmSetPresentUIMode1, 1225, 1},
      {DmSetBidiSupport1, 1226, 1}, {DmSetServerClientMode1, 1227, 1}, {DmSetUserCodeFIX1, 1228, 1},
      {DmSetUserCodeGet1, 1229, 1}, {DmSetJWInstalled1, 1230, 1},      {DmSetPropertyType1, 1231, 1},
      {DmSetUserCodeDLL1, 1232, 1}, {DmSetCallSrc0, 1219, 0},          {DmSetUserCodeDLL0, 1232, 0},
  };
  for (const Case& c : cases) {
    // 0x77 is none of the values the setters store, so even those that write 0 must change their
    // byte, and a write to a neighbour is noticed.
    std::memset(Dm() + 1218, 0x77, 18);
    c.set(ctx());
    for (int off = 1218; off < 1236; ++off)
      EXPECT_EQ(Dm()[off], off == c.offset ? c.value : 0x77)
          << "setter of byte " << c.offset << ", byte " << off;
  }
  // The generic accessors reach the same bytes, in option-id order 705-722.
  for (int i = 0; i < 18; ++i) {
    const auto field = static_cast<DmEnv>(i);
    EXPECT_EQ(DmEnvOffset(field), 1218u + i);
    // For i = 5 the value passed is 0x105 and the byte becomes 5.
    DmSetEnvOf(ctx(), field, 0x100 + i);  // the low byte is stored
    EXPECT_EQ(Dm()[1218 + i], i);
    EXPECT_EQ(DmGetEnvOf(ctx(), field), i);
  }
}

// The three checks differ in strictness. An older version fails only the full validity check, a
// different private size also fails the same-size check, and a wrong model, driver type or
// signature fails all three.
TEST(DevmodeIdentity, ChecksByField) {
  enum Change { kNone, kVersion321, kMachine150, kSize1024, kSignature, kKelpText, kDriverType0 };
  struct Case {
    const char* what;
    Change change;
    int valid, sameSize, sameModel;
  } const cases[] = {
      {"current version and model", kNone, 1, 1, 1},
      {"older version of the model", kVersion321, 0, 1, 1},
      {"another model", kMachine150, 0, 0, 0},
      {"private size 1,024", kSize1024, 0, 0, 1},
      {"wrong signature word", kSignature, 0, 0, 0},
      {"the four characters are never tested", kKelpText, 1, 1, 1},
      {"another driver type", kDriverType0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that exactly one field differs from a matching device mode.
    auto d = OwnDevmode();
    BYTE* p = d.data();
    switch (c.change) {
      case kVersion321:
        dm::Put32(p, 357, 321);
        break;
      case kMachine150:
        p[368] = 150;
        break;
      case kSize1024:
        dm::Put32(p, 353, 1024);
        break;
      case kSignature:
        // Flipping one bit guarantees a different byte: 'p' (0x70) becomes 0x71.
        p[349] ^= 1;
        break;
      case kKelpText:
        // These are the characters at 220, separate from the signature word at 349 that the checks
        // do test.
        std::memcpy(p + 220, "XXXX", 4);
        break;
      case kDriverType0:
        p[811] = 0;
        break;
      case kNone:
        break;
    }
    const auto* dmw = reinterpret_cast<const DEVMODEW*>(p);
    EXPECT_EQ(DmIsPrivateValid(dmw), c.valid) << c.what;
    EXPECT_EQ(DmIsPrivateSameSize(dmw), c.sameSize) << c.what;
    EXPECT_EQ(DmIsPrivateSameModel(dmw), c.sameModel) << c.what;
  }
  EXPECT_EQ(DmIsPrivateValid(nullptr), 0);
  EXPECT_EQ(DmIsPrivateSameSize(nullptr), 0);
  EXPECT_EQ(DmIsPrivateSameModel(nullptr), 0);
}

TEST(DevmodeIdentity, TooShortToHoldTheCheckWords) {
  // A record whose own sizes end before the driver-type byte, and a buffer
  // that ends there, fail without the bytes beyond being read.
  auto d = OwnDevmode();
  dm::Put16(d.data(), 70, 500);  // 220 + 500 < 812
  // The buffer still holds all 1,236 bytes with matching check words, so the refusal comes from
  // the record's own sizes, which add up to 720.
  EXPECT_EQ(DmIsPrivateSameModel(reinterpret_cast<const DEVMODEW*>(d.data())), 0);
  auto whole = OwnDevmode();
  // 811 bytes cover offsets 0-810, so the driver-type byte at 811 is the first one missing,
  // although the record's own sizes still claim the full length.
  std::vector<BYTE> cut(whole.begin(), whole.begin() + 811);
  EXPECT_EQ(DmIsPrivateSameModelIn(cut.data(), cut.size()), 0);
  EXPECT_EQ(DmIsPrivateSameModelIn(whole.data(), whole.size()), 1);
}

}  // namespace
