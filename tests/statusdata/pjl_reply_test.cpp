// PJL replies and device IDs parsed into the printer-information record:
// good replies, damaged and truncated ones, and the reply containers.
#include <gtest/gtest.h>

#include <algorithm>

#include "statusdata/pjl_reply.h"
#include "statusdata/pjl_tokenizer.h"
#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::Items;
using statustest::StatusLibraryTest;

// Feeds PJL replies and device-ID strings to the parsers and reads the results from the record's
// item lists. The sample replies at the top are shared by the direct parser tests, the container
// tests and the echo check. A container holds the reply texts and may also hold the query they
// answer, in which case the answers must be complete. Damaged, repeated and oversized input is
// covered as well, by error code and by what is left in the record.
KELP_API LPVOID WINAPI PatCreateQueryInfo(LPVOID, BYTE, DWORD);
KELP_API BOOL WINAPI PatSetCentroDataTo(LPVOID, DWORD, LPVOID, BYTE);

namespace {
// The number in brackets announces how many indented lines follow a heading, and the form feed
// closes the whole answer.
const char kConfig[] =
    "@PJL INFO CONFIG\r\n"
    "IN TRAYS [4 ENUMERATED]\r\n"
    "\tINTRAY1\r\n\tINTRAY2\r\n\tINTRAY3\r\n\tINTRAY4\r\n"
    "OUT TRAYS [1 ENUMERATED]\r\n"
    "\tOUTTRAYFINISH2250\r\n"
    "DUPLEX\r\n"
    "DISK\r\n"
    "MEMORY=268435456\r\n"
    "PUNCH [2 ENUMERATED]\r\n"
    "\tEU4\r\n\tJP2\r\n"
    "VERSION [3 ENUMERATED]\r\n"
    "\tFIRMWARE=1.20\r\n\tKODL=2.05\r\n\tPOSTSCRIPT=3.1\r\n"
    "\f";
// Five answers, each closed by its own form feed, that concern the same tray.
const char kInquire[] =
    "@PJL INQUIRE INTRAY1SIZE\r\nA4LONG\r\n\f"
    "@PJL INQUIRE INTRAY1QUANT\r\n3/5\r\n\f"
    "@PJL INQUIRE INTRAY1MEDIA\r\nRECYCLED\r\n\f"
    "@PJL INQUIRE INTRAY1\r\nLOCKED\r\n\f"
    "@PJL INQUIRE FRONTCOVERPRINTTRAY\r\nTRAY1\r\n\f";
const char kBins[] = "@PJL INFO OUTBINSTATUS\r\nUPPER=FULL\r\nFINISHERSHIFT=PAPEREXIST\r\nLOWER2=READY\r\n\f";
const char kEmul[] =
    "@PJL INFO KELP\r\nMEMORYUSAGE=USER\r\nOTHER=\"some text\"\r\nIMAGEROTATION=IMPOSSIBLE\r\n\f";

// Returns the option numbers in list order, so the tests check the order as well as the contents.
std::vector<uint16_t> Options(const PrnInfoEx* r) {
  std::vector<uint16_t> out;
  for (auto* d : Items<DeviceItem>(r->pDeviceInfo)) out.push_back(d->option);
  return out;
}
}  // namespace

TEST_F(StatusLibraryTest, ConfigurationReply) {
  PrnInfoEx* r = Record();
  ResInfoAddDeviceItem(r, 204);  // cleared by the new configuration
  EXPECT_EQ(ResParsePjlReply(kConfig, r), kOk);
  // The options follow the order of the reply: 101 and 102 for INTRAY3 and INTRAY4, 33 for the
  // finisher, 1 for DUPLEX, 3 for DISK and a single 133 for the two PUNCH lines. INTRAY1 and
  // INTRAY2 add none.
  EXPECT_EQ(Options(r), (std::vector<uint16_t>{101, 102, 33, 1, 3, 133}));
  std::vector<uint16_t> trays;
  for (auto* t : Items<TrayItem>(r->pTrayInfo)) trays.push_back(t->tray);
  // INTRAY1 is stored as tray 3, so INTRAY4 becomes 6.
  EXPECT_EQ(trays, (std::vector<uint16_t>{3, 4, 5, 6}));
  // The reply gives bytes and the record keeps kilobytes: 268435456 / 1024 = 262144.
  EXPECT_EQ(r->memory_kb, 262144);
  ASSERT_NE(r->pSYSVersion, nullptr);
  EXPECT_STREQ(r->pSYSVersion, "1.20");
  auto emuls = Items<EmulItem>(r->pLoadedEmul);
  // Three versions are announced but only two become emulation items, because FIRMWARE goes to the
  // system version alone. KODL and POSTSCRIPT are stored twice, as items 1 and 2 and in version
  // strings of their own.
  ASSERT_EQ(emuls.size(), 2u);
  EXPECT_EQ(emuls[0]->id, 1);
  EXPECT_STREQ(emuls[0]->version, "2.05");
  EXPECT_EQ(emuls[1]->id, 2);
  EXPECT_STREQ(r->pMainProgVersion, "2.05");
  EXPECT_STREQ(r->pKPSVersion, "3.1");
}

TEST_F(StatusLibraryTest, InquiryBinAndEmulationReplies) {
  PrnInfoEx* r = Record();
  EXPECT_EQ(ResParsePjlReply(kInquire, r), kOk);
  auto trays = Items<TrayItem>(r->pTrayInfo);
  // The answers about INTRAY1, and the cover answer naming TRAY1, meet in one item instead of
  // adding one each.
  ASSERT_EQ(trays.size(), 1u);
  EXPECT_EQ(trays[0]->tray, 3);
  EXPECT_EQ(trays[0]->paper, 8);
  // The quantity 3/5 is kept as a percentage: 3 * 100 / 5 = 60.
  EXPECT_EQ(trays[0]->remaining, 60);
  EXPECT_EQ(trays[0]->media, 2);
  EXPECT_EQ(trays[0]->flags, 1u | 4u);

  EXPECT_EQ(ResParsePjlReply(kBins, r), kOk);
  EXPECT_EQ(r->bin_word, 255u);
  std::vector<std::pair<int, int>> bins;
  for (auto* b : Items<OutBinItem>(r->pOutBinInfo)) bins.push_back({b->bin, b->state});
  // Pairs of bin and state: FULL is 2, PAPEREXIST is 1 and READY is 0. A bin that is merely ready
  // still gets an item.
  EXPECT_EQ(bins, (std::vector<std::pair<int, int>>{{1, 2}, {4, 1}, {38, 0}}));

  EXPECT_EQ(ResParsePjlReply(kEmul, r), kOk);
  auto uniq = Items<EmulUniqItem>(r->pEmulUniqInfo);
  ASSERT_EQ(uniq.size(), 1u);
  EXPECT_EQ(uniq[0]->id, 15);
  EXPECT_EQ(uniq[0]->memory_usage, 2);
  // The quotes around the value are not stored, and the space inside them does not end it.
  EXPECT_STREQ(uniq[0]->other, "some text");
  EXPECT_EQ(uniq[0]->rotation, 2);
}

TEST_F(StatusLibraryTest, DamagedRepliesStopWithAnError) {
  // kErrData stands for text that breaks off or breaks the grammar, kErrParam for a well-formed
  // line whose value cannot be used, such as MEMORY=lots. Text with no PJL in it is no error.
  struct Case {
    const char* reply;
    DWORD error;
  } cases[] = {
      {"@PJL INFO CONFIG\r\nIN TRAYS [3 ENUMERATED", kErrData},  // truncated
      {"@PJL INFO CONFIG\r\nIN TRAYS : 3\r\n\f", kErrData},      // a name without "=", "[" or a line end
      {"@PJL INFO CONFIG\r\nMEMORY=lots\r\n\f", kErrParam},      // not a number
      {"@PJL INFO CONFIG\r\nPUNCH [9 ENUMERATED]\r\n\f", kErrParam},
      {"@PJL INQUIRE INTRAY1SIZE\r\n\f", kErrData},
      {"@PJL", kErrData},
      {"@PJL INFO \"unterminated", kErrData},
      {"no pjl at all", kOk},
      {"", kOk},
  };
  for (const Case& c : cases) {
    // A fresh record per case keeps leftovers of one damaged reply from affecting the next.
    PrnInfoEx* r = Record();
    EXPECT_EQ(ResParsePjlReply(c.reply, r), c.error) << c.reply;
  }
  // A word longer than the buffer is cut, and the parse goes on.
  std::string longname = "@PJL INQUIRE INTRAY1MEDIA\r\n" + std::string(5000, 'X') + "\r\n\f";
  PrnInfoEx* r = Record();
  EXPECT_EQ(ResParsePjlReply(longname, r), kOk);
}

// Answers come from the device: one that repeats a line any number of times
// leaves a bounded record. A bin or an option answered again keeps one item
// (a bin takes its later state); a list that reaches its limit takes no
// further items; the counts follow the lists.
TEST_F(StatusLibraryTest, RepeatedAnswersLeaveABoundedRecord) {
  // Writes the heading once, the line n times and one form feed, so the parser sees a single very
  // long answer.
  auto repeat = [](const char* head, const char* line, int n) {
    std::string text = head;
    for (int i = 0; i < n; ++i) text += line;
    return text + "\f";
  };
  struct Case {
    const char* what;
    std::string reply;
    InfoList list;
    uint32_t items;
  };
  // The announced counts disagree with the lines on purpose: 2 trays are announced and 40000 lines
  // follow, or 4294967295 versions and 20000 lines. Repeated options merge into 2 items, while
  // repeated versions do not merge and are stopped by the list limit.
  const Case cases[] = {
      {"bins",
       repeat("@PJL INFO OUTBINSTATUS\r\n", "UPPER=FULL\r\nLOWER=READY\r\n", 20000) +
           "@PJL INFO OUTBINSTATUS\r\nUPPER=READY\r\nUPPER=PAPEREXIST\r\n\f",
       InfoList::OutBinInfo, 1},
      {"options",
       repeat("@PJL INFO CONFIG\r\nIN TRAYS [2 ENUMERATED]\r\n", "\tINTRAY3\r\n\tINTRAY4\r\n", 20000),
       InfoList::DeviceInfo, 2},
      {"versions", repeat("@PJL INFO CONFIG\r\nVERSION [4294967295 ENUMERATED]\r\n", "\tK16=1.0\r\n", 20000),
       InfoList::LoadedEmul, kInfoListMaxItems},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrnInfoEx* r = Record();
    EXPECT_EQ(ResParsePjlReply(c.reply, r), kOk);
    ListField f = ResInfoListField(r, c.list);
    EXPECT_EQ(*f.count, c.items);
    // Walking the chain must find as many items as the counter says; either check alone would miss
    // a counter that has drifted from its list.
    EXPECT_EQ(Items<ItemHeader>(*f.head).size(), c.items);
  }
  PrnInfoEx* r = Record();
  ASSERT_EQ(ResParsePjlReply(cases[0].reply, r), kOk);
  auto bins = Items<OutBinItem>(r->pOutBinInfo);
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(bins[0]->bin, 1);
  // Bin 1 was FULL, then READY (0), then PAPEREXIST (1).
  EXPECT_EQ(bins[0]->state, 1) << "the later answer counts";
}

TEST_F(StatusLibraryTest, DeviceIds) {
  PrnInfoEx* r = Record();
  // In the STS field slashes separate the codes, the number after the comma gives the readiness,
  // and a text may follow. Here 1 means ready; in the second ID below 2 means not ready.
  EXPECT_EQ(
      ResParseDeviceId("MFG:Orlix;MDL:KELP 4520;DES:Colour printer;CMD:KELP,PJL;STS:30013/40012,1,Toner;"
                       "KIJ:123456/80/40",
                       r),
      kOk);
  EXPECT_STREQ(r->pMakerName, "Orlix");
  EXPECT_STREQ(r->pModelName, "KELP 4520");
  EXPECT_STREQ(r->pDescription, "Colour printer");
  EXPECT_EQ(r->model_number, 255);
  auto st = Items<EngineStatusItem>(r->pEngineStatus);
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0]->code, 30013u);
  EXPECT_EQ(st[1]->code, 40012u);
  EXPECT_STREQ(st[1]->text, "Toner");
  EXPECT_EQ(r->ready, 1);
  EXPECT_EQ(r->not_ready, 0);
  EXPECT_EQ(r->error_present, 1);
  auto counters = Items<CounterItem>(r->pCounterInfo);
  ASSERT_EQ(counters.size(), 1u);
  // Only the first of the three KIJ numbers becomes a counter item.
  EXPECT_EQ(counters[0]->value, 123456);
  // Codes that are no numbers or do not fit 32 bits are passed over.
  EXPECT_EQ(ResParseDeviceId("STS:99999999999/x1/10001,2", r), kOk);
  st = Items<EngineStatusItem>(r->pEngineStatus);
  // The two codes of the first ID are gone: a new STS field replaces the status list. Of its three
  // entries only 10001 is usable, since 99999999999 is above 4294967295 and x1 is no number.
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0]->code, 10001u);
  EXPECT_EQ(r->not_ready, 1);
  EXPECT_EQ(r->error_present, 0);
}

TEST_F(StatusLibraryTest, ReplyContainers) {
  PrnInfoEx* r = Record();
  // This query asks for the configuration and the device ID, so a reply that carries it has to
  // answer both.
  auto* query = static_cast<PatQueryNode*>(PatCreateQueryInfo(r, 2, 4 | 2));
  ASSERT_NE(query, nullptr);
  // Builds a reply root owned by the fixture; a null argument leaves that child out. The lengths
  // include the terminating zero.
  auto reply_with = [&](const char* pjl, const char* id) {
    auto* replies = Keep(NodeCreate(kTagReply, nullptr, 0));
    if (pjl) NodeLink(replies, NodeCreate(kTagPjlText, pjl, static_cast<uint32_t>(strlen(pjl) + 1)));
    if (id) NodeLink(replies, NodeCreate(kTagDeviceId, id, static_cast<uint32_t>(strlen(id) + 1)));
    return replies;
  };
  // Good: the query travels in the reply container with both answers.
  auto* good = reply_with(kConfig, "MDL:KELP 4520;STS:10001,1,;");
  // The query was never handed to Keep, so from here on it is owned through the reply container
  // and freed with it.
  ASSERT_TRUE(NodeLink(good, query));
  EXPECT_TRUE(PatSetCentroDataTo(good, 0, r, 2));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(Options(r), (std::vector<uint16_t>{102, 33, 1, 3, 133}))
      << "the tray 3 bank gives way to the 3 and 4 bank";
  EXPECT_STREQ(r->pModelName, "KELP 4520");

  // Incomplete: no form feed after the answer, or no device ID.
  PrnInfoEx* r2 = Record();
  auto* query2 = Keep(static_cast<PatQueryNode*>(PatCreateQueryInfo(r2, 2, 4 | 2)));
  // The array size includes the terminating zero, so taking off 2 drops that zero and the form
  // feed.
  std::string no_ff(kConfig, sizeof kConfig - 2);
  auto* holder = reply_with(no_ff.c_str(), "MDL:x;");
  NodeLink(holder, query2);
  // The query now hangs under holder, which the fixture also frees. Left in nodes_, it would be
  // freed twice.
  nodes_.erase(std::find(nodes_.begin(), nodes_.end(), query2));
  EXPECT_FALSE(PatSetCentroDataTo(holder, 0, r2, 2));
  EXPECT_EQ(GetLastError(), kErrIncomplete);
  auto* no_id = reply_with(kConfig, nullptr);
  NodeLink(no_id, static_cast<PatQueryNode*>(PatCreateQueryInfo(r2, 2, 4 | 2)));
  EXPECT_FALSE(PatSetCentroDataTo(no_id, 0, r2, 2));
  EXPECT_EQ(GetLastError(), kErrIncomplete);

  // Containers: the tag, the emulation reply's value 15, a reply without data.
  auto* wrong = Keep(NodeCreate(kTagInformation, nullptr, 0));
  EXPECT_FALSE(PatSetCentroDataTo(wrong, 0, r2, 2));
  EXPECT_EQ(GetLastError(), kErrParam);
  uint32_t fifteen = 15, fourteen = 14;
  auto* emul = Keep(NodeCreate(kTagEmulReply, &fifteen, 4));
  NodeLink(emul, NodeCreate(kTagPjlText, kEmul, sizeof kEmul));
  // No query is linked here, and the reply is accepted without one.
  EXPECT_TRUE(PatSetCentroDataTo(emul, 0, r2, 2));
  auto* emul14 = Keep(NodeCreate(kTagEmulReply, &fourteen, 4));
  EXPECT_FALSE(PatSetCentroDataTo(emul14, 0, r2, 2));
  EXPECT_EQ(GetLastError(), kErrParam);
  auto* empty = Keep(NodeCreate(kTagReply, nullptr, 0));
  NodeLink(empty, NodeCreate(kTagPjlText, nullptr, 0));
  EXPECT_FALSE(PatSetCentroDataTo(empty, 0, r2, 2));
  EXPECT_EQ(GetLastError(), kErrParam);
  // A grammar error keeps what was parsed and reports 13.
  auto* damaged = reply_with("@PJL INFO CONFIG\r\nDUPLEX\r\nMEMORY=", nullptr);
  PrnInfoEx* r3 = Record();
  EXPECT_FALSE(PatSetCentroDataTo(damaged, 0, r3, 2));
  EXPECT_EQ(GetLastError(), kErrData);
  // DUPLEX was read before the text broke off at MEMORY=, so its option 1 stays.
  EXPECT_EQ(Options(r3), (std::vector<uint16_t>{1}));
}

TEST(PjlEcho, EveryArgumentAnsweredAndEnded) {
  const std::string q = "\x1b%-12345X@PJL\r\n@PJL INFO CONFIG\r\n@PJL INFO OUTBINSTATUS\r\n\x1b%-12345X";
  EXPECT_EQ(ResCheckPjlEcho(q, std::string(kConfig) + kBins), kOk);
  // The query asks for two things. The first reply answers only the configuration; the next one
  // repeats both request lines but ends neither with a form feed.
  EXPECT_EQ(ResCheckPjlEcho(q, kConfig), kErrIncomplete);
  EXPECT_EQ(ResCheckPjlEcho(q, "@PJL INFO CONFIG\r\n@PJL INFO OUTBINSTATUS\r\n"), kErrIncomplete);
}
