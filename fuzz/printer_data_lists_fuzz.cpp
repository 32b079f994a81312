// Font lists, custom media and the lock-defaults image read back from a
// printer's data, whatever the stored values hold: the input is a series of
// values, each a 2-byte length and its bytes (0xFFFF: the value is missing),
// stored under the names below in turn. Every name the context hands out must
// end inside its record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/storage/context_fonts.h"
#include "common/storage/custom_media.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/storage/lock_data.h"
#include "common/sys/memory.h"
#include "common/tables/settings_layout.h"
#include "common/tables/table_root.h"
#include "fuzz/block_checkpoint.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/observe.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

const char16_t* const kValues[] = {
    u"DeviceFontNum",   u"DeviceFont",       u"OptionFontNum",      u"OptionFont",      u"FontTableNum",
    u"TTFontTable1",    u"DevFontTable1",    u"TTFontTable2",       u"DevFontTable2",   u"DefFontTableNum",
    u"TTFontDefTable1", u"DevFontDefTable1", u"CustomMediaDataNum", u"CustomMediaData", u"LockDefaultData"};

// A sandbox (in memory where the host has it) with one printer for the whole
// run; each input installs the printer again with its values as the printer's
// data, in one write, so that nothing of an earlier input is left. The
// context (the shipped key table without a description, its settings,
// baseline and lock-defaults blocks and work area) is made once and put back
// after each input as it was made; an input that left it holding other
// memory has it made again.
struct Machine {
  kelpfuzz::Sandbox sandbox{"kelp-printer-data-fuzz"};
  kelp::sandbox::PrinterSetup setup;
  HANDLE printer = nullptr;
  DriverContext* ctx = nullptr;
  kelpfuzz::BlockCheckpoint memory;
  size_t restored = 0, remade = 0;
  Machine() {
    kelp::sandbox::DriverSetup d;
    d.name = u"KELP Fuzz";
    setup.name = u"Fuzz";
    setup.driver = d.name;
    std::u16string name = setup.name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!kelp::sandbox::InstallDriver(d) || !kelp::sandbox::InstallPrinter(setup) ||
        !OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, &defaults))
      kelpfuzz::SetupFailed("the printer was not installed");
    Make();
  }
  ~Machine() {
    Free();
    if (printer) ClosePrinter(printer);
    std::fprintf(stderr, "fuzz harness: the context was put back %zu times and made again %zu times\n",
                 restored, remade);
  }
  void Make() {
    ctx = static_cast<DriverContext*>(SysAllocZero(sizeof(DriverContext)));
    auto* work = static_cast<ContextWorkArea*>(SysAllocZero(sizeof(ContextWorkArea)));
    auto* settings = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
    auto* baseline = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
    auto* lockDefaults = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
    OptionKeyTable* keys = OptCopyKeyTable(TblGetRoot());
    if (!ctx || !work || !settings || !baseline || !lockDefaults || !keys)
      kelpfuzz::SetupFailed("no memory for the context");
    for (BYTE* b : {settings, baseline, lockDefaults}) OptInitSectionStarts(b);
    work->baseline = baseline;
    work->lockDefaults = lockDefaults;
    ctx->printer = printer;
    ctx->keys = keys;
    ctx->settings = settings;
    ctx->work = work;
    memory.Take({ctx}, {});
  }
  void Free() {
    StoreFontListReleaseAll(ctx);
    OptFreeKeyTable(ctx->keys);
    SysFree(ctx->work->baseline);
    SysFree(ctx->work->lockDefaults);
    SysFree(ctx->work);
    SysFree(ctx->settings);
    SysFree(ctx);
    ctx = nullptr;
  }
  void Reset() {
    if (memory.Restore()) {
      ++restored;
      return;
    }
    ++remade;
    Free();
    Make();
  }
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

// A name ends within `chars` characters; what it says is observed.
void Check(const WCHAR* name, size_t chars) {
  for (size_t i = 0; i < chars; ++i)
    if (!name[i]) {
      kelpfuzz::Observe(name, i * sizeof(WCHAR));
      return;
    }
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine& m = TheMachine();
  size_t at = 0;
  m.setup.data.clear();
  for (const char16_t* value : kValues) {
    if (at + 2 > size) break;
    size_t n = data[at] | (data[at + 1] << 8);
    at += 2;
    if (n == 0xFFFF) continue;  // left missing
    if (n > size - at) n = size - at;
    m.setup.data.push_back({value, REG_BINARY, std::string(reinterpret_cast<const char*>(data + at), n)});
    at += n;
  }
  if (!kelp::sandbox::InstallPrinter(m.setup)) return 0;
  DriverContext& ctx = *m.ctx;
  BYTE* baseline = ctx.work->baseline;

  StoreLoadFontLists(m.printer, &ctx);
  StoreCopyBlockFontLists(&ctx, ctx.settings, baseline);
  const DWORD fonts = CtxFontCount(&ctx);
  kelpfuzz::ObserveValue(fonts);
  for (DWORD i = 0; i <= fonts; ++i) Check(CtxFontName(&ctx, i), 32);
  Check(CtxFontSubstitute(&ctx, TEXT("Arial")), 32);
  CtxSetFontSubstTable(&ctx, 0, nullptr);
  Check(CtxFontSubstitute(&ctx, TEXT("Arial")), 32);
  StoreSaveFontLists(m.printer, &ctx);

  OptSetRaw(&ctx, opt::wdmCustomMediaMaxNum, size ? data[0] : 16);
  StoreLoadCustomMedia(m.printer, &ctx);
  WCHAR text[300];
  OptGetString(&ctx, OptFindKey(&ctx, opt::wdmCustomMedia1Name), text, 300);
  Check(text, 257);
  StoreReadLockDefaults(m.printer, &ctx);
  if (OptGetLockDefaultRaw(&ctx, opt::kdmDeviceFont) != 0) __builtin_trap();

  StoreFreeBlockFontLists(&ctx, baseline);
  StoreFreeFontLists(&ctx);
  StoreFontListReleaseAll(&ctx);
  m.Reset();
  return 0;
}
