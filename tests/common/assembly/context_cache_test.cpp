/*
 * Checks when a released driver context is handed out again and when it is destroyed instead. The
 * usual path builds a context, tags it, releases it, builds again and reads the tag: finding it
 * means the cached context came back. Lifecycle::Alive() is the second witness, since it shows
 * whether a release kept or destroyed the context. The cache outlives a single case, so the
 * table-driven tests destroy what they got and, where a mismatch may leave an entry behind, flush
 * the cache.
 */
#include "common/sys/administrator.h"
#include "tests/common/assembly/context_fixture.h"

namespace ctxtest {
namespace {

using CacheTest = ContextTest;

// Releases a tagged context at one tick and asks again at another.
TEST_F(CacheTest, ReuseWithinTheWindowOnTheTickClock) {
  struct Case {
    const char* what;
    // Ticks are 32-bit, so 0xFFFFFF00 + 500 is stored as 0xF4. The age has to come from an
    // unsigned difference, 0xF4 - 0xFFFFFF00 = 500; comparing the two ticks by size would misjudge
    // the wrap rows.
    DWORD released, asked;
    bool reused;
  } const cases[] = {
      {"at once", 5000, 5000, true},
      {"500 ms later", 5000, 5500, true},
      {"501 ms later", 5000, 5501, false},
      {"across the wrap, 500 ms", 0xFFFFFF00u, 0xFFFFFF00u + 500, true},
      {"across the wrap, 501 ms", 0xFFFFFF00u, 0xFFFFFF00u + 501, false},
  };
  for (const Case& c : cases) {
    SetTick(c.released);
    DriverContext* ctx = Build(a_);
    ASSERT_NE(ctx, nullptr);
    Tag(ctx, 7);
    CtxRelease(ctx);
    EXPECT_EQ(Lifecycle::Alive(), 1) << c.what;
    SetTick(c.asked);
    DriverContext* again = Build(a_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TagOf(again) == 7, c.reused) << c.what;
    // The count is 1 on both paths: a hit returns the same context, and a miss replaces the
    // expired one. An expired entry left in the table would make it 2.
    EXPECT_EQ(Lifecycle::Alive(), 1) << c.what << ": an expired entry is destroyed by the lookup";
    CtxReleaseAs(again, kCtxReleaseDestroy);
  }
}

TEST_F(CacheTest, AFullTablePushesOutItsOldestEntry) {
  for (bool sameStamp : {false, true}) {
    DriverContext* c[3];
    for (int i = 0; i < 3; ++i) {
      c[i] = Build(a_);
      Tag(c[i], i + 1);
    }
    SetTick(200000);
    CtxRelease(c[1]);  // slot 1
    // On the tie pass both entries carry stamp 200000, so age cannot decide and slot order does.
    // c[1] was released first and is pushed out in either pass.
    SetTick(sameStamp ? 200000 : 200010);
    CtxRelease(c[0]);  // slot 2
    SetTick(200020);
    CtxRelease(c[2]);  // the older (or, on a tie, the first slot's) goes
    EXPECT_EQ(Lifecycle::Alive(), 2);
    DriverContext* x = Build(a_);
    DriverContext* y = Build(a_);
    // Tags 1 and 3 remain, giving 4. Losing c[0] instead would give 2 + 3 = 5, and not keeping the
    // newcomer 2 + 1 = 3. The sum does not depend on which entry is handed out first.
    EXPECT_EQ(TagOf(x) + TagOf(y), 1 + 3) << (sameStamp ? "tie: first slot pushed out" : "oldest pushed out");
    CtxReleaseAs(x, kCtxReleaseDestroy);
    CtxReleaseAs(y, kCtxReleaseDestroy);
    EXPECT_EQ(Lifecycle::Alive(), 0);
  }
}

// A context built one way, released, and asked for another way.
TEST_F(CacheTest, WhichRequestsReuseACachedContext) {
  struct Case {
    const char* what;
    // The low byte is the settings mode, 0x100 leaves out the mutex and 0x200 the administrator
    // test. 0x1B03 is thus mode 3 with both left out, and 0x1F01 is mode 1 with 0x400 added, which
    // asks for stored settings.
    WORD builtFlags;
    // Reuse is one-way: a context built with 0 may serve 0x900, but one that skipped a check
    // cannot serve a request that wants it. On a plain context 0x200 and 0x300 miss, while 0x800
    // hits.
    WORD askedFlags;
    bool otherHandle;
    bool reused;
  } const cases[] = {
      {"plain request", 0, 0, false, true},
      {"another handle of the printer", 0, 0, true, false},
      {"another handle, with 0x1000 and 0x800", 0, 0x1B00, true, true},
      {"flags without 0x800", 0, 0x300, false, false},
      {"flags 0x200 alone", 0, 0x200, false, false},
      {"flags with 0x800", 0, 0x800, false, true},
      {"context skips the mutex, request does not", 0x100, 0, false, false},
      {"context skips the administrator test, request does not", 0x200, 0, false, false},
      {"context skips both, request 0x800 keeps both", 0x1B00, 0x800, false, false},
      {"context skips both, request skips both", 0x1B00, 0x1B00, false, true},
      {"context takes the mutex, request may skip it", 0, 0x900, false, true},
      {"context without stored settings, request for a full one", 0x1B03, 0x1B00, false, false},
      {"stored settings asked for in mode 1", 0x1B01, 0x1F01, false, false},
      {"same settings mode", 0x1B01, 0x1B01, false, true},
  };
  for (const Case& c : cases) {
    Printer other{0x99, a_.name};
    DriverContext* ctx = CtxBuild(a_.handle, a_.handle, c.builtFlags, kCtxKindUi, 0, a_.Info());
    ASSERT_NE(ctx, nullptr) << c.what;
    Tag(ctx, 7);
    CtxRelease(ctx);
    Printer& asking = c.otherHandle ? other : a_;
    DriverContext* got = CtxBuild(asking.handle, asking.handle, c.askedFlags, kCtxKindUi, 0, asking.Info());
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_EQ(TagOf(got) == 7, c.reused) << c.what;
    // This holds on a hit too: in the 0x1B00 row with the other handle, the context was built on
    // a_'s handle and must come back with both fields set to 0x99.
    EXPECT_EQ(got->printer, asking.handle) << c.what << ": the context works on the requester's handle";
    EXPECT_EQ(got->printer2, asking.handle) << c.what;
    CtxReleaseAs(got, kCtxReleaseDestroy);
    // A mismatch is not an expiry, so the refused context may still sit in the table. It has to go
    // before the count is checked and the next case starts.
    CtxCacheExpire(TRUE);
    EXPECT_EQ(Lifecycle::Alive(), 0) << c.what;
  }
}

TEST_F(CacheTest, KindNameAndDocumentModeMustMatch) {
  auto reused = [&](Printer& built, LONG builtKind, LONG docMode, Printer& asked, LONG askedKind,
                    LONG subKind) {
    DriverContext* ctx = Build(built, 0, builtKind);
    // Set by hand after the build, to stand for the mode of the last use that the later lookup
    // compares.
    ctx->work->documentMode = docMode;
    Tag(ctx, 7);
    CtxRelease(ctx);
    DriverContext* got = Build(asked, 0, askedKind, subKind);
    bool r = TagOf(got) == 7;
    CtxReleaseAs(got, kCtxReleaseDestroy);
    CtxCacheExpire(TRUE);
    return r;
  };
  // Has the same handle as a_, so the letter case of the name is what makes this request miss.
  Printer lower{0x11, u"office a"};
  EXPECT_TRUE(reused(a_, kCtxKindUi, 0, a_, kCtxKindUi, 0));
  EXPECT_FALSE(reused(a_, kCtxKindUi, 0, a_, kCtxKindConstraints, 0)) << "another kind";
  EXPECT_FALSE(reused(a_, kCtxKindUi, 0, lower, kCtxKindUi, 0)) << "names compare exactly";
  EXPECT_FALSE(reused(a_, kCtxKindUi, 0, b_, kCtxKindUi, 0));
  EXPECT_FALSE(reused(a_, kCtxKindDocument, 0, a_, kCtxKindDocument, 2)) << "last used with another mode";
  EXPECT_TRUE(reused(a_, kCtxKindDocument, 2, a_, kCtxKindDocument, 2));
  EXPECT_TRUE(reused(a_, kCtxKindDocument, 0, a_, kCtxKindDocument, 1))
      << "only sub-kind 2 compares the mode";
}

// A cached context belongs to its caller: the user SID and the membership in
// the administrators group of the thread's token must both match, so that an
// elevated user's context (its administrator answers included) never serves
// the same user's restricted token, nor another account of the same name.
TEST_F(CacheTest, ACachedContextServesOnlyTheSameCallerAndElevation) {
  struct Identity {
    const char16_t* name;
    bool admin;
    const char* sid;  // "" the one the sandbox derives from the name
  };
  struct Case {
    const char* what;
    // A hit follows the SID and the admin flag, not the name: bob and Bob with one SID share a
    // context, two bobs with different SIDs do not.
    Identity built, asked;
    bool reused;
  } const cases[] = {
      {"the same caller", {u"bob", true, ""}, {u"bob", true, ""}, true},
      {"elevated, then restricted", {u"bob", true, ""}, {u"bob", false, ""}, false},
      {"restricted, then elevated", {u"bob", false, ""}, {u"bob", true, ""}, false},
      {"another account of the same name",
       {u"bob", false, "S-1-5-21-1-2-3-1001"},
       {u"bob", false, "S-1-5-21-9-8-7-1001"},
       false},
      {"one account under two names",
       {u"bob", false, "S-1-5-21-1-2-3-1001"},
       {u"Bob", false, "S-1-5-21-1-2-3-1001"},
       true},
      {"another user", {u"bob", true, ""}, {u"alice", true, ""}, false},
  };
  for (const Case& c : cases) {
    kelp::sandbox::ImpersonateOnThread(c.built.name, c.built.admin, c.built.sid);
    DriverContext* ctx = Build(a_);
    ASSERT_NE(ctx, nullptr) << c.what;
    // Asked before the release, so that an answer kept in the context would already be there when
    // it is cached. In the second row this is TRUE, and the same question to got must give FALSE.
    EXPECT_EQ(CtxIsAdministrator(ctx), c.built.admin ? TRUE : FALSE) << c.what;
    Tag(ctx, 7);
    CtxRelease(ctx);
    kelp::sandbox::ImpersonateOnThread(c.asked.name, c.asked.admin, c.asked.sid);
    DriverContext* got = Build(a_);
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_EQ(TagOf(got) == 7, c.reused) << c.what;
    EXPECT_EQ(CtxIsAdministrator(got), c.asked.admin ? TRUE : FALSE) << c.what;
    CtxReleaseAs(got, kCtxReleaseDestroy);
    CtxCacheExpire(TRUE);
    kelp::sandbox::StopImpersonationOnThread();
  }
}

TEST_F(CacheTest, DeviceCapabilityContextsHaveTheirOwnTable) {
  struct Case {
    const char* what;
    LONG kind;
    // The releaser names the table, while the request looks in the one for its kind, so a release
    // mode that does not fit the kind ends in a miss.
    WORD releaseMode;
    bool reused;
  } const cases[] = {
      {"capabilities released to their table", kCtxKindDeviceCaps, kCtxReleaseDeviceCaps, true},
      {"capabilities released to the general table", kCtxKindDeviceCaps, kCtxReleaseCache, false},
      {"user interface released to the capabilities table", kCtxKindUi, kCtxReleaseDeviceCaps, false},
      {"user interface released to the general table", kCtxKindUi, kCtxReleaseCache, true},
  };
  for (const Case& c : cases) {
    DriverContext* ctx = Build(a_, 0, c.kind);
    Tag(ctx, 7);
    CtxReleaseAs(ctx, c.releaseMode);
    DriverContext* got = Build(a_, 0, c.kind);
    EXPECT_EQ(TagOf(got) == 7, c.reused) << c.what;
    CtxReleaseAs(got, kCtxReleaseDestroy);
    CtxCacheExpire(TRUE);
  }
}

TEST_F(CacheTest, ContextsThatAreNeverKept) {
  DriverContext* install = Build(a_);
  CtxReleaseAs(install, kCtxReleaseInstall);
  EXPECT_EQ(Lifecycle::Alive(), 0) << "release mode 1 destroys although the table has room";

  DriverContext* bare = Build(a_, 4);
  EXPECT_EQ(bare->settings, nullptr);
  EXPECT_EQ(bare->description, nullptr);
  CtxRelease(bare);
  EXPECT_EQ(Lifecycle::Alive(), 0) << "a context without settings";

  DriverContext* binding = Build(a_);
  // Set after the build, so the context is destroyed only if the release itself looks at the
  // settings.
  binding->settings[224] |= 1;
  CtxRelease(binding);
  EXPECT_EQ(Lifecycle::Alive(), 0) << "a job-binding context";
}

TEST_F(CacheTest, LibraryEndDestroysEveryEntry) {
  DriverContext* c1 = Build(a_);
  DriverContext* c2 = Build(b_);
  DriverContext* c3 = Build(a_, 0, kCtxKindDeviceCaps);
  CtxRelease(c1);
  CtxRelease(c2);
  CtxReleaseAs(c3, kCtxReleaseDeviceCaps);
  EXPECT_EQ(Lifecycle::Alive(), 3);
  // The clock has not moved since the releases, so the entries are still fresh; TRUE destroys them
  // regardless of age, in both tables.
  CtxCacheExpire(TRUE);
  EXPECT_EQ(Lifecycle::Alive(), 0);
}

TEST_F(CacheTest, WithoutItsLockTheCacheKeepsNothing) {
  // The fixture has already created the locks. They must go first, or the injected failure would
  // have no lock creation to act on.
  SysDeleteLocks();
  kelp::sandbox::FailCall("InitializeCriticalSectionAndSpinCount", ERROR_NOT_ENOUGH_MEMORY);
  DriverContext* ctx = Build(a_);
  ASSERT_NE(ctx, nullptr) << "contexts are still built";
  CtxRelease(ctx);
  EXPECT_EQ(Lifecycle::Alive(), 0) << "but destroyed on release instead of kept unguarded";
  kelp::sandbox::ClearCallFailures();
  ctx = Build(a_);
  CtxRelease(ctx);
  EXPECT_EQ(Lifecycle::Alive(), 1) << "the lock is created on a later request";
}

}  // namespace
}  // namespace ctxtest
