// Printer-information records: the fixed record made from the extended one,
// and the extended record filled from device-management records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "statusdata/pminfo.h"
#include "statusdata/prninfo_convert.h"
#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::Items;
using statustest::StatusLibraryTest;

// Checks two conversions around the extended printer-information record. One writes it out as a
// fixed-size record, which the tests read by byte offset; the other fills it from
// device-management structures for printers, machines and peripherals. Flags choose which parts
// are converted, and the kind must fit the letter passed with it. Long lists are used to show that
// fixed tables and item lists stop at their limits.
KELP_API BOOL WINAPI PatPrnInfoExToPrnInfo(LPVOID, LPVOID, DWORD);
KELP_API BOOL WINAPI PatPMInfoToPrnInfoEx(DWORD, LPVOID, CHAR, DWORD, LPVOID);

namespace {
// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
uint32_t U32(const std::vector<uint8_t>& rec, size_t off) {
  uint32_t v;
  std::memcpy(&v, rec.data() + off, 4);
  return v;
}
// The buffer starts as 0xAB bytes, so a field that the conversion fails to write cannot pass for a
// zero.
std::vector<uint8_t> Convert(const PrnInfoEx* info, DWORD flags) {
  std::vector<uint8_t> rec(kPrnInfoSize, 0xAB);
  EXPECT_TRUE(PatPrnInfoExToPrnInfo(const_cast<PrnInfoEx*>(info), rec.data(), flags));
  return rec;
}

}  // namespace

TEST_F(StatusLibraryTest, FixedRecordFromExtended) {
  PrnInfoEx* r = Printer({10001, 30013}, {1, 3, 33, 204, 133});
  ResInfoSetString(r, InfoText::ModelName, "KELP 4520");
  r->memory_kb = 262144;
  r->ready = 1;
  r->error_present = 1;
  auto rec = Convert(r, 0);
  // With flags of 0 these fields must be written as zero although the record has codes, memory and
  // a model name. The option fields checked next are filled without a flag.
  for (size_t off : {0u, 4u, 16u, 848u, 852u, 1684u, 1688u, 1848u}) EXPECT_EQ(U32(rec, off), 0u) << off;
  EXPECT_EQ(U32(rec, 1384), 2400u);
  EXPECT_EQ(U32(rec, 1692), 0x10003u);
  EXPECT_EQ(U32(rec, 1704), 0x800u);
  EXPECT_EQ(U32(rec, 1708), 0x100u);
  EXPECT_EQ(U32(rec, 1712), 2u);

  rec = Convert(r, 0x80000 | 0x20000 | 0x400 | 4 | 2);
  // With two codes the first word does not hold a code itself but a packed pair, 40014 in the
  // upper half and 107 in the lower. The codes follow from offset 1720 in steps of 4, with their
  // number at 1848.
  EXPECT_EQ(U32(rec, 0), ((40014u % 65536) << 16) + 107);
  EXPECT_EQ(U32(rec, 1848), 2u);
  EXPECT_EQ(U32(rec, 1720), 10001u);
  EXPECT_EQ(U32(rec, 1724), 30013u);
  EXPECT_EQ(rec[1382], 1);
  EXPECT_EQ(U32(rec, 1688), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.data() + 852), "KELP 4520");
  EXPECT_EQ(U32(rec, 16), 262144u);
  EXPECT_EQ(U32(rec, 4), 1u);

  PrnInfoEx* one = Printer({30013});
  rec = Convert(one, 0x80000);
  // A single code is stored in the first word as it is.
  EXPECT_EQ(U32(rec, 0), 30013u);
  EXPECT_EQ(U32(rec, 1848), 1u);

  PrnInfoEx* bad = Record();
  bad->version = 400;
  std::vector<uint8_t> out(kPrnInfoSize);
  EXPECT_FALSE(PatPrnInfoExToPrnInfo(bad, out.data(), 0));
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST_F(StatusLibraryTest, ManyTraysKeepTheTablesApart) {
  PrnInfoEx* r = Record();
  // The 70 trays exceed both tables, the one for 64 trays and the one for 16, so either would run
  // into its neighbours without a limit.
  for (int i = 0; i < 70; ++i) {
    auto* t = static_cast<TrayItem*>(ResInfoAppendItem(r, InfoList::TrayInfo, sizeof(TrayItem)));
    t->tray = 3;
    t->paper = 8;
    t->remaining = 60;
    t->media = 1;
  }
  ResInfoAddDeviceItem(r, 33);
  auto rec = Convert(r, 8 | 0x10);
  EXPECT_EQ(U32(rec, 848), 64u);
  EXPECT_EQ(U32(rec, 1552), 16u) << "the remaining-paper table holds 16 trays";
  EXPECT_EQ(U32(rec, 1556), 0u) << "the bin table after it is untouched";
  // This word comes from option 33 and would be damaged if a tray table ran over it.
  EXPECT_EQ(U32(rec, 1704), 0x800u);
  // Entries take 8 bytes, so the last of the 64 starts at 1864 + 63 * 8 = 2368. Its second word,
  // at 2372, must be filled.
  EXPECT_EQ(U32(rec, 1864 + 63 * 8 + 4), 1u);
}

TEST(PaperSizes, ByDimensions) {
  EXPECT_EQ(PaperSizeByDimensions(210, 297), 8);
  // Small deviations still match: 1 over in width and 2 over in height remains A4, size 8.
  EXPECT_EQ(PaperSizeByDimensions(211, 299), 8);
  EXPECT_EQ(PaperSizeByDimensions(0xFFFFFFFF, 297), 260);
  // With the width 0xFFFFFFFF the height must fit exactly: 297 gives 260, but 298 falls back to 2,
  // the result for sizes without a match.
  EXPECT_EQ(PaperSizeByDimensions(0xFFFFFFFF, 298), 2);
  EXPECT_EQ(PaperSizeByDimensions(1, 1), 2);
  EXPECT_EQ(PaperSizeByDimensions(0, 0), 2);
}

TEST_F(StatusLibraryTest, PrinterManagementRecord) {
  PrnInfoEx* r = Record();
  uint32_t word = 0x1 | 0x80 | 0x400000 | 0x8000000;
  PmEngineStatus s1{0, 40012, "cover", 3};
  void* engine_items[] = {&s1};
  PmList engine{1, 0, engine_items};
  // Kind 1 goes with the letter 'd'. Flag 1 converts the status word and flag 2 the engine list,
  // so both sources are used here.
  PmPrinter pm{&word, nullptr, nullptr, {}, &engine};
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(1, &pm, 'd', 1 | 2, r));
  std::vector<uint32_t> codes;
  for (auto* s : Items<EngineStatusItem>(r->pEngineStatus)) codes.push_back(s->code);
  // The first three codes come from the status word and 40012 from the engine list. The codes are
  // unsigned, so -254 is stored as 4294967042.
  EXPECT_EQ(codes, (std::vector<uint32_t>{static_cast<uint32_t>(-254), 10003, 10023, 40012}));
  EXPECT_EQ(r->ready, 1);
  EXPECT_EQ(r->no_response, 1);
  EXPECT_EQ(r->printing, 1);
  EXPECT_EQ(r->error_present, 1);

  // Bit 31 of the kind suppresses the suppressible codes.
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(0x80000001, &pm, 'd', 1, r));
  codes.clear();
  for (auto* s : Items<EngineStatusItem>(r->pEngineStatus)) codes.push_back(s->code);
  EXPECT_EQ(codes, (std::vector<uint32_t>{static_cast<uint32_t>(-254)}));

  PmPrinter quiet{nullptr, nullptr, nullptr, {}, nullptr};
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(1, &quiet, 'd', 2, r));
  auto st = Items<EngineStatusItem>(r->pEngineStatus);
  // With no engine list to convert, the status list is not left empty but gets the single code
  // 10001.
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0]->code, 10001u);

  // The letter 'e' does not fit kind 1, and below it kind 16 is refused with the right letter. The
  // refusal comes before the status list is touched, so 10001 is still there.
  EXPECT_FALSE(PatPMInfoToPrnInfoEx(1, &pm, 'e', 2, r));
  EXPECT_EQ(GetLastError(), kErrParam);
  EXPECT_EQ(Items<EngineStatusItem>(r->pEngineStatus).size(), 1u) << "unchanged";
  EXPECT_FALSE(PatPMInfoToPrnInfoEx(16, &pm, 'd', 2, r));
  EXPECT_EQ(GetLastError(), kErrParam);
}

// A record with more fonts, emulations or status codes than a list of the
// information record holds fills each list to its limit and no further.
TEST_F(StatusLibraryTest, LongManagementListsStopAtTheLimit) {
  const uint32_t n = kInfoListMaxItems + 500;
  std::vector<PmEngineStatus> statuses(n, PmEngineStatus{0, 30013, "busy", 0});
  std::vector<PmEmulation> emulations(n, PmEmulation{{}, "1.0", "KELP"});
  std::vector<void*> statusItems, emulationItems, fontItems(n, nullptr);
  // Pointers into the vectors are collected only once they have their final size; growing them
  // later would leave the pointers dangling.
  for (auto& s : statuses) statusItems.push_back(&s);
  for (auto& e : emulations) emulationItems.push_back(&e);
  PmList engine{n, 0, statusItems.data()}, emuls{n, 0, emulationItems.data()}, fonts{n, 0, fontItems.data()};
  PmPrinter pm{nullptr, &fonts, &emuls, {}, &engine};
  PrnInfoEx* r = Record();
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(1, &pm, 'd', 2 | 4 | 8, r));
  EXPECT_EQ(r->engine_count, kInfoListMaxItems);
  EXPECT_EQ(r->emul_count, kInfoListMaxItems);
  // The font entries are null pointers, yet they still add items up to the limit.
  EXPECT_EQ(r->font_count, kInfoListMaxItems);
  EXPECT_EQ(Items<FontItem>(r->pLoadedFont).size(), kInfoListMaxItems);
}

TEST_F(StatusLibraryTest, MachineManagementRecord) {
  PrnInfoEx* r = Record();
  PmTray a4{"Tray 1", 0x400, {}, 210, 297, nullptr, {}, 2048, 0, 0x11};
  PmTray custom{"Bypass Tray", 0xFFFFFFFF, {}, 100, 100, nullptr, {}, 0, 0, 0x100};
  PmTray unknown{"Side Tray", 0x2, {}, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, {}, 1, 0, 0};
  void* trays[] = {&a4, &custom};
  void* trays2[] = {&unknown};
  PmList t1{2, 0, trays}, t2{1, 0, trays2};
  int32_t o1 = 458, o2 = 465, o3 = 999;
  void* opts[] = {&o1, &o2, &o3};
  PmList options{3, 0, opts};
  PmMachine pm{nullptr, &t1, nullptr, {}, &options, {}, &t2};
  // Trays from both tray lists end up in one list of the record, those of t1 first and then that
  // of t2.
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(0x8000, &pm, 'h', 2 | 0x400 | 0x40, r));
  auto t = Items<TrayItem>(r->pTrayInfo);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->tray, 3);
  EXPECT_EQ(t[0]->paper, 8);
  EXPECT_EQ(t[0]->remaining, 50);
  EXPECT_EQ(t[0]->media, 3);
  EXPECT_EQ(t[0]->flags, 0x11u);
  // The tray number follows from the name: "Tray 1" gives 3, "Bypass Tray" gives 1 and the unknown
  // "Side Tray" gives 0.
  EXPECT_EQ(t[1]->tray, 1);
  EXPECT_EQ(t[1]->paper, 2);
  EXPECT_EQ(t[1]->remaining, 100);
  EXPECT_EQ(t[2]->tray, 0);
  // Two unknown dimensions give 41, whereas the 100 by 100 tray above has known ones without a
  // match and gets 2.
  EXPECT_EQ(t[2]->paper, 41);
  EXPECT_EQ(t[2]->remaining, 0);
  std::vector<uint16_t> ids;
  for (auto* d : Items<DeviceItem>(r->pDeviceInfo)) ids.push_back(d->option);
  // 458 becomes 101 and 465 becomes 33. The unknown 999 is not dropped but kept as an item with
  // option 0.
  EXPECT_EQ(ids, (std::vector<uint16_t>{101, 33, 0}));
}

// Scanner, fax and copier records: the status bits of the kind, and a record
// converted again keeps only the statuses the device reports now.
TEST_F(StatusLibraryTest, PeripheralManagementRecords) {
  PrnInfoEx* r = Record();
  uint32_t word = 0x8 | 0x200000;
  PmEngineStatus jam{0, 42000, "jam", 0};
  void* items[] = {&jam};
  PmList engine{1, 0, items};
  PmPeripheral pm{&word, &engine};
  auto codes = [&] {
    std::vector<uint32_t> out;
    for (auto* s : Items<EngineStatusItem>(r->pEngineStatus)) out.push_back(s->code);
    return out;
  };
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(8, &pm, 'f', 1 | 2, r));
  // The engine list comes first here and the codes of the status word after it, the reverse of the
  // printer record.
  EXPECT_EQ(codes(), (std::vector<uint32_t>{42000, 10003, 510023}));
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(8, &pm, 'f', 1 | 2, r));
  EXPECT_EQ(codes(), (std::vector<uint32_t>{42000, 10003, 510023})) << "rebuilt, not appended";
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(4, &pm, 'g', 1, r));
  // The same word gives 610023 for kind 4 where kind 8 gave 510023, while 10003 is common to both.
  // 42000 is missing because flag 2 is not set.
  EXPECT_EQ(codes(), (std::vector<uint32_t>{10003, 610023}));
  word = 0x8000000 | 0x100;
  // Bit 31 may be combined with a peripheral kind as well; the low bits still have to fit the
  // letter.
  ASSERT_TRUE(PatPMInfoToPrnInfoEx(0x80000002, &pm, 'e', 1, r));
  EXPECT_EQ(codes(), (std::vector<uint32_t>{static_cast<uint32_t>(-254)})) << "410023 is suppressed";
}
