// A driver-query session on the sample printer "Office" of a fuzz sandbox
// (fuzz/sample_machine.h), opened once per process and put back after every
// input: the sandbox's files, the library's API version, level, support
// bitmaps and load-share table, and the session's own memory (its block, its
// context and everything the context holds) as they stood after set-up. An
// input that changed what memory the session holds makes the session be
// opened again instead. Either way each input starts from the same session,
// whatever ran before it.
#pragma once

#include <cstdio>
#include <functional>

#include "common/assembly/context_cache.h"
#include "common/context/driver_context.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/library_forms.h"
#include "exclude/query/query_session.h"
#include "fuzz/block_checkpoint.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/machine_checkpoint.h"
#include "fuzz/sample_machine.h"

namespace kelpfuzz {

class QueryFuzzSession {
 public:
  // `level`: the level each input starts at; `warm`: calls that fill what the
  // session loads on first use, run before the state is taken.
  QueryFuzzSession(const char* sandboxName, int level, std::function<void(int)> warm)
      : box_(sandboxName), level_(level), warm_(std::move(warm)) {
    InstallSamplePrinter(box_, u"Office");
    CtxCacheInit();
    SysInitLocks();
    ExcInstallLibraryForms();
    Open();
    version_ = QryApiVersion();
    QryGetLoadShareTable(loadShare_);
    machine_.Take(box_.root);
    TakeMemory();
  }
  ~QueryFuzzSession() {
    KELPDrvDisable(handle_);
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
    std::fprintf(stderr, "fuzz harness: the session was put back %zu times and opened again %zu times\n",
                 restored_, reopened_);
  }

  int handle() const { return handle_; }
  DriverContext* context() const { return QryContextOf(handle_); }

  // Puts the session back as it stood after set-up.
  void Reset() {
    machine_.Restore();
    QrySetApiVersion(version_);
    QrySetCurrentLevel(level_);
    QryBuildSupportBitmaps(version_);
    QryResetLoadShareTable();
    for (const QryLoadShareRow& row : loadShare_)
      if (row.usable) QryMarkLoadShareUsable(row.kind);
    if (memory_.Restore()) {
      ++restored_;
      return;
    }
    ++reopened_;
    KELPDrvDisable(handle_);
    CtxCacheExpire(TRUE);
    Open();
    machine_.Restore();
    TakeMemory();
  }

 private:
  void Open() {
    handle_ = KELPDrvEnable("Office");
    if (!handle_) SetupFailed("no driver-query session of the sample printer");
    const KELPDrvInitRecord record = {0, level_};
    KELPDrvInit(1, &record);
    if (warm_) warm_(handle_);
    QrySetCurrentLevel(level_);
  }
  void TakeMemory() {
    QrySession* s = QryLookupSession(handle_);
    if (!s || !s->context) SetupFailed("the driver-query session has no context");
    memory_.Take({s}, {s->context->description});
  }

  Sandbox box_;
  int level_;
  std::function<void(int)> warm_;
  int handle_ = 0;
  int version_ = 0;
  QryLoadShareRow loadShare_[kQryLoadShareRows] = {};
  MachineCheckpoint machine_;
  BlockCheckpoint memory_;
  size_t restored_ = 0, reopened_ = 0;
};

}  // namespace kelpfuzz
