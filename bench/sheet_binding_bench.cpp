// The property pages' binding and refresh on the sample printer: binding
// every item of a context to its key and rule node and refreshing every page
// of the document sheet in full (visibility, enable state, notice icons and
// every control's value), against the window layer's own cost of making the
// same eight pages from their templates with a dialog procedure that does
// nothing, in the same run. The two are meant to stay within 2x of each
// other: a sheet should cost about what its windows cost.
//
// And the judge of the alerts timed for OK and Apply as the document sheet
// is confirmed with OK (every option a control of its pages shows, judged
// while the sheet applies, so that judging leaves no trace in the keys),
// against the alert look-ups of the same options alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/sample_printer_session.h"
#include "common/assembly/context_factory.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/rules/rule_alerts.h"
#include "common/tables/dialog_table.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "tests/support/build_paths.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/item_binding.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/value_change.h"

namespace {

namespace fs = std::filesystem;

// The pages of the document sheet.
constexpr WORD kDocumentPages[] = {1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010};

// The sample printer with its user-interface resource libraries beside the
// driver, a context of it and a window for the pages.
struct SheetSession : kelpbench::SamplePrinterSession {
  DriverContext* ctx = nullptr;
  HMODULE library = nullptr;
  HWND host = nullptr;

  SheetSession() {
    const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    for (const char* lib : {"KC52R1US", "KC52C1XX"})
      fs::copy_file(fs::path(kelptest::BinaryDir()) / "bin" / (std::string(lib) + ".so"),
                    dir / (std::string(lib) + ".DLL"), fs::copy_options::overwrite_existing);
    ctx = CtxBuild(printer, printer, 0, kCtxKindUi, 0, info);
    library = ctx ? UiResLoad(ctx) : nullptr;
    host = CreateWindowExW(0, TEXT("STATIC"), TEXT("host"), WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr,
                           nullptr, nullptr, nullptr);
  }
  ~SheetSession() {
    DestroyWindow(host);
    if (ctx) CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  bool Ready() const { return ctx && library && host; }
};

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Drops what the pages posted themselves (repaints, relayouts).
void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Baseline: the eight pages made from their templates and destroyed again
// with a dialog procedure that does nothing.
void PagesWithoutBinding(benchmark::State& state) {
  SheetSession s;
  if (!s.Ready()) state.SkipWithError("no sample printer");
  for (auto _ : state) {
    for (WORD id : kDocumentPages) {
      HWND page = CreateDialogParamW(s.library, MAKEINTRESOURCEW(id), s.host, PlainProc, 0);
      benchmark::DoNotOptimize(page);
      DestroyWindow(page);
    }
    Drain();
  }
}
BENCHMARK(PagesWithoutBinding)->Unit(benchmark::kMicrosecond);

// Every item of the context bound again and the eight open pages refreshed
// in full.
void BindAndRefreshEveryPage(benchmark::State& state) {
  SheetSession s;
  if (!s.Ready()) state.SkipWithError("no sample printer");
  std::vector<DialogDesc*> pages;
  for (WORD id : kDocumentPages) {
    s.ctx->dialogId = id;
    if (CreateDialogParamW(s.library, MAKEINTRESOURCEW(id), s.host, DlgProc, reinterpret_cast<LPARAM>(s.ctx)))
      pages.push_back(TblFindDialog(s.ctx, id));
  }
  Drain();
  if (pages.size() != sizeof kDocumentPages / sizeof kDocumentPages[0]) state.SkipWithError("pages missing");
  for (auto _ : state) {
    // Unbound: the items keep no node, so the binding runs in full.
    s.ctx->work->binding.bound = 0;
    for (WORD d = 0; d < s.ctx->dialogs->count; ++d) {
      DialogDesc& dialog = s.ctx->dialogs->records[d];
      for (SHORT i = 0; i < dialog.itemCount; ++i) dialog.items[i].node = nullptr;
    }
    DlgBindItems(s.ctx, nullptr);
    for (DialogDesc* page : pages) PageRefresh(s.ctx, page, TRUE);
    Drain();
  }
  for (DialogDesc* page : pages) DestroyWindow(page->window);
}
BENCHMARK(BindAndRefreshEveryPage)->Unit(benchmark::kMicrosecond);

// The sample printer's context with its items bound, as the document sheet
// is confirmed with OK; none of its alerts timed for OK fires on the
// printer's defaults.
struct ConfirmedSheet : SheetSession {
  DialogDesc* first = nullptr;
  ConfirmedSheet() {
    if (!Ready()) return;
    DlgBindItems(ctx, nullptr);
    ctx->work->sheet.kind = kSheetKindDocument;
    ctx->work->sheet.applyBusy = 1;
    first = TblFindDialog(ctx, kDocumentPages[0]);
  }
};

// Baseline: each option a control of the document sheet's pages shows asked
// for its first firing alert timed for OK and Apply, on the keys as they are.
void OkApplyAlertLookups(benchmark::State& state) {
  ConfirmedSheet s;
  if (!s.first) state.SkipWithError("no sample printer");
  for (auto _ : state) {
    int fired = 0;
    for (WORD d = 0; s.first && d < s.ctx->dialogs->count; ++d) {
      const DialogDesc& page = s.ctx->dialogs->records[d];
      if (!(page.flags & kDialogDocumentPage)) continue;
      for (SHORT i = 0; page.items && i < page.itemCount; ++i)
        if (const DescOptionNode* node = page.items[i].node)
          fired += RuleFindFiringAlertRecAt(RuleAlertList(DescNodeRuleSet(node)), s.ctx, true) != nullptr;
    }
    benchmark::DoNotOptimize(fired);
  }
}
BENCHMARK(OkApplyAlertLookups)->Unit(benchmark::kMicrosecond);

// The sheet's judge of the same alerts as OK confirms it.
void JudgeOkApplyAlerts(benchmark::State& state) {
  ConfirmedSheet s;
  if (!s.first) state.SkipWithError("no sample printer");
  for (auto _ : state)
    if (s.first && DlgJudgeOkApplyAlerts(s.ctx, s.first) != 0) state.SkipWithError("an alert refused the OK");
}
BENCHMARK(JudgeOkApplyAlerts)->Unit(benchmark::kMicrosecond);

KELP_BENCH_RATIO(kOkApplyJudge, "the OK judge of alerts", "JudgeOkApplyAlerts", "OkApplyAlertLookups", 20);

}  // namespace
