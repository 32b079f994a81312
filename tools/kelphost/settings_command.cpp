// "kelphost settings NAME": builds a driver context for an installed printer
// as a driver library does when the printing system calls it, and prints what
// the context starts from: the compiled description it shares, the identity of
// its device mode, every described option's default and the environment bytes.
#include <cstdio>
#include <string>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_parse.h"
#include "common/description/description_cache.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/environment_bytes.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/locks.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

std::u16string Wide16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const char* const kEnvNames[kEnvCount] = {"VNInstalled", "CallSrc",          "OSKind",       "BatchInst",
                                          "PrintLog",    "BiDirect",         "NoPermission", "PresentUIMode",
                                          "BidiSupport", "ServerClientMode", "UserCodeFIX",  "UserCodeGet",
                                          "JWInstalled", "PropertyType",     "UserCodeDLL",  "TSE",
                                          "Admin",       "BidiFunc"};

void PrintDescription(const DriverContext* ctx, HANDLE printer) {
  WCHAR* dataFile = DescGetDataFileName(printer);
  WCHAR cachePath[kDescCachePathChars] = {};
  const bool hasCache = dataFile && DescCachePath(dataFile, cachePath);
  DWORD cacheSize = 0;
  bool cached = false;
  if (hasCache) {
    HANDLE f = CreateFileW(cachePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      cached = true;
      cacheSize = GetFileSize(f, nullptr);
      CloseHandle(f);
    }
  }
  std::printf("description  %s\n", Narrow(dataFile).c_str());
  std::printf("  FileVersion %s, %u bytes compiled, shared by every context of this process\n",
              Narrow(ctx->description->header.version).c_str(), ctx->description->header.size);
  if (cached) std::printf("  cache file %s (%u bytes)\n", Narrow(cachePath).c_str(), cacheSize);
  GlobalFree(dataFile);
}

void PrintDevmode(const DriverContext* ctx) {
  const BYTE* d = ctx->settings;
  std::printf(
      "device mode  dmSize %u, dmDriverExtra %u, machine id %u, driver type %u: %s\n",
      dm::Get16(d, dm::kOffSize), dm::Get16(d, dm::kOffDriverExtra), d[dm::kOffMachineId],
      static_cast<unsigned>(OptGetRaw(const_cast<DriverContext*>(ctx), opt::kdmDriverType)),
      DmIsPrivateValidIn(d, dm::kDevmodeSize) ? "this driver's own" : "not identified as this driver's");
}

void PrintOptions(DriverContext* ctx) {
  std::puts("defaults of the described options");
  for (UINT i = 0; i < ctx->keys->count; ++i) {
    const WORD id = static_cast<WORD>(ctx->keys->keys[i].id);
    if (!DescFindOptionNode(id, ctx)) continue;
    std::string key = Narrow(OptGetKeyName(ctx, id));
    if (key.empty()) key = "#" + std::to_string(id);
    const OptionKey* option = OptFindKey(ctx, id);
    const UINT type = TblValueType(option->typeCode);
    if (TblIsAnsiType(type) || TblIsWideType(type)) {
      WCHAR text[64] = {};
      OptGetString(ctx, option, text, 64);
      std::printf("  %-34s \"%s\"\n", key.c_str(), Narrow(text).c_str());
      continue;
    }
    const UINT64 raw = OptGetRaw(ctx, id);
    const SymbolRecord* symbol = TblFindSymbolByChoice(ctx, id, static_cast<WORD>(OptGet(ctx, id)));
    std::printf("  %-34s %llu%s%s\n", key.c_str(), static_cast<unsigned long long>(raw), symbol ? "  " : "",
                symbol ? symbol->name : "");
  }
}

void PrintEnvironment(const DriverContext* ctx) {
  std::string line = "environment ";
  for (DWORD i = 0; i < kEnvCount; ++i)
    line += " " + std::string(kEnvNames[i]) + "=" + std::to_string(DmGetEnvOf(ctx, static_cast<DmEnv>(i)));
  std::puts(line.c_str());
}

}  // namespace

int RunSettings(const Options& opt) {
  if (opt.args.empty()) {
    std::fputs("usage: kelphost settings NAME\n", stderr);
    return 2;
  }
  if (!kelp::sandbox::SetRoot(opt.sandbox)) {
    std::fprintf(stderr, "kelphost: cannot use %s as the sandbox\n", opt.sandbox.c_str());
    return 1;
  }
  std::u16string name = Wide16(opt.args[0]);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, nullptr)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (error %u)\n", opt.args[0].c_str(),
                 GetLastError());
    return 1;
  }
  CtxCacheInit();
  SysInitLocks();
  int rc = 0;
  DriverContext* ctx = CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr);
  if (!ctx) {
    std::fprintf(stderr,
                 "kelphost: no driver context for \"%s\": its driver has no usable model description\n",
                 opt.args[0].c_str());
    rc = 1;
  } else {
    std::printf("context for \"%s\"\n", opt.args[0].c_str());
    PrintDescription(ctx, printer);
    PrintDevmode(ctx);
    PrintEnvironment(ctx);
    PrintOptions(ctx);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  ClosePrinter(printer);
  return rc;
}

}  // namespace kelphost
