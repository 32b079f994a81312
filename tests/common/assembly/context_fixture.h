// A clean context cache, fresh locks and the default seams for every test,
// with printer records built in memory and a settable tick clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/assembly/default_seams.h"
#include "common/context/context_seams.h"
#include "common/context/feature_modules.h"
#include "common/sys/locks.h"
#include "platform/sandbox.h"
#include "tests/support/sandbox_test.h"

namespace ctxtest {

inline void SetTick(DWORD t) { kelp::sandbox::SetTickCount(t); }

// A printer as the spooler describes it.
struct Printer {
  HANDLE handle;
  std::u16string name;
  std::u16string driver = u"KELP 4520";
  std::u16string server;  // set: a connection to another machine
  PRINTER_INFO_2W info{};

  Printer(ULONG_PTR h, std::u16string n) : handle(reinterpret_cast<HANDLE>(h)), name(std::move(n)) {}
  const PRINTER_INFO_2W* Info() {
    info = {};
    info.pPrinterName = reinterpret_cast<LPWSTR>(name.data());
    info.pDriverName = reinterpret_cast<LPWSTR>(driver.data());
    info.pServerName = server.empty() ? nullptr : reinterpret_cast<LPWSTR>(server.data());
    return &info;
  }
};

// Counts the contexts that start and end through a feature module that
// answers nothing: every built context sends event 1, every destroyed one 2.
struct Lifecycle {
  static inline std::atomic<int> started{0};
  static inline std::atomic<int> ended{0};
  static int Event(DriverContext*, DWORD event, void*, void*) {
    if (event == kEventModulesStart) ++started;
    if (event == kEventModulesEnd) ++ended;
    return 0;
  }
  static const UcfModule* Table(int* count) {
    static const UcfModule table[] = {{16, nullptr, nullptr, nullptr, Event}};
    *count = 1;
    return table;
  }
  static int Alive() { return started - ended; }
};

// The context on its own: every step that another subsystem fills is left
// out, so that these tests see only the factory, the cache and the services;
// the one feature module counts the contexts.
inline ContextSeams BareSeams() {
  ContextSeams s = CtxDefaultSeams();
  s.names = {};
  s.description = {};
  s.settings = {CtxBareSettingsBlock, nullptr, nullptr, nullptr, nullptr, nullptr};
  s.install = {};
  s.modules.table = Lifecycle::Table;
  s.modules.presetSnapshot = nullptr;
  s.sheets.cloneDialogs = nullptr;
  s.sheets.freeDialogs = nullptr;
  return s;
}

class ContextTest : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    CtxCacheInit();
    SysInitLocks();
    CtxSeams() = BareSeams();
    Lifecycle::started = Lifecycle::ended = 0;
    InstInProgress = 0;
    SetTick(100000);
  }
  void TearDown() override {
    CtxCacheExpire(TRUE);
    EXPECT_EQ(Lifecycle::Alive(), 0) << "every context built was destroyed";
    CtxSeams() = CtxDefaultSeams();
    InstInProgress = 0;
    SysDeleteLocks();
    SandboxTest::TearDown();
  }

  DriverContext* Build(Printer& p, WORD flags = 0, LONG kind = kCtxKindUi, LONG subKind = 0) {
    return CtxBuild(p.handle, p.handle, flags, kind, subKind, p.Info());
  }

  // Tags a context so that a later request can tell whether it got it back.
  static void Tag(DriverContext* ctx, LONG tag) { ctx->work->sheetChanged = tag; }
  static LONG TagOf(const DriverContext* ctx) { return ctx->work->sheetChanged; }

  Printer a_{0x11, u"Office A"};
  Printer b_{0x22, u"Office B"};
};

}  // namespace ctxtest
