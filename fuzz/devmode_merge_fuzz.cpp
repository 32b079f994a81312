// A device mode from outside, merged into a context: the input is the
// incoming buffer, whatever its sizes and check words say.
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/devmode_version.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/tables/table_root.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The conversion steps run no rules here (the context has no description).
WORD Transact(WORD, WORD, DriverContext*) { return 1; }

// The context's own device mode: this driver's current version and model.
void MakeOwn(BYTE* d) {
  dm::Put16(d, dm::kOffDriverVersion, 0x400);
  dm::Put16(d, dm::kOffSize, dm::kPublicSize);
  dm::Put16(d, dm::kOffDriverExtra, dm::kPrivateSize);
  DmWritePrivateHeader(d, nullptr);
  d[dm::kOffMachineId] = 149;
  d[dm::kOffDriverType] = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DmSeams().runExclusiveTransact = Transact;
  // The real key table, copied once: the merge reads and writes options by id.
  static OptionKeyTable* const keys = OptCopyKeyTable(TblGetRoot());

  // The input in a buffer of exactly its size, so that any read beyond it is caught.
  std::vector<BYTE> incoming(data, data + size);
  auto block = std::make_unique<BYTE[]>(kSettingsBlockSize);
  OptInitSectionStarts(block.get());
  auto work = std::make_unique<ContextWorkArea>();
  MakeOwn(block.get());
  DriverContext ctx{};
  ctx.keys = keys;
  ctx.settings = block.get();
  ctx.work = work.get();

  DWORD flags = 0x8;
  if (size > 0) flags |= static_cast<DWORD>(data[size - 1] & 0x7) << 16 | (data[0] & 0x4);
  DmMergeIncomingFrom(&ctx, incoming.data(), incoming.size(), flags);

  // The context's device mode stays this driver's: its offsets point at its own sections.
  if (dm::Get16(block.get(), kSectionStartWord2) != kPrinterSectionStart) __builtin_trap();
  if (dm::Get16(block.get(), kSectionStartWord3) != kWorkSectionStart) __builtin_trap();

  std::vector<BYTE> dst(dm::kDevmodeSize);
  MakeOwn(dst.data());
  DmCopyIncomingFrom(incoming.data(), incoming.size(), dst.data(), dst.size());
  DmIsPrivateSameModelIn(incoming.data(), incoming.size());
  return 0;
}
