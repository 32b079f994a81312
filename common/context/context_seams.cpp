#include "common/context/context_seams.h"

#include "common/context/context_fonts.h"
#include "common/context/context_tables.h"
#include "common/context/driver_context.h"
#include "common/description/description_cache.h"
#include "common/devmode/devmode_defaults.h"
#include "common/rules/rule_eval.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"

namespace {

// Every feature switch in use (0 to 5) is on.
BOOL AllSwitchesOn(const DriverContext*, WORD number, ULONG_PTR) { return number <= 5 ? TRUE : FALSE; }

void FreeResourceLibraries(DriverContext* ctx) {
  if (ctx->uiRes) FreeLibrary(ctx->uiRes);
  if (ctx->uiResNeutral) FreeLibrary(ctx->uiResNeutral);
  ctx->uiRes = nullptr;
  ctx->uiResNeutral = nullptr;
}

INT_PTR NoHook(DriverContext*, DialogDesc*, DialogItem*, UINT) { return 0; }

void NoString(DriverContext*, UINT, WCHAR* buffer, DWORD capacity, BOOL) {
  if (buffer && capacity) buffer[0] = 0;
}

ContextSeams g_seams = CtxDefaultSeams();

}  // namespace

BYTE* CtxBareSettingsBlock(DriverContext* ctx, UINT mode) {
  BYTE* block = static_cast<BYTE*>(SysAllocZero(CtxSettingsBlockSize()));
  if (block) CtxInitSectionStarts(block);
  return block;
}

ContextSeams CtxDefaultSeams() {
  ContextSeams s{};
  // Help-file language: not in this build yet (the field stays empty).
  s.names = {nullptr};
  // The compiled description (shared through the process-wide list) and the
  // rule evaluator's stack.
  s.description = {DescLoad, RuleInitEvalStack, RuleFreeEvalStack, DescCacheFreeAll};
  // The default settings block; the stored settings; the font lists.
  s.settings = {DmBuildDefault,          StoreLoadSettings,       StoreFreeBlockFontLists,
                StoreCopyBlockFontLists, CtxSettleSavedFontTable, StoreFontListReleaseAll};
  // Install markers: not in this build yet.
  s.install = {nullptr};
  // Feature modules: no module table yet.
  s.modules = {nullptr, AllSwitchesOn, nullptr};
  // Property-sheet framework: only what a context needs to end cleanly.
  s.sheets = {FreeResourceLibraries, NoHook, nullptr, nullptr, nullptr, NoString};
  return s;
}

ContextSeams& CtxSeams() { return g_seams; }

BOOL UcfFeatureEnabled(const DriverContext* ctx, WORD number, ULONG_PTR ignored) {
  auto f = g_seams.modules.featureEnabled;
  return f ? f(ctx, number, ignored) : FALSE;
}

void UiResFree(DriverContext* ctx) {
  if (g_seams.sheets.uiResFree) g_seams.sheets.uiResFree(ctx);
}

void UiResLoadString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate) {
  if (buffer && capacity) buffer[0] = 0;
  if (g_seams.sheets.loadString) g_seams.sheets.loadString(ctx, id, buffer, capacity, decorate);
}
