// A context of the sample printer "Office" of a fuzz sandbox, made once per
// process and put back after every input: the sandbox's files and every
// block of the driver's heap the context reaches, as they stood after
// set-up. An input that changed what memory the context holds has it made
// again instead; the harness counts both and prints them at its end.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "fuzz/block_checkpoint.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/machine_checkpoint.h"
#include "fuzz/sample_machine.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace kelpfuzz {

class SampleContext {
 public:
  // `sandboxName`: the sandbox folder's bare name; `prepare` runs after the
  // printer is installed and before the context is made (files the harness
  // adds, a library's attach); `warm` runs on the new context before the state is taken (what
  // the context writes on its first use); `attributes`: the printer's
  // spooler attributes.
  SampleContext(const char* sandboxName, const std::function<void()>& prepare,
                const std::function<void(DriverContext*)>& warm, DWORD attributes = 0x40)
      : box_(sandboxName) {
    InstallSamplePrinter(box_, u"Office", attributes);
    CtxSeams() = CtxDefaultSeams();
    if (prepare) prepare();
    CtxCacheInit();
    SysInitLocks();
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr))
      SetupFailed("the sample printer did not open");
    Make();
    if (warm) warm(ctx_);
    files_.Take(box_.root);
    Take();
  }
  ~SampleContext() {
    CtxDestroy(ctx_, true);
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
    std::fprintf(stderr, "fuzz harness: the context was put back %zu times and made again %zu times\n",
                 restored_, remade_);
  }
  SampleContext(const SampleContext&) = delete;
  SampleContext& operator=(const SampleContext&) = delete;

  DriverContext* ctx() const { return ctx_; }
  HANDLE printer() const { return printer_; }
  const std::string& root() const { return box_.root; }

  // Puts the files and the context back as they stood after set-up.
  void Reset() {
    files_.Restore();
    if (memory_.Restore()) {
      ++restored_;
      return;
    }
    ++remade_;
    CtxDestroy(ctx_, true);
    Make();
    Take();
  }

 private:
  void Make() {
    ctx_ = CtxCreate(printer_, printer_, 0);
    if (!ctx_ || !ctx_->work || !ctx_->settings) SetupFailed("no context of the sample printer");
  }
  void Take() { memory_.Take({ctx_}, {ctx_->description}); }

  Sandbox box_;
  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
  MachineCheckpoint files_;
  BlockCheckpoint memory_;
  size_t restored_ = 0, remade_ = 0;
};

// Writes `size` bytes at `windowsPath` of the sandbox, its folder made first.
inline void PutFile(const std::u16string& windowsPath, const void* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string host = kelp::sandbox::HostPath(windowsPath);
  std::error_code ec;
  fs::create_directories(fs::path(host).parent_path(), ec);
  std::FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace kelpfuzz
