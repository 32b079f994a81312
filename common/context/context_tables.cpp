// Provisional: the context's view of the static tables until the table root
// and the option-key model are in the build.
#include "common/context/context_tables.h"

#include <cstring>

#include "common/context/context_factory.h"
#include "common/sys/memory.h"

namespace {

constexpr SIZE_T kSettingsBlockSize = 10732;
constexpr WORD kSectionStarts[3] = {0, 1236, 6500};
constexpr SIZE_T kSectionStartOffset = 361;
constexpr SIZE_T kJobBindingOffset = 224;

const DriverContext g_root{};
const ContextWorkArea g_workTemplate{};

}  // namespace

const DriverContext* CtxTableRoot() { return &g_root; }
const ContextWorkArea* CtxWorkAreaTemplate() { return &g_workTemplate; }

bool CtxCloneKeys(DriverContext*) { return true; }
bool CtxCloneDialogs(DriverContext*) { return true; }
bool CtxCloneConstants(DriverContext*) { return true; }
void CtxFreeKeys(DriverContext*) {}
void CtxFreeDialogs(DriverContext*) {}
void CtxFreeConstants(DriverContext*) {}

WORD CtxKeyCount(const DriverContext*) { return 0; }
OptionKey* CtxKeyRecords(DriverContext*) { return nullptr; }
SIZE_T CtxKeyRecordSize() { return 88; }
void CtxClearChangeMarks(DriverContext*) {}

SIZE_T CtxSettingsBlockSize() { return kSettingsBlockSize; }

void CtxInitSectionStarts(BYTE* block) { std::memcpy(block + kSectionStartOffset, kSectionStarts, sizeof(kSectionStarts)); }

void CtxClearFontListRefs(BYTE*) {}

bool CtxIsJobBindingContext(const DriverContext* ctx) {
  return ctx->settings && (ctx->settings[kJobBindingOffset] & 1) != 0;
}

const WCHAR* CtxFallbackDriverName(const DriverContext*) { return TEXT("US"); }

DWORD CtxModelEntryFlags(const SupportedModel*) { return 0; }

const SupportedModel* CtxFindModelEntry(const DriverContext*, const WCHAR*) { return nullptr; }
const SupportedModel* CtxGetModelEntry(const DriverContext*, WORD) { return nullptr; }
WORD CtxGetModelCount(const DriverContext*) { return 0; }
