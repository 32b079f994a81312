// Driver-query sessions: API-version negotiation with the driver INI, the
// level KELPDrvInit sets, the support bitmaps by level, handles checked
// against the live sessions, the last error and the level under two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"
#include "exclude/query/query_support.h"
#include "tests/exclude/query_session_fixture.h"

namespace kelptest {
namespace {

TEST_F(QuerySessionTest, ApiVersionFromOldAndNewDriverIni) {
  InstallPrinter(u"Office");
  installed_ = true;
  struct Case {
    const char16_t* key;  // null: no KELPAPIVer
    int levelBefore;
    int version;
    int levelAfter;
  } cases[] = {
      {nullptr, 12, 3, 3},  // an old driver INI without the section
      {u"2", 12, 2, 2},     // an old version lowers the level too
      {u"40", 7, 16, 7},    // a newer version than this library knows
      {u"10", 5, 10, 5},    // a new version leaves the level alone
      {u"-1", 9, 3, 3},     // written as the default: version 3
  };
  for (const Case& c : cases) {
    SetApi(c.key);
    QrySetCurrentLevel(c.levelBefore);
    EXPECT_EQ(KELPDrvCheckAPIVer("Office"), c.version) << (c.key ? "set" : "absent");
    EXPECT_EQ(QryApiVersion(), c.version);
    EXPECT_EQ(QryCurrentLevel(), c.levelAfter);
  }
  // No name, an empty name: 0 and nothing changes.
  QrySetCurrentLevel(6);
  EXPECT_EQ(KELPDrvCheckAPIVer(nullptr), 0);
  EXPECT_EQ(KELPDrvCheckAPIVer(""), 0);
  EXPECT_EQ(QryApiVersion(), 3);
  // A printer that does not exist has no driver INI: version 3.
  EXPECT_EQ(KELPDrvCheckAPIVer("Nowhere"), 3);
}

TEST_F(QuerySessionTest, InitLowersButNeverRaisesTheLevel) {
  QrySetApiVersion(16);
  const KELPDrvInitRecord ten = {77, 10}, twenty = {0, 20}, negative = {0, -4};
  EXPECT_EQ(KELPDrvInit(1, &ten), 1);
  EXPECT_EQ(QryCurrentLevel(), 10);
  EXPECT_EQ(KELPDrvInit(1, &twenty), 1);
  EXPECT_EQ(QryCurrentLevel(), 16);
  EXPECT_EQ(KELPDrvInit(0, &ten), 0);
  EXPECT_EQ(QryCurrentLevel(), 16);
  EXPECT_EQ(KELPDrvInit(1, nullptr), 0);
  EXPECT_EQ(QryCurrentLevel(), 16);
  // A level below 0 reads the limit tables as level 0: no ids.
  EXPECT_EQ(KELPDrvInit(1, &negative), 1);
  EXPECT_EQ(QryCapIdLimit(0), 0u);
  EXPECT_EQ(QryStatusIdLimit(1), 0u);
  QrySetApiVersion(8);
  EXPECT_EQ(KELPDrvInit(1, &twenty), 1);
  EXPECT_EQ(QryCurrentLevel(), 8);
}

TEST_F(QuerySessionTest, SupportBitmapsByLevel) {
  struct Case {
    int level;
    int kind;
    DWORD id;
    int supported;
  } cases[] = {
      {5, kQryStatusItems, 36, 1},    {5, kQryStatusItems, 37, 0},          {5, kQryStatusItems, 257, 0},
      {6, kQryStatusItems, 257, 1},   {6, kQryStatusItems, 264, 1},         {6, kQryStatusItems, 263, 0},
      {6, kQryStatusItems, 45, 1},    {6, kQryStatusItems, 46, 0},          {16, kQryStatusItems, 79, 1},
      {16, kQryStatusItems, 80, 0},   {16, kQryStatusItems, 44, 0},         {16, kQryStatusItems, 269, 1},
      {16, kQryStatusItems, 270, 0},  {3, kQryCapabilities, 56, 1},         {3, kQryCapabilities, 57, 0},
      {16, kQryCapabilities, 58, 0},  {16, kQryCapabilities, 68, 0},        {16, kQryCapabilities, 127, 1},
      {16, kQryCapabilities, 128, 0}, {16, kQryCapabilities, 273, 0},       {16, kQryCapabilities, 282, 1},
      {0, kQryCapabilities, 1, 0},    {0, kQryCapabilities, 0x30000, 1},    {16, kQryCapabilities, 0, 0},
      {16, kQryCapabilities, 513, 0}, {16, kQryStatusItems, 0xFFFFFFFF, 0},
  };
  for (const Case& c : cases) {
    QryBuildSupportBitmaps(c.level);
    EXPECT_EQ(QryIsSupported(c.kind, c.id) != 0, c.supported != 0)
        << "level " << c.level << " kind " << c.kind << " id " << c.id;
  }
  // The bitmap's bit order: id 1 is the top bit of byte 0.
  QryBuildSupportBitmaps(5);
  BYTE bits[kQryBitmapBytes] = {};
  QryGetSupportBitmap(kQryStatusItems, bits);
  EXPECT_EQ(bits[0], 0xFF);
  EXPECT_EQ(bits[4], 0xF0);  // 33-36
  EXPECT_EQ(bits[5], 0x00);
}

TEST_F(QuerySessionTest, SessionOpensAQueryContextAndItsHandleIsChecked) {
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->work->kind & kCtxKindDriverQuery, kCtxKindDriverQuery);
  // The printer is open only during a query.
  EXPECT_EQ(ctx->printer, nullptr);
  QrySession* s = QryLookupSession(h);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->block, nullptr);
  EXPECT_EQ(s->block->statusStateIds, 269u);
  EXPECT_NE(s->block->statusState, nullptr);
  ASSERT_NE(s->block->qualitySnapshot, nullptr);
  EXPECT_EQ(std::memcmp(s->block->qualitySnapshot, ctx->settings, OptSettingsBlockSize()), 0);
  EXPECT_EQ(s->block->chapterCount, static_cast<DWORD>(RawOf(h, opt::wdmChapterMax)) + 1);
  EXPECT_EQ(QrySessionOfContext(ctx), s);
  EXPECT_EQ(QryHandleOfContext(ctx), h);
  {
    QryPrinterScope printer(ctx);
    EXPECT_TRUE(printer.ok());
    EXPECT_EQ(ctx->printer, printer.printer());
  }
  EXPECT_EQ(ctx->printer, nullptr);
  // A second session has a handle of its own.
  const int h2 = Enable();
  ASSERT_NE(h2, 0);
  EXPECT_NE(h2, h);
  EXPECT_NE(Ctx(h2), ctx);
  // Withdrawn, forged and zero handles name no session.
  EXPECT_EQ(KELPDrvDisable(h2), 1);
  for (int bad : {h2, h + 1000, -1, 0}) {
    EXPECT_EQ(QryLookupSession(bad), nullptr) << bad;
    EXPECT_EQ(KELPDrvGetLastError(bad), -1) << bad;
    EXPECT_EQ(QrySetLastError(bad, 5), 0) << bad;
    EXPECT_EQ(QryStatusGate(bad, 1), nullptr) << bad;
    EXPECT_EQ(KELPDrvDisable(bad), 1) << bad;
  }
  EXPECT_EQ(Ctx(h), ctx);
}

TEST_F(QuerySessionTest, EnableFailsWithoutAPrinter) {
  Enable();
  for (const char* name : {static_cast<const char*>(nullptr), "", "No such printer"})
    EXPECT_EQ(KELPDrvEnable(name), 0) << (name ? name : "(null)");
  // A name longer than a printer name can be is refused, not cut.
  const std::string longName(400, 'x');
  EXPECT_EQ(KELPDrvEnable(longName.c_str()), 0);
}

TEST_F(QuerySessionTest, LastErrorIsKeptOnlyAboveLevel8) {
  const int h = Enable(8);
  ASSERT_NE(h, 0);
  EXPECT_EQ(QrySetLastError(h, kQryErrGeneral), 0);
  EXPECT_EQ(KELPDrvGetLastError(h), -1);
  QrySetCurrentLevel(9);
  EXPECT_EQ(KELPDrvGetLastError(h), 0);
  EXPECT_EQ(QrySetLastError(h, kQryErrGeneral), 1);
  EXPECT_EQ(KELPDrvGetLastError(h), 100);
  // The status gate: unsupported ids store error 2.
  QryBuildSupportBitmaps(16);
  for (DWORD id : {37u, 44u, 263u, 0u, 300u}) {
    QrySetLastError(h, 0);
    EXPECT_EQ(QryStatusGate(h, id), nullptr) << id;
    EXPECT_EQ(KELPDrvGetLastError(h), 2) << id;
  }
  EXPECT_EQ(QryStatusGate(h, 1), Ctx(h));
}

TEST_F(QuerySessionTest, EnableWritesTheOwnQualityEntryAndTheWorkingStamp) {
  ASSERT_NE(Enable(), 0);
  DriverContext* ctx = Ctx(handles_[0]);
  WCHAR key[kListKeyChars] = {}, own[MAX_PATH + 1] = {};
  struct Case {
    const char16_t* first;  // quality entry 0's file
    const char16_t* own;    // entry 128 after the next enable
  } cases[] = {
      {u"KC52Q001.ksq", u"KC52Q00y.ksq"},
      {u"dir.x\\name.v1.ksq", u"dir.x\\name.vy.ksq"},  // the last dot counts
      {u".ksq", u""},                                  // nothing before the dot: nothing written
      {u"nodot", u""},
  };
  for (const Case& c : cases) {
    ListMakeQualityKey(key, 128);
    ListWriteValue(ctx, key, nullptr);
    ListMakeQualityKey(key, 0);
    ListWriteValue(ctx, key, Wide(c.first));
    const int h = KELPDrvEnable("Office");
    ASSERT_NE(h, 0);
    handles_.push_back(h);
    ListMakeQualityKey(key, 128);
    ListReadValue(Ctx(h), key, own, MAX_PATH + 1);
    EXPECT_EQ(U16(own), std::u16string(c.own));
  }
  EXPECT_EQ(QryWorkingStampPresent(ctx), 1);
}

// The level is process-wide: a thread that lowers and raises it while another
// reads the limits never lets the reader see a value it did not write.
TEST_F(QuerySessionTest, CurrentLevelUnderTwoThreads) {
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      QrySetCurrentLevel(i % 2 ? 5 : 12);
      QryBuildSupportBitmaps(i % 2 ? 5 : 12);
    }
    stop = true;
  });
  std::thread reader([&] {
    while (!stop) {
      const int level = QryCurrentLevel();
      if (level != 5 && level != 12 && level != kQryInitialLevel) ++torn;
      // Ids present at both levels stay supported through every rebuild.
      if (!QryIsSupported(kQryStatusItems, 36) || !QryIsSupported(kQryCapabilities, 57)) ++torn;
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // Two threads opening sessions at once get distinct live handles.
  Enable();
  int a = 0, b = 0;
  std::thread t1([&] { a = KELPDrvEnable("Office"); });
  std::thread t2([&] { b = KELPDrvEnable("Office"); });
  t1.join();
  t2.join();
  handles_.push_back(a);
  handles_.push_back(b);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(QryContextOf(a), QryContextOf(b));
}

}  // namespace
}  // namespace kelptest
