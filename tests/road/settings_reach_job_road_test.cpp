// What the sample printer's document sheet sets reaches the job. The rows
// are not written by hand: every option that a control of the document
// sheet's pages sets (the dialog item table's binding of the control, the
// option's node in the compiled sample description) while the control shows
// and takes input, given a value other than the one it starts with (one the
// description offers and its rules leave selectable), through the control as
// a user sets it, and OK. The sample document is then printed with the
// device mode the sheet handed back; its job text (the date and time lines
// aside) or its display list must differ from the default job's, or the
// option must stand in the list of settings that by design reach no job
// (docs/print-road.md, "Settings no job carries", read from there).
//
// One machine (the main job's, kept), one default job, and every sheet and
// print in this process through the installed libraries, as an application
// shows its print dialog and prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/description/description_cache.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/modules/item_limits.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_eval.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/job_type_details.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sample_print.h"
#include "tests/support/sandbox_test.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"

namespace {

namespace ui = kelp::sandbox::ui;
namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"KELP Sample";
constexpr char16_t kStreamPath[] = u"C:\\Windows\\Temp\\settings-road.stream";
constexpr int kTabControl = 0x3020;
constexpr WORD kDocumentPage = 0x1;

// Control kinds a user sets a value with.
constexpr WORD kKindCheckBox = 22;
constexpr WORD kKindRadio = 41;
constexpr WORD kKindList = 47;
constexpr WORD kKindCombo = 48;
constexpr WORD kKindPresetList = 50;
constexpr WORD kKindText = 61;
constexpr WORD kKindNumber = 63;

// The job as the printer gets it: the job text without its date and time
// lines, the page texts and the display lists.
struct Job {
  bool printed = false;
  std::string why;
  std::string text;
  std::vector<std::string> lines;
  std::string pages;
};

// The symbols of docs/print-road.md's table "Settings no job carries": the
// first column's `KPD_...` of each row, up to the next heading.
std::set<std::string> NeverSent() {
  std::ifstream in(fs::path(kelptest::SourceDir()) / "docs" / "print-road.md");
  std::set<std::string> symbols;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      inside = line.find("Settings no job carries") != std::string::npos;
      continue;
    }
    if (!inside || line.rfind("| `", 0) != 0) continue;
    const size_t end = line.find('`', 3);
    if (end != std::string::npos) symbols.insert(line.substr(3, end - 3));
  }
  return symbols;
}

// One option a control of a document page sets, and the value it is given.
struct Row {
  std::string symbol;  // the option's NAME-table symbol
  WORD option = 0;
  int page = 0;  // tab of the sheet
  WORD control = 0;
  WORD kind = 0;
  UINT64 value = 0;  // the choice (a Pick option's value id, 0/1, a number)
  std::u16string text;
  std::string shows;  // what the value is, for the messages
};

class SettingsReachJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new std::string(kelptest::StartSampleMachine("kelp-settings-job"));
    ASSERT_FALSE(root_->empty());
    ASSERT_TRUE(kelptest::PointSampleOutput(kPrinter, kStreamPath));
  }
  static void TearDownTestSuite() {
    if (root_) kelptest::EndSampleMachine(*root_);
    delete root_;
    root_ = nullptr;
  }

  // The document sheet over the printer's default device mode: the user's
  // `acts` on page `page`, each as a step of the window layer's script, then
  // OK on whatever dialog the change opened and on the sheet. The device mode handed back (empty when the
  // sheet was not closed with OK).
  static std::vector<BYTE> RunSheet(int page, const std::vector<std::function<void()>>& acts) {
    ui::Reset();
    ui::AddStep([page] { ui::SelectTab(ui::Control(kTabControl), page); });
    for (const auto& act : acts) ui::AddStep(act);
    for (int i = 0; i < 3; ++i)
      ui::AddStep([] {
        HWND w = ui::ActiveWindow();
        if (HWND ok = w ? ui::FindDescendant(w, IDOK) : nullptr) ui::Click(ok);
      });
    std::vector<BYTE> out;
    const LONG r = kelptest::RunDocumentSheet(kPrinter, &out);
    ui::Reset();
    if (r != IDOK) out.clear();
    return out;
  }

  // The sample document printed with `devmode`.
  static Job Print(const std::vector<BYTE>& devmode) {
    Job job;
    kelpstream::Stream s;
    if (!kelptest::PrintSampleDocument(kPrinter, devmode, kStreamPath, &s, &job.why)) return job;
    job.printed = true;
    job.text = s.jobTexts[0];
    job.lines = kelptest::JobTextLines(job.text);
    for (const auto& p : s.pages) {
      job.pages += p.pageText;
      job.pages.append(p.displayList.begin(), p.displayList.end());
      job.pages += p.trailer;
    }
    return job;
  }

  // A context of the printer, for the tables and the description.
  struct Context : kelptest::SamplePrinterContext {
    Context() : SamplePrinterContext(kPrinter) {}
  };

  // The files of the machine a sheet may write (the INI files of the data
  // folders and the driver directory, the service's own): kept before the
  // rows and put back after each, so that every row starts from the
  // machine the default job printed on. The sandbox's own bookkeeping
  // (".kelp") stays.
  static std::map<std::string, std::string> KeepFiles() {
    std::map<std::string, std::string> kept;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(*root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == ".kelp") {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file(ec) || it->file_size(ec) > (1u << 18)) continue;
      kept[it->path().string()] = kelptest::FileBytes(it->path());
    }
    return kept;
  }
  static void PutBack(const std::map<std::string, std::string>& kept) {
    const std::map<std::string, std::string> now = KeepFiles();
    for (const auto& [path, bytes] : now) {
      const auto was = kept.find(path);
      if (was == kept.end())
        fs::remove(path);
      else if (was->second != bytes)
        std::ofstream(path, std::ios::binary | std::ios::trunc) << was->second;
    }
    for (const auto& [path, bytes] : kept)
      if (!now.count(path)) std::ofstream(path, std::ios::binary) << bytes;
    // Contexts the libraries keep for a moment are not taken up again.
    kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  }

  static std::string* root_;
};

std::string* SettingsReachJob::root_ = nullptr;

std::string SymbolOf(DriverContext* ctx, WORD option) {
  if (const NameRecord* n = TblFindNameBySymbol(ctx, TblOptionSymbol(option)))
    if (n->optionId == option && n->name) return n->name;
  return "#" + std::to_string(option);
}

// The document pages in the order the sheet shows them: the document
// dialogs of the table that their rules leave shown.
std::vector<DialogDesc*> DocumentPages(DriverContext* ctx) {
  std::vector<DialogDesc*> pages;
  for (WORD id = 1001; id <= 1099; ++id) {
    DialogDesc* d = TblFindDialog(ctx, id);
    if (d && (d->flags & kDocumentPage) && !OptIsOptionDisabled(ctx, d->ruleNode)) pages.push_back(d);
  }
  std::stable_sort(pages.begin(), pages.end(), [ctx](DialogDesc* a, DialogDesc* b) {
    return a - TblFindDialog(ctx, 1001) < b - TblFindDialog(ctx, 1001);
  });
  return pages;
}

// The live control, shown and taking input.
bool Usable(HWND control) {
  const ui::WindowState s = ui::Describe(control);
  return control && s.visible && s.enabled;
}

// A value of the option other than `now` that the description offers and its
// rules leave selectable, and that the live control offers (its entries' data
// or its buttons); false when there is none.
bool OtherChoice(DriverContext* ctx, const DialogItem& item, HWND page, UINT64 now, Row& row) {
  const DescOptionNode* node = item.node;
  if (item.kind == kKindCheckBox) {
    row.value = now ? 0 : 1;
    row.shows = now ? "off" : "on";
    return true;
  }
  if (item.kind == kKindText) {
    row.text = u"ROADTEST";
    row.shows = "\"ROADTEST\"";
    return true;
  }
  if (item.kind == kKindNumber) {
    // The greatest value of the option's range, or the least where it starts
    // there, typed as the field shows it: a length in the display unit (the
    // sandbox's inches, in hundredths with two decimals), else the number.
    const std::u16string shown = ui::Describe(item.window).text;
    const bool length = shown.find(u'.') != std::u16string::npos;
    LONG least = 0, greatest = 0;
    const void* numeric = node ? DescNodeData(node) : nullptr;
    if (length) {
      if (!OptGetItemLimits(ctx, &item, &least, &greatest)) return false;
    } else if (numeric && DescLayoutKind(DescNodeFlags(node)) == kDescNumeric) {
      least = DescField<int32_t>(numeric, offsetof(DescNumericData, minimum));
      greatest = DescField<int32_t>(numeric, offsetof(DescNumericData, maximum));
    }
    if (least == greatest) return false;
    const LONG v = !length && static_cast<UINT64>(greatest) == now ? least : greatest;
    char text[32];
    if (length)
      std::snprintf(text, sizeof text, "%ld.%02ld", static_cast<long>(v / 100), static_cast<long>(v % 100));
    else
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
    row.text = std::u16string(text, text + std::strlen(text));
    row.shows = text;
    return true;
  }
  // Pick options: the description's values in order.
  std::vector<WORD> offered;
  if (item.kind == kKindCombo || item.kind == kKindList || item.kind == kKindPresetList) {
    const bool combo = item.kind == kKindCombo;
    const LRESULT n = SendMessageW(item.window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      offered.push_back(static_cast<WORD>(
          SendMessageW(item.window, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  } else if (item.kind == kKindRadio) {
    for (HWND c : ui::Children(page)) {
      const int id = GetDlgCtrlID(c);
      if (Usable(c) && TblFindDialogItem(ctx, nullptr, static_cast<WORD>(id)) &&
          TblFindDialogItem(ctx, nullptr, static_cast<WORD>(id))->uiId == item.uiId)
        offered.push_back(static_cast<WORD>(id));
    }
  }
  const DescValueEntry* first =
      static_cast<const DescValueEntry*>(DescGetValueList(static_cast<WORD>(item.key->id), ctx, nullptr));
  for (const DescValueEntry* e = first; e; e = DescEntryNext(e)) {
    const WORD id = OptGetEntryValueId(node, e, nullptr);
    if (id == 0) break;
    if (id == now || RuleIsValueDisabled(node, id, ctx)) continue;
    if (std::find(offered.begin(), offered.end(), id) == offered.end()) continue;
    row.value = id;
    row.shows = "value " + std::to_string(id);
    return true;
  }
  // The preset list and the radio groups of the sheet's own look have no
  // values in the description: the control's own entries.
  for (WORD id : offered)
    if (id != now && id != 0) {
      row.value = id;
      row.shows = "entry " + std::to_string(id);
      return true;
    }
  return false;
}

}  // namespace

// Every option a usable control of the document sheet sets reaches the job,
// or stands in the documented list of settings no job carries.
TEST_F(SettingsReachJob, EverySettingOfTheDocumentSheetReachesTheJob) {
  const Job base = Print(RunSheet(0, {}));
  ASSERT_TRUE(base.printed) << base.why;

  // The rows: read from the sheet as it shows over the defaults.
  Context c;
  ASSERT_NE(c.ctx, nullptr);
  const std::vector<DialogDesc*> pages = DocumentPages(c.ctx);
  std::vector<Row> rows;
  std::set<WORD> seen;
  ui::Reset();
  ui::AddStep([&] {
    HWND sheet = ui::ActiveWindow();
    HWND tabs = ui::FindDescendant(sheet, kTabControl);
    for (size_t p = 0; p < pages.size(); ++p) {
      ui::SelectTab(tabs, static_cast<int>(p));
      ui::Pump();
      HWND page = ui::CurrentPage(sheet);
      for (HWND control : ui::Children(page)) {
        if (!Usable(control)) continue;
        DialogItem* bound = TblFindDialogItem(c.ctx, pages[p], static_cast<WORD>(GetDlgCtrlID(control)));
        if (!bound) continue;
        DialogItem item = *bound;
        item.window = control;
        item.key = OptFindKeyBySymbol(c.ctx, item.uiId);
        item.node = OptGetDescNode(c.ctx, item.uiId);
        if (!item.key || seen.count(static_cast<WORD>(item.key->id))) continue;
        const WORD kinds[] = {kKindCheckBox,   kKindRadio, kKindList,  kKindCombo,
                              kKindPresetList, kKindText,  kKindNumber};
        if (std::find(std::begin(kinds), std::end(kinds), item.kind) == std::end(kinds)) continue;
        Row row;
        row.option = static_cast<WORD>(item.key->id);
        row.symbol = SymbolOf(c.ctx, row.option);
        row.page = static_cast<int>(p);
        row.control = item.controlId;
        row.kind = item.kind;
        const UINT64 now = OptGet(c.ctx, row.option);
        if (!OtherChoice(c.ctx, item, page, now, row)) continue;
        seen.insert(row.option);
        rows.push_back(row);
      }
    }
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  {
    HANDLE h = nullptr;
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> out(size > 0 ? static_cast<size_t>(size) : 0);
    DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    ClosePrinter(h);
    ui::Reset();
  }
  ASSERT_GT(rows.size(), 20u) << "the document sheet's settings";

  const std::set<std::string> neverSent = NeverSent();
  ASSERT_FALSE(neverSent.empty()) << "docs/print-road.md lists the settings no job carries";
  // The list names settings of the sheet, and only those.
  for (const std::string& listed : neverSent)
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.symbol == listed; }))
        << listed << " is listed as carried by no job but is no setting of the document sheet";
  const std::map<std::string, std::string> machine = KeepFiles();
  for (const Row& row : rows) {
    if (neverSent.count(row.symbol)) continue;
    SCOPED_TRACE(row.symbol + " (control " + std::to_string(row.control) + " of page " +
                 std::to_string(row.page) + ") set to " + row.shows);
    // The user's steps, each as the window layer's script runs a line.
    std::vector<std::function<void()>> acts;
    if (row.option == opt::kdmFuncSelectChapter) {
      // Chapter pages act on the entries of their list, which starts empty
      // (a job prints no chapter without one): one entry first, pages 1 from
      // the second tray, through the chapter dialog.
      acts.push_back([] { ui::Click(ui::Control(2727)); });
      acts.push_back([] { ui::Pick(ui::Control(2781), 0); });
      acts.push_back([] { ui::Pick(ui::Control(2771), 1); });
      acts.push_back([] { ui::TypeInto(ui::Control(2776), u"1"); });
      acts.push_back([] { ui::Click(ui::Control(2792)); });
      acts.push_back([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDOK, 0); });
    }
    switch (row.kind) {
      case kKindCheckBox:
        acts.push_back([row] { ui::Click(ui::Control(row.control)); });
        break;
      case kKindRadio:
        acts.push_back([row] { ui::Click(ui::Control(static_cast<int>(row.value))); });
        break;
      case kKindText:
      case kKindNumber:
        acts.push_back([row] { ui::TypeInto(ui::Control(row.control), row.text); });
        acts.push_back([] { ui::Key(VK_TAB); });
        break;
      default:
        acts.push_back([row] {
          HWND control = ui::Control(row.control);
          const bool combo = row.kind == kKindCombo;
          const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
          for (LRESULT i = 0; i < n; ++i)
            if (static_cast<UINT64>(SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA,
                                                 static_cast<WPARAM>(i), 0)) == row.value)
              ui::Pick(control, static_cast<int>(i));
        });
    }
    // What the sheet's OK asks of the job type chosen, given.
    if (row.option == opt::kdmPrnMethod)
      for (auto& step : kelptest::JobTypeDetailSteps(pages[static_cast<size_t>(row.page)]->id, row.value))
        acts.push_back(step);
    const std::vector<BYTE> devmode = RunSheet(row.page, acts);
    ASSERT_FALSE(devmode.empty()) << "the sheet was not closed with OK";
    const Job job = Print(devmode);
    PutBack(machine);
    ASSERT_TRUE(job.printed) << job.why;
    EXPECT_TRUE(job.lines != base.lines || job.pages != base.pages)
        << "the job is the default job (the option: " << OptGet(c.ctx, row.option) << " before, "
        << c.Choice(devmode, row.option) << " in the device mode handed back)";
  }
}

// The sample's "Handout" preset (two pages a sheet, both sides, collated),
// chosen on the Presets page, prints as it says.
TEST_F(SettingsReachJob, TheHandoutPresetPrintsTwoUpBothSidesCollated) {
  const std::map<std::string, std::string> machine = KeepFiles();
  // The preset list's entry of the preset named "Handout".
  int handout = -1;
  {
    Context c;
    ASSERT_NE(c.ctx, nullptr);
    for (int n = 0; n < ListGetPresetCount(c.ctx) && handout < 0; ++n) {
      ListReadPresetNameAndComment(c.ctx, n);
      WCHAR name[64] = {};
      OptGetString(c.ctx, OptFindKey(c.ctx, opt::wdmPresetName), name, 64);
      if (std::u16string(name) == u"Handout") handout = n;
    }
  }
  ASSERT_GE(handout, 0) << "the sample's presets";
  constexpr int kPresetList = 2001;
  const std::vector<BYTE> devmode = RunSheet(0, {[handout] { ui::Pick(ui::Control(kPresetList), handout); }});
  ASSERT_FALSE(devmode.empty());
  const Job job = Print(devmode);
  PutBack(machine);
  ASSERT_TRUE(job.printed) << job.why;
  for (const char* line : {"@PJL SET NUP = 2IN1P1 ", "@PJL SET DUPLEX = ON ", "@PJL SET COLLATE = SORT "})
    EXPECT_NE(std::find(job.lines.begin(), job.lines.end(), line), job.lines.end()) << line << "\n"
                                                                                    << job.text;
}

namespace {

// The steps that pick the entry whose item data is `value` in combo `control`.
std::function<void()> Choose(int control, UINT64 value) {
  return [control, value] {
    HWND combo = ui::Control(control);
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (static_cast<UINT64>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value)
        ui::Pick(combo, static_cast<int>(i));
  };
}

bool HasLine(const Job& job, const std::string& line) {
  return std::find(job.lines.begin(), job.lines.end(), line) != job.lines.end();
}

// The Basic page's paper size, output size and paper source, and their values.
constexpr int kBasicPage = 1;
constexpr int kPaperCombo = 2017, kOutputCombo = 2053, kSourceCombo = 2007;
constexpr UINT64 kA3 = 7008, kCustomPaper = 7256, kStoredSize7 = 7390, kOutputA4 = 7009;
constexpr UINT64 kAuto = 9007, kTray1 = 9001, kTray2 = 9003;

}  // namespace

// A paper source that cannot feed the paper printed on (the paper lists of
// the sample description) is not kept: the sheet says so and the source
// follows the paper, and the job says what the sheet handed back. A size of
// the custom-size list takes the tray stored with it (the seventh: tray 2);
// a custom page fitted to A4 is not fed from the bypass tray.
TEST_F(SettingsReachJob, ThePaperSourceFollowsThePaperPrintedOn) {
  const std::map<std::string, std::string> machine = KeepFiles();
  const auto okOnDialog = [] {
    if (HWND ok = ui::FindDescendant(ui::ActiveWindow(), IDOK)) ui::Click(ok);
  };
  struct Case {
    const char* name;
    std::vector<std::function<void()>> acts;
    UINT64 source;
    bool told;  // the sheet said the source cannot feed the paper
    const char* tray;
  } const cases[] = {
      {"tray 1, then A3", {Choose(kSourceCombo, kTray1), Choose(kPaperCombo, kA3)}, kAuto, true, "ALL"},
      {"A3, then tray 1", {Choose(kPaperCombo, kA3), Choose(kSourceCombo, kTray1)}, kAuto, true, "ALL"},
      {"a stored size of tray 2", {Choose(kPaperCombo, kStoredSize7)}, kTray2, false, "TRAY2"},
      {"a custom page, then fitted to A4",
       {Choose(kPaperCombo, kCustomPaper), okOnDialog, Choose(kOutputCombo, kOutputA4)},
       kAuto,
       false,
       "ALL"},
      {"fitted to A4, then a custom page",
       {Choose(kOutputCombo, kOutputA4), Choose(kPaperCombo, kCustomPaper), okOnDialog},
       kAuto,
       false,
       "ALL"},
  };
  Context c;
  ASSERT_NE(c.ctx, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<kelp::sandbox::ui::MessageBoxRecord> boxes;
    std::vector<std::function<void()>> acts = k.acts;
    acts.push_back([&] { boxes = ui::MessageBoxes(); });
    const std::vector<BYTE> devmode = RunSheet(kBasicPage, acts);
    ASSERT_FALSE(devmode.empty()) << "the sheet was not closed with OK";
    EXPECT_EQ(c.Choice(devmode, opt::dmDefaultSource), k.source);
    const bool told = std::any_of(boxes.begin(), boxes.end(), [](const auto& b) {
      return b.text.find(u"does not feed this paper") != std::u16string::npos;
    });
    EXPECT_EQ(told, k.told);
    const Job job = Print(devmode);
    PutBack(machine);
    ASSERT_TRUE(job.printed) << job.why;
    EXPECT_TRUE(HasLine(job, std::string("@PJL SET TRAY = ") + k.tray + " ")) << job.text;
  }
}

// A cover tray that is not installed (tray 4, in a device mode an
// application kept) prints as the bypass tray, the cover trays' default.
TEST_F(SettingsReachJob, ACoverTrayNotInstalledPrintsFromTheBypass) {
  std::vector<BYTE> devmode = RunSheet(0, {});
  ASSERT_FALSE(devmode.empty());
  {
    Context c;
    ASSERT_NE(c.ctx, nullptr);
    std::vector<BYTE> keep(c.ctx->settings, c.ctx->settings + devmode.size());
    std::memcpy(c.ctx->settings, devmode.data(), devmode.size());
    OptSetRaw(c.ctx, opt::kdmFuncSelectCover, 1);
    OptSetRaw(c.ctx, opt::kdmCoverInputTray, 256);  // tray 4
    std::memcpy(devmode.data(), c.ctx->settings, devmode.size());
    std::memcpy(c.ctx->settings, keep.data(), keep.size());
  }
  const Job job = Print(devmode);
  ASSERT_TRUE(job.printed) << job.why;
  EXPECT_TRUE(HasLine(job, "@PJL SET COVERSOURCE = BYPASS ")) << job.text;
}
