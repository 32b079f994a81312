// Capabilities of a driver-query session on the sample printer: every id at
// the newest level and at a lower one, the answers the sample model gives,
// the gates (level, option, terminal session), the settings put back, the
// status bitmap by level and the all-capabilities record field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/context/context_seams.h"
#include "common/description/desc_lookups.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "exclude/caps/all_caps.h"
#include "exclude/caps/cap_table.h"
#include "tests/exclude/query_session_fixture.h"
#include "tests/support/option_sets.h"
#include "tests/support/sample_driver.h"

namespace kelptest {
namespace {

constexpr BYTE kGuard = 0xCD;
constexpr size_t kGuardBytes = 64;

// One answer: the result and, for a list, names or pairs, the bytes the
// second call wrote (checked against a guard after the room asked for).
struct Answer {
  LONG result = 0;
  std::vector<BYTE> bytes;
  bool guardIntact = true;
  LONG second = 0;
};

Answer Query(int h, DWORD id) {
  Answer a;
  a.result = KELPDrvGetCaps(h, static_cast<int>(id), nullptr);
  const CapForm form = QryCapForm(id);
  if (form == CapForm::kPair32) {
    a.bytes.assign(8 + kGuardBytes, kGuard);
    a.second = KELPDrvGetCaps(h, static_cast<int>(id), a.bytes.data());
    a.guardIntact = a.bytes[8] == kGuard && a.bytes.back() == kGuard;
    a.bytes.resize(8);
    return a;
  }
  if (form == CapForm::kPair16) {
    a.bytes.assign(4 + kGuardBytes, kGuard);
    a.second = KELPDrvGetCaps(h, static_cast<int>(id), a.bytes.data());
    a.guardIntact = a.bytes[4] == kGuard;
    a.bytes.resize(4);
    return a;
  }
  if (form == CapForm::kValue || a.result <= 0) return a;
  const size_t room = static_cast<size_t>(a.result) * QryCapElementBytes(id);
  a.bytes.assign(room + kGuardBytes, kGuard);
  a.second = KELPDrvGetCaps(h, static_cast<int>(id), a.bytes.data());
  for (size_t i = room; i < a.bytes.size(); ++i) a.guardIntact = a.guardIntact && a.bytes[i] == kGuard;
  a.bytes.resize(room);
  return a;
}

std::vector<DWORD> Values(const Answer& a) {
  std::vector<DWORD> v(a.bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), a.bytes.data(), v.size() * 4);
  return v;
}

std::vector<std::string> Names(const Answer& a, DWORD slot) {
  std::vector<std::string> v;
  for (size_t at = 0; at + slot <= a.bytes.size(); at += slot) {
    const char* s = reinterpret_cast<const char*>(a.bytes.data() + at);
    v.emplace_back(s, strnlen(s, slot));
  }
  return v;
}

class CapabilitiesTest : public QuerySessionTest {};

TEST_F(CapabilitiesTest, EveryIdAtTheNewestAndALowerLevel) {
  for (const int level : {16, 5}) {
    const int h = Enable(level);
    ASSERT_NE(h, 0);
    ASSERT_EQ(QryCurrentLevel(), level);
    QrySetLastError(h, 7);
    std::vector<DWORD> ids;
    for (DWORD id = 1; id <= 300; ++id) ids.push_back(id);
    ids.push_back(kQryCapAllLevelsId);
    for (const DWORD id : ids) {
      SCOPED_TRACE("level " + std::to_string(level) + " id " + std::to_string(id));
      const bool exists = QryIsSupported(kQryCapabilities, id) && QryCapIdExistsAt(id, level);
      const Answer a = Query(h, id);
      if (!exists) {
        EXPECT_EQ(a.result, 0);
        continue;
      }
      EXPECT_TRUE(a.guardIntact);
      switch (QryCapForm(id)) {
        case CapForm::kList:
        case CapForm::kPairList:
        case CapForm::kNames:
          if (a.result > 0) {
            EXPECT_EQ(a.second, a.result);
          }
          if (QryCapForm(id) == CapForm::kNames) {
            for (const std::string& n : Names(a, QryCapElementBytes(id)))
              EXPECT_LT(n.size(), QryCapElementBytes(id));
          }
          break;
        case CapForm::kPair16: {
          WORD pair[2] = {};
          std::memcpy(pair, a.bytes.data(), sizeof pair);
          EXPECT_EQ(a.second, a.result);
          // A pair that cannot be had answers -1 and leaves the buffer alone.
          if (a.result != -1) {
            EXPECT_EQ(static_cast<DWORD>(a.result), (static_cast<DWORD>(pair[1]) << 16) | pair[0]);
          }
          break;
        }
        case CapForm::kPair32:
          EXPECT_EQ(a.result, 1);
          break;
        case CapForm::kValue:
          break;
      }
    }
    // Failing answers (the creep limits without a range last) changed the
    // last error, kept only above level 8.
    EXPECT_EQ(KELPDrvGetLastError(h), level > 8 ? 100 : -1);
    KELPDrvDisable(h);
    handles_.clear();
  }
}

TEST_F(CapabilitiesTest, AnswersOfTheSampleModel) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  EXPECT_EQ(Query(h, 1).result, 1);
  // The trays, the bypass tray among them.
  EXPECT_EQ(Values(Query(h, 2)), (std::vector<DWORD>{7, 1, 3, 4}));
  const std::vector<std::string> bins = Names(Query(h, 3), 24);
  ASSERT_EQ(bins.size(), 4u);
  // The names of trays 1 and 2 in the library the session reads, in the
  // machine's code page.
  auto name = [&](UINT id) {
    WCHAR text[32] = {};
    UiResLoadString(Ctx(h), id, text, 32, TRUE);
    char ansi[64] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    return std::string(ansi);
  };
  EXPECT_FALSE(name(9001).empty());
  EXPECT_EQ(bins[1], name(9001));
  EXPECT_EQ(bins[2], name(9003));
  // Output trays: a leading 0, then the selectable trays; the model's one
  // tray without a finisher leaves nothing to choose.
  EXPECT_EQ(Values(Query(h, 6)), (std::vector<DWORD>{0}));
  const std::vector<std::string> papers = Names(Query(h, 11), 64);
  ASSERT_EQ(papers.size(), 29u);  // with the ten stored custom sizes
  EXPECT_EQ(papers[1], "A4");
  const std::vector<DWORD> extents = Values(Query(h, 12));
  ASSERT_EQ(extents.size(), 58u);
  EXPECT_EQ(extents[2], 2100u);  // A4 in 0.1 mm
  EXPECT_EQ(extents[3], 2970u);
  // The custom extent, packed and as two 32-bit values.
  EXPECT_EQ(Query(h, 13).result, (6000 << 16) | 3050);
  EXPECT_EQ(Query(h, 14).result, (1480 << 16) | 900);
  EXPECT_EQ(Values(Query(h, 124)), (std::vector<DWORD>{3050, 6000}));
  EXPECT_EQ(Values(Query(h, 125)), (std::vector<DWORD>{900, 1480}));
  EXPECT_EQ(Query(h, 17).result, 999);
  EXPECT_EQ(Query(h, 26).result, 500);  // kdmMarginOdd up to 500 (0.1 mm)
  EXPECT_EQ(Query(h, 35).result, 500);  // kdmShiftMarginX up to 500 (0.1 mm)
  EXPECT_EQ(Query(h, 113).result, -1);  // no numeric range of the creep margin: -1
  EXPECT_EQ(Values(Query(h, 54)), (std::vector<DWORD>{600, 1200}));
  // Presets by number and their names from the model INI.
  const std::u16string ini = U16(CtxGetModelIniPath(Ctx(h)));
  const std::u16string section = U16(SetFileOwnPrinterName(Ctx(h)));
  WritePrivateProfileStringW(Wide(section.c_str()), TEXT("Count"), TEXT("2"), Wide(ini.c_str()));
  WritePrivateProfileStringW(Wide(section.c_str()), TEXT("PresetList0Name"), TEXT("Standard"),
                             Wide(ini.c_str()));
  WritePrivateProfileStringW(Wide(section.c_str()), TEXT("PresetList1Name"), TEXT("Handout"),
                             Wide(ini.c_str()));
  EXPECT_EQ(Values(Query(h, 85)), (std::vector<DWORD>{1, 2}));
  EXPECT_EQ(Names(Query(h, 86), 64), (std::vector<std::string>{"Standard", "Handout"}));
  EXPECT_EQ(Query(h, 74).result, 1);  // level above 9
  EXPECT_EQ(Query(h, 95).result, 1);  // level above 12
  EXPECT_EQ(Values(Query(h, 271)), (std::vector<DWORD>{160}));
  EXPECT_EQ(Query(h, static_cast<DWORD>(kQryCapAllLevelsId)).result,
            static_cast<LONG>(RawOf(h, opt::kdmMachineTypeColor)));
}

// The staple and punch kinds (capabilities 66 and 67) under installed-option
// sets: the kinds the options allow, which are the ones capabilities 40 and
// 41 list beside the switch's off (0); no list where those list the off alone.
TEST_F(CapabilitiesTest, FinishingKindsAreTheOnesTheInstalledOptionsAllow) {
  using Kinds = std::set<DWORD>;
  const Kinds staples = {33, 34, 65, 66, 67}, punches = {1, 2, 3, 17, 18, 19};
  const struct {
    const char* set;
    Kinds staple, punch;
  } cases[] = {
      {"none", {}, {}},
      {"finisher", staples, {}},
      {"finisher with punch", staples, punches},
      {"paper feed unit", {}, {}},
  };
  ASSERT_NE(Enable(), 0);  // installs the printer
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(InstallOptionSet(u"Office", c.set));
    const int h = Enable();
    ASSERT_NE(h, 0);
    const struct {
      DWORD selectable, kinds;
      const Kinds& want;
    } caps[] = {{40, 66, c.staple}, {41, 67, c.punch}};
    for (const auto& cap : caps) {
      SCOPED_TRACE("capability " + std::to_string(cap.kinds));
      const Answer kinds = Query(h, cap.kinds);
      const std::vector<DWORD> listed = Values(kinds);
      EXPECT_EQ(kinds.result, static_cast<LONG>(listed.size()));
      EXPECT_EQ(Kinds(listed.begin(), listed.end()), cap.want);
      const std::vector<DWORD> selectable = Values(Query(h, cap.selectable));
      Kinds besideOff(selectable.begin(), selectable.end());
      besideOff.erase(0);
      EXPECT_EQ(besideOff, cap.want);
    }
  }
}

TEST_F(CapabilitiesTest, GatesOfLevelOptionSessionAndDriverFlags) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  // Ids without a row, disabled rows and ids outside the table: 0, last error kept.
  QrySetLastError(h, 7);
  for (const int id : {58, 59, 68, 128, 256, 273, 283, 0x7FFFFFFF, -5})
    EXPECT_EQ(KELPDrvGetCaps(h, id, nullptr), 0);
  EXPECT_EQ(KELPDrvGetLastError(h), 7);
  // No session: -1.
  EXPECT_EQ(KELPDrvGetCaps(0, 1, nullptr), -1);
  EXPECT_EQ(KELPDrvGetCaps(h + 1000, 1, nullptr), -1);
  // A failing answer leaves 100 (a numeric option without a range), the
  // emulations of the sample driver's machine variant 3.
  EXPECT_EQ(KELPDrvGetCaps(h, 113, nullptr), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), 100);
  EXPECT_EQ(KELPDrvGetCaps(h, 45, nullptr), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), 3);
  // A good answer leaves the last error as it was.
  EXPECT_EQ(KELPDrvGetCaps(h, 1, nullptr), 1);
  EXPECT_EQ(KELPDrvGetLastError(h), 3);

  // A hard disk makes 50 and 51 answer 1, but not in a terminal session.
  OptSetRaw(Ctx(h), opt::kdmOutputOptionTypeHDD, 1);
  EXPECT_EQ(KELPDrvGetCaps(h, 50, nullptr), 1);
  OptSetRaw(Ctx(h), opt::kdmTSE, 1);
  EXPECT_EQ(KELPDrvGetCaps(h, 50, nullptr), 0);
  OptSetRaw(Ctx(h), opt::kdmTSE, 0);

  // KELPAPIFunc1 of the driver INI: 4 is capability 57, 512 capability 118
  // (from level 15), read at each query.
  EXPECT_EQ(KELPDrvGetCaps(h, 57, nullptr), 0);
  EXPECT_EQ(KELPDrvGetCaps(h, 118, nullptr), 0);
  SetApi(u"16", u"516");
  EXPECT_EQ(KELPDrvGetCaps(h, 57, nullptr), 1);
  EXPECT_EQ(KELPDrvGetCaps(h, 118, nullptr), 1);
  const KELPDrvInitRecord fourteen = {0, 14};
  KELPDrvInit(1, &fourteen);
  EXPECT_EQ(KELPDrvGetCaps(h, 118, nullptr), 0);  // no id 118 at level 14
  EXPECT_EQ(KELPDrvGetCaps(h, 117, nullptr) >= 0, true);
}

TEST_F(CapabilitiesTest, AnswersThatChangeSettingsPutThemBack) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  OptSetRaw(Ctx(h), opt::kdmFuncSelectDuplex, 0);
  const UINT64 duplex = RawOf(h, opt::kdmFuncSelectDuplex), nupKind = RawOf(h, opt::kdmNUPPOSTKind),
               adjust = RawOf(h, opt::kdmAdjustMode);
  OptSetRaw(Ctx(h), opt::kdmAdjustMode, 1);
  for (const DWORD id : {32u, 33u, 61u, 103u, 105u, 106u, 271u, 272u, 281u, 282u}) {
    Query(h, id);
    EXPECT_EQ(RawOf(h, opt::kdmFuncSelectDuplex), duplex) << id;
    EXPECT_EQ(RawOf(h, opt::kdmNUPPOSTKind), nupKind) << id;
    EXPECT_EQ(RawOf(h, opt::kdmAdjustMode), 1u) << id;
  }
  OptSetRaw(Ctx(h), opt::kdmAdjustMode, adjust);
  // Duplex types on a copy with duplex switched on: more than the enabled ones.
  EXPECT_GT(Query(h, 103).result, Query(h, 104).result);
}

TEST_F(CapabilitiesTest, AnswersLargerThanTheRoomWriteNothingBeyondIt) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  // Lists, names and pair lists of the sample printer asked with room for one element.
  for (const DWORD id : {2u, 3u, 10u, 11u, 12u, 54u, 103u}) {
    SCOPED_TRACE("id " + std::to_string(id));
    const LONG count = KELPDrvGetCaps(h, static_cast<int>(id), nullptr);
    ASSERT_GT(count, 1);
    CapQuery q;
    q.ctx = Ctx(h);
    q.level = 16;
    q.room = 1;
    const DWORD element = QryCapElementBytes(id);
    std::vector<BYTE> buffer(element + kGuardBytes, kGuard);
    EXPECT_EQ(QryGetCapabilityAt(q, id, buffer.data()), -1);
    EXPECT_EQ(q.error, 100);
    for (size_t i = element; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << "byte " << i;
  }
}

TEST_F(CapabilitiesTest, StatusBitmapBySizeAndLevel) {
  const int h = Enable(5);
  ASSERT_NE(h, 0);
  EXPECT_EQ(KELPDrvGetCaps(h, 0, nullptr), 32);
  std::vector<BYTE> bits(32 + kGuardBytes, kGuard);
  EXPECT_EQ(KELPDrvGetCaps(h, 0, bits.data()), 32);
  EXPECT_EQ(bits[32], kGuard);  // nothing beyond the 32 bytes
  EXPECT_TRUE(QryBitTest(bits.data(), 36));
  EXPECT_FALSE(QryBitTest(bits.data(), 37));
  EXPECT_FALSE(QryBitTest(bits.data(), 45));
  const KELPDrvInitRecord six = {0, 6};
  KELPDrvInit(1, &six);
  bits.assign(64, 0);
  EXPECT_EQ(KELPDrvGetCaps(h, 0, bits.data()), 64);
  for (const DWORD id : {257u, 262u, 264u, 45u}) EXPECT_TRUE(QryBitTest(bits.data(), id)) << id;
  for (const DWORD id : {263u, 265u, 46u, 37u}) EXPECT_FALSE(QryBitTest(bits.data(), id)) << id;
}

// The record's fields as a single query of each id gives them.
void ExpectRecordMatches(int h, const AllCapsRecord* r, int level) {
  const auto* base = reinterpret_cast<const BYTE*>(r);
  const LONG bitmapBytes = KELPDrvGetCaps(h, 0, nullptr);
  std::vector<BYTE> bits(static_cast<size_t>(bitmapBytes));
  KELPDrvGetCaps(h, 0, bits.data());
  ASSERT_NE(r->statusBitmap, nullptr);
  EXPECT_EQ(std::memcmp(r->statusBitmap, bits.data(), bits.size()), 0);
  size_t count = 0;
  const AllCapsEntry* entries = QryAllCapsEntries(&count);
  for (size_t i = 0; i < count; ++i) {
    const AllCapsEntry& e = entries[i];
    SCOPED_TRACE("id " + std::to_string(e.id));
    INT32 gate = 1;
    for (size_t k = 0; e.gate && k < count; ++k)
      if (entries[k].id == e.gate) std::memcpy(&gate, base + entries[k].offset, 4);
    const bool filled = e.level <= level && QryBitTest(bits.data(), e.status) && gate != 0;
    INT32 first = 0;
    std::memcpy(&first, base + e.offset, 4);
    const Answer a = filled ? Query(h, e.id) : Answer{};
    switch (e.kind) {
      case AllCapsKind::kValue:
        EXPECT_EQ(first, a.result);
        break;
      case AllCapsKind::kPair16:
        EXPECT_EQ(static_cast<DWORD>(first), static_cast<DWORD>(a.result));
        break;
      case AllCapsKind::kPair32: {
        BYTE pair[8] = {};
        std::memcpy(pair, base + e.offset, 8);
        EXPECT_EQ(std::memcmp(pair, a.bytes.empty() ? std::vector<BYTE>(8, 0).data() : a.bytes.data(), 8), 0);
        break;
      }
      default: {
        const void* array = nullptr;
        std::memcpy(&array, base + e.offset + (e.offset % 8 == 0 ? 8 : 4), sizeof array);
        const INT32 expected = a.result > 0 ? a.result : 0;
        EXPECT_EQ(first, expected);
        EXPECT_EQ(array == nullptr, expected == 0);
        if (array && expected > 0) {
          EXPECT_EQ(std::memcmp(array, a.bytes.data(), a.bytes.size()), 0);
        }
      }
    }
  }
}

TEST_F(CapabilitiesTest, AllCapabilitiesRecordDecodedFieldByField) {
  for (const int level : {16, 5}) {
    const int h = Enable(level);
    ASSERT_NE(h, 0);
    const int value = KELPDrvGetCaps(h, static_cast<int>(kAllCapsBuild), nullptr);
    ASSERT_GT(value, 0) << "level " << level;
    auto* r = reinterpret_cast<AllCapsRecord*>(static_cast<uintptr_t>(static_cast<unsigned>(value)));
    ASSERT_TRUE(QryIsLiveAllCaps(r));
    ExpectRecordMatches(h, r, level);
    if (level == 5) {
      const auto* base = reinterpret_cast<const BYTE*>(r);
      for (size_t at = 468; at < sizeof(AllCapsRecord); ++at) ASSERT_EQ(base[at], 0) << "offset " << at;
    }
    // Freeing: not through handle 0, not what is not a live record.
    EXPECT_EQ(KELPDrvGetCaps(0, static_cast<int>(kAllCapsFree), r), -1);
    EXPECT_TRUE(QryIsLiveAllCaps(r));
    BYTE notARecord[sizeof(AllCapsRecord)] = {};
    EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), notARecord), 1);
    EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), reinterpret_cast<BYTE*>(r) + 8), 1);
    EXPECT_TRUE(QryIsLiveAllCaps(r));
    EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), nullptr), 1);
    EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), r), 1);
    EXPECT_FALSE(QryIsLiveAllCaps(r));
    EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), r), 1);  // twice: nothing to free
    KELPDrvDisable(h);
    handles_.clear();
  }
}

// A source of answers for the record's builder that a test controls.
struct FakeSource {
  LONG bitmapBytes = 64;
  DWORD listId = 0;  // this list answers `first`, then `second`
  LONG first = 2, second = 2;
  int calls = 0;
};

LONG FakeAsk(void* self, DWORD id, void* buffer, DWORD room) {
  auto* f = static_cast<FakeSource*>(self);
  if (id == 0) {
    if (buffer) std::memset(buffer, 0xFF, static_cast<size_t>(f->bitmapBytes));
    return f->bitmapBytes;
  }
  if (id != f->listId) return 1;
  ++f->calls;
  if (!buffer) return f->first;
  // Writes only the room the builder gave, whatever it claims.
  std::memset(buffer, 0x11, static_cast<size_t>(room) * 4);
  return f->second;
}

TEST(AllCapsBuild, RefusesAnswersThatDoNotFitTheirRoom) {
  struct Case {
    LONG bitmapBytes;
    DWORD listId;
    LONG first, second;
    bool built;
  } cases[] = {
      {64, 2, 2, 2, true},    // a list of two
      {64, 2, 2, 3, false},   // the second answer claims more than the room
      {64, 2, 2, 0, false},   // the second answer gives nothing
      {64, 2, -1, 0, true},   // a list the printer cannot give: entry left empty
      {64, 32, 0, 0, false},  // the stamp entries always hold the working stamp
      {65, 2, 2, 2, false},   // a bitmap larger than 64 bytes
      {0, 2, 2, 2, false},    // no bitmap
  };
  for (const Case& c : cases) {
    FakeSource f;
    f.bitmapBytes = c.bitmapBytes;
    f.listId = c.listId;
    f.first = c.first;
    f.second = c.second;
    AllCapsRecord* r = QryBuildAllCaps(16, FakeAsk, &f);
    EXPECT_EQ(r != nullptr, c.built) << c.listId << " " << c.first << " " << c.second;
    if (!r) continue;
    if (c.listId == 2) {
      EXPECT_EQ(r->count2, c.first > 0 ? c.first : 0);
    }
    EXPECT_LT(reinterpret_cast<uintptr_t>(r), uintptr_t{0x80000000});
    QryFreeAllCaps(r);
  }
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// A resolution the model's rules disable stays in the query library's
// resolution list: its job module answers event 30.
TEST_F(CapabilitiesTest, TheAllCapabilitiesRecordReadsTheDriverIniFlagsOnce) {
  // The record is one query: the driver INI's KELPAPIFunc1 (4: capability
  // 57, 512: capability 118) is read at its start. Flags written while it is
  // built, after its first few questions, show in the next query only.
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  int reads = 0;
  kelp::sandbox::BeforeCall("GetPrivateProfileStringW", [&reads] {
    if (++reads < 10) return false;
    SetApi(u"16", u"516");
    return true;
  });
  const int value = KELPDrvGetCaps(h, static_cast<int>(kAllCapsBuild), nullptr);
  kelp::sandbox::BeforeCall("GetPrivateProfileStringW", nullptr);
  EXPECT_GE(reads, 10) << "the flags were written while the record was built";
  ASSERT_GT(value, 0);
  auto* r = reinterpret_cast<AllCapsRecord*>(static_cast<uintptr_t>(static_cast<unsigned>(value)));
  EXPECT_EQ(r->cap57, 0);
  EXPECT_EQ(r->cap118, 0);
  EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), r), 1);
  EXPECT_EQ(KELPDrvGetCaps(h, 57, nullptr), 1) << "the next query reads them";
  EXPECT_EQ(KELPDrvGetCaps(h, 118, nullptr), 1);
}

TEST_F(CapabilitiesTest, ResolutionsTheRulesDisableStayListed) {
  ASSERT_TRUE(CopySampleFamily());
  ASSERT_TRUE(InstallVariantSampleDriver(u"KELP Rules", u"KC52RULE.KDS", ResolutionNeedsHardDiskEdits()));
  kelp::sandbox::PrinterSetup p;
  p.name = u"Rules";
  p.driver = u"KELP Rules";
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  SetApi(u"16");
  const int h = Enable(kQryNewestLevel, "Rules");
  ASSERT_NE(h, 0);
  DriverContext* c = Ctx(h);
  const DescOptionNode* node = DescFindOptionNode(opt::kdmDstResolutionW, c);
  OptionKey* key = OptFindKey(c, opt::kdmDstResolutionW);
  ASSERT_TRUE(node && key);
  EXPECT_NE(RuleIsValueDisabled(node, static_cast<WORD>(OptMapValueToChoice(c, key, 1200)), c), 0)
      << "no hard disk: the rules disable 1,200 dpi";
  EXPECT_EQ(Values(Query(h, 54)), (std::vector<DWORD>{600, 1200}));
}

}  // namespace
}  // namespace kelptest
