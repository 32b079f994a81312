// A walk over the sample printer's sheets, in the process of a road suite
// that keeps the main job's machine (tests/support/sample_machine.h): every
// value a shown, enabled control of the document or the printer sheet offers
// (read from the live controls and the compiled sample description, not from
// a list), each set through its control as a user sets it and the sheet
// closed with OK, and what a device mode the sheet handed back gives: the
// values the options hold, the print-time merge of it, and the job printed
// with it. The installed options it runs under are the sets of
// tests/support/option_sets.h.
//
// Use:
//   InstallOptionSet(walk::kPrinter, "finisher with punch");
//   const std::vector<BYTE> in = walk::DefaultDevmode(DMORIENT_LANDSCAPE);
//   for (const walk::Pick& pick : walk::DocumentPicks(in)) {
//     const walk::Outcome out = walk::RunPick(in, pick);
//     const walk::Job job = walk::PrintJob(out.devmode);
//     for (const std::string& fault : walk::Check(out, job)) ...
//   }
// PrintJob's lines are the job's PJL lines (the date and time aside), so a
// test of another road can feed them on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seams.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_eval.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/size_constants.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/choice_mapping.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/job_type_details.h"
#include "tests/support/sample_print.h"
#include "tools/kelphost/printer_sheet.h"

namespace kelptest::walk {

namespace ui = kelp::sandbox::ui;

inline constexpr char16_t kPrinter[] = u"KELP Sample";
inline constexpr char16_t kStreamPath[] = u"C:\\Windows\\Temp\\sheet-walk.stream";
inline constexpr int kTabControl = 0x3020;
inline constexpr short kPortrait = 1, kLandscape = 2;  // dmOrientation

// Control kinds a user sets a value with.
inline constexpr WORD kKindCheckBox = 22;
inline constexpr WORD kKindRadio = 41;
inline constexpr WORD kKindList = 47;
inline constexpr WORD kKindCombo = 48;

// ---- the machine

// The files of the machine a sheet may write (the INI files and printer
// data of the folders, the registry's hives and the spooler's printers),
// kept to be put back after a sheet's change; the rest of the sandbox's own
// bookkeeping (".kelp": locks, objects, drivers) stays.
struct KeptFile {
  std::filesystem::file_time_type time;
  std::string bytes;
};
using MachineState = std::map<std::string, KeptFile>;

inline MachineState MachineFiles(const std::string& root, bool withBytes = true) {
  namespace fs = std::filesystem;
  MachineState kept;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(root);
    if (*rel.begin() == ".kelp") {
      auto part = rel.begin();
      const fs::path second = ++part != rel.end() ? *part : fs::path();
      const fs::path third = second.empty() || ++part == rel.end() ? fs::path() : *part;
      const bool kept = second.empty() || second == "registry" ||
                        (second == "spool" && (third.empty() || third == "printers"));
      if (!kept) {
        it.disable_recursion_pending();
        continue;
      }
    }
    if (!it->is_regular_file(ec) || it->file_size(ec) > (1u << 18)) continue;
    KeptFile& f = kept[it->path().string()];
    f.time = it->last_write_time(ec);
    if (withBytes) {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      f.bytes = bytes.str();
    }
  }
  return kept;
}

// Puts back the files written since `kept` was taken (by their times).
inline void PutBackMachineFiles(const std::string& root, const MachineState& kept) {
  namespace fs = std::filesystem;
  const MachineState now = MachineFiles(root, false);
  std::error_code ec;
  for (const auto& [path, file] : now) {
    const auto was = kept.find(path);
    if (was == kept.end()) {
      fs::remove(path, ec);
    } else if (was->second.time != file.time) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << was->second.bytes;
      fs::last_write_time(path, was->second.time, ec);
    }
  }
  for (const auto& [path, file] : kept)
    if (!now.count(path)) {
      std::ofstream(path, std::ios::binary) << file.bytes;
      fs::last_write_time(path, file.time, ec);
    }
  CtxCacheExpire(TRUE);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
}

// ---- device modes and the sheets

// The printer's default device mode, in the orientation given.
inline std::vector<BYTE> DefaultDevmode(short orientation) {
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(name.data(), &h, &use)) return {};
  const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  std::vector<BYTE> dm(size > 0 ? static_cast<size_t>(size) : 0);
  if (size <= 0 || DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()),
                                       nullptr, DM_OUT_BUFFER) != IDOK)
    dm.clear();
  if (!dm.empty() && orientation != reinterpret_cast<DEVMODEW*>(dm.data())->dmOrientation) {
    // Turned as an application turns it, and merged as the driver takes it.
    std::vector<BYTE> in = dm;
    reinterpret_cast<DEVMODEW*>(in.data())->dmOrientation = orientation;
    reinterpret_cast<DEVMODEW*>(in.data())->dmFields |= DM_ORIENTATION;
    if (DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()),
                            reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
      dm.clear();
  }
  ClosePrinter(h);
  return dm;
}

// A pick: one value set on one control of a sheet.
struct Pick {
  bool printerSheet = false;
  int page = 0;  // tab of the sheet
  WORD dialog = 0;
  WORD control = 0;
  WORD kind = 0;
  WORD option = 0;
  UINT64 value = 0;  // the choice: a value id, 0/1, a radio button's id
  std::string what;  // for the messages
};

// What a control showed after a pick: its option and the choice it shows
// (none: nothing selected).
struct Shown {
  WORD control = 0;
  WORD kind = 0;
  WORD option = 0;
  bool none = false;
  UINT64 choice = 0;
  std::vector<UINT64> entries;  // a list's entries
};

// How a control the walk set earlier stands when the move's sheet is
// confirmed: shown and enabled, and (a list or a radio button) whether it
// still offers the walk's choice.
struct Standing {
  bool found = false;
  bool usable = false;
  bool offers = false;
};

struct Outcome {
  Pick pick;
  std::vector<BYTE> devmode;  // handed back (empty: the sheet was not closed with OK)
  std::vector<Shown> shown;   // the page's controls as the pick left them
  std::vector<std::u16string> alerts;
  std::map<WORD, Standing> standing;  // by option: the controls of the picks RunMove was asked to watch
};

// A context of the printer (built anew: the printer's stored settings as
// they are now), with a device mode's values read through it (With).
struct Context : SamplePrinterContext {
  Context() : SamplePrinterContext(kPrinter) {}
};

inline std::string SymbolOf(DriverContext* ctx, WORD option) {
  if (const NameRecord* n = TblFindNameBySymbol(ctx, TblOptionSymbol(option)))
    if (n->optionId == option && n->name) return n->name;
  return "#" + std::to_string(option);
}

// The pages of a sheet in the order it shows them: the dialogs of the table
// with the sheet's flag that the rules leave shown.
inline std::vector<DialogDesc*> SheetPages(DriverContext* ctx, bool printerSheet) {
  const WORD flag = printerSheet ? 0x2 : 0x1;
  std::vector<DialogDesc*> pages;
  for (WORD id = 1001; id <= 1099; ++id) {
    DialogDesc* d = TblFindDialog(ctx, id);
    if (d && (d->flags & flag) && !OptIsOptionDisabled(ctx, d->ruleNode)) pages.push_back(d);
  }
  DialogDesc* first = TblFindDialog(ctx, 1001);
  std::stable_sort(pages.begin(), pages.end(),
                   [first](DialogDesc* a, DialogDesc* b) { return a - first < b - first; });
  return pages;
}

inline bool Usable(HWND control) {
  const ui::WindowState s = ui::Describe(control);
  return control && s.visible && s.enabled;
}

// The bound item of a live control of a page, its key and node filled in;
// false for a control that sets no option with a value of its own.
inline bool BoundItem(DriverContext* ctx, DialogDesc* page, HWND control, DialogItem* out) {
  DialogItem* bound = TblFindDialogItem(ctx, page, static_cast<WORD>(GetDlgCtrlID(control)));
  if (!bound) return false;
  *out = *bound;
  out->window = control;
  out->key = OptFindKeyBySymbol(ctx, out->uiId);
  out->node = OptGetDescNode(ctx, out->uiId);
  const WORD kinds[] = {kKindCheckBox, kKindRadio, kKindList, kKindCombo};
  return out->key && std::find(std::begin(kinds), std::end(kinds), out->kind) != std::end(kinds);
}

// The choice a live control shows.
inline Shown ShownBy(const DialogItem& item) {
  Shown s;
  s.control = item.controlId;
  s.kind = item.kind;
  s.option = static_cast<WORD>(item.key->id);
  switch (item.kind) {
    case kKindCheckBox:
      s.choice = SendMessageW(item.window, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      break;
    case kKindRadio:
      // The group shows the button that is set; this one, when it is.
      s.none = SendMessageW(item.window, BM_GETCHECK, 0, 0) != BST_CHECKED;
      s.choice = item.controlId;
      break;
    default: {
      const bool combo = item.kind == kKindCombo;
      const LRESULT at = SendMessageW(item.window, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
      const LRESULT n = SendMessageW(item.window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i)
        s.entries.push_back(static_cast<UINT64>(
            SendMessageW(item.window, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
      s.none = at < 0;
      if (!s.none)
        s.choice = static_cast<UINT64>(
            SendMessageW(item.window, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
  }
  return s;
}

// Every selectable value of every shown, enabled control of a page other
// than the one it holds: the entries of a list, the buttons of a radio
// group, the other state of a check box. A value of an option that an
// earlier control offered already is not picked again.
inline void PicksOfPage(DriverContext* ctx, DialogDesc* page, HWND window, int tab, bool printerSheet,
                        std::vector<Pick>* picks) {
  auto offered = [picks](WORD option, UINT64 value) {
    return std::any_of(picks->begin(), picks->end(), [&](const Pick& p) {
      return p.option == option && p.value == value && p.kind != kKindRadio;
    });
  };
  for (HWND control : ui::Children(window)) {
    DialogItem item{};
    if (!Usable(control) || !BoundItem(ctx, page, control, &item)) continue;
    Pick p;
    p.printerSheet = printerSheet;
    p.page = tab;
    p.dialog = page->id;
    p.control = item.controlId;
    p.kind = item.kind;
    p.option = static_cast<WORD>(item.key->id);
    const std::string name = SymbolOf(ctx, p.option) + " (control " + std::to_string(p.control) + ")";
    const Shown now = ShownBy(item);
    if (item.kind == kKindCheckBox) {
      p.value = now.choice ? 0 : 1;
      p.what = name + (p.value ? " on" : " off");
      if (!offered(p.option, p.value)) picks->push_back(p);
      continue;
    }
    if (item.kind == kKindRadio) {
      if (!now.none) continue;  // the button set now
      p.value = item.controlId;
      p.what = name + " set";
      picks->push_back(p);
      continue;
    }
    const bool combo = item.kind == kKindCombo;
    const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      const auto id = static_cast<UINT64>(
          SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      if ((!now.none && id == now.choice) || offered(p.option, id)) continue;
      p.value = id;
      p.what = name + " value " + std::to_string(id);
      picks->push_back(p);
    }
  }
}

using kelphost::PrinterSheet;

// Opens the document sheet over `in` (or the printer sheet) and runs the
// steps on it; then OK on whatever dialog is open and on the sheet. The device
// mode handed back (the printer's default device mode after a printer sheet;
// empty when the sheet was not closed with OK); `boxes`, where given, gets the
// message boxes the sheet showed.
inline std::vector<BYTE> RunSheet(bool printerSheet, const std::vector<BYTE>& in,
                                  const std::vector<std::function<void()>>& steps,
                                  std::vector<ui::MessageBoxRecord>* boxes = nullptr) {
  ui::Reset();
  for (const auto& step : steps) ui::AddStep(step);
  for (int i = 0; i < 3; ++i)
    ui::AddStep([] {
      HWND w = ui::ActiveWindow();
      if (HWND ok = w ? ui::FindDescendant(w, IDOK) : nullptr) ui::Click(ok);
    });
  std::u16string name = kPrinter;
  PRINTER_DEFAULTSW access{nullptr, nullptr,
                           static_cast<ACCESS_MASK>(printerSheet ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, &access)) return {};
  std::vector<BYTE> out(in.size());
  LONG r = -1;
  if (printerSheet) {
    r = PrinterSheet(h) ? IDOK : IDCANCEL;
  } else {
    std::vector<BYTE> from = in;
    r = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                            reinterpret_cast<DEVMODEW*>(from.data()),
                            DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
  }
  ClosePrinter(h);
  if (boxes) *boxes = ui::MessageBoxes();
  ui::Reset();
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  if (r != IDOK) return {};
  return printerSheet ? DefaultDevmode(reinterpret_cast<const DEVMODEW*>(in.data())->dmOrientation) : out;
}

// The picks of a sheet shown over `in`: every page, as the sheet shows it.
inline std::vector<Pick> SheetPicks(bool printerSheet, const std::vector<BYTE>& in) {
  std::vector<Pick> picks;
  Context c;
  if (!c.ctx) return picks;
  c.With(in, [&] {
    const std::vector<DialogDesc*> pages = SheetPages(c.ctx, printerSheet);
    RunSheet(printerSheet, in, {[&] {
               HWND sheet = ui::ActiveWindow();
               HWND tabs = ui::FindDescendant(sheet, kTabControl);
               for (size_t p = 0; p < pages.size(); ++p) {
                 ui::SelectTab(tabs, static_cast<int>(p));
                 ui::Pump();
                 PicksOfPage(c.ctx, pages[p], ui::CurrentPage(sheet), static_cast<int>(p), printerSheet,
                             &picks);
               }
               PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
             }});
    return 0;
  });
  return picks;
}

inline std::vector<Pick> DocumentPicks(const std::vector<BYTE>& in) { return SheetPicks(false, in); }
inline std::vector<Pick> PrinterPicks(const std::vector<BYTE>& in) { return SheetPicks(true, in); }

// What a user types along with a pick that asks for more: an empty text
// field of the page the pick's value needs filled ("Send a user code" is
// refused without a code); a job type's details are given as
// tests/support/job_type_details.h has them.
struct Answer {
  WORD option;
  UINT64 value;
  WORD field;  // the text field's option
  const char16_t* text;
};
inline const Answer* AnswerOf(const Pick& pick) {
  static const Answer answers[] = {{opt::kdmLogCodeUse, 1, opt::kdmLogCode, u"1234"}};
  for (const Answer& a : answers)
    if (pick.option == a.option && pick.value == a.value && pick.kind == kKindCheckBox) return &a;
  return nullptr;
}

// Sets a pick's value through its control on the page shown, as a user
// does (a list's entry is chosen in a later step of the script).
inline void SetPick(const Pick& pick) {
  HWND control = ui::Control(pick.control);
  if (!control || pick.kind == 0) return;  // kind 0: the page only looked at
  switch (pick.kind) {
    case kKindCheckBox:
      if ((SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) != (pick.value != 0)) ui::Click(control);
      break;
    case kKindRadio:
      ui::Click(control);
      break;
    default: {
      const bool combo = pick.kind == kKindCombo;
      const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i)
        if (static_cast<UINT64>(SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA,
                                             static_cast<WPARAM>(i), 0)) == pick.value) {
          ui::Pick(control, static_cast<int>(i));
          break;
        }
    }
  }
}

// Types what the pick asks for (AnswerOf) into the empty field of the page
// shown.
inline void TypeAnswer(DriverContext* ctx, const Pick& pick) {
  const Answer* answer = AnswerOf(pick);
  DialogDesc* at = TblFindDialog(ctx, pick.dialog);
  HWND sheet = ui::ActiveWindow();
  if (!answer || !at || !sheet) return;
  for (HWND child : ui::Children(ui::CurrentPage(sheet))) {
    const DialogItem* item = TblFindDialogItem(ctx, at, static_cast<WORD>(GetDlgCtrlID(child)));
    const OptionKey* key = item ? OptFindKeyBySymbol(ctx, item->uiId) : nullptr;
    if (key && key->id == answer->field && Usable(child) && GetWindowTextLengthW(child) == 0)
      ui::TypeInto(child, answer->text);
  }
}

// What the shown, enabled controls of the sheet's current page show (none
// while a dialog is open over the sheet).
inline void LookAtPage(DriverContext* ctx, DialogDesc* page, std::vector<Shown>* shown) {
  HWND active = ui::ActiveWindow();
  HWND tabs = active ? ui::FindDescendant(active, kTabControl) : nullptr;
  if (!tabs || !page) return;
  for (HWND child : ui::Children(ui::CurrentPage(active))) {
    DialogItem item{};
    if (Usable(child) && BoundItem(ctx, page, child, &item)) shown->push_back(ShownBy(item));
  }
}

// The bound item of a pick's control on the sheet in front, its page
// selected; false when the sheet does not show the page or the control.
inline bool PickItem(DriverContext* ctx, const std::vector<DialogDesc*>& pages, const Pick& pick,
                     DialogItem* item) {
  HWND sheet = ui::ActiveWindow();
  const auto page =
      std::find_if(pages.begin(), pages.end(), [&](DialogDesc* d) { return d->id == pick.dialog; });
  if (!ui::IsPropertySheet(sheet) || page == pages.end()) return false;
  ui::SelectTab(ui::FindDescendant(sheet, kTabControl), static_cast<int>(page - pages.begin()));
  ui::Pump();
  HWND control = ui::Control(pick.control);
  return control && BoundItem(ctx, *page, control, item);
}

// How the control of a pick stands on the sheet in front (its page
// selected).
inline Standing StandingOf(DriverContext* ctx, const std::vector<DialogDesc*>& pages, const Pick& pick) {
  Standing st;
  DialogItem item{};
  if (!PickItem(ctx, pages, pick, &item)) return st;
  st.found = true;
  st.usable = Usable(item.window);
  const Shown now = ShownBy(item);
  st.offers = pick.kind == kKindCheckBox || pick.kind == kKindRadio ||
              std::find(now.entries.begin(), now.entries.end(), pick.value) != now.entries.end();
  return st;
}

// One move of a walk: a sheet opened over the device mode in hand, a few
// choices made on it at random among the shown, enabled controls of its
// pages, the message boxes answered at random, a dialog a choice opened
// closed with OK or Cancel at random, and OK.
struct Move {
  bool printerSheet = false;
  std::vector<Pick> picks;         // the choices, in order
  std::vector<std::string> notes;  // what happened after each choice (the boxes and dialogs)
  std::vector<std::string> atOk;   // the boxes OK of the sheet brought
  bool refusedAtOk = false;        // OK refused with a message: the sheet was cancelled
  // Per choice: whether its control showed it once the choice and what it
  // opened were done, and the boxes shown by then since the choice, and
  // after it (OK's too).
  std::vector<bool> shownAfter;
  std::vector<size_t> boxesOwn, boxesLater;
};

// Whether the control of a pick shows the pick's choice (its page selected).
inline bool ShowsPick(DriverContext* ctx, const std::vector<DialogDesc*>& pages, const Pick& pick) {
  DialogItem item{};
  if (!PickItem(ctx, pages, pick, &item)) return false;
  const Shown now = ShownBy(item);
  if (pick.kind == kKindCheckBox) return now.choice == pick.value;
  return !now.none && now.choice == pick.value;
}

// Notes of each choice of a sheet for the walk's watch (Move): the boxes
// shown before it, and once it is done whether its control shows it.
struct ChoiceNotes {
  std::vector<size_t> before, done;
  std::vector<bool> shown;
  // Called once a choice and what it opened are done (the last, before the
  // sheet is confirmed).
  void Done(DriverContext* ctx, const std::vector<DialogDesc*>& pages, const std::vector<Pick>& picks) {
    if (shown.size() >= picks.size() || picks.empty()) return;
    shown.push_back(ShowsPick(ctx, pages, picks.back()));
    done.push_back(ui::MessageBoxes().size());
  }
  void Into(Move* move, size_t boxes) const {
    for (size_t i = 0; i < before.size() && i < done.size(); ++i) {
      move->shownAfter.push_back(shown[i]);
      move->boxesOwn.push_back(done[i] - before[i]);
      move->boxesLater.push_back(boxes - done[i]);
    }
  }
};

// Sets each pick's value through its control as a user does (with what he
// types along, AnswerOf), one after another on one sheet (all of one
// sheet), notes what the last pick's page shows then, and closes the sheet
// with OK.
// `watch`, where given: picks whose controls the outcome tells the standing
// of, as the sheet shows them then (Outcome::standing).
// `move`, where given, gets the picks as a move of the walk, with the notes
// of its choices (ChoiceWatch).
inline Outcome RunPicks(const std::vector<BYTE>& in, const std::vector<Pick>& picks,
                        const std::vector<Pick>* watch = nullptr, Move* move = nullptr) {
  Outcome out;
  if (picks.empty()) return out;
  out.pick = picks.back();
  Context c;
  if (!c.ctx) return out;
  DialogDesc* page = TblFindDialog(c.ctx, out.pick.dialog);
  const std::vector<DialogDesc*> pages = SheetPages(c.ctx, out.pick.printerSheet);
  std::vector<std::function<void()>> steps;
  ChoiceNotes notes;
  std::vector<Pick> made;
  for (const Pick& pick : picks) {
    steps.push_back([&, pick] {
      notes.Done(c.ctx, pages, made);
      ui::SelectTab(ui::FindDescendant(ui::ActiveWindow(), kTabControl), pick.page);
    });
    steps.push_back([&, pick] {
      notes.before.push_back(ui::MessageBoxes().size());
      made.push_back(pick);
      SetPick(pick);
    });
    if (pick.option == opt::kdmPrnMethod)
      for (auto& step : JobTypeDetailSteps(pick.dialog, pick.value)) steps.push_back(step);
    if (AnswerOf(pick)) steps.push_back([&c, pick] { TypeAnswer(c.ctx, pick); });
  }
  // The page as the user sees it then (a dialog the change opened aside).
  steps.push_back([&] {
    notes.Done(c.ctx, pages, made);
    for (const auto& box : ui::MessageBoxes()) out.alerts.push_back(box.text);
    if (watch) {
      for (const Pick& p : *watch) out.standing[p.option] = StandingOf(c.ctx, pages, p);
      ui::SelectTab(ui::FindDescendant(ui::ActiveWindow(), kTabControl), out.pick.page);
      ui::Pump();
    }
    LookAtPage(c.ctx, page, &out.shown);
  });
  std::vector<ui::MessageBoxRecord> boxes;
  out.devmode = RunSheet(out.pick.printerSheet, in, steps, &boxes);
  if (move) {
    move->printerSheet = out.pick.printerSheet;
    move->picks = picks;
    move->refusedAtOk = out.devmode.empty();
    notes.Into(move, boxes.size());
  }
  return out;
}

inline Outcome RunPick(const std::vector<BYTE>& in, const Pick& pick) { return RunPicks(in, {pick}); }

// A pick made by hand: the value for the control of that id on the sheet's
// page that holds it (a page the rules leave shown); none when no such page.
inline bool PickOf(bool printerSheet, WORD control, UINT64 value, Pick* pick) {
  Context c;
  if (!c.ctx) return false;
  const std::vector<DialogDesc*> pages = SheetPages(c.ctx, printerSheet);
  for (size_t p = 0; p < pages.size(); ++p)
    if (const DialogItem* item = TblFindDialogItem(c.ctx, pages[p], control)) {
      pick->printerSheet = printerSheet;
      pick->page = static_cast<int>(p);
      pick->dialog = pages[p]->id;
      pick->control = control;
      pick->kind = item->kind;
      const OptionKey* key = OptFindKeyBySymbol(c.ctx, item->uiId);
      pick->option = key ? static_cast<WORD>(key->id) : 0;
      pick->value = value;
      pick->what = "control " + std::to_string(control) + " value " + std::to_string(value);
      return true;
    }
  return false;
}

// ---- the random walk

// The walk's dice: a seeded generator (splitmix64) whose throws are the same
// on every machine and library.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t Throw() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n ? static_cast<size_t>(Throw() % n) : 0; }
  bool OneIn(size_t n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

inline std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t ch : text) out += ch < 0x80 ? static_cast<char>(ch) : '?';
  return out;
}

// The move as lines of text, to be read and set up again by hand.
inline std::string MoveText(const Move& move) {
  std::string text = move.printerSheet ? "printer sheet:" : "document sheet:";
  for (size_t i = 0; i < move.picks.size(); ++i) {
    const Pick& p = move.picks[i];
    text +=
        "\n      page " + std::to_string(p.page) + " (dialog " + std::to_string(p.dialog) + "), " + p.what;
    if (i < move.notes.size() && !move.notes[i].empty()) text += move.notes[i];
  }
  for (const std::string& box : move.atOk) text += "\n      at OK: " + box;
  if (move.refusedAtOk) text += "\n      OK refused: the sheet cancelled";
  return text;
}

// The buttons a message box of the sheets may be answered with, one thrown
// for each box (a button the box lacks: its default button).
inline constexpr int kWalkAnswers[] = {IDOK, IDCANCEL, IDYES, IDNO};

// A dialog open over the sheet (one a choice opened) closed with OK or
// Cancel; its caption and the button go to `note`.
inline void CloseDialogOverSheet(Dice* dice, std::string* note) {
  HWND w = ui::ActiveWindow();
  if (!w || ui::IsPropertySheet(w)) return;
  HWND ok = ui::FindDescendant(w, IDOK), cancel = ui::FindDescendant(w, IDCANCEL);
  const bool withOk = dice->OneIn(2);
  HWND button = withOk ? (ok ? ok : cancel) : (cancel ? cancel : ok);
  *note += "\n        dialog \"" + Narrow(ui::Describe(w).text) + "\" closed with " +
           (button == ok && ok ? "OK"
            : button           ? "Cancel"
                               : "Escape");
  if (button)
    ui::Click(button);
  else
    ui::Key(VK_ESCAPE);
}

// The boxes of `boxes` from `from` on, as notes.
inline std::string BoxNotes(const std::vector<ui::MessageBoxRecord>& boxes, size_t from, size_t to,
                            const char* lead) {
  std::string text;
  for (size_t i = from; i < to && i < boxes.size(); ++i)
    text += lead + ("box \"" + Narrow(boxes[i].text) + "\" answered " + std::to_string(boxes[i].answer));
  return text;
}

// Makes a move over `in`: `choices` choices on the document sheet (or the
// printer sheet), each among the picks `allow` lets through (all without
// it). The outcome holds the device mode handed back and what the pages of
// the choices show after the last one (the last choice's page last).
// `watch`, where given: the picks of earlier moves whose controls the
// outcome tells the standing of (Outcome::standing).
inline Outcome RunMove(const std::vector<BYTE>& in, bool printerSheet, int choices, Dice* dice, Move* move,
                       const std::function<bool(const Pick&)>& allow = nullptr,
                       const std::vector<Pick>* watch = nullptr) {
  Outcome out;
  move->printerSheet = printerSheet;
  Context c;
  if (!c.ctx) return out;
  std::vector<DialogDesc*> pages;
  c.With(in, [&] {
    pages = SheetPages(c.ctx, printerSheet);
    return 0;
  });
  if (pages.empty()) return out;
  ChoiceNotes notes;
  std::vector<size_t> boxesBefore;  // the boxes shown before each choice
  size_t boxesAtLook = 0;
  std::vector<std::string> dialogNotes;
  std::vector<std::function<void()>> steps;
  auto closeDialogs = [&] {
    for (int i = 0; i < 2; ++i)
      steps.push_back([&] {
        if (!dialogNotes.empty()) CloseDialogOverSheet(dice, &dialogNotes.back());
      });
  };
  for (int k = 0; k < choices; ++k) {
    closeDialogs();
    steps.push_back([&] {
      HWND sheet = ui::ActiveWindow();
      if (!ui::IsPropertySheet(sheet)) return;
      notes.Done(c.ctx, pages, move->picks);
      HWND tabs = ui::FindDescendant(sheet, kTabControl);
      // A page thrown, then the next ones, until one offers a choice.
      const size_t first = dice->Below(pages.size());
      for (size_t i = 0; i < pages.size(); ++i) {
        const size_t p = (first + i) % pages.size();
        ui::SelectTab(tabs, static_cast<int>(p));
        ui::Pump();
        std::vector<Pick> picks;
        PicksOfPage(c.ctx, pages[p], ui::CurrentPage(sheet), static_cast<int>(p), printerSheet, &picks);
        if (allow)
          picks.erase(std::remove_if(picks.begin(), picks.end(), [&](const Pick& q) { return !allow(q); }),
                      picks.end());
        if (picks.empty()) continue;
        // A control thrown, then one of its values: a long list weighs no
        // more than a check box.
        std::vector<WORD> controls;
        for (const Pick& q : picks)
          if (std::find(controls.begin(), controls.end(), q.control) == controls.end())
            controls.push_back(q.control);
        const WORD control = controls[dice->Below(controls.size())];
        picks.erase(
            std::remove_if(picks.begin(), picks.end(), [&](const Pick& q) { return q.control != control; }),
            picks.end());
        const Pick pick = picks[dice->Below(picks.size())];
        std::vector<int> answers;
        for (int a = 0; a < 3; ++a) answers.push_back(kWalkAnswers[dice->Below(std::size(kWalkAnswers))]);
        ui::AnswerMessageBoxes(answers);
        boxesBefore.push_back(ui::MessageBoxes().size());
        notes.before.push_back(boxesBefore.back());
        dialogNotes.emplace_back();
        move->picks.push_back(pick);
        SetPick(pick);
        return;
      }
    });
    // The job type's details the choice asks for, step by step as the
    // dialogs they open come up.
    for (size_t d = 0; d < kJobTypeDetailStepsAtMost; ++d)
      steps.push_back([&, k, d] {
        if (move->picks.size() != static_cast<size_t>(k) + 1) return;
        const Pick& pick = move->picks.back();
        if (pick.option != opt::kdmPrnMethod) return;
        const auto details = JobTypeDetailSteps(pick.dialog, pick.value);
        if (d < details.size()) details[d]();
      });
    steps.push_back([&, k] {
      if (move->picks.size() == static_cast<size_t>(k) + 1) TypeAnswer(c.ctx, move->picks.back());
    });
  }
  closeDialogs();
  // The pages of the choices as the user sees them then, the last choice's last.
  steps.push_back([&] {
    HWND sheet = ui::ActiveWindow();
    if (ui::IsPropertySheet(sheet)) notes.Done(c.ctx, pages, move->picks);
    boxesAtLook = ui::MessageBoxes().size();
    if (!ui::IsPropertySheet(sheet)) return;
    if (watch) {
      std::vector<Pick> all = *watch;
      all.insert(all.end(), move->picks.begin(), move->picks.end());
      for (const Pick& p : all)
        if (p.printerSheet == printerSheet) out.standing[p.option] = StandingOf(c.ctx, pages, p);
    }
    if (move->picks.empty()) return;
    HWND tabs = ui::FindDescendant(sheet, kTabControl);
    std::vector<int> seen;
    for (auto it = move->picks.rbegin(); it != move->picks.rend(); ++it)
      if (std::find(seen.begin(), seen.end(), it->page) == seen.end()) seen.insert(seen.begin(), it->page);
    for (int p : seen) {
      ui::SelectTab(tabs, p);
      ui::Pump();
      LookAtPage(c.ctx, pages[static_cast<size_t>(p)], &out.shown);
    }
  });
  std::vector<ui::MessageBoxRecord> boxes;
  out.devmode = RunSheet(printerSheet, in, steps, &boxes);
  if (!move->picks.empty()) out.pick = move->picks.back();
  for (const auto& box : boxes) out.alerts.push_back(box.text);
  for (size_t i = 0; i < boxesBefore.size(); ++i) {
    const size_t to = i + 1 < boxesBefore.size() ? boxesBefore[i + 1] : boxesAtLook;
    move->notes.push_back(BoxNotes(boxes, boxesBefore[i], to, "\n        ") + dialogNotes[i]);
  }
  for (size_t i = boxesAtLook; i < boxes.size(); ++i) move->atOk.push_back(BoxNotes(boxes, i, i + 1, ""));
  move->refusedAtOk = out.devmode.empty() && boxes.size() > boxesAtLook;
  notes.Into(move, boxes.size());
  return out;
}

// ---- the job and the print-time merge

using Job = PrintedJob;

// The job the printer gets for `devmode`: a page printed through the
// installed rendering library.
inline Job PrintJob(const std::vector<BYTE>& devmode) {
  // A sheet's change put back may have taken the stream's setting with it.
  PointSampleOutput(kPrinter, kStreamPath);
  Job job = PrintOnePageJob(kPrinter, devmode, kStreamPath);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  return job;
}

// The options of the device mode that the sample description describes:
// their keys, in the order of the description.
inline std::vector<const OptionKey*> DescribedDevmodeKeys(DriverContext* ctx) {
  std::vector<const OptionKey*> keys;
  std::set<WORD> seen;
  for (const DescOptionNode* n = ctx->description->header.firstNode; n; n = DescNodeNext(n)) {
    const OptionKey* key = OptFindKeyBySymbol(ctx, static_cast<WORD>(DescNodeSymbol(n)));
    if (!key || key->id == 0 || TblKeySection(key->typeCode) != kSectionDevmode) continue;
    if (seen.insert(static_cast<WORD>(key->id)).second) keys.push_back(key);
  }
  return keys;
}

// A key's value as text: the number, or a text or block field's bytes.
inline std::string ValueText(DriverContext* ctx, const OptionKey* key) {
  const UINT type = TblValueType(key->typeCode);
  const UINT64 raw = OptGetRaw(ctx, static_cast<WORD>(key->id));
  if (type < kVtAnsi || type > kVtWideString2) return std::to_string(raw);
  const auto* field = reinterpret_cast<const char*>(static_cast<uintptr_t>(raw));
  return field ? "\"" + std::string(field, TblTypeSize(key->typeCode)) + "\"" : std::string("none");
}

// The raw values of the described options after the rendering library's
// merges of a job (its PDEV's, then its document start's) of `devmode`.
inline std::map<WORD, std::string> PrintTimeValues(const std::vector<BYTE>& devmode) {
  std::map<WORD, std::string> values;
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return values;
  // The rendering library's own steps and paper rules.
  const DevmodeSeams keep = DmSeams();
  DmSeams().customPaperTurnsWithOrientation = true;
  DmSeams().mergeTakesCustomExtents = true;
  DmSeams().customExtentTurnsByEntry = true;
  const DmMergeSteps rendering{false, false, false, false};
  if (DriverContext* ctx = CtxCreate(h, h, kCtxKindRenderingRequest)) {
    std::vector<BYTE> in = devmode;
    // The document start merges the job's device mode again, laid over the
    // settings the first merge left, as the rendering library keeps it.
    std::vector<BYTE> again;
    bool merged = DmMergeDevmodeWith(ctx, reinterpret_cast<const DEVMODEW*>(in.data()), 0x10008, rendering);
    if (merged) {
      again.assign(ctx->settings, ctx->settings + OptDmSize());
      DmCopyIncomingFrom(in.data(), in.size(), again.data(), again.size());
      merged = DmMergeBytesWith(ctx, again.data(), again.size(), 0x20008, rendering);
    }
    if (merged)
      for (const OptionKey* key : DescribedDevmodeKeys(ctx))
        values[static_cast<WORD>(key->id)] = ValueText(ctx, key);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  DmSeams() = keep;
  ClosePrinter(h);
  return values;
}

// ---- the checks

// Whether the key's value map has a second (landscape) list.
inline bool TwoLists(const OptionKey* key) {
  const WORD id = static_cast<WORD>(key->id);
  return id == opt::kdmNUPType || id == opt::kdmDuplexType || id == opt::kdmPunchType ||
         id == opt::kdmStapleType;
}

// The lists of the key's value map, the one in force first.
inline std::vector<const ValuePair*> MapLists(DriverContext* ctx, const OptionKey* key) {
  const ValuePair* map = key->info ? key->info->valueMap : nullptr;
  if (!map) return {};
  const bool landscape = TwoLists(key) && VmapUsesLandscapeList(ctx, static_cast<WORD>(key->id));
  std::vector<const ValuePair*> lists{VmapSelectList(map, landscape)};
  if (TwoLists(key)) lists.push_back(VmapSelectList(map, !landscape));
  return lists;
}

// The stored value a choice names for a key: through the list in force, or
// for a key of two lists (portrait and landscape) the other one; a stored
// value of the list in force given as its own choice stays. False when it
// names none.
inline bool NamedValue(DriverContext* ctx, const OptionKey* key, UINT64 choice, UINT64* value) {
  const std::vector<const ValuePair*> lists = MapLists(ctx, key);
  if (lists.empty()) {
    *value = choice;
    return true;
  }
  for (const ValuePair* list : lists)
    for (const ValuePair* p = list; p->choice != 0; ++p)
      if (p->choice != kChoiceHidden && static_cast<WORD>(p->choice) == static_cast<WORD>(choice)) {
        *value = p->value;
        return true;
      }
  for (const ValuePair* p = lists[0]; p->choice != 0; ++p)
    if (p->value == choice) {
      *value = choice;
      return true;
    }
  return false;
}

// Whether a list of the key's value map has a pair storing the value.
inline bool MapHolds(DriverContext* ctx, const OptionKey* key, UINT64 value) {
  const std::vector<const ValuePair*> lists = MapLists(ctx, key);
  if (lists.empty()) return true;
  for (const ValuePair* list : lists)
    for (const ValuePair* p = list; p->choice != 0; ++p)
      if (p->value == value) return true;
  return false;
}

// The lines of the job an option's value gives: its command pair around the
// value's text (PickOne, PickSlot), or the text of its state (Boolean).
inline std::map<std::string, std::vector<WORD>> OptionLines(const DescOptionNode* node) {
  std::map<std::string, std::vector<WORD>> lines;
  const auto* pair = DescField<const OptionCommandPair*>(node, offsetof(DescOptionNode, commands));
  const char* before = pair ? DescField<const char*>(pair, 0) : nullptr;
  const char* after = pair ? DescField<const char*>(pair, sizeof(char*)) : nullptr;
  const std::string first = before ? before : "", second = after ? after : "";
  auto line = [&](const char* text) {
    std::string l = first + text + second;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    return l;
  };
  const WORD kind = DescLayoutKind(DescNodeFlags(node));
  if (kind == kDescPickOne || kind == kDescPickSlot) {  // a slot's entry begins as a value's
    for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e)) {
      const char* text = DescField<const char*>(e, offsetof(DescValueEntry, command));
      if (text) lines[line(text)].push_back(DescEntryValueId(e));
    }
  } else if (kind == kDescBoolean) {
    const void* data = DescNodeData(node);
    if (!data) return lines;
    if (const char* t = DescField<const char*>(data, offsetof(DescBooleanData, trueCommand)))
      lines[line(t)].push_back(1);
    if (const char* f = DescField<const char*>(data, offsetof(DescBooleanData, falseCommand)))
      lines[line(f)].push_back(0);
  }
  return lines;
}

// The faults of an outcome, each as a line of text:
//  (a) a control of the page shows another value than the device mode holds;
//  (b) the print-time merge changes a described option of the device mode;
//  (c) an option holds a value that is none of its value map's, or a value
//      the description describes no entry of;
//  (d) the job's line of an option says another value than the device mode.
inline std::vector<std::string> Check(const Outcome& out, const Job& job) {
  std::vector<std::string> faults;
  if (out.devmode.empty()) {
    faults.push_back("the sheet was not closed with OK");
    return faults;
  }
  Context c;
  if (!c.ctx) return {"no context of the printer"};
  DriverContext* ctx = c.ctx;
  c.With(out.devmode, [&] {
    // (a)
    for (const Shown& s : out.shown) {
      const OptionKey* key = OptFindKey(ctx, s.option);
      if (!key || TblKeySection(key->typeCode) == kSectionWork) continue;
      const UINT64 raw = OptGetRaw(ctx, s.option);
      UINT64 named = 0;
      bool same;
      if (s.kind == kKindRadio)
        same = s.none ? OptGet(ctx, s.option) != s.choice
                      : NamedValue(ctx, key, s.choice, &named) && named == raw;
      else if (s.kind == kKindCheckBox)
        same = (raw != 0) == (s.choice != 0);
      else if (s.none)  // right only where no entry names the value held
        same = std::none_of(s.entries.begin(), s.entries.end(),
                            [&](UINT64 e) { return NamedValue(ctx, key, e, &named) && named == raw; });
      else
        same = NamedValue(ctx, key, s.choice, &named) && named == raw;
      if (!same)
        faults.push_back("(a) control " + std::to_string(s.control) + " shows " +
                         (s.none ? std::string("no value") : std::to_string(s.choice)) + ", " +
                         SymbolOf(ctx, s.option) + " holds " + std::to_string(raw));
    }
    // (c)
    for (const OptionKey* key : DescribedDevmodeKeys(ctx)) {
      const WORD id = static_cast<WORD>(key->id);
      const UINT64 raw = OptGetRaw(ctx, id);
      const DescOptionNode* node = DescFindOptionNode(id, ctx);
      // An option the family describes for its controls alone holds none of
      // its values.
      if (!node || (DescNodeFlags(node) & kDescTypeUnknown)) continue;
      if (!MapHolds(ctx, key, raw)) {
        faults.push_back("(c) " + SymbolOf(ctx, id) + " holds " + std::to_string(raw) +
                         ", no value of its map");
        continue;
      }
      if (DescLayoutKind(DescNodeFlags(node)) != kDescPickOne) continue;
      bool described = false;
      for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e && !described;
           e = DescEntryNext(e)) {
        UINT64 v = 0;
        described = NamedValue(ctx, key, DescEntryValueId(e), &v) && v == raw;
      }
      if (!described)
        faults.push_back("(c) " + SymbolOf(ctx, id) + " holds " + std::to_string(raw) +
                         ", a value the description has no entry of");
    }
    // (d)
    if (job.printed) {
      for (const DescOptionNode* n = ctx->description->header.firstNode; n; n = DescNodeNext(n)) {
        const OptionKey* key = OptFindKeyBySymbol(ctx, static_cast<WORD>(DescNodeSymbol(n)));
        if (!key || TblKeySection(key->typeCode) != kSectionDevmode) continue;
        const auto lines = OptionLines(n);
        if (lines.empty()) continue;
        const WORD id = static_cast<WORD>(key->id);
        const UINT64 raw = OptGetRaw(ctx, id);
        const bool boolean = DescLayoutKind(DescNodeFlags(n)) == kDescBoolean;
        for (const std::string& line : job.lines) {
          const auto it = lines.find(line);
          if (it == lines.end()) continue;
          bool same = false;
          for (WORD v : it->second) {
            UINT64 named = 0;
            same =
                same || (boolean ? (raw != 0) == (v != 0) : NamedValue(ctx, key, v, &named) && named == raw);
          }
          if (!same)
            faults.push_back("(d) the job says \"" + line + "\", " + SymbolOf(ctx, id) + " holds " +
                             std::to_string(raw));
        }
      }
    }
    return 0;
  });
  // (b)
  std::map<WORD, std::string> before;
  c.With(out.devmode, [&] {
    for (const OptionKey* key : DescribedDevmodeKeys(ctx))
      before[static_cast<WORD>(key->id)] = ValueText(ctx, key);
    return 0;
  });
  for (const auto& [id, after] : PrintTimeValues(out.devmode))
    if (before.count(id) && before[id] != after)
      faults.push_back("(b) the print-time merge changes " + SymbolOf(ctx, id) + " from " + before[id] +
                       " to " + after);
  if (!job.printed) faults.push_back("(d) no job: " + job.why);
  return faults;
}

// ---- the observer: a choice the walk made stays, or the user was told

// Whether the device mode in the context holds what a pick chose (a list's
// choice through either list of a key of two).
inline bool HoldsPick(DriverContext* ctx, const Pick& pick) {
  const OptionKey* key = OptFindKey(ctx, pick.option);
  if (!key) return true;
  const UINT64 raw = OptGetRaw(ctx, pick.option);
  if (pick.kind == kKindCheckBox) return (raw != 0) == (pick.value != 0);
  UINT64 named = 0;
  if (NamedValue(ctx, key, pick.value, &named) && named == raw) return true;
  for (const ValuePair* list : MapLists(ctx, key))
    for (const ValuePair* p = list; p->choice != 0; ++p)
      if (p->choice != kChoiceHidden && static_cast<WORD>(p->choice) == static_cast<WORD>(pick.value) &&
          p->value == raw)
        return true;
  return false;
}

// The choices of the document sheet the walk made and that still stand. A
// choice that the device mode handed back no longer holds is a fault unless
// the user was told: a message box came after it, its control is greyed or
// hidden, or its list no longer offers it (a refusal shows its box). A preset
// chosen takes the choices before it away; a sheet cancelled keeps none of
// its own.
class ChoiceWatch {
 public:
  const std::vector<Pick>& Watched() const { return picks_; }
  void Forget() { picks_.clear(); }

  // After a move of the document sheet: the faults, and the move's choices
  // taken in.
  std::vector<std::string> After(const Move& move, const Outcome& out) {
    std::vector<std::string> faults;
    if (move.printerSheet || move.refusedAtOk || out.devmode.empty()) return faults;
    // A choice undone at once is told by the boxes of its own step; one
    // shown once it was done, by the boxes after it.
    struct Watched {
      Pick pick;
      size_t boxes;
    };
    std::vector<Watched> all;
    for (const Pick& p : picks_) all.push_back({p, out.alerts.size()});
    for (size_t i = 0; i < move.picks.size(); ++i) {
      const Pick& p = move.picks[i];
      if (p.option == opt::kdmPresetNo) {
        all.clear();
        continue;
      }
      all.erase(
          std::remove_if(all.begin(), all.end(), [&](const Watched& w) { return w.pick.option == p.option; }),
          all.end());
      size_t boxes = 0;
      if (i < move.shownAfter.size()) boxes = move.shownAfter[i] ? move.boxesLater[i] : move.boxesOwn[i];
      all.push_back({p, boxes});
    }
    Context c;
    if (!c.ctx) return {"no context of the printer"};
    picks_.clear();
    c.With(out.devmode, [&] {
      for (const Watched& w : all) {
        const OptionKey* key = OptFindKey(c.ctx, w.pick.option);
        if (!key || TblKeySection(key->typeCode) != kSectionDevmode) continue;
        if (HoldsPick(c.ctx, w.pick)) {
          picks_.push_back(w.pick);
          continue;
        }
        const auto st = out.standing.find(w.pick.option);
        const bool greyed =
            st == out.standing.end() || !st->second.found || !st->second.usable || !st->second.offers;
        if (w.boxes == 0 && !greyed)
          faults.push_back("(e) " + w.pick.what + ", set by the walk, changed to " +
                           std::to_string(OptGetRaw(c.ctx, w.pick.option)) +
                           " with no message, greyed state or refusal");
      }
      return 0;
    });
    return faults;
  }

 private:
  std::vector<Pick> picks_;
};

// ---- the roads after the sheet

// The lines of a job that carry its job items (the job type and what
// releases it), compared apart on another user's road.
inline bool IsJobItemLine(const std::string& line) {
  for (const char* item : {"@PJL SET JOBTYPE", "@PJL SET JOBPASSWORD", "@PJL SET USERID"})
    if (line.rfind(item, 0) == 0) return true;
  return false;
}

// Where the lines of a road's job differ from the sheet's own print: one
// fault a line ("(f) the ROAD road: LINE missing" or "... LINE added").
inline std::vector<std::string> RoadDifferences(const std::string& road, const Job& sheet, const Job& job,
                                                bool jobItemsAside = false) {
  if (!job.printed) return {"(f) the " + road + " road: no job: " + job.why};
  if (!sheet.printed) return {};
  auto kept = [&](const std::vector<std::string>& lines) {
    std::multiset<std::string> out;
    for (const std::string& l : lines)
      if (!jobItemsAside || !IsJobItemLine(l)) out.insert(l);
    return out;
  };
  const std::multiset<std::string> want = kept(sheet.lines), got = kept(job.lines);
  std::vector<std::string> faults;
  for (const std::string& l : want)
    if (got.count(l) < want.count(l) && (faults.empty() || faults.back().find(l) == std::string::npos))
      faults.push_back("(f) the " + road + " road: " + l + " missing");
  for (const std::string& l : got)
    if (want.count(l) < got.count(l) && (faults.empty() || faults.back().find(l) == std::string::npos))
      faults.push_back("(f) the " + road + " road: " + l + " added");
  return faults;
}

// The device mode as an application validates a stored one: merged through
// DocumentPropertiesW (DM_IN_BUFFER | DM_OUT_BUFFER); empty on failure.
inline std::vector<BYTE> MergedByDocumentProperties(const std::vector<BYTE>& devmode) {
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (devmode.empty() || !OpenPrinterW(name.data(), &h, &use)) return {};
  std::vector<BYTE> in = devmode, out(devmode.size());
  const LONG r = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                     reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER);
  ClosePrinter(h);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  return r == IDOK ? out : std::vector<BYTE>();
}

// The device mode merged by the query library, as an outside program asks
// for it (KELPDrvGetDevmodeEx, merge mode); empty on failure.
inline std::vector<BYTE> MergedByQueryLibrary(const std::vector<BYTE>& devmode, std::string* why) {
  // The library where an outside program finds it (the main job does not
  // put it there).
  const std::filesystem::path system = kelp::sandbox::HostPath(u"C:\\Windows\\system32");
  std::error_code ec;
  if (!std::filesystem::exists(system / "kelpexc.dll", ec))
    std::filesystem::copy_file(std::filesystem::path(BinaryDir()) / "bin" / "kelpexc.so",
                               system / "kelpexc.dll", ec);
  HMODULE library = LoadLibraryW(u"C:\\Windows\\system32\\kelpexc.dll");
  if (!library || devmode.empty()) {
    *why = "no query library";
    return {};
  }
  auto proc = [library](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
  auto enable = reinterpret_cast<int(WINAPI*)(const char*)>(proc("KELPDrvEnable"));
  auto merge = reinterpret_cast<int(WINAPI*)(int, int, void*, const void*)>(proc("KELPDrvGetDevmodeEx"));
  auto disable = reinterpret_cast<int(WINAPI*)(int)>(proc("KELPDrvDisable"));
  auto lastError = reinterpret_cast<int(WINAPI*)(int)>(proc("KELPDrvGetLastError"));
  std::vector<BYTE> out;
  const int session = enable && merge && disable && lastError ? enable("KELP Sample") : 0;
  *why = session ? "" : "no session";
  if (session) {
    constexpr int kMerge = 0x8;  // the merge mode of KELPDrvGetDevmodeEx
    const int size = merge(session, kMerge, nullptr, devmode.data());
    out.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
    if (size <= 0 || merge(session, kMerge, out.data(), devmode.data()) != size) {
      out.clear();
      *why = "size " + std::to_string(size) + ", last error " + std::to_string(lastError(session));
    }
    disable(session);
  }
  FreeLibrary(library);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  return out;
}

// The device mode printed by another user of the machine (an ordinary
// user), in this process.
inline Job PrintJobAsOtherUser(const std::vector<BYTE>& devmode) {
  PointSampleOutput(kPrinter, kStreamPath);
  kelp::sandbox::SetUser(u"bob", false);
  Job job = PrintOnePageJob(kPrinter, devmode, kStreamPath);
  kelp::sandbox::SetUser(u"KelpUser", true);
  CtxCacheExpire(TRUE);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  return job;
}

// The device mode printed in a second process (the host tool's print, as
// the spooler renders a job in its own process), from a file of its bytes.
inline Job PrintJobInSecondProcess(const std::string& root, const std::vector<BYTE>& devmode) {
  Job job;
  const std::string dir = root + "/.walk-road", mode = dir + "/devmode.bin", script = dir + "/page.kps",
                    stream = dir + "/job.stream";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::ofstream(mode, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
  std::ofstream(script, std::ios::trunc) << "document \"One page\"\npage\n";
  std::filesystem::remove(stream, ec);
  int status = -1;
  const std::string said = RunHostTool(
      root, "print \"KELP Sample\" " + script + " --devmode " + mode + " --out " + stream + " 2>&1", &status);
  std::vector<uint8_t> bytes;
  if (status != 0 || !kelpstream::ReadFile(stream, bytes)) {
    job.why = "the host tool's print: " + said;
    return job;
  }
  const kelpstream::Stream s = kelpstream::DecodeStream(bytes);
  if (s.jobTexts.empty()) {
    job.why = "a stream without job text";
    return job;
  }
  job.printed = true;
  job.texts = s.jobTexts;
  job.lines = JobTextLines(s.jobTexts[0]);
  // What the other process wrote is read again from the files.
  CtxCacheExpire(TRUE);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  return job;
}

}  // namespace kelptest::walk
