#include <string>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/tables/option_ids.h"
#include "tests/common/assembly/context_fixture.h"

namespace ctxtest {
namespace {

// Three modules that log what reaches them; the one named in `answers`
// answers events 7 and action 9 and window message 5.
struct Modules {
  // Static, since the modules are plain functions without an object. An entry holds the kind, the
  // number and the module's index: "e7@1" is event 7 at module 1.
  static inline std::vector<std::string> log;
  // Index of the module that answers, 0 to 2; -1 lets every call run through all three.
  static inline int answering = -1;

  // Counts its calls in the first byte of the private block, so a test can tell whether two
  // contexts share a block. For the load event module 1 only clears the answer word and still
  // returns 0, so the event is not taken as answered.
  template <int N>
  static int Event(DriverContext*, DWORD event, void* params, void* block) {
    log.push_back("e" + std::to_string(event) + "@" + std::to_string(N));
    static_cast<BYTE*>(block)[0]++;
    if (event == kEventLoadStored && N == 1) UcfEventParams<kEventLoadStored>(params)->result = 0;
    return event == kEventPreviewDrawn && answering == N;
  }
  template <int N>
  static int Action(DriverContext*, WORD action, void*) {
    log.push_back("a" + std::to_string(action) + "@" + std::to_string(N));
    return action == 9 && answering == N;
  }
  // Answers with 42 rather than 1, so that the caller's result shows the module's own value and
  // cannot be confused with the hook's 1.
  template <int N>
  static int Ui(DriverContext*, DialogDesc*, DialogItem*, DWORD message, WPARAM, LPARAM, void*) {
    log.push_back("m" + std::to_string(message) + "@" + std::to_string(N));
    return message == 5 && answering == N ? 42 : 0;
  }
  // Each row's template index equals its position, so the order of the log entries is the order of
  // dispatch. The table is static because the caller keeps using the pointer after the return.
  static const UcfModule* Table(int* count) {
    static const UcfModule table[] = {{4, nullptr, Action<0>, Ui<0>, Event<0>},
                                      {4, nullptr, Action<1>, Ui<1>, Event<1>},
                                      {4, nullptr, Action<2>, Ui<2>, Event<2>}};
    *count = 3;
    return table;
  }
  static INT_PTR Hook(DriverContext*, DialogDesc*, DialogItem*, UINT message) { return message == 6 ? 1 : 0; }
};

class ServicesTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    CtxSeams().modules.table = Modules::Table;
    CtxSeams().sheets.commonInitHook = Modules::Hook;
    // The log and the answering index outlive a test, so both are reset before the next one builds
    // a context.
    Modules::log.clear();
    Modules::answering = -1;
  }
};

TEST_F(ServicesTest, DispatchGoesInTableOrderUntilAModuleAnswers) {
  DriverContext* ctx = Build(a_);
  EXPECT_EQ(Modules::log, (std::vector<std::string>{"e1@0", "e1@1", "e1@2"})) << "modules start with event 1";
  struct Case {
    int answering;
    std::vector<std::string> events, actions, messages;
  } const cases[] = {
      {-1, {"e7@0", "e7@1", "e7@2"}, {"a9@0", "a9@1", "a9@2"}, {"m5@0", "m5@1", "m5@2"}},
      {0, {"e7@0"}, {"a9@0"}, {"m5@0"}},
      {1, {"e7@0", "e7@1"}, {"a9@0", "a9@1"}, {"m5@0", "m5@1"}},
  };
  // With module 1 answering, module 0 is asked and returns 0, module 1 answers, and module 2 must
  // not appear in the log.
  for (const Case& c : cases) {
    Modules::answering = c.answering;
    Modules::log.clear();
    CtxSendEvent<kEventPreviewDrawn>(ctx, nullptr);
    EXPECT_EQ(Modules::log, c.events) << c.answering;
    Modules::log.clear();
    CtxUcfAction(ctx, 9);
    EXPECT_EQ(Modules::log, c.actions) << c.answering;
    Modules::log.clear();
    EXPECT_EQ(CtxUcfUiMessage(ctx, nullptr, nullptr, 5, 0, 0), c.answering >= 0 ? 42 : 0);
    EXPECT_EQ(Modules::log, c.messages) << c.answering;
  }
  Modules::log.clear();
  EXPECT_EQ(CtxUcfUiMessage(ctx, nullptr, nullptr, 6, 0, 0), 1);
  EXPECT_TRUE(Modules::log.empty()) << "the common hook answered first";

  EXPECT_EQ(CtxRaiseLoadStored(ctx), 0u) << "module 1 cleared the answer word preset to 1";
  // Drops the entries of the load event, so that the log holds only what the release sends: event
  // 2 to each module.
  Modules::log.clear();
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  EXPECT_EQ(Modules::log, (std::vector<std::string>{"e2@0", "e2@1", "e2@2"}));
}

TEST_F(ServicesTest, EachContextHasItsOwnPrivateBlocks) {
  DriverContext* c1 = Build(a_, 0x100);
  DriverContext* c2 = Build(a_, 0x100);
  UcfModuleList* l1 = c1->work->modules;
  UcfModuleList* l2 = c2->work->modules;
  ASSERT_EQ(l1->count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(l1->records[i].privateBlock, l2->records[i].privateBlock);
    // With a shared block the second build would have raised this byte to 2.
    EXPECT_EQ(static_cast<BYTE*>(l1->records[i].privateBlock)[0], 1) << "only event 1 has reached it";
  }
  CtxReleaseAs(c1, kCtxReleaseDestroy);
  CtxReleaseAs(c2, kCtxReleaseDestroy);
}

// Marks the settings with a value in the work section.
constexpr int kMark = 7000;

TEST_F(ServicesTest, SnapshotHistory) {
  DriverContext* ctx = Build(a_);
  // Sets all three things a restore has to bring back: the settings, the change word and the dirty
  // flag, which must return to 0.
  auto set = [&](BYTE v, DWORD change) {
    ctx->settings[kMark] = v;
    ctx->work->changeWord = change;
    ctx->work->dirty = 1;
  };
  // op: 'p' push, 'r' pop with restore, 'd' pop without restore; then the
  // settings mark and change word expected.
  struct Step {
    char op;
    BYTE set;  // value set before the op (0: leave)
    BYTE mark;
    DWORD change;
  } const steps[] =
      {
          {'p', 1, 1, 0x11}, {'p', 2, 2, 0x12},
          {'p', 3, 3, 0x13}, {'r', 4, 3, 0x13},  // back to the newest push
          {'r', 0, 2, 0x12}, {'r', 0, 1, 0x11},
          {'r', 0, 1, 0x11},  // S2 is never cleared: the oldest comes back again
      };
  for (const Step& s : steps) {
    // Marks 1 to 3 get the change words 0x11 to 0x13. Mark 4 gets 0x19, which no push has stored,
    // so a restore that missed the change word would show.
    if (s.set) set(s.set, 0x10 + (s.set < 4 ? s.set : 9));
    Modules::log.clear();
    if (s.op == 'p') {
      CtxSnapshotPush(ctx);
      EXPECT_EQ(Modules::log.front(), "e26@0");
    } else {
      CtxSnapshotPop(ctx, s.op == 'r');
      EXPECT_EQ(Modules::log.front(), "e27@0");
      EXPECT_EQ(ctx->work->dirty, 0);
    }
    EXPECT_EQ(ctx->settings[kMark], s.mark) << s.op;
    EXPECT_EQ(ctx->work->changeWord, s.change) << s.op;
  }
  set(5, 0x15);
  CtxSnapshotPush(ctx);
  set(6, 0x16);
  Modules::log.clear();
  CtxSnapshotPop(ctx, FALSE);
  EXPECT_TRUE(Modules::log.empty()) << "a pop without restore sends nothing";
  EXPECT_EQ(ctx->settings[kMark], 6) << "and keeps the current settings";
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(ServicesTest, BaselineIsACopyOfItsOwn) {
  DriverContext* ctx = Build(a_);
  ctx->settings[kMark] = 3;
  EXPECT_EQ(CtxMakeBaseline(ctx), 1);
  ctx->settings[kMark] = 4;
  // The setting is 4 by now, so a baseline that merely pointed at the live settings would fail
  // here.
  EXPECT_EQ(ctx->work->baseline[kMark], 3);
  EXPECT_EQ(ctx->work->baseline[361 + 2], ctx->settings[361 + 2]) << "the whole block is copied";
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

// A step between keeping the marks and putting them back (a preset loaded
// again) leaves marked only the keys whose value it changed; a key marked
// before keeps its mark. Bits of one byte are told apart, texts by their bytes.
TEST_F(ServicesTest, MarksPutBackOnKeysAStepLeftAsTheyWere) {
  DriverContext* ctx = Build(a_);
  auto marked = [&](WORD id) { return (OptFindKey(ctx, id)->state & kStateChangeMask) != 0; };
  // Writes a key's own value back: a store that changes nothing.
  auto storeSame = [&](WORD id) { OptSetRaw(ctx, id, OptGetRaw(ctx, id)); };
  // Gives the bit a known start, so that storing 1 during the step is a real change.
  OptSetRaw(ctx, opt::kdmFuncSelectNup, 0);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetComment), TEXT("one side"));
  // Clears the marks of the two stores above. The media type is changed only afterwards, which
  // makes it the one key this test marks before the step.
  OptClearChangeMarks(ctx);
  OptSetRaw(ctx, opt::kdmMediaType, OptGetRaw(ctx, opt::kdmMediaType) + 1);  // marked before the step

  KeptMarks kept = CtxKeepMarks(ctx);
  ASSERT_NE(kept.settings, nullptr);
  for (WORD id : {opt::dmOrientation, opt::kdmMediaType, opt::kdmFuncSelectScale}) storeSame(id);
  OptSetRaw(ctx, opt::kdmFuncSelectNup, 1);  // the bit beside kdmFuncSelectScale
  // Stores equal text from the same literal, so the comparison has to find no difference in the
  // bytes.
  OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetComment), TEXT("one side"));
  OptSetRaw(ctx, opt::dmCopies, OptGetRaw(ctx, opt::dmCopies) + 1);
  CtxPutBackMarks(ctx, &kept);

  EXPECT_EQ(kept.settings, nullptr) << "the copies are freed";
  for (WORD id : {opt::dmOrientation, opt::kdmFuncSelectScale, opt::wdmPresetComment})
    EXPECT_FALSE(marked(id)) << "stored as it was: " << id;
  for (WORD id : {opt::kdmMediaType, opt::kdmFuncSelectNup, opt::dmCopies})
    EXPECT_TRUE(marked(id)) << "marked before, or changed: " << id;
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

}  // namespace
}  // namespace ctxtest
