// Status codes to messages: tables, top codes, code mapping, part lists and
// localized strings read from the library's resources.
#include <gtest/gtest.h>

#include <set>

#include "statusdata/status_codes.h"
#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::StatusLibraryTest;

// These tests follow a status code through each stage on its way to a message. The tables are
// checked first, then the choice of the top codes by priority, then the mapping of a code to
// message and part pairs, and last the finished text from the exports. The table tests run without
// the fixture because they load no strings, while the others need the library module for its
// resources. Error cases read the last error right after the call that set it.
KELP_API BOOL WINAPI PatGetStatusString(DWORD, LPVOID, BYTE, BYTE, LPSTR, LPDWORD);
KELP_API BOOL WINAPI PatSetLocale(LPCSTR);
KELP_API BOOL WINAPI PatGetDeviceName(DWORD, LPCVOID, BYTE, LPSTR, LPDWORD);

TEST(StatusTables, RowCountsAndEveryMessageHasStrings) {
  EXPECT_EQ(ResFindPriorityTable(1).count, 149u);
  // With the high bit set, the count is that of kind 1 (149), not the 74 of plain kind 4.
  EXPECT_EQ(ResFindPriorityTable(0x80000004).count, 149u);
  EXPECT_EQ(ResFindPriorityTable(8).count, 112u);
  EXPECT_EQ(ResFindPriorityTable(4).count, 74u);
  EXPECT_EQ(ResFindPriorityTable(2).count, 24u);
  EXPECT_EQ(ResFindPriorityTable(0x8000).count, 0u);
  EXPECT_EQ(ResCodeMapTable(1).count, 171u);
  EXPECT_EQ(ResCodeMapTable(0x80000001).count, 60u);
  EXPECT_EQ(ResFindMessageTable(1).count, 171u);
  EXPECT_EQ(ResFindMessageTable(0x80000001).count, 53u);
  EXPECT_EQ(ResPartOrder().count, 30u);
  for (uint32_t kind : {1u, 0x80000001u}) {
    auto map = ResCodeMapTable(kind);
    auto msgs = ResFindMessageTable(kind);
    // A set drops duplicates, so equal sizes prove that each message code has a single row.
    std::set<int32_t> codes;
    for (size_t i = 0; i < msgs.count; ++i) codes.insert(msgs.rows[i].code);
    EXPECT_EQ(codes.size(), msgs.count) << "no code twice";
    for (size_t i = 0; i < map.count; ++i) {
      EXPECT_TRUE(codes.count(map.rows[i].message)) << map.rows[i].pattern;
      // Part 0 means the message names no part. Any other part must occur in the part order.
      bool known = map.rows[i].part == 0;
      for (size_t k = 0; k < ResPartOrder().count; ++k)
        known = known || ResPartOrder().rows[k] == map.rows[i].part;
      EXPECT_TRUE(known) << map.rows[i].pattern;
    }
  }
  auto m1 = ResFindMessageTable(1);
  // String ids are not simply the row index plus a constant: row 112 has 1112 but row 113 has
  // 1114. These rows catch a shift on either side of the gap.
  EXPECT_EQ(m1.rows[112].short_id, 1112);
  EXPECT_EQ(m1.rows[113].short_id, 1114);
  EXPECT_EQ(m1.rows[170].long_id, 2172);
}

TEST(StatusTables, PriorityExactBeforePattern) {
  auto t = ResFindPriorityTable(1);
  // A lower number means a more urgent code. 41007 has no row of its own and falls to the pattern
  // 410yy with 840, while a code that matches nothing gets kNoPriority.
  EXPECT_EQ(ResGetCodePriority(t, 30013), 1790);
  EXPECT_EQ(ResGetCodePriority(t, 10001), 3000);
  EXPECT_EQ(ResGetCodePriority(t, static_cast<uint32_t>(-254)), 1);
  EXPECT_EQ(ResGetCodePriority(t, 41000), 830) << "exact row beats 410yy";
  EXPECT_EQ(ResGetCodePriority(t, 41007), 840);
  EXPECT_EQ(ResGetCodePriority(t, 99999), kNoPriority);
  // Each letter stands for exactly one digit, so a longer code does not match.
  EXPECT_TRUE(ResMatchCodePattern("464yy", "46412"));
  EXPECT_FALSE(ResMatchCodePattern("464yy", "464123"));
}

TEST_F(StatusLibraryTest, TopCodesAndMapping) {
  // The cases cover a clear winner (1790 before 3000), two codes of equal priority that are both
  // returned, a silent printer whose flag displaces all other codes, and an unknown code that is
  // still returned when it is alone.
  struct Case {
    std::vector<uint32_t> codes;
    bool no_response;
    std::vector<uint32_t> top;
  } cases[] = {
      {{10001, 30013}, false, {30013}},
      {{40013, 40012}, false, {40012, 40013}},
      {{10001, 40012}, true, {static_cast<uint32_t>(-254)}},
      {{77777}, false, {77777}},
  };
  for (const Case& c : cases) {
    PrnInfoEx* r = Record();
    for (uint32_t code : c.codes) ResInfoAddEngineStatus(r, code, "");
    r->no_response = c.no_response;
    StatusSource src{1, *r};
    std::vector<uint32_t> top;
    EXPECT_EQ(ResSelectTopCodes(src, top), kOk);
    EXPECT_EQ(top, c.top);
  }
  StatusSource machine{0x8000, *Record()};
  std::vector<uint32_t> top;
  EXPECT_EQ(ResSelectTopCodes(machine, top), kErrMissing);

  // Each expected pair is a message code and a part, in the order the mapping must yield them. The
  // message may differ from the status code: 46012 becomes 46000 with part 6.
  struct Map {
    uint32_t code;
    std::vector<uint16_t> options;
    std::vector<std::pair<int32_t, int32_t>> entries;
  } maps[] = {
      {46012, {}, {{46000, 6}}},
      {41000, {}, {{1041000, 6}}},
      {41007, {}, {{41000, 6}}},
      {40012, {}, {{40012, 19}, {40012, 14}}},
      {40341, {33}, {{40341, 3}}},
      {40341, {}, {{40341, 4}}},
      {40392, {}, {{1040392, 18}}},
      {40540, {33}, {{40540, 17}}},
      {42005, {26}, {{42005, 17}, {42005, 24}, {42005, 30}}},
      {static_cast<uint32_t>(-254), {}, {{-254, 0}}},
  };
  for (const Map& m : maps) {
    PrnInfoEx* r = Record();
    // Installed items steer the mapping, so 40341 appears twice in the table, once with item 33
    // and once without.
    for (uint16_t o : m.options) ResInfoAddDeviceItem(r, o);
    StatusSource src{1, *r};
    StatusEntries out;
    ResMapStatusCode(src, m.code, out);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (auto& e : out) got.push_back({e.message, e.part});
    EXPECT_EQ(got, m.entries) << m.code;
  }
  // The first "SC" is followed by a space and not by digits, so the search has to go on to the
  // next one.
  EXPECT_EQ(ResExtractServiceCode("Error SC 1 then SC542"), "SC542");
  EXPECT_EQ(ResExtractServiceCode("no code"), "");
}

namespace {
std::string StatusText(PatQueryNode* container, DWORD kind, BYTE form, DWORD* error = nullptr) {
  char buf[600];
  DWORD size = sizeof buf;
  BOOL ok = PatGetStatusString(kind, container, 3, form, buf, &size);
  // The error is fetched before the string is built, so that no later call can overwrite it.
  if (error) *error = GetLastError();
  return ok ? std::string(buf) : std::string("<failed>");
}
}  // namespace

TEST_F(StatusLibraryTest, MessagesWithPartLists) {
  auto* c = Container(Printer({10001, 30013}));
  EXPECT_EQ(StatusText(c, 1, 1), "Toner Empty");
  std::string long_text = StatusText(c, 1, 2);
  // The long form ends with the part list, so its last four characters are the colour.
  EXPECT_EQ(long_text.substr(long_text.size() - 4), "Cyan");

  auto* grouped = Container(Printer({40013, 40012}));
  EXPECT_EQ(StatusText(grouped, 1, 2),
            "The toner cartridge is not set correctly. \nOpen Upper Right Cover and check the toner "
            "cartridge: Cyan, "
            "Black");

  PrnInfoEx* silent = Printer({40012});
  // The flag outranks the toner code that the record still carries.
  silent->no_response = 1;
  EXPECT_EQ(StatusText(Container(silent), 1, 1), "No Response from Machine");

  // Code 13000 is given twice, yet its tray may appear only once in the list.
  auto* trays = Container(Printer({13000, 13500, 13000}));
  EXPECT_EQ(StatusText(trays, 1, 2), "The following paper source tray(s) is empty: \nTray 4, Tray 3 (LCT)");

  PrnInfoEx* service = Record();
  ResInfoAddEngineStatus(service, 40800, "Engine error SC542");
  EXPECT_EQ(StatusText(Container(service), 1, 1), "Call Service Center");
  // Only the long form carries the service code, taken from the status text "Engine error SC542".
  std::string sc = StatusText(Container(service), 1, 2);
  EXPECT_EQ(sc.substr(sc.size() - 5), "SC542");

  // The second status set: the toner message lists the cover and the colour in both places.
  auto* set2 = Container(Printer({30013}));
  EXPECT_EQ(StatusText(set2, 0x80000001, 2),
            "Toner has run out. \nOpen the indicated cover, and then replace the Toner Cartridge.\nUpper "
            "Right Cover, "
            "Cyan:Upper Right Cover, Cyan");
}

TEST_F(StatusLibraryTest, LocalesAndErrors) {
  auto* c = Container(Printer({10001}));
  // Some names are in lower case on purpose of the check: the locale must be accepted in either
  // case.
  struct Lang {
    const char* name;
    const char* ready;
  } langs[] = {{"de", "Betriebsbereit"}, {"FR", "Opérationnel"},   {"it", "Operativa"},
               {"ES", "Operativa"},      {"NL", "Operationeel"},   {"SV", "I drift"},
               {"DA", "Driftsklar"},     {"NO", "I drift"},        {"CS", "V provozu"},
               {"PT", "Operacional"},    {"PL", "Gotowe do pracy"}};
  for (const Lang& l : langs) {
    ASSERT_TRUE(PatSetLocale(l.name));
    std::string text = StatusText(c, 1, 1);
    // The texts come in the language's ANSI code page (1252 or 1250).
    std::string ready = l.ready;
    // This is the only expected text here with a character beyond ASCII. It is UTF-8 in the
    // source, but the library returns the single byte 0xE9 of code page 1252.
    if (ready == "Opérationnel") ready = "Op\xE9rationnel";
    EXPECT_EQ(text, ready) << l.name;
  }
  ASSERT_TRUE(PatSetLocale("ZH_TW"));
  EXPECT_EQ(StatusText(c, 1, 1).size(), 8u) << "four double-byte characters of code page 950";
  ASSERT_TRUE(PatSetLocale("JP"));
  std::string ja = StatusText(c, 1, 1);
  EXPECT_EQ(ja.size(), 8u) << "four double-byte characters of code page 932";
  DWORD error = 0;
  // These locales are accepted by name but have no texts, so the failure appears only when a
  // message is requested.
  for (const char* name : {"HU", "FI"}) {
    ASSERT_TRUE(PatSetLocale(name));
    EXPECT_EQ(StatusText(c, 1, 1, &error), "<failed>");
    EXPECT_EQ(error, kErrMissing);
  }
  // An unknown name and a null pointer are told apart by their error codes.
  EXPECT_FALSE(PatSetLocale("English"));
  EXPECT_EQ(GetLastError(), kErrLocale);
  EXPECT_FALSE(PatSetLocale(nullptr));
  EXPECT_EQ(GetLastError(), kErrParam);
  // The size expected further down is that of the English text, so English must be selected from
  // here on. Success also resets the last error to 0.
  ASSERT_TRUE(PatSetLocale("en"));
  EXPECT_EQ(GetLastError(), 0u);

  EXPECT_EQ(StatusText(c, 0x8000, 1, &error), "<failed>");
  EXPECT_EQ(error, kErrMemory) << "the machine kind has no priority table, so no entries are collected";
  // A null buffer serves to ask for the size: the call fails with kErrBuffer and size becomes 12,
  // the 11 characters of "Operational" plus the terminator.
  DWORD size = 0;
  EXPECT_FALSE(PatGetStatusString(1, c, 3, 1, nullptr, &size));
  EXPECT_EQ(GetLastError(), kErrBuffer);
  EXPECT_EQ(size, sizeof("Operational"));
  EXPECT_FALSE(PatGetStatusString(1, c, 2, 1, nullptr, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
  EXPECT_FALSE(PatGetStatusString(3, c, 3, 1, nullptr, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
  PrnInfoEx* old = Printer({10001});
  // Records are created with version 404; one version lower is already refused.
  old->version = 403;
  EXPECT_FALSE(PatGetStatusString(1, Container(old), 3, 1, nullptr, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST_F(StatusLibraryTest, DeviceNames) {
  char buf[256];
  DWORD size = sizeof buf;
  ASSERT_TRUE(PatGetDeviceName(1, "Bypass Tray", 0x97, buf, &size));
  EXPECT_STREQ(buf, "Bypass Tray");
  EXPECT_EQ(size, 12u);
  // The export writes the needed size back, so the variable must be reset before each call.
  size = sizeof buf;
  EXPECT_FALSE(PatGetDeviceName(1, "Bypass Tray", 0x96, buf, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
  size = sizeof buf;
  ASSERT_TRUE(PatGetDeviceName(2, "Finisher Booklet Tray", 0x97, buf, &size));
  EXPECT_STREQ(buf, "Finisher Booklet Tray");
  // Type 3 looks the name up by a numeric code, passed by address and with 0x96, whereas types 1
  // and 2 take a name with 0x97.
  DWORD code = 537;
  size = sizeof buf;
  ASSERT_TRUE(PatGetDeviceName(3, &code, 0x96, buf, &size));
  EXPECT_STREQ(buf, "Punch Unit (4 holes)");
  // Three bytes are too few, so the call reports the full need: 20 characters plus the terminator
  // make 21.
  size = 3;
  EXPECT_FALSE(PatGetDeviceName(3, &code, 0x96, buf, &size));
  EXPECT_EQ(GetLastError(), kErrBuffer);
  EXPECT_EQ(size, 21u);
}
