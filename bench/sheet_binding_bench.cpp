// The property pages' binding and refresh on the sample printer: binding
// every item of a context to its key and rule node and refreshing every page
// of the document sheet in full (visibility, enable state, notice icons and
// every control's value), against the window layer's own cost of making the
// same eight pages from their templates with a dialog procedure that does
// nothing, in the same run. The two are meant to stay within 2x of each
// other: a sheet should cost about what its windows cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/sample_printer_session.h"
#include "common/assembly/context_factory.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/item_binding.h"
#include "ui64/sheets/page_refresh.h"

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
      fs::copy_file(fs::path(KELP_BINARY_DIR) / "bin" / (std::string(lib) + ".so"),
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

}  // namespace
